// FilterCompare.cpp - the Filter panel over a folder of 10,000 photos: one
// check until the grid is drawn again, and the counts of every category,
// beside a QSortFilterProxyModel over the same ratings.
//
// Ours: a browser window (1200 x 800, the default workspace, whose left
// column shows the Filter panel) over a started core with its cache
// database in a private home, on a folder of 10,000 JPEG files (made once in
// bench/filter-files), each with a rating (n % 6), a label, keywords and a
// creation date in its XMP. The folder is opened and the core left to read
// every item's quick metadata, so the cache is built before anything is
// timed.
//
// Counting, two ways, each the time for all categories of the folder:
// every item's values recorded again one by one in the window's filter set
// (as the pane does for items that change) and the panel's rows rebuilt
// and drawn; and the pane's own counting pass once a folder is listed (its
// filter builder: the items' values read in batches on other threads, from
// the stored packets of those whose metadata it let go of, and counted on
// the main thread) until the panel shows the counts.
// Filtering: a click's work on "4 stars" (the panel's toggle, which has the
// content pane rebuild) until the pane shows only the matching items and
// the window has drawn; then the same to uncheck it. Five runs each, the
// median counts.
//
// The reference: a QSortFilterProxyModel over a QStandardItemModel of the
// same names with the rating as a role, filtered by that role, and the
// counts of its ratings and labels taken with a std::map pass.
//
// Goals: one check <= 50 ms to the redrawn grid; the counts <= 200 ms
// (the pane's counting pass; the one-by-one recording is shown beside it).
//
// Run it on the release build, on one core:
//   taskset -c 0 build/release/bench/filter-compare
// It runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
// Usage: filter-compare [COUNT]  (COUNT files, default 10,000)
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/content/BrowserCell.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPanePrerequisites.h"
#include "application/filter/FilterSet.h"
#include "application/metadatapanel/PMetadataPane.h"
#include "application/panels/FilterTabPane.h"
#include "application/panels/SidePanels.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "bench/BenchEvents.h"
#include "core/fs/FileSystemExtension.h"
#include "core/nodes/Infoset.h"
#include "core/cache/ExtensionLayer.h"
#include "core/cache/KelvraNode.h"
#include "core/services/KelvraController.h"
#include "framework/layout/YvoRegisterClasses.h"
#include "platform/loop/PlatLoop.h"
#include "tools/testing/PrivateTestFolder.h"

namespace fs = std::filesystem;
using Tarvo::CRectL;
using Tarvo::CString;
using benchevents::RunUntil;
using benchevents::WaitForIdleCore;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;
const char* const kLabels[5] = {"Select", "Second", "Approved", "Review", "To Do"};

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string ItemName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "IMG_%05d.jpg", n);
  return name;
}

/// A small JPEG with an XMP packet: rating n % 6, label n % 5, two keywords
/// and a creation date on one of 30 days.
QByteArray PhotoFile(int n) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(QColor::fromHsv((n * 37) % 360, 160, 200));
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 80);
  char date[32];
  std::snprintf(date, sizeof date, "2024-05-%02dT10:00:00", 1 + n % 30);
  const QByteArray packet =
      QByteArrayLiteral("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                        "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
                        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmp:Rating=\"") +
      QByteArray::number(n % 6) + "\" xmp:Label=\"" + kLabels[n % 5] + "\" xmp:CreateDate=\"" + date +
      "\"><dc:subject><rdf:Bag><rdf:li>trip</rdf:li><rdf:li>place" + QByteArray::number(n % 7) +
      "</rdf:li></rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
  const QByteArray body = QByteArrayLiteral("http://ns.adobe.com/xap/1.0/") + '\0' + packet;
  const int length = int(body.size()) + 2;
  QByteArray app1("\xFF\xE1", 2);
  app1 += char(length >> 8);
  app1 += char(length & 0xFF);
  app1 += body;
  jpeg.insert(2, app1);
  return jpeg;
}

std::string PhotoFolder(int count) {
  const std::string folder = std::string(KELVRA_BENCH_DIR) + "/filter-files/" + std::to_string(count);
  fs::create_directories(folder);
  for (int i = 0; i < count; ++i) {
    const std::string path = folder + "/" + ItemName(i);
    if (fs::exists(path))
      continue;
    const QByteArray bytes = PhotoFile(i);
    std::ofstream(path + ".part", std::ios::binary).write(bytes.constData(), bytes.size());
    fs::rename(path + ".part", path);
  }
  return folder;
}

