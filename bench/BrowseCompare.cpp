// BrowseCompare.cpp - a folder of 10,000 photos opened in a browser window, beside a QFileSystemModel.
//
// The folder holds 10,000 small JPEG files (160 x 120), made once in
// bench/browse-files. Ours: a browser window (1280 x 800, the default
// workspace, its panels and content pane, over a started core with its
// cache database in a private home) first opens the folder once, so that
// the cache holds its items; then, from an empty folder, each
// run times SetPath on the photos until the status text counts 10,000
// items and the window has repainted. The reference: a QMainWindow with a
// tool bar and a status bar around a QListView in icon mode over a fresh
// QFileSystemModel each run, timed from setRootPath until the model has
// loaded every row, the status bar counts them and the window has
// repainted. Then 20 resize steps of each window, from 1280 x 800 down by
// 16 x 10 pixels a step, each laid out and repainted before the next.
// Three runs each, alternating; the best counts.
//
// Run it on the release build, under a display or offscreen, e.g.
//   QT_QPA_PLATFORM=offscreen taskset -c 4-7 build/release/bench/browse-compare
// The program keeps its settings in a private temporary home.
//
// Usage: browse-compare [COUNT]  (COUNT files, default 10,000)
#include <QApplication>
#include <QFileSystemModel>
#include <QListView>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>

#include <jpeglib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchEvents.h"
#include "application/browser/BrowserDocument.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/metadatapanel/PMetadataPane.h"
#include "application/panels/SidePanels.h"
#include "application/shell/PApplication.h"
#include "core/fs/FileSystemExtension.h"
#include "core/cache/KelvraNode.h"
#include "core/services/KelvraController.h"
#include "framework/controls/CStaticText.h"
#include "framework/layout/YvoRegisterClasses.h"
#include "framework/runtime/CProcess.h"
#include "platform/loop/PlatLoop.h"

namespace fs = std::filesystem;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

constexpr int kResizeSteps = 20;
constexpr int kRuns = 3;

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// A 160 x 120 baseline JPEG whose colours depend on n.
void WriteJpeg(const std::string& path, int n) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr)
    return;
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = 160;
  info.image_height = 120;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 80, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(160 * 3);
  while (info.next_scanline < info.image_height) {
    const unsigned y = info.next_scanline;
    for (unsigned x = 0; x < 160; ++x) {
      row[x * 3] = static_cast<JSAMPLE>((x + n * 7) & 0xFF);
      row[x * 3 + 1] = static_cast<JSAMPLE>((y * 2 + n) & 0xFF);
      row[x * 3 + 2] = static_cast<JSAMPLE>((x + y + n * 13) & 0xFF);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(out);
}

/// The folder of count photos, made when it holds fewer.
std::string PhotoFolder(int count) {
  const std::string folder = std::string(KELVRA_BENCH_DIR) + "/browse-files/" + std::to_string(count);
  fs::create_directories(folder);
  char name[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "/IMG_%05d.jpg", i);
    const std::string path = folder + name;
    if (!fs::exists(path))
      WriteJpeg(path, i);
  }
  return folder;
}

/// The count of the status text ("10,000 items, ...", "No items"), or -1.
long StatusCount(const CString& text) {
  const std::string s = text.UTF8String();
  if (s.rfind("No items", 0) == 0)
    return 0;
  long count = 0;
  bool digits = false;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      count = count * 10 + (c - '0');
      digits = true;
    } else if ((c == ',' || c == '.') && digits) {
      continue;
    } else {
      break;
    }
  }
  return digits && s.find("item") != std::string::npos ? count : -1;
}


/// A private home for the program's settings, removed at exit.
std::string PrivateHome() {
  std::string patternPath = std::string(KELVRA_BENCH_DIR) + "/browse-compare.XXXXXX";
  char* pattern = patternPath.data();
  const char* made = ::mkdtemp(pattern);
  if (made == nullptr)
    std::exit(1);
  const std::string home = made;
  for (const char* sub : {"/config", "/data", "/cache", "/runtime"})
    fs::create_directories(home + sub);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
  fs::permissions(home + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
  return home;
}

} // namespace

