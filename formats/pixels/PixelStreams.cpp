//===- formats/pixels/PixelStreams.cpp - JPEG streams of image buffers -----===//
//
// STAND-IN (see PixelStreams.h): the decoder reads straight from the
// container; every read is bounded by the bytes that remain.
//
//===----------------------------------------------------------------------===//
#include "formats/pixels/PixelStreams.h"

#include <algorithm>
#include <mutex>

#include "formats/jpeg/DexJPEG.h"
#include "framework/files/CContainer.h"
#include "framework/runtime/CBlock.h"

namespace Velmira {

namespace {

struct Source {
  Tarvo::CContainer* container;
  bool failed = false;
};

uint8_t SourceRead(void* user, uint8_t* buffer, uint32_t size, uint32_t* got) {
  Source& s = *static_cast<Source*>(user);
  *got = 0;
  try {
    const uint64_t left = s.container->GetLength() - s.container->GetPosition();
    const uint32_t n = uint32_t(std::min<uint64_t>(left, size));
    if (n)
      s.container->Get(buffer, n);
    *got = n;
    return n > 0;
  } catch (...) {
    s.failed = true;
    return 0;
  }
}

uint8_t SourceSkip(void* user, uint32_t count) {
  Source& s = *static_cast<Source*>(user);
  try {
    const uint64_t left = s.container->GetLength() - s.container->GetPosition();
    s.container->Skip(std::min<uint64_t>(left, count));
    return 1;
  } catch (...) {
    s.failed = true;
    return 0;
  }
}

void SourceClose(void*) {}

} // namespace

PixelsPtr FromJPEGStream(Tarvo::CContainer* container, unsigned long, void*) {
  static std::once_flag started;
  std::call_once(started, [] { DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager); });
  if (!container)
    return PixelsPtr();
  Source source{container};
  DexJPEGReader reader{&source, &SourceSkip, &SourceRead, &SourceClose};
  DexJPEGDecoder* decoder = nullptr;
  if (DexJPEGDecoderCreate(reader, DexJPEGDecodeOptions{1, 1}, 0, nullptr, &decoder) != 0)
    return PixelsPtr();
  struct Release {
    DexJPEGDecoder* d;
    ~Release() { DexJPEGDecoderRelease(d); }
  } release{decoder};
  DexJPEGHeader header{};
  DexJPEGResult r;
  try {
    r = DexJPEGDecoderReadHeader(decoder, nullptr, &header);
  } catch (const std::bad_alloc&) {
    return PixelsPtr();
  }
  if (r != 0 || header.width == 0 || header.height == 0)
    return PixelsPtr();
  DexJPEGColorSpace space;
  int32_t mode, channels;
  if (header.componentCount == 1) {
    space = DexJPEGColorSpaceGray;
    mode = kGrayscale;
    channels = 1;
  } else if (header.componentCount == 4) {
    space = DexJPEGColorSpaceCMYK;
    mode = kCMYK;
    channels = 4;
  } else {
    space = DexJPEGColorSpaceRGB;
    mode = kRGB;
    channels = 3;
  }
  PixelsPtr pixels = Pixels::Make(header.width, header.height, false, mode, Pixels::kChunky, false, channels, true);
  DexJPEGImageContent content{};
  for (int i = 0; i < channels; ++i)
    content.channels[i] = pixels->Base() + i;
  content.pixelStride = channels;
  content.rowStride = int32_t(pixels->rowBytes);
  content.channelCount = uint8_t(channels);
  if (DexJPEGDecoderReadContent(decoder, space, content) != 0 || source.failed)
    return PixelsPtr();
  return pixels;
}

} // namespace Velmira
