//===- framework/runtime/TarvoMain.cpp - Program entry --------------------===//
#include "framework/runtime/TarvoMain.h"

#include "framework/runtime/CApplication.h"
#include "framework/runtime/CService.h"
#include "framework/runtime/FrameworkStatics.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/support/Memory.h"
#include "platform/appevents/PlatAppEvents.h"
#include "platform/loop/PlatLoop.h"
#include "platform/sys/PlatSys.h"

namespace Tarvo {

namespace {
/// What main answers; nothing changes it.
int gExitStatus = 0;
} // namespace

void TarvoInitialize() {
  GetResourceRefNum();
  // The system's text engine needs no start here.
  plat::sys::RecordMainThread();
  ObjOpen();
  YvoRegisterClasses();
}

void TarvoDispose() { CService::DisposeAll(); }

int TarvoMain(int argc, char** argv, CApplication* (*newApplication)()) {
  CApplication::SetArguments(argc, argv);

  plat::InitEventLoop(argc, argv, true);
  // Both flushes come before LaunchEventsFromCommandLine; run after it, they could discard the
  // launch events it queues.
  plat::FlushEventQueue(plat::GetMainEventQueue());
  plat::appevents::FlushWaitingAppleEvents();
  plat::appevents::InstallQuitSignalHandlers();
  plat::appevents::LaunchEventsFromCommandLine(argc, argv);

  // Declared outside the try so that the handler can delete an application whose Main threw.
  CApplication* app = nullptr;
  try {
    TarvoInitialize();
    if (newApplication != nullptr)
      app = newApplication();
    if (app != nullptr)
      app->Main();
    CApplication* done = app;
    // Cleared before the delete: if TarvoDispose then throws, the handler deletes null instead of
    // the same application again.
    app = nullptr;
    delete done;
    TarvoDispose();
  } catch (...) {
    // Each clean-up step has its own try, so a failure in the first does not skip TarvoDispose.
    try {
      delete app;
    } catch (...) {
    }
    try {
      TarvoDispose();
    } catch (...) {
    }
  }
  plat::appevents::RemoveQuitSignalHandlers();
  return gExitStatus;
}

} // namespace Tarvo
