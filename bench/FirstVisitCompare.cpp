// FirstVisitCompare.cpp - the real program's first visit of a folder of
// camera photos, timed to every visible cell's thumbnail on screen, beside
// vipsthumbnail making the thumbnails of the same files.
//
// The photos are COUNT 24-megapixel JPEGs (bench/BenchPhotos, made in
// firstvisit-exif or, with --no-exif, firstvisit-plain of the scratch
// folder, or of the folder FIRSTVISIT_PHOTOS names, where they are kept
// for the next run); with EXIF each carries a camera's EXIF segment with a
// 160 x 120 thumbnail.
//
// Both sides are pinned by taskset to the same N cores (the first N this
// benchmark may run on; N defaults to 2); the benchmark and the X server run
// on the others it may run on (run it on N + 2 cores). Reference: "vipsthumbnail -s 256"
// of each file under xargs -P N with VIPS_CONCURRENCY=1. Ours, RUNS times,
// each with a fresh private HOME whose cache has never seen the folder:
// starts on an empty folder size the window to 1200 x 760 and are quit
// (until a start restores it at that size: a start may restore it smaller
// by its edges than the last one left it); then Kelvra is started on the
// photos and the screen is looked at as often as it can be grabbed. The
// pictures of a screen are its colourful areas of thumbnail size (the
// greys of windows, placeholders and texts are not; a picture with a dark
// band across it may be two). The time is from the start to the first
// screen with a picture in each place where the last screen has one, once
// the program has gone quiet (CPU under 250 ms over 2 s, at most 10
// minutes, also timed): at least half as many of the place's pixels
// colourful as there. So each program is timed to its own visible cells,
// a cell cut by the window's edge among them when enough of its picture
// shows, and a quick thumbnail that a finer one replaces later counts as
// shown. Also timed, for every program alike: the first screen from which
// each of those places keeps the picture it shows, the last change a
// person sees inside each place (so that a quick blurry draft counts only
// once its finer picture comes, and the same picture drawn again a level
// or two apart does not; TileClock), and the last change of any pixel.
// Also the CPU time each program took from its start until quiet (all its
// threads): with high-quality thumbnails, ours is quiet once the whole
// folder is cached, every item's preview made. Printed: the medians, ours /
// vips (goals: at most 0.15 with EXIF thumbnails, 0.5 without), ours /
// gThumb for the lasting pictures (goal: at most 1.0) and per visible
// cell, ours / gThumb for the CPU time (goal: at most 1.5), the cache on
// disk per item (what the HOME grew by, over the photos) and the load.
//
// With FIRSTVISIT_BASELINE set to another build's folder of programs (as
// KELVRA_ROAD_BIN names one), that build's visits take turns with this
// build's, RUNS each, and both medians and their ratio are printed. gThumb,
// when it is on the PATH (FIRSTVISIT_PEERS=0 leaves it out), visits the
// folder in each run too, pinned to the same cores with a private HOME
// that has never seen it, and is timed as ours. It does our job in our
// window: its settings (benchphotos::SetUpPeer) are fitted once, on a
// folder of small photos, so that its window opens at 1200 x 760 (the size
// it keeps leaves out its title bar) and its grid, at the largest of its
// thumbnail sizes from 128 down that does so, shows at least as many
// pictures as ours did in the first run (the set-up is printed). The
// pointer stays at the screen's corner, off every window.
//
// With FIRSTVISIT_PROFILE set to a file name, perf records the last run's
// visit of ours, on the cores the programs run on, from before the start
// until quiet (FIRSTVISIT_CALL_GRAPH chooses the call graph, fp unless
// told); `perf report --comm kelvra` shows it alone.
//
// With FIRSTVISIT_SHOTS set to a folder, the last run's screens of each
// program's first 15 s (two a second, at-<tenths of seconds>.png) and its
// last screen (final.png) are saved in its own folder there (ours,
// baseline, gthumb); with FIRSTVISIT_TRACE set, each change of the count of
// pictures on screen is printed with its time, marked once each place of
// the last screen has its picture, and the last screen's size and places.
//
// With --quick, the program's thumbnail quality is "draft" (quick
// thumbnails), under which nothing asks for a preview of a listed item;
// without, the default high quality, under which every item gets one.
//
// Usage: firstvisit-compare [COUNT [RUNS [N]]] [--no-exif] [--quick] [--ours-only]
//        (defaults 1,000 photos, 3 runs, 2 cores)
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <optional>
#include <thread>
#include <vector>

#include "bench/BenchPhotos.h"
#include "tools/road/RoadDisplay.h"
#include "tools/road/RoadInput.h"
#include "tools/road/RoadKelvra.h"
#include "tools/road/RoadProcess.h"
#include "tools/road/RoadProgram.h"
#include "tools/road/RoadScreen.h"

namespace fs = std::filesystem;
using namespace road;
using Clock = std::chrono::steady_clock;

// The size of each program's window on its visit, and of the screen.
constexpr int kWidth = 1200, kHeight = 760;
constexpr int kScreenWidth = 1600, kScreenHeight = 1000;

