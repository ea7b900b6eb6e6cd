// VectorFormsTests.cpp - every vector form gives the plain form's bytes, on every width 1..67.
//
// Rows are random, row bytes odd, starts unaligned, and each buffer ends
// exactly where the kernel's last read or write does, so a form that reads
// or writes one byte too far shows under AddressSanitizer.
#include "formats/kernels/memory/MemoryForms.h"
#include "formats/kernels/resample/ResampleForms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace BNKernels;
using VectorFormsBytes = std::vector<uint8_t>;

std::mt19937& Rng() {
  static std::mt19937 rng(20261217);
  return rng;
}

// size bytes at an unaligned start: the vector holds `offset` spare bytes in front.
struct Buffer {
  Buffer(size_t size, int offset) : bytes(size + offset), at(offset) {
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(Rng()());
  }
  uint8_t* data() { return bytes.data() + at; }
  VectorFormsBytes Contents() const { return VectorFormsBytes(bytes.begin() + at, bytes.end()); }
  VectorFormsBytes bytes;
  int at;
};

std::vector<const MemoryForms*> MemoryFormsToTest() {
  std::vector<const MemoryForms*> forms = {&kMemorySse2};
  if (CpuHasAvx2()) forms.push_back(&kMemoryAvx2);
  if (CpuHasAvx2() && CpuHasAvx512()) forms.push_back(&kMemoryAvx2Lines);
  return forms;
}

std::vector<const ResampleForms*> ResampleFormsToTest() {
  std::vector<const ResampleForms*> forms = {&kResampleSse2};
  if (CpuHasAvx2()) forms.push_back(&kResampleAvx2);
  return forms;
}

// Runs `run` on identical copies of `size` random bytes for the plain form
// and each other form, and compares the results.
template <typename Forms>
void Compare(const std::vector<const Forms*>& forms, const Forms& plain, size_t size, const std::string& what,
             const std::function<void(const Forms&, uint8_t*)>& run, int at = 0) {
  const int offset = at > 0 ? at : static_cast<int>(Rng()() % 4) + 1;
  Buffer reference(size, offset);
  Buffer original = reference;
  run(plain, reference.data());
  for (const Forms* f : forms) {
    Buffer b = original;
    run(*f, b.data());
    ASSERT_EQ(b.Contents(), reference.Contents()) << f->name << " " << what;
  }
}

constexpr int kRows = 3;

TEST(KernelsVectorFormsTest, MovesFillsAndInverts) {
  const auto forms = MemoryFormsToTest();
  for (int w = 1; w <= 67; ++w) {
    const std::string at = "width " + std::to_string(w);
    const int rb = w + 2 + (w % 2 == 0);  // odd row bytes, wider than the row
    // Source rows first, destination rows after them, one buffer.
    const size_t rect = size_t(rb) * (kRows - 1) + w;
    Compare<MemoryForms>(forms, kMemoryPlain, 2 * rect, "moveRect " + at, [&](const MemoryForms& f, uint8_t* p) {
      f.moveRect(p, p + rect, kRows, w, rb, rb);
    });
    Compare<MemoryForms>(forms, kMemoryPlain, rect, "moveRect replicate " + at, [&](const MemoryForms& f, uint8_t* p) {
      f.moveRect(p, p + rb, kRows - 1, w, 0, rb);
    });
    Compare<MemoryForms>(forms, kMemoryPlain, rect, "setRect " + at,
                         [&](const MemoryForms& f, uint8_t* p) { f.setRect(p, kRows, w, rb, 0x1A5); });
    Compare<MemoryForms>(forms, kMemoryPlain, size_t(w), "invertBytes in place " + at,
                         [&](const MemoryForms& f, uint8_t* p) { f.invertBytes(p, p, w); });
    Compare<MemoryForms>(forms, kMemoryPlain, 2 * size_t(w), "invertBytes " + at,
                         [&](const MemoryForms& f, uint8_t* p) { f.invertBytes(p, p + w, w); });
    Compare<MemoryForms>(forms, kMemoryPlain, rect, "invertRect in place " + at,
                         [&](const MemoryForms& f, uint8_t* p) { f.invertRect(p, p, kRows, w, rb, rb); });
    Compare<MemoryForms>(forms, kMemoryPlain, size_t(kRows) * w, "invertRect contiguous " + at,
                         [&](const MemoryForms& f, uint8_t* p) { f.invertRect(p, p, kRows, w, w, w); });
    for (int step : {2, 3, 4}) {
      const size_t span = size_t(w - 1) * step + 1, stepRect = size_t(rb) * step * (kRows - 1) + span;
      Compare<MemoryForms>(forms, kMemoryPlain, stepRect, "stepSetRect " + std::to_string(step) + " " + at,
                           [&](const MemoryForms& f, uint8_t* p) { f.stepSetRect(p, kRows, w, rb * step, step, 255); });
    }
  }
}

