//===- formats/handlers/GloamFormat.cpp - The raw-file handler ------------===//
#include "formats/handlers/GloamFormat.h"

#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

#include "common/ZFileInformation.h"
#include "formats/handlers/ExifParser.h"
#include "formats/handlers/FBJPEGFormat.h"
#include "formats/handlers/GloamConverter.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/pluginruntime/RuntimeInternal.h"
#include "framework/files/CVolEntry.h"
#include "framework/support/CException.h"
#include "framework/support/Memory.h"
#include "platform/mem/PlatMem.h"

namespace Velmira {

namespace {

// The suite: acquired on first need, at most once per current handler.
std::mutex sSuiteLock;
// Null has two meanings, not asked yet or asked and refused, and sSuiteTried tells them apart.
// Both are read and written under sSuiteLock.
const GloamLibrarySuite* sSuite = nullptr;
bool sSuiteTried = false;

// The presets and the copied preset: replaced inside a message while the
// main thread reads them.
std::mutex sPresetLock;
std::vector<std::unique_ptr<GloamPreset>> sPresets;
// An empty name means that nothing has been copied for the current handler.
GloamPreset sCopiedGloamPreset;

// The lock covers only the lookup. Callers use the returned pointer after it is released, so
// requests can run side by side.
const GloamLibrarySuite* Suite() {
  std::lock_guard<std::mutex> hold(sSuiteLock);
  if (!sSuiteTried) {
    // Set before the call, so a refusal is remembered too: later calls return null without asking
    // again until SetInstance clears the flag.
    sSuiteTried = true;
    const void* suite = nullptr;
    if (qz::kBasicSuite.AcquireSuite(kGloamSuiteName, kGloamSuiteVersion, &suite) == 0)
      sSuite = static_cast<const GloamLibrarySuite*>(suite);
  }
  return sSuite;
}

// Writes the high half of each byte first, giving 32 upper-case digits for 16 bytes. The byte 0xA7
// gives kHex[10] and kHex[7], "A7".
Tarvo::CString DigestText(const uint8_t digest[16]) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    text.push_back(kHex[digest[i] >> 4]);
    text.push_back(kHex[digest[i] & 15]);
  }
  return Tarvo::CString(text.c_str());
}

// Callers take an all-zero digest, which is the record's initial value, as no digest and hand out
// an empty string for it.
bool IsZero(const uint8_t digest[16]) {
  for (int i = 0; i < 16; ++i)
    if (digest[i])
      return false;
  return true;
}

// Folds only A to Z of text, so name must be given in lower case. Other UTF-8 bytes are compared
// unchanged.
bool EqualsNoCase(const Tarvo::CString& text, const char* name) {
  std::string lower = text.UTF8String();
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return lower == name;
}

/// One suite request: the record, cleared, for one file; frees the blocks
/// the converter returned unless they were taken.
class TGLMessage {
public:
  TGLMessage(const ZFileSpec& file, uint32_t flags, int32_t in92 = 0, int32_t in96 = 0,
             int32_t in100 = 0) {
    // A file that has no reference stays empty: the converter answers
    // 'GL02' for it.
    file.AsQZPlatformFileSpec(fSpec);
    fSpec.AsQZPlatformFileSpecW(record.file);
    record.flags |= flags;
    record.imageKind = in92;
    record.imageSize = in96;
    record.thumbnailMode = in100;
  }
  // A copy would hold the same xmp and pixel pointers, and both destructors would release them.
  TGLMessage(const TGLMessage&) = delete;
  TGLMessage& operator=(const TGLMessage&) = delete;
  // Runs on each way out of a request, early returns and exceptions included. GetImage clears
  // record.pixels so that a block it handed on is not released here.
  ~TGLMessage() {
    if (record.xmp)
      GloamBlockRelease(record.xmp);
    if (record.pixels)
      GloamBlockRelease(record.pixels);
  }

  // Returns the converter's status unchanged. Several callers ignore it and judge by the output
  // fields, which start out null or zero.
  int32_t Process(const GloamLibrarySuite* suite) { return suite->ProcessRequest(&record); }

