// VolumePlugin.cpp - the volume source plug-in: mounted cards and folders named at launch, their folders and media.
//
// A source manager with the id UIdUSBManager and push/pull status 2. Its
// sources (type 6) are every mount below /media/$USER and /run/media/$USER
// (read from /proc/self/mountinfo again only when poll reports a change)
// and every folder named at launch that holds a DCF folder. A source lists
// its top-level files (kind 7), all media (kind 15) and its folders (kind 16:
// the DCF folders, or the top-level folders of a volume without any); a
// folder item lists its sub-folders. Download copies a file item through a
// verified copy (see VerifiedCopy.h); Delete removes a file item's file.
// A source tells no media count: a count would have the worker take its
// thumbnails from the device, which has none to give.
// Names and paths go to the engine by their bytes: each byte that is not
// UTF-8 is escaped (see PtNameBytes.h), and the paths the engine hands
// back are turned into bytes the same way.
#include "fetchora/engine/QuixInterfaces.h"
#include "fetchora/engine/copy/VerifiedCopy.h"
#include "fetchora/engine/volumescan/VolumeScan.h"
#include "fetchora/plugins/QuixCounted.h"
#include "fetchora/ptplatform/public/includes/PtNameBytes.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

using VolumeScan::Entry;

namespace {

const uint8_t kManagerId[16] = {0x66, 0x05, 0x1d, 0x4a, 0xef, 0x59, 0x46, 0xef,
                                0x94, 0xf8, 0x16, 0xc5, 0x12, 0xa5, 0x3b, 0x37};

bool PutText(uint16_t* dst, int capacity, const std::string& utf8)
{
  std::u16string units;
  if (!VolumeScan::ToUtf16(utf8, units) || units.size() >= static_cast<std::size_t>(capacity))
    return false;
  std::copy(units.begin(), units.end(), dst);
  dst[units.size()] = 0;
  return true;
}

// A name or path by its bytes, each byte that is not UTF-8 escaped, so
// that the engine hands the same bytes back.
bool PutName(uint16_t* dst, int capacity, const std::string& bytes)
{
  std::u16string units;
  if (!PtNameBytes::ToUnits(bytes, units) || units.size() >= static_cast<std::size_t>(capacity))
    return false;
  std::copy(units.begin(), units.end(), dst);
  dst[units.size()] = 0;
  return true;
}

// The bytes of a name or path the engine hands in.
bool NameBytes(const uint16_t* units, std::string& out)
{
  out.clear();
  if (!units)
    return false;
  const auto* text = reinterpret_cast<const char16_t*>(units);
  return PtNameBytes::ToBytes(std::u16string_view(text), out);
}

std::string Leaf(const std::string& path)
{
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos || slash + 1 == path.size() ? path : path.substr(slash + 1);
}

// Process-wide state of the plug-in: the mounts and the launch folders.
class Volumes {
public:
  static Volumes& get()
  {
    static Volumes v;
    return v;
  }

  std::vector<std::string> mounts()
  {
    std::lock_guard<std::mutex> guard(mLock);
    refresh();
    return mMounts;
  }
  std::vector<std::string> launchFolders()
  {
    std::lock_guard<std::mutex> guard(mLock);
    return mLaunch;
  }
  bool addLaunchFolder(const std::string& path)
  {
    if (!VolumeScan::IsCleanAbsolutePath(path) || !VolumeScan::HoldsDcfFolder(path))
      return false;
    std::lock_guard<std::mutex> guard(mLock);
    if (std::find(mLaunch.begin(), mLaunch.end(), path) == mLaunch.end())
      mLaunch.push_back(path);
    return true;
  }
  // A path this plug-in may open as a source.
  bool isSource(const std::string& path)
  {
    if (!VolumeScan::IsCleanAbsolutePath(path) || !VolumeScan::IsDirectory(path))
      return false;
    const std::vector<std::string> m = mounts();
    if (std::find(m.begin(), m.end(), path) != m.end())
      return true;
    return VolumeScan::HoldsDcfFolder(path);
  }

private:
  Volumes() { mFd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC); }
  ~Volumes()
  {
    if (mFd >= 0)
      ::close(mFd);
  }

