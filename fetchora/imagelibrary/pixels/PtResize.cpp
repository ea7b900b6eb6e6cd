// Resize engine: tables, the separable passes, sampling, flips and interleaving.
#include "fetchora/imagelibrary/pixels/PtResize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "formats/kernels/memory/BNMemory.h"
#include "formats/kernels/resample/BNResample.h"
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/ptplatform/public/includes/PtMutex.h"
#include "fetchora/shellbase/PtImagingStatics.h"


// Tables -------------------------------------------------------------------------------

namespace {

// Resizes planar pixel buffers one axis at a time, and flips, transposes or interleaves them. A
// TResizeTable first describes an axis: nearest positions, decimation runs, interpolation
// positions with 1/32 fractions, or runs followed by interpolation. VQResizeArray makes the tables
// and picks the order of axes, with a middle buffer between the two passes. ResizeVertical and
// ResizeHorizontal send nearest tables to ResizeSample and the others to Pass, which feeds the
// kernel suites channel by channel. Unsuitable buffers make the resize calls return with the
// destination untouched, while bad counts, and a bad_alloc caught in VQResizeArray, surface as
// PtExMemory.
[[noreturn]] void ThrowOutOfMemory() {
  throw PtExMemory(reinterpret_cast<const unsigned short*>(u"out of memory"), PT_WHERE, nullptr);
}

// Decimation runs of sourceCount samples into `count` intermediate samples.
void MakeRuns(TResizeTable& t, int32_t count, double s0, double s1) {
  // Make reads intermediateCount back after this call, as the line length its interpolation
  // positions refer to.
  t.intermediateCount = count;
  t.decimationStep = 1;
  t.decimationSourceCount = t.sourceCount;
  t.decimationCount = count;
  t.runs.assign(static_cast<size_t>(count), 0);
  std::vector<int32_t> boundary(static_cast<size_t>(count) + 1);
  bool empty = false;
  for (int32_t k = 0; k <= count; ++k) {
    const double x = k * (s1 - s0) / count + s0;
    // With 10 source samples, count 4 and the range 0 to 10, the boundaries are 0, 2, 5, 7, 10 and
    // the runs 2, 3, 2, 3.
    boundary[k] = Pin32(0, static_cast<int32_t>(std::floor(x)), t.sourceCount);
    if (k > 0 && boundary[k] == boundary[k - 1])
      empty = true;
  }
  // A run of no samples would leave an output with nothing to be made from. The even split gives
  // each run at least one sample as long as count is not above sourceCount, which Make sees to.
  // The product is taken in 64 bits so that it cannot overflow.
  if (empty) {
    for (int32_t j = 0; j <= count; ++j)
      boundary[j] = static_cast<int32_t>(static_cast<int64_t>(j) * t.sourceCount / count);
  }
  for (int32_t k = 1; k <= count; ++k)
    t.runs[k - 1] = boundary[k] - boundary[k - 1];
}

} // namespace

