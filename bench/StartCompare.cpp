// StartCompare.cpp - the real program started again on a folder of 10,000
// photos that its cache holds, timed to its first screen sorted by name and
// to its settled window, beside geeqie and gThumb in the same runs.
//
// The folder holds COUNT photos: four small JPEGs that come first by name,
// half one plain colour each, and hard links to 208 distinct camera-size
// JPEGs (2.5 to 6 megapixels, half with a phone's EXIF and its thumbnail,
// half with its EXIF alone; made into START_COMPARE_PHOTOS and kept there
// when that names a folder, else made anew in the benchmark's scratch).
// On its own virtual display and with a private HOME, Kelvra first opens
// the folder and is left until its CPU time stays under 100 ms over 2 s (at
// most 30 minutes), so that the cache holds the folder; each peer found on
// the PATH opens it once too, set up first to do the same job in a window
// of the same size: its thumbnails shown in a grid (geeqie's icon view with
// thumbnails, not the text list an empty home gives it), its window
// 1200 x 760 (benchphotos::SetUpPeer). Then the programs are started in turn, RUNS
// times each, on the first two cores this benchmark may use (the watcher
// keeps to the others when there are any): Kelvra timed from the start to
// its window, to the screen where the four photos show at the top in name
// order, and to the settled window; a peer to its window and its settled
// window. The screen is looked at every 4 ms; the window is settled at the
// last change before it stays unchanged for 3 s (grid and panels filled).
// The same looks also time, for every program alike, its grid and panels
// settled: the last change before that quiet inside the program's window
// (its place as the X server has it when it shows) above the strip of its
// status bar at the bottom, where a busy indicator may wind down after the
// work is done. Each strip is the program's own status bar, found in a
// screenshot of its window on this benchmark's 1600 x 1000 screen (the
// frame buffer converted by ImageMagick's convert, its rows read up from
// the window's bottom edge to the line that tops the bar):
//   Kelvra  24 px: the bar, between its white top and bottom lines and
//           holding the busy icon, fills the bottom 24 rows of its window
//           (1200 x 760 as the first start leaves it);
//   geeqie  45 px: the bar's top line lies 45 rows above the window's
//           bottom edge;
//   gThumb  45 px: the bar (the count of files and the free space, with
//           the tips button) fills the bottom 45 rows of its window.
// These heights follow the desktop's font and theme, which the benchmark's
// screen does not change.
// Prints the medians, the load and the cache's size on disk per photo (the
// home as the first start left it); everything written but the distinct
// photos is removed at the end. Kelvra's memory is read at its settled
// window: the most it held (VmHWM) and what it holds then (VmRSS).
//
// With START_COMPARE_PROFILE set to a file name, perf records the last
// start whole, from before the program is started to its settled window,
// on the cores the programs run on, into that file (the baseline's last
// start, when there is one, into that name with ".baseline" added); `perf
// report --comm kelvra` then shows the start alone.
// START_COMPARE_CALL_GRAPH chooses perf's call graph (default fp; dwarf
// for the callers in a build without frame pointers).
// START_COMPARE_CHANGES=1 prints, for each start, the last changes of the
// screen before it settled: when, and between which rows.
// START_COMPARE_QUIET=SECONDS asks the screen to stay unchanged that long
// (default 3) before a window counts as settled, for every program alike:
// work that shows more than 3 s after the screen last changed (a panel
// filled late) then counts.
// Each run's times are printed beside the medians. With
// START_COMPARE_BASELINE set to another build's folder of programs (as
// KELVRA_ROAD_BIN names one), its starts take turns with this build's, RUNS
// each, and both medians and their ratio are printed. START_COMPARE_PEERS=0
// leaves the peers out.
// START_COMPARE_KEEP names a folder for the photos, the homes and their
// caches, kept at the end and reused by the next run with the same COUNT
// (a cache of 50,000 photos takes long to make); it is made when missing.
// Kelvra takes a photo whose change time moved for a changed one, and a
// hard link to it made or removed anywhere moves that time: runs that
// link the same START_COMPARE_PHOTOS while another's cache is in use
// spoil that cache, so a kept folder wants distinct photos of its own.
//
// Usage: start-compare [COUNT [RUNS]]  (defaults 10,000 and 3)
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchPhotos.h"
#include "tools/road/RoadDisplay.h"
#include "tools/road/RoadFixtures.h"
#include "tools/road/RoadKelvra.h"
#include "tools/road/RoadProcess.h"
#include "tools/road/RoadProgram.h"

