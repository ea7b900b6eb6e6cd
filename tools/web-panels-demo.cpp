//===- tools/web-panels-demo.cpp - Web palettes and the progress window, for a look =//
//
// Opens one browser window on a folder of a few files with a web palette
// in its left column showing a page of its own, and the export progress
// window beside it, for tools/screenshot.sh. Without the publish movie in
// the resources the progress window's pane stays empty.
//
// The first argument is the number of seconds the loop runs (default 6).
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
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/ScriptPanels.h"
#include "application/panels/SidePanels.h"
#include "application/shell/PApplication.h"
#include "application/webpanels/PublishViews.h"
#include "core/fs/FileSystemExtension.h"
#include "core/cache/KelvraNode.h"
#include "framework/layout/YvoRegisterClasses.h"
#include "framework/runtime/CTimer.h"
#include "platform/loop/PlatLoop.h"
#include "tools/DemoServices.h"

using namespace KelvraUI;
using Tarvo::CRectL;
using Tarvo::CString;

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 6.0;
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
  plat::InitEventLoop(argc, argv, true);
  Tarvo::YvoRegisterClasses();
  PApplication app("com.tovik.Kelvra.WebPanelsDemo", {}, DemoServices());
  app.Services().SetWorkspaces(&GetBrowserWorkspaces());
  app.Initialize();
  KelvraCore::RegisterFileSystemExtension();
  KelvraCore::InstallNodeGetters(true);
  InstallSidePanels();
  InstallWebPanels();

  const std::string folder = std::filesystem::temp_directory_path() / "kelvra-web-panels-demo";
  std::filesystem::create_directories(folder);
  for (const char* name : {"harbour.txt", "notes.txt", "quay.txt"})
    std::ofstream(folder + "/" + name) << name;
  const std::string page = folder + "/palette.html";
  std::ofstream(page) << "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Tide table</title></head>"
                         "<body style='font:13px sans-serif;background:#f4f1e8;color:#233;margin:10px'>"
                         "<h3 style='margin:0 0 8px;color:#1d5a8c'>Tide table</h3>"
                         "<table style='border-collapse:collapse'>"
                         "<tr><td style='padding:2px 8px'>High</td><td>06:12</td><td>4.8 m</td></tr>"
                         "<tr><td style='padding:2px 8px'>Low</td><td>12:31</td><td>0.9 m</td></tr>"
                         "<tr><td style='padding:2px 8px'>High</td><td>18:40</td><td>4.6 m</td></tr>"
                         "</table><p><a href='https://example.org/'>A web palette</a> shows its page here.</p>"
                         "</body></html>";

  auto* document =
      new BrowserDocument(app.Services(),
                          KelvraCore::NodeList{KelvraCore::KelvraNode::GetNode(
                              KelvraCore::MakeFileSystemUri(CString::FromUTF8(folder)))},
                          0);
  document->Open();
  BrowserWindow* window = document->GetWindow();
  window->PositionFrame(CRectL(20, 40, 900, 640));

  // A script's web palette, at the top of the left column.
  PBrowserTabHub* hub = GetOrCreateTabHub(document);
  HTMLTabPanel* web = FindOrMakeWebPanel(*hub, CString("Tides"), CString("tidesTab"), 0, 0, 0, true);
  hub->AddPanelToDock(web, 0, 0, true, true);
  web->SetURL(CString::FromUTF8(page));

  PublishProgressWindow* progress = GetPublishProgressWindow(true);
  progress->OpenAndUpdate();
  progress->Position(CRectL(910, 140, 1270, 500));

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