using benchevents::RunUntil;

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr)
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string home = PrivateHome();
  const std::string photos = PhotoFolder(count);
  const std::string empty = home + "/empty";
  fs::create_directories(empty);

  QApplication qapp(argc, argv);
  plat::InitEventLoop(argc, argv, true);

  // Ours.
  Tarvo::YvoRegisterClasses();
  KelvraUI::PApplication app("com.tovik.Kelvra.BrowseCompare");
  app.Services().SetWorkspaces(&KelvraUI::GetBrowserWorkspaces());
  // Starts the core on a cache database in the private home.
  app.Initialize();
  KelvraUI::InstallSidePanels();
  KelvraUI::InstallMetadataPanel();

  auto node = [](const std::string& path) {
    return KelvraCore::KelvraNode::GetNode(KelvraCore::MakeFileSystemUri(CString::FromUTF8(path)));
  };
  auto* document =
      new KelvraUI::BrowserDocument(app.Services(), KelvraCore::NodeList{node(empty)}, 0);
  document->Open();
  KelvraUI::BrowserWindow* window = document->GetWindow();
  window->PositionFrame(CRectL(0, 0, 1280, 800));
  Tarvo::CStaticText* status = window->GetStatusTextView();
  if (status == nullptr) {
    std::fprintf(stderr, "browse-compare: the window has no status text\n");
    return 1;
  }
  const auto open = [&](const std::string& path, long expected) {
    document->SetPath(KelvraCore::NodeList{node(path)}, false);
    const bool ok = RunUntil([&] { return StatusCount(status->Text()) == expected; });
    window->UpdateAll();
    return ok;
  };
  // The first open fills the cache; the core's work on it ends before
  // anything is timed.
  const bool listed = open(photos, count);
  benchevents::WaitForIdleCore(900);
  if (!listed || !open(empty, 0)) {
    std::fprintf(stderr, "browse-compare: the status never counted the folder (\"%s\")\n",
                 status->Text().UTF8String().c_str());
    return 1;
  }
  const auto oursOpen = [&] {
    open(empty, 0);
    return Seconds([&] { open(photos, count); });
  };
  const auto oursResize = [&] {
    return Seconds([&] {
      for (int i = 1; i <= kResizeSteps; ++i) {
        window->PositionFrame(CRectL(0, 0, 1280 - 16 * i, 800 - 10 * i));
        window->UpdateAll();
      }
      window->PositionFrame(CRectL(0, 0, 1280, 800));
      window->UpdateAll();
    });
  };

  // The reference.
  QMainWindow main;
  QToolBar* tools = main.addToolBar(QStringLiteral("Tools"));
  for (const char* name : {"Back", "Forward", "Up", "Rotate", "Delete", "New Folder"})
    tools->addAction(QString::fromLatin1(name));
  QListView* list = new QListView;
  list->setViewMode(QListView::IconMode);
  list->setIconSize(QSize(128, 96));
  list->setGridSize(QSize(148, 140));
  list->setUniformItemSizes(true);
  list->setResizeMode(QListView::Adjust);
  list->setMovement(QListView::Static);
  main.setCentralWidget(list);
  main.resize(1280, 800);
  main.show();
  const auto referenceOpen = [&] {
    auto* model = new QFileSystemModel;
    list->setModel(model);
    const double seconds = Seconds([&] {
      const QModelIndex root = model->setRootPath(QString::fromStdString(photos));
      list->setRootIndex(root);
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      while (model->rowCount(root) < count && std::chrono::steady_clock::now() < limit) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (model->canFetchMore(root))
          model->fetchMore(root);
      }
      main.statusBar()->showMessage(QStringLiteral("%1 items").arg(model->rowCount(root)));
      QCoreApplication::processEvents();
      main.repaint();
    });
    list->setModel(nullptr);
    delete model;
    return seconds;
  };
  const auto referenceResize = [&] {
    return Seconds([&] {
      for (int i = 1; i <= kResizeSteps; ++i) {
        main.resize(1280 - 16 * i, 800 - 10 * i);
        QCoreApplication::processEvents();
        main.repaint();
      }
      main.resize(1280, 800);
      QCoreApplication::processEvents();
      main.repaint();
    });
  };
  // The reference shows the folder while it is resized, as ours does.
  auto* shown = new QFileSystemModel(&main);
  const auto showReference = [&] {
    list->setModel(shown);
    const QModelIndex root = shown->setRootPath(QString::fromStdString(photos));
    list->setRootIndex(root);
    while (shown->rowCount(root) < count)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QCoreApplication::processEvents();
  };

  double ours = 1e30, reference = 1e30, oursSteps = 1e30, referenceSteps = 1e30;
  for (int run = 0; run < kRuns; ++run) {
    ours = std::min(ours, oursOpen());
    reference = std::min(reference, referenceOpen());
  }
  showReference();
  for (int run = 0; run < kRuns; ++run) {
    oursSteps = std::min(oursSteps, oursResize());
    referenceSteps = std::min(referenceSteps, referenceResize());
  }

  std::printf("platform %s; %d JPEG files in %s\n", qPrintable(QGuiApplication::platformName()),
              count, photos.c_str());
  std::printf("  open to counted and repainted: ours %8.1f ms, QFileSystemModel %8.1f ms, "
              "ratio %.3f\n",
              ours * 1000, reference * 1000, ours / reference);
  std::printf("  %d resize steps, laid out and repainted: ours %8.1f ms, reference %8.1f ms, "
              "ratio %.3f\n",
              kResizeSteps + 1, oursSteps * 1000, referenceSteps * 1000, oursSteps / referenceSteps);
  std::printf("  (a ratio below 1 means ours is faster)\n");
  main.hide();
  std::fflush(stdout);
  std::error_code ignored;
  fs::remove_all(home, ignored);
  std::_Exit(0);
}
