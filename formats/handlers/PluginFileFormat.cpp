//===- formats/handlers/PluginFileFormat.cpp - Formats of plug-ins --------===//
#include "formats/handlers/PluginFileFormat.h"

#include <cctype>
#include <cstring>
#include <memory>

#include "common/ZFileInformation.h"
#include "common/ZFileSpec.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/PluginAdapterLock.h"
#include "formats/pixels/ThumbPixels.h"
#include "formats/pluginruntime/QZFileSpecs.h"
#include "formats/pluginruntime/RuntimeInternal.h"

namespace Velmira {

namespace {

constexpr uint32_t kVendor = uint32_t(QZ_FOURCC('H', 'W', 'K', 'N'));
constexpr uint32_t PluginFileFormatKey(const char (&s)[5]) { return uint32_t(QZ_FOURCC(s[0], s[1], s[2], s[3])); }

constexpr int32_t kPluginStop = QZ_FOURCC('s', 't', 'o', 'p');
constexpr int32_t kPluginCancel = -128;
constexpr int32_t kNoHost = -1;

bool IsCancel(int32_t result) { return result == kPluginStop || result == kPluginCancel; }

int32_t NoAddData(QZMessageData*, uint32_t, void*) { return 0; }
int32_t NoGetData(QZMessageData*, uint32_t, void** value) {
  if (value)
    *value = nullptr;
  return kNoHost;
}
int32_t NoRemoveAllData(QZMessageData*) { return 0; }
int32_t NoSend(QZPlugin*, const char*, const char*, QZMessageData*) { return kNoHost; }
bool NoMainThread() { return true; }

PluginMessageProcs& MessageProcs() {
  static PluginMessageProcs procs = {NoAddData, NoGetData, NoRemoveAllData, NoSend, NoMainThread};
  return procs;
}

} // namespace

void SetPluginMessageProcs(const PluginMessageProcs& procs) { MessageProcs() = procs; }
const PluginMessageProcs& GetPluginMessageProcs() { return MessageProcs(); }

StPluginMessageInfo::~StPluginMessageInfo() {
  if (fOwner)
    MessageProcs().removeAllData(fMessage);
}

void StPluginMessageInfo::Associate(uint32_t key, void* value) {
  if (int32_t err = MessageProcs().addData(fMessage, key, value))
    throw Tarvo::CSystemError(err);
}

int32_t StPluginMessageInfo::SendMessage(QZPlugin* plugin, const char* caller,
                                         const char* selector) {
  if (!plugin)
    return kNoHost;
  return MessageProcs().send(plugin, caller, selector, fMessage);
}

int32_t MapPluginImageMode(int32_t mode) {
  static const int8_t kMap[18] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 3, 9, 4, 7, 8, 3, 1};
  if (mode == -1)
    return -1;
  if (mode >= 0 && mode < 18)
    return kMap[mode];
  return 3;
}

std::recursive_mutex& PluginFileFormat::GetVQAdapterMutex() { return PluginAdapterMutex(); }

PluginFileFormat* PluginFileFormat::Create(QZPlugin* plugin, const Tarvo::CString& name,
                                           long options) {
  auto* format = new PluginFileFormat(plugin, name, options);
  FileFormatManager::Instance()->AddFormat(FBFileFormatPtr(format));
  return format;
}

PluginFileFormat::PluginFileFormat(QZPlugin* plugin, const Tarvo::CString& name, long options)
    : fPlugin(plugin), fName(name), fOptions(options) {
  const PIProperty* prty = nullptr;
  if (plugin && qz::kPluginsSuite.FindPluginProperty(plugin, kVendor, PluginFileFormatKey("prty"), 0, &prty) == 0 && prty &&
      prty->propertyLength >= 4) {
    int32_t word;
    std::memcpy(&word, QZ_PROPERTY_DATA(prty), 4);
    priority = word;
  }
  fCanReadXMP = HasProperty(PluginFileFormatKey("xmpr"));
  fCanWriteXMP = HasProperty(PluginFileFormatKey("xmpw"));
  fCanDraft = HasProperty(PluginFileFormatKey("qthm"));
  fPersistent = HasProperty(PluginFileFormatKey("piLU"));
  fHasPreferences = HasProperty(PluginFileFormatKey("piPF"));
  fFFBS = HasProperty(PluginFileFormatKey("ffbs"));
  fFFBO = HasProperty(PluginFileFormatKey("ffbo"));
  fChecksum = HasProperty(PluginFileFormatKey("rscp"));
  Tarvo::CString localised(name);
  localised.ConvertZString();
  std::string lower = localised.UTF8String();
  for (char& c : lower)
    c = char(std::tolower(uint8_t(c)));
  if (lower == "dicom")
    fPersistent = false;
}

