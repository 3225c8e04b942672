// cloudsim: the service, its phones and its storage for tests and the demo,
// on 127.0.0.1. Prints one line "cloudsim: api=PORT admin=PORT storage=PORT"
// once it listens, and runs until SIGINT or SIGTERM.
#include "cloudsim_service.h"
#include "service_settings.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void PrintHelp() {
  std::printf(
      "Usage: cloudsim [options]\n"
      "Plays the cloud-phone service on 127.0.0.1 for tests and the demo.\n\n"
      "  --api-port N       port of the service's HTTP API (default %u; 0 = any free port)\n"
      "  --admin-port N     port of the admin channel: request log, faults, approvals\n"
      "                     (default %u; 0 = any free port)\n"
      "  --storage-port N   port of the object storage, bucket \"%s\" (default %u; 0 = any free port)\n"
      "  --storage-folder D keep stored objects as files in D (default: in memory)\n"
      "  --storage-key-id K access key id of signed puts (default: the storage's test key)\n"
      "                     the secret comes from CLOUDSIM_STORAGE_KEY_SECRET (default: the test secret)\n"
      "  --seed FILE        seed data (default seed/demo.json beside the program)\n"
      "  --access-token T   the fixed \"Access-Token\" clients must send\n"
      "                     (default from CLOUDSIM_ACCESS_TOKEN, else the built-in token)\n"
      "  --sms-code CODE    the SMS verification code every phone number gets (default %s)\n"
      "  --wechat-polls N   state polls after which a WeChat QR login is approved (default 3)\n"
      "  --phones N         add N list-only phones to the first account, for load tests\n"
      "  --groups N         spread the --phones phones over N new groups (default 100)\n"
      "  --no-streams       do not start the simulated phones' video streams\n"
      "  --input-log FILE   where the simulated phones log the input they receive\n"
      "  --help             this text\n\n"
      "Once listening it prints one line: cloudsim: api=PORT admin=PORT storage=PORT\n",
      unsigned(cloudsim::kDefaultApiPort), unsigned(cloudsim::kDefaultAdminPort), cloudsim::kStorageBucket,
      unsigned(cloudsim::kDefaultStoragePort), cloudsim::kDefaultSmsCode);
}

// Accepts only a whole base-10 number in 0..max: "12x", "", "-1" and "70000" as a port all fail,
// and errno catches values beyond a long.
bool ParseCount(const char* text, long max, long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && out >= 0 && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
  cloudsim::ServiceSettings settings;
  settings.api_port = cloudsim::kDefaultApiPort;
  settings.admin_port = cloudsim::kDefaultAdminPort;
  settings.storage_port = cloudsim::kDefaultStoragePort;
  // Environment values apply first and only when non-empty; flags parsed below override them.
  if (const char* token = std::getenv("CLOUDSIM_ACCESS_TOKEN"); token && *token) settings.access_token = token;
  if (const char* secret = std::getenv("CLOUDSIM_STORAGE_KEY_SECRET"); secret && *secret)
    settings.storage_key_secret = secret;

  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // Flags without a value are handled before the check that a value follows.
    if (flag == "--help" || flag == "-h") {
      PrintHelp();
      return 0;
    }
    if (flag == "--no-streams") {
      settings.phones = false;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "cloudsim: %s needs a value (see --help)\n", flag.c_str());
      return 2;
    }
    const char* value = argv[++i];
    long number = 0;
    bool ok = true;
    // The comma operator runs ParseCount and then assigns regardless; a bad number is stored but
    // caught by the ok check below before the service starts.
    if (flag == "--api-port") ok = ParseCount(value, 65535, number), settings.api_port = uint16_t(number);
    else if (flag == "--admin-port") ok = ParseCount(value, 65535, number), settings.admin_port = uint16_t(number);
    else if (flag == "--storage-port") ok = ParseCount(value, 65535, number), settings.storage_port = uint16_t(number);
    else if (flag == "--storage-folder") settings.storage_folder = value;
    else if (flag == "--storage-key-id") settings.storage_key_id = value;
    else if (flag == "--seed") settings.seed_path = value;
    else if (flag == "--access-token") settings.access_token = value;
    else if (flag == "--sms-code") settings.sms_code = value;
    else if (flag == "--wechat-polls") ok = ParseCount(value, 1000000, number), settings.wechat_polls = int(number);
    else if (flag == "--phones") ok = ParseCount(value, 10000000, number), settings.bulk_phones = int(number);
    else if (flag == "--groups") ok = ParseCount(value, 100000, number), settings.bulk_groups = int(number);
    else if (flag == "--input-log") settings.phone_input_log = value;
    else {
      std::fprintf(stderr, "cloudsim: unknown option %s (see --help)\n", flag.c_str());
      return 2;
    }
    // The token is checked after every valued flag, so an empty token left by any flag ends the
    // run with status 2.
    if (!ok || settings.access_token.empty()) {
      std::fprintf(stderr, "cloudsim: bad value for %s\n", flag.c_str());
      return 2;
    }
  }

  // Block the stop signals before any thread starts, then wait for one here.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // Threads the service starts inherit this mask, so SIGINT and SIGTERM stay pending for sigwait
  // below instead of reaching some other thread or the default action.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // A write to a socket the client has closed then fails with an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  cloudsim::CloudSimService service;
  std::string error;
  if (!service.Start(settings, error)) {
    std::fprintf(stderr, "cloudsim: %s\n", error.c_str());
    // Status 1 means a failed start (seed or port); status 2 means bad arguments.
    return 1;
  }
  // Printed only after Start, so a port given as 0 shows the one actually bound.
  std::printf("cloudsim: api=%u admin=%u storage=%u\n", unsigned(service.api_port()), unsigned(service.admin_port()),
              unsigned(service.storage_port()));
  // stdout to a pipe is fully buffered, so without this flush a parent waiting for the line would
  // stall.
  std::fflush(stdout);

  int received = 0;
  sigwait(&stop_signals, &received);
  // Stop closes the listeners and joins their threads before exit; the destructor calls Stop once
  // more.
  service.Stop();
  return 0;
}