TEST(KernelsVectorFormsTest, StepMoves) {
  const auto forms = MemoryFormsToTest();
  const int steps[][2] = {{0, 1}, {4, 1}, {1, 4}, {0, 4}, {3, 1}, {1, 1}, {2, 3}};
  for (int w = 1; w <= 67; ++w)
    for (const auto& st : steps) {
      const int ss = st[0], ds = st[1];
      const size_t srcSpan = size_t(w - 1) * ss + 1, dstSpan = size_t(w - 1) * ds + 1;
      const int srb = static_cast<int>(srcSpan) | 1, drb = static_cast<int>(dstSpan + 2) | 1;
      const size_t srcSize = size_t(srb) * (kRows - 1) + srcSpan, dstSize = size_t(drb) * (kRows - 1) + dstSpan;
      Compare<MemoryForms>(forms, kMemoryPlain, srcSize + dstSize,
                           "stepMoveRect " + std::to_string(ss) + "," + std::to_string(ds) + " width " + std::to_string(w),
                           [&](const MemoryForms& f, uint8_t* p) {
                             f.stepMoveRect(p, p + srcSize, kRows, w, srb, drb, ss, ds);
                           });
    }
}

TEST(KernelsVectorFormsTest, InterleavesAndDeInterleaves) {
  const auto forms = MemoryFormsToTest();
  // Rows with gaps after them, and rows end to end in the planes and the chunky pixels.
  for (const bool gaps : {true, false})
  for (int w = 1; w <= 67; ++w) {
    const std::string at = "width " + std::to_string(w) + (gaps ? "" : " end to end");
    const int prb = gaps ? w + 1 + (w % 2) : w;  // odd plane row bytes
    const int crb = gaps ? 4 * w + 5 : 4 * w;    // chunky row bytes; the low two bits are dropped
    const int crbUsed = crb & ~3;
    const size_t plane = size_t(prb) * (kRows - 1) + w, chunky = size_t(crbUsed) * (kRows - 1) + 4 * size_t(w);
    Compare<MemoryForms>(forms, kMemoryPlain, 4 * plane + chunky, "interleave4to4 " + at,
                         [&](const MemoryForms& f, uint8_t* p) {
                           f.interleave4to4(p, p + plane, p + 2 * plane, p + 3 * plane, p + 4 * plane, kRows, w, prb, crb);
                         });
    Compare<MemoryForms>(forms, kMemoryPlain, 3 * plane + chunky, "interleave3to4 " + at,
                         [&](const MemoryForms& f, uint8_t* p) {
                           f.interleave3to4(p, p + plane, p + 2 * plane, p + 3 * plane, kRows, w, prb, crb);
                         });
    Compare<MemoryForms>(forms, kMemoryPlain, chunky + 4 * plane, "deInterleave4to4 " + at,
                         [&](const MemoryForms& f, uint8_t* p) {
                           f.deInterleave4to4(p, p + chunky, p + chunky + plane, p + chunky + 2 * plane,
                                              p + chunky + 3 * plane, kRows, w, crb, prb);
                         });
    Compare<MemoryForms>(forms, kMemoryPlain, chunky + 3 * plane, "deInterleave4to3 " + at,
                         [&](const MemoryForms& f, uint8_t* p) {
                           f.deInterleave4to3(p, p + chunky, p + chunky + plane, p + chunky + 2 * plane, kRows, w, crb,
                                              prb);
                         });
  }
}

