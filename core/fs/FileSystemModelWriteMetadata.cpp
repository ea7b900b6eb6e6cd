//===- core/fs/FileSystemModelWriteMetadata.cpp - Writing XMP ===//
//
// Writing edited metadata back into a file, or into the sidecar of the same
// base name ("name.xmp") where the file cannot hold XMP (camera raws, and
// files whose sidecar XMP was enabled), and bringing the node's cached
// infosets up to date without a new extraction: renditions keep their
// validity under the file's new stamp, Metadata and QuickMetadata come
// from the written XMP. Also the model's move to the trash.
//
// A file is never rewritten in place: the XMP library makes the new file
// as a hidden temporary beside it, checks that it parses, holds the XMP
// written and keeps the image data byte for byte, and renames it over the
// original (plat::xmp::files::SafeReplace). The original's creation date,
// permissions and Finder information are put back afterwards (plat::fs
// keeps a creation date Linux cannot set in an extended attribute). A
// save by another program while the file is written is never undone: the
// write is redone on what it saved, and a file that keeps changing is
// answered as busy. Nothing is written through a symbolic link that was
// not there when the file was listed.
//
// Movies are written through the XMP library's own MP4 and MOV handler;
// no movie library has to be started on the main thread first.
//
//===----------------------------------------------------------------------===//
#include "core/fs/FileSystemModel.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/FileSystemUtilities.h"
#include "core/extensions/ModelLock.h"
#include "core/fs/FileSystemExtension.h"
#include "core/metadata/CameraValues.h"
#include "core/metadata/CreationDate.h"
#include "core/metadata/Metadata.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/operators/MetadataWriteJob.h"
#include "core/services/CoreSettings.h"
#include "core/services/DateConversions.h"
#include "core/services/FoldersMonitor.h"
#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/XMPExtraction.h"
#include "framework/files/CVolEntry.h"
#include "framework/support/CException.h"
#include "platform/fs/PlatCopy.h"
#include "platform/fs/PlatFS.h"
#include "platform/xmp/TXMPDocOps.h"
#include "platform/xmp/TXMPFiles.h"
#include "platform/xmp/XmpFileFormats.h"

namespace KelvraCore {

using KelvraCommon::FileSystemUtilities;
using Tarvo::CString;

namespace {


// Answers of the two writers.
constexpr int32_t kWriteCancelled = -1;
constexpr int32_t kWriteUnavailable = 0;
constexpr int32_t kWriteFailed = 1;
constexpr int32_t kWriteDone = 2;

/// Creation date, permissions, Finder information and extended Finder
/// information: what a rewrite must not change.
constexpr uint32_t kKeptCatalogInfo = plat::fs::kCatInfoCreateDate | plat::fs::kCatInfoPermissions |
                                      plat::fs::kCatInfoFinderInfo | plat::fs::kCatInfoFinderXInfo;

constexpr uint32_t kWriteMetadataCanSetXmp = 0x2000;

bool WriteMetadataIsGood(const InfosetRef& infoset) { return infoset && infoset->GetStatus() == kStatusGood; }

CString WriteMetadataCookieOf(const CacheElementRef& element, const InfosetRef& infoset) {
  Tarvo::CMutexLocker hold(element->GetLock());
  return infoset->GetCookie();
}

/// The cookie with its first field replaced by stamp when it has `fields`
/// colon-separated fields (at least that many when the last may hold
/// colons of its own); else empty.
CString Restamp(const CString& cookie, const CString& stamp, std::size_t fields, bool lastOpen) {
  const std::string text = cookie.UTF8String();
  std::size_t colons = 0;
  for (char c : text)
    colons += c == ':';
  if (lastOpen ? colons < fields - 1 : colons != fields - 1)
    return CString();
  return CString::FromUTF8(stamp.UTF8String() + text.substr(text.find(':')));
}

/// Gives the packet a new instance, dates and a "saved" event before it
/// goes into a file. A MetadataDate the packet already carries (the stamp
/// of its write run, one for every file of the run) is kept.
void PrepareForSave(SXMPMeta& xmp, const char* mimeType) {
  std::string stamped;
  const bool hadDate = xmp.GetProperty(kXMP_NS_XMP, "MetadataDate", &stamped, nullptr);
  TXMPDocOps<std::string> ops;
  ops.OpenXMP(&xmp, mimeType);
  ops.NoteChange("/metadata");
  ops.PrepareForSave(mimeType);
  if (hadDate)
    xmp.SetProperty(kXMP_NS_XMP, "MetadataDate", stamped.c_str(), 0);
}

/// Whether a symbolic link stands at path that was not there when the item
/// was listed: the item was listed as no link (aliasHint), or as another
/// link than this one (listedInode, the inode the listing read without
/// following links; 0 when none was read). A write through it would land in
/// whatever file it points at, another folder's among them.
bool LinkSwappedIn(const std::string& path, int32_t aliasHint, uint64_t listedInode) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
    return false;
  return aliasHint == ZFileSpec::kNotAlias || (listedInode != 0 && listedInode != uint64_t(st.st_ino));
}

bool IsRefusal(int error) { return error == EACCES || error == EPERM || error == ETXTBSY; }

/// A JPEG or a TIFF holds its XMP itself: a sidecar beside it would split
/// its metadata in two, which no reader puts back together.
bool HoldsItsOwnXmp(const ZFileSpec& spec) {
  std::string extension = spec.GetExtension().UTF8String();
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return extension == "jpg" || extension == "jpeg" || extension == "jpe" || extension == "tif" ||
         extension == "tiff";
}

/// A PNG holds its XMP itself, in its iTXt chunk: that is where every
/// reader, ours too, looks for it, never in a sidecar.
bool IsPNGFile(const std::string& path) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  unsigned char head[8] = {};
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  return n == ssize_t(sizeof head) && std::memcmp(head, kSignature, sizeof head) == 0;
}

