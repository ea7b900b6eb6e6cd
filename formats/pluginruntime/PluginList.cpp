//===- formats/pluginruntime/PluginList.cpp - Plug-in records and the list -===//
#include "formats/pluginruntime/RuntimeInternal.h"

#include "formats/pluginruntime/QZBundle.h"
#include "formats/pluginruntime/QZFileSpecs.h"
#include "platform/res/PlatRes.h"

namespace Velmira::qz {

namespace {

// Builds and keeps the list of plug-in records, each tying a bundle to its adapter, properties,
// name and flags. Records come from FindPluginsInFiles, which scans the known files, or from the
// host through AddPlugin and QZAddHostPlugin; all of these go through AddPluginWithBundle. That
// function puts the record at the front of the list and raises the change counter that iterators
// check. A null list stands for the global one in most calls that take a list. The suite at the
// end gives access to the list and to the fields of a record.
QZPluginList* PluginListListOr(QZPluginList* list) { return list ? list : g.plugins; }

/// Whether a chain holds 'TOVK' 'kind' 'QZEA'.
bool ChainIsQZEA(QZPropertyList* chain) {
  QZProperty* p = nullptr;
  // The pointer starts as null and is tested afterwards, so a chain without a kind property simply
  // does not match.
  FindProperty(chain, kQZVendorTovik, kQZPropKind, 0, &p);
  return p && FirstDataWord(p->data) == uint32_t(kQZKindQZEA);
}

// Looks for the same kind property as ChainIsQZEA, but in the packed resource data, before a chain
// is built. The data must already have been through SwapPiPL, since its fields are read directly.
bool PiPLIsQZEA(const PIPropertyList* pipl, std::size_t size) {
  if (pipl->version != 0)
    return false;
  const auto* base = reinterpret_cast<const unsigned char*>(pipl);
  std::size_t at = sizeof(PIPropertyList);
  for (int32_t i = 0; i < pipl->count && size - at >= 16; ++i) {
    const auto* p = reinterpret_cast<const PIProperty*>(base + at);
    if (p->vendorID == uint32_t(kQZVendorTovik) && p->propertyKey == uint32_t(kQZPropKind) &&
        FirstDataWord(p) == uint32_t(kQZKindQZEA))
      return true;
    // Properties vary in length, so the next one is found from the length of this one. The count
    // and the remaining size both bound the walk.
    at += QZ_PROPERTY_SIZE(p->propertyLength);
  }
  return false;
}

} // namespace

// Looks only in the plug-in's own chain, for the Tovik vendor and ID 0, and returns null if the
// key is absent. Unlike FindPluginProperty it sends no messages. The result points into the chain
// and is valid only as long as the chain is.
const PIProperty* OwnProperty(QZPlugin* plugin, uint32_t key) {
  QZProperty* p = nullptr;
  FindProperty(plugin->chain, kQZVendorTovik, key, 0, &p);
  return p ? p->data : nullptr;
}

QZErr AllocatePluginList(QZStringPool* pool, QZPluginList** out) {
  *out = nullptr;
  if (QZErr err = AllocateRecord("an QZPluginList", out))
    return err;
  (*out)->pool = pool ? pool : g.pool;
  return 0;
}

// Frees each record with its chain and its bundle reference, then the list. A null list is
// accepted. The first error stops the work, with the records not yet reached still on the list.
QZErr FreePluginList(QZPluginList* list) {
  if (list == nullptr)
    return 0;
  while (QZPlugin* p = list->first) {
    // The record is taken off the list before its parts are freed, so the list does not point to
    // one that is half gone.
    list->first = p->next;
    --list->count;
    if (QZErr err = FreePropertyList(p->chain))
      return err;
    p->chain = nullptr;
    BundleRelease(p->bundle);
    p->bundle = nullptr;
    if (QZErr err = FreeRecord(p))
      return err;
  }
  return FreeRecord(list);
}

// Stores the name as a word from the global pool, whichever pool the list uses, because
// GetNamedPlugin compares words from that pool by pointer. A null name or a failed interning
// leaves the plug-in unnamed, and the return value is still 0.
QZErr SetPluginName(QZPlugin* plugin, const char* name) {
  QZWord word = nullptr;
  if (name == nullptr || Intern(g.pool, name, &word) != 0)
    word = nullptr;
  plugin->name = word;
  return 0;
}

// Creates a record for a bundle and links it only after every step that can fail has succeeded, so
// the error paths just free what was allocated. The adapter must already be registered under the
// given name. pipl may be null, and then the chain starts empty and the name unset.
QZErr AddPluginWithBundle(QZPluginList* list, QZBundleRef bundle, const PIPropertyList* pipl,
                          const char* adapterName, void* adapterInfo, QZPlugin** out) {
  *out = nullptr;
  list = PluginListListOr(list);
  if (list == nullptr)
    return kQZBadParameter;
  QZAdapter* adapter = nullptr;
  if (QZErr err = FindAdapter(g.adapters, adapterName, &adapter))
    return err;
  if (adapter == nullptr)
    return ReportError(kQZAdapterNotFound);
  QZPlugin* plugin = nullptr;
  if (QZErr err = AllocateRecord("an QZPlugin", &plugin))
    return err;
  if (QZErr err = AllocatePropertyList(&plugin->chain)) {
    FreeRecord(plugin);
    return err;
  }
  if (pipl) {
    if (QZErr err = AddPiPLProperties(plugin->chain, pipl, nullptr, 1)) {
      FreePropertyList(plugin->chain);
      FreeRecord(plugin);
      return err;
    }
    const PIProperty* name = OwnProperty(plugin, kQZPropPluginName);
    SetPluginName(plugin, name ? PropertyString(name).c_str() : nullptr);
  }
  plugin->bundle = bundle;
  // The record takes its own reference, released in FreePluginList; the caller keeps its own.
  BundleRetain(bundle);
  plugin->adapter = adapter;
  plugin->adapterInfo = adapterInfo;
  // New records go to the front, so plug-ins added as A, B, C are listed as C, B, A.
  plugin->next = list->first;
  list->first = plugin;
  ++list->count;
  // Makes iterators created before this point fail in NextPlugin.
  ++list->changes;
  *out = plugin;
  return 0;
}

namespace {

// Works out the bundle from a file specification and adds the plug-in. A null specification means
// the host program's own bundle, which is how QZAddHostPlugin uses it.
QZErr AddPlugin(QZPluginList* list, const QZPlatformFileSpecification* spec,
                const PIPropertyList* pipl, const char* adapterName, void* adapterInfo,
                QZPlugin** out) {
  RuntimeEntry in;
  QZPlugin* dummy = nullptr;
  if (out == nullptr)
    out = &dummy;
  *out = nullptr;
  QZBundleRef bundle = nullptr;
  if (spec == nullptr) {
    bundle = BundleMain();
  } else {
    plat::fs::Ref ref;
    // A specification that cannot be resolved leaves the bundle null, so it ends in the same
    // not-found error as a bundle that cannot be created.
    if (RefFromSpec(*spec, ref) == 0)
      bundle = BundleCreate(ref.path);
  }
  if (bundle == nullptr)
    return kQZPluginNotFound;
  const QZErr err = AddPluginWithBundle(list, bundle, pipl, adapterName, adapterInfo, out);
  BundleRelease(bundle);
  return err;
}

} // namespace

// Adds a plug-in whose code is a function in the host itself, then asks it for its exports
// property and stores the answer in its chain. Without a resource file of its own, the plug-in
// runs with the host's.
extern "C" QZErr QZAddHostPlugin(QZPluginList* list, QZEntryProc entry,
                                 QZResourceFileRecord* resourceFile, const char* adapterName,
                                 void* adapterInfo, QZPlugin** out, const char* name) {
  RuntimeEntry in;
  QZPlugin* dummy = nullptr;
  if (out == nullptr)
    out = &dummy;
  if (QZErr err = AddPlugin(list, nullptr, nullptr, adapterName, adapterInfo, out))
    return err;
  QZPlugin* plugin = *out;
  if (name)
    SetPluginName(plugin, name);
  // LoadPluginCode takes this entry in place of a lookup in the bundle, so it has to be set before
  // the first message is sent to the plug-in.
  plugin->hostEntry = entry;
  plugin->hostResourceFile = resourceFile;
  QZPropertiesMessage m = {};
  m.vendorID = kQZVendorTovik;
  m.propertyKey = kQZPropExports;
  QZErr result = 0;
  if (QZErr err = SendMessage(plugin, g.words.properties, g.words.acquire, &m, &result))
    return err;
  // A nonzero result means the plug-in offered no exports property, and nothing is added.
  if (result == 0)
    if (QZErr err = AddProperty(plugin->chain, kQZVendorTovik, kQZPropExports, 0, m.property,
                                m.refCon, m.cacheable, nullptr))
      return err;
  // The same message goes back with the release selector, so the plug-in sees the property and
  // refCon it handed out. This comes after AddProperty, which still needs them.
  return SendMessage(plugin, g.words.properties, g.words.release, &m, &result);
}

// Searches the plug-in's chain first and asks its adapter only if nothing is found there. A
// property that does not exist is not an error: the function returns 0 with *out null, so callers
// must test the pointer.
QZErr FindPluginProperty(QZPlugin* plugin, uint32_t vendor, uint32_t key, uint32_t id,
                         const PIProperty** out) {
  *out = nullptr;
  QZProperty* found = nullptr;
  FindProperty(plugin->chain, vendor, key, id, &found);
  if (found) {
    *out = found->data;
    return 0;
  }
  // The adapter is asked only if the plug-in declares that it accepts property messages, or if it
  // is a host plug-in, which may have no such declaration in its chain.
  const bool asks = (FirstDataByte(OwnProperty(plugin, kQZPropAcceptsMessages)) &
                     kQZAcceptsPropertyMessages) != 0;
  if (!asks && plugin->hostEntry == nullptr)
    return 0;
  if (plugin->adapter == nullptr || plugin->adapter->plugin == nullptr)
    return 0;
  QZAdapterMessage m = {};
  m.adapter = plugin->adapter;
  m.plugin = plugin;
  m.vendorID = vendor;
  m.propertyKey = key;
  m.propertyID = id;
  QZErr result = 0;
  if (QZErr err = SendMessage(plugin->adapter->plugin, g.words.adapters, g.words.findProperty, &m,
                              &result))
    return err;
  *out = m.property;
  return 0;
}

// Goes from the bundle to its path, then to a file reference, then to the specification. The
// output is cleared first, so after a not-found error it holds an empty specification.
QZErr GetPluginFileSpecification(QZPlugin* plugin, QZPlatformFileSpecification* spec) {
  *spec = QZPlatformFileSpecification();
  if (plugin->bundle == nullptr || BundlePath(plugin->bundle).empty())
    return kQZPluginNotFound;
  plat::fs::Ref ref;
  if (plat::fs::MakeRef(BundlePath(plugin->bundle).c_str(), ref, nullptr) != 0)
    return kQZPluginNotFound;
  return SpecFromRef(ref, *spec);
}

// Reading the flag clears it, so a second call straight after the first gives 0.
QZErr GetPluginListChanged(QZPluginList* list, QZBool* changed) {
  list = PluginListListOr(list);
  *changed = list->changed;
  list->changed = 0;
  return 0;
}

// Turns scanned files into plug-in records in one of two ways. A file with a bundle but no
// property chain has its PiPL resources read; a file with a real chain is judged by that chain.
// Files that fail a test are passed over and the scan goes on. The caller's current resource file
// is restored at the end.
QZErr FindPluginsInFiles() {
  const int16_t remembered = plat::res::CurResFile();
  QZHostProcs& h = Host();
  for (QZFile* file = g.files ? g.files->first : nullptr; file; file = file->next) {
    // Files the host filters out are skipped, and so are those already marked as plug-ins, so
    // scanning again does not add them twice.
    if (h.filterItem(kQZFilterFindPlugin, file) || file->isPlugin)
      continue;
    if (file->bundle && file->chain == nullptr) {
      // Loading is off only while the file is opened. It must be on again before the loop below,
      // which reads the resource data.
      plat::res::SetResLoad(false);
      int16_t refNum = -1;
      const QZErr opened = OpenBundleResourceFile(file->bundle, &refNum);
      plat::res::SetResLoad(true);
      if (opened != 0 || refNum == -1)
        continue;
      // The two calls that follow look only in the current resource file, so the bundle's file has
      // to be made current first.
      plat::res::UseResFile(refNum);
      const int16_t count = plat::res::Count1Resources(uint32_t(kQZResourcePiPL));
      // Resource indexes start at 1 and include the last one. One file may hold several PiPLs, and
      // each that qualifies becomes a plug-in of its own with the same bundle.
      for (int16_t i = 1; i <= count; ++i) {
        plat::Handle r = plat::res::Get1IndResource(uint32_t(kQZResourcePiPL), i);
        const std::size_t size = plat::GetHandleSize(r);
        if (r == nullptr || size == 0) {
          plat::res::ReleaseResource(r);
          break;
        }
        // A damaged PiPL is passed over; the others of the file still count.
        if (SwapPiPL(*r, size)) {
          const auto* pipl = reinterpret_cast<const PIPropertyList*>(*r);
          QZPlugin* plugin = nullptr;
          // The kind is checked before the record is created, so PiPLs of other kinds leave the
          // list untouched.
          if (PiPLIsQZEA(pipl, size) &&
              AddPluginWithBundle(g.plugins, file->bundle, pipl, "Ravelo 2 Adapter", nullptr,
                                  &plugin) == 0) {
            file->isPlugin = 1;
            Notify(kQZNotifyPluginAdded, plugin);
          }
        }
        plat::res::ReleaseResource(r);
      }
      if (count <= 0)
        plat::res::CloseResFile(refNum);
    } else if (file->bundle && IsRealChain(file->chain)) {
      QZProperty* ivrs = nullptr;
      FindProperty(file->chain, kQZVendorTovik, kQZPropInterfaceVersion, 0, &ivrs);
      // Three conditions must hold: the QZEA kind, an interface version property, and a first data
      // word of 2 in that property. The null test comes before the data is read.
      if (!ChainIsQZEA(file->chain) || ivrs == nullptr || FirstDataWord(ivrs->data) != 2)
        continue;
      QZPlugin* plugin = nullptr;
      if (AddPluginWithBundle(g.plugins, file->bundle, nullptr, "Ravelo 2 Adapter", nullptr,
                              &plugin) != 0)
        continue;
      file->isPlugin = 1;
      // AddPluginWithBundle was given no PiPL, so this chain is empty. It is freed before the
      // pointer is replaced by the file's chain.
      FreePropertyList(plugin->chain);
      plugin->chain = file->chain;
      QZProperty* name = nullptr;
      FindProperty(plugin->chain, kQZVendorTovik, kQZPropPluginName, 0, &name);
      // The name is set here because AddPluginWithBundle sets one only from a PiPL.
      if (name)
        SetPluginName(plugin, PropertyString(name->data).c_str());
      // Sent last, so listeners see the record with its chain and name in place.
      Notify(kQZNotifyPluginAdded, plugin);
    }
  }
  if (remembered != -1)
    plat::res::UseResFile(remembered);
  return 0;
}

namespace {

QZErr AllocatePluginListProc(QZStringPool* pool, QZPluginList** out) {
  RuntimeEntry in;
  return AllocatePluginList(pool, out);
}
QZErr FreePluginListProc(QZPluginList* list) {
  RuntimeEntry in;
  return FreePluginList(list);
}
// Creates an iterator placed before the first record. It notes the list's change counter, and
// NextPlugin refuses to go on once that differs.
QZErr NewPluginListIterator(QZPluginList* list, QZPluginListIterator** out) {
  RuntimeEntry in;
  *out = nullptr;
  list = PluginListListOr(list);
  if (list == nullptr)
    return kQZBadParameter;
  if (QZErr err = AllocateRecord("an QZPluginListIterator", out))
    return err;
  (*out)->list = list;
  (*out)->changes = list->changes;
  return 0;
}
// Steps to the next record and gives null at the end, still with return value 0. A further call
// after that starts again at the first record, so callers should stop at null.
QZErr NextPlugin(QZPluginListIterator* it, QZPlugin** out) {
  *out = nullptr;
  // If the iterator was made at counter 3 and a plug-in was added since, the list is at 4 and the
  // call fails with *out null. The caller needs a new iterator.
  if (it->changes != it->list->changes)
    return ReportError(kQZBadPluginListIterator);
  it->current = it->current ? it->current->next : it->list->first;
  *out = it->current;
  return 0;
}
QZErr DeletePluginListIterator(QZPluginListIterator* it) {
  RuntimeEntry in;
  return FreeRecord(it);
}
QZErr GetPluginHostEntry(QZPlugin* p, QZEntryProc* out) { return *out = p->hostEntry, 0; }
QZErr GetPluginFileSpecificationProc(QZPlugin* p, QZPlatformFileSpecification* spec) {
  RuntimeEntry in;
  return GetPluginFileSpecification(p, spec);
}
// Hands out the record's own chain, not a copy; it is freed together with the plug-in list.
QZErr GetPluginPropertyList(QZPlugin* p, QZPropertyList** out) { return *out = p->chain, 0; }
QZErr GetPluginGlobals(QZPlugin* p, void** out) { return *out = p->globals, 0; }
QZErr SetPluginGlobals(QZPlugin* p, void* v) { return p->globals = v, 0; }
// Reduces the flag to 1 or 0, whichever bit it occupies.
QZErr GetFlag(QZPlugin* p, uint32_t flag, int32_t* out) { return *out = (p->flags & flag) ? 1 : 0, 0; }
// Only the lowest bit of v counts: 1 and 3 set the flag, 0 and 2 clear it. Other flags in the same
// field are kept.
QZErr SetFlag(QZPlugin* p, uint32_t flag, int32_t v) {
  if (v & 1)
    p->flags |= flag;
  else
    p->flags &= ~flag;
  return 0;
}
QZErr GetPluginStarted(QZPlugin* p, int32_t* out) { return GetFlag(p, kStarted, out); }
QZErr SetPluginStarted(QZPlugin* p, int32_t v) { return SetFlag(p, kStarted, v); }
QZErr GetPluginSkipShutdown(QZPlugin* p, int32_t* out) { return GetFlag(p, kSkipShutdown, out); }
QZErr SetPluginSkipShutdown(QZPlugin* p, int32_t v) { return SetFlag(p, kSkipShutdown, v); }
// AcquirePlugin also sets this flag, when the plug-in's code cannot be acquired.
QZErr GetPluginBroken(QZPlugin* p, int32_t* out) { return GetFlag(p, kBroken, out); }
QZErr SetPluginBroken(QZPlugin* p, int32_t v) { return SetFlag(p, kBroken, v); }
QZErr GetPluginAdapter(QZPlugin* p, QZAdapter** out) { return *out = p->adapter, 0; }
QZErr GetPluginAdapterInfo(QZPlugin* p, void** out) { return *out = p->adapterInfo, 0; }
QZErr SetPluginAdapterInfo(QZPlugin* p, void* v) { return p->adapterInfo = v, 0; }
QZErr FindPluginPropertyProc(QZPlugin* p, uint32_t vendor, uint32_t key, uint32_t id,
                             const PIProperty** out) {
  RuntimeEntry in;
  return FindPluginProperty(p, vendor, key, id, out);
}
QZErr GetPluginName(QZPlugin* p, QZWord* out) {
  if (out)
    *out = p->name;
  return 0;
}
QZErr SetPluginNameProc(QZPlugin* p, const char* name) {
  RuntimeEntry in;
  return SetPluginName(p, name);
}
// Looks in the global list only. The name is interned first, so the comparison is between
// pointers. If two plug-ins share a name, the one added later is found, since new records go to
// the front.
QZErr GetNamedPlugin(const char* name, QZPlugin** out) {
  RuntimeEntry in;
  *out = nullptr;
  QZWord word = nullptr;
  if (QZErr err = Intern(g.pool, name, &word))
    return err;
  for (QZPlugin* p = g.plugins ? g.plugins->first : nullptr; p; p = p->next)
    if (word && p->name == word) {
      *out = p;
      return 0;
    }
  return kQZPluginNotFound;
}
QZErr SetPluginPropertyList(QZPlugin* p, QZFile* file) {
  RuntimeEntry in;
  FreePropertyList(p->chain);
  p->chain = IsRealChain(file->chain) ? file->chain : nullptr;
  return 0;
}
QZErr GetPluginData(QZPlugin* p, void** out) { return *out = p->pluginData, 0; }
QZErr SetPluginData(QZPlugin* p, void* v) { return p->pluginData = v, 0; }

} // namespace

// Filled by position, so the order must match the suite's declaration. The entries that do more
// than read or set a field are mostly wrappers that create a RuntimeEntry before calling the
// function of similar name.
const QZPluginsSuite kPluginsSuite = {
    AllocatePluginListProc, FreePluginListProc,     AddPlugin,
    NewPluginListIterator,  NextPlugin,             DeletePluginListIterator,
    GetPluginListChanged,   GetPluginHostEntry,     GetPluginFileSpecificationProc,
    GetPluginPropertyList,  GetPluginGlobals,       SetPluginGlobals,
    GetPluginStarted,       SetPluginStarted,       GetPluginSkipShutdown,
    SetPluginSkipShutdown,  GetPluginBroken,        SetPluginBroken,
    GetPluginAdapter,       GetPluginAdapterInfo,   SetPluginAdapterInfo,
    FindPluginPropertyProc, GetPluginName,          SetPluginNameProc,
    GetNamedPlugin,         SetPluginPropertyList,  GetPluginData,
    SetPluginData};

} // namespace Velmira::qz