namespace fs = std::filesystem;
using namespace road;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string List(const std::vector<double>& v) {
  std::string text;
  char one[32];
  for (double x : v) {
    std::snprintf(one, sizeof one, "%s%.3f", text.empty() ? "" : " ", x);
    text += one;
  }
  return text;
}

/// The first two cores this process may run on, as taskset lists them, for
/// the programs; this process keeps to the rest when there are any. all
/// lists every core it could run on before.
std::string TakeProgramCores(std::string& all) {
  cpu_set_t set, rest;
  CPU_ZERO(&set);
  CPU_ZERO(&rest);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return all = "0";
  std::string list;
  int taken = 0;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (!CPU_ISSET(c, &set)) continue;
    all += (all.empty() ? "" : ",") + std::to_string(c);
    if (taken < 2) {
      if (!list.empty()) list += ',';
      list += std::to_string(c);
      ++taken;
    } else {
      CPU_SET(c, &rest);
    }
  }
  if (CPU_COUNT(&rest) > 0) sched_setaffinity(0, sizeof rest, &rest);
  return list;
}


/// When a window settled: the whole screen's last change, and the last
/// change inside the window above its status bar (its grid and panels),
/// both before the screen stayed unchanged; -1 when it never stayed.
struct Settling {
  double whole = -1, inside = -1;
};

/// The frame buffer of a display, mapped, to tell when the screen changes.
class ScreenWatch {
public:
  /// Watches the frame buffer at PATH, of a screen WIDTH pixels wide.
  ScreenWatch(const std::string& path, int width) : width_(width) {
    const int fd = open(path.c_str(), O_RDONLY);
    struct stat st{};
    if (fd < 0 || fstat(fd, &st) != 0) throw std::runtime_error("start-compare: no frame buffer at " + path);
    size_ = size_t(st.st_size);
    void* at = mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (at == MAP_FAILED) throw std::runtime_error("start-compare: the frame buffer cannot be mapped");
    frame_ = static_cast<const unsigned char*>(at);
    last_.assign(frame_, frame_ + size_);
    row_ = size_t(width_) * 4;
    header_ = size_ % row_;
  }
  ~ScreenWatch() { munmap(const_cast<unsigned char*>(frame_), size_); }
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;

  /// From now on a change counts as inside when it touches WINDOW (on the
  /// screen) above its bottom STRIP rows; the part off the screen never does.
  void Inside(const Rect& window, int strip) {
    const int rows = int((size_ - header_) / row_);
    insideLeft_ = std::clamp(window.x, 0, width_);
    insideRight_ = std::clamp(window.Right(), insideLeft_, width_);
    insideTop_ = std::clamp(window.y, 0, rows);
    insideBottom_ = std::clamp(window.Bottom() - strip, insideTop_, rows);
  }
  /// The rows and columns Inside chose, for the log.
  std::string InsideArea() const {
    return "columns " + std::to_string(insideLeft_) + " to " + std::to_string(insideRight_) + ", rows " +
           std::to_string(insideTop_) + " to " + std::to_string(insideBottom_);
  }

  /// Whether the screen differs from the last look; remembers it, the
  /// first and last bytes of the frame buffer that changed, and whether
  /// the change touched the inside (the rows of it that the changed bytes
  /// span, compared within its columns).
  bool Changed() {
    if (std::memcmp(last_.data(), frame_, size_) == 0) return false;
    size_t first = 0, last = size_;
    while (first < size_ && last_[first] == frame_[first]) ++first;
    while (last > first && last_[last - 1] == frame_[last - 1]) --last;
    changedFrom_ = first;
    changedTo_ = last;
    changedInside_ = false;
    const size_t columns = size_t(insideRight_ - insideLeft_) * 4;
    const size_t top = std::max(size_t(insideTop_), RowOf(first));
    const size_t bottom = std::min(size_t(insideBottom_), RowOf(last - 1) + 1);
    for (size_t y = top; columns > 0 && y < bottom && !changedInside_; ++y) {
      const size_t at = header_ + y * row_ + size_t(insideLeft_) * 4;
      changedInside_ = std::memcmp(last_.data() + at, frame_ + at, columns) != 0;
    }
    std::memcpy(last_.data(), frame_, size_);
    return true;
  }
  /// The rows of the screen (of 32-bit pixels, the frame buffer's header
  /// before them) between which the last change lay.
  std::string LastChange() const {
    return "rows " + std::to_string(RowOf(changedFrom_)) + " to " + std::to_string(RowOf(changedTo_));
  }

