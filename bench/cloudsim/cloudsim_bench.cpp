// cloudsim's answers at the sizes the clients meet: one group of 10,000
// phones, a group of 100, and a preview's screenshot pair, each beside a
// bare request of the same server (listUpgrade) as the reference.
#include "cloudsim_harness.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using cloudsim::testing::ApiClient;
using cloudsim::testing::LocalCloudSim;

// One instance per process: 10,000 phones in one group, then 100 groups of 100.
struct Bench {
  // Login runs before the first request; big_group and small_group take the ids of the fourth and
  // fifth entries of the group list the service returns.
  Bench() : sim(Settings()), api(sim.client()) {
    api.Login();
    Json::Value groups = api.Get("api/Index/listPhoneGroup").json["data"]["list"];
    big_group = groups[3]["id"].asString();
    small_group = groups[4]["id"].asString();
  }
  // Starts from the shared test settings and asks for 10,000 bulk phones in a single bulk group.
  static cloudsim::ServiceSettings Settings() {
    cloudsim::ServiceSettings s = cloudsim::testing::TestSettings();
    s.bulk_phones = 10000;
    s.bulk_groups = 1;
    return s;
  }
  // sim is declared before api so that it is built first, since api is made from sim.client().
  LocalCloudSim sim;
  ApiClient api;
  std::string big_group, small_group;
};

// Built on the first call and never deleted, so every benchmark in the process shares one
// simulator and pays the set-up only once.
Bench& Shared() {
  static Bench* bench = new Bench;
  return *bench;
}

void BM_ListUpgrade(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(b.api.Get("api/PcIndex/listUpgrade").status);
}
BENCHMARK(BM_ListUpgrade)->Unit(benchmark::kMicrosecond);

void BM_ListPhones10000(benchmark::State& state) {
  Bench& b = Shared();
  size_t bytes = 0;
  // bytes keeps the size of the last answer and is reported as answer_bytes.
  for (auto _ : state) bytes = b.api.Get("api/Index/listPhones?group_id=" + b.big_group + "&size=9999").body.size();
  state.counters["answer_bytes"] = double(bytes);
}
BENCHMARK(BM_ListPhones10000)->Unit(benchmark::kMillisecond);

void BM_ListPhonesSeedGroup(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(b.api.Get("api/Index/listPhones?group_id=1&size=9999").status);
}
BENCHMARK(BM_ListPhonesSeedGroup)->Unit(benchmark::kMicrosecond);

void BM_ScreenshotPair(benchmark::State& state) {
  Bench& b = Shared();
  const std::string shot =
      R"({"act":"command/pad/screenshot","auth_ver":3, "params":"{\"padCodes\":[\"AC21010010001\"]}"})";
  // Each iteration posts the screenshot request, then asks for its result by the taskId from that
  // answer, so the time covers the whole pair.
  for (auto _ : state) {
    const std::string task = b.api.Post("api/Vcore/vCore", shot).json["data"]["data"][0]["taskId"].asString();
    benchmark::DoNotOptimize(b.api.Post("api/Vcore/vCore",
                                        R"({"act":"command/pad/screenshot-info","auth_ver":3, "params":"{\"taskIds\":[\")" +
                                            task + R"(\"]}"})"));
  }
}
BENCHMARK(BM_ScreenshotPair)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