PluginFileFormat::~PluginFileFormat() = default;

bool PluginFileFormat::HasProperty(uint32_t key) const {
  const PIProperty* p = nullptr;
  return fPlugin && qz::kPluginsSuite.FindPluginProperty(fPlugin, kVendor, key, 0, &p) == 0 && p &&
         p->propertyLength > 0;
}

Tarvo::CFileType PluginFileFormat::GetReadType() {
  return (fOptions & 1) ? GetFileType() : Tarvo::CFileType();
}
Tarvo::CFileType PluginFileFormat::GetWriteType() {
  return (fOptions & 0x200) ? GetFileType() : Tarvo::CFileType();
}

void PluginFileFormat::BuildFileFormatMessage(FileFormatMessage& message,
                                              const QZPlatformFileSpecification* spec,
                                              int32_t selector, void* specW, FFBrowserInfo* info,
                                              std::string* xmp, ThumbPixels* tiles,
                                              void* progress) {
  message.handler = this;
  message.selector = selector;
  if (spec)
    message.spec = *spec;
  StPluginMessageInfo data(&message.d, false);
  data.Associate(kFFKeyProgress, progress);
  data.Associate(kFFKeyImage, tiles);
  if (info)
    data.Associate(kFFKeyBrowserInfo, info);
  if (xmp)
    data.Associate(kFFKeyXMP, xmp);
  if (specW)
    data.Associate(kFFKeyFileW, specW);
  data.Associate(kFFKeyThread, reinterpret_cast<void*>(uintptr_t(MessageProcs().isMainThread() ? 0 : 1)));
}

void PluginFileFormat::BuildFileFormatMessage(FileFormatMessage& message, int32_t selector,
                                              void* bulk, std::string* xmp) {
  message.handler = this;
  message.selector = selector;
  StPluginMessageInfo data(&message.d, false);
  if (bulk)
    data.Associate(kFFKeyBulk, bulk);
  if (xmp)
    data.Associate(kFFKeyXMP, xmp);
  data.Associate(kFFKeyThread, reinterpret_cast<void*>(uintptr_t(MessageProcs().isMainThread() ? 0 : 1)));
}

bool PluginFileFormat::GuardedCall(const ZFileSpec& spec, int32_t selector,
                                   const char* selectorString, FFBrowserInfo* info,
                                   std::string* xmp, ThumbPixels* tiles, int32_t& result) {
  StPluginAdapterCall call;
  if (!call.Entered())
    return false;
  LoadIfPersistent();
  QZPlatformFileSpecification qzSpec = {};
  Tarvo::CString path;
  if (spec.GetFullPath(path, true, false, false) == 0)
    QZMakeFileSpecification(path.UTF8String().c_str(), &qzSpec);
  UnicodeFileSpecification unicode;
  spec.AsQZPlatformFileSpec(unicode);
  QZPlatformFileSpecificationW specW;
  unicode.AsQZPlatformFileSpecW(specW);
  FileFormatMessage message = {};
  StPluginMessageInfo owner(&message.d, true);
  BuildFileFormatMessage(message, &qzSpec, selector, &specW, info, xmp, tiles, nullptr);
  result = owner.SendMessage(fPlugin, "FN File Format", selectorString);
  return true;
}

