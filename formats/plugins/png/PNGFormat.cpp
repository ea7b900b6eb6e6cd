//===- formats/plugins/png/PNGFormat.cpp - The PNG file-format plug-in ----===//
//
// A file-format plug-in that reads PNG files with libpng. At start-up it
// registers its format ("PNG", type 'PNGf', extension png) through the host's
// "FN File Format Suite"; the host's check message ("VQ Check") answers 0
// for a file that begins with the PNG signature, and a read ("FN Go",
// selector 1) delivers the image through the host's "Image Suite": its
// layout (RGB or grey), each channel and the alpha in bands of rows, and
// its ICC profile when the file carries one. Samples arrive at 8 bits
// (16-bit files are scaled down, palettes and low bit depths expanded,
// transparency turned into alpha); the host's tile buffer scales a large
// image down as the bands arrive, so a plain image is never held whole.
// An interlaced image is read whole, up to kMaxInterlacedBytes.
//
// The file comes as the message's 'fspW' record, the host's reference-based
// file specification. Every answer other than 0 makes the host show no
// image. libpng reports errors by a long jump back into the read: nothing
// between it and the jump has a destructor.
//
//===----------------------------------------------------------------------===//

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/ZFileSpec.h"
#include "formats/pluginruntime/QZPluginInterface.h"

