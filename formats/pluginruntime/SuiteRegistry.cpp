//===- formats/pluginruntime/SuiteRegistry.cpp - The suite registry ---------===//
#include "formats/pluginruntime/RuntimeInternal.h"

namespace Velmira::qz {

namespace {

// The result can still be null when g.suites is, which is why AddSuite and Lookup test it again.
QZSuiteList* ListOr(QZSuiteList* list) { return list ? list : g.suites; }

// Decides how acquire and release reach the host: true means a message to the adapter's plug-in,
// false means AcquirePlugin and ReleasePlugin. A suite without a host, or a host without an
// adapter, answers false.
bool SuiteRegistryHostedByPartialAdapter(const QZPlugin* plugin) {
  return plugin && plugin->adapter && (plugin->adapter->flags & kAdapterNotFull);
}

/// The lookup shared by find, acquire and release.
QZErr Lookup(QZSuiteList* list, const char* name, int32_t api, int32_t internal, QZSuite** out) {
  *out = nullptr;
  if (list == nullptr)
    return kQZBadParameter;
  // Interning turns the name into one pointer per pool, so the map keys and the search records
  // below compare addresses instead of text.
  QZWord word = nullptr;
  if (QZErr err = Intern(list->pool, name, &word))
    return err;
  // Internal version 0 asks for the newest one. With versions 1 and 3 added under this name and
  // API version, highest holds 3 and 0 becomes 3; with none added it stays 0 and the primary
  // lookup is skipped.
  if (internal == 0) {
    auto h = list->highest.find({reinterpret_cast<uintptr_t>(word), api});
    if (h != list->highest.end())
      internal = h->second;
  }
  if (internal != 0) {
    auto it = list->primary.find(SuiteKey{word, api, internal});
    if (it != list->primary.end()) {
      *out = it->second;
      return 0;
    }
  }
  // A miss is noted once per name and API version, whatever internal version was asked for.
  // AddSuite looks for this note when a suite arrives.
  for (QZSuiteSearch* s = list->searches; s; s = s->next)
    if (s->name == word && s->apiVersion == api)
      return 0;
  QZSuiteSearch* search = nullptr;
  // Failing to allocate the note does not fail the lookup. Not finding a suite is no error here
  // either: the caller gets 0 and a null suite, and must test the pointer.
  if (AllocateRecord("a search for suite", &search) == 0) {
    search->name = word;
    search->apiVersion = api;
    search->next = list->searches;
    list->searches = search;
  }
  return 0;
}

// Reads suite->host->adapter without a test, so call it only after
// SuiteRegistryHostedByPartialAdapter has answered true. All other fields start at zero, so
// acquired and suiteProcs hold only what the receiver writes.
QZAdapterMessage SuiteAdapterMessage(QZSuiteList* list, QZSuite* suite) {
  QZAdapterMessage m = {};
  m.adapter = suite->host->adapter;
  m.suiteList = list;
  m.suite = suite;
  m.suiteHost = suite->host;
  return m;
}

} // namespace

QZErr AllocateSuiteList(QZStringPool* pool, QZPluginList* plugins, QZSuiteList** out) {
  RuntimeEntry in;
  *out = new (std::nothrow) QZSuiteList;
  if (*out) {
    (*out)->pool = pool ? pool : g.pool;
    (*out)->plugins = plugins ? plugins : g.plugins;
  }
  return 0;
}

QZErr FreeSuiteList(QZSuiteList* list) {
  RuntimeEntry in;
  if (list == nullptr)
    return 0;
  // Each entry leaves the map right after its record is freed. If a record cannot be freed, the
  // list survives with just the remaining suites and a matching count.
  for (auto it = list->primary.begin(); it != list->primary.end();) {
    if (QZErr err = FreeRecord(it->second))
      return err;
    it = list->primary.erase(it);
    --list->count;
  }
  while (QZSuiteSearch* s = list->searches) {
    list->searches = s->next;
    FreeRecord(s);
  }
  delete list;
  return 0;
}

// Null procs declares a suite whose host supplies the procedures later, by adding the same name
// and versions again with procs set. AcquireSuiteVersion starts the host to bring that about.
QZErr AddSuite(QZSuiteList* list, QZPlugin* host, const char* name, int32_t api,
               int32_t internal, const void* procs, QZSuite** out) {
  RuntimeEntry in;
  if (out)
    *out = nullptr;
  list = ListOr(list);
  // Lookup takes 0 to mean the newest version, so a suite stored under 0 could not be asked for.
  if (internal == 0)
    return ReportError(kQZBadSuiteInternalVersion);
  if (list == nullptr || name == nullptr)
    return kQZBadParameter;
  QZWord word = nullptr;
  if (QZErr err = Intern(list->pool, name, &word))
    return err;
  auto existing = list->primary.find(SuiteKey{word, api, internal});
  if (existing != list->primary.end()) {
    QZSuite* suite = existing->second;
    if (suite->procs)
      return kQZSuiteAlreadyExists;
    // A declared suite gets its procedures; declaring it again answers the
    // record that exists.
    if (procs) {
      // The host is replaced along with the procedures. No map entry is added, so changes stays as
      // it is and open iterators remain valid.
      suite->procs = procs;
      suite->host = host;
    }
    if (out)
      *out = suite;
    return 0;
  }
  QZSuite* suite = nullptr;
  if (QZErr err = AllocateRecord("an QZSuite", &suite))
    return err;
  suite->host = host;
  suite->name = word;
  suite->apiVersion = api;
  suite->internalVersion = internal;
  suite->procs = procs;
  // Either map may throw. The handler takes the primary entry out before freeing the record, so
  // the map never points at freed memory; erasing a key that was not inserted does nothing.
  try {
    list->primary.emplace(SuiteKey{word, api, internal}, suite);
    // A new entry starts at 0, so the first positive version replaces it. Adding 2 after 3 leaves
    // 3.
    auto& highest = list->highest[{reinterpret_cast<uintptr_t>(word), api}];
    if (highest < internal)
      highest = internal;
  } catch (...) {
    list->primary.erase(SuiteKey{word, api, internal});
    FreeRecord(suite);
    return ReportError(kQZOutOfMemory);
  }
  ++list->count;
  // NextSuite compares this number with the one its iterator was made with, so every iterator made
  // earlier is refused from here on.
  ++list->changes;
  if (host)
    host->flags |= kProvidesSuite;
  // Someone asked for this suite before it existed. The note is unlinked and the plug-in list
  // marked as changed, so that a plug-in waiting for the suite can be tried again. Lookup keeps
  // one note per name and API version, hence the break.
  for (QZSuiteSearch** s = &list->searches; *s; s = &(*s)->next) {
    if ((*s)->name == word && (*s)->apiVersion == api) {
      QZSuiteSearch* found = *s;
      *s = found->next;
      FreeRecord(found);
      if (list->plugins)
        list->plugins->changed = 1;
      break;
    }
  }
  if (out)
    *out = suite;
  return 0;
}

QZErr FindSuite(QZSuiteList* list, const char* name, int32_t api, int32_t internal,
                QZSuite** out) {
  RuntimeEntry in;
  // Lookup writes through its out pointer unconditionally, so a caller passing null gets a local
  // one.
  QZSuite* dummy = nullptr;
  return Lookup(ListOr(list), name, api, internal, out ? out : &dummy);
}

QZErr AcquireSuiteVersion(QZSuiteList* list, const char* name, int32_t api, int32_t internal,
                          const void** procs) {
  RuntimeEntry in;
  if (procs == nullptr)
    return kQZBadParameter;
  *procs = nullptr;
  list = ListOr(list);
  QZSuite* suite = nullptr;
  if (QZErr err = Lookup(list, name, api, internal, &suite))
    return err;
  if (suite == nullptr)
    return ReportError(kQZSuiteNotFound);
  if (suite->procs == nullptr) {
    QZPlugin* host = suite->host;
    // With both flags set the host has already started well and still left the suite without
    // procedures, so starting it again is pointless.
    if (host == nullptr || (host->flags & (kStarted | kStartedOK)) == (kStarted | kStartedOK))
      return kQZSuiteNotSupplied;
    // Clears the mark of an earlier attempt so that the host counts as not yet started when
    // StartupPlugin runs.
    host->flags &= ~kStarted;
    StartupPlugin(host); // it adds the procedures while it starts, or does not
  }
  // This adapter is asked on every acquire, not just the first, and may hand over new procedures
  // each time.
  if (SuiteRegistryHostedByPartialAdapter(suite->host)) {
    QZAdapterMessage m = SuiteAdapterMessage(list, suite);
    QZErr result = 0;
    if (QZErr err = SendMessage(suite->host->adapter->plugin, g.words.adapters,
                                g.words.acquireSuite, &m, &result))
      return err;
    if (m.acquired == 0)
      return kQZSuiteNotFound;
    if (m.suiteProcs)
      suite->procs = m.suiteProcs;
    if (result)
      return result;
  } else if (suite->acquireCount == 0 && suite->host) {
    // Only the first acquire takes hold of the host's code. The access is kept in the suite for
    // the last release to give back.
    if (QZErr err = AcquirePlugin(suite->host, &suite->access))
      return err;
  }
  // Raised after every step that can fail, so a failed acquire needs no matching release.
  ++suite->acquireCount;
  *procs = suite->procs;
  return 0;
}

QZErr ReleaseSuiteVersion(QZSuiteList* list, const char* name, int32_t api, int32_t internal) {
  RuntimeEntry in;
  list = ListOr(list);
  QZSuite* suite = nullptr;
  if (QZErr err = Lookup(list, name, api, internal, &suite))
    return err;
  if (suite == nullptr)
    return ReportError(kQZSuiteNotFound);
  if (suite->acquireCount <= 0)
    return ReportError(kQZSuiteAlreadyReleased);
  // Lowered before the adapter or the host is told, so it stays lowered even if that call returns
  // an error.
  --suite->acquireCount;
  if (SuiteRegistryHostedByPartialAdapter(suite->host)) {
    QZAdapterMessage m = SuiteAdapterMessage(list, suite);
    QZErr result = 0;
    return SendMessage(suite->host->adapter->plugin, g.words.adapters, g.words.releaseSuite, &m,
                       &result);
  }
  if (suite->acquireCount == 0 && suite->host)
    return ReleasePlugin(suite->access);
  return 0;
}

namespace {

QZErr NewSuiteListIterator(QZSuiteList* list, QZSuiteListIterator** out) {
  list = ListOr(list);
  *out = new (std::nothrow) QZSuiteListIterator{list, list->primary.end(), true, list->changes};
  return 0;
}

// The end is signalled by a null suite with result 0, and it also rewinds the iterator: the call
// after that yields the first suite again.
QZErr NextSuite(QZSuiteListIterator* it, QZSuite** out) {
  *out = nullptr;
  if (it->changes != it->list->changes)
    return ReportError(kQZBadSuiteListIterator);
  if (it->beforeFirst) {
    it->position = it->list->primary.begin();
    it->beforeFirst = false;
  } else if (it->position != it->list->primary.end()) {
    ++it->position;
  }
  if (it->position == it->list->primary.end()) {
    it->beforeFirst = true;
    return 0;
  }
  *out = it->position->second;
  return 0;
}

QZErr DeleteSuiteListIterator(QZSuiteListIterator* it) {
  delete it;
  return 0;
}

// The getters below assign through out and then answer 0 by way of the comma operator; neither
// pointer is tested.
QZErr GetSuiteHost(QZSuite* s, QZPlugin** out) { return *out = s->host, 0; }
QZErr GetSuiteName(QZSuite* s, QZWord* out) { return *out = s->name, 0; }
QZErr GetSuiteAPIVersion(QZSuite* s, int32_t* out) { return *out = s->apiVersion, 0; }
QZErr GetSuiteInternalVersion(QZSuite* s, int32_t* out) { return *out = s->internalVersion, 0; }
QZErr GetSuiteProcs(QZSuite* s, const void** out) { return *out = s->procs, 0; }
QZErr GetSuiteAcquireCount(QZSuite* s, int32_t* out) { return *out = s->acquireCount, 0; }

} // namespace

// The entries are matched by position. Several getters share one signature, so swapping two of
// them would compile and answer the wrong field.
const QZSuitesSuite kSuitesSuite = {AllocateSuiteList,       FreeSuiteList,      AddSuite,
                                    AcquireSuiteVersion,     ReleaseSuiteVersion, FindSuite,
                                    NewSuiteListIterator,    NextSuite,          DeleteSuiteListIterator,
                                    GetSuiteHost,            GetSuiteName,       GetSuiteAPIVersion,
                                    GetSuiteInternalVersion, GetSuiteProcs,      GetSuiteAcquireCount};

} // namespace Velmira::qz
