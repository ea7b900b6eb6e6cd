//===- formats/pixels/FBJPEGStream.cpp - JPEG streams of image buffers -----===//
//
// STAND-IN (see FBJPEGStream.h). The codec reads and writes the container
// through callbacks that never let an exception cross it: every read is
// bounded by the bytes that remain, and a failing container turns into a
// codec failure.
//
//===----------------------------------------------------------------------===//
#include "formats/pixels/FBJPEGStream.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "formats/jpeg/DexJPEG.h"
#include "formats/kernels/memory/BNMemory.h"
#include "framework/files/CContainer.h"
#include "framework/runtime/CBlock.h"

namespace Velmira {

namespace {

// Nine bytes with the closing zero. The flag byte follows at index 9, so a complete marker is ten
// bytes long.
constexpr char kMarkerName[9] = {'T', 'o', 'v', 'i', 'k', '_', 'C', 'M', 0};
constexpr char kICCName[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
// Profile bytes carried by one segment. With the 14 bytes in front (12 of name, sequence, count) a
// full segment is 65414 bytes, which still fits the 16-bit length of a JPEG segment.
constexpr uint32_t kICCChunk = 65400;
// Decompress compares this with the row bytes times the height, before any pixels are allocated.
constexpr uint64_t kMaxDecodedBytes = 3758096384ull; // 3.5 GiB

// Several threads may construct streams at once; call_once lets one of them initialise the codec
// while the others wait for it.
void StartCodec() {
  static std::once_flag started;
  std::call_once(started, [] { DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager); });
}

/// Inverts count bytes in place through the memory table (32-bit counts).
void InvertBytes(uint8_t* bytes, uint64_t count) {
  auto invert = BNSlot<decltype(&RefBNInvertBytes)>(BNMemory, kBNInvertBytes);
  while (count > 0) {
    // The table function takes a signed 32-bit count, so larger buffers go in steps of 1 GiB. A
    // buffer at the 3.5 GiB cap takes four calls, the last for half a step.
    const int32_t part = int32_t(std::min<uint64_t>(count, 0x40000000));
    invert(bytes, bytes, part);
    bytes += part;
    count -= uint64_t(part);
  }
}

// The codec sees an exception from the container only as a 0 answer, the same as the end of the
// data. The failed flag keeps the two apart for Decompress.
struct Source {
  Tarvo::CContainer* container;
  bool failed = false;
};

// Answers 1 only when the whole request was met. With 100 bytes left and 4096 asked for, it
// delivers the 100, stores 100 in got and answers 0.
uint8_t SourceRead(void* user, uint8_t* buffer, uint32_t size, uint32_t* got) {
  Source& s = *static_cast<Source*>(user);
  if (got)
    *got = 0;
  try {
    const uint64_t left = s.container->GetLength() - s.container->GetPosition();
    const uint32_t n = uint32_t(std::min<uint64_t>(left, size));
    if (n == 0)
      return 0;
    s.container->Get(buffer, n);
    if (got)
      *got = n;
    return n == size;
  } catch (...) {
    s.failed = true;
    return 0;
  }
}

uint8_t SourceSkip(void* user, uint32_t count) {
  Source& s = *static_cast<Source*>(user);
  try {
    const uint64_t left = s.container->GetLength() - s.container->GetPosition();
    // A skip must leave at least one byte to read: with 10 bytes left, 9 can be skipped, while 10
    // is refused and the position stays where it was.
    if (count >= left)
      return 0;
    s.container->Skip(count);
    return 1;
  } catch (...) {
    s.failed = true;
    return 0;
  }
}

struct Sink {
  Tarvo::CContainer* container;
};

uint8_t SinkWrite(void* user, uint8_t* buffer, uint32_t size, uint32_t* written) {
  Sink& s = *static_cast<Sink*>(user);
  if (written)
    *written = 0;
  try {
    // The count is taken from how far the write position moved across Put. If Put throws, written
    // keeps the 0 stored above.
    const uint64_t before = s.container->GetPosition();
    s.container->Put(buffer, size);
    if (written)
      *written = uint32_t(s.container->GetPosition() - before);
    return s.container->GetPosition() - before == size;
  } catch (...) {
    return 0;
  }
}

// Serves both the reader and the writer. Source and Sink are locals of Decompress and Compress,
// and the container stays the caller's, so there is nothing to free.
void Nothing(void*) {}

/// Watches the APPn segments for the colour-managed marker.
struct MarkerWatch {
  uint8_t buffer[64];
  bool seen = false;
  bool colorManaged = false;

