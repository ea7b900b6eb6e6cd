// JPEGSequential.cpp - the sequential decoding roads: streaming by bands and chunks, and whole-image buffering.
#include "formats/jpeg/source/JPEGDecoder.h"
#include "formats/jpeg/source/JPEGEntropy.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace DexJPEG::Impl {

namespace {

// Chunks of a band are at most this many pixels across, so that one chunk's
// planes stay in cache and chunks can be finished in parallel.
constexpr uint32_t kChunkPixels = 1536;
// 1536 divides evenly by 8, 16, 24 and 32, so a chunk is a whole number of MCUs for horizontal
// factors 1 to 4. The 192 blocks also serve as the row stride of a DC plane, whatever the
// component's sampling.
constexpr uint32_t kChunkBlocks = kChunkPixels / 8;
// Upper bound on work items per band, and so on the slices cut from the stream buffers.
constexpr uint32_t kMaxThreads = 64;

// Coefficients kept per block by the streaming road: one pixel per block
// needs only the DC one.
inline uint32_t BlockSize(int32_t flags) { return (flags & kDecodeReduced) ? 1 : 64; }

}  // namespace

// One unit of work of the streaming road: the inverse DCT, up-sampling and
// colour output of one chunk, over its own slices of the work buffers.
struct JPEGThreadParams {
  JPEGDecoder* fDecoder;
  // These arrays are indexed by frame component, not by position in the scan. They point into the
  // decoder's fStreamBuffers and own nothing; a pointer stays null where the chosen output size
  // needs no such buffer.
  int32_t* fLastIndex[4];
  int16_t* fCoefficients[4];
  int16_t* fIDCTOut[4];
  int16_t* fExpanded[4];
  int16_t* fDCPlane[4];
  int32_t fFlags;
  // fX and fY are the chunk's top left corner in pixels of the full-size image; RunWorkItem
  // converts them to the scaled or one-pixel-per-block output.
  int32_t fX;
  int32_t fY;
  int32_t fMCUCount;
};

namespace {

// The work items of one band, in one block from the host.
class WorkItems {
 public:
  explicit WorkItems(uint32_t count) {
    // The items start as raw memory, so DecodeBand clears and fills each one before it is used.
    fItems = static_cast<JPEGThreadParams*>(HostAllocate(uint64_t(count) * sizeof(JPEGThreadParams), false));
  }
  // The destructor releases the block, so a copy would release it a second time.
  WorkItems(const WorkItems&) = delete;
  WorkItems& operator=(const WorkItems&) = delete;
  ~WorkItems() { HostRelease(fItems, false); }
  JPEGThreadParams& operator[](uint32_t i) { return fItems[i]; }

 private:
  JPEGThreadParams* fItems;
};

}  // namespace

// ---------------------------------------------------------------------------
// Output helpers

bool JPEGDecoder::BeginOutput(int32_t flags) {
  const bool reduced = flags & kDecodeReduced;
  // The host hears the height of an ordinary band and the output width before the first band. With
  // fMaxV 2 and a block side of 8 that is 16 rows, or 2 rows at one pixel per block. A host
  // without this callback counts as having agreed.
  if (fContent.begin &&
      !fContent.begin(fContent.user, reduced ? fMaxV : fMaxV * uint32_t(fBlockSide), reduced ? fGridWidth : OutWidth())) {
    fStatus = kDexJPEGErrCallbackRefused;
    return false;
  }
  return true;
}

// Asks the host where the next band goes and checks the answer. The row count travels in the low
// 16 bits and the width in the high 16: 16 rows of 1700 pixels become 0x06A40010. Without a
// pointers callback fBand stays as it was left by the band before.
bool JPEGDecoder::StartBand(uint32_t row, uint32_t rows, uint32_t width) {
  if (fContent.pointers && !fContent.pointers(fContent.user, row & 0xFFFF, (rows & 0xFFFF) | (width << 16), &fBand)) {
    fStatus = kDexJPEGErrCallbackRefused;
    return false;
  }
  // Every channel the colour space writes needs somewhere to go.
  if (fBand.channelCount < fOutChannels) {
    fStatus = kDexJPEGErrBadArgument;
    return false;
  }
  // WriteRows adds offsets to these pointers without testing them, so a null one has to be stopped
  // here.
  for (uint8_t i = 0; i < fOutChannels; ++i) {
    if (!fBand.channels[i]) {
      fStatus = kDexJPEGErrBadArgument;
      return false;
    }
  }
  return true;
}