  /// The image, taking over the converter's block.
  PixelsPtr GetImage() {
    // Without a usable size the block stays with the record and the destructor releases it. A
    // second call also ends here, because the first one cleared the pointer.
    if (!record.pixels || record.width <= 0 || record.height <= 0)
      return PixelsPtr();
    // Made empty, since the converter's block serves as the buffer. The size and layout are then
    // set by hand.
    PixelsPtr pixels = Pixels::Make(0, 0, false, kRGB, Pixels::kChunky, false, -1, true);
    pixels->height = uint32_t(record.height);
    pixels->width = uint32_t(record.width);
    pixels->colorSpace = kRGB;
    pixels->channels = 4;
    pixels->format = Pixels::kChunky;
    // Four bytes a pixel and no padding between rows: a width of 256 gives 1024 bytes a row.
    pixels->rowBytes = uint32_t(record.width) * 4;
    boost::shared_ptr<PixelData> data(new PixelData);
    data->kind = PixelData::kPlugin;
    data->buffer = record.pixels;
    pixels->data = data;
    // Ownership passes here, after the allocations above have succeeded. Had one of them thrown,
    // the destructor would still have released the block.
    record.pixels = nullptr;
    return pixels;
  }

  /// Whether the record, answered with status, holds the file's metadata:
  /// a raw the converter read, or one it could not whose sidecar gave the
  /// packet (a sidecar is the raw's metadata either way).
  bool HasMetadata(int32_t status) const { return status == 0 || (record.xmp && record.xmpLength); }

  /// The metadata of the record into info.
  void FillMetadata(ThumbnailMetaInfo& info) const {
    info.orientation = record.orientation;
    info.imageWidth = record.fullWidth;
    info.imageHeight = record.fullHeight;
    info.backgroundColor = -1;
    info.rawValue = record.value;
    // The field need not be terminated when all 256 bytes are used, so strnlen bounds the read and
    // the temporary string supplies the terminator.
    info.rawText =
        Tarvo::CString(std::string(record.text, strnlen(record.text, sizeof record.text)).c_str());
    info.colorMode = kRGB;
    // The state goes from 0 to 1 for the plain fields and to 2 once a packet has been parsed.
    // Without a packet, a state that was already nonzero is kept.
    if (info.metadataState == 0)
      info.metadataState = 1;
    if (record.xmp && record.xmpLength) {
      info.xmp.ParseFromBuffer(record.xmp, record.xmpLength, 0);
      info.metadataState = 2;
    }
    // The two bits are independent: a settingsFlags of 3 sets both flags, 2 sets rawFlagB alone.
    info.rawFlagA = (record.settingsFlags & 1) != 0;
    info.rawFlagB = (record.settingsFlags & 2) != 0;
  }

  // Separate from FillMetadata because callers store the digests whatever the status and whether
  // or not metadata was wanted. A missing digest overwrites the old text with an empty one.
  void FillDigests(ThumbnailMetaInfo& info) const {
    info.rawDigestA =
        IsZero(record.previewDigest) ? Tarvo::CString() : DigestText(record.previewDigest);
    info.rawDigestB =
        IsZero(record.settingsDigest) ? Tarvo::CString() : DigestText(record.settingsDigest);
  }

  // Public because the static requests read the output fields directly. Copy out what is needed
  // before the message goes away, as its blocks go with it.
  TGLRequest record;

private:
  UnicodeFileSpecification fSpec;
};

} // namespace

// ---------------------------------------------------------------------------
// Construction

GloamFormat* GloamFormat::Create(QZPlugin* plugin, const Tarvo::CString& name, long options) {
  // The registry's shared pointer owns the handler, so the returned pointer must not be deleted.
  // The constructor may already have made the handler current before it is registered.
  auto* format = new GloamFormat(plugin, name, options);
  FileFormatManager::Instance()->AddFormat(FBFileFormatPtr(format));
  return format;
}

// Goes through the same priority test as a real handler, so it too can become the current one.
GloamFormat::GloamFormat() : GloamFormat(nullptr, Tarvo::CString("Gloam"), 0) {}