  static void Init(void* user, uint8_t, uint16_t length, uint8_t** buffer) {
    auto& w = *static_cast<MarkerWatch*>(user);
    // Segments too short for name and flag, or longer than the buffer, are offered no storage
    // here. The buffer is part of the watch, so the watch must live until the header has been
    // read.
    if (length >= 10 && length <= sizeof w.buffer)
      *buffer = w.buffer;
  }
  static void Process(void* user, uint8_t, uint16_t length, uint8_t* data, uint8_t complete) {
    auto& w = *static_cast<MarkerWatch*>(user);
    // The segment number is ignored: the name alone decides. The length test comes first because
    // the name fills bytes 0 to 8 and the flag is read from byte 9. If several segments match, the
    // last one decides.
    if (complete && length >= 10 && std::memcmp(data, kMarkerName, 9) == 0) {
      w.seen = true;
      w.colorManaged = data[9] != 0;
    }
  }
};

// Releases the decoder on every way out of Decompress, early returns and exceptions included.
struct DecoderHolder {
  DexJPEGDecoder* decoder = nullptr;
  ~DecoderHolder() { DexJPEGDecoderRelease(decoder); }
};
struct EncoderHolder {
  DexJPEGEncoder* encoder = nullptr;
  ~EncoderHolder() { DexJPEGEncoderRelease(encoder); }
};

/// The profile as APP2 chunks; nothing when it needs more than 255.
bool EncodeColorProfile(DexJPEGEncoder* encoder, const ColorProfile& profile) {
  const ICCProfile icc = profile.AsICCProfile();
  const auto* bytes = static_cast<const uint8_t*>(icc.Data());
  const uint64_t size = icc.Size();
  // Rounds up: 65400 bytes give one chunk, 65401 give two, and an empty profile gives 0.
  const uint64_t chunks = (size + kICCChunk - 1) / kICCChunk;
  // Sequence and count are single bytes, hence the limit. Leaving the profile out counts as
  // success, so Compress still writes the image.
  if (!bytes || chunks == 0 || chunks > 255)
    return true;
  std::vector<uint8_t> payload(kICCChunk + 14);
  for (uint64_t i = 1; i <= chunks; ++i) {
    // Sequence numbers start at 1, offsets at 0. A profile of 100000 bytes goes out as 65400 bytes
    // from offset 0 and 34600 from offset 65400, in segments of 65414 and 34614 bytes.
    const uint64_t from = (i - 1) * kICCChunk, n = std::min<uint64_t>(kICCChunk, size - from);
    std::memcpy(payload.data(), kICCName, 12);
    payload[12] = uint8_t(i);
    payload[13] = uint8_t(chunks);
    std::memcpy(payload.data() + 14, bytes + from, n);
    if (DexJPEGEncoderWriteMetaData(encoder, DexJPEGMetaData{payload.data(), uint16_t(n + 14), 2}) != 0)
      return false;
  }
  return true;
}

} // namespace

FBJPEGStream::FBJPEGStream() { StartCodec(); }

void FBJPEGStream::MakeSRGBProfileData(void*& data, unsigned long& size) {
  // Built on the first call, which the language makes thread-safe, and never resized afterwards,
  // so the pointer handed out stays valid. It is shared by all callers, who must not write to it.
  // Compress passes the size on as 16 bits, so the payload has to stay within 65535 bytes.
  static std::vector<uint8_t> payload = [] {
    const ICCProfile icc = ColorProfile::GetDefaultRGBProfile().AsICCProfile();
    std::vector<uint8_t> bytes(icc.Size() + 14);
    std::memcpy(bytes.data(), kICCName, 12);
    bytes[12] = 1;
    bytes[13] = 1;
    if (icc.Size())
      std::memcpy(bytes.data() + 14, icc.Data(), icc.Size());
    return bytes;
  }();
  data = payload.data();
  size = payload.size();
}

PixelsPtr FBJPEGStream::Decompress(Tarvo::CContainer* in, unsigned long, bool readMarker, bool decodePixels,
                                   bool fourChannels) {
  if (!in)
    return PixelsPtr();
  Source source{in};
  DexJPEGReader reader{&source, &SourceSkip, &SourceRead, &Nothing};
  // Declared after source and reader, so the decoder is released while both still exist.
  DecoderHolder holder;
  if (DexJPEGDecoderCreate(reader, DexJPEGDecodeOptions{1, 1}, 1, nullptr, &holder.decoder) != 0)
    return PixelsPtr();
  MarkerWatch watch;
  DexJPEGMetaDataHandler handler{&watch, &MarkerWatch::Init, &MarkerWatch::Process};
  DexJPEGHeader header{};
  try {
    // Without a handler the watch is never marked as seen, and colorManaged keeps the value
    // Pixels::Make gave it.
    if (DexJPEGDecoderReadHeader(holder.decoder, readMarker ? &handler : nullptr, &header) != 0)
      return PixelsPtr();
  } catch (const std::bad_alloc&) {
    return PixelsPtr();
  }
  if (header.width == 0 || header.height == 0)
    return PixelsPtr();
  int32_t mode, channels;
  switch (header.colorSpace) {
  case DexJPEGColorSpaceCMYK:
    mode = kCMYK;
    channels = 4;
    break;
  case DexJPEGColorSpaceLab:
    mode = kLab;
    channels = fourChannels ? 4 : 3;
    break;
  case DexJPEGColorSpaceGray:
    mode = kGrayscale;
    channels = 1;
    break;
  // Every other colour space the header may name is decoded as RGB. fourChannels matters only here
  // and for Lab; gray and CMYK have fixed channel counts.
  default:
    mode = kRGB;
    channels = fourChannels ? 4 : 3;
    break;
  }
  // Widened to 64 bits before multiplying: 65535 × 65535 pixels of four bytes are about 17 billion
  // bytes, which would wrap in 32 bits. The check also applies when only the geometry is wanted.
  if (uint64_t(Pixels::ChunkyRowBytes(header.width, uint32_t(channels))) * header.height > kMaxDecodedBytes)
    return PixelsPtr();
  PixelsPtr pixels;
  try {
    pixels = Pixels::Make(header.width, header.height, false, mode, Pixels::kChunky, false, channels, decodePixels);
  } catch (...) {
    return PixelsPtr();
  }
  if (watch.seen)
    pixels->colorManaged = watch.colorManaged;
  if (!decodePixels)
    return pixels;
  uint8_t* base = pixels->Base();
  if (!base)
    return PixelsPtr();
  DexJPEGImageContent content{};
  DexJPEGColorSpace space;
  if (channels == 1) {
    space = DexJPEGColorSpaceGray;
    content.channels[0] = base;
  } else if (mode == kCMYK) {
    space = DexJPEGColorSpaceCMYK;
    for (int i = 0; i < 4; ++i)
      content.channels[i] = base + i;
  } else if (mode == kLab) {
    space = DexJPEGColorSpaceLab;
    const int skip = channels == 4 ? 1 : 0;
    for (int i = 0; i < 3; ++i)
      content.channels[i] = base + skip + i;
    // The codec gets pointers to the three Lab bytes only, so the filler is set here: 255 in every
    // fourth byte, starting at the first. The XRGB branch below hands its filler byte to the codec
    // instead.
    if (skip)
      BNSlot<decltype(&RefBNStepSetRect)>(BNMemory, kBNStepSetRect)(base, int32_t(header.height),
                                                                   int32_t(header.width), int32_t(pixels->rowBytes),
                                                                   4, 255);
  } else if (channels == 4) {
    space = DexJPEGColorSpaceXRGB;
    for (int i = 0; i < 4; ++i)
      content.channels[i] = base + i;
  } else {
    space = DexJPEGColorSpaceRGB;
    for (int i = 0; i < 3; ++i)
      content.channels[i] = base + i;
  }
  // Channels are interleaved: their pointers lie one byte apart, and each advances by a whole
  // pixel.
  content.pixelStride = channels;
  content.rowStride = int32_t(pixels->rowBytes);
  content.channelCount = uint8_t(channels);
  DexJPEGResult result;
  try {
    result = DexJPEGDecoderReadContent(holder.decoder, space, content);
  } catch (const std::bad_alloc&) {
    return PixelsPtr();
  }
  // The flag is tested as well as the result, so a container that threw fails the decode even if
  // the codec reports success.
  if (result != 0 || source.failed)
    return PixelsPtr();
  // A decoded 255 becomes 0 in the buffer. Compress inverts again, so the convention holds both
  // ways.
  if (mode == kCMYK)
    InvertBytes(base, pixels->ByteCount());
  return pixels;
}

bool FBJPEGStream::Compress(const PixelsPtr& pixels, Tarvo::CContainer* out, int quality, bool embedProfile) {
  // Done ahead of the checks, so the write position is back at 0 even when the arguments are then
  // refused.
  if (out)
    out->SetWritePosition(0);
  if (!out || !pixels || !pixels->Base() || pixels->channels <= 0 || pixels->width == 0 ||
      pixels->height == 0 || pixels->width > 65535 || pixels->height > 65535)
    return false;
  try {
    const Pixels& p = *pixels;
    DexJPEGHeader header{};
    header.width = uint16_t(p.width);
    header.height = uint16_t(p.height);
    int components;
    if (p.colorSpace == kCMYK) {
      header.colorSpace = DexJPEGColorSpaceCMYK;
      components = p.channels;
    } else if (p.colorSpace == kLab) {
      header.colorSpace = DexJPEGColorSpaceLab;
      components = p.channels;
    } else if (p.colorSpace == kGrayscale) {
      header.colorSpace = DexJPEGColorSpaceGray;
      components = 1;
    } else {
      header.colorSpace = DexJPEGColorSpaceRGB;
      components = 3;
    }
    // Capped before narrowing: 300 channels become 255, not 44.
    header.componentCount = uint8_t(std::min(components, 255));

    // CMYK is written from an inverted copy: the buffer may be shared.
    const uint8_t* base = p.Base();
    // Declared outside the block because the channel pointers set below refer to it until the
    // content is written.
    std::vector<uint8_t> inverted;
    if (p.colorSpace == kCMYK) {
      inverted.assign(base, base + p.ByteCount());
      InvertBytes(inverted.data(), inverted.size());
      base = inverted.data();
    }
    DexJPEGImageContent content{};
    const int c = p.channels;
    content.channelCount = uint8_t(std::min(c, 4));
    content.rowStride = int32_t(p.rowBytes);
    if (p.format == Pixels::kChunky) {
      content.pixelStride = c;
      // Skips a leading byte that is not colour. RGB with four channels takes bytes 1 to 3 of each
      // pixel with stride 4; gray with two channels takes byte 1 with stride 2.
      int first = 0;
      if (p.colorSpace == kGrayscale && c == 2)
        first = 1;
      else if (p.colorSpace != kGrayscale && p.colorSpace != kCMYK && p.colorSpace != kLab && c == 4)
        first = 1;
      for (int i = 0; i < components && i < 4; ++i)
        if (first + i < c)
          content.channels[i] = const_cast<uint8_t*>(base) + first + i;
    } else {
      if (c < components)
        return false;
      content.pixelStride = 1;
      const uint64_t plane = uint64_t(p.rowBytes) * p.height;
      // Surplus planes come first and are passed over. With four planes for three components, 100
      // bytes per row and 50 rows, a plane is 5000 bytes and the channels start at 5000, 10000 and
      // 15000.
      for (int i = 0; i < components && i < 4; ++i)
        content.channels[i] = const_cast<uint8_t*>(base) + uint64_t(c - components + i) * plane;
    }

    DexJPEGEncodeOptions options;
    DexJPEGEncodeOptionsInitDefault(&options);
    options.quality = quality;
    options.frameMode = 1;
    Sink sink{out};
    DexJPEGWriter writer{&sink, &SinkWrite, &Nothing};
    // Declared after sink and writer, so the encoder is released before them.
    EncoderHolder holder;
    if (DexJPEGEncoderCreate(writer, options, &holder.encoder) != 0)
      return false;
    if (embedProfile) {
      bool ok;
      if (p.profile.IsValid()) {
        ok = EncodeColorProfile(holder.encoder, p.profile);
      } else if (p.colorManaged || p.colorSpace == kRGB) {
        void* data;
        unsigned long size;
        MakeSRGBProfileData(data, size);
        ok = DexJPEGEncoderWriteMetaData(holder.encoder,
                                         DexJPEGMetaData{static_cast<uint8_t*>(data), uint16_t(size), 2}) == 0;
      } else {
        ok = EncodeColorProfile(holder.encoder, p.colorSpace == kGrayscale ? ColorProfile::GetDefaultGrayProfile()
                                                                           : ColorProfile::GetDefaultCMYKProfile());
      }
      if (!ok)
        return false;
    }
    // Written whether or not a profile was embedded, in the ten-byte form MarkerWatch recognises.
    // It must precede the content, since Decompress looks for it while reading the header.
    uint8_t marker[10];
    std::memcpy(marker, kMarkerName, 9);
    marker[9] = p.colorManaged ? 1 : 0;
    if (DexJPEGEncoderWriteMetaData(holder.encoder, DexJPEGMetaData{marker, 10, 0}) != 0)
      return false;
    return DexJPEGEncoderWriteContent(holder.encoder, header, content) == 0;
  } catch (...) {
    return false;
  }
}

} // namespace Velmira
