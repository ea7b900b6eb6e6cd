// TipFilterKernels.cpp - blur, sharpen, de-fringe, matte, subtract, scale and noise on brush tips.
#include "formats/kernels/blend/BNBlend.h"
#include "formats/kernels/paint/PaintForms.h"

#include <algorithm>

using namespace bnpaint;

namespace {

/// A rectangle of one tip: sample (r, c) relative to the tip origin, frames included.
template <typename T> struct TipRect {
  uint8_t* origin;
  int32_t rowBytes;
  T& at(int32_t r, int32_t c) const {
    return *reinterpret_cast<T*>(origin + int64_t(r) * rowBytes + int64_t(c) * int64_t(sizeof(T)));
  }
};

template <typename T>
TipRect<T> RectOf(const TipSet* record, int32_t tip, int32_t row, int32_t column) {
  return {TipAt(record, tip, row, column, int32_t(sizeof(T))), record->rowBytes};
}

bool Flag(int32_t flag) { return uint8_t(flag) != 0; }

/// Copies the rectangle's edges into its one-sample frame, as asked.
template <typename T>
void FillFrame(const TipRect<T>& t, int32_t rows, int32_t columns, int32_t top, int32_t bottom,
               int32_t left, int32_t right) {
  const int32_t b = int32_t(sizeof(T)), rb = t.rowBytes;
  if (Flag(top))
    MoveRect(&t.at(0, 0), &t.at(-1, 0), 1, columns * b, rb, rb);
  if (Flag(bottom))
    MoveRect(&t.at(rows - 1, 0), &t.at(rows, 0), 1, columns * b, rb, rb);
  if (Flag(left))
    MoveRect(&t.at(-1, 0), &t.at(-1, -1), rows + 2, b, rb, rb);
  if (Flag(right))
    MoveRect(&t.at(-1, columns - 1), &t.at(-1, columns), rows + 2, b, rb, rb);
}

/// Runs op(centre, sum of the four edge neighbours, sum of the four corners)
/// over the rectangle, writing each result one row up and one column left.
template <typename T, typename Acc, typename Op>
void Filter3x3(int32_t firstTip, int32_t tips, int32_t row, int32_t column, int32_t rows,
               int32_t columns, int32_t top, int32_t bottom, int32_t left, int32_t right,
               const TipSet* record, Op op) {
  Flush(firstTip, tips, record);
  for (int32_t k = 0; k < tips; ++k) {
    const TipRect<T> t = RectOf<T>(record, firstTip + k, row, column);
    if (rows <= 0 || columns <= 0)
      continue;
    FillFrame(t, rows, columns, top, bottom, left, right);
    for (int32_t r = 0; r < rows; ++r) {
      for (int32_t c = 0; c < columns; ++c) {
        const Acc edges =
            Acc(t.at(r - 1, c)) + Acc(t.at(r + 1, c)) + Acc(t.at(r, c - 1)) + Acc(t.at(r, c + 1));
        const Acc corners = Acc(t.at(r - 1, c - 1)) + Acc(t.at(r - 1, c + 1)) +
                            Acc(t.at(r + 1, c - 1)) + Acc(t.at(r + 1, c + 1));
        t.at(r - 1, c - 1) = op(Acc(t.at(r, c)), edges, corners);
      }
    }
  }
}

template <typename T>
void DeFringe(int32_t firstColourTip, int32_t colourTips, int32_t maskTip, int32_t rows,
              int32_t columns, const TipSet* record) {
  Flush(firstColourTip, colourTips, record);
  Flush(maskTip, 1, record);
  if (colourTips <= 0)
    return;
  const TipRect<T> mask = RectOf<T>(record, maskTip, 0, 0);
  auto covered = [&](int32_t r, int32_t c) { return mask.at(r, c) != T(0); };
  auto copy = [&](int32_t fr, int32_t fc, int32_t tr, int32_t tc) {
    for (int32_t k = 0; k < colourTips; ++k) {
      const TipRect<T> t = RectOf<T>(record, firstColourTip + k, 0, 0);
      t.at(tr, tc) = t.at(fr, fc);
    }
  };
  auto pair = [&](int32_t pr, int32_t pc, int32_t qr, int32_t qc) {
    if (covered(pr, pc) && !covered(qr, qc))
      copy(pr, pc, qr, qc);
    if (!covered(pr, pc) && covered(qr, qc))
      copy(qr, qc, pr, pc);
  };
  if (rows > 1) {
    for (int32_t k = 0; k + 1 < rows; ++k)
      for (int32_t i = 0; i + 1 < columns; ++i) {
        pair(k, i, k + 1, i + 1);
        pair(k, i + 1, k + 1, i);
      }
    for (int32_t k = 0; k + 1 < rows; ++k)
      for (int32_t i = 0; i < columns; ++i)
        pair(k, i, k + 1, i);
  }
  for (int32_t k = 0; k < rows; ++k)
    for (int32_t i = 0; i + 1 < columns; ++i)
      pair(k, i, k, i + 1);
}

typedef void (*MatteProc)(const void* src, void* dst, const void* alpha, int32_t rows,
                          int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                          int32_t alphaRowBytes);

void Matte(int slot, int32_t sampleBytes, int32_t firstColourTip, int32_t colourTips,
           int32_t maskTip, int32_t row, int32_t column, int32_t rows, int32_t columns,
           const TipSet* record) {
  Flush(firstColourTip, colourTips, record);
  Flush(maskTip, 1, record);
  const uint8_t* alpha = TipAt(record, maskTip, row, column, sampleBytes);
  for (int32_t k = 0; k < colourTips; ++k) {
    uint8_t* colour = TipAt(record, firstColourTip + k, row, column, sampleBytes);
    BNSlot<MatteProc>(BNBlend, slot)(colour, colour, alpha, rows, columns, record->rowBytes,
                                     record->rowBytes, record->rowBytes);
  }
}

template <typename T, typename Op>
void ScaleBrush(int32_t sourceTip, int32_t outputTip, int32_t row, int32_t column, int32_t rows,
                int32_t columns, const TipSet* record, Op op) {
  Flush(sourceTip, 1, record);
  Flush(outputTip, 1, record);
  const TipRect<T> src = RectOf<T>(record, sourceTip, row, column);
  const TipRect<T> out = RectOf<T>(record, outputTip, row, column);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c)
      out.at(r, c) = op(src.at(r, c));
}

