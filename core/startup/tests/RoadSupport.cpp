//===- core/startup/tests/RoadSupport.cpp - What the road tests share -----===//

#include "core/startup/tests/RoadSupport.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/fs/FileSystemExtension.h"
#include "core/services/CoreSettings.h"
#include "core/services/FormatLibraryCalls.h"
#include "core/services/KelvraController.h"
#include "framework/runtime/CProcess.h"
#include "platform/loop/PlatLoop.h"
#include "Exiftool.h"

namespace KelvraCore::road {
namespace {

std::unique_ptr<Tarvo::CProcess> gProcess;
/// One bit per kind of message received and not yet served.
std::atomic<uint32_t> gMessages{0};

} // namespace

std::chrono::seconds HangGuard() {
  const char* text = std::getenv("KELVRA_ROAD_GUARD");
  return std::chrono::seconds(text ? std::atoi(text) : 300);
}

int Shell(const std::string& command) { return kelvra_testing::System(command); }

std::string Self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

void MakeProcess() {
  plat::RunCurrentEventLoop(plat::kEventDurationNoWait);
  gProcess = std::make_unique<Tarvo::CProcess>();
}

void EndProcess() { gProcess.reset(); }

void ReceiveMessage(int32_t kind, const boost::shared_ptr<MessageData>&) {
  if (kind >= 0 && kind < 32)
    gMessages.fetch_or(1u << kind);
}

void PumpMainLoop() {
  const uint32_t messages = gMessages.exchange(0);
  const FormatLibraryCalls& calls = GetFormatLibraryCalls();
  if (messages & (1u << kAppMessageStartMediaLibrary) && calls.isQuickTimeAvailable)
    calls.isQuickTimeAvailable();
  if (messages & (1u << kAppMessageStartSupportLibrary) && calls.initializeSupportLibrary)
    calls.initializeSupportLibrary();
  if (messages & (1u << kAppMessageMainThreadRequest))
    ServeMainThreadRequest();
  if (gProcess) {
    const unsigned long noWait = Tarvo::CProcess::kExecuteNoWait | Tarvo::CProcess::kExecuteNoMouse;
    for (int n = 0; n < 100 && gProcess->Pending(); ++n)
      gProcess->Execute(noWait);
  }
  plat::RunCurrentEventLoop(0.01);
}

bool WaitFor(const std::function<bool()>& done) {
  // Once a wait of this process has run out its guard, the process is
  // stuck (say, a full disk, on which the core makes no thumbnails): each
  // later wait fails at its first unmet check rather than waiting out a
  // guard of its own, so that the test program ends with its failures told
  // well within its time limit, and not killed at it without them.
  static std::atomic<bool> guardSpent{false};
  const auto end = std::chrono::steady_clock::now() + HangGuard();
  while (!done()) {
    if (guardSpent.load() || std::chrono::steady_clock::now() > end) {
      guardSpent.store(true);
      return false;
    }
    PumpMainLoop();
  }
  return true;
}

KelvraNodeRef OpenFolder(const std::string& path) {
  const Tarvo::CString uri = MakeFileSystemUri(Tarvo::CString::FromUTF8(path));
  KelvraNodeRef node;
  WaitFor([&] { return bool(node = KelvraNode::GetNode(uri)); });
  return node;
}

} // namespace KelvraCore::road
