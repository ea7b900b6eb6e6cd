// Gphoto2Plugin.cpp - the camera source plug-in: cameras reached through libgphoto2, their media,
// downloads and deletion.
//
// A source manager with push/pull status 2 whose sources (sourceType 1) are
// the cameras libgphoto2 detects, named by their port ("usb:001,004") and
// shown by their model. Ports of the "disk:" kind are left out of the list
// (mounted cards are the volume source's), but CreateSource takes
// "disk:/absolute/folder" and opens it with the "Directory Browse" driver,
// which makes a folder look like a camera.
//
// A camera lists every file below its root (at most eight folder levels,
// hidden names left out, folders and files in name order) for kinds 7 and
// 15, and no folders (kind 16). It tells no media count, which would have
// the worker ask it for thumbnails. Download copies a file through a verified
// copy (see VerifiedCopy.h), reading it in blocks where the driver can, else
// whole into memory; Delete deletes it on the camera. Names a camera gives
// are used as local names only when they are plain leaf names.
//
// libgphoto2 is not thread-safe per camera: every call on one camera holds
// that camera's lock.
#include "fetchora/engine/QuixInterfaces.h"
#include "fetchora/engine/copy/VerifiedCopy.h"
#include "fetchora/engine/volumescan/VolumeScan.h"
#include "fetchora/plugins/QuixCounted.h"
#include "fetchora/ptplatform/public/includes/PtNameBytes.h"

#include <gphoto2/gphoto2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using QuixPlugins::Counted;
using QuixPlugins::Counted1;

// EnumSources copies these 16 bytes into every source record and PluginInfo::GetID returns them,
// so both tell the engine the same id.
const uint8_t kManagerId[16] = {0x8b, 0x2e, 0x61, 0x0f, 0xd4, 0x37, 0x4c, 0x95,
                                0xa1, 0x5c, 0x3e, 0x70, 0x2b, 0x9f, 0xe6, 0x48};
// CreateSource passes this to open() for "disk:" ports, where it is looked up by name among
// libgphoto2's drivers, so the spelling must match the driver's.
const char kDirectoryModel[] = "Directory Browse";
// Walk starts at the root with depth 0 and still lists files at depth 8, so /a/b/c/d/e/f/g/h is
// the deepest kind of folder whose files are found.
constexpr int kMaxDepth = 8;
// Upper limit of one block read from the camera, 1,048,576 bytes; a smaller caller's buffer lowers
// it further.
constexpr uint64_t kBlock = 1 << 20;

// Writes text that must be valid UTF-8. The capacity counts the closing zero, so 8 takes at most 7
// units. Text that does not fit is refused whole, never cut, and dst is then left as it was.
bool PutText(uint16_t* dst, int capacity, const std::string& utf8) {
  std::u16string units;
  if (!VolumeScan::ToUtf16(utf8, units) || units.size() >= static_cast<std::size_t>(capacity))
    return false;
  std::copy(units.begin(), units.end(), dst);
  dst[units.size()] = 0;
  return true;
}

// A camera's name or path by its bytes, each byte that is not UTF-8
// escaped (see PtNameBytes.h).
bool PutName(uint16_t* dst, int capacity, const std::string& bytes) {
  std::u16string units;
  if (!PtNameBytes::ToUnits(bytes, units) || units.size() >= static_cast<std::size_t>(capacity))
    return false;
  std::copy(units.begin(), units.end(), dst);
  dst[units.size()] = 0;
  return true;
}

// The root needs its own case: "/" and "a.jpg" give "/a.jpg", not "//a.jpg", while "/DCIM" and
// "a.jpg" give "/DCIM/a.jpg".
std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// One opened camera and the lock its calls take.
struct CameraHandle {
  // Null before open() and again after a failed one, which is how the destructor knows whether
  // there is a session to end.
  Camera* camera = nullptr;
  GPContext* context = nullptr;
  // Taken by Source::EnumMediaItems, MediaItem::Download and MediaItem::Delete. ListNames, Walk
  // and CameraReader do not take it themselves; they expect the caller to hold it, and taking it
  // twice on one thread would hang, as std::mutex is not recursive.
  std::mutex lock;

