//===- formats/pluginruntime/Adapters.cpp - Messages and adapters ----------===//
#include "formats/pluginruntime/RuntimeInternal.h"

namespace Velmira::qz {

namespace {

QZAdapterList* AdaptersListOr(QZAdapterList* list) { return list ? list : g.adapters; }

} // namespace

bool IsFullPlugin(const QZPlugin* plugin) {
  return !(plugin->adapter && (plugin->adapter->flags & kAdapterNotFull));
}

QZErr SetupMessageData(QZPlugin* plugin, QZMessageData* data) {
  if (!IsFullPlugin(plugin))
    return ReportError(kQZNotAQZPlugin);
  data->checkWord = uint32_t(kQZMessageCheck);
  data->self = plugin;
  data->globals = plugin->globals;
  data->basic = g.basic;
  return 0;
}

QZErr EmptyMessageData(QZPlugin* plugin, QZMessageData* data) {
  if (!IsFullPlugin(plugin))
    return ReportError(kQZNotAQZPlugin);
  plugin->globals = data->globals;
  return 0;
}

QZErr SendMessage(QZPlugin* plugin, QZWord caller, QZWord selector, void* message, QZErr* result) {
  QZErr dummy = 0;
  if (result == nullptr)
    result = &dummy;
  *result = 0;
  if (plugin == nullptr)
    return kQZBadParameter;
  if (!IsFullPlugin(plugin)) {
    if (!StringsEqual(caller, "QZ Interface") || !StringsEqual(selector, "About"))
      return ReportError(kQZNotAQZPlugin);
    QZPlugin* adapterPlugin = plugin->adapter->plugin;
    QZAccess* access = nullptr;
    if (QZErr err = AcquirePlugin(adapterPlugin, &access))
      return err;
    QZAdapterMessage m = {};
    m.adapter = plugin->adapter;
    m.plugin = plugin;
    QZErr first = SetupMessageData(adapterPlugin, &m.d);
    if (first == 0)
      first = CallPlugin(access, g.words.adapters, g.words.about, &m, result);
    const QZErr emptied = EmptyMessageData(adapterPlugin, &m.d);
    const QZErr released = ReleasePlugin(access);
    return first ? first : emptied ? emptied : released;
  }
  if (plugin->flags & (kAccessBusy | kInterfaceBusy))
    return kQZPluginBusy;
  QZMessageData header = {};
  QZMessageData* data = message ? static_cast<QZMessageData*>(message) : &header;
  QZAccess* access = nullptr;
  if (QZErr err = AcquirePlugin(plugin, &access))
    return err;
  const bool guards = caller == g.words.interface || caller == g.words.properties;
  if (guards)
    plugin->flags |= kInterfaceBusy;
  if (QZErr err = SetupMessageData(plugin, data)) {
    if (guards)
      plugin->flags &= ~kInterfaceBusy;
    return err;
  }
  const QZErr err = CallPlugin(access, caller, selector, data, result);
  EmptyMessageData(plugin, data);
  // The flag is cleared on every path: a plug-in left marked busy would
  // answer 'AISC' to every later message.
  if (guards)
    plugin->flags &= ~kInterfaceBusy;
  if (err)
    return err; // the access stays acquired
  return ReleasePlugin(access);
}

// The adapter list ----------------------------------------------------------------------

QZErr AllocateAdapterList(QZStringPool* pool, QZAdapterList** out) {
  *out = nullptr;
  if (QZErr err = AllocateRecord("an QZAdapterList", out))
    return err;
  (*out)->pool = pool ? pool : g.pool;
  return 0;
}

QZErr FreeAdapterList(QZAdapterList* list) {
  if (list == nullptr)
    return 0;
  while (QZAdapter* a = list->first) {
    list->first = a->next;
    --list->count;
    if (QZErr err = FreeRecord(a))
      return err;
  }
  return FreeRecord(list);
}

QZErr FindAdapter(QZAdapterList* list, const char* name, QZAdapter** out) {
  *out = nullptr;
  list = AdaptersListOr(list);
  if (list == nullptr)
    return kQZBadParameter;
  QZWord word = nullptr;
  if (QZErr err = Intern(list->pool, name, &word))
    return err;
  QZAdapter* previous = nullptr;
  for (QZAdapter* a = list->first; a; previous = a, a = a->next) {
    if (a->name != word)
      continue;
    if (previous) {
      previous->next = a->next;
      a->next = list->first;
      list->first = a;
    }
    *out = a;
    return 0;
  }
  return 0;
}

QZErr AddAdapter(QZAdapterList* list, QZPlugin* plugin, const char* name, int32_t version,
                 QZAdapter** out) {
  QZAdapter* dummy = nullptr;
  if (out == nullptr)
    out = &dummy;
  *out = nullptr;
  list = AdaptersListOr(list);
  if (list == nullptr || name == nullptr)
    return kQZBadParameter;
  QZAdapter* existing = nullptr;
  if (QZErr err = FindAdapter(list, name, &existing))
    return err;
  const uint32_t flags =
      plugin && OwnProperty(plugin, kQZPropAdapterVersion) == nullptr ? kAdapterNotFull : 0;
  if (existing) {
    *out = existing;
    if (existing->version >= version)
      return ReportError(kQZAdapterAlreadyExists);
    // A newer version takes the adapter over.
    existing->plugin = plugin;
    existing->version = version;
    existing->flags = flags;
    existing->started = 0;
    ++list->changes;
    return 0;
  }
  QZAdapter* adapter = nullptr;
  if (QZErr err = AllocateRecord("an QZAdapter", &adapter))
    return err;
  if (QZErr err = Intern(list->pool, name, &adapter->name)) {
    FreeRecord(adapter);
    return err;
  }
  adapter->plugin = plugin;
  adapter->version = version;
  adapter->flags = flags;
  adapter->next = list->first;
  list->first = adapter;
  ++list->count;
  ++list->changes;
  *out = adapter;
  return 0;
}

// The built-in adapter --------------------------------------------------------------------

namespace {

QZErr AllowEverything(QZWord, QZAccess*, int32_t* allow) {
  *allow = 1;
  return 0;
}

QZErr ShutDownPlugins() {
  QZErr last = 0;
  for (QZPlugin* p = g.plugins ? g.plugins->first : nullptr; p; p = p->next) {
    if (!IsFullPlugin(p) || !(p->flags & kStarted) || (p->flags & (kBroken | kProvidesSuite)))
      continue;
    p->flags &= ~kStarted;
    if ((p->flags & kStartedOK) && !(p->flags & kSkipShutdown)) {
      QZErr result = 0;
      last = SendMessage(p, g.words.interface, g.words.shutdown, nullptr, &result);
      if (last)
        return last;
    }
    QZAccess* access = nullptr;
    GetPluginAccess(p, &access);
    if (access && access->count == 0) {
      QZFileAccess* record = access->fileAccess;
      if (QZErr err = UnloadAccess(access))
        return err;
      if (p->hostEntry == nullptr && IsBuiltInAdapterPlugin(p) && record && record->useCount == 0)
        CloseFileAccess(record);
    }
  }
  // Then the suite providers.
  for (QZPlugin* p = g.plugins ? g.plugins->first : nullptr; p; p = p->next) {
    if (!IsFullPlugin(p) || !(p->flags & kStarted) || (p->flags & (kBroken | kSkipShutdown)))
      continue;
    p->flags &= ~kStarted;
    QZErr result = 0;
    last = SendMessage(p, g.words.interface, g.words.shutdown, nullptr, &result);
    if (last && last != kQZPluginBusy)
      return last;
  }
  return last;
}

QZErr DisposePlugins(QZAdapterMessage* m) {
  for (int pass = 0; pass < 6; ++pass) {
    int32_t n = 0;
    if (QZErr err = UnloadPlugins(m->filter, &n, 0))
      return err;
    if (n == 0)
      break;
  }
  g.state = kDisposing;
  int32_t n = 0;
  if (QZErr err = UnloadPlugins(m->filter, &n, 1))
    return err;
  if (QZErr err = UnloadPlugins(m->filter, &n, 2))
    return err;
  QZErr last = 0;
  for (QZPlugin* p = g.plugins ? g.plugins->first : nullptr; p; p = p->next) {
    last = FreePropertyList(p->chain);
    p->chain = nullptr;
  }
  return last;
}

QZErr FindPropertyForPlugin(QZAdapterMessage* m) {
  m->property = nullptr;
  QZPropertiesMessage pm = {};
  pm.vendorID = m->vendorID;
  pm.propertyKey = m->propertyKey;
  pm.propertyID = m->propertyID;
  if (QZErr err = SendMessage(m->plugin, g.words.properties, g.words.acquire, &pm, &m->result))
    return err;
  if (m->result == 0) {
    QZProperty* added = nullptr;
    if (QZErr err = AddProperty(m->plugin->chain, pm.vendorID, pm.propertyKey, pm.propertyID,
                                pm.property, pm.refCon, pm.cacheable, &added))
      return err;
    m->property = added->data;
  }
  return SendMessage(m->plugin, g.words.properties, g.words.release, &pm, &m->result);
}

} // namespace

QZErr BuiltInAdapterMain(QZWord caller, QZWord selector, void* message) {
  if (caller != g.words.adapters)
    return 0;
  auto* m = static_cast<QZAdapterMessage*>(message);
  if (selector == g.words.shutDown)
    return ShutDownPlugins();
  if (m == nullptr)
    return 0;
  if (selector == g.words.findProperty)
    return FindPropertyForPlugin(m);
  if (selector == g.words.flush) {
    const QZErr err = PurgePlugins(&m->count);
    if (err == 0) {
      int32_t n = 0;
      UnloadPlugins(m->filter, &n, 0);
      m->count += n;
    }
    return err;
  }
  if (selector == g.words.disposeInfo)
    return DisposePlugins(m);
  if (selector == g.words.about)
    return SendMessage(m->plugin, g.words.interface, g.words.about, nullptr, &m->result);
  return 0;
}

QZErr DisposeAdapterInfo() {
  QZAdapterList* list = g.adapters;
  for (QZAdapter* a = list ? list->first : nullptr; a; a = a->next) {
    if (a->name == g.words.ravelo2Adapter || !a->started || a->plugin == nullptr)
      continue;
    QZAdapterMessage m = {};
    m.adapter = a;
    m.filter = AllowEverything;
    QZErr result = 0;
    const QZErr err = SendMessage(a->plugin, g.words.adapters, g.words.disposeInfo, &m, &result);
    if (err && err != kQZPluginBusy)
      return err;
  }
  return 0;
}

QZErr ShutDownBuiltInAdapter() {
  QZAdapterList* list = g.adapters;
  if (list == nullptr)
    return 0;
  for (QZAdapter* a = list->first; a; a = a->next) {
    if (a->name != g.words.ravelo2Adapter)
      continue;
    if (a->plugin) {
      QZAdapterMessage m = {};
      m.adapter = a;
      QZErr result = 0;
      if (QZErr err = SendMessage(a->plugin, g.words.adapters, g.words.shutDown, &m, &result))
        return err;
    }
    break;
  }
  for (QZAdapter* a = list->first; a; a = a->next) {
    if (a->name != g.words.ravelo2Adapter || a->plugin == nullptr)
      continue;
    QZAdapterMessage m = {};
    m.adapter = a;
    m.filter = AllowEverything;
    QZErr result = 0;
    if (QZErr err = SendMessage(a->plugin, g.words.adapters, g.words.disposeInfo, &m, &result))
      return err;
  }
  return 0;
}

namespace {

QZErr SendMessageProc(QZPlugin* plugin, QZWord caller, QZWord selector, void* message,
                      QZErr* result) {
  RuntimeEntry in;
  return SendMessage(plugin, caller, selector, message, result);
}
QZErr SetupMessageDataProc(QZPlugin* plugin, QZMessageData* data) {
  RuntimeEntry in;
  return SetupMessageData(plugin, data);
}
QZErr EmptyMessageDataProc(QZPlugin* plugin, QZMessageData* data) {
  RuntimeEntry in;
  return EmptyMessageData(plugin, data);
}
QZErr StartupExportProc(QZPluginList* list, const char* name, int32_t version, int32_t* started) {
  RuntimeEntry in;
  return StartupExport(list, name, version, started);
}

QZErr AllocateAdapterListProc(QZStringPool* pool, QZAdapterList** out) {
  RuntimeEntry in;
  return AllocateAdapterList(pool, out);
}
QZErr FreeAdapterListProc(QZAdapterList* list) {
  RuntimeEntry in;
  return FreeAdapterList(list);
}
QZErr AddAdapterProc(QZAdapterList* list, QZPlugin* plugin, const char* name, int32_t version,
                     QZAdapter** out) {
  RuntimeEntry in;
  return AddAdapter(list, plugin, name, version, out);
}
QZErr FindAdapterProc(QZAdapterList* list, const char* name, QZAdapter** out) {
  RuntimeEntry in;
  return FindAdapter(list, name, out);
}
QZErr NewAdapterListIterator(QZAdapterList* list, QZAdapterListIterator** out) {
  RuntimeEntry in;
  *out = nullptr;
  list = AdaptersListOr(list);
  if (list == nullptr)
    return kQZBadParameter;
  if (QZErr err = AllocateRecord("an QZAdapterListIterator", out))
    return err;
  (*out)->list = list;
  (*out)->changes = list->changes;
  return 0;
}
QZErr NextAdapter(QZAdapterListIterator* it, QZAdapter** out) {
  *out = nullptr;
  if (it->changes != it->list->changes)
    return ReportError(kQZBadAdapterListIterator);
  it->current = it->current ? it->current->next : it->list->first;
  *out = it->current;
  return 0;
}
QZErr DeleteAdapterListIterator(QZAdapterListIterator* it) {
  RuntimeEntry in;
  return FreeRecord(it);
}
QZErr GetAdapterPlugin(QZAdapter* a, QZPlugin** out) { return *out = a->plugin, 0; }
QZErr GetAdapterName(QZAdapter* a, QZWord* out) { return *out = a->name, 0; }
QZErr GetAdapterVersion(QZAdapter* a, int32_t* out) { return *out = a->version, 0; }

} // namespace

const QZInterfaceSuite kInterfaceSuite = {SendMessageProc, SetupMessageDataProc,
                                          EmptyMessageDataProc, StartupExportProc};

const QZAdaptersSuite kAdaptersSuite = {AllocateAdapterListProc, FreeAdapterListProc,
                                        AddAdapterProc,          FindAdapterProc,
                                        NewAdapterListIterator,  NextAdapter,
                                        DeleteAdapterListIterator, GetAdapterPlugin,
                                        GetAdapterName,          GetAdapterVersion};

} // namespace Velmira::qz