  // Re-reads the table the first time and whenever poll says it changed.
  void refresh()
  {
    if (mFd < 0)
      return;
    if (mRead) {
      pollfd p{mFd, POLLPRI, 0};
      if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLPRI | POLLERR)))
        return;
    }
    mMounts = VolumeScan::MountsBelow(VolumeScan::ReadMountTable(mFd), VolumeScan::RemovableMediaRoots());
    mRead = true;
  }

  std::mutex mLock;
  int mFd = -1;
  bool mRead = false;
  std::vector<std::string> mMounts;
  std::vector<std::string> mLaunch;
};

using QuixPlugins::Counted;
using QuixPlugins::Counted1;

class Details : public Counted<IMediaItemDetails> {
public:
  explicit Details(const Entry& e) : mEntry(e) {}
  int32_t GetPath(uint16_t* buffer, int32_t maxChars) override
  {
    if (!buffer || maxChars <= 0)
      return kQuixErrInvalidArg;
    buffer[0] = 0;
    return PutName(buffer, maxChars, mEntry.path) ? kQuixOk : kQuixErrFail;
  }
  int32_t GetFileSize(uint32_t* size) override
  {
    if (!size)
      return kQuixErrInvalidArg;
    *size = mEntry.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(mEntry.size);
    return kQuixOk;
  }

private:
  Entry mEntry;
};

IEnumMediaItem* MakeEnumerator(std::vector<Entry> entries);

