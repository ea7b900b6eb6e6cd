//===- messaging/core/KelvraTalkContext.h - The process's messaging context ===//
//
// A process that takes part in messaging has one current context: it
// numbers the process's messages, lists its endpoints with one main
// endpoint, owns the messaging thread and reaches the target registry. A
// replacing context takes over the old one's endpoints, main endpoint and
// serial counter, so serial numbers continue across contexts.
//
// The context owns the messaging thread (messaging/core/KelvraTalkThread.h),
// which pumps every endpoint in the background.
//
// Locks: the context's own recursive lock guards its lists and counter;
// instancesInUse is held while another thread walks the endpoints (the
// messaging thread's tick, a diagnostics report), so that none is deleted
// under it. Order: messaging thread, instancesInUse, endpoint, context.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_CORE_KELVRATALKCONTEXT_H
#define MESSAGING_CORE_KELVRATALKCONTEXT_H

#include <atomic>
#include <cstdint>

#include "messaging/core/KelvraTalk.h"
#include "messaging/core/KelvraTalkThread.h"
#include "messaging/runtime/SoLock.h"
#include "messaging/runtime/SoString.h"
#include "messaging/runtime/SoVector.h"

namespace NbObjects {

class KelvraTalkConnector;
class KelvraTalkThread;

class KelvraTalkContext : public SoLockable {
public:
  /// Takes the serial counter from the process-wide last serial number
  /// and starts the messaging thread for specifier.
  explicit KelvraTalkContext(const SoString& specifier);
  /// Deletes the thread and every endpoint still registered.
  ~KelvraTalkContext() override;

  /// The current context, after waiting for a setup still running.
  static KelvraTalkContext* get();
  /// The current context as it is now, without waiting.
  static KelvraTalkContext* peek();
  static void setCurrent(KelvraTalkContext* context);
  /// The current context's own specifier; empty without one.
  static SoString ownSpecifier();

  uint32_t nextSerialNumber();
  void addInstance(KelvraTalk* instance);
  void removeInstance(KelvraTalk* instance);
  int getInstanceCount() const;
  KelvraTalk* getInstance(int index) const;
  bool hasInstance(const KelvraTalk* instance) const;
  void setMain(KelvraTalk* instance);
  KelvraTalk* getMain() const;
  KelvraTalk* findInstance(const char* name) const;
  bool isLogging() const;
  void setLogging(bool on);
  KelvraTalkThread* getThread() const { return thread; }
  KelvraTalkConnector* getConnector() const;
  /// The context's own lines under parentPath + "/context".
  void addDiagnostics(SoString& out, const SoString& parentPath);
  /// The main endpoint's name without its tag, else the thread's
  /// specifier without its tag.
  SoString getSpecifier() const;

  KelvraTalkThread* thread = nullptr;
  uint32_t nextSerial = 0;
  SoVector<KelvraTalk> instances;
  KelvraTalk* main = nullptr;
  uint8_t logging = 0;

  SoLockable instancesInUse;
  /// The specifier the context was made for.
  const SoString specifier;

  /// Set while the context is being torn down, so that waits end early.
  std::atomic<bool> ending{false};

private:
  /// The main endpoint's name getSpecifier last read and its answer for it.
  mutable SoString mainNameRead;
  mutable SoString mainSpecifier;
};

} // namespace NbObjects

#endif