namespace {

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The first n cores of those this process may run on, as taskset takes
// them; this process and what it starts unpinned (the X server) move to the
// others, when there are any, so that looking at the screen takes nothing
// from the programs timed.
std::string TakeCores(unsigned n) {
  cpu_set_t set, rest;
  CPU_ZERO(&set);
  CPU_ZERO(&rest);
  std::string list;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return "0";
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (!CPU_ISSET(c, &set)) continue;
    if (n > 0) {
      list += (list.empty() ? "" : ",") + std::to_string(c);
      --n;
    } else {
      CPU_SET(c, &rest);
    }
  }
  if (CPU_COUNT(&rest) > 0) sched_setaffinity(0, sizeof rest, &rest);
  return list;
}


// A screen at half scale, a bit for each pixel that is colourful (the
// greys of the windows, their placeholders and texts are not).
struct Colourful {
  int w = 0, h = 0;
  std::vector<uint64_t> bits;

  bool At(int x, int y) const {
    const size_t i = size_t(y) * size_t(w) + size_t(x);
    return (bits[i / 64] >> (i % 64)) & 1;
  }
  bool operator==(const Colourful&) const = default;
};

Colourful ColourfulOf(const Image& shot) {
  Colourful c;
  c.w = shot.Width() / 2, c.h = shot.Height() / 2;
  if (c.w <= 0 || c.h <= 0)
    return Colourful{};
  c.bits.assign((size_t(c.w) * size_t(c.h) + 63) / 64, 0);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const Rgb p = shot.At(2 * x, 2 * y);
      const int hi = std::max({p.r, p.g, p.b}), lo = std::min({p.r, p.g, p.b});
      if (hi - lo > 40) {
        const size_t i = size_t(y) * size_t(c.w) + size_t(x);
        c.bits[i / 64] |= uint64_t(1) << (i % 64);
      }
    }
  return c;
}

// An area of a screen at half scale, edges included, and how many of its
// pixels are colourful.
struct Box {
  int l, t, r, b;
  long n;
};

// The pictures a screen shows: areas of colourful pixels of at least
// thumbnail-ish size, an area's parts within a few pixels of each other
// taken as one.
std::vector<Box> PicturesOf(const Colourful& screen) {
  const int w = screen.w, h = screen.h;
  std::vector<Box> boxes;
  if (w <= 0 || h <= 0)
    return boxes;
  std::vector<uint8_t> mask(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      mask[size_t(y) * w + x] = screen.At(x, y);
  std::vector<int> stack;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!mask[size_t(y) * w + x]) continue;
      Box box{x, y, x, y, 0};
      mask[size_t(y) * w + x] = 0;
      stack.assign(1, y * w + x);
      while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        const int px = at % w, py = at / w;
        ++box.n;
        box.l = std::min(box.l, px), box.r = std::max(box.r, px);
        box.t = std::min(box.t, py), box.b = std::max(box.b, py);
        const int next[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : next) {
          const int nx = px + d[0], ny = py + d[1];
          if (nx < 0 || ny < 0 || nx >= w || ny >= h || !mask[size_t(ny) * w + nx]) continue;
          mask[size_t(ny) * w + nx] = 0;
          stack.push_back(ny * w + nx);
        }
      }
      if (box.n >= 4) boxes.push_back(box);
    }
  constexpr int kNear = 3; // half-scale pixels
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < boxes.size() && !merged; ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        Box& a = boxes[i];
        const Box& b = boxes[j];
        if (b.l > a.r + kNear || a.l > b.r + kNear || b.t > a.b + kNear || a.t > b.b + kNear) continue;
        a = {std::min(a.l, b.l), std::min(a.t, b.t), std::max(a.r, b.r), std::max(a.b, b.b), a.n + b.n};
        boxes.erase(boxes.begin() + long(j));
        merged = true;
        break;
      }
  }
  std::vector<Box> pictures;
  for (const Box& box : boxes) {
    const int bw = box.r - box.l + 1, bh = box.b - box.t + 1;
    if (bw >= 16 && bh >= 12 && box.n * 4 >= long(bw) * bh)
      pictures.push_back(box);
  }
  return pictures;
}

// How many pixels of BOX are colourful on SCREEN.
long ColourfulIn(const Colourful& screen, const Box& box) {
  long n = 0;
  for (int y = box.t; y <= box.b && y < screen.h; ++y)
    for (int x = box.l; x <= box.r && x < screen.w; ++x)
      n += screen.At(x, y);
  return n;
}

// Whether SCREEN shows a picture in each of the places where the pictures
// of the last screen are: at least half as many of the place's pixels are
// colourful as there (a quick thumbnail that a finer one replaces later
// counts; a grey placeholder does not).
bool ShowsAll(const Colourful& screen, const std::vector<Box>& places) {
  if (places.empty() || screen.w <= 0)
    return false;
  for (const Box& place : places)
    if (ColourfulIn(screen, place) * 2 < place.n)
      return false;
  return true;
}

