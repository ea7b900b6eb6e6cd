// PreviewWindowBench.cpp - the real program's Preview panel after an arrow
// key, timed on the screen.
//
// Kelvra (the built program, pinned by taskset to one core) runs on a
// private Xvfb display on a folder of three 24-megapixel photos (made once
// in bench/selection-preview-files as BenchPhotos makes them, copied into
// the run's own folder), its window 1400 x 900 in the Preview workspace.
// Each photo is first selected with the arrow keys until the screen stands
// still, so that the cache holds every preview; the picture each one shows
// is kept. The panel's picture is the longest band of rows in which the
// first two photos' pictures differ (the caption below it is apart).
//
// Each timed step presses Left or Right (back and forth over the three,
// through XTEST with xdotool) and polls Xvfb's frame buffer until the band
// shows the newly selected photo's kept picture (fewer than 1% of its
// pixels off); the time runs from just before the key is sent. Printed:
// the median and the slowest step, and the frame buffer's poll interval.
// Goal: at most 50 ms.
//
// Usage: preview-window [--core=N] [--steps=N]  (core 2, 20 steps); the
// benchmark itself had best run on other cores, e.g.
//   taskset -c 4-6 build/release/bench/preview-window --core=3
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchPhotos.h"
#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPhotos = 3;
int gCore = 2;
int gSteps = 20;

class PreviewWindow : public RoadTest {};

/// The longest run of rows (gaps of up to 3 rows bridged) where A and B
/// differ, and the columns that differ in it.
Rect DifferingBand(const Image& a, const Image& b) {
  std::vector<int> left(size_t(a.Height()), -1), right(size_t(a.Height()), -1);
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const Rgb p = a.At(x, y), q = b.At(x, y);
      if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30) {
        if (left[size_t(y)] < 0) left[size_t(y)] = x;
        right[size_t(y)] = x;
      }
    }
  Rect best;
  for (int y = 0; y < a.Height();) {
    if (left[size_t(y)] < 0) {
      ++y;
      continue;
    }
    int end = y, gap = 0, x0 = left[size_t(y)], x1 = right[size_t(y)];
    for (int k = y + 1; k < a.Height() && gap <= 3; ++k) {
      if (left[size_t(k)] < 0) {
        ++gap;
        continue;
      }
      gap = 0, end = k;
      x0 = std::min(x0, left[size_t(k)]), x1 = std::max(x1, right[size_t(k)]);
    }
    if (end - y + 1 > best.height) best = {x0, y, x1 - x0 + 1, end - y + 1};
    y = end + 1;
  }
  return best;
}

