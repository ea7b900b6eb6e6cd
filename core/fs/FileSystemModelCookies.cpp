//===- core/fs/FileSystemModelCookies.cpp - Stamps and cookies ===//
//
// The stamp of an item and the cookie of every infoset kind, and the tests
// that judge a cookie loaded from the cache against the item as it is now.
// Cookies come back from the database: every test takes any text and reads
// numbers leniently (no number reads as 0); what it cannot parse is out of
// date.
//
//===----------------------------------------------------------------------===//
#include "core/fs/FileSystemModel.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

#include "core/extensions/CorePreferences.h"
#include "core/extensions/ModelLock.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/RecentTexts.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "formats/pluginhost/RaveloCache.h"

namespace KelvraCore {

using Tarvo::CString;

int32_t GetPluginCheckValue() { return Velmira::RaveloCache::fModDateCheck; }

void SetPluginCheckValue(int32_t value) { Velmira::RaveloCache::fModDateCheck = value; }

namespace {

constexpr uint32_t kHighQualityWithPixels = 1;
constexpr uint32_t kDraftWithPixels = 2;
constexpr uint32_t kHighQuality = 4;
constexpr uint32_t kDraft = 8;

/// Leading decimal digits as an unsigned 64-bit number; 0 for no number,
/// the largest value on overflow.
uint64_t ReadUInt64(std::string_view text) {
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range)
    return UINT64_MAX;
  return error == std::errc() ? value : 0;
}

/// An optional "-" and decimal digits as a signed 32-bit number; 0 for no
/// number or one out of range.
int32_t ReadInt32(std::string_view text) {
  int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  return error == std::errc() ? value : 0;
}

uint32_t ReadUInt32(std::string_view text) {
  uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  return error == std::errc() ? value : 0;
}

CString CookiesText(const std::string& bytes) { return CString::FromUTF8(bytes); }

/// The stamps or cookies of one kind that a thread made last. The items of
/// a folder are mostly stamped alike, within a few seconds, but come in
/// the order the folder's directory keeps them, not by their times: the
/// few texts of those seconds come mixed, and each is kept while the
/// others are made.
using RecentCookieTexts = RecentTexts<32>;

} // namespace

// The stamp -----------------------------------------------------------------------------------

void FileSystemModel::EnsureStamp() {
  ModelMutexLocker hold(fMutex);
  if (fStampValid)
    return;
  unsigned long low = 0, high = 0;
  GetFileInformation()->GetContentModTime(low, high);
  fStampSeconds = (uint64_t(high) << 32) | uint64_t(low);
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, fStampSeconds);
  const unsigned long length = static_cast<unsigned long>(written.ptr - digits);
  // A stamp equal to one of the last this thread made takes its text.
  thread_local RecentCookieTexts recent;
  fStamp = recent.Share(std::string_view(digits, length));
  fStampValid = true;
}

uint64_t FileSystemModel::GetStampSeconds() {
  ModelMutexLocker hold(fMutex);
  EnsureStamp();
  return fStampSeconds;
}

CString FileSystemModel::GetStamp() {
  ModelMutexLocker hold(fMutex);
  EnsureStamp();
  return fStamp;
}

// Making cookies ----------------------------------------------------------------------------------

CString FileSystemModel::MakeAttributeCookie(bool invisible, bool locked) {
  ModelMutexLocker hold(fMutex);
  EnsureStamp();
  // The stamp is digits: the whole cookie is ASCII.
  std::string cookie(reinterpret_cast<const char*>(fStamp.UTF8Bytes()), fStamp.Bytes());
  cookie.append(invisible ? ":1" : ":0");
  cookie.append(locked ? ":1" : ":0");
  thread_local RecentCookieTexts recent;
  return recent.Share(cookie);
}

CString FileSystemModel::EnsureImmediateCookie() {
  ModelMutexLocker hold(fMutex);
  const KindSlot record = Kind(1);
  if (record.cookie.IsEmpty()) {
    ZFileInformation* info = GetFileInformation();
    const bool invisible = info->IsInvisible(), locked = info->IsLocked();
    EnsureStamp();
    // The attribute cookie, ":" and the display name, made in one piece
    // (on the stack unless the name is long).
    const std::string_view stamp(reinterpret_cast<const char*>(fStamp.UTF8Bytes()), fStamp.Bytes());
    const std::string_view name =
        fDisplayName.Bytes() == 0
            ? std::string_view()
            : std::string_view(reinterpret_cast<const char*>(fDisplayName.UTF8Bytes()),
                               fDisplayName.Bytes());
    const char attributes[] = {':', invisible ? '1' : '0', ':', locked ? '1' : '0', ':'};
    const std::size_t length = stamp.size() + sizeof attributes + name.size();
    char small[256];
    std::string large;
    char* out = small;
    if (length > sizeof small) {
      large.resize(length);
      out = large.data();
    }
    std::memcpy(out, stamp.data(), stamp.size());
    std::memcpy(out + stamp.size(), attributes, sizeof attributes);
    if (!name.empty())
      std::memcpy(out + stamp.size() + sizeof attributes, name.data(), name.size());
    record.cookie = CString::FromUTF8(std::string_view(out, length));
  }
  return record.cookie;
}