PixelsPtr PluginFileFormat::PixelsFromTiles(ThumbPixels& tiles) {
  tiles.WhiteMatteTransparency();
  PixelsPtr pixels = Pixels::Make(0, 0, false, 3, Pixels::kChunky, false, -1, true);
  pixels->SetPixelsAsMemoryBlock(tiles.planes, true);
  pixels->format = Pixels::kPlanar;
  pixels->height = uint32_t(std::max(0, tiles.destRect.bottom - tiles.destRect.top));
  pixels->width = uint32_t(std::max(0, tiles.destRect.right - tiles.destRect.left));
  pixels->channels = tiles.channels;
  pixels->rowBytes = uint32_t(tiles.rowBytes);
  pixels->colorSpace = tiles.colorSpace;
  return pixels;
}

PixelsPtr PluginFileFormat::ReadFile(const ZFileSpec& spec, long size, ThumbnailMetaInfo& meta) {
  // The handler's profile is the last read's: reads of one handler are serialised whole.
  std::lock_guard hold(GetVQAdapterMutex());
  ThumbPixels tiles(int32_t(size), ThumbPixels::kScaleLargeImages);
  FFBrowserInfo info = {{1, 1, 0, 0}, int32_t(size), int32_t(size), {1, 1}, 0, -1, -1, 0};
  meta.rawValue = -1;
  fHasProfile = false;
  int32_t result = 0;
  if (!GuardedCall(spec, kFFSelectorRead, "FN Go", &info, nullptr, &tiles, result) || result != 0)
    return PixelsPtr();
  PixelsPtr pixels = PixelsFromTiles(tiles);
  if (tiles.profileData && tiles.profileData->Size() > 0) {
    try {
      ICCProfile icc;
      icc.block =
          boost::shared_ptr<Tarvo::CMemoryBlock>(new Tarvo::CMemoryBlock(*tiles.profileData));
      fProfile = ColorProfile(icc);
      meta.profileName = fProfile.GetDescription();
      fHasProfile = true;
    } catch (...) {
      fHasProfile = false;
    }
  } else if (pixels->colorSpace == kRGB) {
    pixels->colorManaged = true;
  }
  if (info.value != 0)
    meta.rawValue = info.value;
  if (meta.wantMetadata && tiles.hasXMP) {
    meta.metadataState = 2;
    meta.xmp = tiles.xmp;
    meta.colorMode = pixels->colorSpace;
  } else {
    meta.metadataState = 1;
    meta.colorMode = MapPluginImageMode(info.imageMode);
  }
  meta.imageWidth = tiles.sourceRect.right - tiles.sourceRect.left;
  meta.imageHeight = tiles.sourceRect.bottom - tiles.sourceRect.top;
  return pixels;
}

PixelsPtr PluginFileFormat::ReadDraftThumbnail(const ZFileSpec& spec, ThumbnailMetaInfo& meta) {
  std::lock_guard hold(GetVQAdapterMutex());
  fHasProfile = false;
  if (!fCanDraft)
    return PixelsPtr();
  ThumbPixels tiles(256, ThumbPixels::kScaleLargeImages);
  FFBrowserInfo info = {{1, 1, 1, 0}, 256, 256, {0, 1}, 0, -1, -1, 0};
  int32_t result = 0;
  if (!GuardedCall(spec, kFFSelectorRead, "FN Go", &info, nullptr, &tiles, result))
    return PixelsPtr();
  if (IsCancel(result))
    throw Tarvo::CAbort(true, false);
  if (result != 0)
    return PixelsPtr();
  PixelsPtr pixels = PixelsFromTiles(tiles);
  meta.imageWidth = int32_t(pixels->width);
  meta.imageHeight = int32_t(pixels->height);
  meta.colorMode = pixels->colorSpace;
  return pixels;
}

bool PluginFileFormat::FilterFile(const ZFileSpec& spec, unsigned long creator, unsigned long type,
                                  const Tarvo::CString& extension) {
  if (!CanTryToOpenFile(creator, type, extension))
    return false;
  try {
    int32_t result = -1;
    return GuardedCall(spec, kFFSelectorRead, "VQ Check", nullptr, nullptr, nullptr, result) &&
           result == 0;
  } catch (...) {
    return false;
  }
}

