// CQuixFramework.cpp - scanning the plug-in folder, loading, finding and unloading plug-ins.
#include "fetchora/engine/CQuixFramework.h"

#include "fetchora/ptplatform/public/includes/PtBundle.h"
#include "fetchora/ptplatform/public/includes/PtUcs.h"

#include <QDebug>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Scans a folder for plug-ins, loads those that pass the file checks, and keeps a list of records
// that callers walk, search and unload. A load goes from file checks through the entry function
// and the plug-in's information interface to a record in plugins and an open bundle in mOpened,
// keyed by path. Walking, searching and unloading share one cursor, so a search or a load in the
// middle of a walk moves it. Bundles that stay mapped after an unload are remembered for the whole
// process, under a lock, so that a later load lists them again.
const uint16_t kEntryName[] = {'F', 'x', 'P', 'l', 'u', 'g', 'i', 'n', 'M', 'a', 'i', 'n', 0};

#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#else
// Zero is ELF's "no machine", so on other architectures ordinary libraries fail the header check
// and no plug-in loads.
constexpr uint16_t kMachine = 0;
#endif

std::u16string Key(const uint16_t* path)
{
  std::u16string s;
  // The bound keeps the loop inside the array when the path has no terminating zero.
  for (int i = 0; i < kQuixNameUnits && path[i]; ++i)
    s.push_back(static_cast<char16_t>(path[i]));
  return s;
}

// The path as UTF-8, or empty when it is not terminated within its array or
// does not convert.
std::string Utf8Path(const uint16_t* path)
{
  int n = 0;
  while (n < kQuixNameUnits && path[n])
    ++n;
  if (n == 0 || n == kQuixNameUnits)
    return {};
  // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its two
  // units. Ten units thus get 31 bytes, including the end. The converter is given its input length
  // in bytes, hence n * 2.
  std::string out(static_cast<std::size_t>(n) * 3 + 1, '\0');
  const unsigned int bytes = UTF16HostEndianToUTF8(reinterpret_cast<const unsigned short*>(path),
                                                   static_cast<unsigned int>(n) * 2,
                                                   reinterpret_cast<unsigned char*>(out.data()));
  if (bytes == 0)
    return {};
  // Cuts off the unused zeros, which would otherwise count as part of the path in comparisons and
  // when text is appended.
  out.resize(std::strlen(out.c_str()));
  return out;
}

// The path with links resolved, or empty.
std::string ResolvedPath(const uint16_t* path)
{
  const std::string utf8 = Utf8Path(path);
  char resolved[PATH_MAX];
  return !utf8.empty() && ::realpath(utf8.c_str(), resolved) ? std::string(resolved) : std::string();
}

// Bundles a host of this process unloaded whose code stayed mapped: a
// library defining a unique C++ symbol (the static of an inline function,
// say) is never unmapped, and another holder may keep one open. No host
// lists such a bundle, so the next one to meet it loads and lists it again
// rather than take it for one loaded by another part of the program.
std::mutex gStayedMappedLock;
std::set<std::string> gStayedMapped;

bool StayedMapped(const std::string& resolved)
{
  const std::lock_guard<std::mutex> lock(gStayedMappedLock);
  return gStayedMapped.count(resolved) != 0;
}

void SetStayedMapped(const std::string& resolved, bool stayed)
{
  // ResolvedPath gives an empty string when the file is gone; stored, it would match every other
  // path that cannot be resolved.
  if (resolved.empty())
    return;
  const std::lock_guard<std::mutex> lock(gStayedMappedLock);
  if (stayed)
    gStayedMapped.insert(resolved);
  else
    gStayedMapped.erase(resolved);
}

// Reads the ELF header of the file at a resolved path: a shared object of
// this machine's class, byte order and architecture.
bool IsNativeSharedObject(const std::string& path)
{
  // The path is already resolved, so O_NOFOLLOW refuses a last component that has since become a
  // link. O_CLOEXEC keeps the descriptor out of programs started meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return false;
  Elf64_Ehdr header;
  const ssize_t n = ::read(fd, &header, sizeof header);
  ::close(fd);
  // A file shorter than the header cannot be a library, and the fields below would be partly
  // unset.
  if (n != static_cast<ssize_t>(sizeof header))
    return false;
  return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
         header.e_ident[EI_DATA] == ELFDATA2LSB && header.e_type == ET_DYN && header.e_machine == kMachine;
}

bool OwnedByUsOrRoot(const struct stat& st)
{
  return st.st_uid == ::geteuid() || st.st_uid == 0;
}