// Chooses how one axis is resized and fills the matching table. The caller owns the result.
// Interpolation 0 means nearest, 1 linear and any other value cubic.
TResizeTable* TResizeTable::Make(int32_t sourceCount, int32_t destCount, double s0, double s1, double d0, double d1,
                                 int32_t interpolation) {
  if (destCount >= 32768)
    ThrowOutOfMemory();
  if (sourceCount <= 0 || destCount <= 0)
    ThrowOutOfMemory();
  // Held in a unique_ptr until the end, so the table is freed if one of the vectors cannot be
  // allocated.
  auto t = std::make_unique<TResizeTable>();
  t->sourceCount = sourceCount;
  t->destCount = destCount;
  t->intermediateCount = sourceCount;
  t->decimationSourceCount = sourceCount;
  t->decimationCount = sourceCount;
  // An axis whose count and scale stay the same is treated as nearest, whatever interpolation was
  // asked for, so its samples are copied and not filtered.
  const bool needed = sourceCount != destCount || std::fabs((s1 - s0) - (d1 - d0)) > 1e-6;
  t->positions.assign(static_cast<size_t>(destCount), 0);
  t->fractions.assign(static_cast<size_t>(destCount), 0);

  if (sourceCount == 1 || !needed || interpolation == 0) {
    t->kind = 0;
    for (int32_t i = 0; i < destCount; ++i) {
      // Centres are mapped to centres in steps of 1/32, and ties go up: 4 samples to 2 give x =
      // 0.5 and 2.5, which become positions 1 and 3. The pin keeps positions inside the line, so
      // sampling needs no border.
      const double x = (i + 0.5) * (s1 - s0) / (d1 - d0) + s0 - 0.5;
      t->positions[i] = Pin32(0, (Round32(32 * x) + 16) >> 5, sourceCount - 1);
    }
    return t.release();
  }

  t->kind = interpolation == 1 ? 1 : 2;
  // Cubic decimates to twice the destination and leaves the last halving to the kernel; linear
  // decimates straight to the destination size. From 1000 to 100, linear makes 100 runs and is
  // done, while cubic makes 200 runs and then interpolates 200 to 100.
  const int32_t target = t->kind == 2 ? destCount * 2 : destCount;
  // A single output takes the whole line as one run, with no interpolation after it.
  if (destCount == 1) {
    MakeRuns(*t, 1, s0, s1);
    t->decimateFirst = 1;
    t->interpolate = 0;
  } else if (static_cast<int64_t>(destCount) * 2 < sourceCount && target < sourceCount) {
    t->decimateFirst = 1;
    if (t->kind == 1) {
      MakeRuns(*t, destCount, s0, s1);
      t->interpolate = 0;
    } else {
      MakeRuns(*t, target, s0, s1);
      t->interpolate = 1;
    }
  } else {
    // Enlargements and reductions to half or more interpolate directly from the source samples.
    t->interpolate = 1;
  }
  if (t->interpolate != 0) {
    // This is the length after any decimation, so the positions index the intermediate samples,
    // not the source.
    const int32_t n = t->intermediateCount;
    for (int32_t i = 0; i < destCount; ++i) {
      const double x = (i + 0.5) * n / destCount;
      // The pinned value is in 1/32 sample: its upper bits are the position, its low 5 bits the
      // fraction. From 4 samples to 8, output 0 gives -8, pinned to 0; output 3 gives 40, so
      // position 1 and fraction 8; output 7 gives 104, pinned to 96, so position 3 and fraction 0.
      const int32_t g = Pin32(0, Round32(32 * (x - 0.5)), 32 * (n - 1));
      t->positions[i] = g >> 5;
      t->fractions[i] = static_cast<uint8_t>(g & 31);
    }
    if (t->kind == 1) {
      t->kernel = &gLinearKernal;
    } else {
      // The kernel follows the reduction that is left to do. From 1000 to 800 the ratio is 0.8,
      // which picks gCubic2Kernal; after cubic decimation it is 0.5, which picks gCubic5Kernal.
      const double r = static_cast<double>(destCount) / n;
      t->kernel = r >= 0.917   ? &gCubic1Kernal
                  : r >= 0.771 ? &gCubic2Kernal
                  : r >= 0.648 ? &gCubic3Kernal
                  : r >= 0.545 ? &gCubic4Kernal
                               : &gCubic5Kernal;
    }
  }
  return t.release();
}

// Takes whole-sample ranges and derives both counts from them. The caller owns the table.
TResizeTable* MakeResizeTableUsingInterpolation(int32_t sourceStart, int32_t sourceEnd, int32_t destStart,
                                                int32_t destEnd, int32_t interpolation) {
  return TResizeTable::Make(sourceEnd - sourceStart, destEnd - destStart, sourceStart, sourceEnd, destStart, destEnd,
                            interpolation);
}

// Passes ---------------------------------------------------------------------------------
//
// The inner loops are the pixel kernels' resampling and memory suites,
// called through their tables (the fastest forms this processor runs). A
// kernel reads the samples its taps cover straight from the source; the few
// outputs whose taps reach past either end of a line read a small copy of
// those lines instead, with four border samples each side that repeat the
// end samples (edge -1) or hold the edge value.

