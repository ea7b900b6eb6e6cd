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
// when done (BeginThreadUse, EndThreadUse); the node store and the file
// database each begin and end their own use. A thread whose use is still
// begun when it ends has it ended then: the hooks close its connections
// on it first. The flags are the thread's own, so both calls are cheap and
// may be repeated.
//
// The server's own per-thread state (its client library's thread state)
// is held only while a thread works with the server, inside a ThreadScope:
// the stores take one with their locks. An idle thread, even one that
// never ends its use, holds none, so the server's end at exit never waits
// for a thread still alive then.
//
// No client library header is seen here.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_CACHEDB_EMBEDDEDSERVER_H
#define CORE_CACHEDB_EMBEDDEDSERVER_H

#include <cstddef>
#include <string>
#include <vector>

namespace KelvraCore {

class EmbeddedServer {
public:
  /// The stack of the program's threads that use the server, the smallest
  /// of any that do (the controller's, the listing's and the cache
  /// export's); the server's own guard against running out of stack is set
  /// to it (as the thread library sizes it), so it neither refuses work a
  /// thread has room for nor allows more than the thread has.
  static constexpr std::size_t kClientThreadStack = 0x80000;

  enum class StartResult {
    kRunning,     // started now, or already running on that folder
    kFailed,      // the server refused to start on the folder now
    kUnavailable, // an earlier start failed, it ended, or runs elsewhere
  };
  /// Starts the server on dataFolder (an existing folder). Nothing when it
  /// already runs on that folder. The reason of a failure goes to the log.
  static StartResult Start(const std::string& dataFolder);
  static bool IsRunning();
  /// The options Start gives the server for dataFolder, in order, after
  /// the program's name: for a client of the library that starts it
  /// itself with the same settings (a benchmark's reference).
  static std::vector<std::string> StartOptions(const std::string& dataFolder);
  /// The folder the server runs on; empty before a successful start.
  static std::string GetDataFolder();

  /// Who uses the server on a thread.
  enum Client : unsigned { kNodeStore = 1, kFileDatabase = 2 };
  /// Marks the calling thread as a user for client unless it is one.
  static void BeginThreadUse(Client client = kNodeStore);
  /// Ends client's use on the calling thread.
  static void EndThreadUse(Client client = kNodeStore);
  static bool IsThreadInUse(Client client = kNodeStore);
  /// Threads that began their use and have not ended it.
  static int CountThreadsInUse();

  /// Holds the calling thread's server state while alive (nested scopes
  /// share the outermost one's); nothing while the server does not run,
  /// and a state the thread already had (a direct client of the library
  /// begins its own) stays as it was.
  class ThreadScope {
  public:
    ThreadScope();
    ~ThreadScope();
    ThreadScope(const ThreadScope&) = delete;
    ThreadScope& operator=(const ThreadScope&) = delete;
  };
  /// Whether the calling thread has server state now, a scope's or its own.
  static bool HasThreadState();
  /// A lock (Locker, made on the mutex) held inside a ThreadScope: the
  /// scope opens before the lock is taken and closes after it is left.
  template <typename Locker> class ScopedLock {
  public:
    template <typename Mutex> explicit ScopedLock(Mutex& mutex) : fLock(mutex) {}

  private:
    ThreadScope fScope;
    Locker fLock;
  };

  /// Something that holds connections: they close before the server ends,
  /// and a thread's own close on it when it ends with its use begun.
  /// CloseForShutdown is called once, at exit, on the thread that runs the
  /// exit handlers; EndThread on each ending thread, before its use ends.
  /// A hook is added and removed outside the holder's own lock.
  class ShutdownHook {
  public:
    virtual ~ShutdownHook() = default;
    virtual void CloseForShutdown() = 0;
    virtual void EndThread() {}
  };
  static void AddShutdownHook(ShutdownHook* hook);
  static void RemoveShutdownHook(ShutdownHook* hook);

  /// Closes hooked connections, ends the calling thread's use and ends the
  /// server. Runs by itself at exit; later starts fail.
  static void End();
};

} // namespace KelvraCore

#endif