// Hands a finished band back. A host with a rowsDone callback gets the band record itself;
// otherwise the channel pointers move down by the rows written, so that the next band lands below
// this one even when no pointers callback exists.
bool JPEGDecoder::FinishBand(uint32_t row, uint32_t rows, uint32_t width) {
  if (fContent.rowsDone) {
    if (!fContent.rowsDone(fContent.user, row & 0xFFFF, (rows & 0xFFFF) | (width << 16), &fBand)) {
      fStatus = kDexJPEGErrCallbackRefused;
      return false;
    }
  } else {
    for (uint8_t i = 0; i < fBand.channelCount && i < 4; ++i) {
      if (fBand.channels[i]) fBand.channels[i] += int64_t(rows) * fBand.rowStride;
    }
  }
  return true;
}

// Brings the component planes to output resolution and converts them row by row. Vertical
// repetition is done by reading a source row again, horizontal repetition by widening into
// expandRows or by a converter that takes half-width chroma. It changes no decoder state, so
// several chunks can run it at once on separate columns of one band.
void JPEGDecoder::WriteRows(RowConverter convert, const int16_t* const planes[4], const uint32_t strides[4],
                            const uint8_t hf[4], const uint8_t vf[4], int16_t* const expandRows[4], uint32_t rows,
                            uint32_t column, uint32_t width, uint32_t bandRow) const {
  if (!convert || width == 0) return;
  // Chroma at half horizontal resolution goes to the converter unexpanded.
  const bool halfChroma = fHalfChromaConverter && fComponentCount == 3 && hf[0] == 1 && hf[1] == 2 && hf[2] == 2;
  if (halfChroma) convert = fHalfChromaConverter;
  const int16_t* src[4] = {nullptr, nullptr, nullptr, nullptr};
  // Remembers which source row each widened buffer holds. With vf 2, output rows 0 and 1 both come
  // from source row 0, which is then widened once. UINT32_MAX matches no real row, so the first
  // use does the work.
  uint32_t expandedRow[4] = {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX};
  uint8_t* dst[4] = {nullptr, nullptr, nullptr, nullptr};
  for (uint32_t j = 0; j < rows; ++j) {
    for (int c = 0; c < fComponentCount; ++c) {
      const uint32_t sourceRow = j / vf[c];
      const int16_t* row = planes[c] + uint64_t(sourceRow) * strides[c];
      if (hf[c] == 1 || halfChroma) {
        src[c] = row;
      } else {
        if (expandedRow[c] != sourceRow) {
          // The sample count rounds up: a width of 35 at factor 2 takes 18 samples and fills 36.
          // The buffer must therefore have room beyond the width.
          ExpandRow(expandRows[c], row, (width + hf[c] - 1) / hf[c], hf[c]);
          expandedRow[c] = sourceRow;
        }
        src[c] = expandRows[c];
      }
    }
    for (uint8_t i = 0; i < fOutChannels; ++i) {
      dst[i] = fBand.channels[i] + int64_t(bandRow + j) * fBand.rowStride + int64_t(column) * fBand.pixelStride;
    }
    convert(src, width, dst, fBand.pixelStride, fFillByte);
  }
}

// The planes arrive already replicated to one sample per output pixel, so the repeat factors are
// all 1 and no widening buffers are needed.
void JPEGDecoder::OutputDC(uint32_t width, uint32_t rows, uint32_t rowStride, uint32_t gridColumn,
                           const int16_t* const planes[4]) const {
  static const uint8_t kOnes[4] = {1, 1, 1, 1};
  const uint32_t strides[4] = {rowStride, rowStride, rowStride, rowStride};
  int16_t* const noRows[4] = {nullptr, nullptr, nullptr, nullptr};
  WriteRows(fReducedConverter, planes, strides, kOnes, kOnes, noRows, rows, gridColumn, width, 0);
}

// ---------------------------------------------------------------------------
// Streaming road