/// The cookies of an element's metadata and quick metadata, held out of it
/// while its file is written: they vouch for the values before the write.
/// A write that did not happen gives them back, unless new ones came.
struct HeldMetadataCookies {
  explicit HeldMetadataCookies(const CacheElementRef& owner) : element(owner) {
    if (!element)
      return;
    infosets[0] = element->GetMetadataInfoset();
    infosets[1] = element->GetQuickMetadataInfoset();
    Tarvo::CMutexLocker hold(element->GetLock());
    for (int i = 0; i < 2; ++i) {
      if (infosets[i]) {
        cookies[i] = infosets[i]->GetCookie();
        infosets[i]->SetCookie(CString());
      }
    }
  }
  ~HeldMetadataCookies() {
    if (written || !element)
      return;
    Tarvo::CMutexLocker hold(element->GetLock());
    for (int i = 0; i < 2; ++i)
      if (infosets[i] && infosets[i]->GetCookie().IsEmpty())
        infosets[i]->SetCookie(cookies[i]);
  }
  HeldMetadataCookies(const HeldMetadataCookies&) = delete;
  HeldMetadataCookies& operator=(const HeldMetadataCookies&) = delete;

  CacheElementRef element;
  InfosetRef infosets[2];
  CString cookies[2];
  bool written = false;
};

} // namespace

void (*gFileWrittenHook)(const std::string& path) = nullptr;
void (*gWrittenElementStepHook)() = nullptr;

