//===- core/fs/FileSystemModelContent.cpp - Format and content ===//
//
// The refresh dispatch, the choice of a file's format handler and the
// item-content infoset that follows from it (media type, pages, MIME type,
// format name, sub-folders, content capabilities), and the small rules the
// other infosets reuse: rotation, XMP, the raw digests.
//
//===----------------------------------------------------------------------===//
#include "core/fs/FileSystemModel.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "common/FileSystemUtilities.h"
#include "core/extensions/CorePreferences.h"
#include "core/extensions/ModelLock.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/InfosetStatus.h"
#include "core/services/CoreSettings.h"
#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/GloamFormat.h"
#include "platform/app/PlatLaunch.h"

namespace KelvraCore {

using KelvraCommon::FileSystemUtilities;
using Tarvo::CString;
using Velmira::FBFileFormat;

namespace {

// Every bit set: passed to RemoveContentCapabilities before a new set is added, so that no
// capability of an earlier handler lingers.
constexpr uint32_t kContentAllBits = 0xFFFFFFFFu;

// Content capabilities.
constexpr uint32_t kHasSubContainers = 0x20;

// Folds only the ASCII letters, whatever the locale: "JPG" becomes "jpg", while the bytes of a
// longer UTF-8 character stay as they are.
std::string ContentLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The text must be lowered already, since the comparison is exact. An empty text matches nothing:
// the sizes and the empty test come before the first bytes are read, so lower[0] is never touched
// for it.
bool OneOf(std::string_view lower, std::initializer_list<std::string_view> names) {
  // The first byte first: most names differ there.
  for (std::string_view name : names)
    if (name.size() == lower.size() && !name.empty() && name[0] == lower[0] && lower == name)
      return true;
  return false;
}

/// The extensions of movies and sounds, in byte order for a binary search.
constexpr std::string_view kMovieAndSoundExtensions[] = {
    "3g2", "3gp", "3gpp", "aac",  "aif", "aiff", "amc",    "asx", "au",  "avi",
    "drst", "dv", "dvr-ms", "h263", "m2a", "m2p",  "m2t",    "m2v", "m4a", "m4v",
    "mid", "mov", "mp2",  "mp3",  "mp4", "mpa",  "mpe",    "mpeg", "mpg", "mpv",
    "ms-pvr", "ogg", "qt", "tp",   "ts",  "wav",  "wma",    "wmv"};

// Checked while compiling, because binary_search in MediaTypeOfFormat misses entries of an
// unsorted table. The comparison is strict, so a duplicate fails as well. Byte order puts "ms-pvr"
// after "mpv" and before "ogg".
constexpr bool IsSorted() {
  for (size_t i = 1; i < std::size(kMovieAndSoundExtensions); ++i)
    if (!(kMovieAndSoundExtensions[i - 1] < kMovieAndSoundExtensions[i]))
      return false;
  return true;
}
static_assert(IsSorted(), "the movie and sound extensions are kept in byte order");

// Handlers are told apart by address throughout, so these five return the shared instances
// themselves.
FBFileFormat* Null() { return Velmira::FBNullFileFormat::Instance().get(); }
FBFileFormat* Unknown() { return Velmira::FBUnknownFileFormat::Instance().get(); }
FBFileFormat* Jpeg() { return Velmira::FBJPEGFormat::Instance().get(); }
FBFileFormat* Tessaline() { return Velmira::TessalineLibFormat::Instance().get(); }
FBFileFormat* ThreeD() { return Velmira::FB3DFormat::Instance().get(); }

// Priorities 1 to 3 pass unchanged; anything else, such as 4 or -1, becomes 0.
int32_t KnownPriority(int32_t priority) { return priority >= 1 && priority <= 3 ? priority : 0; }

/// The four-character extension code as text, without its padding.
CString ExtensionText(uint32_t code) {
  std::string text;
  // The high byte comes first: 0x4A504720 is read as 'J', 'P', 'G' and a space, and gives "JPG".
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((code >> shift) & 0xFF);
    if (c != ' ' && c != '\0')
      text.push_back(c);
  }
  return CString::FromUTF8(text);
}

/// The media type that the format settles alone: 1 for none, the null or
/// the raw handler, 6 for 3D; 0 when the extension decides.
uint32_t MediaTypeOfHandler(FBFileFormat* format) {
  FBFileFormat* raw = GetGloamFormat();
  if (!format || format == Null() || (raw && format == raw))
    return 1;
  if (format == ThreeD())
    return 6;
  return 0;
}

/// The media type of a file of the format with the lowered extension.
uint32_t MediaTypeOfFormat(FBFileFormat* format, std::string_view extension, bool* candidate) {
  // A type settled by the handler returns before candidate is written, so callers set their flag
  // to false beforehand.
  if (const uint32_t type = MediaTypeOfHandler(format))
    return type;
  if (candidate)
    *candidate = false;
  if (OneOf(extension, {"vmf", "vmv", "vm4"}))
    return 5;
  if (std::binary_search(std::begin(kMovieAndSoundExtensions), std::end(kMovieAndSoundExtensions),
                         std::string_view(extension)))
    return 2;
  // These two extensions keep type 1 like any other file; only the candidate flag sets them apart.
  if (OneOf(extension, {"ffx", "pmt"}) && candidate)
    *candidate = true;
  return 1;
}

} // namespace