void JPEGDecoder::AllocateStreamBuffers(int32_t flags, uint32_t threads) {
  // Every buffer is one allocation cut into equal slices, one per thread; DecodeBand finds slice i
  // at i times the per-item size.
  for (int c = 0; c < fComponentCount; ++c) {
    StreamBuffers& b = fStreamBuffers[c];
    const FrameComponent& fc = fComponents[c];
    // A chunk holds at most kChunkPixels across, and an image narrower than
    // that only as many MCUs as it has.
    const uint32_t mcuPixels = 8u * fMaxH;
    // For a 1700 pixel wide 4:2:0 image an MCU is 16 pixels across, so this is min(96, 107) = 96
    // MCUs. Luma then has 192 blocks across, and 384 per item with its two block rows.
    const uint32_t mcus = std::min(kChunkPixels / mcuPixels, (uint32_t(fWidth) + mcuPixels - 1) / mcuPixels);
    const uint32_t blocksAcross = std::max<uint32_t>(mcus, 1) * fc.h;
    b.blocksPerItem = blocksAcross * fc.v;
    b.planeStride = blocksAcross * fSideX[c];
    b.lastIndex.Allocate(uint64_t(threads) * b.blocksPerItem);
    // One pixel per block reads only the DC coefficients.
    b.coefficients.Allocate(uint64_t(threads) * b.blocksPerItem * BlockSize(flags));
    if (flags & kDecodeReduced) {
      // Sized for the replicated result, fMaxV rows of a full chunk, because RunWorkItem gathers
      // the DC values and spreads them out within the same plane.
      b.dcPlane.Allocate(uint64_t(threads) * fMaxV * kChunkBlocks);
    } else {
      // A scaled block gives only its fSideX x fSideY samples.
      b.samplesPerItem = b.blocksPerItem * fSideX[c] * fSideY[c];
      b.idctOut.Allocate(uint64_t(threads) * b.samplesPerItem);
      // A widened row spans the chunk's output pixels, with room for the
      // last group of eight.
      b.expandedPerItem = std::max<uint32_t>(mcus, 1) * fMaxH * fBlockSide + 64;
      if (fRepH[c] > 1) b.expanded.Allocate(uint64_t(threads) * b.expandedPerItem);
    }
  }
  fStreamBuffersMade = true;
}

bool JPEGDecoder::DecodeStreaming(int32_t flags) {
  const DexJPEGTaskManager& tasks = HostTasks();
  int reported = tasks.threadCount ? tasks.threadCount(tasks.context) : 1;
  // A reported count of zero or less still gives one slice, and one above 64 is cut to 64.
  const uint32_t threads = uint32_t(std::clamp(reported, 1, int(kMaxThreads)));
  if (!fStreamBuffersMade) AllocateStreamBuffers(flags, threads);
  // The predictors and the restart countdown are reset only at the top of the image. Entering with
  // rows already decoded carries on in the middle of the scan, where both must keep their values.
  if (fRowsDecoded == 0) {
    for (int c = 0; c < fScan.ns; ++c) fScan.components[c].dcPredictor = 0;
    fRestartsToGo = fRestartInterval;
  }
  const bool reduced = flags & kDecodeReduced;
  bool ok = BeginOutput(flags);
  while (ok && fRowsDecoded < fHeight) {
    const uint32_t y = fRowsDecoded;
    // Rows are counted at full size here and at output size below. With height 45 and fMaxV 2, the
    // band at y = 32 covers 13 rows instead of 16. At a block side of 4, y = 16 becomes output row
    // 8.
    const uint32_t rows = std::min<uint32_t>(fMaxV * 8u, fHeight - y);
    const uint32_t row = reduced ? y / 8 : y * fBlockSide / 8;
    const uint32_t outRows = reduced ? std::min<uint32_t>(fMaxV, fGridHeight - y / 8)
                                     : std::min<uint32_t>(fMaxV * uint32_t(fBlockSide), OutHeight() - row);
    const uint32_t width = reduced ? fGridWidth : OutWidth();
    if (!StartBand(row, outRows, width)) {
      ok = false;
      break;
    }
    if (!DecodeBand(flags, threads)) {
      fStatus = kDexJPEGErrScanData;
      ok = false;
      break;
    }
    // The count moves on before the host is told, so a band refused in FinishBand still counts as
    // decoded.
    fRowsDecoded += rows;
    if (!FinishBand(row, outRows, width)) ok = false;
  }
  // Runs after failures too, including a refused begin, so the host gets its end call whichever
  // way the loop stops.
  if (fContent.end) fContent.end(fContent.user);
  return ok;
}

