//===- application/panels/PanelWorker.cpp ---------------------------------===//
#include "application/panels/PanelWorker.h"

#include <cstdio>
#include <utility>

#include "core/nodes/Infoset.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CoreLifecycle.h"
#include "framework/controls/CStaticImage.h"
#include "framework/drawing/CIcon.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CTimer.h"

namespace KelvraUI {

// The worker ------------------------------------------------------------------------------------

PanelWorkerThread::PanelWorkerThread() { SetCThreadPriority(kPriority_Low); }

// The stop flag is lowered first, since a Cancel of an earlier run leaves it raised and the new
// body would see a stop request at once. Prepare comes before the thread exists, so it can fill
// members without racing the body.
void PanelWorkerThread::Start(unsigned long stackSize) {
  fStop.store(false);
  Prepare();
  Tarvo::CThread::Start(stackSize);
}

void PanelWorkerThread::Terminate(long result, bool wait) {
  Tarvo::CThread::Terminate(result, wait);
}

void PanelWorkerThread::Yield() { Tarvo::CThread::Yield(); }

void PanelWorkerThread::Exit(long result) { Tarvo::CThread::Exit(result); }

long PanelWorkerThread::Run() {
  // The destructor releases the core's resources on the thread that used them, after Body has
  // returned.
  struct CoreCleanup {
    ~CoreCleanup() { KelvraCore::CleanupThreadResources(); }
  } cleanup;
  Body();
  return 0;
}

// Waits cooperatively: the body has to poll the stop flag, or this loop lasts until its work is
// done. The flag stays raised afterwards, until the next Start.
void PanelWorkerThread::CancelAndWait() {
  if (!IsRunning())
    return;
  Cancel();
  while (IsRunning())
    Tarvo::CThread::Yield();
  // The task is gone once the running flag fell; collect its end.
  Tarvo::CThread::Terminate(0, true);
}

// Unlike CancelAndWait, this does not test IsRunning first, so Terminate is also called for a
// thread that has already ended.
void PanelWorkerThread::EndBeforeDestruction() {
  Cancel();
  Tarvo::CThread::Terminate(0, true);
}

bool PanelWorkerThread::AskForMetadataOnMainThread(
    const std::vector<boost::shared_ptr<KelvraCore::KelvraNode>>& nodes, bool itemContent) {
  // The first node decides for the whole selection. An empty list, or one that begins with a null
  // node, requests nothing and leaves the asking to the body.
  if (nodes.empty() || !nodes.front() ||
      nodes.front()->GetExtensionName() == Tarvo::CString("fileSystem"))
    return true;
  for (const auto& node : nodes)
    if (node) {
      if (itemContent)
        node->RequestInfoset(KelvraCore::kItemContentInfoset, KelvraCore::kPriorityNormal,
                             KelvraCore::kLevelUnlimited);
      node->GetMetadata(nullptr, true, KelvraCore::CallbackRef(), KelvraCore::kPriorityNormal,
                        KelvraCore::kLevelUnlimited);
    }
  return false;
}

// The busy icon ---------------------------------------------------------------------------------

namespace {
// Runs from 0 to 7; the icon name adds one, so 7 shows "Busy_08" and the next frame is 0 again.
int gBusyFrame = 0;
} // namespace

PanelBusyIndicator::PanelBusyIndicator(std::function<Tarvo::CStaticImage*()> image,
                                       std::function<Tarvo::CWindow*()> window)
    : fImage(std::move(image)), fWindow(std::move(window)) {}

// The timer holds a raw pointer to this object as its callback data, so the callback is cleared
// before the members go.
PanelBusyIndicator::~PanelBusyIndicator() {
  if (fTimer)
    fTimer->ClearCallback();
}

void PanelBusyIndicator::TimerProc(Tarvo::CTimer&, const Tarvo::CSystemTime&,
                                   const Tarvo::CSystemTime&, void* data) {
  static_cast<PanelBusyIndicator*>(data)->Tick();
}

void PanelBusyIndicator::Start() {
  if (fState == kStarting || fState == kRunning)
    return;
  // The timer is still ticking and the image may be on screen, so only the state changes and the
  // animation goes on without a gap.
  if (fState == kStopping) {
    fState = kRunning;
    return;
  }
  fState = kStarting;
  if (!fTimer)
    fTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(0.1), &TimerProc, this,
                                             fWindow ? fWindow() : nullptr);
  // An indicator stopped before its first tick is idle while its timer still runs. Resetting the
  // time gives the new calculation a full period, and the test below keeps a ticking timer from
  // being started twice.
  fTimer->ResetTime();
  if (!fTimer->IsTicking())
    fTimer->StartTicking();
}

void PanelBusyIndicator::Stop() {
  // A calculation that ended before the first tick never shows the image.
  if (fState == kStarting) {
    fState = kIdle;
  } else if (fState == kRunning) {
    // Only a running indicator gets here, so a second Stop during the closing frames does not
    // restart their count.
    fState = kStopping;
    fStopTicks = 0;
  }
}

// After Start, the first tick only moves to running and the second shows a frame. After Stop,
// eight ticks show frames, the eighth sets idle, and the ninth hides the image and stops the
// timer. The image is looked up at each tick; when there is none, state and frame count advance
// all the same.
void PanelBusyIndicator::Tick() {
  Tarvo::CStaticImage* image = fImage ? fImage() : nullptr;
  auto showFrame = [&] {
    char name[24];
    std::snprintf(name, sizeof name, "Busy_%02d", gBusyFrame + 1);
    if (image != nullptr) {
      image->SetIcon(Tarvo::CIconSet(name), false);
      image->Show();
    }
    fShown = true;
    gBusyFrame = (gBusyFrame + 1) % kFrames;
  };
  switch (fState) {
  case kIdle:
    if (fTimer)
      fTimer->StopTicking();
    if (image != nullptr)
      image->Hide();
    fShown = false;
    break;
  case kStarting:
    fState = kRunning;
    break;
  case kRunning:
    showFrame();
    break;
  case kStopping:
    showFrame();
    if (++fStopTicks >= kFrames)
      fState = kIdle;
    break;
  }
}

} // namespace KelvraUI
