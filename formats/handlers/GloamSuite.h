//===- formats/handlers/GloamSuite.h - The raw converter's interface ------===//
//
// What passes between the raw-file handler (GloamFormat) and the raw
// converter plug-in "Gloam":
//
// - the function suite "Tovik Gloam Library Suite" version 4 that the
//   converter publishes: ProcessRequest (slot 0) answers one request record,
//   GetNonRawHandlingOptions (slot 3) its two non-raw handling options;
// - the records of the messages the host sends it ("FN File Format" /
//   "FN Go", selector 0x100000 for settings operations with the records
//   attached as 'bulk' and 'bxmp', 0x200000 for its preferences).
//
// The request record keeps the field order of the converter's 456-byte
// record; pointers are native width. The original offsets are noted for
// each field. The converter allocates the XMP and pixel blocks with
// GloamBlockAllocate; the host releases what it does not take over with
// GloamBlockRelease.
//
// Settings operations (FBBulkSettings::operation), each over the files
// given; a file's settings live in its XMP sidecar (the raw itself is
// never written). Result word bits per file: 0x1 a result handle was
// filled, 0x2 and 0x4 and 0x8 as the operation says.
//   20  reset the settings to the converter's defaults (mode 14 keeps the
//       crop); bit 0x2 when something changed
//   23  read the settings: the handle holds the file's settings XMP (0x1)
//   27  copy the settings of one file into the FBXMPMeta text
//   28  apply the settings of the FBXMPMeta text (a preset); bit 0x2
//   29  clear the settings (bit 0x2 when there were some)
//   30  mark the settings as rated (crs:AlreadyApplied true)
//   31  unmark them (crs:AlreadyApplied false)
//   32  build the preset list: the converter calls the host's preset
//       callback once with every preset of its presets folder
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_GLOAMSUITE_H
#define FORMATS_HANDLERS_GLOAMSUITE_H

#include <cstdint>
#include <string>

#include "common/ZFileSpec.h"

namespace Velmira {

constexpr const char* kGloamSuiteName = "Tovik Gloam Library Suite";
constexpr int32_t kGloamSuiteVersion = 4;

/// Request statuses besides 0.
constexpr int32_t kGLFileNotFound = int32_t(0x474C3032); // 'GL02', reported as -43
constexpr int32_t kGLCannotRead = int32_t(0x474C3037);   // 'GL07'
constexpr int32_t kGLRejected = int32_t(0x474C3038);     // 'GL08'
constexpr int32_t kGLOutOfMemory = -148;

/// Request flags.
enum : uint32_t {
  kGLSupportCheck = 0x01,
  kGLXMPPacket = 0x02,
  kGLSettingsDigest = 0x04,
  kGLDraftImage = 0x08,
  kGLFullImage = 0x10,
  kGLPreviewDigest = 0x20,
  kGLSettingsFlags = 0x40,
  kGLImageInfo = 0x80,
};

/// Support bits.
enum : uint32_t { kGLRawFile = 0x1, kGLOtherFile = 0x2 };

/// One request (the converter's record; original offsets in comments).
struct TGLRequest {
  QZPlatformFileSpecificationW file; //   0 in
  uint32_t flags = 0;                //  88 in
  int32_t imageKind = 0;             //  92 in: 16 in every image request
  int32_t imageSize = 0;             //  96 in: 1 draft, 0 large thumbnail, else the size
  int32_t thumbnailMode = 0;         // 100 in: 1 draft, 256 large thumbnail, 0 full image
  int32_t reserved = 0;              // 104 in
  uint32_t supportBits = 0;          // 108 out
  char* xmp = nullptr;               // 112 out: host block
  uint32_t xmpLength = 0;            // 116 out
  uint8_t settingsDigest[16] = {};   // 120 out
  uint8_t* pixels = nullptr;         // 136 out: host block, 4 bytes a pixel (filler, R, G, B)
  int32_t width = 0;                 // 148 out
  int32_t height = 0;                // 152 out
  int16_t orientation = 0;           // 164 out: EXIF 1 to 8
  uint8_t previewDigest[16] = {};    // 168 out
  uint32_t settingsFlags = 0;        // 184 out: bit 0 has settings, bit 1 has a crop
  int32_t fullWidth = 0;             // 188 out
  int32_t fullHeight = 0;            // 192 out
  int32_t value = 0;                 // 196 out: the raw's bits per sample
  char text[256] = {};               // 200 out: camera make and model, UTF-8
};

/// The converter's function suite (only slots 0 and 3 are used).
struct GloamLibrarySuite {
  int32_t (*ProcessRequest)(TGLRequest* request);
  void* slot1;
  void* slot2;
  int32_t (*GetNonRawHandlingOptions)(int32_t* jpegHandling, int32_t* tiffHandling);
};

/// The plug-in runtime's blocks (its Basic suite), as the converter uses
/// them; null above 2 GiB or when the runtime has no memory. A pixel
/// buffer that takes an image block over releases it the same way.
void* GloamBlockAllocate(std::size_t size);
void GloamBlockRelease(void* block);

/// One file of a settings operation (the message record).
struct FBBulkSettings {
  FSSpec* fsSpecs = nullptr;
  QZPlatformFileSpecificationW* files = nullptr;
  int32_t count = 0;
  int32_t mode = 0;
  int32_t* results = nullptr;
  char*** resultHandles = nullptr; // plat::Handle per file
  int16_t operation = 0;
};

/// One preset, as the converter hands it to the preset callback.
struct FBPresetData {
  const char* name = nullptr;
  int32_t nameLength = 0;
  const char* xmp = nullptr;
  int32_t xmpLength = 0;
};

/// Selectors of the converter's own messages.
enum : int32_t { kGLSelectorSettings = 0x100000, kGLSelectorPreferences = 0x200000 };

} // namespace Velmira

#endif