// Entropy decoding is serial, since each MCU starts where the last one ended, so it stays on the
// calling thread. The transform and output of each chunk go to the host's task runner. Work items
// are used in turn, and a slice is refilled only after a wait.
bool JPEGDecoder::DecodeBand(int32_t flags, uint32_t threads) {
  const DexJPEGTaskManager& tasks = HostTasks();
  const uint32_t threadCount = std::min(threads, uint32_t(kMaxThreads));
  WorkItems items(threadCount);
  for (uint32_t i = 0; i < threadCount; ++i) {
    JPEGThreadParams& item = items[i];
    // Leaves null the pointers of buffers that were not allocated for this output size, as the
    // tests below skip them.
    std::memset(&item, 0, sizeof(item));
    item.fDecoder = this;
    item.fFlags = flags;
    item.fY = int32_t(fRowsDecoded);
    for (int c = 0; c < fComponentCount; ++c) {
      StreamBuffers& b = fStreamBuffers[c];
      item.fLastIndex[c] = b.lastIndex.data() + uint64_t(i) * b.blocksPerItem;
      item.fCoefficients[c] = b.coefficients.data() + uint64_t(i) * b.blocksPerItem * BlockSize(flags);
      if (!b.idctOut.empty()) item.fIDCTOut[c] = b.idctOut.data() + uint64_t(i) * b.samplesPerItem;
      if (!b.expanded.empty()) item.fExpanded[c] = b.expanded.data() + uint64_t(i) * b.expandedPerItem;
      if (!b.dcPlane.empty()) item.fDCPlane[c] = b.dcPlane.data() + uint64_t(i) * fMaxV * kChunkBlocks;
    }
  }

  const uint32_t mcuPixels = 8u * fMaxH;
  const uint32_t chunkMCUs = kChunkPixels / mcuPixels;
  const uint32_t fullChunks = fWidth / kChunkPixels;
  // At 1700 pixels in 4:2:0 there is one full chunk and 164 pixels left, which round up to 11
  // MCUs. A width that is a multiple of 1536 leaves none, and no empty chunk is added.
  const uint32_t lastMCUs = (fWidth - fullChunks * kChunkPixels + mcuPixels - 1) / mcuPixels;
  const uint32_t chunks = fullChunks + (lastMCUs > 0 ? 1 : 0);
  uint32_t next = 0;
  bool ok = true;
  for (uint32_t chunk = 0; chunk < chunks; ++chunk) {
    JPEGThreadParams& item = items[next];
    const uint32_t mcus = chunk < fullChunks ? chunkMCUs : lastMCUs;
    ChunkBlocks blocks{};
    for (int c = 0; c < fScan.ns; ++c) {
      const ScanComponent& sc = fScan.components[c];
      // The scan may list components in another order than the frame, so entry c follows the scan
      // while the slices are looked up by sc.index.
      blocks.coefficients[c] = item.fCoefficients[sc.index];
      blocks.lastIndex[c] = item.fLastIndex[sc.index];
      blocks.blocksPerMCU[c] = uint32_t(sc.h) * sc.v;
    }
    blocks.blockSize = BlockSize(flags);
    if (!DecodeMCUs(blocks, mcus)) {
      ok = false;
      break;
    }
    item.fX = int32_t(chunk * kChunkPixels);
    item.fMCUCount = int32_t(mcus);
    if (tasks.run) {
      tasks.run(tasks.context, &item, &JPEGDecoder::RunWorkItem);
    } else {
      RunWorkItem(&item);
    }
    // All slices are now in use. Going back to the first without waiting would let the entropy
    // decoder overwrite coefficients a task is still reading.
    if (++next == threadCount) {
      if (tasks.wait) tasks.wait(tasks.context);
      next = 0;
    }
  }
  // Needed after a failed chunk as well: chunks handed out earlier still use the items, which are
  // released on return, and write into the host's band.
  if (tasks.wait) tasks.wait(tasks.context);
  return ok;
}

