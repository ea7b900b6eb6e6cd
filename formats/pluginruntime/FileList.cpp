//===- formats/pluginruntime/FileList.cpp - File lists and discovery -------===//
#include "formats/pluginruntime/RuntimeInternal.h"

#include <cstring>
#include <ctime>
#include <vector>

#include "formats/pluginruntime/QZBundle.h"
#include "formats/pluginruntime/QZFileSpecs.h"
#include "platform/fs/PlatItems.h"
#include "platform/res/PlatRes.h"

namespace Velmira::qz {

namespace {

namespace pfs = plat::fs;

constexpr std::size_t kBatch = 50;
constexpr uint64_t kUnixFrom1904 = 2082844800;

QZFileList* FileListListOr(QZFileList* list) { return list ? list : g.files; }

/// Seconds since 1904 in local time (low 32 bits); 0 when it cannot be
/// converted.
uint32_t LocalSeconds(uint64_t date1904) {
  const int64_t utc = static_cast<int64_t>(date1904 >> 16);
  const time_t unixTime = static_cast<time_t>(utc - int64_t(kUnixFrom1904));
  struct tm local;
  if (::localtime_r(&unixTime, &local) == nullptr)
    return 0;
  return static_cast<uint32_t>(utc + local.tm_gmtoff);
}

uint32_t BE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

struct ItemInfo {
  pfs::CatalogInfo info;
  uint16_t finderFlags = 0;
  bool isFolder = false;
};

int16_t ReadItemInfo(const pfs::Ref& ref, ItemInfo& out) {
  const uint32_t mask = pfs::kCatInfoNodeFlags | pfs::kCatInfoCreateDate |
                        pfs::kCatInfoContentMod | pfs::kCatInfoFinderInfo;
  if (int16_t err = pfs::GetCatalogInfo(ref, mask, &out.info, nullptr, nullptr))
    return err;
  out.finderFlags = static_cast<uint16_t>((out.info.finderInfo[8] << 8) | out.info.finderInfo[9]);
  out.isFolder = (out.info.nodeFlags & pfs::kNodeIsDirectory) != 0;
  return 0;
}

QZErr AddFileRecord(QZFileList* list, const pfs::Ref& ref, QZBundleRef bundle,
                    const ItemInfo& item) {
  void* p = nullptr;
  if (QZErr err = AllocateRecordRaw(sizeof(QZFile), "an QZFile", &p))
    return err;
  QZFile* file = static_cast<QZFile*>(p);
  new (&file->ref) pfs::Ref(ref);
  file->generation = g.addCounter;
  file->finderFlags = item.finderFlags;
  file->creationDate = LocalSeconds(item.info.createDate);
  file->modificationDate = LocalSeconds(item.info.contentModDate);
  file->bundle = bundle;
  BundleRetain(bundle);
  if (list->last)
    list->last->next = file;
  else
    list->first = file;
  list->last = file;
  ++list->count;
  ++list->changes;
  return 0;
}

void DestroyFile(QZFile* file) {
  BundleRelease(file->bundle);
  file->bundle = nullptr;
  file->ref.~Ref();
  FreeRecord(file);
}

/// Seen folders are compared by the object they name (device and inode):
/// Linux folder names differ by letter case, and a link leads to the
/// folder itself.
QZErr NoteSeenFolder(QZFileList* list, const QZPlatformFileSpecification& spec,
                     const pfs::Ref& folder, bool* seen) {
  *seen = false;
  for (QZSeenFolder* s = list->seen; s; s = s->next)
    if (s->device == folder.device && s->inode == folder.inode) {
      *seen = true;
      return 0;
    }
  QZSeenFolder* s = nullptr;
  if (QZErr err = AllocateRecord("an QZSeenFolder", &s))
    return err;
  s->spec = spec;
  s->device = folder.device;
  s->inode = folder.inode;
  s->next = list->seen;
  list->seen = s;
  ++list->seenCount;
  return 0;
}

bool FilterAdds(const QZPlatformFileSpecification& spec) {
  return Host().filterItem(kQZFilterAddFile, &spec) != 0;
}

QZErr ScanFolder(QZFileList* list, const pfs::Ref& folder);

/// A file: a bundle when it is an acceptable shared object, else plain.
QZErr AddFile(QZFileList* list, const pfs::Ref& ref, const ItemInfo& item) {
  QZBundleRef bundle = BundleCreate(ref.path);
  const QZErr err = AddFileRecord(list, ref, bundle, item);
  BundleRelease(bundle);
  return err;
}

QZErr ScanItem(QZFileList* list, pfs::DirEntry& entry) {
  pfs::Ref ref = entry.ref;
  QZPlatformFileSpecification spec;
  if (SpecFromRef(ref, spec) != 0)
    return 0;
  if (pfs::IsSymbolicLink(ref)) {
    pfs::Ref target;
    if (pfs::ResolveLink(ref, target, nullptr) != 0 || SpecFromRef(target, spec) != 0)
      return 0; // a link that leads nowhere is skipped
    ref = target;
  }
  ItemInfo item;
  if (ReadItemInfo(ref, item) != 0)
    return 0;
  if (FilterAdds(spec))
    return 0;
  if (!item.isFolder)
    return AddFile(list, ref, item);
  bool seen = false;
  if (QZErr err = NoteSeenFolder(list, spec, ref, &seen))
    return err;
  return seen ? 0 : ScanFolder(list, ref);
}

QZErr ScanFolder(QZFileList* list, const pfs::Ref& folder) {
  pfs::FolderIterator it;
  if (it.Open(folder) != 0)
    return kQZCantAddFile;
  QZErr result = 0;
  for (;;) {
    std::vector<pfs::DirEntry> batch;
    const int16_t err = it.Next(kBatch, batch);
    if (err == pfs::kErrFSNoMoreItems)
      break;
    if (err != 0)
      return kQZCantAddFile;
    for (auto& entry : batch) {
      result = ScanItem(list, entry);
      if (result != 0)
        return result;
    }
    if (batch.size() < kBatch)
      break;
  }
  return result;
}

QZErr AddFileOrFolder(QZFileList* list, const QZPlatformFileSpecification& given) {
  if (FilterAdds(given))
    return 0;
  pfs::Ref ref;
  if (RefFromSpec(given, ref) != 0)
    return ReportError(kQZCantAddFile);
  QZPlatformFileSpecification spec = given;
  if (pfs::IsSymbolicLink(ref)) {
    pfs::Ref target;
    if (pfs::ResolveLink(ref, target, nullptr) != 0 || SpecFromRef(target, spec) != 0)
      return ReportError(kQZCantAddFile);
    if (FilterAdds(spec))
      return 0;
    ref = target;
  }
  ItemInfo item;
  if (ReadItemInfo(ref, item) != 0)
    return ReportError(kQZCantAddFile);
  if (item.isFolder) {
    bool seen = false;
    if (QZErr err = NoteSeenFolder(list, spec, ref, &seen))
      return err;
    return seen ? 0 : ScanFolder(list, ref);
  }
  return AddFile(list, ref, item);
}

} // namespace

QZErr AllocateFileList(QZFileList** out) {
  *out = nullptr;
  return AllocateRecord("an QZFileList", out);
}

QZErr FreeFileList(QZFileList* list) {
  if (list == nullptr)
    return 0;
  while (QZSeenFolder* s = list->seen) {
    list->seen = s->next;
    if (QZErr err = FreeRecord(s))
      return err;
    --list->seenCount;
  }
  while (QZFile* f = list->first) {
    list->first = f->next;
    // Chains no plug-in took over go with their file (those taken over are
    // the plug-ins' and were freed with the plug-in list).
    if (!f->isPlugin && IsRealChain(f->chain))
      FreePropertyList(f->chain);
    DestroyFile(f);
    --list->count;
  }
  list->last = nullptr;
  return FreeRecord(list);
}

QZErr AddFiles(QZFileList* list, const QZPlatformFileSpecification* spec) {
  list = FileListListOr(list);
  if (list == nullptr)
    return kQZBadParameter;
  ++g.addCounter;
  if (spec)
    if (QZErr err = AddFileOrFolder(list, *spec))
      return err;
  {
    // Drop the files this call brought that were in the list already, or
    // that it brought twice (through a link). The first call is no
    // exception: a link inside the first folder would otherwise list one
    // file twice and make its plug-ins twice.
    QZFile* previous = nullptr;
    for (QZFile* f = list->first; f;) {
      QZFile* next = f->next;
      bool duplicate = false;
      if (f->generation == g.addCounter && !f->isPlugin)
        for (QZFile* o = list->first; o && !duplicate; o = o->next)
          duplicate = o != f && o->ref.SameObject(f->ref);
      if (duplicate) {
        if (previous)
          previous->next = next;
        else
          list->first = next;
        if (list->last == f)
          list->last = previous;
        --list->count;
        DestroyFile(f);
      } else {
        previous = f;
      }
      f = next;
    }
  }
  if (spec && !g.pluginsFolderRecorded) {
    g.pluginsFolder = *spec;
    g.pluginsFolderRecorded = true;
  }
  return 0;
}

QZErr GetFileInfo(QZFile* file, QZFileInfo* info) {
  *info = QZFileInfo();
  if (file->fileType == 0) {
    // Type and creator live in the Finder information.
    pfs::CatalogInfo ci;
    if (pfs::GetCatalogInfo(file->ref, pfs::kCatInfoFinderInfo, &ci, nullptr, nullptr) == 0) {
      file->fileType = BE32(ci.finderInfo);
      file->creator = BE32(ci.finderInfo + 4);
    }
  }
  info->reserved = file->zero;
  info->creationDate = file->creationDate;
  info->modificationDate = file->modificationDate;
  info->fileType = file->fileType;
  info->creator = file->creator;
  info->finderFlags = file->finderFlags;
  return 0;
}

QZErr ReadFilePiPLs(QZFile* file) {
  file->chain = kChainReadEmpty;
  if (file->bundle == nullptr)
    return 0;
  plat::res::SetResLoad(false);
  int16_t refNum = -1;
  const QZErr opened = OpenBundleResourceFile(file->bundle, &refNum);
  plat::res::SetResLoad(true);
  if (opened != 0 || refNum == -1)
    return 0;
  plat::res::UseResFile(refNum);
  const int16_t count = plat::res::Count1Resources(uint32_t(kQZResourcePiPL));
  if (count > 0)
    file->chain = nullptr;
  QZErr result = 0;
  for (int16_t i = 1; i <= count; ++i) {
    plat::Handle h = plat::res::Get1IndResource(uint32_t(kQZResourcePiPL), i);
    if (h == nullptr)
      continue;
    const std::size_t size = plat::GetHandleSize(h);
    if (size > 0 && SwapPiPL(*h, size)) {
      QZPropertyList* list = nullptr;
      result = AllocatePropertyList(&list);
      if (result == 0) {
        list->next = IsRealChain(file->chain) ? file->chain : nullptr;
        file->chain = list;
        result = AddPiPLProperties(list, reinterpret_cast<const PIPropertyList*>(*h), nullptr, 1);
      }
    }
    plat::res::ReleaseResource(h);
  }
  if (count <= 0)
    plat::res::CloseResFile(refNum);
  if (file->chain == nullptr)
    file->chain = kChainReadEmpty; // every PiPL was damaged
  return result;
}

extern "C" QZErr QZReadFileProperties(QZFileList* list, QZBool (*filter)(const QZFileInfo*)) {
  RuntimeEntry in;
  list = FileListListOr(list);
  if (list == nullptr)
    return kQZBadParameter;
  QZFileListIterator* it = nullptr;
  if (QZErr err = kFilesSuite.NewFileListIterator(list, &it))
    return err;
  QZErr result = 0;
  for (;;) {
    QZFile* file = nullptr;
    if ((result = kFilesSuite.NextFile(it, &file)) != 0 || file == nullptr)
      break;
    QZFileInfo info;
    GetFileInfo(file, &info);
    if (filter == nullptr || filter(&info))
      if ((result = ReadFilePiPLs(file)) != 0)
        break;
  }
  kFilesSuite.DeleteFileListIterator(it);
  return result;
}

namespace {

QZErr AllocateFileListProc(QZFileList** out) {
  RuntimeEntry in;
  return AllocateFileList(out);
}
QZErr FreeFileListProc(QZFileList* list) {
  RuntimeEntry in;
  return FreeFileList(list);
}
QZErr AddFilesProc(QZFileList* list, const QZPlatformFileSpecification* spec) {
  RuntimeEntry in;
  return AddFiles(list, spec);
}
QZErr NewFileListIterator(QZFileList* list, QZFileListIterator** out) {
  RuntimeEntry in;
  *out = nullptr;
  list = FileListListOr(list);
  if (list == nullptr)
    return kQZBadParameter;
  if (QZErr err = AllocateRecord("an QZFileListIterator", out))
    return err;
  (*out)->list = list;
  (*out)->changes = list->changes;
  return 0;
}
QZErr NextFile(QZFileListIterator* it, QZFile** out) {
  *out = nullptr;
  if (it->changes != it->list->changes)
    return ReportError(kQZBadFileListIterator);
  it->current = it->current ? it->current->next : it->list->first;
  *out = it->current;
  return 0;
}
QZErr DeleteFileListIterator(QZFileListIterator* it) {
  RuntimeEntry in;
  return FreeRecord(it);
}
QZErr GetFileSpecification(QZFile* file, QZPlatformFileSpecification* spec) {
  if (SpecFromRef(file->ref, *spec) != 0)
    return kQZBadParameter;
  return 0;
}
QZErr GetFileInfoProc(QZFile* file, QZFileInfo* info) {
  RuntimeEntry in;
  return GetFileInfo(file, info);
}
QZErr GetIsAPlugin(QZFile* file, QZBool* out) { return *out = file->isPlugin, 0; }
QZErr SetIsAPlugin(QZFile* file, int32_t flag) { return file->isPlugin = uint8_t(flag & 0xFF), 0; }
QZErr GetFilePropertyList(QZFile* file, QZPropertyList** out) { return *out = file->chain, 0; }
QZErr SetFilePropertyList(QZFile* file, QZPropertyList* list) {
  if (IsRealChain(file->chain) && IsRealChain(list))
    list->next = file->chain;
  file->chain = list;
  return 0;
}

} // namespace

const QZFilesSuite kFilesSuite = {AllocateFileListProc,  FreeFileListProc,     AddFilesProc,
                                  NewFileListIterator,   NextFile,             DeleteFileListIterator,
                                  GetFileSpecification,  GetFileInfoProc,      GetIsAPlugin,
                                  SetIsAPlugin,          GetFilePropertyList,  SetFilePropertyList};

} // namespace Velmira::qz