namespace {

// With positions inside the line, taps reach at most half the tap count past its end, so 4 covers
// kernels of up to 8 taps. A wider kernel needs a larger border.
constexpr int kBorder = 4;

using ResampleProc = decltype(&RefBNResampleH);
using DecimateProc = decltype(&RefBNDecimateH);
using SampleProc = decltype(&RefBNSampleRect);

struct AxisKernels {
  ResampleProc resample;
  DecimateProc decimate;
};

// A depth other than 16 gets the 8-bit kernels, so callers must have ruled out other depths with
// Usable.
AxisKernels KernelsFor(int32_t bits, bool vertical) {
  const bool deep = bits == 16;
  const int resample = vertical ? (deep ? kBNResampleVDeep : kBNResampleV) : (deep ? kBNResampleHDeep : kBNResampleH);
  const int decimate = vertical ? (deep ? kBNDecimateVDeep : kBNDecimateV) : (deep ? kBNDecimateHDeep : kBNDecimateH);
  return {BNSlot<ResampleProc>(BNResample, resample), BNSlot<DecimateProc>(BNResample, decimate)};
}

// Row bytes of a work plane of `samples` samples: padded to 4 bytes.
int32_t WorkRowBytes(int64_t samples, int32_t bytes) {
  // Five 16-bit samples take 10 bytes and are padded to 12.
  const int64_t rowBytes = (samples * bytes + 3) & ~int64_t(3);
  // VQResizeArray turns this into PtExMemory; a direct caller of the one-axis functions sees
  // bad_alloc itself.
  if (rowBytes > INT32_MAX)
    throw std::bad_alloc();
  return static_cast<int32_t>(rowBytes);
}

// The samples of one channel: its first row and the distance between rows.
struct Plane {
  // A borrowed pointer into a pixel buffer or a work vector, which must outlive it.
  const uint8_t* base;
  int32_t rowBytes;
};

// Interpolates the n samples of each line into t.destCount outputs.
class Interpolation {
public:
  // n is the length of the line being read: the intermediate count after decimation, otherwise the
  // source count. The table must have a kernel, which Make sets only for tables that interpolate.
  Interpolation(const TResizeTable& t, int32_t n, int32_t bytes, int32_t edge, bool vertical)
      : mTable(t), mN(n), mBytes(bytes), mEdge(edge), mVertical(vertical),
        mKernels(KernelsFor(bytes * 8, vertical)), mTaps(t.kernel->taps) {
    // Outputs [mInFirst, mInEnd) read only samples inside the line.
    const int32_t count = t.destCount;
    // Positions never decrease, so the outputs that need a border form one group at the start and
    // one at the end. With 4 taps and n = 10, positions 1 to 7 are inside, while position 0 reads
    // from -1 and position 8 reads up to 10. On a very short line the inside range can be empty.
    mInFirst = 0;
    while (mInFirst < count && Low(mInFirst) < 0)
      ++mInFirst;
    mInEnd = mInFirst;
    while (mInEnd < count && High(mInEnd) <= n - 1)
      ++mInEnd;
  }

  // `across` lines: destination columns for a vertical pass, rows for a
  // horizontal one.
  void run(const Plane& source, int32_t across, uint8_t* destination, int32_t destinationRowBytes) const {
    // The three ranges do not overlap and together cover the outputs once.
    const int32_t count = mTable.destCount;
    if (mInEnd > mInFirst)
      call(source.base, source.rowBytes, across, mTable.positions.data() + mInFirst, mInFirst, mInEnd - mInFirst,
           destination, destinationRowBytes);
    if (mInFirst > 0)
      padded(source, across, 0, mInFirst, destination, destinationRowBytes);
    if (mInEnd < count)
      padded(source, across, mInEnd, count, destination, destinationRowBytes);
  }

private:
  // With 4 taps, position p reads samples p - 1 to p + 2.
  int32_t Low(int32_t j) const { return mTable.positions[j] - mTaps / 2 + 1; }
  int32_t High(int32_t j) const { return mTable.positions[j] + mTaps / 2; }

  // starts already begins at output `first`, while the phases and the destination are moved on to
  // it here. Outputs are rows in a vertical pass and columns in a horizontal one, which is why the
  // two counts change places.
  void call(const uint8_t* source, int32_t sourceRowBytes, int32_t across, const int32_t* starts, int32_t first,
            int32_t outputs, uint8_t* destination, int32_t destinationRowBytes) const {
    const uint8_t* phases = mTable.fractions.data() + first;
    const int16_t* weights = mTable.kernel->weights;
    if (mVertical)
      mKernels.resample(source, destination + static_cast<int64_t>(first) * destinationRowBytes, outputs, across,
                        starts, phases, sourceRowBytes, destinationRowBytes, static_cast<int16_t>(mTaps), weights);
    else
      mKernels.resample(source, destination + static_cast<int64_t>(first) * mBytes, across, outputs, starts, phases,
                        sourceRowBytes, destinationRowBytes, static_cast<int16_t>(mTaps), weights);
  }

