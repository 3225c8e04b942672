// From a click on a phone tile in Nimbrel to the first decoded frame painted
// in the Skylet it starts, as a user meets it: the installed programs on a
// private X server, cloudsim as the service and the phones, the mouse moved
// by xdotool. Both programs write time marks to the file named by
// YC_STARTUP_TRACE (base/startup_trace.h); the figures come from those marks,
// not from guesses. Prints median and p95 beside the goals with a met/NOT MET
// verdict, the ratio over each open's own floor (its connection, the phone's
// first key frame decoded and the paint that draws it), where the time goes
// (the stretch after the window is shown in its parts: the window manager's
// map, the layout's paint, the wait for the frame, the picture's paint) and
// the load the run saw; asserts nothing.
// Before each click it waits (up to 10 s) for Nimbrel's spare viewer to be
// ready, and says how many opens found one.
//
//   first_picture_bench [runs]      (default 15, after one warm-up open)
//   YC_DIST_DIR=<other build>/dist first_picture_bench    another build's programs
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cloudsim_harness.h"
#include "../bench_stats.h"
#include "installed_programs.h"
#include "private_x_server.h"
#include "temp_dir.h"

namespace {

using benchstats::Percentile;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Places in Nimbrel's windows, from their top-left corners: the login's
// account and password boxes, the first group's check box in the tree and
// the middle of the first tile's picture.
constexpr int kAccountX = 500, kAccountY = 145;
constexpr int kPasswordX = 500, kPasswordY = 189;
constexpr int kFirstGroupCheckX = 29, kFirstGroupCheckY = 147;
constexpr int kFirstTileX = 380, kFirstTileY = 250;

constexpr double kGoalMedianMs = 200;
constexpr double kGoalP95Ms = 300;

struct Mark {
  long long micros = 0;
  int pid = 0;
  std::string program;
  std::string name;
};

std::vector<Mark> ReadMarks(const std::string& path, std::streamoff from) {
  std::vector<Mark> marks;
  std::ifstream in(path);
  in.seekg(from);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    Mark m;
    if (fields >> m.micros >> m.pid >> m.program >> m.name) marks.push_back(m);
  }
  return marks;
}

std::streamoff FileSize(const std::string& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? 0 : std::streamoff(size);
}

bool Alive(pid_t pid) { return kill(pid, 0) == 0; }

// One open of the phone: the marks of Nimbrel's click and of the Skylet that
// showed the phone, as offsets from the click in ms; whether that Skylet was
// a spare, started ahead of time and ready (loaded and waiting) at the click.
struct Open {
  std::map<std::string, double> offsets;
  double total = 0;
  pid_t viewer = 0;
  bool spareReady = false;
};

// Nimbrel keeps a spare viewer, which says when it is ready; one that has
// read its arguments is a spare no more.
bool SpareWaiting(const std::string& trace) {
  std::map<int, bool> waiting;
  for (const Mark& m : ReadMarks(trace, 0)) {
    if (m.program != "Skylet") continue;
    if (m.name == "spare.ready") waiting[m.pid] = true;
    if (m.name == "args.read") waiting[m.pid] = false;
  }
  for (const auto& [pid, ready] : waiting)
    if (ready && Alive(pid)) return true;
  return false;
}