  // Runs when the last source, enumerator or item sharing the camera is gone. The order matters:
  // the session ends before the camera is released, and the context goes last because
  // gp_camera_exit still uses it.
  ~CameraHandle() {
    if (camera) {
      gp_camera_exit(camera, context);
      gp_camera_unref(camera);
    }
    if (context)
      gp_context_unref(context);
  }

  // Opens model on port; false when libgphoto2 cannot.
  bool open(const std::string& model, const std::string& port) {
    // Meant to be called once per handle, since a second call would overwrite the context and
    // camera already held.
    context = gp_context_new();
    if (!context || gp_camera_new(&camera) < GP_OK)
      return false;
    // Both lists start as null so that the clean-up below frees just those that were created,
    // whichever step failed.
    CameraAbilitiesList* abilities = nullptr;
    GPPortInfoList* ports = nullptr;
    bool ok = gp_abilities_list_new(&abilities) >= GP_OK &&
              gp_abilities_list_load(abilities, context) >= GP_OK;
    if (ok) {
      // A negative index means that no driver goes by this model name; the driver's abilities must
      // be set on the camera before gp_camera_init.
      const int index = gp_abilities_list_lookup_model(abilities, model.c_str());
      CameraAbilities a;
      ok = index >= 0 && gp_abilities_list_get_abilities(abilities, index, &a) >= GP_OK &&
           gp_camera_set_abilities(camera, a) >= GP_OK;
    }
    ok = ok && gp_port_info_list_new(&ports) >= GP_OK && gp_port_info_list_load(ports) >= GP_OK;
    if (ok) {
      // The port is found by its path, such as "usb:001,004", so the camera opened is the one at
      // that port even when two of the same model are attached.
      const int index = gp_port_info_list_lookup_path(ports, port.c_str());
      GPPortInfo info;
      ok = index >= 0 && gp_port_info_list_get_info(ports, index, &info) >= GP_OK &&
           gp_camera_set_port_info(camera, info) >= GP_OK;
    }
    if (abilities)
      gp_abilities_list_free(abilities);
    if (ports)
      gp_port_info_list_free(ports);
    // A camera that was not initialised is released here without gp_camera_exit, and the pointer
    // is cleared so that the destructor does not end a session that never began. The context is
    // left for the destructor.
    if (!ok || gp_camera_init(camera, context) < GP_OK) {
      gp_camera_unref(camera);
      camera = nullptr;
      return false;
    }
    return true;
  }
};

// One file on a camera.
struct Entry {
  std::string folder; // on the camera
  std::string name;   // a plain leaf name, its bytes
  // Seconds as the camera tells them; 0 stands for unknown, and Download then sets no time on the
  // request.
  int64_t modified = 0;
  // In bytes; 0 stands for unknown as well as empty, so code that uses it as a limit tests for
  // more than 0 first.
  uint64_t size = 0;
  int32_t itemType = 0;
};

// Returns the file names or the sub-folder names directly in one folder. A failed call gives an
// empty list, just like an empty folder, so one unreadable folder does not end the whole walk.
std::vector<std::string> ListNames(CameraHandle& cam, const std::string& folder, bool folders) {
  std::vector<std::string> names;
  CameraList* list = nullptr;
  if (gp_list_new(&list) < GP_OK)
    return names;
  const int result =
      folders ? gp_camera_folder_list_folders(cam.camera, folder.c_str(), list, cam.context)
              : gp_camera_folder_list_files(cam.camera, folder.c_str(), list, cam.context);
  if (result >= GP_OK) {
    const int n = gp_list_count(list);
    for (int i = 0; i < n; ++i) {
      const char* name = nullptr;
      // The name is later joined into camera paths and may become a local file name, so anything
      // but a plain leaf is dropped here, before either use.
      if (gp_list_get_name(list, i, &name) >= GP_OK && name && name[0] != '.' &&
          VerifiedCopy::IsSafeLeafName(name))
        names.emplace_back(name);
    }
  }
  // The names were copied into strings above, because the pointers gp_list_get_name gives belong
  // to the list.
  gp_list_free(list);
  // Plain byte order: "IMG_10.JPG" comes before "IMG_2.JPG", and capitals before small letters.
  std::sort(names.begin(), names.end());
  return names;
}