// When each tile of 16 x 16 screen pixels last changed: a place's picture
// is shown once it is the one it stays, so that a quick blurry draft that
// a finer picture replaces later counts only when that picture comes. Two
// clocks: any change at all, and a change a person sees (more than one in
// 50 of the tile's samples moved by more than 12 levels in a channel from
// what the tile showed at its last such change), so that the same picture
// drawn again from another copy of it (a level or two apart where it was
// compressed again) does not count as a new one.
class TileClock {
public:
  static constexpr int kTile = 16;
  static constexpr int kSamples = (kTile / 2) * (kTile / 2);

  void Look(const Image& screen, double at) {
    const int w = (screen.Width() + kTile - 1) / kTile, h = (screen.Height() + kTile - 1) / kTile;
    if (w != w_ || h != h_) {
      w_ = w, h_ = h;
      sums_.assign(size_t(w) * size_t(h), 0);
      changed_.assign(size_t(w) * size_t(h), at);
      seen_.assign(size_t(w) * size_t(h), at);
      shown_.assign(size_t(w) * size_t(h) * kSamples * 3, 0);
      Sample(screen, shown_);
    }
    std::vector<uint64_t> sums(sums_.size(), 0);
    // Every other pixel both ways: a finer picture in a place changes those.
    for (int y = 0; y < screen.Height(); y += 2)
      for (int x = 0; x < screen.Width(); x += 2) {
        const Rgb p = screen.At(x, y);
        uint64_t& sum = sums[size_t(y / kTile) * size_t(w) + size_t(x / kTile)];
        // Position-weighted, so that a picture moved within its tile shows.
        sum = sum * 1099511628211ull + (uint64_t(p.r) << 16 | uint64_t(p.g) << 8 | uint64_t(p.b)) + 1;
      }
    std::vector<uint8_t> now(shown_.size(), 0);
    bool sampled = false;
    for (size_t i = 0; i < sums.size(); ++i) {
      if (sums[i] == sums_[i]) continue;
      changed_[i] = at;
      if (!sampled) Sample(screen, now), sampled = true;
      const uint8_t* a = &shown_[i * kSamples * 3];
      const uint8_t* b = &now[i * kSamples * 3];
      int moved = 0;
      for (int k = 0; k < kSamples; ++k)
        for (int c = 0; c < 3; ++c)
          if (std::abs(int(a[3 * k + c]) - int(b[3 * k + c])) > 12) {
            ++moved;
            break;
          }
      if (moved * 50 > kSamples) {
        seen_[i] = at;
        std::copy(b, b + kSamples * 3, &shown_[i * kSamples * 3]);
      }
    }
    sums_.swap(sums);
  }

  /// The last change within the place (a box at half scale): of the tiles
  /// inside it, or of those it touches when it holds none whole; of any
  /// change, or of one a person sees.
  double LastChange(const Box& place, bool seen) const {
    const std::vector<double>& clock = seen ? seen_ : changed_;
    const int l = 2 * place.l, t = 2 * place.t, r = 2 * place.r + 1, b = 2 * place.b + 1;
    double inner = -1, touched = -1;
    for (int ty = t / kTile; ty <= b / kTile && ty < h_; ++ty)
      for (int tx = l / kTile; tx <= r / kTile && tx < w_; ++tx) {
        const double at = clock[size_t(ty) * size_t(w_) + size_t(tx)];
        touched = std::max(touched, at);
        if (tx * kTile >= l && (tx + 1) * kTile - 1 <= r && ty * kTile >= t && (ty + 1) * kTile - 1 <= b)
          inner = std::max(inner, at);
      }
    return inner >= 0 ? inner : touched;
  }

private:
  /// Every other pixel of every tile of SCREEN, tile by tile.
  void Sample(const Image& screen, std::vector<uint8_t>& out) const {
    for (int y = 0; y < screen.Height(); y += 2)
      for (int x = 0; x < screen.Width(); x += 2) {
        const Rgb p = screen.At(x, y);
        const size_t tile = size_t(y / kTile) * size_t(w_) + size_t(x / kTile);
        const size_t k = size_t((y % kTile) / 2) * (kTile / 2) + size_t((x % kTile) / 2);
        uint8_t* at = &out[(tile * kSamples + k) * 3];
        at[0] = uint8_t(p.r), at[1] = uint8_t(p.g), at[2] = uint8_t(p.b);
      }
  }

  int w_ = 0, h_ = 0;
  std::vector<uint64_t> sums_;
  std::vector<double> changed_, seen_;
  std::vector<uint8_t> shown_;
};

