// HeldScrollCompare.cpp - the real program's grid scrolled by a held Page
// Down and by a turning wheel, timed on the screen.
//
// The folder holds COUNT small JPEGs (96 x 64, or the WIDTHxHEIGHT that
// HELD_SCROLL_PHOTO names; made once and copied). On its
// own virtual display and with a private HOME, Kelvra shows the folder in a
// 1200 x 760 window, pinned to one core (the first this benchmark may use,
// or the one HELD_SCROLL_CORE names among them; the display and the
// benchmark itself run on the others, or on the same core when it is the
// only one given), and is left
// until its CPU time stays under 100 ms over 2 s twice in a row (at most 10
// minutes); the pages the runs reach are shown once, slowly, and it is left
// at rest again. Then, RUNS times each, from the top of the grid:
//   - Page Down: STEPS presses at RATE a second, as a held key repeats;
//   - the wheel: STEPS notches down at RATE a second over the grid.
// The keys and notches come from one xdotool through XTEST, the program's
// own input path, fed one step at a time on a fixed clock (the Nth step is
// due N periods after the first, whatever the sender's own cost per step),
// so that the rate sent is the rate asked for. Meanwhile the grid's part of
// the frame buffer is read every 2 ms, and each change of it counts as a
// frame. A frame moves the grid when the names it shows changed (NameLines:
// the rows moved, or other cells took their place), else it redraws cells
// in place, as their pictures arrive. Prints, as medians, the steps a
// second that were sent, the frames a second shown while they came, the
// time from the last step sent to the last frame, and to the end of the
// frames that follow the last step closely; then the frames a second that
// moved the grid while the steps came and the time from the last step to
// the last frame that moved it, where the scrolling caught up (goals: at
// least 60 steps a second kept up with, the grid's last move within 100 ms
// of the last step), with the worst run's.
//
// With --early, each run starts the program afresh on the folder with an
// empty cache and holds Page Down (or turns the wheel) as soon as the
// window shows, before the cells near the screen are loaded; besides the
// figures above it prints the time from the last step to the first frame
// after it (goal: at most 100 ms): the frame that shows where the steps
// ended, which must not wait for the cells' pictures. Later frames draw the
// pictures as they arrive. The folder then holds COUNT links to the 208
// distinct camera photos of 2.5 to 6 megapixels that bench/BenchPhotos
// makes once in the folder HELD_SCROLL_PHOTOS names (kept between runs;
// else in the scratch folder), so that each takes a while to read; with
// HELD_SCROLL_PHOTO set, COUNT distinct grainy photos of that size in their
// place. COUNT must hold more pages than the steps reach (the default does).
//
// With HELD_SCROLL_PROFILE set to a file name, perf records the program's
// threads during the first Page Down run into that file; with
// HELD_SCROLL_TRACE set, the time and kind of every frame after the last
// step is printed, and each run's figures; with HELD_SCROLL_FRAMES naming a
// folder, each run's frames from 100 ms before the last step on are saved
// in a folder of their own there, as PNG files named by time and kind.
//
// Usage: held-scroll [COUNT [STEPS [RATE [RUNS]]]] [--early]  (defaults 6,000, 100, 60, 3)
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchPhotos.h"
#include "tools/road/RoadDisplay.h"
#include "tools/road/RoadFixtures.h"
#include "tools/road/RoadInput.h"
#include "tools/road/RoadKelvra.h"
#include "tools/road/RoadProcess.h"
#include "tools/road/RoadProgram.h"
#include "tools/road/RoadScreen.h"

namespace fs = std::filesystem;
using namespace road;
using Clock = std::chrono::steady_clock;

