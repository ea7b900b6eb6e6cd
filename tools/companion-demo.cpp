//===- tools/companion-demo.cpp - The companion's first question, for a look ===//
//
// Makes the application object and gives it the Fetchora menu command, as
// the menu does: a user who was never asked sees whether the companion
// should start when a camera is attached, then the companion starts.
// tools/screenshot.sh takes a picture of the question. Run it with a
// private HOME: an answer is written to the user's settings.
//
//===----------------------------------------------------------------------===//
#include "application/shell/PApplication.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/loop/PlatLoop.h"

int main(int argc, char** argv) {
  plat::InitEventLoop(argc, argv, true);
  KelvraUI::PApplication app;
  app.Open();
  app.HandleCommand(Tarvo::CCommandMessage(Tarvo::CItemID("ImageIngest")));
  return 0;
}