bool FileSystemModel::IsRawHandler(FBFileFormat* format) const {
  // With no raw handler available the answer is false even for a null format, which would
  // otherwise compare equal to it.
  FBFileFormat* raw = GetGloamFormat();
  return raw && format == raw;
}

// Dispatch
// ------------------------------------------------------------------------------------------

void FileSystemModel::RefreshInfoset(const CacheElementRef& element, int32_t kind,
                                     const CString& nameSpace, const CString&, int32_t priority,
                                     int32_t level, int32_t, int32_t option) {
  // The client node of a preview or full-size request reaches the model
  // through its own calls; a refresh is for the element's own images.
  switch (kind) {
  case 0:
    // Only the name space "all" fans out, one kind after another in this order on the calling
    // thread. Each inner call carries a kind other than 0, so the recursion is one level deep.
    if (nameSpace.EqualsASCII("all"))
      for (int32_t each : {1, 2, 6, 7, 10, 13, 9, 8, 3, 4, 5, 11, 12})
        RefreshInfoset(element, each, CString(), CString(), priority, level, 0, option);
    break;
  case 1: ComputeImmediateInfoset(element); break;
  case 2: ComputeItemInfoset(element); break;
  case 3: ComputeItemContent(element, priority, level); break;
  case 4: ComputeIconInfoset(element); break;
  case 5: ComputeBadgesInfoset(element); break;
  case 6: ComputeChildrenInfoset(element, priority); break;
  case 7: ComputeThumbnailInfoset(element, priority, level); break;
  case 8: ComputePreviewInfoset(element, priority, level, nullptr); break;
  case 9: ComputeFullsizeInfoset(element, priority, level, nullptr); break;
  case 10: ComputeMetadataInfoset(element, priority, level); break;
  case 11: ComputeLinkTargetInfoset(element, option != 0); break;
  case 12: ComputeGloamInfoset(element); break;
  case 13: ComputeQuickMetadataInfoset(element, priority, level); break;
  default: break;
  }
}

// The format handler
// ---------------------------------------------------------------------------------

FBFileFormat* FileSystemModel::GetFileFormat() {
  {
    // The lock covers just the look at the stored handler and is left before IsSpecialItem reads
    // the file's status. A container gets the null handler as an answer without having it stored.
    ModelMutexLocker hold(fMutex);
    if (fFileFormat)
      return fFileFormat;
  }
  if (IsContainer())
    return Null();
  return GetFileFormat(IsSpecialItem());
}

