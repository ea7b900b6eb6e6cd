//===- formats/pluginruntime/PluginStartup.cpp - Start-up, shut-down, purge ===//
#include "formats/pluginruntime/RuntimeInternal.h"

namespace Velmira::qz {

namespace {

// Finds plug-ins, puts them in start-up order, starts them and then starts the adapters; it also
// purges, flushes and unloads them later. QZStartupPlugins runs FindAndStartPlugins before
// StartAdapters, so adapters that appear while plug-ins start are in the list by then. Progress
// lives in shared state reached through g: the kStarted flag on a plug-in and the started field on
// an adapter. Both start-up loops go back to the head of their list when it changes under them,
// and rely on those marks to avoid repeating finished work.
bool AnswersProperties(QZPlugin* p) {
  return (FirstDataByte(OwnProperty(p, kQZPropAcceptsMessages)) & kQZAcceptsPropertyMessages) != 0;
}
bool HasExports(QZPlugin* p) { return OwnProperty(p, kQZPropExports) != nullptr; }
bool StartsEarly(QZPlugin* p) { return OwnProperty(p, kQZPropStartsEarly) != nullptr; }
// Plain plug-ins are the ones whose start waits for the kQZFilterPlainStartup question in
// FindAndStartPlugins.
bool IsPlain(QZPlugin* p) {
  return !AnswersProperties(p) && !HasExports(p) && !StartsEarly(p) && p->hostEntry == nullptr;
}

// The failure record lives on this stack frame, so a listener must copy whatever it wants to keep
// after Notify returns.
void NotifyStartupFailure(QZPlugin* plugin, QZErr error) {
  QZStartupFailure failure = {};
  GetPluginFileSpecification(plugin, &failure.spec);
  failure.error = error;
  Notify(kQZNotifyStartupFailed, &failure);
}

/// Puts the list into start-up order: host plug-ins, then 'StsP', then
/// 'expt', then 'AcpM' bit 1, then the rest.
void OrderPlugins(QZPluginList* list) {
  // The tests run from lowest to highest priority: each pass moves its matches to the front, so
  // the last pass wins. With A plain, B exporting and C a host plug-in, the list A B C becomes B A
  // C after HasExports and C B A after the host test. A pass also reverses the order among its own
  // matches.
  bool (*const tests[4])(QZPlugin*) = {AnswersProperties, HasExports, StartsEarly,
                                       [](QZPlugin* p) { return p->hostEntry != nullptr; }};
  for (auto test : tests) {
    QZPlugin* previous = nullptr;
    for (QZPlugin* p = list->first; p;) {
      QZPlugin* next = p->next;
      // A null previous means p is already the head; moving it would link it to itself.
      if (IsFullPlugin(p) && test(p) && previous) {
        previous->next = next;
        p->next = list->first;
        list->first = p;
      } else {
        previous = p;
      }
      p = next;
    }
  }
}

/// Unloads a started plug-in nobody holds, and its bundle record when no
/// other access uses it.
void ReleaseAfterStartup(QZPlugin* p) {
  QZAccess* access = nullptr;
  GetPluginAccess(p, &access);
  if (access == nullptr || access->count != 0)
    return;
  // Fetched before UnloadAccess so that access is not read after the unload.
  QZFileAccess* record = access->fileAccess;
  if (UnloadAccess(access) != 0)
    return;
  if (p->hostEntry == nullptr && IsBuiltInAdapterPlugin(p) && record && record->useCount == 0)
    CloseFileAccess(record);
}

QZErr FindAndStartPlugins() {
  QZHostProcs& h = Host();
  if (QZErr err = h.findPlugins ? h.findPlugins() : FindPluginsInFiles())
    return err;
  QZPluginList* list = g.plugins;
  // Plug-ins with adapter version 2 start ahead of the ordering and are asked to register
  // plug-ins, so OrderPlugins below also sorts what they add. A failed message is reported and the
  // pass goes on.
  for (QZPlugin* p = list->first; p; p = p->next) {
    const PIProperty* adpt = OwnProperty(p, kQZPropAdapterVersion);
    if (adpt == nullptr || FirstDataWord(adpt) != 2)
      continue;
    StartupPlugin(p);
    if (p->flags & kStarted) {
      QZErr result = 0;
      if (QZErr err = SendMessage(p, g.words.adapters, g.words.registerPlugins, nullptr, &result))
        NotifyStartupFailure(p, err);
    }
  }
  OrderPlugins(list);
  bool asked = false;
  for (QZPlugin* p = list->first; p;) {
    if (!IsFullPlugin(p)) {
      p = p->next;
      continue;
    }
    // The host is asked once, just before the first plain plug-in would start. A refusal ends
    // start-up here, but plug-ins started earlier stay started.
    if (!asked && !(p->flags & kStarted) && IsPlain(p)) {
      if (!h.filterItem(kQZFilterPlainStartup, nullptr))
        return kQZHaltStartup;
      asked = true;
    }
    if (!(p->flags & kStarted) && !h.deferStartup(p))
      StartupPlugin(p);
    if ((p->flags & kStarted) && FirstDataByte(OwnProperty(p, kQZPropReleaseAfterStartup)) != 0)
      ReleaseAfterStartup(p);
    // Starting a plug-in can alter the list, which makes p->next unreliable, so a change restarts
    // the walk at the head. Plug-ins with kStarted are not started again, while deferred ones and
    // those that answered kQZSuiteNotFound get another try.
    QZBool changed = 0;
    GetPluginListChanged(list, &changed);
    p = changed ? list->first : p->next;
  }
  // Without a plain plug-in the loop never asked, so the question is put here and the host can
  // still halt.
  if (!asked && !h.filterItem(kQZFilterPlainStartup, nullptr))
    return kQZHaltStartup;
  return 0;
}

QZErr StartAdapters() {
  QZAdapterList* list = g.adapters;
  QZErr last = 0;
  for (QZAdapter* a = list ? list->first : nullptr; a;) {
    if (a->started || a->plugin == nullptr) {
      a = a->next;
      continue;
    }
    // Set before the message, so a walk restarted from the head does not send startUp to this
    // adapter twice.
    a->started = 1;
    // Snapshot to compare after the call: if the plug-in added or removed adapters meanwhile,
    // a->next may be stale.
    const int32_t changes = list->changes;
    QZAdapterMessage m = {};
    m.adapter = a;
    QZErr result = 0;
    last = SendMessage(a->plugin, g.words.adapters, g.words.startUp, &m, &result);
    if (last != 0 && last != kQZPluginBusy)
      return last;
    if (last == 0 && result == kQZHaltStartup)
      return kQZHaltStartup;
    a = list->changes != changes ? list->first : a->next;
  }
  return last;
}

QZErr ShutDownAdapters() {
  QZAdapterList* list = g.adapters;
  QZErr last = 0;
  // Walks straight through without restarting; a busy plug-in is passed over, and other send
  // errors end the walk with later adapters not told.
  for (QZAdapter* a = list ? list->first : nullptr; a; a = a->next) {
    if (a->name == g.words.ravelo2Adapter || !a->started || a->plugin == nullptr)
      continue;
    QZAdapterMessage m = {};
    m.adapter = a;
    QZErr result = 0;
    last = SendMessage(a->plugin, g.words.adapters, g.words.shutDown, &m, &result);
    if (last != 0 && last != kQZPluginBusy)
      return last;
  }
  return last;
}

} // namespace

// Returns 0 in every case, so callers learn the outcome from the plug-in's flags.
QZErr StartupPlugin(QZPlugin* plugin) {
  if (plugin->flags & kStarted)
    return 0;
  // Set before any notice or message goes out, so a nested call for the same plug-in returns at
  // once instead of starting it again.
  plugin->flags |= kStarted;
  Notify(kQZNotifyStartingPlugin, plugin);
  QZCallNotice notice{plugin, g.words.startup, 0};
  Notify(kQZNotifyCallingPlugin, &notice);
  QZErr answer = 0;
  const QZErr err = SendMessage(plugin, g.words.interface, g.words.startup, nullptr, &answer);
  notice.result = err ? err : answer;
  Notify(kQZNotifyPluginCallReturned, &notice);
  if (err) {
    NotifyStartupFailure(plugin, err);
    answer = 0;
  }
  // Clearing kStarted leaves the plug-in eligible for a later attempt. With other nonzero answers
  // the flag stays, so kBroken plug-ins are not retried.
  if (answer == kQZSuiteNotFound) {
    plugin->flags &= ~kStarted;
  } else if (answer != 0) {
    plugin->flags |= kBroken | kSkipShutdown;
  } else {
    if (FirstDataByte(OwnProperty(plugin, kQZPropAcceptsMessages)) & kQZAcceptsNoShutdown)
      plugin->flags |= kSkipShutdown;
    plugin->flags |= kStartedOK;
  }
  return 0;
}

// Starts every unstarted plug-in that exports this name and version, not just the first. Plug-ins
// already running are skipped, so *started can be 0 although the export is available.
QZErr StartupExport(QZPluginList* list, const char* name, int32_t version, int32_t* started) {
  int32_t dummy = 0;
  if (started == nullptr)
    started = &dummy;
  *started = 0;
  list = list ? list : g.plugins;
  for (QZPlugin* p = list ? list->first : nullptr; p; p = p->next) {
    if (!IsFullPlugin(p) || (p->flags & kStarted))
      continue;
    const PIProperty* expt = nullptr;
    const QZErr err = FindPluginProperty(p, kQZVendorTovik, kQZPropExports, 0, &expt);
    if (err == kQZPluginBusy)
      continue;
    if (err)
      return err;
    // Four bytes hold only the entry count, so there is no export to compare.
    if (expt == nullptr || expt->propertyLength <= 4)
      continue;
    bool found = false;
    // Each entry overwrites found, so the true result has to end the iteration at a match.
    ForEachExport(expt, [&](const std::string& entry, int32_t v) {
      found = StringsEqual(entry.c_str(), name) && v == version;
      return found;
    });
    if (found) {
      StartupPlugin(p);
      *started = 1;
    }
  }
  return 0;
}

// Only plug-ins that answer kQZPluginFlushedMemory are counted. A send error ends the pass, with
// *count holding the total so far.
QZErr PurgePlugins(int32_t* count) {
  *count = 0;
  for (QZAccess* a = g.firstAccess; a;) {
    QZAccess* next = a->next;
    QZPlugin* p = a->plugin;
    if (FirstDataByte(OwnProperty(p, kQZPropAcceptsMessages)) & kQZAcceptsPurge) {
      QZErr answer = 0;
      if (QZErr err = SendMessage(p, g.words.cache, g.words.pluginPurge, nullptr, &answer))
        return err;
      if (answer == kQZPluginFlushedMemory)
        ++*count;
    }
    a = next;
  }
  return 0;
}

// Mode 0 unloads accesses that nobody holds. Other modes ignore the hold count and spare host
// plug-ins: mode 2 takes plug-ins with kQZPropStartsEarly, any other value takes those without it.
// The filter, when given, can veto each candidate before the mode test.
QZErr UnloadPlugins(QZUnloadFilterProc filter, int32_t* count, int mode) {
  *count = 0;
  for (QZAccess* a = g.firstAccess; a;) {
    QZAccess* next = a->next;
    if (mode == 0 && a->count != 0) {
      a = next;
      continue;
    }
    if (filter) {
      int32_t allow = 0;
      if (QZErr err = filter(g.words.flushAccess, a, &allow))
        return err;
      if (!allow) {
        a = next;
        continue;
      }
    }
    QZPlugin* p = a->plugin;
    bool unload = mode == 0;
    if (mode != 0 && p->hostEntry == nullptr)
      unload = (OwnProperty(p, kQZPropStartsEarly) != nullptr) == (mode == 2);
    if (unload) {
      if (QZErr err = UnloadAccess(a))
        return err;
      ++*count;
    }
    a = next;
  }
  // Closed file records add to the same total: three unloaded accesses and two closed files give
  // 5.
  int32_t closed = 0;
  if (QZErr err = CloseUnusedFileAccesses(&closed))
    return err;
  *count += closed;
  return 0;
}

// Asks adapters in list order and stops at the first that reports a nonzero count, so one call
// does not necessarily flush them all. Busy plug-ins and those without an access are passed over.
QZErr FlushCaches(QZUnloadFilterProc filter, int32_t* count) {
  RuntimeEntry in;
  int32_t dummy = 0;
  if (count == nullptr)
    count = &dummy;
  *count = 0;
  QZAdapterMessage m = {};
  m.filter = filter;
  m.count = 0;
  QZErr last = 0;
  for (QZAdapter* a = g.adapters ? g.adapters->first : nullptr; a; a = a->next) {
    QZAccess* access = nullptr;
    if (a->plugin == nullptr)
      continue;
    if (QZErr err = GetPluginAccess(a->plugin, &access))
      return err;
    if (access == nullptr)
      continue;
    m.adapter = a;
    QZErr result = 0;
    last = SendMessage(a->plugin, g.words.adapters, g.words.flush, &m, &result);
    if (last == kQZPluginBusy)
      continue;
    if (last)
      return last;
    if (m.count != 0) {
      *count = m.count;
      return 0;
    }
  }
  return last;
}

const QZCachesSuite kCachesSuite = {FlushCaches};

} // namespace Velmira::qz

using namespace Velmira::qz;

extern "C" QZErr QZStartupPlugins() {
  RuntimeEntry in;
  if (g.startCount == 0)
    return kQZBadParameter;
  // Clears the marks so that StartAdapters messages every adapter that has a plug-in, even after
  // an earlier start-up.
  for (QZAdapter* a = g.adapters ? g.adapters->first : nullptr; a; a = a->next)
    a->started = 0;
  if (QZErr err = FindAndStartPlugins())
    return err;
  return StartAdapters();
}

extern "C" QZErr QZBeginShutdown() {
  RuntimeEntry in;
  // Set first, so code that runs during the adapters' shutDown messages already sees the new
  // state.
  g.state = kShuttingDown;
  return ShutDownAdapters();
}
