//===- application/shell/SingleCopy.cpp - One copy of the program per user ===//

#include "application/shell/SingleCopy.h"

#include <string>

#include "application/shell/PPreferences.h"
#include "platform/app/PlatSingleInstance.h"
#include "platform/win/PlatWin.h"

namespace KelvraUI {
namespace {

constexpr char kComeForward[] = "activate";
/// How long a later copy waits for the running one to answer.
constexpr int kAnswerWaitMs = 5000;

void BringWindowsForward() {
  if (plat::WindowRef front = plat::GetWindowList())
    plat::SelectWindow(front);
  plat::ActivateFrontProcess();
}

} // namespace

bool OtherCopyRuns() {
  static plat::app::SingleInstance instance(kPreferencesDomain, plat::app::SingleInstance::UserFolder("kelvra"));
  if (instance.SendMessage(kComeForward, kAnswerWaitMs))
    return true;
  // A copy that holds the lock without answering leaves this one to run on
  // its own, without listening.
  instance.Listen([](const std::string&) { BringWindowsForward(); });
  return false;
}

} // namespace KelvraUI