// Finishes one chunk, possibly on another thread. It reads the decoder through a const reference
// and writes to its item's slices and its own columns of the band, so chunks do not disturb one
// another.
uint8_t JPEGDecoder::RunWorkItem(void* task) {
  const JPEGThreadParams item = *static_cast<JPEGThreadParams*>(task);
  const JPEGDecoder& d = *item.fDecoder;
  const int nf = d.fComponentCount;
  const uint32_t mcus = uint32_t(item.fMCUCount);
  const int16_t* planes[4] = {nullptr, nullptr, nullptr, nullptr};
  uint32_t strides[4] = {0, 0, 0, 0};
  uint8_t hf[4] = {1, 1, 1, 1}, vf[4] = {1, 1, 1, 1};

  if (item.fFlags & kDecodeFull) {
    const uint32_t side = d.fBlockSide;
    for (int c = 0; c < nf; ++c) {
      const FrameComponent& fc = d.fComponents[c];
      const StreamBuffers& b = d.fStreamBuffers[c];
      const QuantTable& q = d.fQuantTables[fc.tq];
      BlockTransformer transform(q, b.planeStride, d.TransformSide(c));
      // The MCUs' blocks lie one after another, each MCU's in row order.
      const uint32_t h = fc.h, v = fc.v, sideX = d.fSideX[c], stride = b.planeStride;
      // One block row of the component, in samples. For 4:2:0 luma at full size, the lower blocks
      // of MCU 3 start 8 plane rows down and 3 * 2 * 8 = 48 samples in.
      const uint64_t rowStep = uint64_t(d.fSideY[c]) * stride;
      const int16_t* coefficients = item.fCoefficients[c];
      const int32_t* last = item.fLastIndex[c];
      for (uint32_t m = 0; m < mcus; ++m) {
        for (uint32_t r = 0; r < v; ++r) {
          int16_t* out = item.fIDCTOut[c] + r * rowStep + m * h * sideX;
          for (uint32_t col = 0; col < h; ++col, coefficients += 64, ++last, out += sideX) {
            d.TransformBlock(transform, c, coefficients, *last, q, out, stride);
          }
        }
      }
      transform.Flush();
      planes[c] = item.fIDCTOut[c];
      strides[c] = b.planeStride;
      hf[c] = d.fRepH[c];
      vf[c] = d.fRepV[c];
    }
    const uint32_t x = uint32_t(item.fX) * side / 8, y = uint32_t(item.fY) * side / 8;
    // The last MCU may reach past the image edge. In the 1700 pixel example the second chunk
    // starts at x = 1536 and its 11 MCUs span 176 pixels, of which 164 are written.
    const uint32_t width = std::min<uint32_t>(side * d.fMaxH * mcus, d.OutWidth() - x);
    const uint32_t rows = std::min<uint32_t>(side * d.fMaxV, d.OutHeight() - y);
    // The band row is 0 because StartBand has already set the channel pointers to the band's first
    // row; x alone places the chunk.
    d.WriteRows(d.fChunkConverter, planes, strides, hf, vf, item.fExpanded, rows, x, width, 0);
    return 1;
  }

  // One pixel per block: each block's DC value, replicated to full resolution.
  for (int c = 0; c < nf; ++c) {
    const FrameComponent& fc = d.fComponents[c];
    const QuantTable& q = d.fQuantTables[fc.tq];
    const uint32_t hv = uint32_t(fc.h) * fc.v;
    const uint32_t across = mcus * fc.h;
    const uint32_t h = d.fMaxH / fc.h, v = d.fMaxV / fc.v;
    int16_t* plane = item.fDCPlane[c];
    const int32_t factor = q.factors[0];
    // Block `col` of row r of MCU m lies at m * hv + r * h + col.
    for (uint32_t r = 0; r < fc.v; ++r) {
      int16_t* row = plane + uint64_t(r) * kChunkBlocks;
      // Blocks hold a single coefficient here, so block numbers are offsets. With 2x2 sampling,
      // the first lower block of MCU 1 is at 1 * 4 + 1 * 2 + 0 = 6.
      const int16_t* from = item.fCoefficients[c] + r * fc.h;
      if (hv == 1) {
        for (uint32_t x = 0; x < across; ++x) row[x] = DCSample(from[x], factor);
      } else {
        for (uint32_t m = 0; m < mcus; ++m, row += fc.h, from += hv) {
          for (uint32_t col = 0; col < fc.h; ++col) row[col] = DCSample(from[col], factor);
        }
      }
    }
    // Rows are spread out in place, so the work runs from the bottom up. With fMaxV 4 and fc.v 2,
    // row 1 moves to rows 2 and 3 before row 0 fills rows 0 and 1; the other way round, row 0's
    // copy would destroy row 1. For row 0 source and target are the same, so ExpandRow must cope
    // with widening in place.
    for (int r = int(fc.v) - 1; r >= 0; --r) {
      int16_t* target = plane + uint64_t(r) * v * kChunkBlocks;
      ExpandRow(target, plane + uint64_t(r) * kChunkBlocks, across, int(h));
      for (uint32_t copy = 1; copy < v; ++copy) {
        std::memcpy(target + copy * kChunkBlocks, target, across * h * sizeof(int16_t));
      }
    }
    planes[c] = plane;
  }
  const uint32_t gridColumn = uint32_t(item.fX) / 8;
  const uint32_t width = std::min<uint32_t>(uint32_t(d.fMaxH) * mcus, uint32_t(d.fGridWidth) - gridColumn);
  d.OutputDC(width, d.fMaxV, kChunkBlocks, gridColumn, planes);
  return 1;
}