// The caller says whether the item is special, which spares a second status read when it knows
// already, as ApplyProvisionalKind does. The result is read back from fFileFormat, not taken from
// the local choice, so a null choice leaves whatever was stored, possibly nothing.
FBFileFormat* FileSystemModel::GetFileFormat(bool special) {
  {
    ModelMutexLocker hold(fMutex);
    if (fFileFormat)
      return fFileFormat;
  }
  if (IsContainer())
    return Null();
  Velmira::RawSupportType raw = Velmira::kRawNone;
  FBFileFormat* format = nullptr;
  if (special) {
    ApplyFileFormat(Null(), false, raw);
    ModelMutexLocker hold(fMutex);
    return fFileFormat;
  }
  if (TakesJpegWhateverItsBytes()) {
    // The converter's check opens the file for its first bytes; a listing
    // asks this of every photo and seldom needs the answer.
    ApplyFormat(Jpeg(), false, Velmira::kRawNone, true);
    ModelMutexLocker hold(fMutex);
    return fFileFormat;
  }
  try {
    format = Velmira::FileFormatManager::GetBestFormatForFile(
        GetContentSpec(), GetFirstNonRawHandlingFlag(), GetSecondNonRawHandlingFlag(), &raw);
  } catch (...) {
    // A failure counts as no handler. ApplyFormat ignores null, so nothing is stored and the next
    // call tries again.
    format = nullptr;
  }
  ApplyFileFormat(format, false, raw);
  ModelMutexLocker hold(fMutex);
  return fFileFormat;
}

bool FileSystemModel::TakesJpegWhateverItsBytes() {
  // With the JPEG names' flag set, a JPEG the converter takes goes to the
  // converter; a name starting "._" goes to the null handler unless the
  // converter takes the file.
  if (GetFirstNonRawHandlingFlag() || !Velmira::GloamFormat::ChecksJpegNamesByTheirBytes())
    return false;
  const ZFileSpec spec = GetContentSpec();
  const std::string extension = ContentLower(spec.GetExtension().UTF8String());
  if (!OneOf(extension, {"jpg", "jpeg", "jpe"}))
    return false;
  return !spec.GetBaseName(true, false).StartsWithASCII("._", true);
}

// Settles the answer that GetFileFormat left pending for a JPEG name. The converter is asked with
// the lock left, as it may have to read the file; without a converter, or when it throws, the
// answer is kRawNone.
Velmira::RawSupportType FileSystemModel::RawSupport() {
  {
    ModelMutexLocker hold(fMutex);
    if (!fRawSupportPending)
      return fRawSupport;
  }
  // The question GetBestFormatForFile would have asked for the handler.
  Velmira::RawSupportType raw = Velmira::kRawNone;
  if (Velmira::GloamFormat* converter = Velmira::GloamFormat::Instance()) {
    const ZFileSpec spec = GetContentSpec();
    try {
      raw = converter->IsGloamHandledFile(spec, spec.GetExtension());
    } catch (...) {
      raw = Velmira::kRawNone;
    }
  }
  ModelMutexLocker hold(fMutex);
  // The answer may have been settled by another thread while the lock was left. The stored one
  // then stands and this one is dropped.
  if (fRawSupportPending) {
    fRawSupport = raw;
    fRawSupportPending = false;
  }
  return fRawSupport;
}

void FileSystemModel::SetFileFormat(FBFileFormat* format, bool force, Velmira::RawSupportType raw) {
  ApplyFileFormat(format, force, raw);
}

// ApplyFormat also compares the pending flag, so a pending answer is settled first. Otherwise the
// same JPEG handler given again with kRawNone would look like a change and overwrite the question
// before it was asked. With force the caller's answer is stored anyway, so none is fetched.
void FileSystemModel::ApplyFileFormat(FBFileFormat* format, bool force,
                                      Velmira::RawSupportType raw) {
  // Compared with the answer itself, as when it was asked at once.
  if (format && !force)
    RawSupport();
  ApplyFormat(format, force, raw, false);
}

