//===- formats/plugins/png/PNGFormat.cpp - The PNG file-format plug-in ----===//
//
// A file-format plug-in that reads PNG files with libpng. At start-up it
// registers its format ("PNG", type 'PNGf', extension png) through the
// host's "FN File Format Suite"; the host's check message ("VQ Check")
// answers 0 for a file that begins with the PNG signature, and a read ("FN
// Go", selector 1) delivers the image through the host's "Image Suite"
// (PNGDecode.h): its layout (RGB or grey), each channel and the alpha in
// bands of rows, and its ICC profile when the file carries one. Samples
// arrive at 8 bits (16-bit files are scaled down, palettes and low bit
// depths expanded, transparency turned into alpha); the host's tile buffer
// scales a large image down as the bands arrive, so a plain image is never
// held whole, and an interlaced one is read whole up to a cap.
//
// The file comes as the message's 'fspW' record, the host's reference-based
// file specification. Every answer other than 0 makes the host show no
// image.
//
//===----------------------------------------------------------------------===//

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/ZFileSpec.h"
#include "formats/pluginruntime/QZPluginInterface.h"
#include "formats/plugins/png/PNGDecode.h"

namespace {

using namespace kelvra_png;

// The host's records, as the plug-in interface lays them out.

struct FileFormatMessage {
  QZMessageData d;
  void* handler;
  QZPlatformFileSpecification spec;
  uint16_t padding;
  int32_t selector;
  uint8_t rest[8];
};

struct BrowserInfo {
  uint8_t flags[4];
  int32_t width, height;
  uint8_t flags2[2];
  uint16_t reserved1;
  int32_t value;
  int16_t imageMode;
  int16_t reserved2;
};

struct MessageInfoSuite {
  int32_t (*AddData)(QZMessageData*, uint32_t, void*);
  QZBool (*HasData)(QZMessageData*, uint32_t);
  int32_t (*GetData)(QZMessageData*, uint32_t, void**);
};

struct FormatRecord {
  uint32_t type;
  const unsigned char* name;
  uint32_t unused;
  const char* extensions;
};

using AddFileFormatProc = int32_t (*)(QZPlugin*, void*, const FormatRecord*, long, void**);

constexpr const char* kFileFormatSuite = "FN File Format Suite";
constexpr int32_t kFileFormatSuiteVersion = 6;
constexpr const char* kImageSuite = "Image Suite";
constexpr int32_t kImageSuiteVersion = 257;
constexpr const char* kMessageInfoSuite = "XJ Message Info";
enum : int32_t {
  kSetLayout = 20,
  kChannelTile = 51,
  kAlphaTile = 53,
  kSetProfile = 78,
};
constexpr int32_t kSelectorRead = 1;
constexpr long kReadable = 1;

const uint32_t kKeyImage = uint32_t(QZ_FOURCC('i', 'm', 'a', 'g'));
const uint32_t kKeyBrowser = uint32_t(QZ_FOURCC('b', 'r', 'n', 'f'));
const uint32_t kKeyFile = uint32_t(QZ_FOURCC('f', 's', 'p', 'W'));

/// The message's file path; null when it names none.
const char* MessagePath(FileFormatMessage* m, const MessageInfoSuite* info) {
  void* file = nullptr;
  if (info->GetData(&m->d, kKeyFile, &file) != 0 || !file)
    return nullptr;
  const std::string& path = static_cast<const QZPlatformFileSpecificationW*>(file)->ref.path;
  return path.empty() ? nullptr : path.c_str();
}

bool HasSignature(const char* path) {
  FILE* file = std::fopen(path, "rb");
  const bool png = HasPNGSignature(file);
  if (file)
    std::fclose(file);
  return png;
}

int32_t Read(FileFormatMessage* m, const MessageInfoSuite* info) {
  const char* path = MessagePath(m, info);
  void* tiles = nullptr;
  void* browser = nullptr;
  info->GetData(&m->d, kKeyImage, &tiles);
  info->GetData(&m->d, kKeyBrowser, &browser);
  if (!path || !tiles)
    return kReadFailed;
  const void* table = nullptr;
  if (int32_t err = m->d.basic->AcquireSuite(kImageSuite, kImageSuiteVersion, &table))
    return err;
  using Proc = void (*)();
  const Proc* slots = static_cast<const Proc*>(table);
  const ImageProcs procs = {tiles, reinterpret_cast<SetLayoutProc>(slots[kSetLayout]),
                            reinterpret_cast<ChannelTileProc>(slots[kChannelTile]),
                            reinterpret_cast<AlphaTileProc>(slots[kAlphaTile]),
                            reinterpret_cast<SetProfileProc>(slots[kSetProfile])};
  int16_t mode = -1;
  FILE* file = std::fopen(path, "rb");
  // The host's record asks for the picture's size (its long side).
  uint32_t target = 0;
  if (browser) {
    const auto* asked = static_cast<const BrowserInfo*>(browser);
    target = uint32_t(std::max(0, std::max(asked->width, asked->height)));
  }
  const int32_t result = file ? DecodePNG(file, procs, &mode, target) : kReadFailed;
  if (file)
    std::fclose(file);
  if (result == 0 && browser)
    static_cast<BrowserInfo*>(browser)->imageMode = mode;
  m->d.basic->ReleaseSuite(kImageSuite, kImageSuiteVersion);
  return result;
}

/// Registers the format with the host.
int32_t Startup(QZMessageData* d) {
  const void* table = nullptr;
  if (int32_t err = d->basic->AcquireSuite(kFileFormatSuite, kFileFormatSuiteVersion, &table))
    return err;
  static const unsigned char kName[] = "\x03PNG";
  static const FormatRecord kRecord = {uint32_t(QZ_FOURCC('P', 'N', 'G', 'f')), kName, 0, "png"};
  const auto add = *static_cast<const AddFileFormatProc*>(table);
  const int32_t err = add(d->self, nullptr, &kRecord, kReadable, nullptr);
  d->basic->ReleaseSuite(kFileFormatSuite, kFileFormatSuiteVersion);
  return err;
}

} // namespace

extern "C" __attribute__((visibility("default"))) QZErr PNGFormatMain(QZWord caller, QZWord selector,
                                                                      void* message) {
  auto* d = static_cast<QZMessageData*>(message);
  if (!d || !d->basic)
    return 0;
  const QZBasicSuite* basic = d->basic;
  if (basic->StringsEqual(caller, "QZ Interface"))
    return basic->StringsEqual(selector, "Startup") ? Startup(d) : 0;
  if (!basic->StringsEqual(caller, "FN File Format"))
    return 0;
  auto* m = static_cast<FileFormatMessage*>(message);
  const void* table = nullptr;
  if (basic->AcquireSuite(kMessageInfoSuite, 1, &table) != 0)
    return kReadFailed;
  const auto* info = static_cast<const MessageInfoSuite*>(table);
  int32_t result = 0;
  if (m->selector == kSelectorRead && basic->StringsEqual(selector, "VQ Check")) {
    const char* path = MessagePath(m, info);
    result = path && HasSignature(path) ? 0 : kReadFailed;
  } else if (m->selector == kSelectorRead && basic->StringsEqual(selector, "FN Go")) {
    result = Read(m, info);
  }
  basic->ReleaseSuite(kMessageInfoSuite, 1);
  return result;
}