  /// Looks every 4 ms until the screen has stayed as it is for QUIET (at
  /// most until LIMIT after START); the times from START to its last change
  /// and to the last change inside (to when it began looking, when none
  /// was), or -1 for both when it never stayed.
  Settling Settled(Clock::time_point start, Clock::duration quiet, Clock::duration limit) {
    Clock::time_point changed = Clock::now(), inside = changed;
    Changed();
    changes_.clear();
    for (;;) {
      const Clock::time_point now = Clock::now();
      if (Changed()) {
        changed = now;
        if (changedInside_) inside = now;
        if (logging_)
          changes_.emplace_back(Seconds(now - start), LastChange() + (changedInside_ ? ", inside" : ""));
      }
      if (now - changed >= quiet) return {Seconds(changed - start), Seconds(inside - start)};
      if (now - start >= limit) return {};
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
  }

  /// From now on Settled notes each change it sees.
  void LogChanges() { logging_ = true; }
  /// The changes the last Settled saw: when after its START, and where.
  const std::vector<std::pair<double, std::string>>& Changes() const { return changes_; }

private:
  size_t RowOf(size_t at) const { return at < header_ ? 0 : (at - header_) / row_; }

  int width_;
  bool logging_ = false, changedInside_ = false;
  int insideLeft_ = 0, insideRight_ = 0, insideTop_ = 0, insideBottom_ = 0;
  std::vector<std::pair<double, std::string>> changes_;
  const unsigned char* frame_ = nullptr;
  size_t size_ = 0, row_ = 0, header_ = 0, changedFrom_ = 0, changedTo_ = 0;
  std::vector<unsigned char> last_;
};

/// How long the screen stays unchanged before a window counts as settled:
/// 3 s, or START_COMPARE_QUIET seconds.
Clock::duration Quiet() {
  static const Clock::duration quiet = [] {
    const char* given = std::getenv("START_COMPARE_QUIET");
    const double seconds = given && *given ? std::atof(given) : 0;
    return seconds > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))
                       : Clock::duration(std::chrono::seconds(3));
  }();
  return quiet;
}
constexpr auto kLimit = std::chrono::seconds(180);

using benchphotos::EndProfile;
using benchphotos::FindOnPath;
using benchphotos::StartProfile;
using benchphotos::TreeBytes;

// The height of each program's status bar at the bottom of its window, in
// pixels on the benchmark's screen (see the file's header).
constexpr int kKelvraStatusBar = 24;
// The window every program shows the folder in: Kelvra's as its first
// start leaves it, the peers' as SetUpPeer sets them up.
constexpr int kWindowWidth = 1200, kWindowHeight = 760;
constexpr int kGeeqieStatusBar = 45;
constexpr int kGthumbStatusBar = 45;

/// Whether START_COMPARE_CHANGES asks for each start's last changes.
bool LoggingChanges() {
  const char* given = std::getenv("START_COMPARE_CHANGES");
  return given && *given && std::string(given) != "0";
}

/// Prints the last changes WATCH saw before the window of WHO settled.
void PrintChanges(const ScreenWatch& watch, const std::string& who, const char* after) {
  const auto& changes = watch.Changes();
  std::fprintf(stderr, "start-compare: %s start, %zu changes after %s (inside: %s); the last:\n", who.c_str(),
               changes.size(), after, watch.InsideArea().c_str());
  for (size_t i = changes.size() > 12 ? changes.size() - 12 : 0; i < changes.size(); ++i)
    std::fprintf(stderr, "  %.3f s  %s\n", changes[i].first, changes[i].second.c_str());
}

/// A peer viewer this benchmark starts beside Kelvra.
struct Peer {
  std::string name, path;
  int statusBar;
  std::vector<double> window, settled, inside;
};