  // Outputs [first, end) from a copy of the samples they read, bordered.
  void padded(const Plane& source, int32_t across, int32_t first, int32_t end, uint8_t* destination,
              int32_t destinationRowBytes) const {
    // As positions never decrease, the first output sets the lowest sample needed and the last one
    // the highest. Two outputs at position 0 with 4 taps give low = -1, high = 2 and span = 4, and
    // both starts become 1.
    const int32_t low = std::max(Low(first), -kBorder);
    const int32_t high = std::min(High(end - 1), mN - 1 + kBorder);
    const int32_t span = high - low + 1;
    std::vector<int32_t> starts(static_cast<size_t>(end - first));
    for (int32_t j = first; j < end; ++j)
      starts[j - first] = mTable.positions[j] - low;
    // A sample index of the line, or -1 for the edge value.
    auto from = [&](int32_t i) {
      // For n = 10 and edge -1, index -1 reads sample 0 and index 11 reads sample 9.
      if (i >= 0 && i < mN)
        return i;
      return mEdge < 0 ? Pin32(0, i, mN - 1) : -1;
    };
    if (mVertical) {
      // A vertical pass copies whole rows, one for each sample position in the span.
      const int32_t rowBytes = WorkRowBytes(across, mBytes);
      std::vector<uint8_t> work(static_cast<size_t>(span) * rowBytes);
      for (int32_t r = 0; r < span; ++r) {
        uint8_t* row = work.data() + static_cast<int64_t>(r) * rowBytes;
        const int32_t i = from(low + r);
        if (i >= 0)
          std::memcpy(row, source.base + static_cast<int64_t>(i) * source.rowBytes,
                      static_cast<size_t>(across) * mBytes);
        else
          Fill(row, across);
      }
      call(work.data(), rowBytes, across, starts.data(), first, end - first, destination, destinationRowBytes);
    } else {
      // A horizontal pass copies just the span from each row, so the work rows are short even when
      // the image is wide.
      const int32_t rowBytes = WorkRowBytes(span, mBytes);
      std::vector<uint8_t> work(static_cast<size_t>(across) * rowBytes);
      for (int32_t y = 0; y < across; ++y) {
        const uint8_t* line = source.base + static_cast<int64_t>(y) * source.rowBytes;
        uint8_t* row = work.data() + static_cast<int64_t>(y) * rowBytes;
        for (int32_t x = 0; x < span; ++x) {
          const int32_t i = from(low + x);
          if (i >= 0)
            std::memcpy(row + x * mBytes, line + static_cast<int64_t>(i) * mBytes, static_cast<size_t>(mBytes));
          else
            Fill(row + x * mBytes, 1);
        }
      }
      call(work.data(), rowBytes, across, starts.data(), first, end - first, destination, destinationRowBytes);
    }
  }

  void Fill(uint8_t* at, int32_t samples) const {
    if (mBytes == 1) {
      std::memset(at, mEdge, static_cast<size_t>(samples));
    } else {
      // Copied bytewise, so the target need not be aligned as a uint16_t.
      const auto value = static_cast<uint16_t>(mEdge);
      for (int32_t k = 0; k < samples; ++k)
        std::memcpy(at + 2 * k, &value, 2);
    }
  }