bool PluginFileFormat::FilterOneFile(const ZFileSpec& spec) {
  std::string ext = spec.GetExtension().UTF8String();
  for (char& c : ext)
    if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
  unsigned long creator = 0, type = 0;
  ZFileInformation info(spec);
  if (info.UpdateInfo() == 0) {
    creator = info.GetFileCreator();
    type = info.GetFileType();
  }
  return FilterFile(spec, creator, type, Tarvo::CString::FromUTF8(ext));
}

int32_t PluginFileFormat::DoDirectXMPRead(const ZFileSpec& spec, TXMPMeta<std::string>& xmp,
                                          bool& writable) {
  if (fCanReadXMP) {
    std::string packet;
    int32_t result = 0;
    if (!GuardedCall(spec, kFFSelectorReadXMP, "FN Go", nullptr, &packet, nullptr, result))
      throw Tarvo::CAbort(true, false);
    if (result == 0)
      xmp.ParseFromBuffer(packet.data(), unsigned(packet.size()), 0);
    else if (IsCancel(result))
      throw Tarvo::CAbort(true, false);
  }
  writable = CanDoDirectXMPWrite();
  return 0;
}

int32_t PluginFileFormat::DoDirectXMPWrite(ZFileSpec& spec, const TXMPMeta<std::string>& xmp,
                                           bool flag) {
  if (!fCanWriteXMP)
    return 0;
  std::string packet;
  xmp.SerializeToBuffer(&packet, 0, 0);
  int32_t result = 0;
  if (!GuardedCall(spec, flag ? kFFSelectorWriteXMPFlag : kFFSelectorWriteXMP, "FN Go", nullptr,
                   &packet, nullptr, result) ||
      IsCancel(result))
    throw Tarvo::CAbort(true, false);
  return result;
}

bool PluginFileFormat::SendBulkMessage(int32_t selector, void* bulk, std::string* xmp,
                                       int32_t& answer) {
  FileFormatMessage message = {};
  StPluginMessageInfo owner(&message.d, true);
  BuildFileFormatMessage(message, selector, bulk, xmp);
  StPluginAdapterCall call;
  if (!call.Entered())
    return false;
  answer = owner.SendMessage(fPlugin, "FN File Format", "FN Go");
  return true;
}

void PluginFileFormat::SendPersistence(int32_t selector) {
  std::lock_guard hold(GetVQAdapterMutex());
  FileFormatMessage message = {};
  StPluginMessageInfo owner(&message.d, true);
  BuildFileFormatMessage(message, selector, nullptr, nullptr);
  owner.SendMessage(fPlugin, "FN File Format", "FN Go");
}

bool PluginFileFormat::HasColorProfile() {
  std::lock_guard hold(GetVQAdapterMutex());
  return fHasProfile;
}

void PluginFileFormat::GetColorProfile(ColorProfile& profile) {
  std::lock_guard hold(GetVQAdapterMutex());
  profile = fProfile;
}

void PluginFileFormat::LoadIfPersistent() {
  std::lock_guard hold(GetVQAdapterMutex());
  if (!fPersistent || fLoaded)
    return;
  try {
    SendPersistence(kFFSelectorLoad);
    fLoaded = true;
  } catch (...) {
  }
}

void PluginFileFormat::UnloadIfPersistent() {
  std::lock_guard hold(GetVQAdapterMutex());
  if (!fPersistent || !fLoaded)
    return;
  try {
    SendPersistence(kFFSelectorUnload);
    fLoaded = false;
  } catch (...) {
  }
}

int32_t PluginFileFormat::GetSettingsChecksum(const ZFileSpec& spec, int32_t current) {
  if (!fChecksum)
    return current;
  try {
    FFBrowserInfo info = {{1, 0, 0, 0}, 0, 0, {0, 1}, 0, 0, 0, 0};
    int32_t result = 0;
    if (!GuardedCall(spec, kFFSelectorChecksum, "VQ Check", &info, nullptr, nullptr, result) ||
        result != 0)
      return current;
    return info.value;
  } catch (...) {
    return current;
  }
}

} // namespace Velmira
