//===- core/cachedb/EmbeddedServer.h - The process's embedded SQL server --===//
//
// The embedded server runs inside the process, once: it cannot be started
// again after it ended or after a start failed, and it serves one data
// folder for the whole run. The node store and the file database share it.
// Start is called by the first database that opens; the server then ends
// at process exit (an exit handler), after the databases closed their
// connections through their shutdown hooks.
//
// Every thread that talks to the server begins its use first and ends it
// before it ends (BeginThreadUse, EndThreadUse). The node store and the
// file database each begin and end their own use; the thread's client
// state starts with the first and ends with the last. The flags are the
// thread's own, so both calls are cheap and may be repeated. A thread that never
// ends its use makes the server's end wait 5 s for it at exit; the exit
// handler logs how many were left.
//
// No client library header is seen here.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_CACHEDB_EMBEDDEDSERVER_H
#define CORE_CACHEDB_EMBEDDEDSERVER_H

#include <string>

namespace KelvraCore {

class EmbeddedServer {
public:
  enum class StartResult {
    kRunning,     // started now, or already running on that folder
    kFailed,      // the server refused to start on the folder now
    kUnavailable, // an earlier start failed, it ended, or runs elsewhere
  };
  /// Starts the server on dataFolder (an existing folder). Nothing when it
  /// already runs on that folder. The reason of a failure goes to the log.
  static StartResult Start(const std::string& dataFolder);
  static bool IsRunning();
  /// The folder the server runs on; empty before a successful start.
  static std::string GetDataFolder();

  /// Who uses the server on a thread.
  enum Client : unsigned { kNodeStore = 1, kFileDatabase = 2 };
  /// Starts the calling thread's client state for client unless it has
  /// been started.
  static void BeginThreadUse(Client client = kNodeStore);
  /// Ends client's use on the calling thread; the client state ends with
  /// the last client's.
  static void EndThreadUse(Client client = kNodeStore);
  static bool IsThreadInUse(Client client = kNodeStore);
  /// Threads that began their use and have not ended it.
  static int CountThreadsInUse();

  /// Something that holds connections and must close them before the
  /// server ends. Registered hooks are called once, at exit, on the thread
  /// that runs the exit handlers.
  class ShutdownHook {
  public:
    virtual ~ShutdownHook() = default;
    virtual void CloseForShutdown() = 0;
  };
  static void AddShutdownHook(ShutdownHook* hook);
  static void RemoveShutdownHook(ShutdownHook* hook);

  /// Closes hooked connections, ends the calling thread's use and ends the
  /// server. Runs by itself at exit; later starts fail.
  static void End();
};

} // namespace KelvraCore

#endif
