//===- formats/handlers/StandIns.cpp - Services the format layer waits for ===//

#include "formats/handlers/StandIns.h"

#include <algorithm>
#include <vector>

namespace Tarvo {

unsigned long CFileType::StringToExt(const CString& extension) {
  const std::string bytes = extension.UTF8String();
  if (bytes.empty())
    return 0;
  uint32_t code = 0;
  for (std::size_t i = 0; i < 4; ++i)
    code = (code << 8) | (i < bytes.size() ? uint8_t(bytes[i]) : uint8_t(' '));
  return code;
}

} // namespace Tarvo

namespace Velmira {

VLMInitParams* gVLMParamsPtr = nullptr;

void InitializeTovikRasterExpress() {}

int32_t StartupQZ() { return 0; }

void ShutdownQZ(int& a, int& b) {
  a = 0;
  b = 0;
}

namespace {

// Source spans [begin, end) of each of count destination samples over
// length source samples.
std::vector<uint32_t> Spans(uint32_t length, uint32_t count) {
  std::vector<uint32_t> edges(count + 1);
  for (uint32_t i = 0; i <= count; ++i)
    edges[i] = uint32_t(uint64_t(i) * length / count);
  for (uint32_t i = 0; i < count; ++i)
    edges[i + 1] = std::max(edges[i + 1], edges[i] + 1);
  return edges;
}

// Averages one plane of samples step bytes apart (chunky: step = channels).
void AveragePlane(const uint8_t* source, uint32_t sourceRowBytes, uint8_t* destination, uint32_t destinationRowBytes,
                  uint32_t step, const std::vector<uint32_t>& xs, const std::vector<uint32_t>& ys) {
  const uint32_t width = uint32_t(xs.size() - 1), height = uint32_t(ys.size() - 1);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* out = destination + uint64_t(y) * destinationRowBytes;
    for (uint32_t x = 0; x < width; ++x) {
      uint64_t sum = 0;
      for (uint32_t sy = ys[y]; sy < ys[y + 1]; ++sy) {
        const uint8_t* row = source + uint64_t(sy) * sourceRowBytes;
        for (uint32_t sx = xs[x]; sx < xs[x + 1]; ++sx)
          sum += row[uint64_t(sx) * step];
      }
      const uint64_t n = uint64_t(ys[y + 1] - ys[y]) * (xs[x + 1] - xs[x]);
      out[uint64_t(x) * step] = uint8_t((sum + n / 2) / n);
    }
  }
}

} // namespace

PixelsPtr ResizeToFit(const PixelsPtr& source, unsigned int size, int) {
  if (!source || !source->Base() || size == 0 || source->channels <= 0)
    return PixelsPtr();
  const uint32_t w = source->width, h = source->height, longer = std::max(w, h);
  if (longer <= size || w == 0 || h == 0)
    return PixelsPtr();
  const uint32_t nw = std::max<uint32_t>(1, uint32_t((uint64_t(w) * size + longer / 2) / longer));
  const uint32_t nh = std::max<uint32_t>(1, uint32_t((uint64_t(h) * size + longer / 2) / longer));
  try {
    PixelsPtr result = Pixels::Make(nw, nh, false, source->colorSpace, source->format, source->colorManaged,
                                    source->channels, true);
    if (!result || !result->Base())
      return PixelsPtr();
    result->profile = source->profile;
    const std::vector<uint32_t> xs = Spans(w, nw), ys = Spans(h, nh);
    const uint32_t channels = uint32_t(source->channels);
    if (source->format == Pixels::kPlanar) {
      for (uint32_t c = 0; c < channels; ++c)
        AveragePlane(source->Base() + uint64_t(c) * source->rowBytes * h, source->rowBytes,
                     result->Base() + uint64_t(c) * result->rowBytes * nh, result->rowBytes, 1, xs, ys);
    } else {
      for (uint32_t c = 0; c < channels; ++c)
        AveragePlane(source->Base() + c, source->rowBytes, result->Base() + c, result->rowBytes, channels, xs, ys);
    }
    return result;
  } catch (...) {
    return PixelsPtr();
  }
}

} // namespace Velmira