// Calls FxPluginMain of a loaded bundle; the root with one reference, or null.
IFxBase* RootOf(PtBundle* bundle)
{
  auto entry = reinterpret_cast<FxPluginMainProc>(
      PtGetProcAddress(bundle, reinterpret_cast<const unsigned short*>(kEntryName)));
  if (!entry)
    return nullptr;
  IFxBase* root = nullptr;
  // The reference the plug-in stores here passes to the caller, who must release it before the
  // bundle is unloaded.
  entry(&root);
  return root;
}

} // namespace

FxPluginInfo::FxPluginInfo()
{
  // Zeroing the raw memory gives empty, terminated texts, which LoadAllFxPlugins relies on. It is
  // valid only while the type holds plain data: a QString member or a virtual method would be
  // destroyed by it.
  std::memset(static_cast<void*>(this), 0, sizeof *this);
}

FxPluginInfo& FxPluginInfo::operator=(const FxPluginInfo& other)
{
  if (this != &other) {
    pluginType = other.pluginType;
    std::memcpy(pluginId, other.pluginId, sizeof pluginId);
    QuixCopyText(pluginName, kQuixNameUnits, other.pluginName);
    QuixCopyText(bundlePath, kQuixNameUnits, other.bundlePath);
  }
  return *this;
}

// With an empty list begin equals end, so a walk started now stops at once. plugins must be
// declared before cursor in the class, as it is used to initialise it.
CQuixFramework::CQuixFramework() : pluginFolder{}, cursor(plugins.begin()) {}

CQuixFramework::~CQuixFramework()
{
  // Terminate is not called here; a plug-in gets it only through UnloadPlugin or
  // UnloadAllFxPlugins, which must run earlier.
  for (FxPluginInfo* info : plugins)
    delete info;
  plugins.clear();
  // The code stays loaded: interfaces handed out may still point into it.
  for (auto& [path, bundle] : mOpened)
    PtReleaseModuleRef(bundle);
}

int32_t CQuixFramework::SetPluginPath(const uint16_t* path)
{
  if (!path)
    return kQuixErrInvalidArg;
  QuixCopyText(pluginFolder, kQuixNameUnits, path);
  return kQuixOk;
}

int32_t CQuixFramework::LoadAllFxPlugins()
{
  try {
    const std::string folder = Utf8Path(pluginFolder);
    char resolved[PATH_MAX];
    if (folder.empty() || !::realpath(folder.c_str(), resolved))
      return 0;
    DIR* dir = ::opendir(resolved);
    if (!dir)
      return 0;
    std::vector<std::string> names;
    // A listing that breaks off ends the scan with the entries read so far.
    while (dirent* e = ::readdir(dir))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.emplace_back(e->d_name);
    ::closedir(dir);
    // readdir gives no fixed order. Sorting makes the load order repeatable, which decides the
    // winner when two files carry the same plug-in id: the first is kept and the second refused.
    std::sort(names.begin(), names.end());

    int32_t count = 0;
    // For the root folder the base is empty, so that the path becomes "/name" and not "//name".
    const std::string base = std::strcmp(resolved, "/") == 0 ? std::string() : std::string(resolved);
    for (const std::string& name : names) {
      const std::string path = base + "/" + name;
      // Counts UTF-8 bytes, which are never fewer than the UTF-16 units they convert to, so a path
      // that passes always leaves room for the final zero.
      if (path.size() > kQuixNameUnits - 1) {
        qDebug() << "Quix: plug-in path refused, name too long:" << QString::fromStdString(path);
        continue;
      }
      FxPluginInfo scratch;
      UTF8ToUTF16HostEndian(reinterpret_cast<const unsigned char*>(path.c_str()),
                            static_cast<unsigned int>(path.size()),
                            reinterpret_cast<unsigned short*>(scratch.bundlePath));
      // Also counts plug-ins that were already loaded, since LoadPlugin reports kQuixOk for them.
      // A file that is refused does not stop the scan.
      if (LoadPlugin(scratch) == kQuixOk)
        ++count;
    }
    return count;
  } catch (...) {
    return kQuixErrException;
  }
}