CString FileSystemModel::EnsureItemCookie() {
  ModelMutexLocker hold(fMutex);
  const KindSlot record = Kind(2);
  if (record.cookie.IsEmpty()) {
    ZFileInformation* info = GetFileInformation();
    record.cookie = MakeAttributeCookie(info->IsInvisible(), info->IsLocked());
  }
  return record.cookie;
}

CString FileSystemModel::EnsureChildrenCookie() {
  ModelMutexLocker hold(fMutex);
  const KindSlot record = Kind(6);
  if (record.cookie.IsEmpty())
    record.cookie = MakeAttributeCookie(false, false);
  return record.cookie;
}

CString FileSystemModel::EnsureItemContentCookie() {
  ModelMutexLocker hold(fMutex);
  const KindSlot record = Kind(3);
  if (record.cookie.IsEmpty())
    record.cookie = MakeItemContentCookie();
  return record.cookie;
}

CString FileSystemModel::MakeItemContentCookie() {
  ModelMutexLocker hold(fMutex);
  EnsureStamp();
  if (IsContainer())
    return fStamp;
  // The stamp is digits: the whole cookie is ASCII.
  std::string cookie(reinterpret_cast<const char*>(fStamp.UTF8Bytes()), fStamp.Bytes());
  char check[16];
  const auto written = std::to_chars(check, check + sizeof check, GetPluginCheckValue());
  cookie.push_back(':');
  cookie.append(check, written.ptr);
  cookie.append(fFileFormat ? ":1" : ":0");
  thread_local RecentCookieTexts recent;
  return recent.Share(cookie);
}

CString FileSystemModel::MakeCookie(const CString& suffix) {
  ModelMutexLocker hold(fMutex);
  EnsureStamp();
  return CookiesText(fStamp.UTF8String() + ":" +
              (suffix.IsEmpty() ? std::string("0") : suffix.UTF8String()));
}

CString FileSystemModel::RebaseCookie(const CString& cookie) {
  const std::string text = cookie.UTF8String();
  const size_t colon = text.find(':');
  if (colon == std::string::npos)
    return cookie;
  ModelMutexLocker hold(fMutex);
  EnsureStamp();
  const std::string stamp = fStamp.UTF8String();
  if (text.compare(0, colon, stamp) == 0)
    return cookie;
  return CookiesText(stamp + text.substr(colon));
}

CString FileSystemModel::MakeRenditionCookie(const CString& previous, const CString& suffix,
                                             bool draft, bool withPixels) {
  ModelMutexLocker hold(fMutex);
  EnsureStamp();
  uint32_t flags;
  if (draft)
    flags = withPixels ? kDraft | kDraftWithPixels : kDraft;
  else if (withPixels || previous.IsEmpty())
    flags = kHighQuality | kHighQualityWithPixels;
  else {
    CString fields[4];
    flags = SplitCookie(previous, fields)
                ? (ReadUInt32(fields[2].UTF8String()) & ~(kHighQualityWithPixels | kHighQuality)) |
                      kHighQuality
                : kHighQuality;
  }
  return CookiesText(fStamp.UTF8String() + ":" + std::to_string(GetPluginCheckValue()) + ":" +
              std::to_string(flags) + ":" +
              (suffix.IsEmpty() ? std::string("0") : suffix.UTF8String()));
}

bool FileSystemModel::SplitCookie(const CString& cookie, CString fields[4]) {
  const std::string text = cookie.UTF8String();
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t colon = text.find(':', start);
    if (colon == std::string::npos)
      return false;
    fields[i] = CookiesText(text.substr(start, colon - start));
    start = colon + 1;
  }
  fields[3] = CookiesText(text.substr(start));
  return true;
}

