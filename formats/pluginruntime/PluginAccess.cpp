//===- formats/pluginruntime/PluginAccess.cpp - Access, code and resources -===//
#include "formats/pluginruntime/RuntimeInternal.h"

#include <cstring>

#include "formats/pluginruntime/QZBundle.h"
#include "formats/pluginruntime/QZFileSpecs.h"
#include "platform/res/PlatElf.h"
#include "platform/res/PlatRes.h"

namespace Velmira::qz {

namespace {

namespace res = plat::res;

// Keeps a record of each plug-in whose code is in use and carries calls to that code, either
// straight to its entry point or through the plug-in's adapter. AcquirePlugin makes or reuses an
// access, CallPlugin uses it, ReleasePlugin lowers its count, and UnloadAccess later sends
// "Unload" and frees it. Accesses to code in one bundle share a file access record, which holds
// the open resource file and a use count. The lists and the current plug-in live in the global
// state g. The rest keeps the current resource file right around calls and offers these services
// as two suites.
QZAccess* FindAccess(QZPlugin* plugin) {
  for (QZAccess* a = g.firstAccess; a; a = a->next)
    if (a->plugin == plugin)
      return a;
  return nullptr;
}

// Moves an access already on the list to its head, so the plug-ins used last are found first by
// FindAccess. The count stays as it is, since nothing is added.
void MoveToFront(QZAccess* access) {
  if (g.firstAccess == access)
    return;
  // Walking pointers to links rather than records lets the head and the inner records be unlinked
  // by the same assignment.
  for (QZAccess** a = &g.firstAccess; *a; a = &(*a)->next)
    if (*a == access) {
      *a = access->next;
      break;
    }
  access->next = g.firstAccess;
  g.firstAccess = access;
}

void PushAccess(QZAccess* access) {
  access->next = g.firstAccess;
  g.firstAccess = access;
  ++g.accessCount;
}

// Takes the access off the list and lowers the count only if it was found. The record itself is
// not freed here; UnloadAccess does that next.
void UnlinkAccess(QZAccess* access) {
  for (QZAccess** a = &g.firstAccess; *a; a = &(*a)->next)
    if (*a == access) {
      *a = access->next;
      --g.accessCount;
      return;
    }
}

bool HostedByPartialAdapter(const QZPlugin* plugin) {
  return plugin->adapter && (plugin->adapter->flags & kAdapterNotFull);
}

// The started flag is tested first, so a started plug-in gets 1 even while the runtime shuts down.
// Only one that is not started sees the shutdown or disposal state; otherwise the state is 0.
int32_t AccessState(const QZPlugin* plugin) {
  if (plugin->flags & kStarted)
    return 1;
  if (g.state == kShuttingDown || g.state == kDisposing)
    return g.state;
  return 0;
}

/// The "QZ Access" message ("Reload" after loading, "Unload" before).
QZErr AccessMessage(QZAccess* access, QZWord selector, QZErr* result) {
  *result = 0;
  QZPlugin* plugin = access->plugin;
  // A plug-in that is already handling an access message, or is marked interface-busy, is refused,
  // so its own code cannot start a second Reload or Unload from inside the first.
  if (plugin->flags & (kAccessBusy | kInterfaceBusy))
    return kQZPluginBusy;
  plugin->flags |= kAccessBusy;
  QZAccessMessage m = {};
  m.state = AccessState(plugin);
  QZErr err = SetupMessageData(plugin, &m.d);
  if (err == 0) {
    // The notice is passed by address twice: the calling notification sees result 0, and the
    // returned notification sees the outcome filled in below. Only Reload is announced; Unload
    // goes out without notices.
    QZCallNotice notice{plugin, selector, 0};
    if (selector == g.words.reload)
      Notify(kQZNotifyCallingPlugin, &notice);
    err = CallPlugin(access, g.words.access, selector, &m, result);
    if (selector == g.words.reload) {
      // A failure to deliver the call takes precedence over the plug-in's own answer. For example,
      // err 0 with *result 5 reports 5, while a nonzero err is reported whatever *result holds.
      notice.result = err ? err : *result;
      Notify(kQZNotifyPluginCallReturned, &notice);
    }
    if (err == 0)
      EmptyMessageData(plugin, &m.d);
  }
  plugin->flags &= ~kAccessBusy;
  return err;
}

// Finds the record by bundle equality rather than by pointer, so two references to an equal bundle
// share one record. A hit is moved to the front of the list.
QZFileAccess* FindFileAccess(QZBundleRef bundle) {
  QZFileAccess* previous = nullptr;
  for (QZFileAccess* f = g.firstFileAccess; f; previous = f, f = f->next) {
    if (!BundleEqual(f->bundle, bundle))
      continue;
    // Without a previous record the match is already first, and relinking it would make it point
    // to itself.
    if (previous) {
      previous->next = f->next;
      f->next = g.firstFileAccess;
      g.firstFileAccess = f;
    }
    return f;
  }
  return nullptr;
}

/// The entry name held by 'mi32' (a length byte and the characters,
/// bounded by the property's data).
std::string EntryName(const PIProperty* mi32) {
  if (mi32->propertyLength < 1)
    return {};
  const unsigned char* data = QZ_PROPERTY_DATA(mi32);
  // The length byte is capped by the bytes that follow it. With propertyLength 4 and a length byte
  // of 9, n is min(9, 3) = 3; with propertyLength 8 and a length byte of 5, n is 5.
  const std::size_t n = std::min<std::size_t>(data[0], mi32->propertyLength - 1);
  return std::string(reinterpret_cast<const char*>(data + 1), n);
}

// Fills in the access's entry point. A host plug-in brings its own; otherwise the bundle's shared
// record is found or created and the function is looked up by name. On failure the use count may
// already be raised, and AcquirePlugin lowers it again through access->fileAccess.
QZErr LoadPluginCode(QZPlugin* plugin, QZAccess* access) {
  if (plugin->hostEntry) {
    access->entry = plugin->hostEntry;
    access->fileAccess = nullptr;
    return 0;
  }
  QZFileAccess* record = FindFileAccess(plugin->bundle);
  if (record == nullptr) {
    QZResourceFileRecord resources = {-1, nullptr};
    if (OpenBundleResources(plugin->bundle, &resources) != 0)
      return ReportError(kQZCantAcquirePlugin);
    if (QZErr err = AllocateRecord("an QZFileAccess", &record)) {
      CloseBundleResources(&resources);
      return err;
    }
    // The open file and the bundle reference taken by OpenBundleResources pass to the record here,
    // so the local copy must not be closed after this point.
    record->resources = resources;
    record->bundle = plugin->bundle;
    // This reference is separate from the one held in record->resources. CloseFileAccess gives
    // both back, one through CloseBundleResources and one directly.
    BundleRetain(record->bundle);
    record->next = g.firstFileAccess;
    g.firstFileAccess = record;
    ++g.fileAccessCount;
  }
  // Raised together with setting access->fileAccess, so that whoever drops the access can tell a
  // use was counted and take it back.
  ++record->useCount;
  access->fileAccess = record;
  const PIProperty* mi32 = OwnProperty(plugin, kQZPropEntryName);
  if (mi32 == nullptr)
    return kQZNotAQZPlugin;
  QZCallNotice notice{plugin, nullptr, 0};
  Notify(kQZNotifyCallingPlugin, &notice);
  void* entry = nullptr;
  // The names are tried in order: the one from the plug-in's property, then "PluginMain", then
  // "main". An empty name skips the first lookup.
  const std::string name = EntryName(mi32);
  if (!name.empty())
    entry = BundleFunction(record->bundle, name.c_str());
  if (entry == nullptr)
    entry = BundleFunction(record->bundle, "PluginMain");
  if (entry == nullptr)
    entry = BundleFunction(record->bundle, "main");
  notice.result = entry ? 0 : kQZCantAcquirePlugin;
  Notify(kQZNotifyPluginCallReturned, &notice);
  if (entry == nullptr) {
    BundleRelease(record->bundle);
    record->bundle = nullptr;
    return ReportError(kQZCantAcquirePlugin);
  }
  access->entry = reinterpret_cast<QZEntryProc>(entry);
  return 0;
}

// Chooses the resource file to make current while the plug-in runs: its bundle's file, then the
// one the host supplied for it, then the host program's own.
QZResourceFileRecord* ResourcesInUse(QZAccess* access) {
  if (access->fileAccess)
    return &access->fileAccess->resources;
  if (access->plugin->hostResourceFile)
    return access->plugin->hostResourceFile;
  return HostResourceFile();
}

} // namespace

bool IsBuiltInAdapterPlugin(const QZPlugin* plugin) {
  // Accepts the built-in adapter record itself or an adapter with the same name word. Words are
  // compared as pointers, not by characters. The answer decides whether calls go straight to the
  // entry point or through the adapter.
  return plugin->adapter != nullptr &&
         (plugin->adapter == g.builtInAdapter || plugin->adapter->name == g.words.ravelo2Adapter);
}

// Gives the caller one counted use of the plug-in's access. An existing access is reused without a
// new Reload; otherwise the code is loaded, directly or by the adapter, and told to reload. On
// failure *out stays null.
QZErr AcquirePlugin(QZPlugin* plugin, QZAccess** out) {
  QZAccess* dummy = nullptr;
  if (out == nullptr)
    out = &dummy;
  *out = nullptr;
  if (plugin == nullptr)
    return kQZBadParameter;
  if (HostedByPartialAdapter(plugin))
    return ReportError(kQZNotAQZPlugin);
  // Each further acquire adds one to the count, so two acquires need two releases before it is 0
  // again.
  if (QZAccess* a = FindAccess(plugin)) {
    MoveToFront(a);
    ++a->count;
    *out = a;
    return 0;
  }
  if (IsBuiltInAdapterPlugin(plugin)) {
    QZAccess* access = nullptr;
    if (QZErr err = AllocateRecord("an QZAccess", &access))
      return err;
    access->plugin = plugin;
    // The access is not yet on the list at this point, so a failed load can free it without
    // unlinking.
    if (QZErr err = LoadPluginCode(plugin, access)) {
      // The access is not kept, and its use of the bundle record ends.
      if (access->fileAccess)
        --access->fileAccess->useCount;
      FreeRecord(access);
      // Only failure to get at the code marks the plug-in broken; other errors, such as a missing
      // entry-name property, leave the flag alone.
      if (err == kQZCantAcquirePlugin)
        plugin->flags |= kBroken;
      return err;
    }
    access->count = 1;
    // The access goes on the list before Reload is sent, so a lookup made while the plug-in
    // handles that message finds it instead of loading the code again.
    PushAccess(access);
    QZErr result = 0;
    const QZErr err = AccessMessage(access, g.words.reload, &result);
    if (err != 0 || result != 0) {
      access->count = 0;
      if (result != 0)
        ReportError(result);
      if (result == kQZCantAcquirePlugin)
        plugin->flags |= kBroken;
      return err ? err : result;
    }
    *out = access;
    return 0;
  }
  QZAdapter* adapter = plugin->adapter;
  if (adapter == nullptr || adapter->plugin == nullptr)
    return ReportError(kQZCantAcquirePlugin);
  // For other adapters, loading takes two messages to the adapter's own plug-in: load the plug-in,
  // then pass Reload on to it. Each has two outcomes to check: err for delivery and result for the
  // answer.
  QZAdapterMessage load = {};
  load.adapter = adapter;
  load.plugin = plugin;
  QZErr result = 0;
  if (QZErr err = SendMessage(adapter->plugin, g.words.adapters, g.words.loadPlugin, &load, &result))
    return err;
  if (result)
    return result;
  // Reload is wrapped by hand because CallPlugin needs an access, and here one is made only after
  // both messages succeed.
  QZAccessMessage am = {};
  am.d.checkWord = uint32_t(kQZMessageCheck);
  am.d.self = plugin;
  am.d.globals = plugin->globals;
  am.d.basic = g.basic;
  QZAdapterMessage send = {};
  send.adapter = adapter;
  send.plugin = plugin;
  send.caller = g.words.access;
  send.selector = g.words.reload;
  send.message = &am;
  if (QZErr err = SendMessage(adapter->plugin, g.words.adapters, g.words.sendMessage, &send, &result))
    return err;
  // The plug-in may have replaced its globals while handling Reload, so they are taken back before
  // the answer is tested.
  plugin->globals = am.d.globals;
  if (result)
    return result;
  QZAccess* access = nullptr;
  if (QZErr err = AllocateRecord("an QZAccess", &access))
    return err;
  access->plugin = plugin;
  access->count = 1;
  PushAccess(access);
  *out = access;
  return 0;
}

// Only lowers the count. At 0 the access stays on the list with its code loaded, so a later
// acquire is cheap; UnloadAccess does the real unloading. One release too many reports
// kQZAlreadyReleased.
QZErr ReleasePlugin(QZAccess* access) {
  if (access == nullptr)
    return kQZBadParameter;
  if (access->count > 0) {
    --access->count;
    return 0;
  }
  return ReportError(kQZAlreadyReleased);
}

// Asks the host's own lookup first and falls back to the list when there is none or it returns an
// error. No use is counted, and a plug-in without an access gives null with return value 0.
QZErr GetPluginAccess(QZPlugin* plugin, QZAccess** out) {
  *out = nullptr;
  QZHostProcs& h = Host();
  if (h.getPluginAccess) {
    QZAccess* a = nullptr;
    if (h.getPluginAccess(plugin, &a) == 0) {
      *out = a;
      return 0;
    }
  }
  *out = FindAccess(plugin);
  return 0;
}

// Sends one message to the plug-in. The return value tells whether the call could be made, and
// *result holds the plug-in's own answer. A null result pointer is allowed.
QZErr CallPlugin(QZAccess* access, QZWord caller, QZWord selector, void* message, QZErr* result) {
  QZErr dummy = 0;
  if (result == nullptr)
    result = &dummy;
  *result = 0;
  if (access == nullptr)
    return kQZBadParameter;
  QZPlugin* plugin = access->plugin;
  // Calls can nest, so the previous plug-in is kept and put back on the way out. An early return
  // between the two would leave the wrong plug-in current.
  QZPlugin* previous = g.currentPlugin;
  g.currentPlugin = plugin;
  QZErr err = 0;
  if (IsBuiltInAdapterPlugin(plugin)) {
    // Here the host's file is made current before the current file is remembered, so the host's
    // file is what gets restored after the call. The strings are compared by content.
    if (StringsEqual(caller, "QZ Adapters") && StringsEqual(selector, "Dispose info"))
      UseResourceFile(HostResourceFile());
    // The plug-in's own file is current only while its entry point runs. A value of -1 means no
    // file was current, and then nothing is put back.
    const int16_t remembered = res::CurResFile();
    UseResourceFile(ResourcesInUse(access));
    if (access->entry)
      *result = access->entry(caller, selector, message);
    else
      err = kQZCantAcquirePlugin;
    if (remembered != -1) {
      QZResourceFileRecord back = {remembered, nullptr};
      UseResourceFile(&back);
    }
    access->lastUse = TickCount();
  } else {
    QZAdapter* adapter = plugin->adapter;
    if (adapter == nullptr || adapter->plugin == nullptr) {
      err = ReportError(kQZCantAcquirePlugin);
    } else {
      // The adapter gets the original caller, selector and message inside its own message and
      // passes them on. The plug-in's answer comes back through the same result pointer.
      QZAdapterMessage m = {};
      m.adapter = adapter;
      m.plugin = plugin;
      m.caller = caller;
      m.selector = selector;
      m.message = message;
      err = SendMessage(adapter->plugin, g.words.adapters, g.words.sendMessage, &m, result);
    }
  }
  g.currentPlugin = previous;
  return err;
}

// Sends Unload while the entry point is still set. If delivery fails or the plug-in answers with
// an error, the access stays on the list unchanged.
QZErr UnloadAccess(QZAccess* access) {
  QZPlugin* plugin = access->plugin;
  QZErr result = 0;
  if (QZErr err = AccessMessage(access, g.words.unload, &result))
    return err;
  if (result)
    return ReportError(result);
  if (IsBuiltInAdapterPlugin(plugin)) {
    access->entry = nullptr;
    if (plugin->hostEntry == nullptr && access->fileAccess)
      --access->fileAccess->useCount; // closed later by CloseUnusedFileAccesses
  } else {
    QZAdapter* adapter = plugin->adapter;
    if (adapter == nullptr || adapter->plugin == nullptr)
      return ReportError(kQZCantAcquirePlugin);
    QZAdapterMessage m = {};
    m.adapter = adapter;
    m.plugin = plugin;
    if (QZErr err = SendMessage(adapter->plugin, g.words.adapters, g.words.releasePlugin, &m, &result))
      return err;
    if (result)
      return result;
  }
  UnlinkAccess(access);
  return FreeRecord(access);
}

// Closes the resource file, unlinks the record and gives back its bundle reference, without
// looking at the use count. Callers decide whether the record may go.
QZErr CloseFileAccess(QZFileAccess* record) {
  CloseBundleResources(&record->resources);
  for (QZFileAccess** f = &g.firstFileAccess; *f; f = &(*f)->next)
    if (*f == record) {
      *f = record->next;
      --g.fileAccessCount;
      break;
    }
  BundleRelease(record->bundle);
  record->bundle = nullptr;
  return FreeRecord(record);
}

// Closes the records whose use count has fallen to 0 and reports how many. The first error ends
// the walk, with *count holding those closed so far.
QZErr CloseUnusedFileAccesses(int32_t* count) {
  int32_t dummy = 0;
  if (count == nullptr)
    count = &dummy;
  *count = 0;
  for (QZFileAccess* f = g.firstFileAccess; f;) {
    // Read before closing, because CloseFileAccess frees f.
    QZFileAccess* next = f->next;
    if (f->useCount == 0) {
      if (QZErr err = CloseFileAccess(f))
        return err;
      ++*count;
    }
    f = next;
  }
  return 0;
}

// Empties both lists without sending Unload. Accesses go first because they still point to file
// accesses to lower the use counts; after that every file access is closed, whatever its count.
void DropAccesses() {
  while (QZAccess* a = g.firstAccess) {
    g.firstAccess = a->next;
    --g.accessCount;
    if (a->fileAccess)
      --a->fileAccess->useCount;
    FreeRecord(a);
  }
  while (g.firstFileAccess)
    CloseFileAccess(g.firstFileAccess);
}

// Resource files -------------------------------------------------------------------------

QZErr OpenBundleResourceFile(QZBundleRef bundle, int16_t* refNum) {
  if (bundle == nullptr || refNum == nullptr)
    return kQZResBadParameter;
  *refNum = -1;
  const std::string key = BundleKey(bundle);
  // An image already open under the bundle's key is reused, so opening the same bundle twice gives
  // the same reference number.
  const int16_t open = res::FindOpenResImage(key);
  if (open != -1) {
    *refNum = open;
    return 0;
  }
  std::string bytes;
  const int found = BundleReadResources(bundle, bytes);
  if (found != res::kElfFound)
    return kQZResBadParameter; // no resource file in the bundle
  int16_t n = -1;
  if (int16_t err = res::OpenResImage(key, std::move(bytes), n))
    return err;
  *refNum = n;
  return 0;
}

// Opens the bundle's resource file for a record without changing which file is current for the
// caller. On success the record holds its own bundle reference, which CloseBundleResources
// releases; on failure it is left untouched.
QZErr OpenBundleResources(QZBundleRef bundle, QZResourceFileRecord* record) {
  const int16_t remembered = res::CurResFile();
  UseResourceFile(HostResourceFile());
  // Resource loading is off only while the file is opened. There is no return before it is
  // switched on again, and any new early exit here would have to keep that.
  res::SetResLoad(false);
  int16_t n = -1;
  QZErr err = OpenBundleResourceFile(bundle, &n);
  if (err == 0 && n == -1)
    err = kQZResFileNotFound;
  res::SetResLoad(true);
  if (err == 0) {
    record->refNum = n;
    record->bundle = bundle;
    BundleRetain(bundle);
  }
  if (remembered != -1)
    res::UseResFile(remembered);
  return err;
}

QZErr CloseBundleResources(QZResourceFileRecord* record) {
  if (record == nullptr)
    return kQZResBadParameter;
  // A record with no bundle or with number -1 owns no open file, so nothing is closed for it. The
  // record is reset to that state at the end.
  const bool closable = record->bundle != nullptr && record->refNum != -1;
  // If the file being closed is the current one, the host's file takes its place. Otherwise the
  // file that was current stays current.
  if (res::CurResFile() == record->refNum) {
    if (closable)
      res::CloseResFile(record->refNum);
    UseResourceFile(HostResourceFile());
  } else {
    const int16_t previous = res::CurResFile();
    if (closable)
      res::CloseResFile(record->refNum);
    if (previous != -1)
      res::UseResFile(previous);
  }
  BundleRelease(record->bundle);
  record->bundle = nullptr;
  record->refNum = -1;
  return 0;
}

// Makes the record's file current. If that fails, it tries the topmost open file and then the
// host's. It returns 0 on every path, so callers cannot learn from it which file was chosen; a
// null record changes nothing.
QZErr UseResourceFile(QZResourceFileRecord* record) {
  if (record == nullptr)
    return 0;
  res::UseResFile(record->refNum);
  if (res::ResError() == 0)
    return 0;
  int16_t top = -1;
  if (res::GetTopResourceFile(top) == 0 && top != -1) {
    res::UseResFile(top);
    if (res::ResError() == 0)
      return 0;
  }
  QZResourceFileRecord* host = HostResourceFile();
  // If the record is the host's own, its number has already been tried, so it is not tried again.
  if (host != record)
    res::UseResFile(host->refNum);
  return 0;
}

QZResourceFileRecord* HostResourceFile() {
  if (!g.hostResourcesOpened) {
    // Set before opening, so the work is tried once per process and later calls return the stored
    // record, whatever the outcome.
    g.hostResourcesOpened = true;
    QZBundleRef main = BundleMain();
    const std::string key = BundleKey(main);
    int16_t n = res::FindOpenResImage(key);
    if (n == -1) {
      std::string bytes;
      if (BundleReadResources(main, bytes) != res::kElfFound)
        bytes.clear(); // the program has no resources of its own: an empty image
      const int16_t previous = res::CurResFile();
      // If the bytes cannot be opened as an image, an empty one is opened under the same key. A
      // new string is passed because bytes has been moved from.
      if (res::OpenResImage(key, std::move(bytes), n) != 0)
        res::OpenResImage(key, std::string(), n);
      if (previous != -1)
        res::UseResFile(previous);
    }
    g.hostResources.refNum = n;
    g.hostResources.bundle = main; // kept for the process
  }
  return &g.hostResources;
}

// Suites -----------------------------------------------------------------------------------

namespace {

QZErr AcquirePluginProc(QZPlugin* plugin, QZAccess** out) {
  RuntimeEntry in;
  return AcquirePlugin(plugin, out);
}
QZErr ReleasePluginProc(QZAccess* access) {
  RuntimeEntry in;
  return ReleasePlugin(access);
}
QZErr GetPluginAccessProc(QZPlugin* plugin, QZAccess** out) {
  RuntimeEntry in;
  return GetPluginAccess(plugin, out);
}
// The comma expression stores the value and then yields 0 as the return code. These accessors do
// not check their pointers, so callers must pass valid ones.
QZErr GetAccessPlugin(QZAccess* a, QZPlugin** out) { return *out = a->plugin, 0; }
QZErr GetAccessEntry(QZAccess* a, QZEntryProc* out) { return *out = a->entry, 0; }
QZErr GetAccessCount(QZAccess* a, int32_t* out) { return *out = a->count, 0; }
QZErr GetAccessInfo(QZAccess* a, QZAccessInfo* info) {
  RuntimeEntry in;
  info->resourceFile = ResourcesInUse(a);
  info->accessData = a->plugin->accessData;
  info->lastUse = a->lastUse;
  return 0;
}
QZErr GetPluginAccessData(QZPlugin* p, void** out) { return *out = p->accessData, 0; }
// The data is kept on the plug-in record, not on the access, so it outlasts unloading and
// reloading the code.
QZErr SetPluginAccessData(QZPlugin* p, void* v) { return p->accessData = v, 0; }
QZErr CallPluginProc(QZAccess* access, QZWord caller, QZWord selector, void* message,
                     QZErr* result) {
  RuntimeEntry in;
  return CallPlugin(access, caller, selector, message, result);
}
QZErr GetCurrentPlugin(QZPlugin** out) { return *out = g.currentPlugin, 0; }
// CallPlugin puts the previous plug-in back when it returns, so a value set from inside a call
// lasts only until that call ends.
QZErr SetCurrentPlugin(QZPlugin* p) { return g.currentPlugin = p, 0; }

QZErr OpenPluginResourceFile(const QZPlatformFileSpecification* spec, int32_t flag,
                             QZResourceFileRecord* record) {
  RuntimeEntry in;
  if (record == nullptr)
    return kQZResBadParameter;
  // Reset before the arguments are checked, so after a failure the record says that no file is
  // open and can still be handed to the close function.
  record->refNum = -1;
  record->bundle = nullptr;
  if (flag != 1 || spec == nullptr)
    return kQZResBadParameter;
  plat::fs::Ref ref;
  if (int16_t err = RefFromSpec(*spec, ref))
    return err;
  QZBundleRef bundle = BundleCreate(ref.path);
  if (bundle == nullptr)
    return kQZResBundleNotOpened;
  const QZErr err = OpenBundleResources(bundle, record);
  // Gives back the reference from BundleCreate. After a successful open the record holds its own,
  // so the bundle stays alive.
  BundleRelease(bundle);
  return err;
}
QZErr ClosePluginResourceFile(QZResourceFileRecord* record) {
  RuntimeEntry in;
  CloseBundleResources(record);
  return 0;
}
// Returns the number and also stores it if a record is given. The record's bundle field is not
// touched, so the record does not come to own the file.
int32_t GetCurrentResourceFile(QZResourceFileRecord* record) {
  const int16_t n = res::CurResFile();
  if (record)
    record->refNum = n;
  return n;
}
QZErr UseResourceFileProc(QZResourceFileRecord* record) {
  RuntimeEntry in;
  return UseResourceFile(record);
}

} // namespace

// Members are filled by position, so the order must match the suite's declaration, which plug-ins
// call through.
const QZAccessSuite kAccessSuite = {AcquirePluginProc,  ReleasePluginProc,   GetPluginAccessProc,
                                    GetAccessPlugin,    GetAccessEntry,      GetAccessCount,
                                    GetAccessInfo,      GetPluginAccessData, SetPluginAccessData,
                                    CallPluginProc,     GetCurrentPlugin,    SetCurrentPlugin};

const QZMacResourceChainSuite kResourceChainSuite = {OpenPluginResourceFile, ClosePluginResourceFile,
                                                     GetCurrentResourceFile, UseResourceFileProc};

} // namespace Velmira::qz