// ---------------------------------------------------------------------------
// Buffered road: scans that do not hold every component go to whole-image
// stores, and the image is produced after the last scan.

void JPEGDecoder::AllocateStores(int32_t flags) {
  // Dimensions round up to whole MCUs, so the stores include padding blocks. An image of 61 by 37
  // in 4:2:0 has 4 by 3 MCUs, which gives luma 8 by 6 blocks.
  const uint32_t mcusX = (uint32_t(fWidth) + 8u * fMaxH - 1) / (8u * fMaxH);
  const uint32_t mcusY = (uint32_t(fHeight) + 8u * fMaxV - 1) / (8u * fMaxV);
  // One pixel per block needs only the DC coefficients.
  const uint32_t blockSize = (flags & kDecodeReduced) ? 1 : 64;
  // Position masks are kept only for progressive frames with all 64 coefficients. OutputBuffered
  // takes an empty mask array to mean that the positions are unknown.
  const bool masks = fProgressive && blockSize == 64;
  const uint64_t bytesPerBlock = blockSize * sizeof(int16_t) + (masks ? sizeof(uint64_t) : 0);
  uint64_t total = 0;
  for (int c = 0; c < fComponentCount; ++c) {
    total += uint64_t(mcusX) * fComponents[c].h * mcusY * fComponents[c].v * bytesPerBlock;
  }
  // The sum over all components is checked before the first allocation, so a frame with huge
  // dimensions fails without taking memory. The caller has to handle the exception.
  if (total > kMaxStoreBytes) throw std::bad_alloc();
  for (int c = 0; c < fComponentCount; ++c) {
    CoefficientStore& s = fStores[c];
    s.blocksAcross = mcusX * fComponents[c].h;
    s.blocksDown = mcusY * fComponents[c].v;
    s.blockSize = blockSize;
    s.coefficients.Allocate(uint64_t(s.blocksAcross) * s.blocksDown * blockSize, true);
    if (masks) s.nonZero.Allocate(uint64_t(s.blocksAcross) * s.blocksDown, true);
  }
  fStoresMade = true;
}