/// Starts PEER on FOLDER as the user of HOME, pinned to CORES, and times
/// it to its first window and to its settled window; false when it showed
/// none or never settled.
bool TimePeer(const Desk& desk, const Home& home, const std::string& folder, const std::string& log,
              const std::string& cores, Peer& peer) {
  ScreenWatch watch(desk.Screen().FrameBuffer(), desk.Screen().Width());
  const Clock::time_point start = Clock::now();
  Program program(desk.Screen(), home, benchphotos::PeerCommand(peer.path, folder), log, {"taskset", "-c", cores});
  std::vector<Window> windows;
  const bool shown = WaitUntil([&] { return !(windows = desk.WindowsOf(program.Pid())).empty(); },
                               std::chrono::seconds(120), std::chrono::milliseconds(4));
  const double window = Seconds(Clock::now() - start);
  Settling settled;
  if (shown) {
    watch.Inside(windows.front().frame, peer.statusBar);
    if (LoggingChanges()) watch.LogChanges();
    settled = watch.Settled(start, Quiet(), kLimit);
    if (LoggingChanges()) PrintChanges(watch, peer.name + "'s", "its window showed");
  }
  program.Proc().Stop();
  if (!shown || settled.whole < 0) {
    std::fprintf(stderr, "start-compare: %s %s\n", peer.name.c_str(),
                 shown ? ("never settled; the last change in " + watch.LastChange()).c_str()
                       : "showed no window within 120 s");
    return false;
  }
  peer.window.push_back(window);
  peer.settled.push_back(settled.whole);
  peer.inside.push_back(settled.inside);
  return true;
}

/// A figure of process PID's status (VmHWM, VmRSS) in MiB; -1 when
/// it cannot be read.
double StatusMiB(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, field.size() + 1, field + ":") == 0)
      return std::atof(line.c_str() + field.size() + 1) / 1024;
  return -1;
}


} // namespace

