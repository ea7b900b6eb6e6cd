//===- core/cachedb/EmbeddedServer.cpp - The process's embedded SQL server ===//

#include "core/cachedb/EmbeddedServer.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>

#include <mysql.h>

#include "framework/runtime/KelvraLog.h"
#include "platform/thread/PlatThread.h"

// The client library's thread state of the calling thread; null without.
extern "C" struct st_my_thread_var* _my_thread_var(void);

namespace KelvraCore {

namespace {

enum class ServerState { kNeverStarted, kRunning, kFailed, kEnded };

// Never destroyed: the exit handler and late threads may still use it.
struct ServerGlobals {
  std::mutex lock;
  ServerState state = ServerState::kNeverStarted;
  std::string dataFolder;
  /// The options the server started with, kept for its whole run.
  std::vector<std::string> options;
  /// Guards hooks only; never taken around a hook's own lock.
  std::mutex hooksLock;
  std::vector<EmbeddedServer::ShutdownHook*> hooks;
  std::atomic<int> threadsInUse{0};
  std::atomic<bool> running{false};
};

ServerGlobals& Globals() {
  static ServerGlobals* globals = new ServerGlobals;
  return *globals;
}

// The clients (bits) that use the server on this thread.
thread_local unsigned tThreadClients = 0;
// Open ThreadScopes on this thread, and whether the outermost one began
// the thread's server state (and ends it). A state begun otherwise, as a
// direct client of the library does, is left to its owner.
thread_local int tScopeDepth = 0;
thread_local bool tOwnsState = false;

// Ends a thread's use when it ends with its use begun: its connections
// close on it, then its flags clear.
void EndUseAtThreadExit() {
  ServerGlobals& g = Globals();
  {
    std::lock_guard<std::mutex> guard(g.hooksLock);
    for (EmbeddedServer::ShutdownHook* hook : g.hooks)
      hook->EndThread();
  }
  EmbeddedServer::EndThreadUse(EmbeddedServer::kNodeStore);
  EmbeddedServer::EndThreadUse(EmbeddedServer::kFileDatabase);
}

struct ThreadUseGuard {
  ~ThreadUseGuard() {
    if (tThreadClients != 0)
      EndUseAtThreadExit();
  }
};
thread_local ThreadUseGuard tThreadUseGuard;

void EndAtExit() { EmbeddedServer::End(); }

// The stack of the process's first thread -------------------------------------
//
// The server asks the thread library for the calling thread's stack at the
// start of every statement. The library knows every other thread's stack,
// but finds the first thread's by reading and parsing /proc/self/maps, a
// text of a thousand lines with the program's libraries, each time: most
// of a statement's time on the program's main thread. The first thread's
// stack does not move, so it is found once and answered from memory after.
//
// Builds for the thread sanitizer leave the replacement out: its runtime
// asks for the stack of each new thread before that thread may run
// instrumented code, and an instrumented replacement crashes there. The
// runtime and the server then use the library's call as it is.
#define KELVRA_KEEPS_FIRST_THREAD_STACK (!PLAT_THREAD_SANITIZER)

#if KELVRA_KEEPS_FIRST_THREAD_STACK
using GetAttrCall = int (*)(pthread_t, pthread_attr_t*);

GetAttrCall LibraryGetAttr() {
  static const GetAttrCall call = reinterpret_cast<GetAttrCall>(::dlsym(RTLD_NEXT, "pthread_getattr_np"));
  return call;
}

// Recorded while the program's static objects are made, on its first thread.
const pthread_t kFirstThread = ::pthread_self();

struct FirstThreadStack {
  void* address = nullptr;
  std::size_t size = 0;
  std::size_t guard = 0;
  int error = 0;
};

const FirstThreadStack& GetFirstThreadStack(GetAttrCall call) {
  static const FirstThreadStack stack = [call] {
    FirstThreadStack found;
    pthread_attr_t attr;
    found.error = call(kFirstThread, &attr);
    if (found.error == 0) {
      ::pthread_attr_getstack(&attr, &found.address, &found.size);
      ::pthread_attr_getguardsize(&attr, &found.guard);
      ::pthread_attr_destroy(&attr);
    }
    return found;
  }();
  return stack;
}

/// The first thread's attributes as the library gives them, its stack
/// from memory: the scheduling and the processors are asked afresh.
int FirstThreadAttributes(const FirstThreadStack& stack, pthread_attr_t* attr) {
  if (stack.error != 0)
    return stack.error;
  if (int err = ::pthread_attr_init(attr))
    return err;
  ::pthread_attr_setstack(attr, stack.address, stack.size);
  ::pthread_attr_setguardsize(attr, stack.guard);
  int policy = 0;
  sched_param param{};
  if (::pthread_getschedparam(kFirstThread, &policy, &param) == 0) {
    ::pthread_attr_setschedpolicy(attr, policy);
    ::pthread_attr_setschedparam(attr, &param);
  }
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (::pthread_getaffinity_np(kFirstThread, sizeof(cpus), &cpus) == 0)
    ::pthread_attr_setaffinity_np(attr, sizeof(cpus), &cpus);
  return 0;
}
#endif // KELVRA_KEEPS_FIRST_THREAD_STACK

} // namespace

std::vector<std::string> EmbeddedServer::StartOptions(const std::string& dataFolder) {
  // "--no-defaults" must come right after the program name; without it the
  // server reads the machine's and the user's option files.
  return {
      "--no-defaults",
      "--datadir=" + dataFolder,
      "--thread-stack=" + std::to_string(plat::thread::StackSizeFor(kClientThreadStack)),
      "--skip-grant-tables",
      "--skip-innodb",
      "--default-storage-engine=MyISAM",
      "--character-set-server=utf8mb4",
      "--collation-server=utf8mb4_general_ci",
      "--use-stat-tables=NEVER",
      // Tables found damaged when opened are repaired before use.
      "--myisam-recover-options=FORCE",
      // The cache's indexes and the engine's temporary tables need far less
      // than the default 128 MB each, which start-up would clear page by page.
      "--key-buffer-size=16M",
      "--loose-aria-pagecache-buffer-size=8M",
      // A table read from end to end goes through one buffer of this size,
      // or of the data file's where that is smaller. A record that grew
      // after it was written lies in pieces about the file, and each piece
      // outside the buffer is read by a call of its own: a folder's rows,
      // read at start-up, took several calls each with the default 128 KB.
      "--read-buffer-size=64M",
      // A write waits for the table's readers without holding up the reads
      // asked for after it: a large folder's rows take long to read, and a
      // record read meanwhile (the window's) would otherwise wait behind a
      // background write for the folder's read to end.
      "--low-priority-updates=1",
  };
}

EmbeddedServer::StartResult EmbeddedServer::Start(const std::string& dataFolder) {
  ServerGlobals& g = Globals();
  std::lock_guard<std::mutex> guard(g.lock);
  switch (g.state) {
  case ServerState::kRunning:
    if (g.dataFolder == dataFolder)
      return StartResult::kRunning;
    KelvraCommon::LogString("The database server already runs on %s and cannot move to %s before a restart",
                            g.dataFolder.c_str(), dataFolder.c_str());
    return StartResult::kUnavailable;
  case ServerState::kFailed:
  case ServerState::kEnded:
    KelvraCommon::LogString("The database server cannot start again in this run");
    return StartResult::kUnavailable;
  case ServerState::kNeverStarted:
    break;
  }

  g.options = StartOptions(dataFolder);
  static const char* groups[] = {"test_libmysqld_SERVER", "embedded", "server", nullptr};
  std::vector<const char*> args{"kelvra"};
  for (const std::string& option : g.options)
    args.push_back(option.c_str());
  int count = static_cast<int>(args.size());
  // The server's start sets the process's umask to its own (group write
  // for its files); the user's comes back at once, so that every file the
  // program makes outside the server's folder, and every program it
  // starts, gets the mode the user asked for. The server makes its own
  // files with its own mode less the umask.
  const mode_t userMask = ::umask(0);
  ::umask(userMask);
  const int started = mysql_library_init(count, const_cast<char**>(args.data()), const_cast<char**>(groups));
  ::umask(userMask);
  if (started != 0) {
    g.state = ServerState::kFailed;
    KelvraCommon::LogString("mysql_library_init failed");
    return StartResult::kFailed;
  }
  g.state = ServerState::kRunning;
  g.dataFolder = dataFolder;
  g.running.store(true);
  std::atexit(EndAtExit);
  // Starting gave this thread its server state: a scope that is open
  // keeps it until it closes, else it ends now.
  if (tScopeDepth > 0)
    tOwnsState = true;
  else
    mysql_thread_end();
  KelvraCommon::LogString("mysql_server_init succeeded");
  return StartResult::kRunning;
}

bool EmbeddedServer::IsRunning() {
  ServerGlobals& g = Globals();
  std::lock_guard<std::mutex> guard(g.lock);
  return g.state == ServerState::kRunning;
}

std::string EmbeddedServer::GetDataFolder() {
  ServerGlobals& g = Globals();
  std::lock_guard<std::mutex> guard(g.lock);
  return g.state == ServerState::kRunning ? g.dataFolder : std::string();
}

void EmbeddedServer::BeginThreadUse(Client client) {
  if (tThreadClients & client)
    return;
  if (tThreadClients == 0) {
    // Made on first use: its end ends the use of a thread that did not.
    static_cast<void>(&tThreadUseGuard);
    Globals().threadsInUse.fetch_add(1);
  }
  tThreadClients |= client;
}

void EmbeddedServer::EndThreadUse(Client client) {
  if (!(tThreadClients & client))
    return;
  tThreadClients &= ~static_cast<unsigned>(client);
  if (tThreadClients == 0)
    Globals().threadsInUse.fetch_sub(1);
}

EmbeddedServer::ThreadScope::ThreadScope() {
  if (tScopeDepth++ == 0 && !tOwnsState && Globals().running.load() && !_my_thread_var()) {
    mysql_thread_init();
    tOwnsState = true;
  }
}

EmbeddedServer::ThreadScope::~ThreadScope() {
  if (--tScopeDepth == 0 && tOwnsState) {
    tOwnsState = false;
    mysql_thread_end();
  }
}

bool EmbeddedServer::HasThreadState() { return Globals().running.load() && _my_thread_var() != nullptr; }

bool EmbeddedServer::IsThreadInUse(Client client) { return (tThreadClients & client) != 0; }

int EmbeddedServer::CountThreadsInUse() { return Globals().threadsInUse.load(); }

void EmbeddedServer::AddShutdownHook(ShutdownHook* hook) {
  ServerGlobals& g = Globals();
  std::lock_guard<std::mutex> guard(g.hooksLock);
  g.hooks.push_back(hook);
}

void EmbeddedServer::RemoveShutdownHook(ShutdownHook* hook) {
  ServerGlobals& g = Globals();
  std::lock_guard<std::mutex> guard(g.hooksLock);
  for (auto it = g.hooks.begin(); it != g.hooks.end(); ++it) {
    if (*it == hook) {
      g.hooks.erase(it);
      return;
    }
  }
}

void EmbeddedServer::End() {
  ServerGlobals& g = Globals();
  {
    std::lock_guard<std::mutex> guard(g.lock);
    if (g.state != ServerState::kRunning)
      return;
  }
  std::vector<ShutdownHook*> hooks;
  {
    std::lock_guard<std::mutex> guard(g.hooksLock);
    hooks.swap(g.hooks);
  }
  // Hooks take their own locks; they run without ours.
  for (ShutdownHook* hook : hooks)
    hook->CloseForShutdown();
  EndThreadUse(kNodeStore);
  EndThreadUse(kFileDatabase);
  int left = g.threadsInUse.load();
  if (left > 0)
    KelvraCommon::LogString("%d threads did not end their database use; their connections closed at exit", left);
  std::lock_guard<std::mutex> guard(g.lock);
  if (g.state != ServerState::kRunning)
    return;
  g.state = ServerState::kEnded;
  g.running.store(false);
  if (tOwnsState) {
    tOwnsState = false;
    mysql_thread_end();
  }
  mysql_library_end();
}

} // namespace KelvraCore

#if KELVRA_KEEPS_FIRST_THREAD_STACK
/// The thread library's call, with the first thread's stack kept (above).
extern "C" __attribute__((visibility("default"))) int pthread_getattr_np(pthread_t thread,
                                                                        pthread_attr_t* attr) noexcept {
  const KelvraCore::GetAttrCall call = KelvraCore::LibraryGetAttr();
  if (call == nullptr)
    return ENOSYS;
  if (!::pthread_equal(thread, KelvraCore::kFirstThread))
    return call(thread, attr);
  return KelvraCore::FirstThreadAttributes(KelvraCore::GetFirstThreadStack(call), attr);
}
#endif // KELVRA_KEEPS_FIRST_THREAD_STACK