/// Visits every sample of the buffer with its canvas noise byte.
template <typename T, typename Op>
void TipNoise(void* samples, int32_t y0, int32_t x0, int32_t rows, int32_t columns,
              int32_t rowBytes, int32_t key, Op op) {
  uint32_t fy = uint32_t(y0) * 1103515245u + 12345u;
  for (int32_t i = 0; i < rows; ++i, fy += 1103515245u) {
    T* line = Offset(static_cast<T*>(samples), int64_t(i) * rowBytes);
    uint32_t fx = uint32_t(x0) * 1103515245u + 12345u;
    for (int32_t j = 0; j < columns; ++j, fx += 1103515245u) {
      const uint32_t l = pNoiseData[(uint32_t(key) ^ (fx >> 3) ^ (fy >> 3)) & 0x3FFFu];
      line[j] = op(line[j], l);
    }
  }
}

/// x / 255 rounded, as the tip noise computes it.
uint32_t TipFilterKernelsRound255(uint32_t x) { return (x + 128 + (x + 128) / 256) / 256; }

} // namespace

extern "C" {

void RefBNBlurTips(int32_t firstTip, int32_t tips, int32_t row, int32_t column, int32_t rows,
                   int32_t columns, int32_t top, int32_t bottom, int32_t left, int32_t right,
                   const TipSet* record) {
  Filter3x3<uint8_t, int32_t>(
      firstTip, tips, row, column, rows, columns, top, bottom, left, right, record,
      [](int32_t c, int32_t e, int32_t k) { return uint8_t((4 * c + 2 * e + k + 8) >> 4); });
}

void RefBNBlurTips16(int32_t firstTip, int32_t tips, int32_t row, int32_t column, int32_t rows,
                     int32_t columns, int32_t top, int32_t bottom, int32_t left, int32_t right,
                     const TipSet* record) {
  Filter3x3<uint16_t, int32_t>(
      firstTip, tips, row, column, rows, columns, top, bottom, left, right, record,
      [](int32_t c, int32_t e, int32_t k) { return uint16_t((4 * c + 2 * e + k + 8) >> 4); });
}

void RefBNBlurTips32(int32_t firstTip, int32_t tips, int32_t row, int32_t column, int32_t rows,
                     int32_t columns, int32_t top, int32_t bottom, int32_t left, int32_t right,
                     const TipSet* record) {
  Filter3x3<float, float>(
      firstTip, tips, row, column, rows, columns, top, bottom, left, right, record,
      [](float c, float e, float k) { return (4.0f * c + 2.0f * e + k) * 0.0625f; });
}

void RefBNSharpenTips(int32_t firstTip, int32_t tips, int32_t row, int32_t column, int32_t rows,
                      int32_t columns, int32_t top, int32_t bottom, int32_t left, int32_t right,
                      const TipSet* record) {
  Filter3x3<uint8_t, int32_t>(firstTip, tips, row, column, rows, columns, top, bottom, left, right,
                              record, [](int32_t c, int32_t e, int32_t k) {
                                return uint8_t(std::clamp((24 * c - e - k + 8) >> 4, 0, 255));
                              });
}

void RefBNSharpenTips16(int32_t firstTip, int32_t tips, int32_t row, int32_t column, int32_t rows,
                        int32_t columns, int32_t top, int32_t bottom, int32_t left, int32_t right,
                        const TipSet* record) {
  Filter3x3<uint16_t, int32_t>(firstTip, tips, row, column, rows, columns, top, bottom, left, right,
                               record, [](int32_t c, int32_t e, int32_t k) {
                                 const int32_t v = (24 * c - e - k + 8) >> 4;
                                 return uint16_t(v > 32767 ? 32768 : v < 0 ? 0 : v);
                               });
}

void RefBNSharpenTips32(int32_t firstTip, int32_t tips, int32_t row, int32_t column, int32_t rows,
                        int32_t columns, int32_t top, int32_t bottom, int32_t left, int32_t right,
                        int32_t limit, const TipSet* record) {
  const bool limited = Flag(limit);
  Filter3x3<float, float>(firstTip, tips, row, column, rows, columns, top, bottom, left, right,
                          record, [limited](float c, float e, float k) {
                            float v = (24.0f * c - e - k) * 0.0625f;
                            if (limited) {
                              const float ceiling = std::max(c, 1.0f);
                              if (v > ceiling)
                                v = ceiling;
                            }
                            return v < 0.0f ? 0.0f : v;
                          });
}

void RefBNDeFringeTips(int32_t firstColourTip, int32_t colourTips, int32_t maskTip, int32_t,
                       int32_t, int32_t rows, int32_t columns, const TipSet* record) {
  DeFringe<uint8_t>(firstColourTip, colourTips, maskTip, rows, columns, record);
}

void RefBNDeFringeTips16(int32_t firstColourTip, int32_t colourTips, int32_t maskTip, int32_t,
                         int32_t, int32_t rows, int32_t columns, const TipSet* record) {
  DeFringe<uint16_t>(firstColourTip, colourTips, maskTip, rows, columns, record);
}

void RefBNDeFringeTips32(int32_t firstColourTip, int32_t colourTips, int32_t maskTip, int32_t,
                         int32_t, int32_t rows, int32_t columns, const TipSet* record) {
  DeFringe<float>(firstColourTip, colourTips, maskTip, rows, columns, record);
}

void RefBNMatteTips(int32_t firstColourTip, int32_t colourTips, int32_t maskTip, int32_t row,
                    int32_t column, int32_t rows, int32_t columns, const TipSet* record) {
  Matte(kBNApplyBlackMat, 1, firstColourTip, colourTips, maskTip, row, column, rows, columns,
        record);
}

void RefBNMatteTips16(int32_t firstColourTip, int32_t colourTips, int32_t maskTip, int32_t row,
                      int32_t column, int32_t rows, int32_t columns, const TipSet* record) {
  Matte(kBNApplyBlackMatDeep, 2, firstColourTip, colourTips, maskTip, row, column, rows, columns,
        record);
}

void RefBNDeMatteTips(int32_t firstColourTip, int32_t colourTips, int32_t maskTip, int32_t row,
                      int32_t column, int32_t rows, int32_t columns, const TipSet* record) {
  Matte(kBNDeBlackMat, 1, firstColourTip, colourTips, maskTip, row, column, rows, columns, record);
}

void RefBNDeMatteTips16(int32_t firstColourTip, int32_t colourTips, int32_t maskTip, int32_t row,
                        int32_t column, int32_t rows, int32_t columns, const TipSet* record) {
  Matte(kBNDeBlackMatDeep, 2, firstColourTip, colourTips, maskTip, row, column, rows, columns,
        record);
}

void RefBNMatteTips32(void) {}

void RefBNDeMatteTips32(void) {}

void RefBNSubtractTip(int32_t sourceTip, int32_t destinationTip, int32_t amount,
                      const TipSet* record) {
  Flush(sourceTip, 1, record);
  Flush(destinationTip, 1, record);
  const uint8_t* src = record->base + int64_t(sourceTip) * record->tipBytes;
  uint8_t* dst = record->base + int64_t(destinationTip) * record->tipBytes;
  for (int32_t i = 0; i < record->tipBytes; ++i)
    dst[i] = src[i] > amount ? uint8_t(src[i] - amount) : 0;
}

void RefBNScaleBrush(int32_t sourceTip, int32_t outputTip, int32_t row, int32_t column,
                     int32_t rows, int32_t columns, int32_t factor, const TipSet* record) {
  Flush(sourceTip, 1, record);
  Flush(outputTip, 1, record);
  const TipRect<uint8_t> src = RectOf<uint8_t>(record, sourceTip, row, column);
  const TipRect<uint8_t> out = RectOf<uint8_t>(record, outputTip, row, column);
  NoiseCursor noise(src.origin);
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) {
      const uint32_t h = src.at(r, c);
      out.at(r, c) = h == 0 ? 0 : uint8_t((noise.Next() + Product88(h, uint32_t(factor))) >> 8);
    }
    noise.Wrap();
  }
}