CString FileSystemModel::RestampCookie(const CString& cookie) {
  const std::string text = cookie.UTF8String();
  const std::size_t colon = text.find(':');
  if (text.empty() || colon == std::string::npos)
    return cookie;
  ModelMutexLocker hold(fMutex);
  EnsureStamp();
  if (ReadUInt64(std::string_view(text).substr(0, colon)) == fStampSeconds)
    return cookie;
  return CookiesText(fStamp.UTF8String() + text.substr(colon));
}

void FileSystemModel::ResetFileSpec(const ZFileSpec& spec) {
  ModelMutexLocker hold(fMutex);
  auto later = std::make_unique<LaterSpec>(spec, std::move(fLaterSpecs));
  later->spec.MakeCached();
  (void)later->spec.GetBaseName(true, false); // cached before other threads read it
  fSpecShown.store(&later->spec, std::memory_order_release);
  fLaterSpecs = std::move(later);
  fFileInfo.reset();
  fStampValid = false;
  EnsureStamp();
  Kind(1).cookie = CString();
  Kind(2).cookie = CString();
  EnsureImmediateCookie();
  EnsureItemCookie();
  Kind(3).cookie = CString();
  if (IsContainer())
    Kind(6).cookie = CString();
}

// Item tests ------------------------------------------------------------------------------------

bool FileSystemModel::HasRealName() {
  if (Spec().IsVolume() || !ItemExists())
    return false;
  const CString name = Spec().GetBaseName(true, false);
  const std::string_view bytes =
      name.Bytes() == 0 ? std::string_view()
                        : std::string_view(reinterpret_cast<const char*>(name.UTF8Bytes()),
                                           name.Bytes());
  // A plain name has a part before its extension unless it starts with
  // its last "."; one with separators goes the long way, which also
  // settles the extension it reads.
  // One pass over the name for either separator.
  if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return c == '/' || c == ':'; }))
    return Spec().GetBaseName(false, false).NotEmpty();
  const std::size_t dot = bytes.rfind('.');
  return dot == std::string_view::npos ? !bytes.empty() : dot > 0;
}

bool FileSystemModel::IsOverSizeLimit() {
  CacheElementRef element;
  {
    ModelMutexLocker hold(fMutex);
    element = fElement;
  }
  if (element) {
    auto content = element->GetItemContentInfoset();
    if (content && content->GetDynamicMediaType() != 1)
      return false;
  }
  // Both sides in 64 bits: a limit of 4096 MB or more must not wrap.
  const int64_t limit = GetProcessingSizeLimit();
  const uint64_t size = GetFileInformation()->GetFileSize64();
  return limit < 0 || size > static_cast<uint64_t>(limit);
}

bool FileSystemModel::CanHaveRenditions() {
  if (fFileFormat && fFileFormat == Velmira::FBNullFileFormat::Instance().get())
    return false;
  if (fName.UTF8String().rfind("._", 0) == 0)
    return false;
  return !IsContainer() && (!Spec().IsAlias(nullptr) || IsLinkToFile()) && !Spec().IsPackage();
}

namespace {

// The file a symbolic link to a file leads to; false for anything else (a
// link to a folder, a link that leads nowhere, no link).
bool LinkedFile(const ZFileSpec& spec, ZFileSpec& target) {
  bool folder = false, aliased = false;
  if (!spec.IsAlias(&folder) || folder || spec.GetAliasKindHint() != ZFileSpec::kLinkToFile)
    return false;
  target = spec;
  return ResolveAliasFileWithMountFlags(&target, true, &folder, &aliased, 1) == 0 && aliased && !folder &&
         target.Exists();
}

} // namespace

bool FileSystemModel::IsLinkToFile() const {
  ZFileSpec target;
  return LinkedFile(Spec(), target);
}

ZFileSpec FileSystemModel::GetContentSpec() const {
  ZFileSpec target;
  return LinkedFile(Spec(), target) ? target : Spec();
}

CString FileSystemModel::GetMetadataDigest() {
  ModelMutexLocker hold(fMutex);
  return fMetadataDigest;
}

// Judging cookies ---------------------------------------------------------------------------------