  // Held by reference, so the table must outlive this object.
  const TResizeTable& mTable;
  int32_t mN, mBytes, mEdge;
  bool mVertical;
  AxisKernels mKernels;
  int32_t mTaps;
  int32_t mInFirst = 0, mInEnd = 0;
};

// The passes need planar data because they take each channel as a plane of adjacent samples.
bool Usable(const PtPixelBuffer& b) {
  return !b.isEmpty() && b.isPlanar() && (b.bitsPerChannel() == 8 || b.bitsPerChannel() == 16);
}

// One pass along rows (horizontal) or columns (vertical) of every channel.
void Pass(const PtPixelBuffer& source, PtPixelBuffer& destination, const TResizeTable& t, int32_t edge,
          bool vertical) {
  const int32_t bits = source.bitsPerChannel();
  const int32_t bytes = bits / 8;
  const AxisKernels kernels = KernelsFor(bits, vertical);
  // Lines across the axis: destination columns for the vertical pass, rows
  // for the horizontal one (the other axis keeps its size).
  const int32_t across = vertical ? destination.width() : destination.height();
  // Channels the destination has beyond the source are left as they were.
  const int32_t channels = std::min(source.channels(), destination.channels());
  // One work plane serves the channels in turn, since each is interpolated before the next is
  // decimated.
  std::vector<uint8_t> middle; // decimated lines that are interpolated after
  int32_t middleRowBytes = 0;
  if (t.decimateFirst != 0 && t.interpolate != 0) {
    // A vertical pass keeps intermediateCount rows of `across` samples, a horizontal one the
    // reverse.
    middleRowBytes = WorkRowBytes(vertical ? across : t.intermediateCount, bytes);
    middle.resize(static_cast<size_t>(middleRowBytes) * (vertical ? t.intermediateCount : across));
  }
  std::unique_ptr<Interpolation> interpolation;
  // Built once, because the split into inside and border outputs is the same for each channel. A
  // table that only decimates has had no kernel chosen, so no object is made for it.
  if (t.interpolate != 0)
    interpolation = std::make_unique<Interpolation>(t, t.decimateFirst != 0 ? t.intermediateCount : t.sourceCount,
                                                    bytes, edge, vertical);
  for (int32_t c = 0; c < channels; ++c) {
    Plane plane{source.getChannelPtr(c), source.rowBytes()};
    uint8_t* out = destination.getChannelPtr(c);
    if (t.decimateFirst != 0) {
      // Decimation writes straight to the destination when nothing follows it.
      uint8_t* into = t.interpolate != 0 ? middle.data() : out;
      const int32_t intoRowBytes = t.interpolate != 0 ? middleRowBytes : destination.rowBytes();
      if (vertical)
        kernels.decimate(plane.base, into, t.intermediateCount, across, t.runs.data(), plane.rowBytes, intoRowBytes);
      else
        kernels.decimate(plane.base, into, across, t.intermediateCount, t.runs.data(), plane.rowBytes, intoRowBytes);
      if (t.interpolate == 0)
        continue;
      // From here the interpolation reads the decimated lines in place of the source.
      plane = Plane{middle.data(), middleRowBytes};
    }
    interpolation->run(plane, across, out, destination.rowBytes());
  }
}

// Gathers 8-bit samples of one line at the columns of a table. Each block
// of 16 outputs whose columns lie within 16 bytes of the line is one
// unaligned load and one byte shuffle (SSSE3); the other outputs are read
// one by one.
class ColumnGather {
public:
  // Keeps the columns pointer, so the table must outlive this object. Columns must lie inside a
  // line of lineSamples samples. The shuffle plan depends on the columns alone and is reused for
  // each row.
  ColumnGather(const int32_t* columns, int32_t count, int32_t lineSamples)
      : mColumns(columns), mCount(count) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool shuffle = [] {
      __builtin_cpu_init();
      return __builtin_cpu_supports("ssse3") != 0;
    }();
    // A 16-byte load would run past a line shorter than 16 samples, and a 16-byte store past an
    // output shorter than that.
    if (!shuffle || lineSamples < kBlock || count < kBlock)
      return;
    // Blocks at 0, 16, ... and a last one that ends at `count`, overlapping
    // the one before.
    for (int32_t x = 0; x < count; x += kBlock) {
      // With count 40 the blocks start at 0, 16 and 24, so the last one ends exactly at 40.
      const int32_t at = std::min(x, count - kBlock);
      int32_t low = mColumns[at], high = low;
      for (int32_t k = 1; k < kBlock; ++k) {
        low = std::min(low, mColumns[at + k]);
        high = std::max(high, mColumns[at + k]);
      }
      // One load cannot reach columns this far apart. The outputs go to mSingles unless the
      // overlapping last block covers them.
      if (high - low >= kBlock)
        continue;
      Block b;
      b.to = at;
      // Moved back near the end of the line so the load stays inside it: with 100 samples and low
      // = 90 it starts at 84, and column 99 gets control 15.
      b.from = std::min(low, lineSamples - kBlock);
      // The indices stay within 0 to 15. An index with its top bit set would make the shuffle
      // write zero.
      for (int32_t k = 0; k < kBlock; ++k)
        b.control[k] = static_cast<uint8_t>(mColumns[at + k] - b.from);
      mBlocks.push_back(b);
    }
    // Outputs no block covers.
    std::vector<uint8_t> covered(static_cast<size_t>(count), 0);
    for (const Block& b : mBlocks)
      std::memset(covered.data() + b.to, 1, kBlock);
    for (int32_t x = 0; x < count; ++x)
      if (covered[x] == 0)
        mSingles.push_back(x);
#else
    (void)lineSamples;
#endif
    mDirect = !mBlocks.empty();
  }