// Appends the files of one folder, then goes into its sub-folders in turn, so a folder's own files
// come before those below it. The camera's lock must be held for the whole walk.
void Walk(CameraHandle& cam, const std::string& folder, int depth, std::vector<Entry>& out) {
  for (const std::string& name : ListNames(cam, folder, false)) {
    std::u16string units;
    // A name that is not UTF-8 is listed with its stray bytes escaped.
    if (!PtNameBytes::ToUnits(name, units) || units.size() >= kQuixNameUnits)
      continue;
    Entry e;
    e.folder = folder;
    e.name = name;
    e.itemType = VolumeScan::MediaTypeOf(name);
    CameraFileInfo info;
    // A file whose details cannot be read is still listed, with size and time left at 0.
    if (gp_camera_file_get_info(cam.camera, folder.c_str(), name.c_str(), &info, cam.context) >=
        GP_OK) {
      // The fields mask tells which values the driver filled in; the others must not be read.
      if (info.file.fields & GP_FILE_INFO_SIZE)
        e.size = info.file.size;
      if (info.file.fields & GP_FILE_INFO_MTIME)
        e.modified = info.file.mtime;
    }
    out.push_back(std::move(e));
  }
  if (depth >= kMaxDepth)
    return;
  for (const std::string& sub : ListNames(cam, folder, true))
    Walk(cam, Join(folder, sub), depth + 1, out);
}

// Reads a camera file in blocks, or whole when the driver cannot.
class CameraReader : public VerifiedCopy::Reader {
public:
  // Keeps references only, so the camera and the entry must outlive the reader. In Download it is
  // a local variable beside both.
  CameraReader(CameraHandle& cam, const Entry& e) : mCam(cam), mEntry(e) {}
  ~CameraReader() override {
    if (mWhole)
      gp_file_unref(mWhole);
  }
  ssize_t read(void* buffer, std::size_t size) override {
    // With a known size the end is told without asking the driver to read past it. For 2,500,000
    // bytes in full blocks the offset goes 1,048,576, then 2,097,152, then 2,500,000, and the next
    // call returns 0.
    if (mEntry.size > 0 && mOffset >= mEntry.size)
      return 0;
    if (!mWhole && !mWholeFailed) {
      // Goes in as the room in the buffer and comes back as the bytes actually read, which is what
      // moves the offset.
      uint64_t n = std::min<uint64_t>(size, kBlock);
      const int r = gp_camera_file_read(mCam.camera, mEntry.folder.c_str(), mEntry.name.c_str(),
                                        GP_FILE_TYPE_NORMAL, mOffset, static_cast<char*>(buffer),
                                        &n, mCam.context);
      if (r >= GP_OK) {
        mOffset += n;
        return static_cast<ssize_t>(n);
      }
      // Reading the file whole is tried only when the driver has no block reads and nothing was
      // delivered yet. Any other failure is a read error, reported through errno and -1.
      if (r != GP_ERROR_NOT_SUPPORTED || mOffset != 0) {
        errno = EIO;
        return -1;
      }
      // The whole file stays in memory until the reader is destroyed; once mWhole is set, later
      // calls skip the block read and are served from it.
      if (gp_file_new(&mWhole) < GP_OK ||
          gp_camera_file_get(mCam.camera, mEntry.folder.c_str(), mEntry.name.c_str(),
                             GP_FILE_TYPE_NORMAL, mWhole, mCam.context) < GP_OK) {
        mWholeFailed = true;
        errno = EIO;
        return -1;
      }
    }
    // The flag decides, not the pointer: mWhole can be set although gp_camera_file_get failed, and
    // its contents must not be passed on as the file.
    if (mWholeFailed) {
      errno = EIO;
      return -1;
    }
    const char* data = nullptr;
    unsigned long total = 0;
    if (gp_file_get_data_and_size(mWhole, &data, &total) < GP_OK) {
      errno = EIO;
      return -1;
    }
    // The inner minimum keeps the unsigned subtraction from wrapping once the offset reaches the
    // end. With 5,000 bytes in all, offset 4,096 and room for 4,096, n is 904; the next call gives
    // 0, the end of the file.
    const uint64_t n = std::min<uint64_t>(size, total - std::min<uint64_t>(mOffset, total));
    std::memcpy(buffer, data + mOffset, n);
    mOffset += n;
    return static_cast<ssize_t>(n);
  }

private:
  CameraHandle& mCam;
  const Entry& mEntry;
  uint64_t mOffset = 0;
  CameraFile* mWhole = nullptr;
  bool mWholeFailed = false;
};

