// SelectionPreviewBench.cpp - a selection change in the content pane to the
// Preview panel fully drawn, for cached 24-megapixel photos.
//
// A browser window (1400 x 900, the Preview workspace, over a started core
// with its cache database in a private home) on a folder of three photos of
// 6000 x 4000 (bench/selection-preview-files, made once as BenchPhotos
// makes them, copied into the private home). Every photo's preview is
// first asked for until the cache holds it, then each photo is selected in
// turn and the core left to go idle. Then each step moves the
// selection one item right (or left, back and forth over the three) as the
// arrow keys do, runs the program's events until the Preview panel's
// current cell shows the newly selected node's picture, and updates the
// window, which draws it into the window's backing image.
//
// Printed: the median and the slowest step's time, and the process's CPU
// time per step (every thread). Goal: at most 50 ms on one core, e.g.
//   QT_QPA_PLATFORM=offscreen taskset -c 3 build/release/bench/selection-preview
//
// Usage: selection-preview [STEPS]  (default 30)
#include <QApplication>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/BrowserPane.h"
#include "application/metadatapanel/PMetadataPane.h"
#include "application/panels/SidePanels.h"
#include "application/preview/CinemaBrowser.h"
#include "application/preview/CinemaPreviewTab.h"
#include "application/shell/PApplication.h"
#include "bench/BenchEvents.h"
#include "bench/BenchPhotos.h"
#include "core/fs/FileSystemExtension.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/KelvraController.h"
#include "framework/layout/YvoRegisterClasses.h"
#include "tools/testing/PrivateTestFolder.h"

namespace fs = std::filesystem;
using benchevents::RunUntil;

