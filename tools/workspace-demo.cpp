//===- tools/workspace-demo.cpp - Workspaces on a window, for a look ------===//
//
// Opens one browser window 1000 pixels wide on a folder of a few files and
// shows it the way the first argument asks, for tools/screenshot.sh:
//
//   essentials, lighttable, folders, metadata, filmstrip, preview
//                  the built-in workspace of that name (F1 to F6);
//   compact        the compact window (where a new one goes);
//   ultra          the compact window shrunk to its tool bar.
//
// The second argument is the number of seconds the loop runs (default 4).
//
//===----------------------------------------------------------------------===//
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
#include "framework/layout/YvoRegisterClasses.h"
#include "framework/runtime/CTimer.h"
#include "platform/loop/PlatLoop.h"
#include "tools/DemoServices.h"
#include "application/browser/WindowWorkspaceState.h"
#include "application/browser/WindowCompactMode.h"

using namespace KelvraUI;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

/// The names of F1 to F6.
const char* BuiltInName(const std::string& which) {
  if (which == "lighttable")
    return "$$$/Kelvra/Workspace/LightTable=Light Table";
  if (which == "folders")
    return "$$$/Kelvra/Workspace/Navigator=Folders";
  if (which == "metadata")
    return "$$$/Kelvra/Workspace/Metadata=Metadata";
  if (which == "filmstrip")
    return "$$$/Kelvra/Workspace/Horizontal=Filmstrip";
  if (which == "preview")
    return "$$$/Kelvra/Workspace/Preview=Preview";
  return "$$$/Kelvra/Workspace/Essentials=Essentials";
}

} // namespace

int main(int argc, char** argv) {
  const std::string which = argc > 1 ? argv[1] : "essentials";
  const double seconds = argc > 2 ? std::atof(argv[2]) : 4.0;
  plat::InitEventLoop(argc, argv, true);
  Tarvo::YvoRegisterClasses();
  PApplication app("com.tovik.Kelvra.WorkspaceDemo", {}, DemoServices());
  app.Services().SetWorkspaces(&GetBrowserWorkspaces());
  app.Initialize();
  KelvraCore::RegisterFileSystemExtension();
  KelvraCore::InstallNodeGetters(true);
  InstallSidePanels();
  InstallMetadataPanel();

  const std::string folder = std::filesystem::temp_directory_path() / "kelvra-workspace-demo";
  std::filesystem::create_directories(folder);
  for (const char* name : {"harbour.txt", "notes.txt", "quay.txt", "gulls.txt"})
    std::ofstream(folder + "/" + name) << name;

  auto* document =
      new BrowserDocument(app.Services(),
                          KelvraCore::NodeList{KelvraCore::KelvraNode::GetNode(
                              KelvraCore::MakeFileSystemUri(CString::FromUTF8(folder)))},
                          0);
  document->Open();
  BrowserWindow* window = document->GetWindow();
  window->PositionFrame(CRectL(20, 40, 1020, 740));
  if (which == "compact" || which == "ultra") {
    window->ToggleDisplayMode();
    if (which == "ultra")
      window->CompactMode().SetUltraCompact(true);
  } else {
    window->WorkspaceState().ApplyWorkspace(CString(BuiltInName(which)));
  }

  Tarvo::CTimer deadline(
      Tarvo::CSystemTime(seconds),
      [](Tarvo::CTimer& timer, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&, void* data) {
        timer.StopTicking();
        static_cast<Tarvo::CWindow*>(data)->SetClosing(true);
      },
      window);
  deadline.StartTicking();
  window->RunExecute();
  deadline.StopTicking();
  std::filesystem::remove_all(folder);
  std::_Exit(0);
}