// A camera's EXIF segment with a 160 x 120 thumbnail, on a small JPEG.
bool MakeExifSource(const std::string& path) {
  if (fs::exists(path)) return true;
  const std::string thumb = path + ".thumb.jpg";
  const std::string make =
      "convert -size 160x120 plasma:red-blue -quality 85 '" + thumb + "' && "
      "convert -size 640x480 plasma:red-blue -quality 85 '" + path + ".part.jpg' && "
      "exiftool -q -overwrite_original -Make=Tovik -Model='T-24 Mark II' -Orientation#=1 "
      "-DateTimeOriginal='2026:06:01 10:00:00' -ExposureTime=1/250 -FNumber=5.6 -ISO=200 "
      "-FocalLength=35 '-ThumbnailImage<=" + thumb + "' '" + path + ".part.jpg' && "
      "mv '" + path + ".part.jpg' '" + path + "'";
  return std::system(make.c_str()) == 0;
}

double TimeVips(const std::string& folder, const std::string& out, const std::string& cores, unsigned n) {
  fs::remove_all(out);
  fs::create_directories(out);
  const auto start = Clock::now();
  const std::string command = "ls '" + folder + "'/IMG_*.jpg | VIPS_CONCURRENCY=1 taskset -c " + cores +
                              " xargs -P " + std::to_string(n) + " -n 1 vipsthumbnail -s 256 -o '" + out +
                              "/%s.jpg[Q=90]'";
  const int rc = std::system(command.c_str());
  const double seconds = Seconds(Clock::now() - start);
  fs::remove_all(out);
  return rc == 0 ? seconds : -1;
}

struct Visit {
  // shown: every place of the last screen with a picture (a draft counts);
  // lasting: every place with the picture it keeps (a change a person
  // sees); lastingAny: with every pixel it keeps.
  double shown = -1, lasting = -1, lastingAny = -1, quiet = -1;
  // The CPU time the program took, all its threads, from its start until
  // quiet: with high-quality thumbnails, the whole folder cached.
  double cpu = -1;
  int pictures = 0;
  int width = 0, height = 0; // of the window's last screen
  double cachePerItemKB = -1;
};

using benchphotos::EndProfile;
using benchphotos::FindOnPath;
using benchphotos::StartProfile;
using benchphotos::TreeBytes;

