//===- tools/layout-demo.cpp - A window built from a layout description ---===//
//
//   layout-demo [NAME.yvo] [SECONDS]
//
// Builds the window of a built-in layout description (default
// DemoColumnWindow.yvo), or for a pane description a document window with
// the pane in it, opens it at (40, 40) and runs the main loop for the given
// number of seconds (default 4), so that tools/layout-shot.sh can take a
// picture of it. A description that builds neither ends with status 1.
//
//===----------------------------------------------------------------------===//
#include <cstdio>
#include <cstdlib>

#include "framework/layout/CExpressView.h"
#include "framework/layout/YvoRegisterClasses.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CTimer.h"
#include "framework/windows/CDocumentWindow.h"
#include "framework/windows/CWindow.h"
#include "platform/loop/PlatLoop.h"

using namespace Tarvo;

int main(int argc, char** argv) {
  const char* name = argc > 1 ? argv[1] : "DemoColumnWindow.yvo";
  const double seconds = argc > 2 ? std::atof(argv[2]) : 4.0;
  plat::InitEventLoop(argc, argv, true);
  CProcess process;
  process.InstallEventHooks();
  YvoRegisterClasses();

  CWindow* window = MakeWindowFromResourceName(name, nullptr);
  if (window == nullptr) {
    auto* host = new CDocumentWindow(nullptr, CFlags<unsigned long>(kWin_CanClose),
                                     CWindowState(kWinState_Normal, CRectL(40, 40, 340, 240)),
                                     CObjID());
    host->BuildWindow();
    host->SetTitle(CString(name));
    if (MakeYvoPaneFromResourceName(name, *host, nullptr) == nullptr) {
      delete host;
      std::fprintf(stderr, "layout-demo: %s builds no window and no pane\n", name);
      return 1;
    }
    window = host;
  }
  window->Open();
  window->Move(CPointL(40, 40));
  CTimer deadline(
      CSystemTime(seconds),
      [](CTimer& timer, const CSystemTime&, const CSystemTime&, void* data) {
        timer.StopTicking();
        static_cast<CWindow*>(data)->SetClosing(true);
      },
      window);
  deadline.StartTicking();
  // The window's loop runs until it is closed: by its close box, or when
  // the time is up.
  window->RunExecute();
  deadline.StopTicking();
  window->Hide();
  delete window;
  return 0;
}