namespace {

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The frame buffer that Xvfb keeps mapped, read in place: a hash of the
// pixels of one rectangle of the screen.
class Screen {
public:
  explicit Screen(const std::string& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size < 100) throw std::runtime_error("no frame buffer " + file);
    size_ = size_t(st.st_size);
    void* map = mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) throw std::runtime_error("cannot map " + file);
    data_ = static_cast<const uint8_t*>(map);
    auto big = [&](size_t at) {
      return uint32_t(data_[at]) << 24 | uint32_t(data_[at + 1]) << 16 | uint32_t(data_[at + 2]) << 8 | data_[at + 3];
    };
    width_ = big(16);
    height_ = big(20);
    bytesPerPixel_ = big(44) / 8;
    bytesPerLine_ = big(48);
    lsbFirst_ = big(28) == 0;
    start_ = size_t(big(0)) + 12 * size_t(big(76));
    if ((bytesPerPixel_ != 3 && bytesPerPixel_ != 4) || start_ + size_t(bytesPerLine_) * height_ > size_)
      throw std::runtime_error("an unknown frame buffer layout");
  }
  ~Screen() { munmap(const_cast<uint8_t*>(data_), size_); }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  uint64_t Hash(const Rect& r) const {
    uint64_t h = 1469598103934665603ull;
    const int x0 = std::max(0, r.x), x1 = std::min(int(width_), r.Right());
    const int y0 = std::max(0, r.y), y1 = std::min(int(height_), r.Bottom());
    for (int y = y0; y < y1; y += 2) {
      const uint8_t* line = data_ + start_ + size_t(y) * bytesPerLine_ + size_t(x0) * bytesPerPixel_;
      const size_t words = size_t(x1 - x0) * bytesPerPixel_ / 8;
      for (size_t i = 0; i < words; ++i) {
        uint64_t w;
        std::memcpy(&w, line + 8 * i, 8);
        h = (h ^ w) * 1099511628211ull;
      }
    }
    return h;
  }

  /// The pixels of R (clipped to the screen) as they are now.
  Image Grab(const Rect& r) const {
    const int x0 = std::max(0, r.x), x1 = std::min(int(width_), r.Right());
    const int y0 = std::max(0, r.y), y1 = std::min(int(height_), r.Bottom());
    if (x1 <= x0 || y1 <= y0) return {};
    Image out(x1 - x0, y1 - y0);
    uint8_t* o = out.Bytes().data();
    const int k = int(bytesPerPixel_) - 3;
    for (int y = y0; y < y1; ++y) {
      const uint8_t* p = data_ + start_ + size_t(y) * bytesPerLine_ + size_t(x0) * bytesPerPixel_;
      for (int x = x0; x < x1; ++x, p += bytesPerPixel_, o += 3) {
        if (lsbFirst_)
          o[0] = p[2], o[1] = p[1], o[2] = p[0];
        else
          o[0] = p[k], o[1] = p[k + 1], o[2] = p[k + 2];
      }
    }
    return out;
  }

private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0, start_ = 0;
  uint32_t width_ = 0, height_ = 0, bytesPerPixel_ = 0, bytesPerLine_ = 0;
  bool lsbFirst_ = true;
};

// What a frame of the grid shows of the cells' names: a hash of the lines
// of pixels that only names cross, with where they lie. Such a line is
// grey all along (the names are drawn in grey shades over the grey
// backdrop), changes shade often and in many shades, as anti-aliased
// glyphs do; a line through a picture has colour, one through the empty
// backdrop, a placeholder box or the dark frame of a draft picture few
// changes of shade, and of two or three shades. A picture that arrives
// draws over its own box and leaves these lines as they were; a scroll
// moves the names or shows others in their place (a wheel notch moves the
// grid by one row, so the rows lie where they did, with the next names),
// so the hash changes exactly when the grid moved.
uint64_t NameLines(const Image& frame) {
  // A name crosses at least a few glyphs of two edges each, in every
  // column the area shows; the boxes and frames of a row give 2 to 4
  // changes each.
  constexpr int kGlyphEdges = 48;
  constexpr int kGlyphShades = 8;
  constexpr int kGreyTolerance = 6;
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  const int w = frame.Width();
  for (int y = 0; y < frame.Height(); ++y) {
    const uint8_t* line = frame.Bytes().data() + size_t(y) * w * 3;
    bool grey = true;
    int edges = 0;
    uint64_t seen[4] = {0, 0, 0, 0}; // the green levels met
    for (int x = 0; x < w && grey; ++x) {
      const uint8_t* p = line + 3 * x;
      grey = std::abs(p[0] - p[1]) <= kGreyTolerance && std::abs(p[1] - p[2]) <= kGreyTolerance;
      seen[p[1] >> 6] |= uint64_t(1) << (p[1] & 63);
      if (x > 0 && std::memcmp(p, p - 3, 3) != 0) ++edges;
    }
    int shades = 0;
    for (uint64_t s : seen) shades += __builtin_popcountll(s);
    if (!grey || edges < kGlyphEdges || shades < kGlyphShades) continue;
    mix(uint64_t(y) + 1);
    for (int i = 0; i < w * 3; i += 8) {
      uint64_t word = 0;
      std::memcpy(&word, line + i, size_t(std::min(8, w * 3 - i)));
      mix(word);
    }
  }
  return h;
}

