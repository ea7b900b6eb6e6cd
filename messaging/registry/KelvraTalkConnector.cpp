//===- messaging/registry/KelvraTalkConnector.cpp -------------------------===//
#include "messaging/core/KelvraTalkConnector.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

#include "messaging/core/Launch.h"
#include "messaging/core/PlatformServices.h"
#include "messaging/core/Specifier.h"
#include "messaging/registry/ZRNConnector.h"

namespace NbObjects {
namespace {

using Specifier = KelvraTalk::Specifier;

constexpr const char* kKeyNames[20] = {
    "/tovik/kelvratalk/", "/tovik/kelvratalk/groups/", "Group", "Specifier", "Path", "WindowClassName",
    "DisplayName", "BundleIdentifier", "KelvraTalkVersion", "AllowMultipleInstances", "IsShellTool",
    "MessageAuthentication", "MessageDigest", "SupportsCXTK", "ExecutableBasename", "ExecutableExtensionMac",
    "OMVDictionary", "DeveloperInstallPath", "RedirectTo", "ExecutablePath"};

/// Programs of the suite the scan of running programs looks for.
constexpr const char* kKnownApps[] = {"kelvra-4.0", "tessaline-12.0", "tessaline-11.0", "fennic-13.0",
                                      "cxtoolkit-3.0", "cxtoolkit#thread"};

std::atomic<KelvraTalkConnector::Launcher> gLauncher{nullptr};

std::mutex gConnectorLock;
KelvraTalkConnector* gConnector = nullptr;
bool gConnectorDeleted = false;

/// The last component of path after its last "/", without the text from
/// its last full stop on; empty when path holds no "/".
SoString LeafName(const SoString& path) {
  const char* slash = std::strrchr(path.data, '/');
  if (slash == nullptr)
    return SoString();
  SoString leaf(slash + 1);
  if (const char* dot = std::strrchr(leaf.data, '.'))
    leaf.truncate(static_cast<int>(dot - leaf.data));
  return leaf;
}

SoString WithoutInstance(const SoString& specifier) {
  return Specifier::build(Specifier::getName(specifier.data), SoString(), Specifier::getVersion(specifier.data),
                          Specifier::getLocale(specifier.data), Specifier::getTag(specifier.data));
}

} // namespace

// Records -------------------------------------------------------------------------

bool KTConnectorAppInfo::equals(const KTConnectorAppInfo& o) const {
  return specifier == o.specifier && path == o.path && windowClassName == o.windowClassName &&
         bundleIdentifier == o.bundleIdentifier && displayName == o.displayName && version == o.version &&
         allowMultipleInstances == o.allowMultipleInstances && isShellTool == o.isShellTool &&
         supportsCXTK == o.supportsCXTK && messageAuthentication == o.messageAuthentication &&
         messageDigest == o.messageDigest && executableBasename == o.executableBasename &&
         executableExtension == o.executableExtension && omvDictionary == o.omvDictionary &&
         developerInstallPath == o.developerInstallPath && redirectTo == o.redirectTo;
}

KTConnectorAppInfoList::~KTConnectorAppInfoList() { clear(); }

void KTConnectorAppInfoList::clear() {
  ObjectLock hold(*this);
  while (KTConnectorAppInfo* record = items.removeAt(items.count - 1))
    delete record;
}

int KTConnectorAppInfoList::count() const {
  ObjectLock hold(*this);
  return items.count;
}

bool KTConnectorAppInfoList::copyAt(int index, KTConnectorAppInfo& out) const {
  ObjectLock hold(*this);
  const KTConnectorAppInfo* record = items.at(index);
  if (record)
    out = *record;
  return record != nullptr;
}

bool KTConnectorAppInfoList::copyOf(const SoString& specifier, KTConnectorAppInfo& out) const {
  ObjectLock hold(*this);
  for (int i = 0; i < items.count; ++i)
    if (items[i]->specifier == specifier) {
      out = *items[i];
      return true;
    }
  return false;
}

bool KTConnectorAppInfoList::setProcessId(const SoString& specifier, int32_t processId) {
  ObjectLock hold(*this);
  for (int i = 0; i < items.count; ++i)
    if (items[i]->specifier == specifier) {
      items[i]->processId = processId;
      return true;
    }
  return false;
}

bool KTConnectorAppInfoList::containsEqual(const KTConnectorAppInfo& record) const {
  ObjectLock hold(*this);
  for (int i = 0; i < items.count; ++i)
    if (items[i]->equals(record))
      return true;
  return false;
}

bool KTConnectorAppInfoList::add(KTConnectorAppInfo* record) {
  ObjectLock hold(*this);
  if (containsEqual(*record)) {
    delete record;
    return false;
  }
  items.append(record);
  return true;
}

void KTConnectorAppInfoList::setPath(int index, const SoString& path) {
  ObjectLock hold(*this);
  if (KTConnectorAppInfo* record = items.at(index))
    record->path = path;
}

// Connector ---------------------------------------------------------------------------

void KelvraTalkConnector::setLauncher(Launcher launcher) { gLauncher = launcher; }

KelvraTalkConnector::KelvraTalkConnector(const SoString& own) : ownSpecifier(own) {
  for (int i = 0; i < 20; ++i)
    keyNames[i].assign(kKeyNames[i]);
}

KelvraTalkConnector::~KelvraTalkConnector() { deleteLists(); }

void KelvraTalkConnector::deleteLists() {
  ObjectLock hold(*this);
  if (groups) {
    while (SoString* entry = groups->removeAt(groups->count - 1))
      delete entry;
    delete groups;
    groups = nullptr;
  }
  delete appInfos;
  appInfos = nullptr;
  loaded = 0;
}

KTConnectorAppInfoList* KelvraTalkConnector::ensureLoaded() {
  ObjectLock hold(*this);
  if (appInfos == nullptr) {
    deleteLists();
    appInfos = new KTConnectorAppInfoList;
    groups = new SoVector<SoString>;
    loaded = buildLists(*appInfos, *groups);
  }
  return loaded ? appInfos : nullptr;
}

bool KelvraTalkConnector::findRecord(const SoString& specifier, KTConnectorAppInfo& out) {
  KTConnectorAppInfoList* list = ensureLoaded();
  if (list == nullptr || specifier.length == 0)
    return false;
  if (list->copyOf(specifier, out))
    return true;
  const SoString bare = WithoutInstance(specifier);
  return !(bare == specifier) && list->copyOf(bare, out);
}

bool KelvraTalkConnector::isAvailable() {
  ObjectLock hold(*this);
  return ensureLoaded() != nullptr;
}

int KelvraTalkConnector::getTargetCount() {
  ObjectLock hold(*this);
  KTConnectorAppInfoList* list = ensureLoaded();
  return list ? list->count() : 0;
}

SoString KelvraTalkConnector::getTarget(int index) {
  if (index == -1)
    return ownSpecifier;
  ObjectLock hold(*this);
  KTConnectorAppInfo record;
  KTConnectorAppInfoList* list = ensureLoaded();
  return list && list->copyAt(index, record) ? record.specifier : SoString();
}

SoString KelvraTalkConnector::getDisplayName(const SoString& name, const SoString& version, const SoString& locale) {
  SoString text(name);
  if (version.length) {
    text += '-';
    text += version;
  }
  if (locale.length) {
    text += '-';
    text += locale.toLower();
  }
  const Specifier specifier(text.data, true);
  ObjectLock hold(*this);
  KTConnectorAppInfo record;
  if (!findRecord(specifier, record))
    return SoString();
  return record.displayName.length ? record.displayName : LeafName(record.path);
}

void KelvraTalkConnector::bringToFront(const SoString& target) {
  const Specifier specifier(target.data, true);
  KTConnectorAppInfo record;
  if (specifier.length && findRecord(specifier, record))
    bringApplicationToFront(record.path.data, 3);
}

SoString KelvraTalkConnector::getAppPath(const SoString& target) {
  Specifier specifier(target.data);
  if (specifier.getTag().length)
    specifier.setTag("");
  ObjectLock hold(*this);
  KTConnectorAppInfo record;
  return findRecord(specifier, record) ? record.path : SoString();
}

bool KelvraTalkConnector::supportsCXTK(const SoString& target) {
  const Specifier specifier(target.data, true);
  if (getAppPath(specifier).length == 0)
    return false;
  KTConnectorAppInfo record;
  return findRecord(specifier, record) && record.supportsCXTK;
}

#define KT_FIELD_GETTER(Type, Name, Field, Default)                                                          \
  Type KelvraTalkConnector::Name(const SoString& specifier) {                                                \
    ObjectLock hold(*this);                                                                                  \
    KTConnectorAppInfo record;                                                                               \
    return findRecord(specifier, record) ? Type(record.Field) : Type(Default);                               \
  }

KT_FIELD_GETTER(bool, getIsShellTool, isShellTool, false)
KT_FIELD_GETTER(bool, getMessageAuthentication, messageAuthentication, true)
KT_FIELD_GETTER(bool, getMessageDigest, messageDigest, true)
KT_FIELD_GETTER(SoString, getBundleIdentifier, bundleIdentifier, "")
KT_FIELD_GETTER(SoString, getExecutableBasename, executableBasename, "")
KT_FIELD_GETTER(SoString, getExecutableExtension, executableExtension, "")
KT_FIELD_GETTER(SoString, getDeveloperInstallPath, developerInstallPath, "")
KT_FIELD_GETTER(SoString, getRedirectTo, redirectTo, "")
KT_FIELD_GETTER(int, getProcessId, processId, 0)
#undef KT_FIELD_GETTER

SoString KelvraTalkConnector::getOMVDictionaryType(const SoString& specifier) {
  ObjectLock hold(*this);
  KTConnectorAppInfo record;
  if (!findRecord(specifier, record))
    return SoString();
  return record.omvDictionary.length ? record.omvDictionary : SoString("none");
}

bool KelvraTalkConnector::setProcessId(const SoString& specifier, int32_t processId) {
  ObjectLock hold(*this);
  KTConnectorAppInfoList* list = ensureLoaded();
  return list && list->setProcessId(specifier, processId);
}

bool KelvraTalkConnector::launch(const SoString& specifier, const SoString& arguments, bool foreground) {
  KTConnectorAppInfo record;
  {
    ObjectLock hold(*this);
    if (!findRecord(specifier, record) || record.path.length == 0)
      return false;
  }
  SoString path = record.path;
  SoString developer(path.data);
  if (const char* slash = std::strrchr(developer.data, '/'))
    developer.truncate(static_cast<int>(slash - developer.data) + 1);
  else
    developer.assign("");
  developer += "DeveloperApp";
  if (pathExists(developer.data)) {
    const SoString resolved = resolveAlias(developer);
    if (pathExists(resolved.data))
      path = resolved;
  }
  int32_t processId = 0;
  const Launcher launcher = gLauncher.load();
  const bool launched = launcher ? launcher(specifier, path, arguments, !foreground, &processId)
                                 : launchApplication(specifier, path, arguments, !foreground, processId);
  ObjectLock hold(*this);
  KTConnectorAppInfoList* list = ensureLoaded();
  if (list == nullptr)
    return launched;
  if (Specifier::getInstance(specifier.data).length) {
    if (!list->setProcessId(specifier, processId)) {
      auto* copy = new KTConnectorAppInfo(record);
      copy->specifier = specifier;
      copy->processId = processId;
      list->add(copy);
    }
  } else {
    list->setProcessId(specifier, processId);
  }
  return launched;
}

void KelvraTalkConnector::clearCache() { deleteLists(); }

bool KelvraTalkConnector::addTarget(const SoString&, const SoString&) { return false; }

bool KelvraTalkConnector::removeTarget(const SoString&, const SoString&) { return false; }

bool KelvraTalkConnector::removeAll() {
  ObjectLock hold(*this);
  KTConnectorAppInfoList* list = ensureLoaded();
  if (list == nullptr)
    return false;
  bool ok = true;
  for (int i = list->count() - 1; i >= 0; --i) {
    KTConnectorAppInfo record;
    if (list->copyAt(i, record))
      ok = removeTarget(record.specifier, record.displayName) && ok;
  }
  for (int i = 0; groups && i < groups->count; ++i) {
    const SoString& entry = *(*groups)[i];
    const char* first = std::strchr(entry.data, '/');
    const char* last = std::strrchr(entry.data, '/');
    if (first == nullptr || first == last) {
      ok = false;
      continue;
    }
    ok = removeGroupEntry(SoString(last + 1), SoString(entry.data, int(first - entry.data)),
                          SoString(first + 1, int(last - first - 1))) &&
         ok;
  }
  clearCache();
  return ok;
}

bool KelvraTalkConnector::update(bool scanRunning) {
  ObjectLock hold(*this);
  if (ensureLoaded() == nullptr)
    return false;
  removeAll();
  if (ensureLoaded() == nullptr)
    return false;
  return scanRunning ? scanRunningKnownApps() : isAvailable();
}

bool KelvraTalkConnector::scanRunningKnownApps() {
  bool found = false;
  const SoString locale = currentLocale();
  for (const char* known : kKnownApps) {
    Specifier specifier(known);
    const SoString ownLocale = specifier.getLocale();
    if (ownLocale.length && !(ownLocale == locale))
      specifier.setLocale(locale.data);
    if (!specifier.isInstalled() && specifier.isRunning() && addTarget(specifier, SoString("(running)")))
      found = true;
  }
  return found;
}

bool KelvraTalkConnector::addRecord(const KTConnectorAppInfo& source) {
  ObjectLock hold(*this);
  KTConnectorAppInfoList* list = ensureLoaded();
  if (source.specifier.length == 0 || source.path.length == 0 || list == nullptr)
    return false;
  KTConnectorAppInfo listed;
  if (list->copyOf(source.specifier, listed)) {
    if (listed.path == source.path)
      return false;
    if (!removeTarget(source.specifier, source.displayName))
      return false;
  }
  KTConnectorAppInfo record(source);
  if (record.displayName.length == 0) {
    SoString withSlash("/");
    withSlash += record.path;
    record.displayName = LeafName(std::strchr(record.path.data, '/') ? record.path : withSlash);
  }
  const bool accepted = acceptTarget(record);
  if (accepted) {
    if (list->containsEqual(record))
      clearCache();
    else
      list->add(new KTConnectorAppInfo(record));
  }
  return accepted;
}

void KelvraTalkConnector::resolveRedirects() {
  ObjectLock hold(*this);
  if (appInfos == nullptr)
    return;
  for (int i = 0; i < appInfos->count(); ++i) {
    KTConnectorAppInfo record;
    if (appInfos->copyAt(i, record) && record.redirectTo.length) {
      SoVector<SoString> chain;
      resolveRedirect(i, chain);
      while (SoString* s = chain.removeAt(chain.count - 1))
        delete s;
    }
  }
}

SoString KelvraTalkConnector::resolveRedirect(int index, SoVector<SoString>& chain) {
  KTConnectorAppInfo record;
  if (!appInfos->copyAt(index, record))
    return SoString();
  for (int i = 0; i < chain.count; ++i)
    if (*chain[i] == record.specifier)
      return record.path; // the chain closes here: this record answers
  chain.append(new SoString(record.specifier));
  if (record.redirectTo.length == 0)
    return record.path;
  for (int j = 0; j < appInfos->count(); ++j) {
    KTConnectorAppInfo target;
    if (!appInfos->copyAt(j, target) || !(target.specifier == record.redirectTo))
      continue;
    const SoString through = resolveRedirect(j, chain);
    const SoString path = through.length ? through : target.path;
    appInfos->setPath(index, path);
    return path;
  }
  return record.path;
}

bool KelvraTalkConnector::mergeFrom(KelvraTalkConnector& other) {
  ObjectLock hold(*this);
  if (ensureLoaded() == nullptr || getKindName() == other.getKindName() || !other.isAvailable())
    return false;
  ObjectLock holdOther(other);
  KTConnectorAppInfoList* theirs = other.ensureLoaded();
  if (theirs == nullptr)
    return false;
  bool ok = true;
  for (int i = 0; i < theirs->count(); ++i) {
    KTConnectorAppInfo record;
    if (theirs->copyAt(i, record) && !containsTarget(record))
      ok = addRecord(record) && ok;
  }
  for (int i = 0; other.groups && i < other.groups->count; ++i) {
    SoString group, version, member;
    if (!parseGroupEntry(*(*other.groups)[i], group, version, member)) {
      ok = false;
      continue;
    }
    ok = addGroupEntry(member, group, version) && ok;
  }
  return ok;
}

bool KelvraTalkConnector::equals(KelvraTalkConnector& other) { return compareWith(other, false); }

bool KelvraTalkConnector::validate(KelvraTalkConnector& other) { return compareWith(other, true); }

bool KelvraTalkConnector::compareWith(KelvraTalkConnector& other, bool tolerateLengths) {
  if (&other == this)
    return isAvailable();
  ObjectLock hold(*this);
  ensureLoaded();
  ObjectLock holdOther(other);
  if (other.ensureLoaded() == nullptr)
    return false;
  if (!(ownSpecifier == other.ownSpecifier))
    return false;
  for (int i = 0; i < 19; ++i)
    if (!(keyNames[i] == other.keyNames[i]))
      return false;
  if ((groups == nullptr) != (other.groups == nullptr) || (appInfos == nullptr) != (other.appInfos == nullptr))
    return false;
  if (groups) {
    const SoVector<SoString>* shorter = groups;
    const SoVector<SoString>* longer = other.groups;
    if (groups->count != other.groups->count) {
      if (!tolerateLengths)
        return false;
      if (shorter->count > longer->count)
        std::swap(shorter, longer);
    }
    for (int i = 0; i < shorter->count; ++i) {
      bool found = false;
      for (int j = 0; j < longer->count && !found; ++j)
        found = *(*shorter)[i] == *(*longer)[j];
      if (!found)
        return false;
    }
  }
  if (appInfos) {
    KTConnectorAppInfoList* shorter = appInfos;
    KTConnectorAppInfoList* longer = other.appInfos;
    if (shorter->count() != longer->count()) {
      if (!tolerateLengths)
        return false;
      if (shorter->count() > longer->count())
        std::swap(shorter, longer);
    }
    for (int i = 0; i < shorter->count(); ++i) {
      KTConnectorAppInfo mine, theirs;
      if (!shorter->copyAt(i, mine) || !longer->copyOf(mine.specifier, theirs) || !mine.equals(theirs))
        return false;
    }
  }
  return true;
}

// The process-wide connector ----------------------------------------------------------------

KelvraTalkConnector* getConnector() {
  std::lock_guard<std::mutex> guard(gConnectorLock);
  return gConnector;
}

void setConnector(KelvraTalkConnector* connector) {
  KelvraTalkConnector* old = nullptr;
  {
    std::lock_guard<std::mutex> guard(gConnectorLock);
    if (gConnectorDeleted || connector == gConnector)
      return;
    old = gConnector;
    gConnector = connector;
  }
  delete old;
}

bool createDefaultConnector(const SoString& ownSpecifier) {
  {
    // A new start of messaging may install a registry again.
    std::lock_guard<std::mutex> guard(gConnectorLock);
    gConnectorDeleted = false;
  }
  if (getConnector() == nullptr)
    if (KelvraTalkConnector* made = createConnector(ownSpecifier, SoString("default")))
      setConnector(made);
  return true;
}

void deleteConnector() {
  KelvraTalkConnector* old;
  {
    std::lock_guard<std::mutex> guard(gConnectorLock);
    old = gConnector;
    gConnector = nullptr;
    gConnectorDeleted = true;
  }
  delete old;
}

KelvraTalkConnector* createConnector(const SoString& ownSpecifier, const SoString& kind) {
  const SoString chosen = kind.length == 0 || kind == "default" ? SoString("ZRN") : kind;
  if (!(chosen == "ZRN"))
    return nullptr;
  auto* made = new ZRNConnector(ownSpecifier, true, 1);
  if (made->isAvailable())
    return made;
  delete made;
  return nullptr;
}

} // namespace NbObjects