void RefBNScaleBrush16(int32_t sourceTip, int32_t outputTip, int32_t row, int32_t column,
                       int32_t rows, int32_t columns, int32_t factor, const TipSet* record) {
  const uint32_t f = uint16_t(factor);
  ScaleBrush<uint16_t>(sourceTip, outputTip, row, column, rows, columns, record, [f](uint16_t h) {
    return h == 0 ? uint16_t(0) : uint16_t((f * h + 16384u) >> 15);
  });
}

void RefBNScaleBrush32(int32_t sourceTip, int32_t outputTip, int32_t row, int32_t column,
                       int32_t rows, int32_t columns, const TipSet* record, float factor) {
  ScaleBrush<float>(sourceTip, outputTip, row, column, rows, columns, record,
                    [factor](float h) { return h == 0.0f ? 0.0f : h * factor; });
}

void RefBNApplyTipNoise(void* samples, int32_t y0, int32_t x0, int32_t rows, int32_t columns,
                        int32_t rowBytes, int32_t key, int32_t strength) {
  const uint32_t s = uint8_t(strength);
  if (s == 0)
    return;
  TipNoise<uint8_t>(samples, y0, x0, rows, columns, rowBytes, key, [s](uint8_t sample, uint32_t l) {
    const uint32_t h = sample;
    if (h == 0 || h == 255)
      return sample;
    const uint32_t r = h < 128 ? TipFilterKernelsRound255(2 * h * l) : 255 - TipFilterKernelsRound255(2 * (255 - h) * l);
    if (s == 255)
      return uint8_t(r);
    return r >= h ? uint8_t(h + TipFilterKernelsRound255((r - h) * s)) : uint8_t(h - TipFilterKernelsRound255((h - r) * s));
  });
}