namespace {

struct SidecarCheck {
  std::string packet;
};

/// The written sidecar parses and holds exactly the packet.
bool VerifySidecar(const plat::xmp::files::Source& written, const void* context) {
  const auto& check = *static_cast<const SidecarCheck*>(context);
  std::string bytes;
  if (!written.ReadString(0, written.Size(), bytes) || bytes != check.packet)
    return false;
  try {
    SXMPMeta parsed(bytes.data(), static_cast<uint32_t>(bytes.size()));
  } catch (const XMP_Error&) {
    return false;
  }
  return true;
}

/// Writes xmp as the sidecar of the same base name as the file at path;
/// 0 or an errno value.
int WriteSidecar(const std::string& path, const SXMPMeta& xmp) {
  SidecarCheck check;
  xmp.SerializeToBuffer(&check.packet, 0, 2048);
  const std::vector<plat::xmp::files::Edit> edits{{0, 0, check.packet}};
  return plat::xmp::files::SafeReplace(plat::xmp::files::SidecarPath(path), nullptr, edits,
                                       VerifySidecar, &check);
}

/// WriteXmpThroughXmpFiles with what the model needs besides: the packet as
/// written, and whether the file system refused the write.
int32_t WriteThroughXmpFiles(const ZFileSpec& spec, const SXMPMeta& xmp, SXMPMeta* written,
                             bool* refused) {
  if (!Velmira::DocmiraInitialize())
    return kWriteUnavailable;
  try {
    CString path;
    spec.GetFullPath(path, true, true, true);
    TXMPFiles<std::string> files;
    // Our library looks for the format's handler only when asked to; the
    // handlers are what an update is meant to use.
    if (!files.OpenFile(path.UTF8String().c_str(), kXMPFilesUnknownFormat,
                        kXMPFilesOpenForUpdate | kXMPFilesOpenUseHandler))
      return kWriteFailed;
    SXMPMeta prepared = xmp.Clone(0);
    if (!files.CanPutXMP(prepared)) {
      files.CloseFile();
      return kWriteUnavailable;
    }
    PrepareForSave(prepared, "");
    files.PutXMP(prepared);
    files.CloseFile();
    if (written)
      *written = prepared;
    return kWriteDone;
  } catch (const XMP_Error& error) {
    // A file another program kept saving while it was written is busy:
    // asked about, or tried again, never written over.
    if (refused && (error.GetID() == kXMPErr_FilePermission || error.GetID() == kXMPErr_FileChanged))
      *refused = true;
    return kWriteFailed;
  } catch (...) {
    return kWriteFailed;
  }
}

} // namespace

CString RestampRenditionCookie(const CString& cookie, const CString& stamp) {
  return Restamp(cookie, stamp, 4, true);
}

CString RestampTwoPartCookie(const CString& cookie, const CString& stamp) {
  return Restamp(cookie, stamp, 2, false);
}

CString RestampThreePartCookie(const CString& cookie, const CString& stamp) {
  return Restamp(cookie, stamp, 3, false);
}

// Writing ----------------------------------------------------------------------------------------

