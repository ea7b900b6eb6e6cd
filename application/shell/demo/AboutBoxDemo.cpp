//===- application/shell/demo/AboutBoxDemo.cpp - The about box alone ------===//
//
// Shows the about box on its own, for pictures of it under a virtual
// display: about-box-demo [SECONDS] closes it after that long (default 8).
//
//===----------------------------------------------------------------------===//
#include "application/shell/AboutBox.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CTimer.h"
#include "platform/loop/PlatLoop.h"

#include <cstdlib>

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 8.0;
  plat::InitEventLoop(argc, argv, true);
  Tarvo::CProcess process;
  process.InstallEventHooks();
  // Closes whatever modal loop runs when the time is up.
  Tarvo::CTimer deadline(
      Tarvo::CSystemTime(seconds),
      [](Tarvo::CTimer& timer, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&, void*) {
        timer.StopTicking();
        std::exit(0);
      },
      nullptr);
  deadline.StartTicking();
  KelvraUI::ShowAboutBox();
  return 0;
}