/// Looks at SHOT() as often as it can be had from START until the program
/// of PID has gone quiet (CPU under 250 ms over 2 s, at most 10 minutes):
/// the time of the first screen with a picture in every place where the
/// last screen has one. With SHOTS, the screens of the first 15 s (two a
/// second) and the last are saved there.
Visit Watch(Clock::time_point start, pid_t pid, const std::function<Image()>& shot,
            const std::string& shots) {
  Visit visit;
  // Each screen that differs from the one before, from when it was seen.
  std::vector<std::pair<double, Colourful>> seen;
  TileClock tiles;
  const long tick = sysconf(_SC_CLK_TCK);
  long cpu = long(road::CpuTicksOf(pid));
  Clock::time_point sampled = Clock::now();
  int saved = -1;
  for (;;) {
    const double at = Seconds(Clock::now() - start);
    const Image screen = shot();
    Colourful colourful = ColourfulOf(screen);
    tiles.Look(screen, at);
    if (seen.empty() || !(seen.back().second == colourful))
      seen.emplace_back(at, std::move(colourful));
    if (!shots.empty() && at < 15 && int(at * 2) != saved) {
      saved = int(at * 2);
      fs::create_directories(shots);
      screen.SavePng(shots + "/at-" + std::to_string(int(at * 10)) + ".png");
    }
    if (Clock::now() - sampled >= std::chrono::seconds(2)) {
      const long now = long(road::CpuTicksOf(pid));
      const bool quiet = (now - cpu) * 1000 / tick < 250;
      cpu = now;
      sampled = Clock::now();
      if (quiet || at > 600) {
        visit.quiet = at;
        visit.cpu = double(now) / double(tick);
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  const Image final = shot();
  const std::vector<Box> places = PicturesOf(ColourfulOf(final));
  visit.pictures = int(places.size());
  visit.width = final.Width(), visit.height = final.Height();
  if (std::getenv("FIRSTVISIT_TRACE")) {
    std::pair<int, bool> before{-1, false};
    for (const auto& [at, screen] : seen)
      if (const std::pair now{int(PicturesOf(screen).size()), ShowsAll(screen, places)};
          now != before) {
        std::fprintf(stderr, "  %.3f s: %d pictures%s\n", at, now.first,
                     now.second ? ", all places shown" : "");
        before = now;
      }
    std::fprintf(stderr,
                 "  last screen %d x %d, its pictures (left, top, width, height):", final.Width(),
                 final.Height());
    for (const Box& b : places)
      std::fprintf(stderr, " %d,%d,%d,%d", 2 * b.l, 2 * b.t, 2 * (b.r - b.l + 1),
                   2 * (b.b - b.t + 1));
    std::fprintf(stderr, "\n");
  }
  for (const auto& [at, screen] : seen)
    if (ShowsAll(screen, places)) {
      visit.shown = at;
      break;
    }
  // The last screen is the one the program keeps once quiet: each place
  // shows its lasting picture from its last change.
  tiles.Look(final, visit.quiet);
  if (visit.shown >= 0) {
    visit.lasting = visit.lastingAny = visit.shown;
    for (const Box& place : places) {
      visit.lasting = std::max(visit.lasting, tiles.LastChange(place, true));
      visit.lastingAny = std::max(visit.lastingAny, tiles.LastChange(place, false));
    }
  }
  if (!shots.empty()) {
    fs::create_directories(shots);
    final.SavePng(shots + "/final.png");
  }
  return visit;
}

/// How a peer is set up for its visits: the sizes its settings ask for,
/// so that its window shows at ours and its grid holds as many cells as
/// ours does there (FitPeer).
struct PeerFit {
  int width = kWidth, height = kHeight; // as its settings say them
  int thumbnail = 0;                     // 0: its own
  int shownWidth = 0, shownHeight = 0;  // its window as it showed
  int cells = -1;                        // the pictures its grid showed
};

/// Somewhere off every program's window, so that no pointer stands on a
/// cell (nor splits one picture in two for the count).
void PointerAside(const Desk& desk) { desk.MoveTo(kScreenWidth - 1, kScreenHeight - 1); }

/// What the peer at PATH shows of FOLDER, set up by FIT, once it has gone
/// quiet (CPU under 100 ms over 1 s, at most 60 s): its window's size and
/// the pictures in it.
PeerFit LookAtPeer(const std::string& root, const std::string& folder, const std::string& cores,
                   const std::string& path, PeerFit fit) {
  fs::remove_all(root);
  fs::create_directories(root);
  Display display(root + "/x", kScreenWidth, kScreenHeight, WindowManager::None);
  Desk desk(display);
  PointerAside(desk);
  Home home(root + "/user");
  benchphotos::SetUpPeer(path, home.config, fit.width, fit.height, fit.thumbnail);
  Program program(display, home, benchphotos::PeerCommand(path, folder), root + "/peer.log",
                  {"taskset", "-c", cores});
  std::vector<Window> windows;
  for (const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
       (windows = desk.WindowsOf(program.Pid())).empty() && Clock::now() < end;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  fit.cells = -1;
  if (!windows.empty()) {
    const long tick = sysconf(_SC_CLK_TCK);
    for (int i = 0; i < 60; ++i) {
      const long before = long(road::CpuTicksOf(program.Pid()));
      std::this_thread::sleep_for(std::chrono::seconds(1));
      if ((long(road::CpuTicksOf(program.Pid())) - before) * 1000 / tick < 100) break;
    }
    const std::optional<Window> now = desk.Refresh(windows.front());
    const Image shot = desk.Grab().Crop((now ? *now : windows.front()).frame);
    fit.shownWidth = shot.Width(), fit.shownHeight = shot.Height();
    fit.cells = int(PicturesOf(ColourfulOf(shot)).size());
  }
  program.Proc().Stop();
  return fit;
}

/// Sets the peer at PATH up to do our job in our window: first the window
/// size its settings ask for, until it shows at ours (a peer may count its
/// frame or title bar apart from the size it keeps); then, when CELLS (the
/// pictures our grid shows) is known, the largest thumbnail size of its
/// steps down from its own 128 whose grid shows at least as many pictures,
/// on a folder of small colourful photos that fill it.
PeerFit FitPeer(const std::string& root, const std::string& cores, const std::string& path, int cells) {
  const std::string folder = root + "/fit-photos";
  fs::create_directories(folder);
  const std::string one = root + "/fit.jpg";
  if (std::system(("convert -size 600x400 plasma:red-blue -quality 85 '" + one + "'").c_str()) != 0)
    return PeerFit{};
  for (int i = 0; i < 160; ++i)
    fs::create_hard_link(one, folder + "/" + benchphotos::FileName(i));
  PeerFit fit;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const PeerFit seen = LookAtPeer(root + "/look", folder, cores, path, fit);
    if (seen.cells < 0) break;
    fit.shownWidth = seen.shownWidth, fit.shownHeight = seen.shownHeight, fit.cells = seen.cells;
    if (seen.shownWidth == kWidth && seen.shownHeight == kHeight) break;
    fit.width += kWidth - seen.shownWidth, fit.height += kHeight - seen.shownHeight;
  }
  if (cells > 0 && fit.cells >= 0 && fit.cells < cells)
    for (const int size : {120, 112, 104, 96, 90, 85, 80, 76, 72, 68, 64, 60, 56, 52, 48}) {
      PeerFit tried = fit;
      tried.thumbnail = size;
      tried = LookAtPeer(root + "/look", folder, cores, path, tried);
      if (tried.cells < 0) break;
      fit.thumbnail = size, fit.cells = tried.cells;
      if (tried.cells >= cells) break;
    }
  fs::remove_all(root);
  return fit;
}

/// The peer at PATH visiting FOLDER for the first time, set up by FIT,
/// timed as ours.
Visit TimePeer(const std::string& root, const std::string& folder, const std::string& cores,
               const std::string& path, const PeerFit& fit, const std::string& shots) {
  fs::remove_all(root);
  fs::create_directories(root);
  Display display(root + "/x", kScreenWidth, kScreenHeight, WindowManager::None);
  Desk desk(display);
  PointerAside(desk);
  Home home(root + "/user");
  // Its window opens at our window's size: no resize after it shows.
  benchphotos::SetUpPeer(path, home.config, fit.width, fit.height, fit.thumbnail);
  const Clock::time_point start = Clock::now();
  Program program(display, home, benchphotos::PeerCommand(path, folder), root + "/peer.log",
                  {"taskset", "-c", cores});
  std::vector<Window> windows;
  for (const Clock::time_point end = Clock::now() + std::chrono::seconds(120);
       (windows = desk.WindowsOf(program.Pid())).empty() && Clock::now() < end;)
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  if (windows.empty()) {
    program.Proc().Stop();
    return Visit{};
  }
  const Window window = windows.front();
  Visit visit = Watch(
      start, program.Pid(),
      [&] {
        const std::optional<Window> now = desk.Refresh(window);
        return desk.Grab().Crop((now ? *now : window).frame);
      },
      shots);
  program.Proc().Stop();
  return visit;
}

Visit TimeOurs(const std::string& root, const std::string& folder, const std::string& cores,
               int count, const std::string& shots, bool quick, bool profile) {
  Visit visit;
  fs::remove_all(root);
  fs::create_directories(root);
  Display display(root + "/x", kScreenWidth, kScreenHeight, WindowManager::None);
  Desk desk(display);
  Home home(root + "/user");
  SkipFirstStartQuestion(home);
  if (quick) {
    fs::create_directories(home.config);
    std::ofstream(home.config + "/com.tovik.Kelvra.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "\t<key>ThumbnailQuality</key>\n\t<string>draft</string>\n</dict>\n</plist>\n";
  }
  const std::string empty = root + "/empty";
  fs::create_directories(empty);
  const std::vector<std::string> pin{"taskset", "-c", cores};
  // Starts on an empty folder until one shows its window at 1200 x 760 (the
  // size a start restores may differ from the size the last one kept by the
  // window's edges, which the next size asked for makes up).
  int width = kWidth, height = kHeight;
  for (int start = 0;; ++start) {
    Kelvra kelvra(desk, home, empty, root + "/empty.log", pin);
    const Rect frame = kelvra.Browser().frame;
    if (start > 0 && frame.width == kWidth && frame.height == kHeight) {
      kelvra.Quit();
      break;
    }
    if (start == 3)
      throw std::runtime_error("the window does not keep its size from one start to the next");
    if (start > 0)
      width += kWidth - frame.width, height += kHeight - frame.height;
    // At the screen's top left, so that the whole window stays on the
    // screen (a start shrinks one that would reach past its edge).
    desk.Move(kelvra.Browser(), 0, 0);
    kelvra.Resize(width, height);
    kelvra.Settle();
    kelvra.Quit();
  }
  const uintmax_t before = TreeBytes(home.root);

  PointerAside(desk);
  const pid_t perf = profile ? StartProfile("FIRSTVISIT_PROFILE", "FIRSTVISIT_CALL_GRAPH", cores, "", 600) : -1;
  const Clock::time_point start = Clock::now();
  Kelvra kelvra(desk, home, folder, root + "/run.log", pin);
  PointerAside(desk);
  const Visit seen = Watch(
      start, kelvra.Prog().Pid(), [&] { return kelvra.Shot(); }, shots);
  EndProfile(perf);
  visit.shown = seen.shown;
  visit.lasting = seen.lasting;
  visit.lastingAny = seen.lastingAny;
  visit.quiet = seen.quiet;
  visit.cpu = seen.cpu;
  visit.pictures = seen.pictures;
  visit.width = seen.width, visit.height = seen.height;
  kelvra.Quit();
  const uintmax_t after = TreeBytes(home.root);
  visit.cachePerItemKB = after > before ? double(after - before) / 1024.0 / count : 0;
  return visit;
}

} // namespace

int main(int argc, char** argv) {
  // The programs are timed as the one who runs the benchmark: the road
  // tests' unprivileged user could not reach its scratch folder.
  setenv("KELVRA_ROAD_USER", "root", 0);
  std::vector<std::string> args;
  bool exif = true, withVips = true, quick = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--no-exif") exif = false;
    else if (std::string(argv[i]) == "--ours-only") withVips = false;
    else if (std::string(argv[i]) == "--quick") quick = true;
    else args.push_back(argv[i]);
  }
  const int count = args.size() > 0 ? std::atoi(args[0].c_str()) : 1000;
  const int runs = args.size() > 1 ? std::atoi(args[1].c_str()) : 3;
  const unsigned n = args.size() > 2 ? unsigned(std::max(1, std::atoi(args[2].c_str()))) : 2u;
  if (count < 1 || runs < 1) {
    std::fprintf(stderr, "usage: firstvisit-compare [COUNT [RUNS [N]]] [--no-exif] [--quick] [--ours-only]\n");
    return 2;
  }
  const char* kept = std::getenv("FIRSTVISIT_PHOTOS");
  const std::string bench = kept && *kept ? std::string(kept) : std::string(KELVRA_BENCH_DIR);
  const std::string source = bench + (exif ? "/firstvisit-exif" : "/firstvisit-plain");
  benchphotos::PhotoShape shape;
  if (exif) {
    fs::create_directories(bench);
    shape.exifFrom = bench + "/firstvisit-camera.jpg";
    if (!MakeExifSource(shape.exifFrom)) {
      std::fprintf(stderr, "firstvisit-compare: the camera EXIF could not be made (ImageMagick, exiftool)\n");
      return 1;
    }
  }
  if (!benchphotos::MakeMissingPhotos(source, count, shape)) return 1;
  std::string patternPath = std::string(KELVRA_BENCH_DIR) + "/firstvisit-compare.XXXXXX";
  char* pattern = patternPath.data();
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string root = pattern;
  const std::string folder = root + "/Pictures";
  fs::create_directories(folder);
  for (int i = 0; i < count; ++i)
    fs::create_hard_link(source + "/" + benchphotos::FileName(i), folder + "/" + benchphotos::FileName(i));
  const std::string cores = TakeCores(n);
  int status = 0;
  std::vector<double> vips, shown, quiet, perItem, baseShown, baseQuiet, peerShown, peerQuiet;
  std::vector<double> lasting, baseLasting, peerLasting, lastingAny, baseLastingAny, peerLastingAny;
  std::vector<double> cpu, baseCpu, peerCpu;
  int pictures = 0, basePictures = 0, peerPictures = 0;
  const char* baselineBin = std::getenv("FIRSTVISIT_BASELINE");
  const std::string baseline = baselineBin ? baselineBin : "";
  const char* ownBin = std::getenv("KELVRA_ROAD_BIN");
  const std::string own = ownBin ? ownBin : "";
  const char* withPeers = std::getenv("FIRSTVISIT_PEERS");
  const std::string gthumb = withPeers && std::string(withPeers) == "0" ? "" : FindOnPath("gthumb");
  const char* shotsRoot = std::getenv("FIRSTVISIT_SHOTS");
  PeerFit peerFit;
  try {
    for (int run = 0; run < runs; ++run) {
      // The last run's screens, in a folder for each program.
      const auto shotsOf = [&](const char* who) {
        return shotsRoot && *shotsRoot && run == runs - 1 ? std::string(shotsRoot) + "/" + who
                                                          : std::string();
      };
      vips.push_back(withVips ? TimeVips(folder, root + "/vips", cores, n) : -1);
      const Visit visit =
          TimeOurs(root + "/run", folder, cores, count, shotsOf("ours"), quick, run == runs - 1);
      if (visit.shown < 0) {
        std::fprintf(stderr, "firstvisit-compare: run %d never showed its pictures\n", run + 1);
        status = 1;
      } else {
        shown.push_back(visit.shown);
        lasting.push_back(visit.lasting);
        lastingAny.push_back(visit.lastingAny);
        quiet.push_back(visit.quiet);
        cpu.push_back(visit.cpu);
        perItem.push_back(visit.cachePerItemKB);
        pictures = visit.pictures;
        std::printf("  run %d: shown %.2f s, lasting %.2f s (every pixel %.2f s; %d pictures, %d x %d), "
                    "quiet %.1f s (CPU %.1f s), vips %.2f s, cache %.1f KB/item\n",
                    run + 1, visit.shown, visit.lasting, visit.lastingAny, visit.pictures, visit.width, visit.height, visit.quiet,
                    visit.cpu, vips.back(), visit.cachePerItemKB);
      }
      if (!baseline.empty()) {
        ::setenv("KELVRA_ROAD_BIN", baseline.c_str(), 1);
        const Visit base =
            TimeOurs(root + "/run", folder, cores, count, shotsOf("baseline"), quick, false);
        if (own.empty()) ::unsetenv("KELVRA_ROAD_BIN");
        else ::setenv("KELVRA_ROAD_BIN", own.c_str(), 1);
        if (base.shown >= 0) {
          baseShown.push_back(base.shown);
          baseLasting.push_back(base.lasting);
          baseLastingAny.push_back(base.lastingAny);
          baseQuiet.push_back(base.quiet);
          baseCpu.push_back(base.cpu);
          basePictures = base.pictures;
        }
        std::printf("  run %d: baseline shown %.2f s, lasting %.2f s (every pixel %.2f s; %d pictures, %d x %d), "
                    "quiet %.1f s (CPU %.1f s)\n",
                    run + 1, base.shown, base.lasting, base.lastingAny, base.pictures, base.width, base.height, base.quiet,
                    base.cpu);
      }
      if (!gthumb.empty()) {
        // Set up once, when our grid's pictures are known.
        if (run == 0) {
          peerFit = FitPeer(root + "/fit", cores, gthumb, pictures);
          std::printf("  gThumb set up: its window asked for at %d x %d shows at %d x %d (ours %d x %d); "
                      "thumbnail size %d shows %d pictures (ours %d)\n",
                      peerFit.width, peerFit.height, peerFit.shownWidth, peerFit.shownHeight, kWidth, kHeight,
                      peerFit.thumbnail > 0 ? peerFit.thumbnail : 128, peerFit.cells, pictures);
        }
        const Visit peer = TimePeer(root + "/peer", folder, cores, gthumb, peerFit, shotsOf("gthumb"));
        if (peer.shown >= 0) {
          peerShown.push_back(peer.shown);
          peerLasting.push_back(peer.lasting);
          peerLastingAny.push_back(peer.lastingAny);
          peerQuiet.push_back(peer.quiet);
          peerCpu.push_back(peer.cpu);
          peerPictures = peer.pictures;
        }
        std::printf("  run %d: gThumb shown %.2f s, lasting %.2f s (every pixel %.2f s; %d pictures, %d x %d), "
                    "quiet %.1f s (CPU %.1f s)\n",
                    run + 1, peer.shown, peer.lasting, peer.lastingAny, peer.pictures, peer.width, peer.height, peer.quiet,
                    peer.cpu);
      }
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "firstvisit-compare: %s\n", e.what());
    status = 1;
  }
  std::ifstream load("/proc/loadavg");
  std::string l1, l5, l15;
  load >> l1 >> l5 >> l15;
  const double v = Median(vips), s = Median(shown);
  std::printf("firstvisit-compare: %d photos %s EXIF thumbnails, %s thumbnails, %u cores (%s), %zu runs, "
              "load %s %s %s\n",
              count, exif ? "with" : "without", quick ? "quick" : "high-quality", n, cores.c_str(), shown.size(), l1.c_str(), l5.c_str(),
              l15.c_str());
  std::printf("  every cell's thumbnail on screen median %.2f s (%d pictures); vips median %.2f s; "
              "ours / vips %.3f (goal: at most %s)\n",
              s, pictures, v, v > 0 && s > 0 ? s / v : -1.0, exif ? "0.15" : "0.5");
  const double f = Median(lasting);
  std::printf("  every cell's lasting picture on screen (a draft replaced later not counted) median %.2f s; "
              "every pixel of it lasting %.2f s\n",
              f, Median(lastingAny));
  std::printf("  quiet median %.1f s; CPU to quiet median %.1f s; cache on disk median %.1f KB per item\n",
              Median(quiet), Median(cpu), Median(perItem));
  if (!baseline.empty() && !baseCpu.empty())
    std::printf("  baseline: CPU to quiet median %.1f s; ours / baseline %.3f\n", Median(baseCpu),
                Median(baseCpu) > 0 ? Median(cpu) / Median(baseCpu) : -1.0);
  // With high-quality thumbnails, quiet comes once the whole folder is
  // cached, every item's preview made; the peer's once its thumbnails are.
  if (!gthumb.empty() && !peerCpu.empty())
    std::printf("  gThumb: CPU to quiet median %.1f s; ours / gThumb %.3f (goal: at most 1.5)\n", Median(peerCpu),
                Median(peerCpu) > 0 ? Median(cpu) / Median(peerCpu) : -1.0);
  if (!baseline.empty())
    std::printf("  baseline: shown median %.2f s, lasting %.2f s (every pixel %.2f s; %d pictures), quiet median "
                "%.1f s; ours / baseline %.3f, lasting %.3f\n",
                Median(baseShown), Median(baseLasting), Median(baseLastingAny), basePictures, Median(baseQuiet),
                Median(baseShown) > 0 && s > 0 ? s / Median(baseShown) : -1.0,
                Median(baseLasting) > 0 && f > 0 ? f / Median(baseLasting) : -1.0);
  if (!gthumb.empty())
    std::printf("  gThumb: shown median %.2f s, lasting %.2f s (every pixel %.2f s; %d pictures), quiet median "
                "%.1f s; ours / gThumb %.3f, lasting %.3f (goal: at most 1.0), every pixel %.3f\n",
                Median(peerShown), Median(peerLasting), Median(peerLastingAny), peerPictures, Median(peerQuiet),
                Median(peerShown) > 0 && s > 0 ? s / Median(peerShown) : -1.0,
                Median(peerLasting) > 0 && f > 0 ? f / Median(peerLasting) : -1.0,
                Median(peerLastingAny) > 0 && Median(lastingAny) > 0 ? Median(lastingAny) / Median(peerLastingAny)
                                                                     : -1.0);
  // A peer whose grid holds fewer cells in the same window makes fewer
  // pictures for its screen: its time per picture shows the work alike.
  if (!gthumb.empty() && peerPictures > 0 && pictures > 0 && Median(peerLasting) > 0 && f > 0) {
    const double ours = f / pictures, peer = Median(peerLasting) / peerPictures;
    std::printf("  lasting picture per visible cell: ours %.1f ms, gThumb %.1f ms; ours / gThumb %.3f\n",
                1000 * ours, 1000 * peer, ours / peer);
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return status;
}
