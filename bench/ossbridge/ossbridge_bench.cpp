// Storage puts through Ossbridge beside a bare libcurl PUT of the same file
// with the same signed headers but no digest, into cloudsim's object storage
// (a child process keeping objects on disk, so this process is the client
// alone). Prints throughput, the ratio to the reference beside its goal,
// what a digest pass before the body would add (Ossbridge has none: it
// takes a whole put's digest as the body goes, and each part's ahead of the
// two connections sending parts), and the client's peak memory. The
// two sides run as interleaved pairs, the order alternating; the median of
// the pairs' ratios is printed with a met/NOT MET verdict and the load the run
// saw. Asserts nothing.
//
//   ossbridge_bench [MB ...]      (default 1 4 16 200 1024)
#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../bench_stats.h"
#include "cloudsim_harness.h"
#include "ossbridge.h"
#include "request_signing.h"
#include "storage/object_store.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoalRatio = 0.95;
// Small puts are over quickly and a busy moment weighs more: more rounds.
// A pair of the smallest takes milliseconds, and eleven of them still left
// the median a fifth apart from one run to the next.
int Rounds(int64_t megabytes) { return megabytes <= 4 ? 41 : megabytes < 100 ? 11 : megabytes < 1024 ? 5 : 3; }

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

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
// from the file, without a Content-MD5 (so without its hashing pass).
bool BarePut(const std::string& endpoint, const std::string& key, const std::string& path, int64_t size) {
  ossbridge::SignedParts parts{"PUT", "", "application/octet-stream", ossbridge::HttpDate(std::time(nullptr)),
                               {{"x-oss-object-acl", "public-read"}}, "/yaochuan/" + key};
  const std::string auth = ossbridge::AuthorizationValue(
      simstorage::kDefaultAccessKeyId,
      ossbridge::Signature(simstorage::kDefaultAccessKeySecret, ossbridge::StringToSign(parts)));
  curl_slist* headers = nullptr;
  for (const std::string& line : {"Content-Type: " + parts.contentType, "Date: " + parts.date,
                                  std::string("x-oss-object-acl: public-read"), "Authorization: " + auth,
                                  std::string("Expect:")})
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
  const bool ok = curl_easy_perform(h) == CURLE_OK && curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                  status == 200;
  curl_easy_cleanup(h);
  curl_slist_free_all(headers);
  close(fd);
  return ok;
}

// What the Content-MD5 pass alone costs: the file read once and hashed.
double Md5PassSeconds(const std::string& path) {
  const auto start = Clock::now();
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr);
  const int fd = open(path.c_str(), O_RDONLY);
  auto buffer = std::make_unique<char[]>(1 << 20);
  for (ssize_t n; (n = read(fd, buffer.get(), 1 << 20)) > 0;) EVP_DigestUpdate(ctx.get(), buffer.get(), size_t(n));
  close(fd);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &length);
  return Seconds(start);
}

void WriteFile(const std::string& path, int64_t size) {
  FILE* out = std::fopen(path.c_str(), "wb");
  std::string block(1 << 20, '\0');
  for (int64_t done = 0; done < size; done += int64_t(block.size())) {
    for (size_t i = 0; i < block.size(); i += 64) block[i] = static_cast<char>(done / 4096 + i);
    std::fwrite(block.data(), 1, block.size(), out);
  }
  std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int64_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::max(1, std::atoi(argv[i])));
  if (sizes.empty()) sizes = {1, 4, 16, 200, 1024};
  const auto root = std::filesystem::temp_directory_path() / ("ossbridge_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(root);
  cloudsim::testing::ChildCloudSim sim({"--no-streams", "--storage-folder", (root / "objects").string()},
                                      CLOUDSIM_PROGRAM);
  if (!sim.ok()) {
    std::fprintf(stderr, "cloudsim did not start: %s\n", sim.error().c_str());
    return 1;
  }
  const std::string endpoint = "127.0.0.1:" + std::to_string(sim.storage_port());
  curl_global_init(CURL_GLOBAL_ALL);
  OB_OSS_Init(simstorage::kDefaultAccessKeyId, simstorage::kDefaultAccessKeySecret, CString(endpoint), "yaochuan");

  std::printf("Puts into cloudsim's storage on loopback; goal: Ossbridge >= %.2fx the bare PUT, peak memory\n"
              "independent of the file size. Above 1 MiB Ossbridge sends parts, two at once on two connections,\n"
              "their digests taken ahead on two threads; up to 1 MiB it sends one put without Content-MD5, its\n"
              "digest taken as the body goes and compared with the storage's ETag (\"MD5 pass\": what a pass\n"
              "before the body would cost). The storage takes each request on one thread (socket, MD5, file), so\n"
              "the bare PUT runs at that speed.\n\n",
              kGoalRatio);
  std::printf("load average at the start: %s\n", benchstats::LoadAverage().c_str());
  std::printf("%-9s %15s %15s %7s %6s %12s %16s\n", "size", "Ossbridge MB/s", "bare curl MB/s", "ratio", "goal",
              "MD5 pass s", "client peak MiB");
  for (int64_t megabytes : sizes) {
    const int64_t size = megabytes << 20;
    const std::string path = (root / "file.bin").string();
    WriteFile(path, size);
    const double md5 = Md5PassSeconds(path);  // also warms the page cache for both puts

    // Pairs in alternating order; the pairs' median ratio counts, so a busy
    // moment of the machine or a cold cache favours neither.
    std::vector<double> oursRuns, referenceRuns, ratios;
    bool ok = true, bare = true;
    for (int round = 0; round < Rounds(megabytes); ++round) {
      const auto putOurs = [&] {
        const auto start = Clock::now();
        int handle = 0;
        ok = OB_OSS_PutObjectFile(simstorage::kDefaultAccessKeyId, simstorage::kDefaultAccessKeySecret,
                                  CString(endpoint), "yaochuan", "PaaS/bench", CString(path), handle) &&
             ok;
        oursRuns.push_back(Seconds(start));
      };
      const auto putBare = [&] {
        const auto start = Clock::now();
        bare = BarePut(endpoint, "PaaS/bare", path, size) && bare;
        referenceRuns.push_back(Seconds(start));
      };
      if (round % 2 == 0) {
        putOurs();
        putBare();
      } else {
        putBare();
        putOurs();
      }
      ratios.push_back(referenceRuns.back() / oursRuns.back());
    }
    const double ours = benchstats::Percentile(oursRuns, 0.5);
    const double reference = benchstats::Percentile(referenceRuns, 0.5);
    const double ratio = benchstats::Percentile(ratios, 0.5);
    std::printf("%-9s %15.1f %15.1f %6.2fx %5.2fx %12.3f %16ld  [%.2f-%.2f over %d pairs] %s%s\n",
                (std::to_string(megabytes) + " MB").c_str(), ok ? megabytes / ours : 0.0,
                bare ? megabytes / reference : 0.0, ratio, kGoalRatio, md5, PeakResidentMiB(),
                benchstats::Percentile(ratios, 0), benchstats::Percentile(ratios, 1), Rounds(megabytes),
                ok && bare && ratio >= kGoalRatio ? "met" : "NOT MET", ok && bare ? "" : "  (a put failed)");
    std::filesystem::remove(path);
  }
  std::printf("load average at the end: %s\n", benchstats::LoadAverage().c_str());
  OB_OSS_Unit();
  std::filesystem::remove_all(root);
  return 0;
}