bool CQuixFramework::IsValidWindowsImage(const FxPluginInfo& info)
{
  // The platform layer's own checks: ".so", a regular file, neither file nor
  // folder writable by group or others.
  PtBundle* bundle = PtCreateBundle(reinterpret_cast<const unsigned short*>(info.bundlePath));
  if (!bundle)
    return false;
  // The bundle was created only to run those checks, so it is given back at once.
  PtReleaseModuleRef(bundle);
  const std::string path = Utf8Path(info.bundlePath);
  char resolved[PATH_MAX];
  if (path.empty() || !::realpath(path.c_str(), resolved))
    return false;
  struct stat file;
  if (::stat(resolved, &file) != 0 || !S_ISREG(file.st_mode) || !OwnedByUsOrRoot(file))
    return false;
  std::string folder(resolved);
  // Cuts the file name off: "/opt/p/a.so" gives "/opt/p". For "/a.so" the slash is at 0, and one
  // character is kept so that the folder is "/" and not empty.
  folder.resize(folder.rfind('/') == 0 ? 1 : folder.rfind('/'));
  struct stat dir;
  if (::stat(folder.c_str(), &dir) != 0 || !OwnedByUsOrRoot(dir))
    return false;
  return IsNativeSharedObject(resolved);
}

int32_t CQuixFramework::IsFxPluginAlreadyLoaded(const FxPluginInfo& info, PtBundle*& out)
{
  // On success out carries a reference that the caller must give back with PtReleaseModuleRef.
  out = PtGetModuleHandle(reinterpret_cast<const unsigned short*>(info.bundlePath));
  return out ? kQuixOk : kQuixErrFail;
}

int32_t CQuixFramework::LoadPlugin(const FxPluginInfo& info)
{
  try {
    return loadPlugin(info);
  } catch (...) {
    return kQuixErrException;
  }
}

int32_t CQuixFramework::loadPlugin(const FxPluginInfo& info)
{
  if (!IsValidWindowsImage(info))
    return kQuixErrFail;
  const std::string resolved = ResolvedPath(info.bundlePath);
  PtBundle* loaded = nullptr;
  if (IsFxPluginAlreadyLoaded(info, loaded) == kQuixOk) {
    PtReleaseModuleRef(loaded);
    // A bundle opened by another part of the program is left alone: success, but no record in this
    // list. One that merely stayed mapped after an unload goes on to be loaded and listed again.
    if (!StayedMapped(resolved))
      return kQuixOk;
  }
  PtBundle* bundle = PtLoadLibrary(reinterpret_cast<const unsigned short*>(info.bundlePath));
  if (!bundle)
    return kQuixErrFail;

  IFxBase* root = nullptr;
  IFxPluginInfo* pluginInfo = nullptr;
  FxPluginInfo* record = nullptr;
  bool accepted = false;
  // Gives everything back when the plug-in is refused or throws.
  auto refuse = [&]() {
    // record is null once the list owns it, so this deletes only a record that was never listed.
    // The interfaces go before the bundle because their Release code lies inside it.
    delete record;
    try {
      if (pluginInfo)
        pluginInfo->Release();
      if (root)
        root->Release();
    } catch (...) {
    }
    PtUnloadLibrary(bundle);
  };
  try {
    root = RootOf(bundle);
    if (!root) {
      refuse();
      return kQuixErrFail;
    }
    void* face = nullptr;
    if (!root->QueryInterface(kIdFxPluginInfo, &face) || !face) {
      refuse();
      return kQuixErrFail;
    }
    pluginInfo = static_cast<IFxPluginInfo*>(face);

    record = new FxPluginInfo;
    record->pluginType = pluginInfo->GetType();
    pluginInfo->GetID(record->pluginId);
    QuixCopyText(record->bundlePath, kQuixNameUnits, info.bundlePath);
    pluginInfo->GetName(record->pluginName, kQuixNameUnits - 1);
    QuixTerminate(record->pluginName);

    FxPluginInfo existing;
    // The search moves the shared cursor, so a load during a GetNextFxPlugin walk disturbs that
    // walk.
    if (FindFxPlugin(record->pluginId, existing) == kQuixOk) {
      refuse();
      return kQuixErrFail;
    }
    plugins.push_back(record);
    record = nullptr;
    mOpened[Key(info.bundlePath)] = bundle;
    SetStayedMapped(resolved, false);
    // Set before Initialize, so that an exception from there or from the releases no longer undoes
    // the load.
    accepted = true;
    pluginInfo->Initialize();
    pluginInfo->Release();
    root->Release();
    return kQuixOk;
  } catch (...) {
    // A plug-in that threw after it was accepted stays loaded and listed.
    if (!accepted)
      refuse();
    return kQuixErrException;
  }
}

int32_t CQuixFramework::UnloadPlugin(const FxPluginInfo& info)
{
  try {
    return unloadPlugin(info);
  } catch (...) {
    return kQuixErrException;
  }
}