bool JPEGDecoder::DecodeBufferedScan(int32_t flags) {
  fScanHeaderRead = false;
  // In JPEG each scan starts with its DC predictors at zero and a full restart interval, whatever
  // the scan before left behind.
  for (int c = 0; c < fScan.ns; ++c) fScan.components[c].dcPredictor = 0;
  fRestartsToGo = fRestartInterval;
  const bool reduced = flags & kDecodeReduced;
  // The host sees begin, band and end calls for every scan, but no pixels are written here.
  // FinishBand is not called either, so the channel pointers do not advance and OutputBuffered can
  // still start at the top.
  bool ok = BeginOutput(flags);
  const uint32_t mcusX = (uint32_t(fWidth) + 8u * fMaxH - 1) / (8u * fMaxH);
  const uint32_t mcusY = (uint32_t(fHeight) + 8u * fMaxV - 1) / (8u * fMaxV);
  int32_t sink = 0;
  for (uint32_t my = 0; ok && my < mcusY && fScan.ns > 0; ++my) {
    const uint32_t y = my * 8u * fMaxV;
    const uint32_t row = reduced ? my * fMaxV : y * fBlockSide / 8;
    const uint32_t rows = reduced ? fMaxV : std::min<uint32_t>(uint32_t(fBlockSide) * fMaxV, OutHeight() - row);
    if (!StartBand(row, rows, reduced ? fGridWidth : OutWidth())) {
      ok = false;
      break;
    }
    // Set before the row is decoded, unlike on the streaming road, so after an error the count
    // includes the MCU row that failed.
    fRowsDecoded = y + std::min<uint32_t>(8u * fMaxV, fHeight - y);
    if (fScan.ns > 1) {
      StoreMCUBlocks blocks{};
      for (int c = 0; c < fScan.ns; ++c) {
        const ScanComponent& sc = fScan.components[c];
        blocks.stores[c] = &fStores[sc.index];
        blocks.h[c] = sc.h;
        blocks.v[c] = sc.v;
      }
      blocks.mcuRow = my;
      blocks.sink = &sink;
      const uint32_t group = kChunkPixels / (8u * fMaxH);
      for (uint32_t mx = 0; ok && mx < mcusX;) {
        // Full groups go in one call and the remainder one MCU at a time: 107 MCUs in 4:2:0 make
        // one call of 96 and 11 calls of 1.
        const uint32_t count = mcusX - mx >= group ? group : 1;
        blocks.firstColumn = mx;
        ok = DecodeMCUs(blocks, count);
        mx += count;
      }
    } else {
      const uint8_t index = fScan.components[0].index;
      const FrameComponent& fc = fComponents[index];
      // A scan of one component is not interleaved and codes just the blocks that cover that
      // component's own samples. At 67 pixels wide in 4:2:0 luma has 9 blocks across here, while
      // the store has 10. Using the store's size would read blocks the stream does not contain.
      const uint32_t across = ((uint32_t(fWidth) * fc.h + fMaxH - 1) / fMaxH + 7) / 8;
      const uint32_t down = ((uint32_t(fHeight) * fc.v + fMaxV - 1) / fMaxV + 7) / 8;
      // The same span of pixels as a chunk, counted in this component's blocks: 192 for luma in
      // 4:2:0 and 96 for chroma.
      const uint32_t group = kChunkBlocks * fc.h / fMaxH;
      StoreRowBlocks blocks{&fStores[index], 0, 0, &sink};
      // The last MCU row may hold fewer block rows than fc.v, hence the second limit.
      for (uint32_t by = my * fc.v; ok && by < (my + 1) * fc.v && by < down; ++by) {
        blocks.row = by;
        for (uint32_t bx = 0; ok && bx < across;) {
          const uint32_t count = across - bx >= group ? group : 1;
          blocks.firstColumn = bx;
          ok = DecodeMCUs(blocks, count);
          bx += count;
        }
      }
    }
    if (!ok) fStatus = kDexJPEGErrScanData;
  }
  if (fContent.end) fContent.end(fContent.user);
  return ok;
}

