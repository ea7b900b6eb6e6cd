//===- tools/batch-rename-demo.cpp - The batch rename dialog, for a look --===//
//
// Opens one browser window on a folder of three files, selects them and
// runs the batch rename dialog over it for the given number of seconds
// (default 4), so that tools/screenshot.sh can take a picture. With
// "substitution" as the second argument the second row is a String
// Substitution row; with "presets" the dialog is in preset-editing mode.
//
//===----------------------------------------------------------------------===//
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "application/browser/BrowserDocument.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "application/browser/BrowserWindow.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/rename/BatchRenameDialog.h"
#include "application/rename/BatchRenameElements.h"
#include "application/rename/BatchRenamePane.h"
#include "application/shell/PApplication.h"
#include "core/extensions/ExtensionModel.h"
#include "core/fs/FileSystemExtension.h"
#include "core/metadata/Metadata.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "framework/layout/CExpressView.h"
#include "framework/layout/YvoRegisterClasses.h"
#include "framework/runtime/CTimer.h"
#include "platform/loop/PlatLoop.h"
#include "tools/DemoServices.h"

using namespace KelvraUI;
using Tarvo::CString;

namespace {

// Node adapter over a plain list that main fills with the demo files. Everything in the list
// counts as both shown and selected, so three files give an item count of 3 and a selection count
// of 3.
class SelectionAdapter : public BrowserNodeAdapter {
public:
  int32_t GetItemCount() override { return static_cast<int32_t>(selection.size()); }
  int32_t GetSelectionCount() override { return static_cast<int32_t>(selection.size()); }
  // Hands out the live list and ignores the flag, so a caller that edits the result also changes
  // both counts.
  KelvraCore::NodeList& GetSelection(bool) override { return selection; }
  // The empty check matters because front() on an empty list is undefined; a default reference
  // stands for no selection.
  BrowserNodeRef GetFirstSelectedNode() override {
    return selection.empty() ? BrowserNodeRef() : selection.front();
  }
  KelvraCore::NodeList selection;
};

// The file must exist before its node is asked for. The stream is a temporary, so the one byte is
// written and the file closed by the end of that statement.
KelvraCore::KelvraNodeRef FileNode(const std::string& path) {
  std::ofstream(path) << "x";
  auto node = KelvraCore::KelvraNode::GetNode(KelvraCore::MakeFileSystemUri(CString::FromUTF8(path)));
  for (int32_t kind : {1, 2, 3})
    node->GetModel()->RefreshInfoset(node->GetCacheElement(), kind, CString(), CString(), 2, 4, 0,
                                     0);
  // No extraction runs here: an empty packet lets the date element use the
  // file's own dates.
  KelvraCore::CacheElementRef element = node->GetCacheElement();
  element->SetMetadata(boost::make_shared<KelvraCore::Metadata>());
  element->SetMetadataStatus(KelvraCore::InfosetStatus(CString("demo"), KelvraCore::kStatusGood, 2));
  return node;
}

} // namespace

int main(int argc, char** argv) {
  // atof yields 0 for text that isn't a number, so such an argument gives zero seconds, not the
  // default 4.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
  plat::InitEventLoop(argc, argv, true);
  Tarvo::YvoRegisterClasses();
  PApplication app("com.tovik.Kelvra.BatchRenameDemo", {}, DemoServices());
  app.Initialize();
  KelvraCore::RegisterFileSystemExtension();
  InstallBatchRenameDialog();

  // The name is fixed, so a folder left by an interrupted run is reused and its files are
  // overwritten.
  const std::string folder = std::filesystem::temp_directory_path() / "kelvra-rename-demo";
  std::filesystem::create_directories(folder);
  auto* document =
      new BrowserDocument(app.Services(),
                          KelvraCore::NodeList{KelvraCore::KelvraNode::GetNode(
                              KelvraCore::MakeFileSystemUri(CString::FromUTF8(folder)))},
                          0);
  document->Open();
  SelectionAdapter adapter;
  for (const char* name : {"IMG_0041.JPG", "IMG_0042.JPG", "IMG_0043.JPG"})
    adapter.selection.push_back(FileNode(folder + "/" + name));
  BrowserWindow* window = document->GetWindow();
  // Slot 1 is cleared, then given the local adapter by address; the adapter has to stay alive
  // until it is unregistered near the end.
  window->UnregisterNodeAdapter(1);
  window->RegisterNodeAdapter(1, &adapter);

  std::unique_ptr<Tarvo::CWindow> made(Tarvo::MakeWindowFromResourceName("PBatchRenameDialog.yvo", window));
  // If the resource yields no window or one of another type, the dialog part is skipped but the
  // cleanup below still runs.
  if (auto* dialog = dynamic_cast<BatchRenameDialog*>(made.get())) {
    // The size check guards the index 1 used for the second row.
    if (argc > 2 && std::string(argv[2]) == "substitution" && dialog->Rows().size() > 1) {
      BatchRenamePane* row = dialog->Rows()[1];
      // The cast relies on the element kind requested in this call; the two must change together.
      auto* substitution = static_cast<StringSubstitutionElement*>(
          dialog->GetTool().ReplaceElement(row->GetElement(), kBatchRenameStringSubstitution));
      substitution->find = CString("IMG");
      substitution->replaceWith = CString("Trip");
      row->SetElement(substitution);
      dialog->LayOutRows();
      dialog->UpdateControls(true);
    }
    if (argc > 2 && std::string(argv[2]) == "presets") {
      dialog->SetPresetEditingMode();
      dialog->UpdateControls(true);
    }
    // The callback captures nothing and reaches the dialog through the data pointer. It stops its
    // timer first, so it acts once.
    Tarvo::CTimer close(
        Tarvo::CSystemTime(seconds),
        [](Tarvo::CTimer& timer, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&, void* data) {
          timer.StopTicking();
          static_cast<Tarvo::CWindow*>(data)->SetClosing(true);
        },
        dialog);
    close.StartTicking();
    dialog->Run();
    // Covers a dialog closed by hand before the time is up, when the timer is still ticking.
    close.StopTicking();
  }
  window->UnregisterNodeAdapter(1);
  std::filesystem::remove_all(folder);
  // Ends the process without running destructors or exit handlers, so the folder has to be removed
  // explicitly before this.
  std::_Exit(0);
}
