#include "cloudsim_harness.h"

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

extern char** environ;

namespace cloudsim::testing {

namespace {

// Any parse error gives a null value and the error text is dropped, so callers can index the
// result without checking it first.
Json::Value ParseOrNull(const std::string& text) {
  Json::Value v;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  if (!Json::parseFromStream(builder, in, &v, &errors)) return Json::Value();
  return v;
}

std::string Compact(const Json::Value& v) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, v);
}

}  // namespace

// Any method other than GET or DELETE is sent as a JSON POST. It returns false when no answer
// arrives or the status is not 200. On success the parsed body goes to `answer` if one is given,
// and it is null when the body is not JSON.
bool AdminClient::Send(const std::string& method, const std::string& path, const std::string& body,
                       Json::Value* answer) const {
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(20);
  httplib::Result result = method == "GET"      ? client.Get(path)
                           : method == "DELETE" ? client.Delete(path)
                                                : client.Post(path, body, "application/json");
  if (!result || result->status != 200) return false;
  if (answer) *answer = ParseOrNull(result->body);
  return true;
}

Json::Value AdminClient::Log(uint64_t since) const {
  Json::Value answer;
  // A failed request gives an empty array rather than null, so callers can iterate over it or call
  // size() at once. A reply that lacks "requests" gives null.
  if (!Send("GET", "/admin/log?since=" + std::to_string(since), {}, &answer)) return Json::arrayValue;
  return answer["requests"];
}
bool AdminClient::ClearLog() const { return Send("DELETE", "/admin/log", {}, nullptr); }
bool AdminClient::ArmFault(const Json::Value& fault) const { return Send("POST", "/admin/faults", Compact(fault), nullptr); }
bool AdminClient::ArmFault(const std::string& kind, const std::string& path, int count) const {
  Json::Value fault;
  fault["kind"] = kind;
  fault["path"] = path;
  fault["count"] = count;
  return ArmFault(fault);
}
bool AdminClient::ClearFaults() const { return Send("DELETE", "/admin/faults", {}, nullptr); }
bool AdminClient::ApproveWeChat(const std::string& state) const {
  Json::Value body(Json::objectValue);
  if (!state.empty()) body["state"] = state;
  return Send("POST", "/admin/wechat/approve", Compact(body), nullptr);
}
bool AdminClient::PayOrder(const std::string& order_no) const {
  Json::Value body;
  body["order_no"] = order_no;
  return Send("POST", "/admin/orders/pay", Compact(body), nullptr);
}
bool AdminClient::SetFreeDevices(int64_t count) const {
  Json::Value body;
  body["count"] = Json::Int64(count);
  return Send("POST", "/admin/free_devices", Compact(body), nullptr);
}
Json::Value AdminClient::State() const {
  Json::Value answer;
  // The send result is ignored, so a failed request leaves the value null and indexing it yields
  // null members of size 0.
  Send("GET", "/admin/state", {}, &answer);
  return answer;
}

bool AdminClient::GiveScreenshot(const std::string& padcode, const std::string& picture) const {
  // The picture bytes are the raw POST body, and the padcode goes into the query as given.
  return Send("POST", "/admin/phones/screenshot?padCode=" + padcode, picture, nullptr);
}
bool AdminClient::TakeBackScreenshot(const std::string& padcode) const {
  return Send("DELETE", "/admin/phones/screenshot?padCode=" + padcode, {}, nullptr);
}

std::vector<Json::Value> AdminClient::PhoneInput(const std::string& padcode) const {
  Json::Value answer;
  std::vector<Json::Value> entries;
  if (!Send("GET", "/admin/phones/input?padCode=" + padcode, {}, &answer)) return entries;
  // Each entry of "lines" is a string holding one JSON object. Entries that are not strings, and
  // strings that fail to parse, are skipped one by one without dropping the rest.
  for (const Json::Value& line : answer["lines"]) {
    Json::Value entry;
    if (line.isString() && Json::Reader().parse(line.asString(), entry)) entries.push_back(entry);
  }
  return entries;
}

ApiAnswer ApiClient::Send(const std::string& method, const std::string& path, const std::string& body) const {
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(20);
  // Every request carries the access token and the fixed client header. Api-Auth is added only
  // once a session token is set, so a new client sends none.
  httplib::Headers headers{{"Access-Token", access_token_}, {"Api-Client", "PC"}};
  if (!api_auth_.empty()) headers.emplace("Api-Auth", api_auth_);
  // Both "api/Login/index" and "/api/Login/index" become "/api/Login/index"; an empty path stays
  // empty.
  const std::string target = path.empty() || path[0] == '/' ? path : "/" + path;
  // Only GET is special-cased; every other method is posted with a UTF-8 JSON content type.
  httplib::Result result = method == "GET" ? client.Get(target, headers)
                                           : client.Post(target, headers, body, "application/json;charset=utf-8");
  ApiAnswer answer;
  // When no HTTP answer arrives, status stays 0, the body stays empty and json stays null.
  if (!result) return answer;
  answer.status = result->status;
  answer.body = result->body;
  answer.json = ParseOrNull(result->body);
  return answer;
}