MetadataWriteAnswer FileSystemModel::WriteMetadata(const boost::shared_ptr<Metadata>& metadata, int32_t mode) {
  try {
    if (IsContainer())
      return kMetadataWriteIsContainer;
    if (IsLocked() || IsReadOnly(nullptr))
      return kMetadataWriteLocked;
    CacheElementRef element;
    {
      ModelMutexLocker hold(fMutex);
      element = fElement;
    }
    // The content infoset may grant XMP that only a sidecar can hold.
    const bool embeddable = CanWriteXmp();
    bool canTake = embeddable;
    if (element) {
      auto content = element->GetItemContentInfoset();
      if (WriteMetadataIsGood(content))
        canTake = content->CanSetXmp() != 0;
    }
    if (!canTake)
      return kMetadataWriteNoXmp;
    bool exists = false, isFolder = false;
    if (FileSystemUtilities::FileExists(Spec(), exists, &isFolder, nullptr) != 0 || !exists)
      return kMetadataWriteMissing;
    // A packet that could not be read is not what the file holds: writing
    // it would replace the file's metadata with almost nothing.
    if (!metadata || metadata->ParseFailed())
      return kMetadataNotWritten;

    PauseWatcherScope pause(GetParentFolderWatcher(Spec()), true);

    const CString path = GetFullPath();
    const std::string pathBytes = path.UTF8String();
    // Partial copies that killed moves left beside the file go as the XMP
    // temporaries of killed writes do, at the run's first write there.
    if (const std::size_t slash = pathBytes.rfind('/'); slash != std::string::npos && slash > 0)
      plat::fs::RemoveStaleCopies(pathBytes.substr(0, slash), true);
    if (LinkSwappedIn(pathBytes, Spec().GetAliasKindHint(), element ? element->GetInode() : 0))
      return kMetadataNotWritten;
    // A file listed as no link is written under its own name only: a link
    // planted there after this check is refused by the write itself.
    std::optional<plat::xmp::files::RefuseLinkAt> refuseLink;
    if (Spec().GetAliasKindHint() == ZFileSpec::kNotAlias)
      refuseLink.emplace(pathBytes);
    plat::fs::Ref ref;
    plat::fs::CatalogInfo saved;
    if (plat::fs::MakeRef(pathBytes.c_str(), ref, nullptr) != plat::fs::kNoErr ||
        plat::fs::GetCatalogInfo(ref, kKeptCatalogInfo, &saved, nullptr, nullptr) !=
            plat::fs::kNoErr)
      return kMetadataWriteBusy;
    int16_t fork = -1;
    const int16_t opened = plat::fs::OpenFork(ref, false, plat::fs::kRdWrPerm, fork);
    if (opened == plat::fs::kNoErr)
      plat::fs::CloseFork(fork);
    else if (opened == plat::fs::kFBsyErr || opened == plat::fs::kPermErr ||
             opened == plat::fs::kFLckdErr)
      return kMetadataWriteBusy;

    // The record keeps the old values until the write is done and its new
    // ones are stored: should the process end in between, the next start
    // reads the file (and its sidecar) again rather than trust them. The
    // element lets go of its cookies first, so that a store-update job
    // writing it meanwhile puts no cookie back that vouches for the old
    // values (a raw's record keeps the raw's unchanged size and times).
    HeldMetadataCookies held(element);
    if (element)
      element->ForgetStoredMetadataCookies();

    bool rawFlag1 = false, rawFlag0 = false;
    const int32_t direct = WriteXmpToFile(GetFileFormat(), metadata, mode == 1, rawFlag1, rawFlag0);
    if (direct == kWriteCancelled)
      throw Tarvo::CAbort(true, false);
    SXMPMeta written = metadata->GetXMP().Clone(0);
    if (direct == kWriteUnavailable) {
      int32_t result = kWriteFailed;
      bool refused = false;
      if (embeddable || IsPNGFile(pathBytes)) {
        result = WriteThroughXmpFiles(Spec(), metadata->GetXMP(), &written, &refused);
      } else if (HoldsItsOwnXmp(Spec())) {
        return kMetadataNotWritten;
      } else {
        const int error = WriteSidecar(pathBytes, written);
        refused = IsRefusal(error);
        result = error == 0 ? kWriteDone : kWriteFailed;
        if (error == 0)
          RefreshSidecarNode();
      }
      if (result != kWriteDone)
        return refused ? kMetadataWriteBusy : kMetadataNotWritten;
    } else if (direct != kWriteDone) {
      return kMetadataNotWritten;
    }

    if (gFileWrittenHook)
      gFileWrittenHook(pathBytes);
    held.written = true;

    // Written. The file may be a new one under the old name: find it again
    // by its path and give it back what a rewrite must not change.
    ZFileSpec rewritten(path);
    rewritten.Resolve();
    if (!LinkSwappedIn(pathBytes, Spec().GetAliasKindHint(), element ? element->GetInode() : 0) &&
        plat::fs::MakeRef(pathBytes.c_str(), ref, nullptr) == plat::fs::kNoErr)
      plat::fs::SetCatalogInfo(ref, kKeptCatalogInfo, saved);
    if (!element)
      return kMetadataWritten;
    // Between these steps the store-update job may write the element out.
    const auto step = [] {
      if (gWrittenElementStepHook)
        gWrittenElementStepHook();
    };
    ResetFileSpec(rewritten);
    const CString stamp = GetStamp();
    // The new values first, then the cookies that vouch for them.
    boost::shared_ptr<Metadata> copy(new Metadata());
    copy->AssignPacket(written);
    const CString metadataCookie = MakeCookie(GetMetadataDigest());
    {
      ModelMutexLocker hold(fMutex);
      Kind(kMetadataInfoset).cookie = metadataCookie;
    }
    element->SetMetadata(copy);
    element->SetMetadataStatus(InfosetStatus(metadataCookie, kStatusGood, 2));
    step();

    XMP_DateTime created{};
    if (!GetBestCreationDate(boost::shared_ptr<KelvraNode>(), copy, created)) {
      created = XMP_DateTime{};
      unsigned long low = 0, high = 0;
      GetFileInformation()->GetCreationTime(low, high);
      LongDateTimeToXMPDateTime(static_cast<LongDateTime>((uint64_t(high) << 32) | uint64_t(low)),
                                created);
    }
    element->SetBestCreationDate(created);
    element->SetRotation(GetOrientationFromMetadata(copy));
    element->SetRating(static_cast<int32_t>(
        std::strtol(copy->GetProperty(kXMP_NS_XMP, "Rating").UTF8String().c_str(), nullptr, 10)));
    element->SetLabel(copy->GetProperty(kXMP_NS_XMP, "Label"));
    {
      ModelMutexLocker hold(fMutex);
      Kind(kQuickMetadataInfoset).cookie = metadataCookie;
    }
    element->SetQuickMetadataStatus(InfosetStatus(metadataCookie, kStatusGood, 2));
    step();

    // The image did not change: renditions stay valid under the new stamp.
    auto carry = [&](const InfosetRef& infoset, int32_t kind,
                     CString (*restamp)(const CString&, const CString&)) {
      if (!WriteMetadataIsGood(infoset))
        return;
      const CString moved = restamp(WriteMetadataCookieOf(element, infoset), stamp);
      if (moved.IsEmpty())
        return;
      if (kind == kItemContentInfoset) {
        ModelMutexLocker hold(fMutex);
        Kind(kind).cookie = moved;
      }
      element->SetInfosetCookie(kind, CString(), CString(), moved);
    };
    carry(element->GetItemContentInfoset(), kItemContentInfoset, RestampThreePartCookie);
    carry(element->GetThumbnailInfoset(), kThumbnailInfoset, RestampRenditionCookie);
    carry(element->GetPreviewInfoset(), kPreviewInfoset, RestampRenditionCookie);
    carry(element->GetFullsizeInfoset(), kFullsizeInfoset, RestampTwoPartCookie);
    step();

    // The file's identity (its size, inode and times) and its cookies
    // last: a record never holds the new file's identity beside values
    // that are not yet the new ones, so whenever the process ends, the
    // next start either finds the written values or reads the file again.
    CString cookie;
    {
      ModelMutexLocker hold(fMutex);
      cookie = EnsureImmediateCookie();
    }
    element->SetInfosetCookie(kImmediateInfoset, CString(), CString(), cookie);
    step();
    if (WriteMetadataIsGood(element->GetItemInfoset())) {
      element->SetModificationDate(static_cast<int64_t>(GetStampSeconds()));
      element->SetSize(GetFileInformation()->GetFileSize64());
      uint64_t inode = 0, changeTime = 0;
      uint32_t nanoseconds = 0;
      if (GetItemMarks(inode, nanoseconds, changeTime))
        element->SetFileMarks(inode, nanoseconds, changeTime);
      CString itemCookie;
      {
        ModelMutexLocker hold(fMutex);
        itemCookie = EnsureItemCookie();
      }
      element->SetItemStatus(InfosetStatus(itemCookie, kStatusGood, 2));
      step();
    }
    return kMetadataWritten;
  } catch (const Tarvo::CAbort&) {
    throw;
  } catch (...) {
    return kMetadataWriteUnexpected;
  }
}