// Interleaves whose output passes the streaming size store around the
// cache from the first aligned pixel; here every call does, over planes
// that lie alike against vector multiples (their spans are multiples of
// 64) and chunky rows at every start modulo 4.
TEST(KernelsVectorFormsTest, StreamedInterleaves) {
  struct Restore {
    int64_t saved = StreamBytes();
    ~Restore() { SetStreamBytes(saved); }
  } restore;
  SetStreamBytes(0);
  const auto forms = MemoryFormsToTest();
  // Every width up to a little over one cache line of each plane, rows of
  // several lines, and rows of several pages in the output (the interleave's
  // from 2200 pixels, the de-interleaves' from 12000), where the stores ask
  // for the pages ahead of them.
  std::vector<int> widths;
  for (int w = 1; w <= 67; ++w) widths.push_back(w);
  widths.insert(widths.end(), {129, 200, 2200, 6000, 12001});
  for (const int w : widths)
    for (int at = 1; at <= 4; ++at) {
      const std::string where = "width " + std::to_string(w) + " at " + std::to_string(at);
      const int prb = w + 3, crb = 4 * w + 8;
      const size_t plane = size_t(prb) * (kRows - 1) + w, span = (plane + 63) & ~size_t(63);
      const size_t chunky = size_t(crb) * (kRows - 1) + 4 * size_t(w), chunkySpan = (chunky + 63) & ~size_t(63);
      Compare<MemoryForms>(
          forms, kMemoryPlain, 4 * span + chunky, "streamed interleave4to4 " + where,
          [&](const MemoryForms& f, uint8_t* p) {
            f.interleave4to4(p, p + span, p + 2 * span, p + 3 * span, p + 4 * span, kRows, w, prb, crb);
          },
          at);
      Compare<MemoryForms>(
          forms, kMemoryPlain, chunkySpan + 3 * span + plane, "streamed deInterleave4to4 " + where,
          [&](const MemoryForms& f, uint8_t* p) {
            uint8_t* planes = p + chunkySpan;
            f.deInterleave4to4(p, planes, planes + span, planes + 2 * span, planes + 3 * span, kRows, w, crb,
                               prb);
          },
          at);
      Compare<MemoryForms>(
          forms, kMemoryPlain, chunkySpan + 2 * span + plane, "streamed deInterleave4to3 " + where,
          [&](const MemoryForms& f, uint8_t* p) {
            uint8_t* planes = p + chunkySpan;
            f.deInterleave4to3(p, planes, planes + span, planes + 2 * span, kRows, w, crb, prb);
          },
          at);
    }
}