GloamFormat::GloamFormat(QZPlugin* plugin, const Tarvo::CString& name, long options)
    : PluginFileFormat(plugin, name, options) {
  // Only a strictly higher priority displaces the current handler; on a tie the one made first
  // stays.
  if (!sGloamFormat || priority > sGloamFormat->GetPriority())
    SetInstance(this);
}

GloamFormat::~GloamFormat() {
  // Destroying a handler that is not current must leave the shared suite alone, since the current
  // one still uses it.
  if (sGloamFormat == this) {
    std::lock_guard<std::mutex> hold(sSuiteLock);
    // Balances the one successful AcquireSuite. sSuiteTried stays set here; SetInstance clears it
    // when the next handler takes over.
    if (sSuite)
      qz::kBasicSuite.ReleaseSuite(kGloamSuiteName, kGloamSuiteVersion);
    sSuite = nullptr;
    sGloamFormat = nullptr;
  }
}

// The two locks are taken one after the other, never together, so no lock order has to be kept.
// The copied preset is dropped with the old handler, while the preset list stays until
// SetXMPPresets replaces it.
void GloamFormat::SetInstance(GloamFormat* handler) {
  {
    std::lock_guard<std::mutex> hold(sSuiteLock);
    sSuite = nullptr;
    // A new converter is asked for its suite anew (the flag is not kept
    // from the one before, whose suite is gone).
    sSuiteTried = false;
  }
  {
    std::lock_guard<std::mutex> hold(sPresetLock);
    sCopiedGloamPreset = GloamPreset();
  }
  sGloamFormat = handler;
}

// ---------------------------------------------------------------------------
// Suite requests

RawSupportType GloamFormat::IsGloamHandledFile(const ZFileSpec& spec,
                                               const Tarvo::CString& extension) {
  // The third argument selects the static overload; with two arguments this virtual would call
  // itself.
  return IsGloamHandledFile(spec, extension, nullptr);
}

RawSupportType GloamFormat::IsGloamHandledFile(const ZFileSpec& spec,
                                               const Tarvo::CString& extension, long* error) {
  if (error)
    *error = 0;
  // Read once, so the tests and calls below all concern the same handler.
  GloamFormat* current = sGloamFormat;
  const GloamLibrarySuite* suite = current ? Suite() : nullptr;
  if (!suite) {
    if (!current)
      return kRawNone;
    ZFileInformation information(spec);
    // The qualified name bypasses virtual dispatch. The FilterFile of this class can lead back
    // into this function.
    return current->PluginFileFormat::FilterFile(spec, information.GetFileCreator(),
                                                        information.GetFileType(), extension)
               ? kRawFile
               : kRawNone;
  }
  bool jpeg = EqualsNoCase(extension, "jpg") || EqualsNoCase(extension, "jpeg") ||
              EqualsNoCase(extension, "jpe");
  bool tiff = false;
  // A JPEG extension settles the matter, so the file information is looked up only for other
  // names.
  if (!jpeg) {
    ZFileInformation information(spec);
    const unsigned long type = information.GetFileType();
    jpeg = type == FourCharCode("JPEG") || type == FourCharCode("JFIF") ||
           type == FourCharCode("pJPG");
    // A JPEG file type outweighs a TIFF name: "a.tif" of type 'JPEG' gives jpeg true and tiff
    // false.
    tiff = type == FourCharCode("TIFF") ||
           (!jpeg && (EqualsNoCase(extension, "tiff") || EqualsNoCase(extension, "tif")));
  }
  // Turns away names and types that are of no interest before the converter is asked about the
  // file.
  if (!current->AcceptExtension(extension) && !jpeg && !tiff)
    return kRawNone;
  TGLMessage message(spec, kGLSupportCheck);
  const int32_t status = message.Process(suite);
  // A missing file is reported through error alone. The status does not count as a rejection, so
  // the result still comes from the support bits.
  if (status == kGLFileNotFound && error)
    *error = -43;
  if (status == kGLCannotRead || status == kGLRejected)
    return kRawRejected;
  // Raw is tested first and wins when both bits are set: supportBits of 3 gives kRawFile.
  if (message.record.supportBits & kGLRawFile)
    return kRawFile;
  // The converter does not say which kind of non-raw file it found, so the name or type decides.
  // Whatever is not known as JPEG counts as TIFF, even under another accepted extension.
  if (message.record.supportBits & kGLOtherFile)
    return jpeg ? kRawJPEG : kRawTIFF;
  return kRawNone;
}