void FileSystemModel::ApplyFormat(FBFileFormat* format, bool force, Velmira::RawSupportType raw,
                                  bool rawPending) {
  // Works in two stages: the handler is stored in the model, then the item-content infoset is
  // derived from it. The second stage is left out when there is no element or no content infoset,
  // or when the infoset is good already and force is not set.
  if (!format)
    return;
  CacheElementRef element;
  {
    ModelMutexLocker hold(fMutex);
    if (format == fFileFormat && raw == fRawSupport && rawPending == fRawSupportPending && !force)
      return;
    // Stored before the capabilities are worked out: CanWriteXmp below calls GetFileFormat, which
    // must find the handler here. Were it stored later, that call would choose a handler again and
    // come back into this method.
    fFileFormat = format;
    fRawSupport = raw;
    fRawSupportPending = rawPending;
    element = fElement;
  }
  if (!element)
    return;
  auto content = element->GetItemContentInfoset();
  if (!content)
    return;
  // Merely asking for the handler does not rebuild content that came good from the cache;
  // ComputeItemContent passes force to get it rebuilt.
  if (content->GetStatus() == kStatusGood && !force)
    return;
  // The lowered extension and the real-name test, worked out once for
  // the media type, the MIME type and the capabilities below.
  const CString extension = Spec().GetExtension();
  const std::string lowerExtension = ContentLower(extension.UTF8String());
  // Only 0, still undecided, is worked out here. A type set before, such as the 2 that
  // ApplyProvisionalKind gives an ".mp3", stays.
  if (content->GetDynamicMediaType() == 0) {
    bool candidate = false;
    const uint32_t type = MediaTypeOfFormat(format, lowerExtension, &candidate);
    {
      ModelMutexLocker hold(fMutex);
      // The candidate flag follows each new answer, while fAnimatedHint is only ever raised here
      // and never lowered.
      fMediaCandidate = candidate;
      if (candidate)
        fAnimatedHint = true;
    }
    element->SetDynamicMediaType(type);
  }
  // PageCount is asked only of handlers that can deal with several pages; for all others the file
  // counts as one page.
  const int32_t pages =
      format->CanHandleMultiplePages() ? static_cast<int32_t>(format->PageCount(Spec())) : 1;
  const bool rawHandled = IsRawHandler(format);
  // The raw handler was chosen although the converter rejected the file. Such a file gets both the
  // Gloam capability and the "possible" one below.
  const bool possibleRaw = rawHandled && raw == Velmira::kRawRejected;
  CString mime;
  // A confirmed raw file goes by its handler, not by the extension table: a "dng" gives image/dng,
  // any other extension image/gloam. A raw handler with another answer takes the ordinary route
  // below.
  if (rawHandled && raw == Velmira::kRawFile) {
    mime = CString(lowerExtension == "dng" ? "image/dng" : "image/gloam");
  } else {
    mime = FileSystemUtilities::ConvertFileExtensionToMIMEType(extension,
                                                               GetFileInformation()->GetFileType());
    if (mime.IsEmpty()) {
      const Tarvo::CFileType readType = format->GetReadType();
      const auto& extensions = readType.Extensions();
      // Last resort: the first extension code of the handler's read type. The MIME type then holds
      // a bare extension text, not a type and subtype.
      if (!extensions.empty())
        mime = ExtensionText(extensions.front());
    }
  }
  CString formatName;
  // Neither of these two handlers says what the file is, so the name comes from the extension and,
  // when that gives nothing, from the system.
  if (format == Unknown() || format == Null()) {
    formatName = FileSystemUtilities::ConvertFileExtensionToString(extension);
    if (formatName.IsEmpty())
      formatName = FileSystemUtilities::GetOSFileFormat(Spec());
  } else {
    formatName = format->GetName();
  }
  // A program from outside the applications folders (a link to one, an
  // executable, a desktop entry) is shown as what it is, whatever its name
  // claims.
  Tarvo::FSRef ref;
  if (Spec().AsFSRef(ref) == 0 && plat::app::IsForeignProgram(ref.path)) {
    // The link test comes first, so a link whose own name ends in ".desktop" is shown as a link
    // and not as a launcher.
    if (Spec().IsAlias(nullptr))
      mime = CString(FileSystemUtilities::kLinkMIMEType);
    else if (lowerExtension == "desktop")
      mime = CString(FileSystemUtilities::kLauncherMIMEType);
    else
      mime = CString(FileSystemUtilities::kExecutableMIMEType);
    // Derived from the MIME type just replaced, so that the two texts agree.
    formatName = FileSystemUtilities::ConvertMIMETypeToString(mime);
  }
  const bool subContainers = Spec().HasSubDirectories();

  uint32_t capabilities = 0;
  if (rawHandled)
    capabilities |= KelvraCore::kContentCanDoGloam;
  if (possibleRaw)
    capabilities |= KelvraCore::kContentIsPossibleGloam;
  const bool realName = HasRealName();
  if (realName)
    capabilities |= KelvraCore::kContentCanLabelOrRate;
  const bool tooLarge = IsOverSizeLimit();
  // An extension such as "dcm" is refused by CanWriteXmp and lands in the second branch, where it
  // gets reading without writing, whatever its size. A writable file over the limit gets neither.
  if (CanWriteXmp(&lowerExtension) && !tooLarge)
    capabilities |= KelvraCore::kContentCanGetXmp | KelvraCore::kContentCanSetXmp;
  else if (OneOf(lowerExtension, {"dcm", "dc3", "dic"}))
    capabilities |= KelvraCore::kContentCanGetXmp;
  // A file of the raw handler can be rotated without the tests for a real name, a link or the
  // extension that CanRotate makes.
  if (rawHandled || CanRotate(&lowerExtension, &realName))
    capabilities |= KelvraCore::kContentCanRotate;
  if (CanHaveRenditions() && !tooLarge) {
    if (format->CanGenerateDraftThumbnail())
      capabilities |= KelvraCore::kContentCanGetThumbnail;
    // An unknown handler offers a preview only; full size and publishing need a handler that knows
    // the format.
    if (format == Unknown())
      capabilities |= KelvraCore::kContentCanGetPreview;
    else
      capabilities |= KelvraCore::kContentCanGetPreview | KelvraCore::kContentCanGetFullSize | KelvraCore::kContentCanPublish;
    if (rawHandled)
      capabilities |= KelvraCore::kContentCanGetQuickPreview;
  }
  {
    // The values go in under one hold of the element's lock, which each
    // setter then only enters again.
    Tarvo::CMutexLocker values(element->GetLock());
    element->SetPageCount(pages);
    element->SetMimeType(mime);
    element->SetFileFormat(formatName);
    element->SetHasSubContainers(subContainers);
    // Cleared and added again under the same hold, so whoever takes the element's lock never finds
    // it without capabilities in between.
    element->RemoveContentCapabilities(kContentAllBits);
    element->AddContentCapabilities(capabilities);
  }
  CString cookie;
  {
    ModelMutexLocker hold(fMutex);
    cookie = MakeItemContentCookie();
    Kind(3).cookie = cookie;
    Kind(3).state = kDone;
  }
  // The status goes in last: whoever sees it good finds the values above already in place. Its
  // cookie is the one just recorded for kind 3, so model and element agree.
  element->SetItemContentStatus(InfosetStatus(cookie, kStatusGood, 2));
}

