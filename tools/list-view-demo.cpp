//===- tools/list-view-demo.cpp - The list and details views, for a look --===//
//
// Opens one window with the list view of a folder of five pictures and a
// subfolder (the column header above striped rows, the rows sorted by file
// size, one row selected and the header scrolled by nothing) and, under
// it, the same items in details view. Runs the loop for the given number
// of seconds (default 4) so that tools/screenshot.sh can take a picture.
//
//===----------------------------------------------------------------------===//
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/ListViewHeader.h"
#include "application/shell/PApplication.h"
#include "application/shell/SortCriteria.h"
#include "core/fs/FileSystemExtension.h"
#include "core/cache/KelvraNode.h"
#include "framework/layout/YvoRegisterClasses.h"
#include "framework/runtime/CTimer.h"
#include "framework/windows/CDocumentWindow.h"
#include "platform/loop/PlatLoop.h"
#include "tools/DemoServices.h"

using namespace Tarvo;
using namespace KelvraUI;

namespace {

struct FolderHost : NoWindowPaneHost {
  bool HasCurrentNode() override { return true; }
  const std::vector<SortCriterion>& GetSortCriteria() override {
    return KelvraUI::GetSortCriteria(true);
  }
};

BrowserNodeRef Picture(const std::string& path, int side) {
  {
    std::ofstream out(path + ".ppm", std::ios::binary);
    out << "P6\n" << side << " " << side / 2 << "\n255\n";
    for (int i = 0; i < side * (side / 2); ++i)
      out << static_cast<char>(40 + i % 180) << static_cast<char>(90) << static_cast<char>(160);
  }
  std::system(("cjpeg '" + path + ".ppm' > '" + path + "'").c_str());
  std::filesystem::remove(path + ".ppm");
  return KelvraCore::KelvraNode::GetNode(KelvraCore::MakeFileSystemUri(CString::FromUTF8(path)));
}

} // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
  plat::InitEventLoop(argc, argv, true);
  Tarvo::YvoRegisterClasses();
  PApplication app("com.tovik.Kelvra.ListViewDemo", {}, DemoServices());
  app.Initialize();
  KelvraCore::RegisterFileSystemExtension();
  KelvraCore::InstallNodeGetters(true);

  const std::string folder = std::filesystem::temp_directory_path() / "kelvra-list-view-demo";
  std::filesystem::create_directories(folder + "/Selects");
  std::vector<BrowserNodeRef> nodes = {
      KelvraCore::KelvraNode::GetNode(
          KelvraCore::MakeFileSystemUri(CString::FromUTF8(folder + "/Selects"))),
      Picture(folder + "/harbour at dawn.jpg", 64), Picture(folder + "/market.jpg", 32),
      Picture(folder + "/old town square, long exposure.jpg", 128),
      Picture(folder + "/quay.jpg", 48), Picture(folder + "/river.jpg", 96)};

  CDocumentWindow window(nullptr,
                         CFlags<unsigned long>(kWin_CanClose | kWin_CanSize | kWin_CanTarget),
                         CWindowState(kWinState_Normal, CRectL(40, 40, 1040, 760)), CObjID());
  window.BuildWindow();
  window.SetTitle(CString("List view"));
  FolderHost host;
  auto* header = new ListViewHeader(window, CRectL(10, 10, 990, 28));
  auto* list = new BrowserPane(window, CRectL(10, 28, 990, 250), &host);
  auto* details = new BrowserPane(window, CRectL(10, 260, 990, 710), &host);
  list->SetListViewHeader(header);
  window.Open();
  window.Move(CPointL(40, 40));
  list->Layout().SetViewMode(BrowserPane::kListView);
  details->Layout().SetViewMode(BrowserPane::kDetailsView);
  for (size_t i = 0; i < nodes.size(); ++i) {
    list->AddCell(nodes[i], true)->SetSelected(i == 2);
    details->AddCell(nodes[i], true);
  }
  // As after a first batch of the whole folder: the columns fit it.
  header->InitializeHeader();
  header->FitColumnsOnce();
  header->SortByColumn(header->GetHeaderCell(3), false);
  list->InvalidateView();
  details->InvalidateView();
  header->InvalidateView();

  CTimer deadline(
      CSystemTime(seconds),
      [](CTimer& timer, const CSystemTime&, const CSystemTime&, void* data) {
        timer.StopTicking();
        static_cast<CWindow*>(data)->SetClosing(true);
      },
      &window);
  deadline.StartTicking();
  window.RunExecute();
  deadline.StopTicking();
  window.Hide();
  return 0;
}