bool GloamFormat::ChecksJpegNamesByTheirBytes() {
  GloamFormat* current = sGloamFormat;
  // A handler of another kind answers IsGloamHandledFile its own way.
  if (!current || typeid(*current) != typeid(GloamFormat))
    return false;
  const GloamLibrarySuite* suite = Suite();
  // The built-in converter is recognised by the address of its request function, not by a name or
  // version.
  return suite && suite->ProcessRequest == GloamConverterSuite().ProcessRequest;
}

// May acquire the suite as a side effect. The version was part of that request, so having a suite
// is the answer.
bool GloamFormat::HasMinimumRequiredVersion() { return Suite() != nullptr; }

void GloamFormat::GetNonRawHandling(NonRawHandlingOption* jpegHandling,
                                    NonRawHandlingOption* tiffHandling) {
  // Both options read as 0 when there is no handler, no suite or no function in the slot. Either
  // output pointer may be null.
  int32_t jpeg = 0, tiff = 0;
  if (const GloamLibrarySuite* suite = sGloamFormat ? Suite() : nullptr)
    if (suite->GetNonRawHandlingOptions)
      suite->GetNonRawHandlingOptions(&jpeg, &tiff);
  if (jpegHandling)
    *jpegHandling = jpeg;
  if (tiffHandling)
    *tiffHandling = tiff;
}

void GloamFormat::GetSettings(const ZFileSpec& spec, bool& flag1, bool& flag0,
                              Tarvo::CString& settingsDigest) {
  // Without a handler or suite the three outputs keep the caller's values, so the caller has to
  // initialise them.
  const GloamLibrarySuite* suite = sGloamFormat ? Suite() : nullptr;
  if (!suite)
    return;
  TGLMessage message(spec, kGLSettingsFlags | kGLSettingsDigest);
  message.Process(suite);
  flag1 = (message.record.settingsFlags & 2) != 0;
  flag0 = (message.record.settingsFlags & 1) != 0;
  settingsDigest = IsZero(message.record.settingsDigest)
                       ? Tarvo::CString()
                       : DigestText(message.record.settingsDigest);
}

void GloamFormat::GetPreviewDigest(const ZFileSpec& spec, Tarvo::CString& digest) {
  const GloamLibrarySuite* suite = sGloamFormat ? Suite() : nullptr;
  if (!suite)
    return;
  TGLMessage message(spec, kGLPreviewDigest);
  message.Process(suite);
  digest = IsZero(message.record.previewDigest) ? Tarvo::CString()
                                                : DigestText(message.record.previewDigest);
}

void GloamFormat::GetDigests(const ZFileSpec& spec, Tarvo::CString& previewDigest,
                             Tarvo::CString& settingsDigest) {
  const GloamLibrarySuite* suite = sGloamFormat ? Suite() : nullptr;
  if (!suite)
    return;
  // Asks for both digests in one request instead of one for each.
  TGLMessage message(spec, kGLSettingsDigest | kGLPreviewDigest);
  message.Process(suite);
  previewDigest = IsZero(message.record.previewDigest) ? Tarvo::CString()
                                                       : DigestText(message.record.previewDigest);
  settingsDigest = IsZero(message.record.settingsDigest)
                       ? Tarvo::CString()
                       : DigestText(message.record.settingsDigest);
}

bool GloamFormat::ExtractXMPFromRawFile(const ZFileSpec& spec, ThumbnailMetaInfo& info) {
  const GloamLibrarySuite* suite = sGloamFormat ? Suite() : nullptr;
  if (!suite)
    return false;
  // 0xE6 is 0x80 + 0x40 + 0x20 + 0x04 + 0x02: image information, settings flags, both digests and
  // the XMP packet, but no image.
  TGLMessage message(spec, 0xE6);
  if (message.HasMetadata(message.Process(suite)))
    message.FillMetadata(info);
  message.FillDigests(info);
  // True says that the converter was asked, not that it found metadata; info.metadataState tells
  // whether a packet was parsed.
  return true;
}

