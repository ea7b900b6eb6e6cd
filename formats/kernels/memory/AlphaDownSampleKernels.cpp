// AlphaDownSampleKernels.cpp - four-to-one down-sampling of alpha-led pixels, colours weighted by
// alpha.
#include "formats/kernels/memory/BNMemory.h"

#include <cstring>

namespace {

// Calls out(A, P) for every whole 4 x 4 block, P[c] the sums of colour x alpha
// of the channels after alpha, row after row.
template <int kChannels, typename Out> void AlphaDownSampleKernelsBlocks(const BNPixelMemoryDesc* src, Out out) {
  // Rows and columns beyond the last multiple of four are ignored, so 10 columns give 2 blocks.
  // rowBytes and columnStep are byte distances. The largest colour sum is 16 * 255 * 255 =
  // 1040400, well within 32 bits.
  auto* base = static_cast<const uint8_t*>(src->data);
  for (int32_t by = 0; by < src->rows / 4; ++by)
    for (int32_t bx = 0; bx < src->columns / 4; ++bx) {
      uint32_t a = 0, p[kChannels] = {};
      for (int y = 0; y < 4; ++y) {
        const uint8_t* row = base + (int64_t(by) * 4 + y) * src->rowBytes;
        for (int x = 0; x < 4; ++x) {
          const uint8_t* px = row + (int64_t(bx) * 4 + x) * src->columnStep;
          a += px[0];
          for (int c = 0; c < kChannels; ++c)
            p[c] += uint32_t(px[1 + c]) * px[0];
        }
      }
      out(a, p);
    }
}

template <int kChannels> void To8(const BNPixelMemoryDesc* src, void* dst) {
  auto* d = static_cast<uint8_t*>(dst);
  AlphaDownSampleKernelsBlocks<kChannels>(src, [&d](uint32_t a, const uint32_t* p) {
    // Dividing by the alpha sum keeps transparent pixels from tinting the result: one opaque pixel
    // of colour 200 among fifteen clear ones gives alpha 16 and colour 200. Alpha sums below 8
    // round to 0 and write zero colours, which also avoids a division by zero.
    const uint8_t alpha = uint8_t((a + 8) >> 4);
    *d++ = alpha;
    for (int c = 0; c < kChannels; ++c)
      *d++ = alpha ? uint8_t((p[c] + a / 2) / a) : 0;
  });
}

template <int kChannels> void To16(const BNPixelMemoryDesc* src, void* dst) {
  auto* d = static_cast<uint8_t*>(dst);
  AlphaDownSampleKernelsBlocks<kChannels>(src, [&d](uint32_t a, const uint32_t* p) {
    uint16_t v[kChannels + 1];
    // Full scale is 32768: the largest sum, 4080, gives exactly that. Colours are first rounded to
    // 0..255 and then scaled, so 200 becomes 25700. The test is on the sum, so faint blocks keep
    // their colour.
    v[0] = uint16_t((a * 2048 + 127) / 255);
    for (int c = 0; c < kChannels; ++c)
      v[1 + c] = a ? uint16_t(((p[c] + a / 2) / a * 32768 + 127) / 255) : 0;
    // Output is packed, alpha first, without row padding; memcpy allows any alignment of dst.
    memcpy(d, v, sizeof v);
    d += sizeof v;
  });
}

template <int kChannels> void To32(const BNPixelMemoryDesc* src, void* dst) {
  auto* d = static_cast<uint8_t*>(dst);
  AlphaDownSampleKernelsBlocks<kChannels>(src, [&d](uint32_t a, const uint32_t* p) {
    float v[kChannels + 1];
    // 4080 is 16 * 255, so results run from 0 to 1. The sums stay below 2^24 and convert to float
    // exactly.
    v[0] = float(a) / 4080.0f;
    for (int c = 0; c < kChannels; ++c)
      v[1 + c] = a ? float(p[c]) / float(a * 255) : 0.0f;
    memcpy(d, v, sizeof v);
    d += sizeof v;
  });
}

} // namespace

extern "C" {

void RefBNARGBDownSample4To1(const BNPixelMemoryDesc* src, void* dst) { To8<3>(src, dst); }
void RefBNARGBDownSample4To16(const BNPixelMemoryDesc* src, void* dst) { To16<3>(src, dst); }
void RefBNARGBDownSample4To32(const BNPixelMemoryDesc* src, void* dst) { To32<3>(src, dst); }
void RefBNACMYKDownSample4To1(const BNPixelMemoryDesc* src, void* dst) { To8<4>(src, dst); }
void RefBNACMYKDownSample4To16(const BNPixelMemoryDesc* src, void* dst) { To16<4>(src, dst); }
void RefBNACMYKDownSample4To32(const BNPixelMemoryDesc* src, void* dst) { To32<4>(src, dst); }

} // extern "C"