TEST(KernelsVectorFormsTest, Decimation) {
  const auto forms = ResampleFormsToTest();
  for (int w = 1; w <= 67; ++w) {
    for (int maxCount : {5, 300}) {
      std::vector<int32_t> counts(kRows);
      int total = 0;
      for (int32_t& c : counts) total += c = 1 + static_cast<int32_t>(Rng()() % maxCount);
      counts[1] = maxCount == 5 ? 0 : counts[1];  // a skipped output row
      total = counts[0] + counts[1] + counts[2];
      const int rb = w + (w % 2 == 0);
      // In place, output rows lie over the source rows: the buffer holds both.
      const size_t size = size_t(rb) * (std::max(total, kRows) - 1) + w;
      const std::string what = "decimateV width " + std::to_string(w) + " up to " + std::to_string(maxCount);
      Compare<ResampleForms>(forms, kResamplePlain, size, what + " in place", [&](const ResampleForms& f, uint8_t* p) {
        f.decimateV(p, p, kRows, w, counts.data(), rb, rb);
      });
    }
    // Horizontal: counts over a row of exactly their sum, in place and to
    // rows of their own: counts up to 11 with zeros, 1..8 (the vector
    // forms' range), 1..8 with a zero now and then, and mostly ones with
    // zeros, where in place outputs read the places of earlier ones.
    for (int kind = 0; kind < 4; ++kind) {
      std::vector<int32_t> counts(w);
      int total = 0;
      for (int32_t& c : counts) {
        c = static_cast<int32_t>(kind == 0 ? Rng()() % 12 : 1 + Rng()() % 8);
        if (kind == 2 && Rng()() % 16 == 0) c = 0;
        if (kind == 3) c = Rng()() % 8 == 0 ? 0 : Rng()() % 8 == 0 ? 2 : 1;
        total += c;
      }
      if (total == 0) total += counts[0] = 1;
      const int length = std::max(total, w), rb = length | 1;
      const std::string what = " width " + std::to_string(w) + " counts " + std::to_string(kind);
      Compare<ResampleForms>(forms, kResamplePlain, size_t(rb) * (kRows - 1) + length, "decimateH in place" + what,
                             [&](const ResampleForms& f, uint8_t* p) {
                               f.decimateH(p, p, kRows, w, counts.data(), rb, rb);
                             });
      const size_t srcSize = size_t(rb) * (kRows - 1) + total, dstSize = size_t(w + 2) * (kRows - 1) + w;
      Compare<ResampleForms>(forms, kResamplePlain, srcSize + dstSize, "decimateH" + what,
                             [&](const ResampleForms& f, uint8_t* p) {
                               f.decimateH(p, p + srcSize, kRows, w, counts.data(), rb, w + 2);
                             });
    }
  }
}

TEST(KernelsVectorFormsTest, WeightedResampling) {
  const auto forms = ResampleFormsToTest();
  // Taps 20 stands for 2 taps of linear weights adding up to 1.0, among them
  // the ends of the range where a vector form blends with a 16-bit multiply.
  for (int tapsCase : {0, 1, 2, 20, 3, 4, 6, 8}) {
    const int taps = tapsCase == 20 ? 2 : tapsCase;
    // Weight rows of 4 phases, exactly sized, random weights with sums near 1.0.
    std::vector<int16_t> weights(std::max(1, 4 * taps));
    for (int16_t& x : weights) x = static_cast<int16_t>(int(Rng()() % 24000) - 4000);
    const int before = taps == 0 ? -1 : taps / 2 - 1;   // samples read before a start
    const int after = taps == 0 ? 1 : taps - taps / 2;  // and from it on
    for (int w = 1; w <= 67; ++w) {
      const std::string at = "taps " + std::to_string(tapsCase) + " width " + std::to_string(w);
      std::vector<uint8_t> phases(std::max(w, kRows));  // per output column, or per output row
      for (uint8_t& p : phases) p = static_cast<uint8_t>(Rng()() % 4);
      if (tapsCase == 20) {
        static const int16_t kSecond[] = {0, 1, 300, 8192, 16383, -5, -16383, 16384};
        for (int p = 0; p < 4; ++p) {
          weights[2 * p + 1] = kSecond[Rng()() % 8];
          weights[2 * p] = static_cast<int16_t>(16384 - weights[2 * p + 1]);
        }
      }

      // Vertical: output rows from a column of source rows (the last one read
      // at most), after the destination rows.
      const int sourceRows = 9 + taps;
      std::vector<int32_t> vStarts(kRows);
      for (int32_t& s : vStarts) s = before + static_cast<int32_t>(Rng()() % (sourceRows - before - after));
      vStarts[0] = sourceRows - 1 - after;
      const int srb = w + (w % 2 == 0), drb = srb + 2;
      const size_t src = size_t(srb) * (sourceRows - 1) + w, dst = size_t(drb) * (kRows - 1) + w;
      Compare<ResampleForms>(forms, kResamplePlain, dst + src, "resampleV " + at, [&](const ResampleForms& f, uint8_t* p) {
        f.resampleV(p + dst, p, kRows, w, vStarts.data(), phases.data(), srb, drb, static_cast<int16_t>(taps),
                    weights.data());
      });

      // Horizontal: each set of starts over a row that ends at the last sample read.
      // The destination rows come first, so a read past the source shows.
      auto horizontal = [&](const std::vector<int32_t>& starts, const std::string& what) {
        const int32_t end = *std::max_element(starts.begin(), starts.end()) + after + 1;  // one past the last read
        const int hrb = end | 1;
        const size_t hsrc = size_t(hrb) * (kRows - 1) + end, hdst = size_t(w + 1) * (kRows - 1) + w;
        Compare<ResampleForms>(forms, kResamplePlain, hdst + hsrc, what + at, [&](const ResampleForms& f, uint8_t* p) {
          f.resampleH(p + hdst, p, kRows, w, starts.data(), phases.data(), hrb, w + 1, static_cast<int16_t>(taps),
                      weights.data());
        });
      };
      const int length = 2 * w + taps + 3;
      std::vector<int32_t> hStarts(w);
      for (int32_t& s : hStarts) s = before + static_cast<int32_t>(Rng()() % (length - before - after + 1));
      std::sort(hStarts.begin(), hStarts.end());
      horizontal(hStarts, "resampleH sorted ");
      const int32_t span = hStarts.back() - before;
      // Evenly spaced starts, as a resize makes them: reducing by about 2 and
      // by 4, and enlarging by 1.5.
      for (int j = 0; j < w; ++j) hStarts[j] = before + j * span / w;
      horizontal(hStarts, "resampleH even ");
      for (int j = 0; j < w; ++j) hStarts[j] = before + 4 * j + (j % 3 == 0);
      horizontal(hStarts, "resampleH reducing ");
      for (int j = 0; j < w; ++j) hStarts[j] = before + 2 * j / 3;
      horizontal(hStarts, "resampleH enlarging ");
      // Unsorted starts too.
      std::shuffle(hStarts.begin(), hStarts.end(), Rng());
      horizontal(hStarts, "resampleH unsorted ");
    }
  }
}