int32_t CQuixFramework::unloadPlugin(const FxPluginInfo& info)
{
  PtBundle* handle = nullptr;
  // Unloading something that is not loaded succeeds and changes neither the list nor the cursor.
  if (IsFxPluginAlreadyLoaded(info, handle) != kQuixOk)
    return kQuixOk;
  IFxBase* root = RootOf(handle);
  if (!root) {
    PtReleaseModuleRef(handle);
    return kQuixErrFail;
  }
  void* face = nullptr;
  if (!root->QueryInterface(kIdFxPluginInfo, &face) || !face) {
    root->Release();
    PtReleaseModuleRef(handle);
    return kQuixErrFail;
  }
  auto* pluginInfo = static_cast<IFxPluginInfo*>(face);
  // Terminate needs the interface, so it comes before the releases, and these come before the code
  // can be unmapped.
  pluginInfo->Terminate();
  pluginInfo->Release();
  root->Release();

  // Given back before PtUnloadLibrary; still held, this reference could keep the bundle alive and
  // make the check for stayed-mapped code below meaningless.
  PtReleaseModuleRef(handle);
  const auto opened = mOpened.find(Key(info.bundlePath));
  if (opened != mOpened.end()) {
    PtUnloadLibrary(opened->second);
    mOpened.erase(opened);
    PtBundle* still = PtGetModuleHandle(reinterpret_cast<const unsigned short*>(info.bundlePath));
    SetStayedMapped(ResolvedPath(info.bundlePath), still != nullptr);
    PtReleaseModuleRef(still);
  }

  for (auto it = plugins.begin(); it != plugins.end(); ++it) {
    if (ptucscmp(reinterpret_cast<const unsigned short*>((*it)->bundlePath),
                 reinterpret_cast<const unsigned short*>(info.bundlePath)) == 0) {
      delete *it;
      // Lets a walk go on after its current record is unloaded. With A, B, C, once A has been
      // handed out the cursor is at B, and erasing A sets it to B again.
      cursor = plugins.erase(it);
      return kQuixOk;
    }
  }
  // Reached when the bundle was loaded but has no record here; a walk in progress ends.
  cursor = plugins.end();
  return kQuixOk;
}

int32_t CQuixFramework::UnloadAllFxPlugins()
{
  try {
    int32_t count = 0;
    resetCursor();
    FxPluginInfo scratch;
    // The cursor has already passed a record when it is unloaded, so one that fails to unload is
    // left out of the count and cannot hold up the loop.
    while (GetNextFxPlugin(scratch) == kQuixOk)
      if (UnloadPlugin(scratch) == kQuixOk)
        ++count;
    return count;
  } catch (...) {
    return kQuixErrException;
  }
}

int32_t CQuixFramework::GetNextFxPlugin(FxPluginInfo& out)
{
  try {
    if (cursor == plugins.end())
      return kQuixEnumEnd;
    // A copy, so the caller's record stays valid after the listed one is deleted.
    out = **cursor;
    ++cursor;
    return kQuixOk;
  } catch (...) {
    return kQuixErrException;
  }
}

int32_t CQuixFramework::FindFxPlugin(unsigned char (&id)[16], FxPluginInfo& out)
{
  try {
    // The search starts at the first record and leaves the cursor behind the match, or at the end
    // when there is none. out is written only on a match.
    resetCursor();
    FxPluginInfo scratch;
    while (GetNextFxPlugin(scratch) == kQuixOk) {
      if (std::memcmp(scratch.pluginId, id, 16) == 0) {
        out = scratch;
        return kQuixOk;
      }
    }
    return kQuixNotFound;
  } catch (...) {
    return kQuixErrException;
  }
}

int32_t CQuixFramework::GetPluginInterface(const uint16_t* bundlePath, int32_t interfaceId, void** out)
{
  try {
    // *out must be null on entry, because whether it is set at the end is the test for success.
    if (!out || *out || !bundlePath)
      return kQuixErrFail;
    PtBundle* handle = PtGetModuleHandle(reinterpret_cast<const unsigned short*>(bundlePath));
    if (!handle)
      return kQuixErrFail;
    IFxBase* root = nullptr;
    try {
      root = RootOf(handle);
      if (root)
        root->QueryInterface(interfaceId, out);
    } catch (...) {
      // The module reference is given back before the exception goes on to the outer handler,
      // which turns it into kQuixErrException.
      PtReleaseModuleRef(handle);
      throw;
    }
    if (root)
      root->Release();
    // For a plug-in this object opened, the bundle in mOpened keeps the code loaded behind the
    // returned interface until the plug-in is unloaded.
    PtReleaseModuleRef(handle);
    return *out ? kQuixOk : kQuixErrFail;
  } catch (...) {
    return kQuixErrException;
  }
}