// Works on its own copy of the entry, so its answers need neither the camera nor its lock.
class Details : public Counted<IMediaItemDetails> {
public:
  explicit Details(Entry e) : mEntry(std::move(e)) {}
  int32_t GetPath(uint16_t* buffer, int32_t maxChars) override {
    if (!buffer || maxChars <= 0)
      return kQuixErrInvalidArg;
    return PutName(buffer, maxChars + 1, Join(mEntry.folder, mEntry.name)) ? kQuixOk : kQuixErrFail;
  }
  // The interface has only 32 bits, so larger sizes are held at the maximum: a file of 5 GiB is
  // told as 4,294,967,295 bytes. A size the camera did not tell is given as 0.
  int32_t GetFileSize(uint32_t* size) override {
    if (!size)
      return kQuixErrInvalidArg;
    *size = mEntry.size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(mEntry.size);
    return kQuixOk;
  }

private:
  Entry mEntry;
};

class MediaItem : public Counted<IMediaItem> {
public:
  MediaItem(std::shared_ptr<CameraHandle> cam, Entry e)
      : mCam(std::move(cam)), mEntry(std::move(e)) {}
  // Camera items are files and have nothing below them.
  int32_t EnumMediaItems(int32_t, IEnumMediaItem** out, bool) override {
    if (out)
      *out = nullptr;
    return kQuixErrFail;
  }
  // target is the copy's full path, or a folder to copy into under the
  // camera's name.
  int32_t Download(const uint16_t* target, int32_t flags, QuixProgressProc progress) override {
    std::string path;
    if (!target || !PtNameBytes::ToBytes(reinterpret_cast<const char16_t*>(target), path) ||
        !VolumeScan::IsCleanAbsolutePath(path))
      return kQuixErrInvalidArg;
    VerifiedCopy::Request request;
    // An existing folder takes the file under its camera name. Otherwise the path is split at the
    // last slash: "/home/u/a.jpg" gives "/home/u" and "a.jpg", and "/a.jpg" gives "/" and "a.jpg".
    if (VolumeScan::IsDirectory(path)) {
      request.folder = path;
      request.name = mEntry.name;
    } else {
      const std::size_t slash = path.rfind('/');
      request.folder = slash == 0 ? std::string("/") : path.substr(0, slash);
      request.name = path.substr(slash + 1);
    }
    // Checked after both branches, so the rule holds for the camera's name and the caller's alike.
    if (!VerifiedCopy::IsSafeLeafName(request.name))
      return kQuixErrInvalidArg;
    // File and folder are flushed together unless the caller has said it will do so itself.
    request.flushFile = request.flushFolder = (flags & kDownloadCallerFlushes) == 0;
    if (mEntry.modified > 0)
      request.modified = mEntry.modified;
    if (mEntry.size > 0)
      request.expectedSize = mEntry.size;
    const uint64_t total = mEntry.size;
    int32_t last = -1;
    // The function captures last by reference, which works because Copy finishes before this call
    // returns.
    if (progress)
      request.progress = [progress, total, &last](uint64_t done) {
        // 1,000,000 of 4,000,000 bytes gives 25. The limit of 100 covers a camera that sends more
        // than it announced, and an unknown size avoids a division by zero by giving 100.
        int32_t percent =
            total == 0 ? 100 : static_cast<int32_t>(std::min<uint64_t>(done * 100 / total, 100));
        // An unchanged percentage goes on without calling out, so many small blocks do not flood
        // the caller.
        if (percent == last)
          return true;
        last = percent;
        return progress(percent) != 0;
      };
    // Held for the whole copy, callbacks included: listing, downloading or deleting on this camera
    // from another thread waits, and the progress callback must not call these itself. The reader
    // is declared after the guard, so it is destroyed while the lock is still held.
    std::lock_guard<std::mutex> guard(mCam->lock);
    CameraReader reader(*mCam, mEntry);
    switch (VerifiedCopy::Copy(reader, request).result) {
    case VerifiedCopy::Result::Ok: return kQuixOk;
    case VerifiedCopy::Result::DiskFull: return kQuixErrDiskFull;
    case VerifiedCopy::Result::Cancelled: return kQuixErrCancelled;
    // A failed read and a copy that does not match both count as the device's failure.
    case VerifiedCopy::Result::ReadError:
    case VerifiedCopy::Result::Mismatch: return kQuixErrDeviceFailed;
    case VerifiedCopy::Result::BadName: return kQuixErrInvalidArg;
    default: return kQuixErrFail;
    }
  }
  int32_t Delete() override {
    std::lock_guard<std::mutex> guard(mCam->lock);
    return gp_camera_file_delete(mCam->camera, mEntry.folder.c_str(), mEntry.name.c_str(),
                                 mCam->context) >= GP_OK
               ? kQuixOk
               : kQuixErrNotDeleted;
  }
  int32_t GetThumbnailSize(int32_t*) override { return kQuixErrFail; }
  int32_t GetThumbnailData(void*, int32_t) override { return kQuixErrFail; }

protected:
  // The details object is created only when the id matches, because && stops before give
  // otherwise.
  bool answer(int32_t id, void** out) override {
    return id == kIdMediaItemDetails && give(new Details(mEntry), out);
  }

private:
  std::shared_ptr<CameraHandle> mCam;
  Entry mEntry;
};

