// Measures a storage put through Ossbridge beside a bare libcurl PUT of the
// same file with the same signed headers, against the simulated store on
// loopback, and the process's peak memory. Prints figures; asserts nothing.
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "ossbridge.h"
#include "request_signing.h"
#include "storage/object_store.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

long PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

size_t ReadFd(char* buffer, size_t size, size_t count, void* fd) {
  const ssize_t n = read(*static_cast<int*>(fd), buffer, size * count);
  return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// The reference: one signed PUT with libcurl's defaults, read straight
// from the file.
bool BarePut(const std::string& endpoint, const std::string& key, const std::string& path,
             int64_t size) {
  ossbridge::SignedParts parts{"PUT",
                               "",
                               "application/octet-stream",
                               ossbridge::HttpDate(std::time(nullptr)),
                               {{"x-oss-object-acl", "public-read"}},
                               "/yaochuan/" + key};
  const std::string auth = ossbridge::AuthorizationValue(
      simstorage::kDefaultAccessKeyId,
      ossbridge::Signature(simstorage::kDefaultAccessKeySecret, ossbridge::StringToSign(parts)));
  curl_slist* headers = nullptr;
  for (const std::string& line : {"Content-Type: " + parts.contentType, "Date: " + parts.date,
                                  std::string("x-oss-object-acl: public-read"),
                                  "Authorization: " + auth, std::string("Expect:")})
    headers = curl_slist_append(headers, line.c_str());
  int fd = open(path.c_str(), O_RDONLY);
  CURL* h = curl_easy_init();
  const std::string url = "http://" + endpoint + parts.resource;
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  curl_easy_setopt(h, CURLOPT_READFUNCTION, ReadFd);
  curl_easy_setopt(h, CURLOPT_READDATA, &fd);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Discard);
  long status = 0;
  const bool ok = curl_easy_perform(h) == CURLE_OK &&
                  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                  status == 200;
  curl_easy_cleanup(h);
  curl_slist_free_all(headers);
  close(fd);
  return ok;
}

}  // namespace

int main() {
  const auto root =
      std::filesystem::temp_directory_path() / ("ossbridge_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(root);
  simstorage::StoreSettings settings;
  settings.folder = (root / "objects").string();
  simstorage::StoreServer server(settings);
  curl_global_init(CURL_GLOBAL_ALL);
  OB_OSS_Init(simstorage::kDefaultAccessKeyId, simstorage::kDefaultAccessKeySecret,
              CString(server.Endpoint()), "yaochuan");

  std::printf("%-10s %18s %18s %14s\n", "size", "Ossbridge MB/s", "bare curl MB/s", "peak RSS MiB");
  for (int64_t megabytes : {16, 256, 1024}) {
    const int64_t size = megabytes << 20;
    const std::string path = (root / "file.bin").string();
    std::fclose(std::fopen(path.c_str(), "w"));
    std::filesystem::resize_file(path, static_cast<uintmax_t>(size));

    auto start = Clock::now();
    int handle = 0;
    const int ok = OB_OSS_PutObjectFile(
        simstorage::kDefaultAccessKeyId, simstorage::kDefaultAccessKeySecret,
        CString(server.Endpoint()), "yaochuan", "PaaS/bench", CString(path), handle);
    const double ours = Seconds(start);

    // The reference sends no Content-MD5, so it skips the hashing pass.
    start = Clock::now();
    const bool bare = BarePut(server.Endpoint(), "PaaS/bare", path, size);
    const double reference = Seconds(start);

    std::printf("%-10s %18.1f %18.1f %14ld%s\n", (std::to_string(megabytes) + " MB").c_str(),
                ok ? megabytes / ours : 0.0, bare ? megabytes / reference : 0.0, PeakResidentMiB(),
                ok && bare ? "" : "  (a put failed)");
  }
  OB_OSS_Unit();
  std::filesystem::remove_all(root);
  return 0;
}