class Item : public Counted<IMediaItem> {
public:
  explicit Item(const Entry& e) : mEntry(e) {}
  int32_t EnumMediaItems(int32_t kind, IEnumMediaItem** out, bool) override
  {
    if (!out || *out || !mEntry.folder)
      return kQuixErrInvalidArg;
    if (kind == kEnumFolders)
      *out = MakeEnumerator(VolumeScan::Folders(mEntry.path));
    else if (kind == kEnumTopLevelMedia || kind == kEnumAllMedia)
      *out = MakeEnumerator(VolumeScan::Files(mEntry.path));
    else
      return kQuixErrInvalidArg;
    return kQuixOk;
  }
  // Copies the file to target: into it under the item's name when target
  // is a folder, else to target's folder under target's leaf name.
  int32_t Download(const uint16_t* target, int32_t flags, QuixProgressProc progress) override
  {
    std::string path;
    if (mEntry.folder || !NameBytes(target, path) || !VolumeScan::IsCleanAbsolutePath(path))
      return kQuixErrInvalidArg;
    VerifiedCopy::Request request;
    if (VolumeScan::IsDirectory(path)) {
      request.folder = path;
      request.name = Leaf(mEntry.path);
    } else {
      const std::size_t slash = path.rfind('/');
      request.folder = slash == 0 ? std::string("/") : path.substr(0, slash);
      request.name = path.substr(slash + 1);
    }
    if (!VerifiedCopy::IsSafeLeafName(request.name))
      return kQuixErrInvalidArg;
    request.flushFile = request.flushFolder = (flags & kDownloadCallerFlushes) == 0;
    const uint64_t total = mEntry.size;
    int32_t last = -1;
    if (progress)
      request.progress = [progress, total, &last](uint64_t done) {
        int32_t percent = total == 0 ? 100 : static_cast<int32_t>(done * 100 / total);
        if (percent > 100)
          percent = 100;
        if (percent == last)
          return true;
        last = percent;
        return progress(percent) != 0;
      };
    const VerifiedCopy::Outcome out = VerifiedCopy::CopyFile(mEntry.path, request);
    switch (out.result) {
    case VerifiedCopy::Result::Ok:
      return kQuixOk;
    case VerifiedCopy::Result::DiskFull:
      return kQuixErrDiskFull;
    case VerifiedCopy::Result::Cancelled:
      return kQuixErrCancelled;
    case VerifiedCopy::Result::ReadError:
      return kQuixErrDeviceFailed;
    case VerifiedCopy::Result::BadName:
      return kQuixErrInvalidArg;
    default:
      return kQuixErrFail;
    }
  }
  int32_t Delete() override
  {
    if (mEntry.folder)
      return kQuixErrNotDeleted;
    struct stat st;
    if (::lstat(mEntry.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::unlink(mEntry.path.c_str()) != 0)
      return kQuixErrNotDeleted;
    return kQuixOk;
  }
  int32_t GetThumbnailSize(int32_t*) override { return kQuixErrFail; }
  int32_t GetThumbnailData(void*, int32_t) override { return kQuixErrFail; }

protected:
  bool answer(int32_t id, void** out) override
  {
    return id == kIdMediaItemDetails && give(new Details(mEntry), out);
  }

private:
  Entry mEntry;
};

class ItemEnumerator : public Counted<IEnumMediaItem> {
public:
  explicit ItemEnumerator(std::vector<Entry> entries) : mEntries(std::move(entries)) {}
  int32_t GetCount(int32_t* count) override
  {
    if (!count)
      return kQuixErrFail;
    *count = static_cast<int32_t>(mEntries.size());
    return kQuixOk;
  }
  int32_t Next(CProp* record) override
  {
    if (mPos >= mEntries.size())
      return kQuixEnumEnd;
    if (!QuixHeaderIs<CPropMediaItem>(record))
      return kQuixErrInvalidArg;
    auto* r = reinterpret_cast<CPropMediaItem*>(record);
    const Entry& e = mEntries[mPos++];
    r->reserved = 0;
    r->itemType = e.itemType;
    PutName(r->itemName, kQuixNameUnits, e.name);
    r->secondText[0] = 0;
    r->fileDateTime = e.modified;
    r->mediaItem = Counted1(new Item(e));
    return kQuixOk;
  }
  int32_t Reset() override
  {
    mPos = 0;
    return kQuixOk;
  }

private:
  std::vector<Entry> mEntries;
  std::size_t mPos = 0;
};

IEnumMediaItem* MakeEnumerator(std::vector<Entry> entries)
{
  return Counted1(new ItemEnumerator(std::move(entries)));
}


class Source : public Counted<ISource> {
public:
  explicit Source(std::string root) : mRoot(std::move(root)) {}
  int32_t EnumMediaItems(int32_t kind, IEnumMediaItem** out, bool) override
  {
    if (!out || *out)
      return kQuixErrInvalidArg;
    if (!VolumeScan::IsDirectory(mRoot))
      return kQuixErrFail;
    switch (kind) {
    case kEnumTopLevelMedia:
      *out = MakeEnumerator(VolumeScan::Files(mRoot));
      return kQuixOk;
    case kEnumAllMedia:
      *out = MakeEnumerator(VolumeScan::AllMedia(mRoot));
      return kQuixOk;
    case kEnumFolders: {
      std::vector<Entry> folders = VolumeScan::DcfFolders(mRoot);
      *out = MakeEnumerator(folders.empty() ? VolumeScan::Folders(mRoot) : std::move(folders));
      return kQuixOk;
    }
    default:
      return kQuixErrInvalidArg;
    }
  }
  int32_t ShowUI(void*, IEnumMediaItem**) override { return kQuixErrFail; }

private:
  std::string mRoot;
};

class SourceEnumerator : public Counted<IEnumSource> {
public:
  explicit SourceEnumerator(std::vector<CPropSource> sources) : mSources(std::move(sources)) {}
  int32_t GetCount(int32_t* count) override
  {
    if (!count)
      return kQuixErrFail;
    *count = static_cast<int32_t>(mSources.size());
    return kQuixOk;
  }
  int32_t Next(CProp* record) override
  {
    if (mPos >= mSources.size())
      return kQuixEnumEnd;
    if (!QuixHeaderIs<CPropSource>(record))
      return kQuixErrInvalidArg;
    std::memcpy(static_cast<void*>(record), &mSources[mPos++], sizeof(CPropSource));
    return kQuixOk;
  }
  int32_t Reset() override
  {
    mPos = 0;
    return kQuixOk;
  }

private:
  std::vector<CPropSource> mSources;
  std::size_t mPos = 0;
};

class Status : public Counted<ISourceManagerStatus> {
public:
  int32_t GetPushPullStatus(eSourceManagerCap& status) override
  {
    status = 2;
    return kQuixOk;
  }
};

class LaunchFolders : public Counted<ISourceLaunchFolders> {
public:
  int32_t AddLaunchFolder(const uint16_t* path) override
  {
    std::string bytes;
    if (!NameBytes(path, bytes))
      return kQuixErrInvalidArg;
    return Volumes::get().addLaunchFolder(bytes) ? kQuixOk : kQuixErrFail;
  }
};

class Manager : public Counted<ISourceManager> {
public:
  int32_t Start() override { return kQuixOk; }
  int32_t EnumSources(IEnumSource** out) override
  {
    if (!out || *out)
      return kQuixErrInvalidArg;
    std::vector<CPropSource> sources;
    std::vector<std::string> paths = Volumes::get().mounts();
    for (const std::string& folder : Volumes::get().launchFolders())
      if (std::find(paths.begin(), paths.end(), folder) == paths.end() && VolumeScan::HoldsDcfFolder(folder))
        paths.push_back(folder);
    for (const std::string& path : paths) {
      CPropSource r{};
      QuixSetHeader(r);
      if (!PutName(r.name, kQuixNameUnits, path) ||
          !PutText(r.displayName, kQuixNameUnits, VolumeScan::Shown(Leaf(path))))
        continue;
      PutText(r.managerDescription, kQuixDescriptionUnits, "Volumes and memory cards");
      r.sourceType = kSourceVolume;
      r.sourceClass = kSourceVolume;
      std::memcpy(r.sourceManagerId, kManagerId, 16);
      sources.push_back(r);
    }
    *out = Counted1(new SourceEnumerator(std::move(sources)));
    return kQuixOk;
  }
  int32_t CreateSource(const uint16_t* name, ISource** out) override
  {
    if (!out || *out || !name)
      return kQuixErrInvalidArg;
    std::string path;
    if (!NameBytes(name, path) || !Volumes::get().isSource(path))
      return kQuixErrFail;
    *out = Counted1(new Source(path));
    return kQuixOk;
  }
  int32_t SetSupportedFileFormats(IFileFormat*) override { return kQuixOk; }
  int32_t SetApplicationName(const uint16_t*) override { return kQuixOk; }

protected:
  bool answer(int32_t id, void** out) override
  {
    if (id == kIdSourceManagerStatus)
      return give(new Status, out);
    if (id == kIdSourceLaunchFolders)
      return give(new LaunchFolders, out);
    return false;
  }
};

class PluginInfo : public Counted<IFxPluginInfo> {
public:
  int32_t GetName(uint16_t* buffer, int32_t maxChars) override
  {
    if (!buffer || maxChars <= 0)
      return kQuixErrInvalidArg;
    return PutText(buffer, maxChars + 1, "Volumes") ? kQuixOk : kQuixErrFail;
  }
  int32_t GetType() override { return 1; }
  int32_t GetID(uint8_t* id) override
  {
    std::memcpy(id, kManagerId, 16);
    return kQuixOk;
  }
  int32_t Initialize() override { return kQuixOk; }
  int32_t Terminate() override { return kQuixOk; }
};

class Root : public Counted<IFxBase> {
protected:
  bool answer(int32_t id, void** out) override
  {
    if (id == kIdFxPluginInfo)
      return give(new PluginInfo, out);
    if (id == kIdSourceManager)
      return give(new Manager, out);
    return false;
  }
};

} // namespace

extern "C" __attribute__((visibility("default"))) void FxPluginMain(IFxBase** root)
{
  if (root)
    *root = Counted1(new Root);
}