// Item content
// ----------------------------------------------------------------------------------------

void FileSystemModel::ComputeItemContent(const CacheElementRef& given, int32_t priority,
                                         int32_t level) {
  // Three ways out: containers and links that have no file content are finished at once, a file
  // with a handler is finished through ApplyFileFormat, and a file without one is handed to the
  // extraction job and stays in progress.
  const CacheElementRef element = ElementOr(given);
  if (!element)
    return;
  // A link to a file has the file's content; other links have none.
  const bool alias = Spec().IsAlias(nullptr) && !IsLinkToFile();
  if (IsContainer() || alias) {
    const bool container = !alias;
    element->RemoveContentCapabilities(kContentAllBits);
    if (HasRealName())
      element->AddContentCapabilities(KelvraCore::kContentCanLabelOrRate);
    // For a link the first operand is false, so its sub-folders are not even looked for.
    element->SetHasSubContainers(container && Spec().HasSubDirectories());
    element->SetDynamicMediaType(1);
    CString cookie;
    {
      ModelMutexLocker hold(fMutex);
      cookie = EnsureItemContentCookie();
    }
    element->SetItemContentStatus(InfosetStatus(cookie, kStatusGood, 2));
    return;
  }
  FBFileFormat* format;
  {
    // Kind 3 counts as running from here. ApplyFormat turns it to done; on the way through the
    // extraction job it is still running when this method returns.
    ModelMutexLocker hold(fMutex);
    const KindSlot record = Kind(3);
    record.cookie = CString("inProgress");
    record.state = kRunning;
    record.level = static_cast<int16_t>(level);
    format = fFileFormat;
  }
  // A pending answer is never read here: its handler, the JPEG one, is
  // asked for again below with the converter's answer.
  Velmira::RawSupportType raw;
  {
    ModelMutexLocker hold(fMutex);
    raw = fRawSupport;
  }
  // Asked before the format manager gets the file, since opening a FIFO, for example, can block
  // until a writer appears. A handler stored already makes the question needless.
  if (!format && IsSpecialItem()) {
    format = Null();
  } else if (!format || IsRawHandler(format) || format == Jpeg() || format == Tessaline()) {
    try {
      // Asked again also when the raw, JPEG or Tessaline handler is stored, because the choice
      // among these depends on the converter and on the two flags, which may have changed. Any
      // other stored handler is kept along with its earlier raw answer.
      format = Velmira::FileFormatManager::GetBestFormatForFile(
          GetContentSpec(), GetFirstNonRawHandlingFlag(), GetSecondNonRawHandlingFlag(), &raw);
    } catch (...) {
      format = nullptr;
    }
  }
  if (format) {
    bool candidate = false;
    // Set here because ApplyFormat leaves a type other than 0 alone; a provisional type from the
    // listing would otherwise outlive the real choice.
    element->SetDynamicMediaType(GetDynamicMediaTypeForFile(GetContentSpec(), format, &candidate));
    {
      ModelMutexLocker hold(fMutex);
      fMediaCandidate = candidate;
      if (candidate)
        fAnimatedHint = true;
    }
    // Forced, since the handler is often the one stored already or the content good already.
    // Without it ApplyFormat would return early and kind 3 would stay running.
    ApplyFileFormat(format, true, raw);
    return;
  }
  ModelMutexLocker hold(fMutex);
  // With a null handler MediaTypeOfHandler answers 1, so the element shows type 1 until the job
  // finds a format.
  element->SetDynamicMediaType(GetDynamicMediaTypeForFile(GetContentSpec(), nullptr, nullptr));
  element->SetItemContentStatus(InfosetStatus(CString("inProgress"), kStatusInProgress, 2));
  EnsureExtractionJobLocked()->RequestFormat(KnownPriority(priority));
}