double Median(std::vector<double> samples) {
  if (samples.empty())
    return -1;
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(6, std::atoi(argv[1])) : 10000;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr)
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string home = kelvra_testing::EnterPrivateTestFolder();
  if (home.empty())
    return 1;
  QApplication qapp(argc, argv);
  plat::InitEventLoop(argc, argv, true);
  const std::string photos = PhotoFolder(count);

  Tarvo::YvoRegisterClasses();
  KelvraUI::PApplication app("com.tovik.Kelvra.FilterCompare");
  app.Services().SetWorkspaces(&KelvraUI::GetBrowserWorkspaces());
  app.Initialize();
  KelvraUI::InstallSidePanels();
  KelvraUI::InstallMetadataPanel();
  KelvraCore::SetNodeLimit(std::max(KelvraCore::GetNodeLimit(), 2 * count + 1000));
  KelvraUI::GetPreferences()->SetThumbnailQuality(CString("draft"), true);

  auto node = [](const std::string& path) {
    return KelvraCore::KelvraNode::GetNode(KelvraCore::MakeFileSystemUri(CString::FromUTF8(path)));
  };
  auto* document =
      new KelvraUI::BrowserDocument(app.Services(), KelvraCore::NodeList{node(photos)}, 0);
  document->Open();
  KelvraUI::BrowserWindow* window = document->GetWindow();
  window->PositionFrame(CRectL(0, 0, 1200, 800));
  KelvraUI::BrowserNodeAdapter* adapter = window->GetNodeAdapter();
  KelvraUI::BrowserPane* pane = adapter != nullptr ? adapter->GetBrowserPane() : nullptr;
  KelvraUI::FilterTabList* list = KelvraUI::FindFilterTabList(*window);
  if (pane == nullptr || list == nullptr) {
    std::fprintf(stderr, "filter-compare: the window has no content pane or no Filter panel\n");
    return 1;
  }
  if (!RunUntil([&] { return pane->GetShownCellCount() == count && !window->IsBusy(); }, 900)) {
    std::fprintf(stderr, "filter-compare: the pane never showed the folder (%d of %d cells)\n",
                 pane->GetShownCellCount(), count);
    return 1;
  }
  // The cache built: every item's quick metadata and metadata read.
  for (int32_t i = 0; i < pane->GetShownCellCount(); ++i)
    if (KelvraUI::BrowserCell* cell = pane->GetShownCell(i))
      cell->GetNode()->RequestInfoset(KelvraCore::kMetadataInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
  WaitForIdleCore(900);
  KelvraUI::FilterSet* set = adapter->GetFilter();
  window->UpdateAll();

  KelvraCore::NodeList nodes;
  pane->GetAllNodes(nodes);
  // Told, so that a profiler can be started on the timed part alone.
  std::fprintf(stderr, "filter-compare: %d items loaded, counting\n", count);
  // Counting every category of the folder.
  std::vector<double> counting, recording, rows;
  for (int run = 0; run < kRuns; ++run) {
    set->ForgetAllNodes();
    const auto start = Clock::now();
    for (const auto& n : nodes)
      set->TestAndRecordNode(n);
    recording.push_back(Since(start));
    const auto built = Clock::now();
    list->Rebuild();
    rows.push_back(Since(built));
    window->UpdateAll();
    counting.push_back(Since(start));
  }
  // The pane's counting pass, as after a listing: every shown cell to be
  // counted again.
  std::vector<double> passing;
  std::vector<int32_t> passCounts;
  // The steady clock's seconds (CLOCK_MONOTONIC), for a profiler's time
  // filter (perf record -k CLOCK_MONOTONIC, perf report --time).
  const auto monotonic = [] { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); };
  std::fprintf(stderr, "filter-compare: the passes begin at %.6f\n", monotonic());
  KelvraUI::BrowserPaneFilterBuilder& builder = pane->GetPrerequisites()->GetFilterBuilder();
  for (int run = 0; run < kRuns; ++run) {
    for (int32_t i = 0; i < pane->GetShownCellCount(); ++i)
      if (KelvraUI::BrowserCell* cell = pane->GetShownCell(i))
        cell->SetFilterTested(false);
    set->ForgetAllNodes();
    const auto start = Clock::now();
    builder.Restart();
    RunUntil([&] { return !builder.IsRunning(); }, 120);
    window->UpdateAll();
    passing.push_back(Since(start));
    passCounts.push_back(set->RecordedNodeCount());
  }
  std::fprintf(stderr, "filter-compare: the passes end at %.6f\n", monotonic());
  if (std::any_of(passCounts.begin(), passCounts.end(), [&](int32_t n) { return n != count; }))
    std::fprintf(stderr, "filter-compare: a counting pass recorded %d of %d items\n",
                 *std::min_element(passCounts.begin(), passCounts.end()), count);

  int32_t fours = 0, values = 0;
  for (const KelvraUI::FilterCategory& category : set->Categories())
    for (const KelvraUI::FilterValue& value : category.values)
      values += value.count > 0 ? 1 : 0;
  if (const KelvraUI::FilterValue* four = set->FindCategory("rating")->FindValue(CString("4")))
    fours = four->count;

  // One check and its uncheck, each until the grid is drawn again.
  std::vector<double> checking, unchecking;
  for (int run = 0; run < kRuns; ++run) {
    auto start = Clock::now();
    list->ToggleValue(CString("rating"), CString("4"));
    RunUntil([&] { return pane->GetShownCellCount() == fours && !window->IsBusy(); }, 60);
    window->UpdateAll();
    checking.push_back(Since(start));
    start = Clock::now();
    list->ToggleValue(CString("rating"), CString("4"));
    RunUntil([&] { return pane->GetShownCellCount() == count && !window->IsBusy(); }, 60);
    window->UpdateAll();
    unchecking.push_back(Since(start));
  }

  // The reference.
  QStandardItemModel model;
  model.setRowCount(count);
  model.setColumnCount(1);
  for (int i = 0; i < count; ++i) {
    auto* item = new QStandardItem(QString::fromStdString(ItemName(i)));
    item->setData(i % 6, Qt::UserRole + 1);
    item->setData(QString::fromLatin1(kLabels[i % 5]), Qt::UserRole + 2);
    model.setItem(i, item);
  }
  QSortFilterProxyModel proxy;
  proxy.setSourceModel(&model);
  proxy.setFilterRole(Qt::UserRole + 1);
  std::vector<double> refChecking, refCounting;
  for (int run = 0; run < kRuns; ++run) {
    auto start = Clock::now();
    proxy.setFilterFixedString(QStringLiteral("4"));
    const int shown = proxy.rowCount();
    refChecking.push_back(Since(start));
    proxy.setFilterFixedString(QString());
    start = Clock::now();
    std::map<int, int> ratings;
    std::map<QString, int> labels;
    for (int i = 0; i < count; ++i) {
      const QModelIndex index = model.index(i, 0);
      ++ratings[index.data(Qt::UserRole + 1).toInt()];
      ++labels[index.data(Qt::UserRole + 2).toString()];
    }
    refCounting.push_back(Since(start));
    if (shown != fours)
      std::fprintf(stderr, "filter-compare: the reference shows %d, ours %d\n", shown, fours);
  }

  std::printf("platform %s; %d JPEG files in %s; %d values counted, %d rated 4\n",
              qPrintable(QGuiApplication::platformName()), count, photos.c_str(), values, fours);
  std::printf("  counts of every category, the pane's pass: ours %8.3f ms, reference (ratings and labels) %8.3f ms; "
              "goal <= 200 ms\n",
              Median(passing) * 1000, Median(refCounting) * 1000);
  std::printf("  counts of every category, one item at a time: ours %8.3f ms\n", Median(counting) * 1000);
  std::printf("    of which recording the items %8.3f ms, building the rows %8.3f ms\n", Median(recording) * 1000,
              Median(rows) * 1000);
  std::printf("  one check to the redrawn grid: ours %8.3f ms (uncheck %8.3f ms), reference %8.3f ms; goal <= 50 ms\n",
              Median(checking) * 1000, Median(unchecking) * 1000, Median(refChecking) * 1000);
  std::fflush(stdout);
  kelvra_testing::RemoveTree(home);
  std::_Exit(0);
}