  void run(const uint8_t* line, uint8_t* out) const {
    // Without blocks mSingles may be empty too, as after the early return above, so this path goes
    // through the columns themselves.
    if (!mDirect) {
      for (int32_t x = 0; x < mCount; ++x)
        out[x] = line[mColumns[x]];
      return;
    }
#if defined(__x86_64__) || defined(__i386__)
    Shuffle(line, out, mBlocks.data(), mBlocks.size());
#endif
    for (const int32_t x : mSingles)
      out[x] = line[mColumns[x]];
  }

private:
  static constexpr int32_t kBlock = 16;
  struct Block {
    int32_t from, to;
    alignas(16) uint8_t control[kBlock];
  };

#if defined(__x86_64__) || defined(__i386__)
  // Only this function is built for SSSE3. It is reached only when blocks exist, and they are made
  // only after the processor check.
  __attribute__((target("ssse3"))) static void Shuffle(const uint8_t* line, uint8_t* out, const Block* blocks,
                                                       size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const Block& b = blocks[i];
      const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + b.from));
      // An aligned load, which relies on the alignas(16) of control.
      const __m128i control = _mm_load_si128(reinterpret_cast<const __m128i*>(b.control));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b.to), _mm_shuffle_epi8(samples, control));
    }
  }
#endif

  const int32_t* mColumns;
  int32_t mCount;
  bool mDirect = false;
  std::vector<Block> mBlocks;
  std::vector<int32_t> mSingles;
};

// Equal counts and ranges give x = i, so position i is sample i.
std::unique_ptr<TResizeTable> Identity(int32_t count) {
  return std::unique_ptr<TResizeTable>(TResizeTable::Make(count, count, 0, count, 0, count, 0));
}

} // namespace

// Copies one source sample to each output at the rows and columns the tables name. It reads only
// positions, so tables of kind 0 are the ones meant for it.
void ResizeSample(const PtPixelBuffer& source, PtPixelBuffer& destination, const TResizeTable& horizontal,
                  const TResizeTable& vertical) {
  if (source.isEmpty() || destination.isEmpty() || !source.isPlanar() || !destination.isPlanar() ||
      source.bitsPerChannel() != destination.bitsPerChannel())
    return;
  const int32_t bits = source.bitsPerChannel();
  if (bits != 1 && bits != 8 && bits != 16)
    return;
  const int32_t w = destination.width(), h = destination.height();
  // A table shorter than the destination would be read past its end.
  if (static_cast<int32_t>(horizontal.positions.size()) < w || static_cast<int32_t>(vertical.positions.size()) < h)
    return;
  const int32_t channels = std::min(source.channels(), destination.channels());
  const int32_t* rowsAt = vertical.positions.data();
  const int32_t* columnsAt = horizontal.positions.data();
  if (bits != 8) {
    for (int32_t c = 0; c < channels; ++c) {
      if (bits == 1)
        BNSlot<decltype(&RefBNSampleBitRect)>(BNResample, kBNSampleBitRect)(
            source.getChannelPtr(c), destination.getChannelPtr(c), h, w, 0, 0, 0, 0, rowsAt, columnsAt,
            source.rowBytes(), destination.rowBytes());
      else
        BNSlot<SampleProc>(BNResample, kBNSampleRectDeep)(source.getChannelPtr(c), destination.getChannelPtr(c), h,
                                                          w, 0, 0, rowsAt, columnsAt, source.rowBytes(),
                                                          destination.rowBytes());
    }
    return;
  }
  // 8 bits: each new row gathers its samples through the column table, in
  // blocks of 16 outputs whose source columns lie within 16 bytes (one
  // load and one byte shuffle each) where the processor has the shuffle,
  // else one sample at a time; a row that repeats its source row is copied
  // from the row above.
  const ColumnGather gather(columnsAt, w, source.width());
  // Row distances are 64-bit so that the products with row numbers below do not overflow.
  const int64_t fromRow = source.rowBytes(), toRow = destination.rowBytes();
  for (int32_t c = 0; c < channels; ++c) {
    const uint8_t* from = source.getChannelPtr(c);
    uint8_t* to = destination.getChannelPtr(c);
    for (int32_t y = 0; y < h; ++y) {
      uint8_t* row = to + y * toRow;
      // When 2 rows become 4, the row positions are 0, 0, 1, 1, so rows 1 and 3 are copies.
      // Copying w bytes is enough at 8 bits.
      if (y > 0 && rowsAt[y] == rowsAt[y - 1])
        std::memcpy(row, row - toRow, static_cast<size_t>(w));
      else
        gather.run(from + rowsAt[y] * fromRow, row);
    }
  }
}