// Horizontal resampling over many rows, as a resize's bands give it: whole
// and partial blocks of rows and columns, wide kernels, reads starting past
// the row's first sample, and a destination that lies over the source.
TEST(KernelsVectorFormsTest, WeightedResamplingOfBands) {
  const auto forms = ResampleFormsToTest();
  for (int taps : {3, 4, 6, 18}) {
    std::vector<int16_t> weights(128 * taps);
    for (int16_t& x : weights) x = static_cast<int16_t>(int(Rng()() % 24000) - 4000);
    for (int rows : {1, 16, 33, 70}) {
      for (int w : {1, 15, 16, 17, 47}) {
        const std::string at = "taps " + std::to_string(taps) + " rows " + std::to_string(rows) + " width " +
                               std::to_string(w);
        std::vector<uint8_t> phases(w);
        for (uint8_t& p : phases) p = static_cast<uint8_t>(Rng()() % 128);
        std::vector<int32_t> starts(w);
        const int before = taps / 2 - 1 + 5;  // some samples no output reads
        for (int j = 0; j < w; ++j) starts[j] = before + 3 * j + int(Rng()() % 3);
        const int32_t end = *std::max_element(starts.begin(), starts.end()) + taps - taps / 2 + 1;
        const int srb = end + 3, drb = w + 2;
        const size_t src = size_t(srb) * (rows - 1) + end, dst = size_t(drb) * (rows - 1) + w;
        Compare<ResampleForms>(forms, kResamplePlain, dst + src, "bands " + at, [&](const ResampleForms& f, uint8_t* p) {
          f.resampleH(p + dst, p, rows, w, starts.data(), phases.data(), srb, drb, static_cast<int16_t>(taps),
                      weights.data());
        });
        // In place: each output row over its own source row.
        Compare<ResampleForms>(forms, kResamplePlain, src, "in place " + at, [&](const ResampleForms& f, uint8_t* p) {
          f.resampleH(p, p, rows, w, starts.data(), phases.data(), srb, srb, static_cast<int16_t>(taps),
                      weights.data());
        });
      }
    }
  }
}

}  // namespace