void FileSystemModel::BeginStoredRecordCheck(const StoredItemMarks& stored) {
  ModelMutexLocker hold(fMutex);
  // A folder's record keeps size 0; an item that is gone is judged by the
  // cookies themselves. A record without an inode predates the marks and
  // is judged by its size alone; one without a change time predates it
  // and is judged without it. A change time that differs is a rewrite even
  // when the size and the modification time were set back.
  if (!ItemExists() || IsContainer()) {
    fStoredRecordStale = false;
    return;
  }
  const bool marksDiffer = stored.inode != 0 && fMarksFound &&
                           (fMarkInode != stored.inode ||
                            static_cast<uint64_t>(fMarkNanoseconds) != stored.modifiedNanoseconds ||
                            (stored.changeTime != 0 && fMarkChangeTime != stored.changeTime));
  fStoredRecordStale = GetFileInformation()->GetFileSize64() != stored.size || marksDiffer;
}

bool FileSystemModel::GetItemMarks(uint64_t& inode, uint32_t& modifiedNanoseconds, uint64_t& changeTime) {
  ModelMutexLocker hold(fMutex);
  GetFileInformation();
  if (!fMarksFound)
    return false;
  inode = fMarkInode;
  modifiedNanoseconds = static_cast<uint32_t>(fMarkNanoseconds);
  changeTime = fMarkChangeTime;
  return true;
}

void FileSystemModel::EndStoredRecordCheck() {
  ModelMutexLocker hold(fMutex);
  fStoredRecordStale = false;
}

int32_t FileSystemModel::ShareIfSame(const KindSlot& record, const CString& mine,
                                     const CString& cookie) {
  if (!(mine == cookie))
    return kStatusBad;
  // The element keeps the same text: the record takes its copy and lets
  // its own go (fMutex held).
  record.cookie = cookie;
  return kStatusGood;
}

int32_t FileSystemModel::GetCacheStatus(int32_t kind, const CString&, const CString&,
                                        const CString& cookie, int32_t level) {
  ModelMutexLocker hold(fMutex);
  if (fStoredRecordStale && kind != 11)
    return kStatusBad;
  switch (kind) {
  case 1: return ShareIfSame(Kind(1), EnsureImmediateCookie(), cookie);
  case 2: return ShareIfSame(Kind(2), EnsureItemCookie(), cookie);
  case 3: return GetItemContentCookieStatus(cookie);
  case 6:
    if (!IsContainer())
      return kStatusGood;
    return ShareIfSame(Kind(6), EnsureChildrenCookie(), cookie);
  case 7: return GetThumbnailCookieStatus(cookie, level);
  case 8: return GetPreviewCookieStatus(cookie, level);
  case 9: return GetFullsizeCookieStatus(cookie);
  case 10: return GetMetadataCookieStatus(cookie);
  case 11: return kStatusGood;
  case 12: return GetStamp() == cookie ? kStatusGood : kStatusBad;
  case 13: return GetQuickMetadataCookieStatus(cookie);
  default: return 0;
  }
}

int32_t FileSystemModel::GetItemContentCookieStatus(const CString& cookie) {
  if (cookie.IsEmpty())
    return kStatusBad;
  ModelMutexLocker hold(fMutex);
  if (IsContainer())
    return EnsureItemContentCookie() == cookie ? kStatusGood : kStatusBad;
  EnsureStamp();
  const std::string text = cookie.UTF8String();
  const std::size_t first = text.find(':');
  if (first == std::string::npos)
    return kStatusBad;
  const std::size_t second = text.find(':', first + 1);
  if (second == std::string::npos || text.find(':', second + 1) != std::string::npos)
    return kStatusBad;
  const std::string_view view(text);
  if (ReadUInt64(view.substr(0, first)) != fStampSeconds)
    return kStatusBad;
  if (ReadInt32(view.substr(first + 1, second - first - 1)) == GetPluginCheckValue() ||
      ReadUInt32(view.substr(second + 1)) != 0)
    return kStatusGood;
  return kStatusBad;
}

namespace {

/// The digest test shared by metadata and full-size cookies: the stamp
/// must match; a suffix "0" is good; otherwise the suffix must equal the
/// digest, which takes the first suffix it sees.
int32_t DigestCookieStatus(const std::string& text, uint64_t stamp, CString& digest) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || ReadUInt64(std::string_view(text).substr(0, colon)) != stamp)
    return kStatusBad;
  const std::string rest = text.substr(colon + 1);
  if (rest == "0")
    return kStatusGood;
  if (digest.NotEmpty())
    return digest.UTF8String() == rest ? kStatusGood : kStatusBad;
  digest = CookiesText(rest);
  return kStatusGood;
}

} // namespace

int32_t FileSystemModel::GetMetadataCookieStatus(const CString& cookie) {
  if (cookie.IsEmpty())
    return kStatusBad;
  if (!HasRealName())
    return kStatusGood;
  ModelMutexLocker hold(fMutex);
  EnsureStamp();
  return DigestCookieStatus(cookie.UTF8String(), fStampSeconds, fMetadataDigest);
}