PixelsPtr GloamFormat::ExtractLargeThumbnailFromRawFile(const ZFileSpec& spec,
                                                        Tarvo::CString& previewDigest) {
  PixelsPtr pixels;
  if (const GloamLibrarySuite* suite = sGloamFormat ? Suite() : nullptr) {
    // 0x28 is the draft image (0x08) plus the preview digest (0x20). The values 16, 0 and 256 mark
    // the request as one for a large thumbnail.
    TGLMessage message(spec, 0x28, 16, 0, 256);
    message.Process(suite);
    pixels = message.GetImage();
    previewDigest = IsZero(message.record.previewDigest) ? Tarvo::CString()
                                                         : DigestText(message.record.previewDigest);
  } else {
    // Without the suite, only three extensions are tried for an embedded EXIF preview.
    // previewDigest then keeps the caller's value.
    Tarvo::CString path;
    spec.GetFullPath(path, true, false, false);
    std::string lower = path.UTF8String();
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z')
        c = char(c - 'A' + 'a');
    auto endsWith = [&](const char* tail) {
      const std::size_t n = std::strlen(tail);
      // The length test must come first: for a path shorter than the tail, the unsigned
      // subtraction would wrap to a huge offset.
      return lower.size() >= n && lower.compare(lower.size() - n, n, tail) == 0;
    };
    if (endsWith(".dng") || endsWith(".cr2") || endsWith(".orf"))
      pixels = ExtractEXIFPreviewFromTIFFFile(spec);
  }
  if (pixels)
    pixels->colorManaged = true;
  return pixels;
}

bool GloamFormat::GetSXMPMeta(const ZFileSpec& spec, TXMPMeta<std::string>& xmp) {
  const GloamLibrarySuite* suite = sGloamFormat ? Suite() : nullptr;
  if (!suite)
    return false;
  // Without a packet xmp stays as the caller passed it and the result is still true; false means
  // that no suite was there to ask.
  TGLMessage message(spec, kGLXMPPacket);
  message.Process(suite);
  if (message.record.xmp && message.record.xmpLength)
    xmp.ParseFromBuffer(message.record.xmp, message.record.xmpLength, 0);
  return true;
}

// ---------------------------------------------------------------------------
// Virtual operations

PixelsPtr GloamFormat::ReadDraftThumbnail(const ZFileSpec& spec, ThumbnailMetaInfo& info) {
  const GloamLibrarySuite* suite = Suite();
  if (!suite)
    return PluginFileFormat::ReadDraftThumbnail(spec, info);
  PixelsPtr pixels;
  {
    // 0x2C asks for the draft image and both digests. 0xEE adds the XMP packet, settings flags and
    // image information (0x02 + 0x40 + 0x80), requested only when the caller wants metadata.
    TGLMessage message(spec, info.wantMetadata ? 0xEE : 0x2C, 16, 1, 1);
    const int32_t status = message.Process(suite);
    pixels = message.GetImage();
    if (message.HasMetadata(status) && info.wantMetadata)
      message.FillMetadata(info);
    message.FillDigests(info);
  }
  // The message has ended by now and released its blocks, so the converter's packet is not held
  // while the JPEG handler reads. That handler gets the same info, with the converter's digests
  // already in it.
  if (!pixels) {
    FBFileFormatPtr jpeg = FBJPEGFormat::Instance();
    const Tarvo::CString extension = spec.GetExtension();
    if (jpeg && jpeg->FilterFile(spec, 0, 0, extension))
      return jpeg->ReadDraftThumbnail(spec, info);
  }
  return pixels;
}