// Turns the filled stores into pixels, one MCU row per band, on the calling thread. It must run
// after the last scan, because later scans can still add components or refine coefficients.
bool JPEGDecoder::OutputBuffered(int32_t flags) {
  const bool reduced = flags & kDecodeReduced;
  if (!BeginOutput(flags)) {
    if (fContent.end) fContent.end(fContent.user);
    return false;
  }
  const uint32_t mcusX = (uint32_t(fWidth) + 8u * fMaxH - 1) / (8u * fMaxH);
  const uint32_t mcusY = (uint32_t(fHeight) + 8u * fMaxV - 1) / (8u * fMaxV);
  const uint32_t side = fBlockSide;
  // One band of every component at its own resolution (full size), or of DC
  // values replicated to full resolution (reduced).
  ScratchArray<int16_t> bandPlanes[4];
  ScratchArray<int16_t> expandRows[4];
  const int16_t* planes[4] = {nullptr, nullptr, nullptr, nullptr};
  int16_t* rowBuffers[4] = {nullptr, nullptr, nullptr, nullptr};
  uint32_t strides[4] = {0, 0, 0, 0};
  uint8_t hf[4] = {1, 1, 1, 1}, vf[4] = {1, 1, 1, 1};
  for (int c = 0; c < fComponentCount; ++c) {
    const FrameComponent& fc = fComponents[c];
    if (reduced) {
      strides[c] = fGridWidth;
      bandPlanes[c].Allocate(uint64_t(strides[c]) * fMaxV);
    } else {
      // Includes the padding blocks at the right edge, so whole blocks can be written; WriteRows
      // later cuts the output to the image width.
      strides[c] = fStores[c].blocksAcross * fSideX[c];
      bandPlanes[c].Allocate(uint64_t(strides[c]) * fc.v * fSideY[c]);
      hf[c] = fRepH[c];
      vf[c] = fRepV[c];
      if (hf[c] > 1) {
        expandRows[c].Allocate(uint64_t(mcusX) * side * fMaxH + 64);
        rowBuffers[c] = expandRows[c].data();
      }
    }
    planes[c] = bandPlanes[c].data();
  }

  bool ok = true;
  for (uint32_t my = 0; ok && my < mcusY; ++my) {
    const uint32_t y = my * 8u * fMaxV;
    const uint32_t row = reduced ? my * fMaxV : y * side / 8;
    const uint32_t rows = reduced ? fMaxV : std::min<uint32_t>(side * fMaxV, OutHeight() - row);
    const uint32_t width = reduced ? fGridWidth : OutWidth();
    if (!StartBand(row, rows, width)) {
      ok = false;
      break;
    }
    fRowsDecoded = y + std::min<uint32_t>(8u * fMaxV, fHeight - y);
    for (int c = 0; c < fComponentCount; ++c) {
      const FrameComponent& fc = fComponents[c];
      const CoefficientStore& s = fStores[c];
      const QuantTable& q = fQuantTables[fc.tq];
      int16_t* plane = bandPlanes[c].data();
      if (!reduced) {
        BlockTransformer transform(q, strides[c], TransformSide(c));
        for (uint32_t r = 0; r < fc.v; ++r) {
          for (uint32_t bx = 0; bx < s.blocksAcross; ++bx) {
            // Where the store knows a block's non-zero AC positions, the
            // cheapest transform that covers them will do.
            int last = 64;
            if (!s.nonZero.empty()) {
              // Bit 0 is the DC coefficient and is masked out. The result is one more than the
              // highest AC position: with bit 5 as the top bit, 64 - 58 = 6. Zero is handled apart
              // because __builtin_clzll is undefined for it, and it means a DC-only block.
              const uint64_t ac = *s.NonZero(bx, my * fc.v + r) & ~uint64_t(1);
              last = ac == 0 ? 1 : 64 - __builtin_clzll(ac);
            }
            TransformBlock(transform, c, s.Block(bx, my * fc.v + r), last, q,
                           plane + uint64_t(r) * fSideY[c] * strides[c] + bx * fSideX[c], strides[c]);
          }
        }
      } else {
        // How many grid cells one block of this component covers. For 4:2:0 chroma both are 2, so
        // cells (0, 0) to (1, 1) of the band read the same block.
        const uint32_t h = fMaxH / fc.h, v = fMaxV / fc.v;
        for (uint32_t r = 0; r < fMaxV; ++r) {
          int16_t* out = plane + uint64_t(r) * strides[c];
          const uint32_t by = my * fc.v + r / v;
          for (uint32_t x = 0; x < fGridWidth; ++x) out[x] = DCSample(s.Block(x / h, by)[0], q);
        }
      }
    }
    if (reduced) {
      OutputDC(fGridWidth, fMaxV, fGridWidth, 0, planes);
    } else {
      // The whole width goes out in one call from column 0, since this road does not split a band
      // into chunks.
      WriteRows(fMCUConverter, planes, strides, hf, vf, rowBuffers, rows, 0, width, 0);
    }
    // Has to follow the output above, as it may move the channel pointers on to the next band.
    if (!FinishBand(row, rows, width)) ok = false;
  }
  if (fContent.end) fContent.end(fContent.user);
  return ok;
}

}  // namespace DexJPEG::Impl