// Changes the height only; both buffers must have the same width. An edge of -1 repeats the end
// samples, and other values are used as the samples outside the image.
void ResizeVertical(const PtPixelBuffer& source, PtPixelBuffer& destination, const TResizeTable& table,
                    int32_t edge) {
  if (table.kind == 0) {
    if (!destination.isEmpty())
      ResizeSample(source, destination, *Identity(destination.width()), table);
    return;
  }
  // Returns without a sign of failure, and the destination keeps its contents.
  if (!Usable(source) || !Usable(destination) || source.bitsPerChannel() != destination.bitsPerChannel())
    return;
  Pass(source, destination, table, edge, true);
}

// Changes the width only; both buffers must have the same height.
void ResizeHorizontal(const PtPixelBuffer& source, PtPixelBuffer& destination, const TResizeTable& table,
                      int32_t edge) {
  if (table.kind == 0) {
    if (!destination.isEmpty())
      ResizeSample(source, destination, table, *Identity(destination.height()));
    return;
  }
  if (!Usable(source) || !Usable(destination) || source.bitsPerChannel() != destination.bitsPerChannel())
    return;
  Pass(source, destination, table, edge, false);
}

void VQResizeArray(const PtPixelBuffer& source, PtPixelBuffer& destination, int32_t interpolation, int32_t edge) {
  if (source.isEmpty() || destination.isEmpty())
    return;
  // The interpolating kernels take 8 or 16 bits, so 1-bit images are sampled.
  if (source.bitsPerChannel() == 1)
    interpolation = 0;
  const int32_t sw = source.width(), sh = source.height();
  const int32_t dw = destination.width(), dh = destination.height();
  // The destination handle now shares the source's pixels and its own memory is let go, so a later
  // write through either handle shows in both.
  if (sw == dw && sh == dh) {
    destination = source;
    return;
  }
  try {
    if (sw == dw) {
      std::unique_ptr<TResizeTable> v(MakeResizeTableUsingInterpolation(0, sh, 0, dh, interpolation));
      ResizeVertical(source, destination, *v, edge);
      return;
    }
    if (sh == dh) {
      std::unique_ptr<TResizeTable> h(MakeResizeTableUsingInterpolation(0, sw, 0, dw, interpolation));
      ResizeHorizontal(source, destination, *h, edge);
      return;
    }
    std::unique_ptr<TResizeTable> h(MakeResizeTableUsingInterpolation(0, sw, 0, dw, interpolation));
    std::unique_ptr<TResizeTable> v(MakeResizeTableUsingInterpolation(0, sh, 0, dh, interpolation));
    // Sampling handles both axes at once and needs no middle buffer. If just one axis is nearest,
    // as with a source one sample wide, the two passes below still run.
    if (h->kind == 0 && v->kind == 0) {
      ResizeSample(source, destination, *h, *v);
      return;
    }
    PtPixelBuffer middle;
    // Compares the sizes of the two possible middle images and takes the smaller. From 1000 x 1000
    // to 500 wide and 100 high, vertical first needs 100000 samples and horizontal first 500000,
    // so vertical goes first.
    const bool verticalFirst = std::llabs(int64_t(sw) * dh) < std::llabs(int64_t(sh) * dw);
    if (verticalFirst)
      middle.initPlanar(source.colorSpace(), sw, dh, source.channels(), source.bitsPerChannel());
    else
      middle.initPlanar(source.colorSpace(), dw, sh, source.channels(), source.bitsPerChannel());
    // When the middle buffer cannot be made, the destination is left unchanged and nothing is
    // thrown.
    if (middle.isEmpty())
      return;
    if (verticalFirst) {
      ResizeVertical(source, middle, *v, edge);
      ResizeHorizontal(middle, destination, *h, edge);
    } else {
      ResizeHorizontal(source, middle, *h, edge);
      ResizeVertical(middle, destination, *v, edge);
    }
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  }
}

