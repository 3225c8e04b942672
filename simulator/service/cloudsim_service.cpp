/*
 * Runs the simulator as three loopback HTTP servers that share one ServiceContext. Start seeds the
 * store and starts the streaming phones, then brings up the admin, storage and API listeners in
 * that order, each on its own thread. If any bind fails, Start calls Stop, which tears down
 * whatever already runs. The API listener alone can be closed and reopened: RefuseFor stops it and
 * a refusal thread later rebinds the same port. api_mutex_ serialises those swaps, while
 * refusal_mutex_ and refusal_cv_ time the wait.
 */
#include "cloudsim_service.h"

#include "admin_routes.h"
#include "answer_faults.h"
#include "api_http_server.h"
#include "api_routes.h"
#include "seed_loader.h"
#include "service_context.h"

#include <storage/object_store.h>

#include <chrono>
#include <filesystem>

namespace cloudsim {

namespace {

constexpr const char* kLoopback = "127.0.0.1";

// Resolves the running executable through /proc/self/exe, so the default seed is found beside the
// program whatever the working directory.
std::string DefaultSeedPath() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (exe.parent_path() / "seed" / "demo.json").string();
}

// Binds `server` to `port` on loopback (any free port for 0); the bound port or 0.
uint16_t Bind(httplib::Server& server, uint16_t port) {
  if (port == 0) {
    const int chosen = server.bind_to_any_port(kLoopback);
    return chosen > 0 ? uint16_t(chosen) : 0;
  }
  return server.bind_to_port(kLoopback, port) ? port : 0;
}

// A server stopped before its listen loop runs would never stop: wait for it.
void WaitUntilRunning(const httplib::Server& server) {
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Binds `server` and runs its listen loop on `thread`; the bound port, or 0
// with `error` naming the `what` port that could not be had.
uint16_t Serve(httplib::Server& server, uint16_t port, std::thread& thread, const char* what, std::string& error) {
  const uint16_t bound = Bind(server, port);
  if (!bound) {
    error = std::string("cannot listen on ") + what + " port " + std::to_string(port);
    return 0;
  }
  // The thread holds a reference to `server`, so the server must outlive it; Stop stops and joins
  // each listener thread before resetting its server.
  thread = std::thread([&server] { server.listen_after_bind(); });
  WaitUntilRunning(server);
  return bound;
}

}  // namespace

CloudSimService::CloudSimService() : ctx_(std::make_unique<ServiceContext>()) {}

CloudSimService::~CloudSimService() { Stop(); }

uint16_t CloudSimService::api_port() const { return ctx_->api_port.load(); }

std::string CloudSimService::BaseUrl() const { return ctx_->BaseUrl(); }

bool CloudSimService::Start(const ServiceSettings& settings, std::string& error) {
  ctx_->settings = settings;
  const std::string seed = settings.seed_path.empty() ? DefaultSeedPath() : settings.seed_path;
  std::vector<PhoneLogin> streaming;
  // Seeding, bulk phones and collecting the streaming logins all happen inside one With call; the
  // phones are started only after it returns.
  const bool seeded = ctx_->store.With([&](StoreData& d) {
    if (!LoadSeedFile(seed, d, error)) return false;
    AddBulkPhones(d, settings.bulk_phones, settings.bulk_groups);
    for (const auto& p : d.phones)
      if (p.streams) streaming.push_back({p.padcode, p.session_id, p.stream_user_id});
    return true;
  });
  if (!seeded) return false;

  // Set before any server is mounted; on a seed failure Start returns earlier and phones stays
  // null, which Stop checks for.
  ctx_->phones = settings.phones ? MakePhoneBackend(settings.phone_input_log) : MakePlaceholderPhones();
  for (const auto& login : streaming) ctx_->phones->Start(login);

  admin_ = std::make_unique<httplib::Server>();
  MountAdminRoutes(*admin_, *ctx_, *this);
  admin_port_ = Serve(*admin_, settings.admin_port, admin_thread_, "admin", error);
  if (!admin_port_) {
    Stop();
    return false;
  }

  simstorage::StoreSettings storage;
  storage.bucket = kStorageBucket;
  // Key id and secret replace the storage's own defaults only when given.
  if (!settings.storage_key_id.empty()) storage.accessKeyId = settings.storage_key_id;
  if (!settings.storage_key_secret.empty()) storage.accessKeySecret = settings.storage_key_secret;
  storage.folder = settings.storage_folder;
  store_ = std::make_unique<simstorage::ObjectStore>(storage);
  storage_ = std::make_unique<httplib::Server>();
  store_->Mount(*storage_);
  storage_port_ = Serve(*storage_, settings.storage_port, storage_thread_, "storage", error);
  if (!storage_port_) {
    Stop();
    return false;
  }
  if (!StartApi(settings.api_port, error)) {
    Stop();
    return false;
  }
  return true;
}

bool CloudSimService::StartApi(uint16_t port, std::string& error) {
  std::lock_guard<std::mutex> lock(api_mutex_);
  auto server = std::make_unique<ApiHttpServer>();
  MountAccountRoutes(*server, *ctx_);
  MountListRoutes(*server, *ctx_);
  MountGroupRoutes(*server, *ctx_);
  MountShareRoutes(*server, *ctx_);
  MountOrderRoutes(*server, *ctx_);
  MountRelayRoutes(*server, *ctx_);
  MountFileRoutes(*server, *ctx_);
  MountSiteRoutes(*server, *ctx_);
  InstallRequestLog(*server, *ctx_);
  const uint16_t bound = Bind(*server, port);
  if (!bound) {
    error = "cannot listen on API port " + std::to_string(port);
    return false;
  }
  // The port is recorded before listening, so RefusalLoop can rebind this exact port later; for
  // port 0 it holds the port the system chose.
  ctx_->api_port = bound;
  api_ = std::move(server);
  // The thread keeps a raw pointer; StopApi joins it before api_.reset() frees the server.
  api_thread_ = std::thread([server = api_.get()] { server->listen_after_bind(); });
  WaitUntilRunning(*api_);
  return true;
}

void CloudSimService::StopApi() {
  std::lock_guard<std::mutex> lock(api_mutex_);
  if (api_) api_->stop();
  if (api_thread_.joinable()) api_thread_.join();
  api_.reset();
}

void CloudSimService::RefuseFor(int ms) {
  std::lock_guard<std::mutex> lock(refusal_mutex_);
  // A refusal still under way is left alone; a finished one only has its thread joined before a
  // new one takes its place.
  if (refusal_active_) return;
  if (refusal_thread_.joinable()) refusal_thread_.join();
  refusal_active_ = true;
  refusal_end_ = false;
  StopApi();
  refusal_thread_ = std::thread([this, ms] { RefusalLoop(ms); });
}

void CloudSimService::RefusalLoop(int ms) {
  {
    std::unique_lock<std::mutex> lock(refusal_mutex_);
    // Wakes on timeout or when EndRefusal sets refusal_end_; an ms of 0 or below waits only for
    // EndRefusal.
    if (ms > 0) refusal_cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return refusal_end_; });
    else refusal_cv_.wait(lock, [this] { return refusal_end_; });
  }
  std::string error;
  // The port was ours a moment ago; should another process have taken it,
  // the API stays closed and the error is the only trace.
  StartApi(ctx_->api_port.load(), error);
  // Cleared only after the API is back, or failed to come back, so a RefuseFor arriving meanwhile
  // is ignored.
  std::lock_guard<std::mutex> lock(refusal_mutex_);
  refusal_active_ = false;
}

void CloudSimService::EndRefusal() {
  std::lock_guard<std::mutex> lock(refusal_mutex_);
  refusal_end_ = true;
  refusal_cv_.notify_all();
}

void CloudSimService::Stop() {
  // The refusal must end and its thread be joined before StopApi, since that thread reopens the
  // API on waking and StopApi then closes the reopened listener too.
  EndRefusal();
  if (refusal_thread_.joinable()) refusal_thread_.join();
  StopApi();
  if (admin_) admin_->stop();
  if (admin_thread_.joinable()) admin_thread_.join();
  admin_.reset();
  if (storage_) storage_->stop();
  if (storage_thread_.joinable()) storage_thread_.join();
  storage_.reset();
  ctx_->pushes.JoinAll();
  if (ctx_->phones) ctx_->phones->StopAll();
}

}  // namespace cloudsim