namespace {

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
using SetLayoutProc = int32_t (*)(void*, uint32_t, int32_t, int32_t, int32_t, int32_t, void**);
using ChannelTileProc = int32_t (*)(void*, int32_t, int32_t, int32_t, int32_t, const void*, int32_t,
                                    int32_t, int32_t);
using AlphaTileProc = int32_t (*)(void*, int32_t, int32_t, int32_t, int32_t, const void*, int32_t,
                                  int32_t);
using SetProfileProc = int32_t (*)(void*, const void*, uint32_t);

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
constexpr int16_t kModeGray = 1, kModeRGB = 3;
constexpr int32_t kReadFailed = -1;
/// Rows handed to the host at a time.
constexpr uint32_t kBandRows = 32;
constexpr uint64_t kMaxInterlacedBytes = uint64_t(512) << 20;

const uint32_t kKeyImage = uint32_t(QZ_FOURCC('i', 'm', 'a', 'g'));
const uint32_t kKeyBrowser = uint32_t(QZ_FOURCC('b', 'r', 'n', 'f'));
const uint32_t kKeyFile = uint32_t(QZ_FOURCC('f', 's', 'p', 'W'));

/// The image suite's procedures a read uses.
struct ImageProcs {
  void* tiles;
  SetLayoutProc setLayout;
  ChannelTileProc channelTile;
  AlphaTileProc alphaTile;
  SetProfileProc setProfile;
};

/// libpng's errors end the read through its long jump; its warnings are
/// not the user's concern.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

/// Hands rows first to first + count of a band to the host: each colour
/// channel, then the alpha.
int32_t SendBand(const ImageProcs& procs, const png_byte* band, uint32_t rowBytes, uint32_t width,
                 uint32_t first, uint32_t count, int channels, bool alpha) {
  const int colours = alpha ? channels - 1 : channels;
  const int32_t l = 0, t = int32_t(first), r = int32_t(width), b = int32_t(first + count);
  for (int c = 0; c < colours; ++c)
    if (int32_t err = procs.channelTile(procs.tiles, l, t, r, b, band + c, c, int32_t(rowBytes), channels))
      return err;
  if (alpha)
    return procs.alphaTile(procs.tiles, l, t, r, b, band + colours, int32_t(rowBytes), channels);
  return 0;
}

/// What one read leaves to be freed, whichever way it ends.
struct ReadState {
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_bytep rows = nullptr;
  png_bytepp rowPointers = nullptr;
};

void EndRead(ReadState* s) {
  if (s->png)
    png_destroy_read_struct(&s->png, s->info ? &s->info : nullptr, nullptr);
  std::free(s->rowPointers);
  std::free(s->rows);
  if (s->file)
    std::fclose(s->file);
}

/// Reads the file into the host's tiles; 0 or an error. The state lives
/// in the caller's frame so that a long jump out of libpng frees it.
int32_t DecodeInto(ReadState* s, const char* path, const ImageProcs& procs, int16_t* imageMode) {
  s->file = std::fopen(path, "rb");
  if (!s->file)
    return kReadFailed;
  s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  if (!s->png)
    return kReadFailed;
  s->info = png_create_info_struct(s->png);
  if (!s->info)
    return kReadFailed;
  if (setjmp(png_jmpbuf(s->png)))
    return kReadFailed;
  png_init_io(s->png, s->file);
  png_read_info(s->png, s->info);
  const png_uint_32 width = png_get_image_width(s->png, s->info);
  const png_uint_32 height = png_get_image_height(s->png, s->info);
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
    return kReadFailed;
  png_set_expand(s->png);
  png_set_scale_16(s->png);
  const int passes = png_set_interlace_handling(s->png);
  png_read_update_info(s->png, s->info);
  const int channels = png_get_channels(s->png, s->info);
  const uint32_t rowBytes = uint32_t(png_get_rowbytes(s->png, s->info));
  if (channels < 1 || channels > 4 || png_get_bit_depth(s->png, s->info) != 8)
    return kReadFailed;
  const bool grey = channels <= 2, alpha = channels == 2 || channels == 4;
  const uint32_t code = uint32_t(grey ? QZ_FOURCC('g', 'r', 'y', 'l') : QZ_FOURCC('r', 'g', 'b', 'l'));
  if (int32_t err = procs.setLayout(procs.tiles, code, 0, int32_t(width), int32_t(height), 0, nullptr))
    return err;
  *imageMode = grey ? kModeGray : kModeRGB;
  png_charp profileName = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileLength = 0;
  if (png_get_iCCP(s->png, s->info, &profileName, &compression, &profile, &profileLength) && profile &&
      profileLength > 0)
    procs.setProfile(procs.tiles, profile, profileLength);

  if (passes > 1) {
    const uint64_t bytes = uint64_t(rowBytes) * height;
    if (bytes > kMaxInterlacedBytes)
      return kReadFailed;
    s->rows = static_cast<png_bytep>(std::malloc(size_t(bytes)));
    s->rowPointers = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height));
    if (!s->rows || !s->rowPointers)
      return kReadFailed;
    for (png_uint_32 y = 0; y < height; ++y)
      s->rowPointers[y] = s->rows + uint64_t(y) * rowBytes;
    png_read_image(s->png, s->rowPointers);
    for (uint32_t y = 0; y < height; y += kBandRows) {
      const uint32_t count = height - y < kBandRows ? height - y : kBandRows;
      if (int32_t err = SendBand(procs, s->rowPointers[y], rowBytes, width, y, count, channels, alpha))
        return err;
    }
  } else {
    s->rows = static_cast<png_bytep>(std::malloc(size_t(rowBytes) * kBandRows));
    if (!s->rows)
      return kReadFailed;
    for (uint32_t y = 0; y < height; y += kBandRows) {
      const uint32_t count = height - y < kBandRows ? height - y : kBandRows;
      for (uint32_t k = 0; k < count; ++k)
        png_read_row(s->png, s->rows + size_t(k) * rowBytes, nullptr);
      if (int32_t err = SendBand(procs, s->rows, rowBytes, width, y, count, channels, alpha))
        return err;
    }
  }
  png_read_end(s->png, nullptr);
  return 0;
}

int32_t Decode(const char* path, const ImageProcs& procs, int16_t* imageMode) {
  ReadState state;
  const int32_t result = DecodeInto(&state, path, procs, imageMode);
  EndRead(&state);
  return result;
}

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
  if (!file)
    return false;
  png_byte head[8];
  const bool png = std::fread(head, 1, sizeof head, file) == sizeof head && png_sig_cmp(head, 0, sizeof head) == 0;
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
  const int32_t result = Decode(path, procs, &mode);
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