uint32_t FileSystemModel::GetDynamicMediaTypeForFile(const ZFileSpec& spec, FBFileFormat* format,
                                                     bool* candidate) {
  // The handler has the first word; the extension is fetched and lowered only when it leaves the
  // type open.
  if (const uint32_t type = MediaTypeOfHandler(format))
    return type;
  return MediaTypeOfFormat(format, ContentLower(spec.GetExtension().UTF8String()), candidate);
}

bool FileSystemModel::CanRotate() { return CanRotate(nullptr, nullptr); }

// Null arguments mean "work it out here"; ApplyFormat passes the values it has at hand. Either the
// extension or the file type is enough, so a file without an extension but of type 'JPEG' can be
// rotated.
bool FileSystemModel::CanRotate(const std::string* lowerExtension, const bool* realName) {
  if (Spec().IsAlias(nullptr) || !(realName ? *realName : HasRealName()))
    return false;
  // Holds the lowered text when none was passed, because the view below only points into it and
  // needs it to live until the end.
  const std::string own =
      lowerExtension ? std::string() : ContentLower(Spec().GetExtension().UTF8String());
  const std::string_view extension = lowerExtension ? std::string_view(*lowerExtension) : own;
  if (OneOf(extension, {"jpg", "jpeg", "tif", "tiff", "vqd", "jpe"}))
    return true;
  const unsigned long type = GetFileInformation()->GetFileType();
  return type == 0x4A504547u /* 'JPEG' */ || type == 0x54494646u /* 'TIFF' */ ||
         type == 0x38425651u /* '8BVQ' */;
}

bool FileSystemModel::CanWriteXmp() { return CanWriteXmp(nullptr); }