// Goes through a list taken when the source was asked, so stepping and Reset do not touch the
// camera, and later changes on it do not show.
class ItemEnumerator : public Counted<IEnumMediaItem> {
public:
  ItemEnumerator(std::shared_ptr<CameraHandle> cam, std::vector<Entry> entries)
      : mCam(std::move(cam)), mEntries(std::move(entries)) {}
  int32_t GetCount(int32_t* count) override {
    if (!count)
      return kQuixErrFail;
    *count = static_cast<int32_t>(mEntries.size());
    return kQuixOk;
  }
  int32_t Next(CProp* record) override {
    if (mPos >= mEntries.size())
      return kQuixEnumEnd;
    // Tested before the position moves, so a call with a wrong record loses no entry.
    if (!QuixHeaderIs<CPropMediaItem>(record))
      return kQuixErrInvalidArg;
    auto* r = reinterpret_cast<CPropMediaItem*>(record);
    const Entry& e = mEntries[mPos++];
    // The caller's header is saved across the memset, so the record can be passed to Next again.
    // The rest is wiped, including the item pointer of an earlier call.
    const CProp hdr = r->hdr;
    std::memset(static_cast<void*>(r), 0, sizeof(*r));
    r->hdr = hdr;
    r->itemType = e.itemType;
    // Cannot fail for lack of room, as Walk left out names that do not fit kQuixNameUnits.
    PutName(r->itemName, kQuixNameUnits, e.name);
    r->fileDateTime = e.modified;
    // Each item shares the handle, so the camera stays open for downloads after the source and
    // this enumerator are released.
    r->mediaItem = Counted1(new MediaItem(mCam, e));
    return kQuixOk;
  }
  int32_t Reset() override {
    mPos = 0;
    return kQuixOk;
  }

private:
  std::shared_ptr<CameraHandle> mCam;
  std::vector<Entry> mEntries;
  std::size_t mPos = 0;
};


