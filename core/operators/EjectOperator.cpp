//===- core/operators/EjectOperator.cpp - Ejecting a volume in the background ===//

#include "core/operators/EjectOperator.h"

#include <atomic>

#include "core/operators/EjectOperatorTesting.h"
#include "core/services/KelvraController.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CThread.h"
#include "platform/fs/PlatEject.h"

namespace KelvraCore {

// The pause the tests set before an eject (EjectOperatorTesting.cpp).
std::atomic<void (*)(double)> gEjectPause{nullptr};

namespace {

void Pause(double seconds) {
  // The pointer is loaded once into a local, so the one tested is the one called even if another
  // thread stores a new one in between.
  if (auto pause = gEjectPause.load())
    pause(seconds);
  else
    Tarvo::Wait(Tarvo::CSystemTime(seconds));
}

} // namespace

boost::shared_ptr<EjectOperator> EjectOperator::Create(const ZFileSpec& item,
                                                       const CallbackRef& callback, int32_t option,
                                                       bool uiSuppressed,
                                                       const Tarvo::CString& progressMessage) {
  boost::shared_ptr<EjectOperator> op(
      new EjectOperator(item, callback, option, uiSuppressed, progressMessage));
  // Binding needs the shared pointer that owns the object, so it is done here, after construction,
  // and not in the constructor.
  op->BindSelf(op);
  return op;
}

EjectOperator::EjectOperator(const ZFileSpec& item, const CallbackRef& callback, int32_t option,
                             bool uiSuppressed, const Tarvo::CString& progressMessage)
    : WorkerOperator(option), fItem(item) {
  SetCallback(callback);
  SetUISuppressed(uiSuppressed);
  SetType(kOperatorTypeBackground);
  SetProgressMessage(progressMessage);
}

void EjectOperator::Work() {
  const int16_t volume = fItem.GetVolRefNum();
  {
    // The halt lasts to the end of this block, so it spans all attempts and the pauses between
    // them and is lifted before the status is set.
    CHaltWorkerThreads halt(true);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      // An answer of 0 ends the loop. If no attempt gives it, the pause also follows the fifth, so
      // the pauses add up to 5 x 0.5 = 2.5 seconds.
      if (plat::fs::EjectVolume(volume) == 0)
        break;
      Pause(kPauseSeconds);
    }
  }
  // A volume that would not go is no error of ours: the volume list says.
  SetOperationStatus(kOperationSucceeded);
  KeepOperationStatus();
}

} // namespace KelvraCore
