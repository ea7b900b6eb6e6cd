//===- core/operators/EjectOperator.h - Ejecting a volume in the background ===//
//
// EjectOperator unmounts (and ejects the medium of) the volume that holds
// an item, on a worker thread of its own, so that a slow eject never
// blocks the user interface. It holds the controller's worker threads
// while it tries, so that no core thread keeps a file of the volume open,
// and tries up to five times, waiting half a second after every failed
// attempt (platform/fs/PlatEject.h). It asks nothing and reports nothing:
// it ends succeeded and completed with one final message whatever came of
// the attempts; the volume list shows the outcome. Stop, answers and
// Restart do nothing.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_EJECTOPERATOR_H
#define CORE_OPERATORS_EJECTOPERATOR_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "common/ZFileSpec.h"
#include "core/services/Operator.h"
#include "framework/text/CString.h"

namespace KelvraCore {

class EjectOperator final : public WorkerOperator {
public:
  static constexpr int kAttempts = 5;
  static constexpr double kPauseSeconds = 0.5;

  /// Made inside a shared pointer, not started; item is a volume or any
  /// item on it.
  static boost::shared_ptr<EjectOperator> Create(const ZFileSpec& item, const CallbackRef& callback,
                                                 int32_t option, bool uiSuppressed,
                                                 const Tarvo::CString& progressMessage);

  void Stop() override {}
  bool Resume() override { return false; }
  void ResolveConflict(int32_t, int32_t, int32_t) override {}
  bool Restart() override { return false; }


protected:
  void Work() override;

private:
  EjectOperator(const ZFileSpec& item, const CallbackRef& callback, int32_t option,
                bool uiSuppressed, const Tarvo::CString& progressMessage);

  ZFileSpec fItem;
};

} // namespace KelvraCore

#endif