ApiAnswer ApiClient::Get(const std::string& path_and_query) const { return Send("GET", path_and_query, {}); }
ApiAnswer ApiClient::Post(const std::string& path, const std::string& body) const { return Send("POST", path, body); }

bool ApiClient::Login(const std::string& user, const std::string& password) {
  Json::Value body;
  body["username"] = user;
  body["password"] = password;
  ApiAnswer answer = Post("api/Login/index", Compact(body));
  const Json::Value& token = answer.json["data"]["apiAuth"];
  // Login succeeds only when the envelope code equals 1 and data.apiAuth is a string. A refusal
  // leaves any earlier api_auth_ untouched.
  if (answer.json["code"] != 1 || !token.isString()) return false;
  api_auth_ = token.asString();
  return true;
}

std::string DemoSeedPath() { return YC_CLOUDSIM_SEED_FILE; }

ServiceSettings TestSettings() {
  ServiceSettings s;
  s.seed_path = DemoSeedPath();
  s.phones = false;
  return s;
}

LocalCloudSim::LocalCloudSim(ServiceSettings settings) : settings_(std::move(settings)) {
  // Start runs in the constructor, its result becomes ok() and its message goes to error_, so
  // callers must check ok() before using the ports.
  ok_ = service_.Start(settings_, error_);
}

// Stop is called even when Start failed.
LocalCloudSim::~LocalCloudSim() { service_.Stop(); }

// Takes words of the form name=port after the exact leading "cloudsim:". For example, "cloudsim:
// api=41234 admin=41235 storage=0 x" gives api and admin only. The word x has no '=', and port 0
// falls outside 1..65535, as does a value that is not a number, because strtol returns 0 for it.
// If a name repeats, the last valid port wins.
std::map<std::string, uint16_t> ParsePortsLine(const std::string& line) {
  std::map<std::string, uint16_t> ports;
  const std::string lead = "cloudsim:";
  if (line.compare(0, lead.size(), lead) != 0) return ports;
  std::istringstream words(line.substr(lead.size()));
  std::string word;
  while (words >> word) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos) continue;
    const long port = std::strtol(word.c_str() + eq + 1, nullptr, 10);
    if (port > 0 && port < 65536) ports[word.substr(0, eq)] = uint16_t(port);
  }
  return ports;
}

ChildCloudSim::ChildCloudSim(std::vector<std::string> extra_args, std::string program) {
  if (program.empty()) {
    const char* dist = std::getenv("YC_DIST_DIR");
    program = std::string(dist ? dist : ".") + "/cloudsim";
  }
  // All three ports are asked as 0 so that the child binds free ones and reports them. The
  // caller's extra_args come after these.
  std::vector<std::string> args{program, "--api-port", "0", "--admin-port", "0", "--storage-port", "0"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay alive and unchanged until posix_spawn
  // returns.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) {
    error_ = "pipe failed";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, stdout becomes the pipe's write end and the read end is closed, so only the
  // parent reads.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // The path is used as given, with no PATH search, and the child inherits this process's
  // environment.
  const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end at once so that the read below sees end of file if the child
  // exits before writing a newline.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    pid_ = -1;
    error_ = "cannot start " + program;
    return;
  }
  // The ports line is the first line the program writes.
  std::string line;
  // Reads one byte at a time up to the first newline or end of file, and the newline is not kept.
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  auto ports = ParsePortsLine(line);
  // The api and admin ports are required; without them api_port_ stays 0 and ok() is false.
  if (!ports.count("api") || !ports.count("admin")) {
    error_ = "cloudsim did not report its ports";
    return;
  }
  api_port_ = ports["api"];
  admin_port_ = ports["admin"];
  // The storage port is optional: operator[] inserts 0 when it was not reported, and
  // storage_port() then returns 0.
  storage_port_ = ports["storage"];
}

ChildCloudSim::~ChildCloudSim() {
  // pid_ stays -1 when the pipe or the spawn failed, so there is no child to signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Blocks until the child exits so that it does not linger after the test.
  waitpid(pid_, &status, 0);
}

}  // namespace cloudsim::testing