TEST_F(PreviewWindow, ArrowKeyToThePreviewPanelDrawn) {
  const std::string made = std::string(KELVRA_BENCH_DIR) + "/selection-preview-files";
  fs::create_directories(made);
  ASSERT_TRUE(benchphotos::MakeMissingPhotos(made, kPhotos));
  const std::string folder = root_ + "/Pictures/big";
  fs::create_directories(folder);
  std::vector<std::string> paths;
  for (int i = 0; i < kPhotos; ++i) {
    paths.push_back(folder + "/" + benchphotos::FileName(i));
    fs::remove(paths.back());
    fs::copy_file(made + "/" + benchphotos::FileName(i), paths.back());
  }
  SkipFirstStartQuestion(*home_);
  auto kelvra = StartKelvra(folder, "kelvra", {"taskset", "-c", std::to_string(gCore)});
  kelvra->Resize(1400, 900);
  std::string why;
  ASSERT_TRUE(kelvra->Choose({"Window", "Workspace", "Preview"}, &why)) << why;
  kelvra->Settle();
  const Rect b = kelvra->Browser().frame;
  // The content pane takes the keys; nothing is selected yet.
  desk_->Click(b.x + b.width / 4, b.y + b.height - 60);
  // The Preview panel: the window right of the content pane (under a third
  // of the window in this workspace), below its bars and the panel's tab.
  const Rect panel{b.x + b.width * 5 / 16, b.y + 130, b.width * 11 / 16 - 8, b.height - 140};
  const Environment env = display_->With(BaseEnvironment());
  const auto press = [&](const char* key) {
    ASSERT_TRUE(road::Run({"xdotool", "keydown", key}, env).Ok());
    ASSERT_TRUE(road::Run({"xdotool", "keyup", key}, env).Ok());
  };
  const auto still = [&] {
    // The panel shows a picture (not only its black ground), then stands still.
    EXPECT_TRUE(WaitUntil(
        [&] {
          const Image area = Grab(display_->FrameBuffer()).Crop(panel);
          return CountNear(area, Rgb{0, 0, 0}, 12) < area.Width() * area.Height() * 9 / 10;
        },
        kLongWait))
        << "the Preview panel shows no picture";
    bool settled = false;
    Image shown = WaitStill(display_->FrameBuffer(), panel, 1500ms, kLongWait, &settled);
    EXPECT_TRUE(settled) << "the Preview panel does not stand still";
    return shown;
  };
  // Each photo once: previews made and cached, each one's picture kept.
  std::vector<Image> shown;
  for (int i = 0; i < kPhotos; ++i) {
    press("Right");
    shown.push_back(still());
    Keep("shown-" + std::to_string(i), shown.back());
  }
  const Rect band = DifferingBand(shown[0], shown[1]);
  ASSERT_GE(band.height, 100) << "the first two photos show no different pictures " << band.Describe();
  std::vector<Image> pictures;
  for (int i = 0; i < kPhotos; ++i) {
    pictures.push_back(shown[size_t(i)].Crop(band));
    Keep("photo-" + std::to_string(i), pictures.back());
    const Image photo = Load(paths[size_t(i)]);
    ASSERT_FALSE(photo.Empty());
    EXPECT_GT(ShowsPhoto(pictures.back(), photo.Scaled(600, 400)), 0.8) << "the panel does not show photo " << i;
  }
  const Rect onScreen{panel.x + band.x, panel.y + band.y, band.width, band.height};

  std::vector<double> steps;
  double polls = 0;
  int frames = 0;
  for (int i = 0, at = kPhotos - 1, direction = -1; i < gSteps; ++i) {
    if (at + direction < 0 || at + direction >= kPhotos) direction = -direction;
    at += direction;
    const auto start = Clock::now();
    ASSERT_TRUE(road::Run({"xdotool", "keydown", direction > 0 ? "Right" : "Left"}, env).Ok());
    const auto limit = start + kShortWait;
    bool drawn = false;
    while (!drawn && Clock::now() < limit) {
      const auto grab = Clock::now();
      drawn = DifferingFraction(Grab(display_->FrameBuffer()).Crop(onScreen), pictures[size_t(at)], 12) < 0.01;
      polls += std::chrono::duration<double, std::milli>(Clock::now() - grab).count();
      ++frames;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ASSERT_TRUE(road::Run({"xdotool", "keyup", direction > 0 ? "Right" : "Left"}, env).Ok());
    ASSERT_TRUE(drawn) << "step " << i << " never showed photo " << at;
    steps.push_back(ms);
    still();
  }
  std::sort(steps.begin(), steps.end());
  std::printf("preview-window: %d arrow steps over %d cached 6000x4000 photos, Kelvra on core %d, panel picture %dx%d\n",
              gSteps, kPhotos, gCore, band.width, band.height);
  std::printf("  key to Preview panel drawn: median %.1f ms, fastest %.1f ms, slowest %.1f ms (goal <= 50 ms)%s; "
              "a frame buffer poll takes %.1f ms\n",
              steps[steps.size() / 2], steps.front(), steps.back(), steps[steps.size() / 2] <= 50 ? "" : "  OVER",
              polls / std::max(frames, 1));
  const Ending end = kelvra->Quit();
  EXPECT_TRUE(end.Clean()) << end.Describe();
}

} // namespace

int main(int argc, char** argv) {
  // The programs are timed as the one who runs the benchmark: the road
  // tests' unprivileged user could not reach its scratch folder.
  setenv("KELVRA_ROAD_USER", "root", 0);
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--core=", 7) == 0) gCore = std::atoi(argv[i] + 7);
    if (std::strncmp(argv[i], "--steps=", 8) == 0) gSteps = std::max(1, std::atoi(argv[i] + 8));
  }
  return RUN_ALL_TESTS();
}