struct Pass {
  // caughtUpMs: from the last step to the end of the frames that follow it
  // closely (none more than 100 ms after the one before).
  // firstFrameAfterMs: from the last step to the first frame after it.
  // lastMoveAfterMs: from the last step to the last frame that moved the
  // grid (the scrolling caught up); later frames only redraw cells in
  // place. Negative when the grid moved last before the last step.
  double sentPerSecond = 0, framesPerSecond = 0, movesPerSecond = 0, lastFrameAfterMs = 0, caughtUpMs = 0,
         firstFrameAfterMs = -1, lastMoveAfterMs = 0;
  int frames = 0, moves = 0;
};

// Runs one xdotool reading its commands from its standard input, waits
// until it has answered a first command (it is connected), and hands it
// COMMAND (one line) STEPS times, the Nth at N x PERIOD after the first;
// the times of the first and the last go to FIRST and LAST. Returns once
// xdotool has ended, that is, sent them all; an empty text when it went
// well, else what failed.
std::string SendPaced(const std::string& command, int steps, std::chrono::nanoseconds period,
                      const Environment& env, Clock::time_point& first, Clock::time_point& last) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return "no pipe";
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return "no pipe";
  }
  std::vector<std::string> vars;
  for (const auto& [name, value] : env) vars.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  char program[] = "xdotool", dash[] = "-";
  char* args[] = {program, dash, nullptr};
  const pid_t child = fork();
  if (child < 0) return "cannot start xdotool";
  if (child == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    execvpe("xdotool", args, envp.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  signal(SIGPIPE, SIG_IGN);
  std::string failed;
  const std::string ready = "getmouselocation\n";
  if (write(in[1], ready.data(), ready.size()) != ssize_t(ready.size())) failed = "xdotool did not start";
  for (char c = 0; failed.empty() && c != '\n';)
    if (read(out[0], &c, 1) != 1) failed = "xdotool did not start";
  const std::string line = command + "\n";
  first = Clock::now();
  for (int i = 0; i < steps && failed.empty(); ++i) {
    std::this_thread::sleep_until(first + i * period);
    if (write(in[1], line.data(), line.size()) != ssize_t(line.size())) failed = "xdotool stopped reading";
    last = Clock::now();
  }
  close(in[1]);
  close(out[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    failed = "xdotool failed (" + std::to_string(status) + ")";
  return failed;
}

// Sends the steps (SEND, which gives the times of the first and the last
// and returns once they are all sent) while watching AREA; the frames are
// the changes of the area from the first step to a second of stillness
// after the last, each one a move of the grid or a redraw in place (by the
// names it shows, NameLines). The last step's time is when it was handed
// to the sender, so that the sender's own delay counts against the
// program. With FRAMES named, the frames from 100 ms before the last step
// on are written there as PNG files named by their time and kind.
template <typename Send>
Pass Watch(const Screen& screen, const Rect& area, Send&& send, int steps, const std::string& frames = {}) {
  struct Change {
    Clock::time_point at;
    bool moves = false;
  };
  std::atomic<bool> stop{false};
  std::atomic<size_t> changed{0};
  std::vector<Change> changes; // the watcher's until it is joined
  std::vector<std::pair<Clock::time_point, Image>> shots; // the last frames, when they are kept
  constexpr size_t kShotsKept = 200;
  std::thread watcher([&] {
    uint64_t last = screen.Hash(area);
    uint64_t names = NameLines(screen.Grab(area));
    while (!stop.load()) {
      const uint64_t now = screen.Hash(area);
      if (now != last) {
        const Clock::time_point at = Clock::now();
        Image shot = screen.Grab(area);
        const uint64_t shown = NameLines(shot);
        changes.push_back({at, shown != names});
        names = shown;
        if (!frames.empty()) {
          if (shots.size() == kShotsKept) shots.erase(shots.begin());
          shots.emplace_back(at, std::move(shot));
        }
        changed.fetch_add(1);
        last = now;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  Clock::time_point start, sent;
  const std::string failed = send(start, sent);
  // Still for a second: the program has drawn what it was sent.
  size_t seen = changed.load();
  for (Clock::time_point quietSince = Clock::now(); Clock::now() - quietSince < std::chrono::seconds(1) &&
                                            Clock::now() - sent < std::chrono::seconds(30);) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (changed.load() != seen) {
      seen = changed.load();
      quietSince = Clock::now();
    }
  }
  stop = true;
  watcher.join();
  if (!failed.empty()) throw std::runtime_error(failed);
  Pass r;
  // The steps span STEPS - 1 periods.
  const double seconds = Millis(sent - start) / 1000.0;
  r.sentPerSecond = (steps - 1) / seconds;
  Clock::time_point lastMove = start;
  for (const Change& c : changes) {
    if (c.at <= sent) {
      ++r.frames;
      if (c.moves) ++r.moves;
    }
    if (c.moves) lastMove = c.at;
  }
  r.framesPerSecond = r.frames / seconds;
  r.movesPerSecond = r.moves / seconds;
  r.lastFrameAfterMs = changes.empty() ? -1 : Millis(changes.back().at - sent);
  r.lastMoveAfterMs = Millis(lastMove - sent);
  Clock::time_point caught = sent;
  for (const Change& c : changes)
    if (c.at > caught && c.at - caught > std::chrono::milliseconds(100))
      break;
    else if (c.at > caught)
      caught = c.at;
  r.caughtUpMs = Millis(caught - sent);
  for (const Change& c : changes)
    if (c.at > sent) {
      r.firstFrameAfterMs = Millis(c.at - sent);
      break;
    }
  if (std::getenv("HELD_SCROLL_TRACE") != nullptr)
    for (const Change& c : changes)
      if (c.at > sent - std::chrono::milliseconds(100))
        std::fprintf(stderr, "  change at %+.0f ms%s\n", Millis(c.at - sent), c.moves ? ", moves the grid" : "");
  if (!frames.empty()) {
    fs::create_directories(frames);
    size_t k = 0;
    for (const auto& [at, shot] : shots)
      if (at > sent - std::chrono::milliseconds(100)) {
        const auto moved = std::find_if(changes.begin(), changes.end(), [&](const Change& c) { return c.at == at; });
        char name[96];
        std::snprintf(name, sizeof name, "/%03zu-%+05.0fms-%s.png", k++, Millis(at - sent),
                      moved != changes.end() && moved->moves ? "moves" : "in-place");
        shot.SavePng(frames + name);
      }
  }
  return r;
}


/// With HELD_SCROLL_PROFILE set, starts perf recording process PID into that
/// file and answers perf's process id; -1 otherwise.
pid_t StartProfile(pid_t pid) {
  const char* profile = std::getenv("HELD_SCROLL_PROFILE");
  if (profile == nullptr)
    return -1;
  const pid_t perf = fork();
  if (perf == 0) {
    const std::string target = std::to_string(pid);
    execlp("perf", "perf", "record", "--call-graph=dwarf,16384", "-q", "-o", profile, "-p", target.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  return perf;
}

/// Ends a recording StartProfile began, and waits for perf to write it.
void StopProfile(pid_t perf) {
  if (perf <= 0)
    return;
  kill(perf, SIGINT);
  waitpid(perf, nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
  // The programs are timed as the one who runs the benchmark: the road
  // tests' unprivileged user could not reach its scratch folder.
  setenv("KELVRA_ROAD_USER", "root", 0);
  std::vector<std::string> args;
  bool early = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--early") early = true;
    else args.push_back(argv[i]);
  }
  const int count = args.size() > 0 ? std::atoi(args[0].c_str()) : 6000;
  const int steps = args.size() > 1 ? std::atoi(args[1].c_str()) : 100;
  const int rate = args.size() > 2 ? std::atoi(args[2].c_str()) : 60;
  const int runs = args.size() > 3 ? std::atoi(args[3].c_str()) : 3;
  if (count < 100 || steps < 2 || rate < 1 || rate > 1000 || runs < 1) {
    std::fprintf(stderr, "usage: held-scroll [COUNT (at least 100) [STEPS [RATE [RUNS]]]] [--early]\n");
    return 2;
  }
  // The program gets the first core this process may use, the rest of us
  // the others; given a single core, all share it.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 1) {
    std::fprintf(stderr, "held-scroll: cannot read the cores it may use\n");
    return 2;
  }
  const bool shared = CPU_COUNT(&allowed) == 1;
  int core = 0;
  while (!CPU_ISSET(core, &allowed)) ++core;
  if (const char* chosen = std::getenv("HELD_SCROLL_CORE"); chosen != nullptr && *chosen != '\0') {
    core = std::atoi(chosen);
    if (core < 0 || core >= CPU_SETSIZE || !CPU_ISSET(core, &allowed)) {
      std::fprintf(stderr, "held-scroll: HELD_SCROLL_CORE is not one of the cores it may use\n");
      return 2;
    }
  }
  if (!shared) {
    CPU_CLR(core, &allowed);
    sched_setaffinity(0, sizeof allowed, &allowed);
  }

  std::string patternPath = std::string(KELVRA_BENCH_DIR) + "/held-scroll.XXXXXX";
  char* pattern = patternPath.data();
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string root = pattern;
  int status = 0;
  try {
    Display display(root + "/x", 1600, 1000, WindowManager::None);
    Desk desk(display);
    Home home(root + "/user");
    SkipFirstStartQuestion(home);
    const std::string folder = root + "/Pictures";
    fs::create_directories(folder);
    int width = 96, height = 64;
    const char* size = std::getenv("HELD_SCROLL_PHOTO");
    if (size != nullptr && (std::sscanf(size, "%dx%d", &width, &height) != 2 || width < 16 || height < 16 ||
                            width > 8000 || height > 8000))
      throw std::runtime_error("HELD_SCROLL_PHOTO is not WIDTHxHEIGHT (16 to 8000 each)");
    if (early && size != nullptr) {
      benchphotos::PhotoShape shape;
      shape.width = width;
      shape.height = height;
      if (!benchphotos::MakeMissingPhotos(folder, count, shape)) throw std::runtime_error("the photos could not be made");
    } else if (early) {
      // The camera photos are made once and kept; the folder links to them.
      const char* kept = std::getenv("HELD_SCROLL_PHOTOS");
      const std::string photos =
          kept && *kept ? std::string(kept) : std::string(KELVRA_BENCH_DIR) + "/camera-photos";
      static constexpr auto kName = [](int i) { return "view-" + std::to_string(100000 + i) + ".jpg"; };
      if (!benchphotos::MakeCameraFolder(KELVRA_SOURCE_DIR, photos, folder, count, +kName))
        throw std::runtime_error("the camera photos could not be made");
    } else {
      MakePhoto(root + "/seed.jpg", Rgb{128, 128, 128}, width, height);
      // A few photos of their own colours among the copies, so that a page
      // differs from the next.
      for (int i = 0; i < count; ++i) {
        const std::string name = folder + "/view-" + std::to_string(100000 + i) + ".jpg";
        if (i % 37 == 0)
          MakePhoto(name, SignatureColours()[size_t(i / 37) % SignatureColours().size()], width, height, i);
        else
          fs::copy_file(root + "/seed.jpg", name);
      }
    }
    const Environment env = display.With(BaseEnvironment());
    const std::chrono::nanoseconds period(1000000000LL / rate);
    auto report = [&](const std::vector<Pass>& keys, const std::vector<Pass>& wheel) {
      std::ifstream load("/proc/loadavg");
      std::string l1, l5, l15;
      load >> l1 >> l5 >> l15;
      const std::string kind = early && size == nullptr ? std::string("camera photos (2.5 to 6 megapixels)")
                                                        : "photos of " + std::to_string(width) + " x " +
                                                              std::to_string(height);
      std::printf("held-scroll: %d %s, %d steps at %d a second, %d runs%s, the program on core %d%s,"
                  " load %s %s %s\n",
                  count, kind.c_str(), steps, rate, runs, early ? " from a fresh start" : "", core,
                  shared ? " (shared with the display and us)" : "", l1.c_str(), l5.c_str(), l15.c_str());
      for (const auto& [name, list] : {std::pair{"Page Down", &keys}, std::pair{"wheel", &wheel}}) {
        std::vector<double> sent, fps, mps, after, caught, first, moved;
        for (const Pass& r : *list) {
          sent.push_back(r.sentPerSecond);
          fps.push_back(r.framesPerSecond);
          mps.push_back(r.movesPerSecond);
          after.push_back(r.lastFrameAfterMs);
          caught.push_back(r.caughtUpMs);
          first.push_back(r.firstFrameAfterMs);
          moved.push_back(r.lastMoveAfterMs);
        }
        if (early)
          std::printf("  %-9s  %5.1f steps/s sent  %5.1f frames/s  first frame %6.0f ms after the last step"
                      " (goal: at most 100), last %6.0f ms\n",
                      name, Median(sent), Median(fps), Median(first), Median(after));
        else
          std::printf("  %-9s  %5.1f steps/s sent  %5.1f frames/s  last frame %6.0f ms after the last step"
                      " (goal: at most 100), scrolling caught up %4.0f ms after it\n",
                      name, Median(sent), Median(fps), Median(after), Median(caught));
        std::printf("  %-9s  %5.1f moves/s   last move of the grid %6.0f ms after the last step (goal: at most"
                      " 100; worst %.0f)\n",
                    "", Median(mps), Median(moved), *std::max_element(moved.begin(), moved.end()));
        if (std::getenv("HELD_SCROLL_TRACE") != nullptr)
          for (const Pass& r : *list)
            std::printf("    run: %.1f frames/s, %.1f moves/s, first frame %.0f ms, last move %.0f ms, last frame"
                        " %.0f ms, caught up %.0f ms after the last step\n",
                        r.framesPerSecond, r.movesPerSecond, r.firstFrameAfterMs, r.lastMoveAfterMs,
                        r.lastFrameAfterMs, r.caughtUpMs);
      }
    };
    // With HELD_SCROLL_FRAMES naming a folder, each run's last frames go to
    // a folder of their own in it.
    const char* framesRoot = std::getenv("HELD_SCROLL_FRAMES");
    auto framesOf = [&](const char* what, int run) {
      return framesRoot && *framesRoot ? std::string(framesRoot) + "/" + what + "-" + std::to_string(run)
                                       : std::string();
    };
    if (early) {
      // Each run on a cache that has never seen the folder: the steps come
      // while the cells near the screen are still being made and loaded.
      std::vector<Pass> keys, wheel;
      for (int run = 0; run < runs; ++run)
        for (std::vector<Pass>* list : {&keys, &wheel}) {
          Home fresh(root + "/user-" + std::to_string(run) + (list == &keys ? "-keys" : "-wheel"));
          SkipFirstStartQuestion(fresh);
          Kelvra kelvra(desk, fresh, folder, root + "/kelvra.log", {"taskset", "-c", std::to_string(core)});
          kelvra.Resize(1200, 760);
          const Rect frame = kelvra.Browser().frame;
          const Rect grid{frame.x + frame.width / 4, frame.y + frame.height / 4, frame.width / 2, frame.height / 2};
          desk.MoveTo(grid.x + grid.width / 2, grid.y + grid.height / 2);
          Screen screen(display.FrameBuffer());
          const std::string command = list == &keys ? "key --delay 0 Next" : "click --delay 0 5";
          const pid_t perf = run == 0 && list == &keys ? StartProfile(kelvra.Prog().Pid()) : -1;
          list->push_back(Watch(
              screen, grid,
              [&](Clock::time_point& first, Clock::time_point& last) {
                return SendPaced(command, steps, period, env, first, last);
              },
              steps, framesOf(list == &keys ? "keys" : "wheel", run)));
          StopProfile(perf);
          kelvra.Quit();
        }
      report(keys, wheel);
    } else {
      Kelvra kelvra(desk, home, folder, root + "/kelvra.log", {"taskset", "-c", std::to_string(core)});
      kelvra.Resize(1200, 760);
      const long tick = sysconf(_SC_CLK_TCK);
      // At rest: two quiet spells of 2 s in a row, at most 10 minutes.
      auto rest = [&] {
        for (int i = 0, quiet = 0; i < 300 && quiet < 2; ++i) {
          const long before = long(road::CpuTicksOf(kelvra.Prog().Pid()));
          std::this_thread::sleep_for(std::chrono::seconds(2));
          quiet = (long(road::CpuTicksOf(kelvra.Prog().Pid())) - before) * 1000 / tick < 100 ? quiet + 1 : 0;
        }
      };
      rest();
      const Rect frame = kelvra.Browser().frame;
      // The middle of the window: the grid, whatever the panels beside it.
      const Rect grid{frame.x + frame.width / 4, frame.y + frame.height / 4, frame.width / 2, frame.height / 2};
      const int cx = grid.x + grid.width / 2, cy = grid.y + grid.height / 2;
      desk.MoveTo(cx, cy);
      Screen screen(display.FrameBuffer());
      // Every page the runs reach is shown once, slowly, and what that asks
      // of the program is done: the runs scroll a folder whose cells are made.
      Output warm = road::Run({"xdotool", "key", "--delay", "0", "--repeat", std::to_string(steps),
                               "--repeat-delay", "150", "Next"},
                              env, std::chrono::seconds(600));
      if (!warm.Ok()) throw std::runtime_error("xdotool failed: " + warm.err);
      rest();

      std::vector<Pass> keys, wheel;
      for (int run = 0; run < runs; ++run) {
        desk.Key("Home");
        kelvra.Settle();
        const pid_t perf = run == 0 ? StartProfile(kelvra.Prog().Pid()) : -1;
        if (perf > 0)
          std::this_thread::sleep_for(std::chrono::milliseconds(500));
        keys.push_back(Watch(
            screen, grid,
            [&](Clock::time_point& first, Clock::time_point& last) {
              return SendPaced("key --delay 0 Next", steps, period, env, first, last);
            },
            steps, framesOf("keys", run)));
        StopProfile(perf);
        desk.Key("Home");
        kelvra.Settle();
        desk.MoveTo(cx, cy);
        wheel.push_back(Watch(
            screen, grid,
            [&](Clock::time_point& first, Clock::time_point& last) {
              return SendPaced("click --delay 0 5", steps, period, env, first, last);
            },
            steps, framesOf("wheel", run)));
      }
      report(keys, wheel);
      kelvra.Quit();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "held-scroll: %s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return status;
}