void RefBNApplyTipNoise16(void* samples, int32_t y0, int32_t x0, int32_t rows, int32_t columns,
                          int32_t rowBytes, int32_t key, int32_t strength) {
  const uint32_t s = uint8_t(strength);
  if (s == 0)
    return;
  TipNoise<uint16_t>(samples, y0, x0, rows, columns, rowBytes, key,
                     [s](uint16_t sample, uint32_t l) {
                       const uint32_t v = sample;
                       if (v == 0 || v == 32768)
                         return sample;
                       const uint32_t r = v >= 16384 ? 32768 - (2 * l * (32768 - v) + 127) / 255
                                                     : (2 * v * l + 127) / 255;
                       if (s == 255)
                         return uint16_t(r);
                       return r < v ? uint16_t(v - (s * (v - r) + 127) / 255)
                                    : uint16_t(v + (s * (r - v) + 127) / 255);
                     });
}

void RefBNApplyTipNoise32(void* samples, int32_t y0, int32_t x0, int32_t rows, int32_t columns,
                          int32_t rowBytes, int32_t key, float strength) {
  TipNoise<float>(samples, y0, x0, rows, columns, rowBytes, key, [strength](float v, uint32_t l) {
    if (v == 0.0f || v == 1.0f)
      return v;
    const float g = float(l) * kInv255;
    const float r = v >= 0.5f ? 1.0f - 2.0f * g * (1.0f - v) : 2.0f * g * v;
    return v + (r - v) * strength;
  });
}

} // extern "C"