bool OneOpen(const yctest::PrivateXServer& x, const std::string& trace, int mainX, int mainY, Open& open) {
  const std::streamoff from = FileSize(trace);
  x.Shell("xdotool mousemove " + std::to_string(mainX + kFirstTileX) + " " + std::to_string(mainY + kFirstTileY) +
          " click 1");
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  std::vector<Mark> marks;
  const auto painted = [&] {
    for (const Mark& m : marks)
      if (m.program == "Skylet" && m.name == "frame.painted") return true;
    return false;
  };
  while (Clock::now() < deadline) {
    marks = ReadMarks(trace, from);
    if (painted()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  long long click = 0;
  for (const Mark& m : marks) {
    if (m.program == "Nimbrel" && m.name == "tile.click" && click == 0) click = m.micros;
    if (m.program == "Skylet" && m.name == "frame.painted") open.viewer = m.pid;
  }
  if (!painted() || click == 0) {
    std::printf("  marks seen:");
    for (const Mark& m : marks) std::printf(" %s.%s", m.program.c_str(), m.name.c_str());
    std::printf("\n");
    return false;
  }
  for (const Mark& m : ReadMarks(trace, 0))
    if (m.pid == open.viewer && m.name == "spare.ready" && m.micros < click) open.spareReady = true;
  for (const Mark& m : marks) {
    // The next spare starts meanwhile: its marks are not this open's.
    if (m.program == "Skylet" && m.pid != open.viewer) continue;
    const std::string key = (m.program == "Skylet" ? "skylet " : "nimbrel ") + m.name;
    const double at = double(m.micros - click) / 1000.0;
    if (!open.offsets.count(key)) open.offsets[key] = at;
    // The view marks each paint until the picture's: the last is the paint
    // that drew it.
    if (key == "skylet view.paint") open.offsets["skylet picture.paint"] = at;
  }
  open.total = open.offsets["skylet frame.painted"];
  return true;
}

// Ends the viewer the bench's click started and waits until its phone is free.
void CloseViewer(pid_t viewer) {
  if (viewer <= 0) return;
  kill(viewer, SIGTERM);
  yctest::Eventually([&] { return !Alive(viewer); }, 10);
}

// The named stretches of the road, each between two marks.
struct Stretch {
  const char* what;
  const char* from;
  const char* to;
};

// A stretch shows where both its marks are in an open: the road of a fresh
// viewer and that of a spare have some of their own.
constexpr Stretch kStretches[] = {
    {"requests before the connection (phone details)", "nimbrel tile.click", "nimbrel phone.info"},
    {"hand-over (arguments, viewer test)", "nimbrel phone.info", "nimbrel viewer.spawn"},
    {"process start (fork and exec)", "nimbrel viewer.spawn", "nimbrel viewer.spawned"},
    {"library loading and static set-up", "nimbrel viewer.spawned", "skylet main"},
    {"window kit and X connection", "skylet main", "skylet ui.ready"},
    {"skin loading and SDK start", "skylet ui.ready", "skylet skin.loaded"},
    {"spare: hand-over (arguments, viewer test)", "nimbrel phone.info", "nimbrel viewer.handover"},
    {"spare: arguments written to its input", "nimbrel viewer.handover", "nimbrel viewer.handed"},
    {"spare: arguments read", "nimbrel viewer.handed", "skylet args.read"},
    {"spare: arguments read up to the connection's start", "skylet args.read", "skylet play.start"},
    {"connection started up to the window built", "skylet play.start", "skylet window.created"},
    {"window built up to shown", "skylet window.created", "skylet window.shown"},
    {"connection (connect, login)", "skylet play.start", "skylet connected"},
    {"the phone's first key frame, decoded", "skylet connected", "skylet frame.decoded"},
    {"first frame decoded up to painted", "skylet frame.decoded", "skylet frame.painted"},
    {"window shown up to the picture painted:", "skylet window.shown", "skylet frame.painted"},
    {"  shown up to exposed (window manager's map)", "skylet window.shown", "skylet window.exposed"},
    {"  exposed up to the view's first paint", "skylet window.exposed", "skylet view.paint"},
    {"  view's first paint up to the picture's", "skylet view.paint", "skylet picture.paint"},
    {"  the picture's paint itself", "skylet picture.paint", "skylet frame.painted"},
};

// What the picture cannot come sooner than, in the same open: the
// connection, the phone's first key frame decoded and the paint that draws
// it. Negative when a mark is missing.
double Floor(const Open& o) {
  const auto at = [&](const char* mark) {
    const auto it = o.offsets.find(mark);
    return it == o.offsets.end() ? -1.0 : it->second;
  };
  const double start = at("skylet play.start"), connected = at("skylet connected"),
               decoded = at("skylet frame.decoded"), paint = at("skylet picture.paint"),
               painted = at("skylet frame.painted");
  if (start < 0 || connected < start || decoded < connected || paint < 0 || painted < paint) return -1;
  return (connected - start) + (decoded - connected) + (painted - paint);
}

void Report(const std::vector<Open>& opens) {
  std::vector<double> totals;
  std::map<std::string, std::vector<double>> byMark;
  for (const Open& o : opens) {
    totals.push_back(o.total);
    for (const auto& [name, at] : o.offsets) byMark[name].push_back(at);
  }
  std::vector<double> floors, overFloor;
  for (const Open& o : opens) {
    const double floor = Floor(o);
    if (floor <= 0) continue;
    floors.push_back(floor);
    overFloor.push_back(o.total / floor);
  }
  const double median = Percentile(totals, 0.5), p95 = Percentile(totals, 0.95);
  std::printf("\nclick -> first picture painted, %zu opens:\n", totals.size());
  std::printf("  median %7.1f ms   (goal <= %.0f ms): %s\n", median, kGoalMedianMs,
              median <= kGoalMedianMs ? "met" : "NOT MET");
  std::printf("  p95    %7.1f ms   (goal <= %.0f ms): %s\n", p95, kGoalP95Ms, p95 <= kGoalP95Ms ? "met" : "NOT MET");
  if (overFloor.empty()) {
    std::printf("  no open has the marks of its floor (a build without the view's paint marks)\n");
  } else {
    std::printf("  median %7.2fx the same open's connection + key frame decoded + the picture's paint (goal <= 1.5x): %s\n",
                Percentile(overFloor, 0.5), Percentile(overFloor, 0.5) <= 1.5 ? "met" : "NOT MET");
    std::printf("         (that floor: median %.1f ms over %zu opens)\n", Percentile(floors, 0.5), floors.size());
  }
  std::printf("  min %.1f ms, max %.1f ms\n", Percentile(totals, 0), Percentile(totals, 1));
  const size_t spareReady = size_t(std::count_if(opens.begin(), opens.end(), [](const Open& o) { return o.spareReady; }));
  std::printf("  %zu of %zu opens found a spare viewer ready\n", spareReady, opens.size());

  std::printf("\nmarks, median time after the click (p95):\n");
  std::vector<std::pair<double, std::string>> order;
  for (const auto& [name, at] : byMark) order.push_back({Percentile(at, 0.5), name});
  std::sort(order.begin(), order.end());
  for (const auto& [median, name] : order)
    std::printf("  %-28s %7.1f ms  (%7.1f)\n", name.c_str(), median, Percentile(byMark[name], 0.95));

  std::printf("\nwhere the time goes (median of each stretch):\n");
  for (const Stretch& s : kStretches) {
    std::vector<double> spans;
    for (const Open& o : opens) {
      const auto a = o.offsets.find(s.from), b = o.offsets.find(s.to);
      if (a != o.offsets.end() && b != o.offsets.end()) spans.push_back(b->second - a->second);
    }
    if (!spans.empty()) std::printf("  %-46s %7.1f ms\n", s.what, Percentile(spans, 0.5));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  std::printf("load average at the start: %s\n", benchstats::LoadAverage().c_str());
  setenv("YC_DIST_DIR", YC_DIST_DIR, 0);
  yctest::PrivateXServer x;
  if (x.display().empty()) {
    std::fprintf(stderr, "no Xvfb\n");
    return 1;
  }
  cloudsim::testing::ChildCloudSim sim;
  if (!sim.ok()) {
    std::fprintf(stderr, "cloudsim: %s\n", sim.error().c_str());
    return 1;
  }
  yctest::TempDir app;
  yctest::InstallNimbrel(std::getenv("YC_DIST_DIR"), app.path());
  const std::string trace = app.file("startup.trace");
  const pid_t nimbrel = yctest::StartInstalled(app.path() / "Nimbrel", {"DISPLAY=" + x.display(), "YC_SYSROOT=" + app.file("root"),
                                                       "YC_SERVICE_URL=" + sim.base_url(), "YC_STARTUP_TRACE=" + trace});
  const auto fail = [&](const char* what) {
    std::fprintf(stderr, "%s\n%s\n", what, yctest::ReadFile(app.file("output.log")).c_str());
    if (nimbrel > 0) kill(nimbrel, SIGKILL);
    return 1;
  };
  if (nimbrel <= 0) return fail("Nimbrel did not start");
  const std::string login = x.FindWindow("登录曜川云手机");
  if (login.empty()) return fail("no login window");
  x.ClickIn(login, kAccountX, kAccountY);
  x.Shell("xdotool type --delay 10 demo");
  x.ClickIn(login, kPasswordX, kPasswordY);
  x.Shell("xdotool type --delay 10 demo123");
  x.Shell("xdotool key Return");
  const std::string mainWindow = x.FindWindow("曜川云手机");
  if (mainWindow.empty()) return fail("no main window");
  x.ClickIn(mainWindow, kFirstGroupCheckX, kFirstGroupCheckY);
  int mainX = 0, mainY = 0;
  x.Origin(mainWindow, mainX, mainY);
  // The tiles and their first previews settle before the first open.
  std::this_thread::sleep_for(std::chrono::seconds(3));

  std::vector<Open> opens;
  for (int i = 0; i <= runs; ++i) {
    // A user clicks a while after the last open; by then a spare waits.
    yctest::Eventually([&] { return SpareWaiting(trace); }, 10);
    Open open;
    const bool ok = OneOpen(x, trace, mainX, mainY, open);
    CloseViewer(open.viewer);
    if (!ok) {
      std::printf("open %d: no picture within 20 s\n", i);
      continue;
    }
    if (i == 0) {
      std::printf("warm-up open (first after login): %.1f ms\n", open.total);
      continue;
    }
    std::printf("open %2d: %.1f ms%s\n", i, open.total, open.spareReady ? "" : " (no spare ready)");
    std::fflush(stdout);
    opens.push_back(open);
  }
  kill(nimbrel, SIGTERM);
  int status = 0;
  for (int i = 0; i < 100 && waitpid(nimbrel, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (waitpid(nimbrel, &status, WNOHANG) == 0) {
    kill(nimbrel, SIGKILL);
    waitpid(nimbrel, &status, 0);
  }
  if (opens.empty()) return fail("no open reached a picture");
  Report(opens);
  std::printf("\nload average at the end: %s\n", benchstats::LoadAverage().c_str());
  return 0;
}