int main(int argc, char** argv) {
  // The programs are timed as the one who runs the benchmark: the road
  // tests' unprivileged user could not reach its scratch folder.
  setenv("KELVRA_ROAD_USER", "root", 0);
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  if (count < 5 || runs < 1) {
    std::fprintf(stderr, "usage: start-compare [COUNT (at least 5) [RUNS]]\n");
    return 2;
  }
  std::string allCores;
  const std::string cores = TakeProgramCores(allCores);
  const char* keep = std::getenv("START_COMPARE_KEEP");
  const bool keeping = keep && *keep;
  std::string patternPath = std::string(KELVRA_BENCH_DIR) + "/start-compare.XXXXXX";
  if (keeping) {
    std::error_code made;
    fs::create_directories(keep, made);
    if (made) return 1;
    patternPath = keep;
  } else if (mkdtemp(patternPath.data()) == nullptr) {
    return 1;
  }
  const std::string root = patternPath;
  int status = 0;
  try {
    const std::string folder = root + "/Pictures";
    static constexpr auto kViewName = [](int i) { return "view-" + std::to_string(100000 + i) + ".jpg"; };
    const char* kept = std::getenv("START_COMPARE_PHOTOS");
    const std::string photos = kept && *kept ? std::string(kept) : std::string(KELVRA_BENCH_DIR) + "/camera-photos";
    if (!benchphotos::MakeCameraFolder(KELVRA_SOURCE_DIR, photos, folder, count - 4, +kViewName))
      throw std::runtime_error("start-compare: the camera photos could not be made");
    Display display(root + "/x", 1600, 1000, WindowManager::None);
    Desk desk(display);
    Home home(root + "/user");
    SkipFirstStartQuestion(home);
    std::vector<Photo> first;
    for (int i = 0; i < 4; ++i) {
      const std::string name = "beach-" + std::to_string(i + 1) + ".jpg";
      MakePhoto(folder + "/" + name, SignatureColours()[i], 96, 64, i + 1);
      first.push_back(Photo{name, folder + "/" + name, SignatureColours()[i], ""});
    }
    const std::vector<std::string> pin{"taskset", "-c", cores};

    {
      // The cache of a large folder is made on every core the benchmark
      // may use, not on those this process kept to.
      Kelvra kelvra(desk, home, folder, root + "/first.log", {"taskset", "-c", allCores});
      kelvra.Resize(kWindowWidth, kWindowHeight);
      const long tick = sysconf(_SC_CLK_TCK);
      for (int i = 0; i < 900; ++i) {
        const long before = long(road::CpuTicksOf(kelvra.Prog().Pid()));
        std::this_thread::sleep_for(std::chrono::seconds(2));
        if ((long(road::CpuTicksOf(kelvra.Prog().Pid())) - before) * 1000 / tick < 100) break;
      }
      kelvra.Quit();
    }
    // What the cache of the folder takes on disk: the home as the first
    // start left it (its settings are a few KB of it).
    const double cachePerItem = double(TreeBytes(home.root)) / count;

    // The peers on the PATH, each with a home of its own, fill their caches once.
    std::vector<Peer> peers;
    std::vector<std::unique_ptr<Home>> peerHomes;
    const char* withPeers = std::getenv("START_COMPARE_PEERS");
    if (!(withPeers && std::string(withPeers) == "0"))
      for (const char* name : {"geeqie", "gthumb"})
        if (const std::string path = FindOnPath(name); !path.empty()) {
          const int strip = name == std::string("geeqie") ? kGeeqieStatusBar : kGthumbStatusBar;
          peers.push_back(Peer{name, path, strip, {}, {}, {}});
          peerHomes.push_back(std::make_unique<Home>(root + "/" + name));
          // The same job as Kelvra's: the folder's thumbnails shown, in a
          // window of the size Kelvra's has.
          benchphotos::SetUpPeer(path, peerHomes.back()->config, kWindowWidth, kWindowHeight);
          if (!TimePeer(desk, *peerHomes.back(), folder, root + "/" + name + ".log", cores, peers.back())) {
            peers.pop_back();
            peerHomes.pop_back();
            continue;
          }
          peers.back().window.clear();
          peers.back().settled.clear();
          peers.back().inside.clear();
        }

    // With a baseline, its starts and this build's take turns.
    const char* baselineFolder = std::getenv("START_COMPARE_BASELINE");
    const bool baseline = baselineFolder && *baselineFolder;
    const char* ownFolder = std::getenv("KELVRA_ROAD_BIN");
    const std::string own = ownFolder ? ownFolder : "";
    std::vector<double> window, sorted, settled, inside, baseWindow, baseSorted, baseSettled, baseInside;
    std::vector<double> peak, resident, basePeak, baseResident;
    for (int turn = 0; turn < (baseline ? 2 * runs : runs); ++turn) {
      const bool base = baseline && turn % 2 == 0;
      const int run = baseline ? turn / 2 : turn;
      if (base)
        setenv("KELVRA_ROAD_BIN", baselineFolder, 1);
      else if (own.empty())
        unsetenv("KELVRA_ROAD_BIN");
      else
        setenv("KELVRA_ROAD_BIN", own.c_str(), 1);
      const pid_t perf = run == runs - 1 ? StartProfile("START_COMPARE_PROFILE", "START_COMPARE_CALL_GRAPH", cores,
                                                        base ? ".baseline" : "", 60)
                                         : -1;
      ScreenWatch watch(display.FrameBuffer(), display.Width());
      const Clock::time_point start = Clock::now();
      Kelvra kelvra(desk, home, folder, root + "/run.log", pin);
      (base ? baseWindow : window).push_back(Seconds(Clock::now() - start));
      const bool shown = WaitUntil([&] { return kelvra.InReadingOrder(first); }, std::chrono::seconds(120),
                                   std::chrono::milliseconds(4));
      if (shown) (base ? baseSorted : sorted).push_back(Seconds(Clock::now() - start));
      if (!shown) {
        EndProfile(perf);
        std::fprintf(stderr, "start-compare: no sorted first screen within 120 s\n");
        status = 1;
        break;
      }
      const bool logging = LoggingChanges();
      if (logging) watch.LogChanges();
      watch.Inside(kelvra.Browser().frame, kKelvraStatusBar);
      const Settling still = watch.Settled(start, Quiet(), kLimit);
      if (const double hwm = StatusMiB(kelvra.Prog().Pid(), "VmHWM"); hwm >= 0) {
        (base ? basePeak : peak).push_back(hwm);
        (base ? baseResident : resident).push_back(StatusMiB(kelvra.Prog().Pid(), "VmRSS"));
      }
      EndProfile(perf);
      // The last changes before the window settled, each with its rows.
      if (logging) PrintChanges(watch, base ? "the baseline's" : "this build's", "the sorted first screen");
      // A start whose window never settles is told, and left out of the
      // settled medians; the others go on.
      if (still.whole < 0) {
        std::fprintf(stderr, "start-compare: %s window never settled; the last change in %s\n",
                     base ? "the baseline's" : "this build's", watch.LastChange().c_str());
        status = 1;
      } else {
        (base ? baseSettled : settled).push_back(still.whole);
        (base ? baseInside : inside).push_back(still.inside);
      }
      kelvra.Quit();
      // The peers take their turns after this build's start.
      if (!base)
        for (size_t p = 0; p < peers.size(); ++p)
          if (!TimePeer(desk, *peerHomes[p], folder, root + "/" + peers[p].name + ".log", cores, peers[p]))
            status = 1;
    }
    if (!sorted.empty()) {
      std::ifstream load("/proc/loadavg");
      std::string l1, l5, l15;
      load >> l1 >> l5 >> l15;
      std::printf("start-compare: %d cached photos, %zu starts on cores %s, load %s %s %s\n", count, sorted.size(),
                  cores.c_str(), l1.c_str(), l5.c_str(), l15.c_str());
      std::printf("  window shown        median %.3f s (%s)\n", Median(window), List(window).c_str());
      std::printf("  sorted first screen median %.3f s (%s; goal: at most 0.5 s)\n", Median(sorted),
                  List(sorted).c_str());
      std::printf("  settled window      median %.3f s (%s)\n", Median(settled), List(settled).c_str());
      std::printf("  grid and panels     median %.3f s (%s)\n", Median(inside), List(inside).c_str());
      std::printf("  cache on disk       %.1f KB per item (%.2f GB in all)\n", cachePerItem / 1024,
                  cachePerItem * count / 1e9);
      if (!peak.empty())
        std::printf("  memory when settled median peak %.1f MiB (%s), resident %.1f MiB (%s)\n", Median(peak),
                    List(peak).c_str(), Median(resident), List(resident).c_str());
      double fastest = 0, fastestInside = 0;
      for (const Peer& peer : peers) {
        if (peer.settled.empty()) continue;
        std::printf("  %-7s window      median %.3f s (%s)\n", peer.name.c_str(), Median(peer.window),
                    List(peer.window).c_str());
        std::printf("  %-7s settled     median %.3f s (%s)\n", peer.name.c_str(), Median(peer.settled),
                    List(peer.settled).c_str());
        std::printf("  %-7s grid and panels median %.3f s (%s)\n", peer.name.c_str(), Median(peer.inside),
                    List(peer.inside).c_str());
        if (fastest == 0 || Median(peer.settled) < fastest) fastest = Median(peer.settled);
        if (fastestInside == 0 || Median(peer.inside) < fastestInside) fastestInside = Median(peer.inside);
      }
      if (fastest > 0 && !settled.empty())
        std::printf("  settled / the faster peer's %.3f (goal: at most 0.5)\n", Median(settled) / fastest);
      if (fastestInside > 0 && !inside.empty())
        std::printf("  grid and panels / the faster peer's grid and panels %.3f (goal: at most 0.5)\n",
                    Median(inside) / fastestInside);
      if (!baseSorted.empty()) {
        std::printf("  baseline window     median %.3f s (%s)\n", Median(baseWindow), List(baseWindow).c_str());
        std::printf("  baseline sorted     median %.3f s (%s); this build / baseline %.3f\n", Median(baseSorted),
                    List(baseSorted).c_str(), Median(sorted) / Median(baseSorted));
        if (!baseSettled.empty() && !settled.empty())
          std::printf("  baseline settled    median %.3f s (%s); this build / baseline %.3f\n",
                      Median(baseSettled), List(baseSettled).c_str(), Median(settled) / Median(baseSettled));
        if (!baseInside.empty() && !inside.empty())
          std::printf("  baseline grid and panels median %.3f s (%s); this build / baseline %.3f\n",
                      Median(baseInside), List(baseInside).c_str(), Median(inside) / Median(baseInside));
        if (!basePeak.empty())
          std::printf("  baseline memory     median peak %.1f MiB (%s), resident %.1f MiB (%s)\n",
                      Median(basePeak), List(basePeak).c_str(), Median(baseResident), List(baseResident).c_str());
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "start-compare: %s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(keeping ? root + "/x" : root, ec);
  return status;
}
