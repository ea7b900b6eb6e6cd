//===- core/services/FoldersMonitor.cpp - Telling models a folder changed -===//

#include "core/services/FoldersMonitor.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <sys/stat.h>

#include "core/nodes/Callback.h"
#include "core/nodes/MessageData.h"
#include "core/services/CoreLifecycle.h"
#include "framework/support/CException.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CTimer.h"
#include "framework/runtime/KelvraLog.h"
#include "platform/sys/PlatSys.h"

// The listeners are the node model's core callbacks (core/nodes, below).

namespace KelvraCore {

namespace {

// Keeps a watcher for each folder asked for and tells its listeners when the folder may have
// changed. GetFolderWatcher finds or makes the watcher in the monitor's table and subscribes it to
// system notifications; where these are missing or incomplete, a main-loop timer wakes a thread
// that nudges the watchers. Adding or removing a listener, resuming and losing a subscription lead
// to UpdatePolling, which decides whether the timer runs. Folder entries are a separate registry
// that compares modification dates. Shutdown detaches the monitor before deleting it, because the
// polling thread takes the same lock.
constexpr double kPollInterval = 2.0;

// Guards gMonitor and the live monitor's table, watcher list and timer. One thread cannot take it
// twice, so FoldersMonitor's methods named Locked expect it held, and code that calls Get or
// UpdatePolling must not hold it.
std::mutex gMonitorLock;
FoldersMonitor* gMonitor = nullptr;
std::atomic<bool> gPollingUpdateWaiting{false}; // an update is on its way to the main thread

/// The polling update, handed to the main thread.
class PollingUpdate : public Tarvo::CProcessEvent {
public:
  void Execute() override {
    // Cleared before the scan, so a change made while the scan runs can queue another update.
    gPollingUpdateWaiting = false;
    FoldersMonitor::UpdatePolling();
  }
};

std::string KeyOf(const ZFileSpec& folder) {
  Tarvo::CString path;
  folder.GetFullPath(path, true, true, false);
  std::string key = path.UTF8String();
  // One trailing separator goes, so "/data/Photos/" and "/data/Photos" share a watcher. The length
  // test keeps "/" from becoming empty.
  if (key.size() > 1 && (key.back() == '/' || key.back() == ':'))
    key.pop_back();
  return key;
}

bool IsFolderPath(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a folder counts as a folder here.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// FolderWatcher --------------------------------------------------------------------

FolderWatcher::FolderWatcher(const ZFileSpec& folder, std::string key) : fFolder(folder), fKey(std::move(key)) {}

FolderWatcher::~FolderWatcher() {
  std::lock_guard<std::mutex> lock(fLock);
  plat::fs::CancelSubscription(fSubscription);
}

void FolderWatcher::Subscribe() {
  std::lock_guard<std::mutex> lock(fLock);
  SubscribeLocked();
}

// fLock must be held. An existing subscription makes this do nothing, which is why Pause resets
// the reference after cancelling. For a path that is no folder the reference stays empty and
// polling has to serve the listeners.
void FolderWatcher::SubscribeLocked() {
  if (fSubscription || !IsFolderPath(fKey))
    return;
  // A strong reference in the callback would let the subscription keep its own watcher alive.
  // weak_from_this is empty until a shared_ptr owns the watcher, so this cannot be done in the
  // constructor.
  boost::weak_ptr<FolderWatcher> weak = weak_from_this();
  plat::fs::SubscribeFolder(
      fKey,
      [weak](uint32_t flags, const std::vector<std::string>& written) {
        if (FolderWatcherRef self = weak.lock())
          self->OnFileSystemNotification(flags, written);
      },
      fSubscription);
}

void FolderWatcher::AddListener(const boost::shared_ptr<CoreCallback>& listener) {
  if (!listener)
    return;
  {
    std::lock_guard<std::mutex> lock(fLock);
    if (std::find(fListeners.begin(), fListeners.end(), listener) != fListeners.end())
      return;
    fListeners.push_back(listener);
  }
  // Called with fLock released: on the main thread UpdatePolling asks NeedsPolling, which takes
  // fLock again.
  FoldersMonitor::UpdatePolling();
}

void FolderWatcher::RemoveListener(const boost::shared_ptr<CoreCallback>& listener) {
  {
    std::lock_guard<std::mutex> lock(fLock);
    auto it = std::find(fListeners.begin(), fListeners.end(), listener);
    if (it != fListeners.end())
      fListeners.erase(it);
  }
  // This may drop the last references to the watcher, so no member is used afterwards;
  // UpdatePolling is static.
  ForgetIfUnused();
  FoldersMonitor::UpdatePolling();
}

void FolderWatcher::AddChild(const std::string& name, const boost::shared_ptr<void>& child) {
  std::lock_guard<std::mutex> lock(fLock);
  fChildren[name] = child;
}

void FolderWatcher::RemoveChild(const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(fLock);
    fChildren.erase(name);
  }
  // UpdatePolling is not needed here, since NeedsPolling looks at listeners, pause and
  // subscription but not at children.
  ForgetIfUnused();
}

void FolderWatcher::ForgetIfUnused() {
  {
    // fLock is let go before gMonitorLock is taken below. UpdatePollingOnMainThread takes the
    // monitor lock first, so holding both in the opposite order here could deadlock.
    std::lock_guard<std::mutex> lock(fLock);
    if (!fChildren.empty() || !fListeners.empty())
      return;
  }
  // Keeps the watcher alive while the monitor drops its references. Declared before the last lock
  // guard, it is released after it, so fLock is not destroyed while held.
  FolderWatcherRef self = shared_from_this();
  {
    std::lock_guard<std::mutex> lock(gMonitorLock);
    if (gMonitor)
      gMonitor->ForgetLocked(self);
  }
  std::lock_guard<std::mutex> lock(fLock);
  plat::fs::CancelSubscription(fSubscription);
  fSubscription.reset();
}

void FolderWatcher::Pause() {
  std::lock_guard<std::mutex> lock(fLock);
  // The flag and the cancellation change under one lock, so a notification already on its way
  // finds the watcher paused and is dropped.
  fPaused = true;
  plat::fs::CancelSubscription(fSubscription);
  fSubscription.reset();
}

void FolderWatcher::Resume(bool ownChange) {
  if (!FoldersMonitor::Get())
    return;
  // Notify does not look at fPaused, so this notice gets through. It goes out before the pause
  // ends, so that listeners first catch up with what happened during it.
  Notify(ownChange ? kFolderOwnChangeDone : kFolderMayHaveChanged);
  {
    std::lock_guard<std::mutex> lock(fLock);
    SubscribeLocked();
    fPaused = false;
  }
  // The new subscription may be missing or incomplete, and then the timer has to start.
  FoldersMonitor::UpdatePolling();
}

bool FolderWatcher::IsPaused() const {
  std::lock_guard<std::mutex> lock(fLock);
  return fPaused;
}

bool FolderWatcher::IsSubscribed() const {
  std::lock_guard<std::mutex> lock(fLock);
  return plat::fs::IsSubscriptionActive(fSubscription);
}

bool FolderWatcher::NeedsPolling() const {
  std::lock_guard<std::mutex> lock(fLock);
  return !fListeners.empty() && !fPaused && !plat::fs::IsSubscriptionComplete(fSubscription);
}

void FolderWatcher::NotifyChanged() {
  if (!IsPaused())
    Notify(kFolderMayHaveChanged);
}

void FolderWatcher::NotifyOperationDone() {
  if (!IsPaused())
    Notify(kFolderOperationDone);
}

void FolderWatcher::OnFileSystemNotification(uint32_t flags, const std::vector<std::string>& written) {
  bool send;
  {
    std::lock_guard<std::mutex> lock(fLock);
    // Decided before an ended watch is reset below, so a notification that carries both a change
    // and the end is still passed on. With fSubscription empty it comes from a cancelled watch and
    // is dropped.
    send = fSubscription && !fPaused && (flags & (plat::fs::kWatchChanged | plat::fs::kWatchOverflow));
    if (flags & plat::fs::kWatchEnded)
      fSubscription.reset(); // the kernel dropped the watch: polling remains
  }
  if (send)
    Notify(kFolderMayHaveChanged);
  if (send && (flags & plat::fs::kWatchWritten) && !written.empty()) {
    // Items written where they are leave the folder's entries and date
    // alone: the listeners are told their names as well, from the polling
    // thread, since looking at them may read the files.
    if (FoldersMonitor* monitor = FoldersMonitor::Get())
      monitor->QueueWritten(shared_from_this(), written);
    else
      NotifyWritten(written);
  }
  if (flags & plat::fs::kWatchEnded)
    FoldersMonitor::UpdatePolling();
}

void FolderWatcher::NotifyWritten(const std::vector<std::string>& names) {
  if (names.empty() || IsPaused())
    return;
  // The listeners share this copy of the names, which does not depend on the caller's vector.
  auto list = boost::make_shared<std::vector<std::string>>(names);
  Notify(kFolderMayHaveChanged,
         boost::make_shared<MessageData>(Tarvo::CString(kWrittenItemsNotice), boost::static_pointer_cast<void>(list)));
}

// Calls a copy of the list with no lock held, so a listener may add or remove listeners, itself
// included. One removed meanwhile can still get this notice. An exception ends the round for the
// remaining listeners.
void FolderWatcher::Notify(int32_t code, const NoticeRef& notice) {
  std::vector<boost::shared_ptr<CoreCallback>> listeners;
  {
    std::lock_guard<std::mutex> lock(fLock);
    listeners = fListeners;
  }
  for (const auto& listener : listeners)
    listener->Invoke(code, 0, notice);
}

// Folder entries ---------------------------------------------------------------------------

namespace {

std::mutex gEntriesLock;
std::vector<FolderEntryRef> gEntries;

/// The folder's modification date (seconds, nanoseconds); false when it
/// cannot be read.
bool ReadModDate(const std::string& path, uint32_t date[2]) {
  struct stat st;
  // A failure leaves date untouched, so a caller that passes modDate keeps the stored value.
  if (path.empty() || ::stat(path.c_str(), &st) != 0)
    return false;
  date[0] = uint32_t(st.st_mtim.tv_sec);
  date[1] = uint32_t(st.st_mtim.tv_nsec);
  return true;
}

} // namespace

FolderEntry::FolderEntry(const ZFileSpec& folder, const boost::shared_ptr<CoreCallback>& listener)
    : folder(folder), path(KeyOf(folder)), listener(listener) {
  // If the folder cannot be read, modDate stays 0, 0, and a later check that can read it will
  // normally report a change.
  ReadModDate(path, modDate);
}

void FolderEntry::Check(bool force) {
  uint32_t now[2];
  const bool read = ReadModDate(path, now);
  // A stored 100 s, 5 ns against 100 s, 9 ns counts as a change. An unreadable folder is reported
  // only with force, and the stored date then stays.
  if (!force && (!read || (now[0] == modDate[0] && now[1] == modDate[1])))
    return;
  // Flag and date are set before the listener runs, so an unforced Check made from within it finds
  // no difference.
  changed = true;
  if (read) {
    modDate[0] = now[0];
    modDate[1] = now[1];
  }
  if (listener)
    listener->Invoke(kFolderMayHaveChanged, 0, NoticeRef());
}

void RegisterFolderEntry(const FolderEntryRef& entry) {
  std::lock_guard<std::mutex> lock(gEntriesLock);
  if (entry && std::find(gEntries.begin(), gEntries.end(), entry) == gEntries.end())
    gEntries.push_back(entry);
}

void UnregisterFolderEntry(const FolderEntryRef& entry) {
  std::lock_guard<std::mutex> lock(gEntriesLock);
  gEntries.erase(std::remove(gEntries.begin(), gEntries.end(), entry), gEntries.end());
}

PauseFolderEntriesScope::PauseFolderEntriesScope(const ZFileSpec& folder, bool refresh)
    : fActive(true), fRefresh(refresh) {
  const std::string key = KeyOf(folder);
  {
    std::lock_guard<std::mutex> lock(gEntriesLock);
    // Entries paused by an outer scope are left out, so this scope does not unpause them early.
    for (const FolderEntryRef& entry : gEntries)
      if (entry->path == key && !entry->paused)
        fPaused.push_back(entry);
  }
  // Listeners run without the registry lock.
  for (const FolderEntryRef& entry : fPaused) {
    // Reports a change made before the pause; the silent date update at the end would otherwise
    // swallow it.
    if (entry->isFileSystem && !entry->changed)
      entry->Check(false);
    entry->paused = true;
  }
}

PauseFolderEntriesScope::~PauseFolderEntriesScope() {
  if (!fActive)
    return;
  for (const FolderEntryRef& entry : fPaused) {
    if (fRefresh)
      entry->Check(true);
    else if (!entry->changed)
      ReadModDate(entry->path, entry->modDate);
    entry->paused = false;
  }
}

// PauseWatcherScope ------------------------------------------------------------------

PauseWatcherScope::PauseWatcherScope(const FolderWatcherRef& watcher, bool ownChange) : fOwnChange(ownChange) {
  if (watcher && !watcher->IsPaused()) {
    fWatcher = watcher;
    fWatcher->Pause();
  }
}

PauseWatcherScope::~PauseWatcherScope() {
  if (fWatcher)
    fWatcher->Resume(fOwnChange);
}

void ResumeWatcher(const FolderWatcherRef& watcher, bool ownChange) {
  if (watcher)
    watcher->Resume(ownChange);
}

void ResumeFolderWatchers(const std::vector<FolderWatcherRef>& watchers, bool ownChange) {
  for (const auto& watcher : watchers)
    ResumeWatcher(watcher, ownChange);
}

// FoldersMonitor -----------------------------------------------------------------------

FoldersMonitor::FoldersMonitor() : fTable(kBuckets) {
  // The main loop's timer, started while a watcher needs polling; without
  // a main loop to run it (made off the main thread before the program's
  // loop exists) the thread wakes itself every interval.
  const bool timed = plat::sys::IsMainThread() || Tarvo::CProcess::Get() != nullptr;
  fTimed = timed;
  fThread = std::thread([this, timed] {
    // A listener's failure ends only its own notice: logged, the other
    // watchers are still told and the thread goes on.
    const auto tell = [](const auto& call) {
      try {
        call();
      } catch (const Tarvo::CException& error) {
        KelvraCommon::LogString("A folder change notice failed: %s", error.Error().UTF8String().c_str());
      } catch (const std::exception& error) {
        KelvraCommon::LogString("A folder change notice failed: %s", error.what());
      } catch (...) {
        KelvraCommon::LogString("A folder change notice failed");
      }
    };
    while (!fStop.load()) {
      // A timed thread passes -1 and relies on Signal; the other passes 2.0 * 1000 = 2000 ms and
      // so wakes by itself.
      fWake.Wait(timed ? -1 : int32_t(kPollInterval * 1000));
      if (fStop.load())
        break;
      // The batch is taken whole, and names queued meanwhile wait for the next wake. If a watcher
      // has been destroyed since, its names are dropped.
      for (auto& written : TakeWritten()) {
        if (fStop.load())
          break;
        const auto& names = written.second;
        if (FolderWatcherRef watcher = written.first.lock())
          tell([&] { watcher->NotifyWritten(names); });
      }
      // Woken for written items alone, the watchers are not nudged.
      if (timed && !fPollDue.exchange(false))
        continue;
      // The copied references keep the watchers alive and gMonitorLock free, so a listener may add
      // or forget watchers during the round.
      for (const FolderWatcherRef& watcher : CopyWatchers()) {
        if (fStop.load())
          break;
        tell([&] { watcher->NotifyChanged(); });
      }
    }
    CleanupThreadResources();
  });
}

FoldersMonitor::~FoldersMonitor() {
  // The timer stops first because its callback holds a bare pointer to this object. fStop is set
  // before the signal so that the woken thread sees it. The destructor must not run on the polling
  // thread, which cannot join itself.
  if (fTimer)
    fTimer->StopTicking();
  fTimer.reset();
  // Never killed: asked to stop, then waited for.
  fStop.store(true);
  fWake.Signal();
  if (fThread.joinable())
    fThread.join();
  fWatchers.clear();
  fTable.clear();
}

FoldersMonitor* FoldersMonitor::Get() {
  std::lock_guard<std::mutex> lock(gMonitorLock);
  return gMonitor;
}

void FoldersMonitor::Shutdown() {
  FoldersMonitor* monitor;
  {
    std::lock_guard<std::mutex> lock(gMonitorLock);
    monitor = gMonitor;
    gMonitor = nullptr;
    if (monitor && monitor->fTimer)
      monitor->fTimer->StopTicking();
  }
  delete monitor; // the polling thread may still want the lock to copy
}

void FoldersMonitor::StopPollTimer() {
  std::lock_guard<std::mutex> lock(gMonitorLock);
  // Stays set, or the next UpdatePolling could start the timer again.
  fPollTimerStopped = true;
  if (fTimer)
    fTimer->StopTicking();
}

bool FoldersMonitor::IsPolling() const {
  std::lock_guard<std::mutex> lock(gMonitorLock);
  return fTimer && fTimer->IsTicking();
}

void FoldersMonitor::UpdatePolling() {
  // The timer belongs to the main thread, so other threads post the work. The exchange lets the
  // first caller post while the rest return; a failed post clears the flag, or later updates would
  // not be queued.
  if (!plat::sys::IsMainThread()) {
    // A burst of changes from other threads queues one update.
    if (Tarvo::CProcess::Get() != nullptr && !gPollingUpdateWaiting.exchange(true) &&
        !Tarvo::CProcess::Post(new PollingUpdate))
      gPollingUpdateWaiting = false;
    return;
  }
  // Subscriptions made on other threads are read from now on.
  plat::fs::StartFolderChangeDelivery();
  std::lock_guard<std::mutex> lock(gMonitorLock);
  if (gMonitor)
    gMonitor->UpdatePollingOnMainThread();
}

void FoldersMonitor::UpdatePollingOnMainThread() {
  if (!fTimed)
    return;
  bool needed = false;
  if (!fPollTimerStopped)
    for (const FolderWatcherRef& watcher : fWatchers)
      if ((needed = watcher->NeedsPolling()))
        break;
  if (!needed) {
    if (fTimer)
      fTimer->StopTicking();
    return;
  }
  if (!fTimer)
    fTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(kPollInterval), &FoldersMonitor::OnPollTimer, this);
  fTimer->StartTicking();
}

void FoldersMonitor::PollNow() {
  // Set before the signal: a timed thread that woke first would find no poll due and go back to
  // sleep.
  fPollDue.store(true);
  fWake.Signal();
}

void FoldersMonitor::OnPollTimer(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&, void* data) {
  static_cast<FoldersMonitor*>(data)->PollNow();
}

void FoldersMonitor::QueueWritten(const FolderWatcherRef& watcher, const std::vector<std::string>& names) {
  {
    std::lock_guard<std::mutex> lock(fWrittenLock);
    // With a.jpg and b.jpg queued, a second call with b.jpg and c.jpg leaves one entry with a.jpg,
    // b.jpg and c.jpg. An entry whose watcher is gone matches no live watcher.
    auto queued = std::find_if(fWritten.begin(), fWritten.end(),
                               [&](const auto& entry) { return entry.first.lock() == watcher; });
    if (queued == fWritten.end()) {
      fWritten.emplace_back(watcher, names);
    } else {
      for (const std::string& name : names)
        if (std::find(queued->second.begin(), queued->second.end(), name) == queued->second.end())
          queued->second.push_back(name);
    }
  }
  fWake.Signal();
}

std::vector<std::pair<boost::weak_ptr<FolderWatcher>, std::vector<std::string>>> FoldersMonitor::TakeWritten() {
  std::lock_guard<std::mutex> lock(fWrittenLock);
  return std::exchange(fWritten, {});
}

std::vector<FolderWatcherRef> FoldersMonitor::CopyWatchers() {
  std::lock_guard<std::mutex> lock(gMonitorLock);
  return fWatchers;
}

FoldersMonitor* FoldersMonitor::GetOrCreateLocked() {
  if (!gMonitor)
    gMonitor = new FoldersMonitor();
  return gMonitor;
}

std::size_t FoldersMonitor::Bucket(const std::string& key) {
  uint32_t h = 0;
  // The remainder is taken at each byte, so h stays below 1021 and the shift cannot overflow. For
  // "ab": 97, then (97 << 8 | 98) = 24930, and 24930 % 1021 = 426.
  for (unsigned char b : key)
    h = (b | (h << 8)) % kBuckets;
  return h;
}

FolderWatcherRef FoldersMonitor::LookupLocked(const std::string& key) {
  for (const auto& [k, watcher] : fTable[Bucket(key)])
    if (k == key)
      return watcher;
  return FolderWatcherRef();
}

void FoldersMonitor::ForgetLocked(const FolderWatcherRef& watcher) {
  auto& chain = fTable[Bucket(watcher->GetKey())];
  // Matched by identity and not by key, so a newer watcher made for the same folder stays.
  chain.erase(std::remove_if(chain.begin(), chain.end(), [&](const auto& e) { return e.second == watcher; }),
              chain.end());
  fWatchers.erase(std::remove(fWatchers.begin(), fWatchers.end(), watcher), fWatchers.end());
}

FolderWatcherRef GetFolderWatcher(const ZFileSpec& folder) {
  const std::string key = KeyOf(folder);
  // Held from lookup to insertion, so two threads that ask for one folder get the same watcher.
  std::lock_guard<std::mutex> lock(gMonitorLock);
  FoldersMonitor* monitor = FoldersMonitor::GetOrCreateLocked();
  if (FolderWatcherRef found = monitor->LookupLocked(key))
    return found;
  // Nobody listens yet: the first listener updates the polling.
  FolderWatcherRef watcher(new FolderWatcher(folder, key));
  watcher->Subscribe();
  auto& chain = monitor->fTable[FoldersMonitor::Bucket(key)];
  chain.insert(chain.begin(), {key, watcher});
  monitor->fWatchers.push_back(watcher);
  return watcher;
}

FolderWatcherRef FindFolderWatcher(const ZFileSpec& folder) {
  const std::string key = KeyOf(folder);
  std::lock_guard<std::mutex> lock(gMonitorLock);
  // May make the monitor and its thread, but no watcher: an unwatched folder gives an empty
  // reference.
  return FoldersMonitor::GetOrCreateLocked()->LookupLocked(key);
}

FolderWatcherRef GetParentFolderWatcher(const ZFileSpec& item) {
  if (!item.IsValid())
    return FolderWatcherRef();
  const ZFileSpec parent = item.GetParentContainerSpec();
  if (!parent.IsValid() || !parent.IsFileSystemObject())
    return FolderWatcherRef();
  return FindFolderWatcher(parent);
}

} // namespace KelvraCore