class Source : public Counted<ISource> {
public:
  explicit Source(std::shared_ptr<CameraHandle> cam) : mCam(std::move(cam)) {}
  int32_t EnumMediaItems(int32_t kind, IEnumMediaItem** out, bool) override {
    // The caller must pass a pointer already set to null; one that holds an object is refused
    // rather than overwritten.
    if (!out || *out)
      return kQuixErrInvalidArg;
    std::vector<Entry> entries;
    switch (kind) {
    case kEnumTopLevelMedia:
    // Both kinds walk the whole camera and give the same list. The braces end the lock before the
    // enumerator is made.
    case kEnumAllMedia: {
      std::lock_guard<std::mutex> guard(mCam->lock);
      Walk(*mCam, "/", 0, entries);
      break;
    }
    // Succeeds with an empty enumerator, so asking for folders is not an error.
    case kEnumFolders: break;
    default: return kQuixErrInvalidArg;
    }
    *out = Counted1(new ItemEnumerator(mCam, std::move(entries)));
    return kQuixOk;
  }
  int32_t ShowUI(void*, IEnumMediaItem**) override { return kQuixErrFail; }

private:
  std::shared_ptr<CameraHandle> mCam;
};

// Model and port of each detected camera, "disk:" ports left out.
std::vector<std::pair<std::string, std::string>> Detect() {
  std::vector<std::pair<std::string, std::string>> cameras;
  GPContext* context = gp_context_new();
  CameraList* list = nullptr;
  // The steps stop at the first failure, and the result is then empty, the same as with no camera
  // attached.
  if (context && gp_list_new(&list) >= GP_OK && gp_camera_autodetect(list, context) >= GP_OK) {
    const int n = gp_list_count(list);
    for (int i = 0; i < n; ++i) {
      const char* model = nullptr;
      const char* port = nullptr;
      // Model and port are copied into the result here because the list that owns them is freed
      // below.
      if (gp_list_get_name(list, i, &model) >= GP_OK &&
          gp_list_get_value(list, i, &port) >= GP_OK && model && port &&
          std::strncmp(port, "disk:", 5) != 0)
        cameras.emplace_back(model, port);
    }
  }
  if (list)
    gp_list_free(list);
  if (context)
    gp_context_unref(context);
  return cameras;
}

class SourceEnumerator : public Counted<IEnumSource> {
public:
  explicit SourceEnumerator(std::vector<CPropSource> sources) : mSources(std::move(sources)) {}
  int32_t GetCount(int32_t* count) override {
    if (!count)
      return kQuixErrFail;
    *count = static_cast<int32_t>(mSources.size());
    return kQuixOk;
  }
  int32_t Next(CProp* record) override {
    if (mPos >= mSources.size())
      return kQuixEnumEnd;
    if (!QuixHeaderIs<CPropSource>(record))
      return kQuixErrInvalidArg;
    // Copies the complete record, header included, as EnumSources prepared it.
    std::memcpy(static_cast<void*>(record), &mSources[mPos++], sizeof(CPropSource));
    return kQuixOk;
  }
  int32_t Reset() override {
    mPos = 0;
    return kQuixOk;
  }

private:
  std::vector<CPropSource> mSources;
  std::size_t mPos = 0;
};

class Status : public Counted<ISourceManagerStatus> {
public:
  int32_t GetPushPullStatus(eSourceManagerCap& status) override {
    status = 2;
    return kQuixOk;
  }
};