int32_t FileSystemModel::WriteXmpToFile(Velmira::FBFileFormat* handler,
                                        const boost::shared_ptr<Metadata>& metadata, bool append,
                                        bool& rawFlag1, bool& rawFlag0) {
  try {
    if (!handler || !metadata)
      return kWriteUnavailable;
    const bool raw = IsRawHandler(handler);
    const bool direct = append ? handler->CanDoDirectXMPAppend() : handler->CanDoDirectXMPWrite();
    // A raw the converter reads keeps its XMP in its sidecar; the raw
    // itself is never written.
    const bool sidecar = raw && !direct && GetRawSupportType() == Velmira::kRawFile;
    if (!direct && !sidecar)
      return kWriteUnavailable;
    SXMPMeta xmp = metadata->GetXMP().Clone(0);
    ZFileSpec spec(Spec());
    int32_t error = 0;
    if (handler == Velmira::FBPDFFormat::Instance().get()) {
      PrepareForSave(xmp, "application/pdf");
      error = handler->DoDirectXMPWrite(spec, xmp, append);
    } else if (raw) {
      // Only over the settings the metadata was read with: the converter
      // may have changed them since.
      CString preview, settings;
      Velmira::GetRawDigests(Spec(), preview, settings);
      if (settings.UTF8String() != GetMetadataDigest().UTF8String())
        return kWriteFailed;
      error = direct ? handler->DoDirectXMPWrite(spec, xmp, append)
                     : WriteSidecar(GetFullPath().UTF8String(), xmp);
    } else {
      error = handler->DoDirectXMPWrite(spec, xmp, append);
    }
    if (error != 0)
      return kWriteFailed;
    if (raw) {
      CString digest;
      {
        ModelMutexLocker hold(fMutex);
        fMetadataDigest = CString();
      }
      Velmira::GetRawSettings(Spec(), rawFlag1, rawFlag0, digest);
      {
        ModelMutexLocker hold(fMutex);
        fMetadataDigest = digest;
      }
      if (GetRawSupportType() == Velmira::kRawFile)
        RefreshSidecarNode();
    }
    return kWriteDone;
  } catch (const Tarvo::CAbort&) {
    return kWriteCancelled;
  } catch (const XMP_Error& error) {
    return error.GetID() == kXMPErr_UserAbort ? kWriteCancelled : kWriteFailed;
  } catch (...) {
    return kWriteFailed;
  }
}