int32_t FileSystemModel::GetFullsizeCookieStatus(const CString& cookie) {
  if (cookie.IsEmpty())
    return kStatusBad;
  ModelMutexLocker hold(fMutex);
  EnsureStamp();
  return DigestCookieStatus(cookie.UTF8String(), fStampSeconds, fRenderDigest);
}

int32_t FileSystemModel::GetQuickMetadataCookieStatus(const CString& cookie) {
  return GetMetadataCookieStatus(cookie);
}

int32_t FileSystemModel::GetThumbnailCookieStatus(const CString& cookie, int32_t level) {
  if (!CanHaveRenditions())
    return kStatusGood;
  return IsRenditionOutOfDate(level == 4, cookie) ? kStatusBad : kStatusGood;
}

int32_t FileSystemModel::GetPreviewCookieStatus(const CString& cookie, int32_t level) {
  return GetThumbnailCookieStatus(cookie, level);
}

bool FileSystemModel::IsRenditionOutOfDate(bool highQuality, const CString& cookie) {
  CString fields[4];
  if (cookie.IsEmpty() || !SplitCookie(cookie, fields))
    return true;
  ModelMutexLocker hold(fMutex);
  EnsureStamp();
  if (ReadUInt64(fields[0].UTF8String()) != fStampSeconds)
    return true;
  const int32_t check = ReadInt32(fields[1].UTF8String());
  const uint32_t flags = ReadUInt32(fields[2].UTF8String());
  const std::string digest = fields[3].UTF8String();
  if (flags & kHighQualityWithPixels) {
    if (!highQuality)
      return true;
    if (digest == "0")
      return false;
    if (fRenderDigest.NotEmpty())
      return fRenderDigest.UTF8String() != digest;
    fRenderDigest = fields[3];
    return false;
  }
  if (flags & kDraftWithPixels) {
    if (digest != "0" && fRenderDigest.IsEmpty())
      fRenderDigest = fields[3];
    return highQuality;
  }
  if (flags & (kDraft | kHighQuality)) {
    if (check != GetPluginCheckValue())
      return true;
    return highQuality && !(flags & kHighQuality);
  }
  return true;
}

namespace {

template <typename InfosetPtr, typename HighQuality>
bool RenditionOutOfDate(FileSystemModel& model, CacheElement& element, const InfosetPtr& infoset,
                        int32_t wanted, HighQuality hasHighQuality) {
  if (!infoset)
    return false;
  if (infoset->GetStatus() != kStatusGood)
    return true;
  if ((wanted == 0 || wanted == 1) && !hasHighQuality(*infoset))
    return wanted != 0;
  CString cookie;
  {
    Tarvo::CMutexLocker hold(element.GetLock());
    cookie = infoset->GetCookie();
  }
  return model.IsRenditionOutOfDate(wanted != 0, cookie);
}

} // namespace

bool FileSystemModel::IsThumbnailOutOfDate(int32_t wanted) {
  CacheElementRef element;
  {
    ModelMutexLocker hold(fMutex);
    element = fElement;
  }
  if (!element)
    return false;
  return RenditionOutOfDate(*this, *element, element->GetThumbnailInfoset(), wanted,
                            [](const ThumbnailInfoset& t) { return t.HasHighQualityThumbnail(); });
}

bool FileSystemModel::IsPreviewOutOfDate(int32_t wanted) {
  CacheElementRef element;
  {
    ModelMutexLocker hold(fMutex);
    element = fElement;
  }
  if (!element)
    return false;
  return RenditionOutOfDate(*this, *element, element->GetPreviewInfoset(), wanted,
                            [](const PreviewInfoset& p) { return p.HasHighQualityPreview(); });
}

boost::shared_ptr<Velmira::Pixels> FileSystemModel::GetImportedThumbnail() {
  CacheElementRef element;
  {
    ModelMutexLocker hold(fMutex);
    element = fElement;
  }
  if (!element)
    return {};
  auto thumbnail = element->GetThumbnailInfoset();
  if (!thumbnail || thumbnail->GetStatus() != kStatusBad)
    return {};
  {
    Tarvo::CMutexLocker hold(element->GetLock());
    if (!thumbnail->GetCookie().EqualsASCII("Imported"))
      return {};
  }
  return thumbnail->GetPixels();
}

} // namespace KelvraCore