class Manager : public Counted<ISourceManager> {
public:
  int32_t Start() override { return kQuixOk; }
  int32_t EnumSources(IEnumSource** out) override {
    if (!out || *out)
      return kQuixErrInvalidArg;
    std::vector<CPropSource> sources;
    // Cameras are detected anew on each call, so the list follows what is attached at that moment.
    for (const auto& [model, port] : Detect()) {
      CPropSource r{};
      QuixSetHeader(r);
      // A camera whose port or model does not fit is left out: CreateSource finds cameras by the
      // exact port, and a shortened one would match nothing.
      if (!PutText(r.name, kQuixNameUnits, port) || !PutText(r.displayName, kQuixNameUnits, model))
        continue;
      PutText(r.managerDescription, kQuixDescriptionUnits, "Cameras");
      r.sourceType = kSourceCamera;
      r.sourceClass = kSourceCamera;
      std::memcpy(r.sourceManagerId, kManagerId, 16);
      sources.push_back(r);
    }
    *out = Counted1(new SourceEnumerator(std::move(sources)));
    return kQuixOk;
  }
  int32_t CreateSource(const uint16_t* name, ISource** out) override {
    if (!out || *out || !name)
      return kQuixErrInvalidArg;
    std::string port;
    if (!VolumeScan::ToUtf8(reinterpret_cast<const char16_t*>(name), port) || port.empty())
      return kQuixErrInvalidArg;
    std::string model;
    // "disk:/home/u/pics" leaves "/home/u/pics", which must be an existing folder before the
    // driver is asked to open it.
    if (port.compare(0, 5, "disk:") == 0) {
      const std::string folder = port.substr(5);
      if (!VolumeScan::IsCleanAbsolutePath(folder) || !VolumeScan::IsDirectory(folder))
        return kQuixErrFail;
      model = kDirectoryModel;
    } else {
      // Detects again to find the driver for this port, so a camera unplugged since EnumSources
      // ends in kQuixErrFail.
      for (const auto& [m, p] : Detect())
        if (p == port)
          model = m;
      if (model.empty())
        return kQuixErrFail;
    }
    // No lock is needed for opening, since nothing else has the handle yet. If it fails, the
    // handle is destroyed on return and *out stays null.
    auto cam = std::make_shared<CameraHandle>();
    if (!cam->open(model, port))
      return kQuixErrDeviceFailed;
    *out = Counted1(new Source(std::move(cam)));
    return kQuixOk;
  }
  int32_t SetSupportedFileFormats(IFileFormat*) override { return kQuixOk; }
  int32_t SetApplicationName(const uint16_t*) override { return kQuixOk; }

protected:
  bool answer(int32_t id, void** out) override {
    return id == kIdSourceManagerStatus && give(new Status, out);
  }
};

class PluginInfo : public Counted<IFxPluginInfo> {
public:
  int32_t GetName(uint16_t* buffer, int32_t maxChars) override {
    if (!buffer || maxChars <= 0)
      return kQuixErrInvalidArg;
    return PutText(buffer, maxChars + 1, "Cameras") ? kQuixOk : kQuixErrFail;
  }
  int32_t GetType() override { return 1; }
  int32_t GetID(uint8_t* id) override {
    // The caller must provide room for all 16 bytes; no length is passed to check against.
    std::memcpy(id, kManagerId, 16);
    return kQuixOk;
  }
  int32_t Initialize() override { return kQuixOk; }
  int32_t Terminate() override { return kQuixOk; }
};

// The object the engine gets first; it hands out a new PluginInfo or Manager for each matching
// request and refuses other ids.
class Root : public Counted<IFxBase> {
protected:
  bool answer(int32_t id, void** out) override {
    if (id == kIdFxPluginInfo)
      return give(new PluginInfo, out);
    if (id == kIdSourceManager)
      return give(new Manager, out);
    return false;
  }
};

} // namespace

// The plug-in's entry point. C linkage keeps the name unmangled and default visibility exports it,
// so that it can be found by name in the loaded library.
extern "C" __attribute__((visibility("default"))) void FxPluginMain(IFxBase** root) {
  if (root)
    *root = Counted1(new Root);
}