PixelsPtr GloamFormat::ReadFile(const ZFileSpec& spec, long size, ThumbnailMetaInfo& info) {
  if (size < 0)
    size = 0;
  const GloamLibrarySuite* suite = Suite();
  if (!suite)
    return PluginFileFormat::ReadFile(spec, size, info);
  // As in ReadDraftThumbnail, but with the full image bit 0x10 in place of the draft bit 0x08:
  // 0x34 without metadata, 0xF6 with it. The record's size field has 32 bits, so a larger long is
  // cut to INT32_MAX instead of wrapping.
  TGLMessage message(spec, info.wantMetadata ? 0xF6 : 0x34, 16,
                     int32_t(std::min<long>(size, INT32_MAX)), 0);
  const int32_t status = message.Process(suite);
  // The one status that becomes an exception. After other failures the caller gets whatever image
  // came back, possibly null, and the message frees its blocks either way.
  if (status == kGLOutOfMemory)
    throw Tarvo::CSystemError(-108);
  PixelsPtr pixels = message.GetImage();
  if (message.HasMetadata(status) && info.wantMetadata)
    message.FillMetadata(info);
  message.FillDigests(info);
  return pixels;
}

bool GloamFormat::FilterFile(const ZFileSpec& spec, unsigned long creator, unsigned long type,
                             const Tarvo::CString& extension) {
  // With a suite, creator and type go unused: the check looks the type up itself. It also asks the
  // current handler, which need not be this object.
  if (Suite())
    return IsGloamHandledFile(spec, extension, nullptr) != kRawNone;
  return PluginFileFormat::FilterFile(spec, creator, type, extension);
}

bool GloamFormat::CanDoDirectXMPAppend() { return CanDoDirectXMPWrite(); }

int32_t GloamFormat::DoDirectXMPRead(const ZFileSpec& spec, TXMPMeta<std::string>& xmp,
                                     bool& found) {
  const GloamLibrarySuite* suite = Suite();
  if (!suite)
    return PluginFileFormat::DoDirectXMPRead(spec, xmp, found);
  TGLMessage message(spec, kGLXMPPacket);
  message.Process(suite);
  if (message.record.xmp && message.record.xmpLength)
    xmp.ParseFromBuffer(message.record.xmp, message.record.xmpLength, 0);
  // Set whether or not a packet came back; xmp is left as passed when there was none.
  found = true;
  return 0;
}

// ---------------------------------------------------------------------------
// Presets

void GloamFormat::SetXMPPresets(FBPresetData* records, long count) {
  // The new list is built without the lock, so readers wait only for the swap. The old presets end
  // up in this local vector, which is destroyed after hold and so frees them once the lock is
  // released.
  std::vector<std::unique_ptr<GloamPreset>> presets;
  // Null records give an empty list, which clears the presets.
  for (long i = 0; records && i < count; ++i) {
    if (!records[i].xmp)
      continue;
    std::unique_ptr<GloamPreset> preset(new GloamPreset);
    // A null name or a negative length gives an empty name, and the text ends at its first zero
    // byte. The XMP below is copied by length and keeps such bytes.
    preset->name = Tarvo::CString(
        std::string(records[i].name ? records[i].name : "",
                    records[i].name ? std::size_t(std::max(0, records[i].nameLength)) : 0)
            .c_str());
    preset->xmp.assign(records[i].xmp, std::size_t(std::max(0, records[i].xmpLength)));
    presets.push_back(std::move(preset));
  }
  std::lock_guard<std::mutex> hold(sPresetLock);
  sPresets.swap(presets);
}

unsigned long GloamFormat::GetGloamPresetCount() {
  std::lock_guard<std::mutex> hold(sPresetLock);
  return sPresets.size();
}

// The list may be replaced between a count and this call, so an index that is now out of range
// gives an empty name instead of an error.
Tarvo::CString GloamFormat::GetGloamPresetName(unsigned long index) {
  std::lock_guard<std::mutex> hold(sPresetLock);
  return index < sPresets.size() ? sPresets[index]->name : Tarvo::CString();
}

Tarvo::CString GloamFormat::HaveCopiedGloamPreset() {
  std::lock_guard<std::mutex> hold(sPresetLock);
  return sCopiedGloamPreset.name;
}

// ---------------------------------------------------------------------------
// Messages

bool GloamFormat::DisplayPreferences() {
  if (!HasPreferences())
    return false;
  // An exception from the message counts as true here; false comes from a handler without
  // preferences or from SendBulkMessage itself.
  int32_t answer = 0;
  try {
    return SendBulkMessage(kGLSelectorPreferences, nullptr, nullptr, answer);
  } catch (...) {
    return true;
  }
}