int32_t FileSystemModel::WriteXmpThroughXmpFiles(const ZFileSpec& spec,
                                                 const boost::shared_ptr<Metadata>& metadata) {
  if (!metadata)
    return kWriteFailed;
  return WriteThroughXmpFiles(spec, metadata->GetXMP(), nullptr, nullptr);
}

void FileSystemModel::RefreshSidecarNode() {
  // The sidecar shares the file's base name: cut the extension of the leaf
  // only, never at a dot of a folder's name.
  const std::string path = GetFullPath().UTF8String();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return;
  CString base, extension;
  CString::FromUTF8(path.substr(slash + 1)).FileNameExtension(base, extension, true);
  if (base.IsEmpty())
    return;
  const CString sidecar = CString::FromUTF8(path.substr(0, slash + 1) + base.UTF8String() + ".xmp");
  if (sidecar.UTF8String() == path || !Tarvo::PathIsValid(sidecar))
    return;
  if (KelvraNode::NodeRef node = KelvraNode::GetNode(UriForPath(sidecar)))
    node->VerifyExternalChanges();
}

bool FileSystemModel::MoveToTrash(CString& errorText) {
  (void)errorText;
  CString trashed;
  return MoveToTrash(boost::static_pointer_cast<FileSystemModel>(shared_from_this()), trashed) == 0;
}

int32_t FileSystemModel::MoveToTrash(const boost::shared_ptr<FileSystemModel>& model,
                                     CString& trashedPath) {
  if (!model)
    return -43;
  CacheElementRef element;
  {
    ModelMutexLocker hold(model->fMutex);
    element = model->fElement;
  }
  if (element)
    model->CancelRefresh(element, 0, CString("all"), CString());
  bool exists = false, isFolder = false;
  if (FileSystemUtilities::FileExists(model->Spec(), exists, &isFolder, nullptr) != 0 || !exists)
    return -43;
  return model->IsContainer() ? FileSystemUtilities::TrashDirectory(model->Spec(), false, trashedPath)
                              : FileSystemUtilities::TrashFile(model->Spec(), trashedPath);
}

} // namespace KelvraCore
