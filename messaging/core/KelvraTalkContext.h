//===- messaging/core/KelvraTalkContext.h - The process's messaging context ===//
//
// A process that takes part in messaging has one current context: it
// numbers the process's messages, lists its endpoints with one main
// endpoint, owns the messaging thread and reaches the target registry. A
// replacing context takes over the old one's endpoints, main endpoint and
// serial counter, so serial numbers continue across contexts.
//
// STAND-IN: KelvraTalkThread holds the thread's specifier and ping table
// and ends at once; the messaging thread that moves traffic every 100 ms
// and its set-up thread come later, so messaging starts synchronously and
// the main thread's pump does all the work.
//
// Locks: the context's own recursive lock guards its lists and counter.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_CORE_KELVRATALKCONTEXT_H
#define MESSAGING_CORE_KELVRATALKCONTEXT_H

#include <atomic>
#include <cstdint>

#include "messaging/core/KelvraTalk.h"
#include "messaging/runtime/SoLock.h"
#include "messaging/runtime/SoString.h"
#include "messaging/runtime/SoVector.h"
#include "messaging/runtime/Thread.h"

namespace NbObjects {

class KelvraTalkConnector;

class KelvraTalkThread : public Thread {
public:
  explicit KelvraTalkThread(const SoString& specifier) : specifier(specifier) {}
  ~KelvraTalkThread() override;
  void run() override {}
  /// Sets the stop flag under the thread's lock, then stops and joins.
  bool stop() override;
  /// Sets a row of the ping table; an empty value deletes it.
  void setPingData(const char* key, const char* value);
  SoString getPingData(const char* key) const;

  SoString specifier;
  std::atomic<bool> stopFlag{false};

private:
  SoVector<SoString> pingKeys;
  SoVector<SoString> pingValues;
};

class KelvraTalkContext : public SoLockable {
public:
  /// Takes the serial counter from the process-wide last serial number
  /// and starts the messaging thread for specifier.
  explicit KelvraTalkContext(const SoString& specifier);
  /// Deletes the thread and every endpoint still registered.
  ~KelvraTalkContext() override;

  static KelvraTalkContext* get();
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
  /// The main endpoint's name without its tag, else the thread's
  /// specifier without its tag.
  SoString getSpecifier() const;

  KelvraTalkThread* thread = nullptr;
  uint32_t nextSerial = 0;
  SoVector<KelvraTalk> instances;
  KelvraTalk* main = nullptr;
  uint8_t logging = 0;

  /// Set while the context is being torn down, so that waits end early.
  std::atomic<bool> ending{false};
};

} // namespace NbObjects

#endif