void GloamFormat::BuildGloamPresets() {
  if (!OffersSettingsChecksum())
    return;
  // This operation works on no files, so the record keeps its null arrays and a count of 0.
  FBBulkSettings settings;
  settings.operation = 32;
  int32_t answer = 0;
  try {
    // The answer is not looked at and exceptions are swallowed, so a failed rebuild does not
    // disturb the caller, such as DoGloamOperation in the middle of its own work.
    SendBulkMessage(kGLSelectorSettings, &settings, nullptr, answer);
  } catch (...) {
  }
}

bool GloamFormat::ApplySettings(std::list<FBBulkInfo>& files,
                                const KelvraCommon::GloamParams& params) {
  return DoGloamOperation(files, params);
}

bool GloamFormat::CopyGloamSettings(const ZFileSpec& spec) {
  if (!OffersSettingsChecksum() || !FilterOneFile(spec))
    return false;
  try {
    FSSpec fsSpec;
    if (spec.AsFSSpec(fsSpec) != 0)
      return false;
    UnicodeFileSpecification unicode;
    spec.AsQZPlatformFileSpec(unicode);
    QZPlatformFileSpecificationW file;
    unicode.AsQZPlatformFileSpecW(file);
    // The record holds plain pointers to these locals, which therefore have to outlive the
    // SendBulkMessage call.
    int32_t result = 0;
    std::string xmp;
    FBBulkSettings settings;
    settings.fsSpecs = &fsSpec;
    settings.files = &file;
    settings.count = 1;
    settings.mode = 15;
    settings.results = &result;
    settings.operation = 27;
    // Starts as a failure, so an answer that was never filled in is not taken for success.
    int32_t answer = -1;
    if (!SendBulkMessage(kGLSelectorSettings, &settings, &xmp, answer))
      return false;
    // The return value says that the message went through. The copied preset changes only on
    // answer 0, so an earlier copy survives a failure.
    if (answer == 0) {
      // Taken after the message, not around it, because presets may be replaced inside a message
      // and this mutex is not recursive. Name and text change under one lock, so readers see a
      // matching pair.
      std::lock_guard<std::mutex> hold(sPresetLock);
      sCopiedGloamPreset.name = spec.GetBaseName(true, false);
      sCopiedGloamPreset.xmp = xmp;
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool GloamFormat::DoGloamOperation(std::list<FBBulkInfo>& files,
                                   const KelvraCommon::GloamParams& params) {
  if (files.empty())
    return false;
  std::string presetXMP;
  bool havePreset = false;
  if (params.kind == 5) {
    if (params.presetName.IsEmpty())
      return false;
    // The text is copied out because the list may be swapped as soon as the lock goes. The lock
    // ends with this block, well before the message is sent.
    std::lock_guard<std::mutex> hold(sPresetLock);
    // The copied preset is tried first and hides one of the same name in the list.
    if (sCopiedGloamPreset.name == params.presetName) {
      presetXMP = sCopiedGloamPreset.xmp;
      havePreset = true;
    } else {
      for (const auto& preset : sPresets)
        if (preset->name == params.presetName) {
          presetXMP = preset->xmp;
          havePreset = true;
          break;
        }
    }
  }
  // Indexed by kind: kind 0 gives operation 20, kind 3 gives 30 and kind 5 gives 28. The range
  // check below must stay ahead of the lookup.
  static const int16_t kOperations[] = {20, 23, 29, 30, 31, 28};
  if (params.kind < 0 || params.kind > 5)
    return false;
  const int16_t operation = kOperations[params.kind];
  // Kinds 2 to 4 are operations 29, 30 and 31, whose result words are not read below.
  const bool flagClass = params.kind >= 2 && params.kind <= 4;
  const int32_t mode = params.kind == 0 && params.option ? 14 : 15;

  // The arrays run parallel to the list: entry i belongs to the i-th file. They get their full
  // size up front, so the pointers put into the record stay valid.
  const std::size_t count = files.size();
  std::vector<FSSpec> fsSpecs(count);
  std::vector<UnicodeFileSpecification> unicode(count);
  std::vector<QZPlatformFileSpecificationW> platformSpecs(count);
  std::vector<int32_t> results(count, 0);
  std::vector<char**> handles(count, nullptr);
  std::size_t i = 0;
  for (const FBBulkInfo& file : files) {
    file.spec.AsFSSpec(fsSpecs[i]);
    file.spec.AsQZPlatformFileSpec(unicode[i]);
    unicode[i].AsQZPlatformFileSpecW(platformSpecs[i]);
    ++i;
  }
  FBBulkSettings settings;
  settings.fsSpecs = fsSpecs.data();
  settings.files = platformSpecs.data();
  settings.count = int32_t(count);
  settings.mode = mode;
  settings.results = results.data();
  settings.resultHandles = handles.data();
  settings.operation = operation;
  int32_t answer = -1;
  try {
    if (!SendBulkMessage(kGLSelectorSettings, &settings, havePreset ? &presetXMP : nullptr, answer))
      return false;
    // Done before the answer is examined, so the preset list is rebuilt even when the converter
    // reported an error.
    if (params.kind == 0)
      BuildGloamPresets();
    // Some handles may have been filled before the failure, and they belong to this function, so
    // they are disposed of before it gives up.
    if (answer != 0) {
      for (char** handle : handles)
        if (handle)
          plat::DisposeHandle(handle);
      return false;
    }
    i = 0;
    for (FBBulkInfo& file : files) {
      // These kinds mark flags 1 and 2 on each file once the overall answer is 0.
      if (flagClass) {
        file.resultFlags[1] = file.resultFlags[2] = true;
      } else {
        // Bits and flag indexes do not run in step: 0x1 sets flag 0, 0x2 flag 2, 0x4 flag 1 and
        // 0x8 flag 3. A word of 0x5 with a handle stores the data and sets flags 0 and 1.
        const int32_t word = results[i];
        if ((word & 0x1) && handles[i]) {
          const std::size_t size = plat::GetHandleSize(handles[i]);
          Tarvo::MemFree(file.resultData);
          // The file gets a copy of its own, two bytes longer than the handle's contents, in place
          // of the data freed above.
          file.resultData = Tarvo::MemAlloc(size + 2, true);
          std::memcpy(file.resultData, *handles[i], size);
          plat::DisposeHandle(handles[i]);
          // Cleared so that neither the loop below nor the exception path disposes of it a second
          // time.
          handles[i] = nullptr;
          file.resultFlags[0] = true;
        }
        if (word & 0x2)
          file.resultFlags[2] = true;
        if (word & 0x4)
          file.resultFlags[1] = true;
        if (word & 0x8)
          file.resultFlags[3] = true;
      }
      ++i;
    }
    // Catches handles that were not consumed above, such as those of kinds 2 to 4 or of files
    // whose word lacks bit 0x1.
    for (char** handle : handles)
      if (handle)
        plat::DisposeHandle(handle);
    return true;
  } catch (...) {
    // Reached when the message or the copying of results throws. Files handled before that point
    // keep their new data and flags although the result is false.
    for (char** handle : handles)
      if (handle)
        plat::DisposeHandle(handle);
    return false;
  }
}

// ---------------------------------------------------------------------------
// Free forms

bool ExtractXMPFromRawFile(const ZFileSpec& spec, ThumbnailMetaInfo& info) {
  return GloamFormat::ExtractXMPFromRawFile(spec, info);
}

RawSupportType IsGloamHandledFile(const ZFileSpec& spec, const Tarvo::CString& extension,
                                  long* error) {
  return GloamFormat::IsGloamHandledFile(spec, extension, error);
}

bool GetRawSettings(const ZFileSpec& spec, bool& flag1, bool& flag0,
                    Tarvo::CString& settingsDigest) {
  // Without a suite GetSettings leaves the flags untouched and the result is formed from the
  // caller's own values, so pass both in as false.
  GloamFormat::GetSettings(spec, flag1, flag0, settingsDigest);
  return flag1 || flag0;
}

void GetRawDigests(const ZFileSpec& spec, Tarvo::CString& previewDigest,
                   Tarvo::CString& settingsDigest) {
  GloamFormat::GetDigests(spec, previewDigest, settingsDigest);
}

} // namespace Velmira