bool FileSystemModel::CanWriteXmp(const std::string* lowerExtension) {
  if (IsContainer() || !Spec().IsFileSystemObject() || !ItemExists() || Spec().IsAlias(nullptr))
    return false;
  const std::string own =
      lowerExtension ? std::string() : ContentLower(Spec().GetExtension().UTF8String());
  const std::string_view extension = lowerExtension ? std::string_view(*lowerExtension) : own;
  if (OneOf(extension, {"tif", "tiff"}) && !GetGloamFormat())
    return false;
  // Refused by name before GetFileFormat below, so no handler has to be chosen for these.
  if (OneOf(extension, {"fm", "book", "dcm", "dc3", "dic"}))
    return false;
  // The handler is chosen now when no computation chose it yet in this
  // run (the ItemContent infoset came good from the cache): an unknown
  // handler would send the XMP of a JPEG or a TIFF to a sidecar.
  FBFileFormat* format = GetFileFormat();
  if (!format || format == Null() || format == Unknown())
    return false;
  if (format->CanDoDirectXMPWrite())
    return true;
  // These two handlers count as writable even when they do not report direct XMP writing
  // themselves.
  return format == Jpeg() || format == Tessaline();
}

void FileSystemModel::LoadRawDigests() {
  // The lock is held throughout, and GetFileFormat takes it again on the same thread, so fMutex
  // has to allow being entered twice.
  ModelMutexLocker hold(fMutex);
  if (fDigestsRead)
    return;
  // Set before the handler is tested, so the digests are looked for once per model, also when the
  // file turns out not to be raw.
  fDigestsRead = true;
  if (!IsRawHandler(GetFileFormat()))
    return;
  fRenderDigest = CString();
  fMetadataDigest = CString();
  Velmira::GetRawDigests(GetContentSpec(), fRenderDigest, fMetadataDigest);
}

FBFileFormat* FileSystemModel::GetNonRawFormat() {
  FBFileFormat* format = GetFileFormat();
  if (!IsRawHandler(format))
    return nullptr;
  // fRawSupport is read directly: a pending answer is stored only with the JPEG handler, and that
  // one has returned above. Null means either that the file is not with the raw handler or that it
  // is neither a JPEG nor a TIFF there.
  ModelMutexLocker hold(fMutex);
  if (fRawSupport == Velmira::kRawJPEG)
    return Jpeg();
  if (fRawSupport == Velmira::kRawTIFF)
    return Tessaline();
  return nullptr;
}

// Grants reading and writing of XMP to a file whose content infoset withheld it, unless a test
// below rules it out. Unlike CanWriteXmp it takes the stored handler as it is and chooses none, so
// with no handler only the extension tests apply.
void FileSystemModel::EnableSidecarXmp() {
  CacheElementRef element;
  FBFileFormat* format;
  {
    ModelMutexLocker hold(fMutex);
    element = fElement;
    format = fFileFormat;
  }
  if (!element)
    return;
  // These handlers keep the XMP in the file itself, so no sidecar is called for.
  if (format && (format->CanDoDirectXMPWrite() || format == Jpeg() || format == Tessaline()))
    return;
  const std::string extension = ContentLower(Spec().GetExtension().UTF8String());
  if (OneOf(extension, {"tif", "tiff"}) && !GetGloamFormat())
    return;
  if (OneOf(extension, {"jpf", "jp2", "jpx"}))
    return;
  // An unknown handler on a raw extension such as "nef" gets no sidecar, and without the raw
  // handler no unknown file does.
  if (format == Unknown()) {
    if (!GetGloamFormat())
      return;
    if (OneOf(extension, {"dng", "cr2", "erf", "fff", "dcr", "kdc", "mos", "mfw", "mef", "raw",
                          "nef", "orf", "pef", "arw", "sr2", "srf", "sti"}))
      return;
  }
  if (OneOf(extension, {"fm", "book", "dcm", "dc3", "dic"}))
    return;
  auto content = element->GetItemContentInfoset();
  if (!content)
    return;
  // Brought up to date first, so that CanSetXmp below is not asked of stale capabilities.
  if (content->GetStatus() != kStatusGood)
    ComputeItemContent(element, 2, 4);
  if (!content->CanSetXmp()) {
    element->AddContentCapabilities(KelvraCore::kContentCanGetXmp | KelvraCore::kContentCanSetXmp);
    CString cookie;
    {
      Tarvo::CMutexLocker hold(element->GetLock());
      // The same cookie goes back in with the status, since only the capabilities have changed.
      cookie = content->GetCookie();
    }
    element->SetItemContentStatus(InfosetStatus(cookie, kStatusGood, 2));
  }
}

} // namespace KelvraCore