void ResamplePixelBuffer(const PtPixelBuffer& source, PtPixelBuffer& destination, int32_t mode) {
  // The lock is held for the whole resize, so calls through this function run one at a time.
  PtMutexLocker lock(g_bottleneckMutex);
  VQResizeArray(source, destination, mode, -1);
}

// Flips and interleaving ----------------------------------------------------------------------

void FlipArray(const PtPixelBuffer& source, PtPixelBuffer& destination, bool mirrorX, bool mirrorY, bool transpose) {
  // With nothing to do the pixels are shared, not copied.
  if (!mirrorX && !mirrorY && !transpose) {
    destination = source;
    return;
  }
  if (!Usable(source)) {
    destination.reset();
    return;
  }
  const int32_t w = source.width(), h = source.height();
  // The destination's memory is replaced here while the source is still to be read, so the two
  // must be different handles. They may share pixels, as the source handle keeps those alive.
  destination.initPlanar(source.colorSpace(), transpose ? h : w, transpose ? w : h, source.channels(),
                         source.bitsPerChannel());
  if (destination.isEmpty())
    return;
  // Steps in samples: the kernels count 8-bit steps in bytes and 16-bit ones
  // in 16-bit units.
  const bool deep = source.bitsPerChannel() == 16;
  const int32_t bytes = deep ? 2 : 1;
  const int32_t sourceRow = source.rowBytes() / bytes;
  const int32_t columnStep = mirrorX ? -1 : 1;
  const int32_t rowStep = mirrorY ? -sourceRow : sourceRow;
  // The walk begins at the source sample that lands at the destination's top left: the last column
  // for mirrorX, the last row for mirrorY. The mirrors apply to source axes, before the transpose.
  const int64_t startOffset = (mirrorX ? int64_t(w) - 1 : 0) + (mirrorY ? (int64_t(h) - 1) * sourceRow : 0);
  const auto move = BNSlot<decltype(&RefBNStepMoveRect)>(BNMemory, deep ? kBNStepMoveRectDeep : kBNStepMoveRect);
  // For a source 4 wide and 3 high with 4-byte rows, mirrorX and transpose start at offset 3, step
  // -1 per destination row and +4 per destination column, so the first destination row is the last
  // source column read downwards. Offsets count samples, hence the factor `bytes`.
  for (int32_t c = 0; c < source.channels(); ++c)
    move(source.getChannelPtr(c) + startOffset * bytes, destination.getChannelPtr(c), destination.height(),
         destination.width(), transpose ? columnStep : rowStep, destination.rowBytes() / bytes,
         transpose ? rowStep : columnStep, 1);
}

// Merges four 8-bit planes into pixels of 4 bytes, in channel order. The destination must already
// be allocated as chunky with the same size, since this function does not create it.
void Interleave4to4PixelBuffer(const PtPixelBuffer& source, PtPixelBuffer& destination) {
  if (source.isEmpty() || destination.isEmpty() || !source.isPlanar() || destination.isPlanar() ||
      source.channels() != 4 || destination.channels() != 4 || source.bitsPerChannel() != 8 ||
      destination.bitsPerChannel() != 8 || source.width() != destination.width() ||
      source.height() != destination.height())
    return;
  BNSlot<decltype(&RefBNInterleave4to4)>(BNMemory, kBNInterleave4to4)(
      source.getChannelPtr(0), source.getChannelPtr(1), source.getChannelPtr(2), source.getChannelPtr(3),
      destination.getRowPtr(0), source.height(), source.width(), source.rowBytes(), destination.rowBytes());
}
