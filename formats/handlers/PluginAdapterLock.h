//===- formats/handlers/PluginAdapterLock.h - One message at a time -------===//
//
// Messages to file-format plug-ins (the raw converter's included) go one at
// a time through a single process-wide re-entrant mutex with a busy flag.
// A second thread waits for the mutex; a nested call on the thread that
// holds it finds the flag set and is refused instead of entering a plug-in
// twice.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_PLUGINADAPTERLOCK_H
#define FORMATS_HANDLERS_PLUGINADAPTERLOCK_H

#include <mutex>

namespace Velmira {

/// The adapter mutex shared by every file-format plug-in handler.
std::recursive_mutex& PluginAdapterMutex();
/// Whether a message is in progress; read and written only under the mutex.
bool& PluginAdapterBusy();

/// Holds the adapter mutex and, unless a message is already in progress,
/// marks one in progress until it ends.
class StPluginAdapterCall {
public:
  StPluginAdapterCall() : fHold(PluginAdapterMutex()), fEntered(!PluginAdapterBusy()) {
    if (fEntered)
      PluginAdapterBusy() = true;
  }
  ~StPluginAdapterCall() {
    if (fEntered)
      PluginAdapterBusy() = false;
  }
  StPluginAdapterCall(const StPluginAdapterCall&) = delete;
  StPluginAdapterCall& operator=(const StPluginAdapterCall&) = delete;

  /// False when another message was in progress: send nothing.
  bool Entered() const { return fEntered; }

private:
  std::lock_guard<std::recursive_mutex> fHold;
  bool fEntered;
};

} // namespace Velmira

#endif