namespace {

constexpr int kPhotos = 3;
using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

bool PreviewCached(const KelvraCore::KelvraNodeRef& node) {
  const auto element = node ? node->GetCacheElement() : nullptr;
  const KelvraCore::InfosetRef preview =
      element ? element->GetInfoset(KelvraCore::kPreviewInfoset, Tarvo::CString(), Tarvo::CString()) : nullptr;
  return preview && preview->GetStatus() == KelvraCore::kStatusGood;
}

} // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr)
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string home = kelvra_testing::EnterPrivateTestFolder();
  if (home.empty())
    return 1;
  const std::string made = std::string(KELVRA_BENCH_DIR) + "/selection-preview-files";
  fs::create_directories(made);
  if (!benchphotos::MakeMissingPhotos(made, kPhotos))
    return 1;
  // The photos alone, without the scenes they were made from.
  const std::string photos = home + "/photos";
  fs::create_directories(photos);
  for (int i = 0; i < kPhotos; ++i)
    fs::copy_file(made + "/" + benchphotos::FileName(i), photos + "/" + benchphotos::FileName(i));

  QApplication qapp(argc, argv);
  plat::InitEventLoop(argc, argv, true);
  Tarvo::YvoRegisterClasses();
  // The Preview panel fed with the selection, as the program's entry hands
  // it over.
  struct : KelvraUI::NoWindowCommands {
    bool FeedPreviewPanel(KelvraUI::BrowserWindow& window, bool, bool force) override {
      return KelvraUI::ShowSelectionInPreviewPanel(window, force);
    }
  } commands;
  KelvraUI::PApplication app("com.tovik.Kelvra.SelectionPreview");
  app.Services().SetWorkspaces(&KelvraUI::GetBrowserWorkspaces());
  app.Services().SetWindowCommands(&commands);
  app.Initialize();
  KelvraUI::InstallSidePanels();
  KelvraUI::InstallMetadataPanel();
  KelvraUI::InstallPreviewPanels();

  auto* document = new KelvraUI::BrowserDocument(
      app.Services(),
      KelvraCore::NodeList{KelvraCore::KelvraNode::GetNode(
          KelvraCore::MakeFileSystemUri(Tarvo::CString::FromUTF8(photos)))},
      0);
  document->Open();
  KelvraUI::BrowserWindow* window = document->GetWindow();
  window->PositionFrame(Tarvo::CRectL(0, 0, 1400, 900));
  KelvraUI::BrowserWorkspace(KelvraUI::BrowserWorkspace::kPreview).Apply(document, true, false);
  KelvraUI::BrowserNodeAdapter* adapter = window->GetNodeAdapter();
  if (adapter == nullptr ||
      !RunUntil([&] { return adapter->GetItemCount() == kPhotos && !window->IsBusy(); }, 300)) {
    std::fprintf(stderr, "selection-preview: the window never listed the %d photos (%d, busy %d)\n", kPhotos,
                 adapter != nullptr ? adapter->GetItemCount() : -1, int(window->IsBusy()));
    return 1;
  }
  window->UpdateAll();
  KelvraUI::CinemaBrowser* browser = KelvraUI::GetPreviewCinemaBrowser(*window);
  if (browser == nullptr) {
    std::fprintf(stderr, "selection-preview: the window shows no Preview panel\n");
    return 1;
  }
  // The content pane, which the arrow keys move the selection in.
  KelvraUI::BrowserPane* pane = adapter->GetBrowserPane();
  if (pane == nullptr) {
    std::fprintf(stderr, "selection-preview: the window has no content pane\n");
    return 1;
  }
  std::vector<KelvraCore::KelvraNodeRef> nodes;
  for (int i = 0; i < kPhotos; ++i)
    nodes.push_back(adapter->GetNodeAt(i));

  // The step: the selection moves, the panel's current cell shows the
  // node's picture and the window is drawn.
  // Nothing is selected at first: the first step selects the first photo.
  int at = -1, direction = 1;
  const auto step = [&] {
    if (at + direction < 0 || at + direction >= kPhotos)
      direction = -direction;
    at += direction;
    direction > 0 ? pane->SelectItemToRight(false) : pane->SelectItemToLeft(false);
    const bool shown = RunUntil(
        [&] {
          KelvraUI::CinemaBrowserCell* cell = browser->CurrentCell();
          return cell != nullptr && cell->GetNode() == nodes[size_t(at)] && cell->GetItem() != nullptr;
        },
        60);
    window->UpdateAll();
    return shown;
  };

  // Every preview made and cached, the core idle.
  for (const auto& node : nodes)
    node->RequestInfoset(KelvraCore::kPreviewInfoset, KelvraCore::kPriorityHigh, KelvraCore::kLevelUnlimited);
  if (!RunUntil([&] { return std::all_of(nodes.begin(), nodes.end(), PreviewCached); }, 600)) {
    std::fprintf(stderr, "selection-preview: the previews were never made\n");
    return 1;
  }
  for (int round = 0; round < 2 * kPhotos; ++round)
    if (!step() ||
        !RunUntil([&] { return PreviewCached(nodes[size_t(at)]) && !KelvraCore::IsControllerBusy(); }, 300)) {
      KelvraUI::CinemaBrowserCell* cell = browser->CurrentCell();
      std::fprintf(stderr, "selection-preview: photo %d not shown (the panel shows %s, %s)\n", at,
                   cell != nullptr ? cell->GetNode()->GetName().UTF8String().c_str() : "nothing",
                   cell != nullptr && cell->GetItem() != nullptr ? "a picture" : "no picture");
      return 1;
    }
  benchevents::WaitForIdleCore(120);

  std::vector<double> wall;
  const double cpuStart = CpuSeconds();
  for (int i = 0; i < steps; ++i) {
    const auto start = Clock::now();
    if (!step()) {
      std::fprintf(stderr, "selection-preview: step %d never showed photo %d\n", i, at);
      return 1;
    }
    wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  const double cpuPerStep = (CpuSeconds() - cpuStart) * 1000 / steps;
  std::sort(wall.begin(), wall.end());
  const double median = wall[wall.size() / 2];
  std::printf("selection-preview: %d steps over %d cached %dx%d photos, Preview panel %ldx%ld\n", steps, kPhotos,
              6000, 4000, long(browser->GetViewSizeInPixels().width), long(browser->GetViewSizeInPixels().height));
  std::printf("  selection to drawn: median %.1f ms, slowest %.1f ms; CPU %.1f ms a step (goal <= 50 ms)%s\n", median,
              wall.back(), cpuPerStep, median <= 50 ? "" : "  OVER");
  delete document;
  return 0;
}
