// JPEGEncoderPasses.cpp - the sampled, exact and progressive coding roads and the parallel jobs.
#include "formats/jpeg/source/JPEGEncoder.h"

#include <new>

namespace DexJPEG::Impl {

namespace {

// Statistics of the sampled road come from one MCU in this many.
constexpr uint32_t kSampleStep = (100 + 9) / 10;

// The job records of one WriteContent, released on every path.
class JobRecords {
 public:
  // The host gives raw memory, so each record is constructed in place before use.
  explicit JobRecords(uint32_t count) : fCount(count) {
    fRecords = static_cast<JPEGThreadEncodeParams*>(HostAllocate(uint64_t(count) * sizeof(JPEGThreadEncodeParams), false));
    for (uint32_t i = 0; i < count; ++i) new (fRecords + i) JPEGThreadEncodeParams();
  }
  // Gives the memory back without running record destructors, so a record must not own anything.
  ~JobRecords() { HostRelease(fRecords, false); }
  JobRecords(const JobRecords&) = delete;
  JobRecords& operator=(const JobRecords&) = delete;

  JPEGThreadEncodeParams& operator[](uint32_t i) { return fRecords[i]; }
  uint32_t Count() const { return fCount; }

 private:
  JPEGThreadEncodeParams* fRecords = nullptr;
  uint32_t fCount = 0;
};

}  // namespace

// Pixel rows in the band starting at row, which must be below fHeight or the unsigned subtraction
// wraps. With height 100 and fMaxV 2 a band is 16 rows, and the one at row 96 has 4.
uint32_t JPEGEncoder::BandRows(uint32_t row) const {
  const uint32_t band = 8u * fMaxV;
  return fHeight - row < band ? fHeight - row : band;
}

// Asks for full-width bands, so x in the position is always 0. The extent packs the width above
// the row count: 640 by 16 becomes 0x02800010. A missing callback and a refusing one give
// different errors, and callers pass either straight on.
DexJPEGResult JPEGEncoder::FetchBand(const EncodeContentSource& source, uint32_t row, uint32_t rows,
                                     DexJPEGImageContent* band) {
  if (!source.pointers) return kDexJPEGErrBadArgument;
  const uint32_t extent = (uint32_t(fWidth) << 16) | rows;
  if (!source.pointers(source.user, row & 0xFFFF, extent, band)) return kDexJPEGErrCallbackRefused;
  return kDexJPEGNoErr;
}

// blockRow counts MCU rows, so it is scaled by the component's v. With v 2 and 80 blocks per row,
// MCU row 3 starts 3 * 2 * 80 * 64 = 30,720 coefficients into the store. Only stores that hold the
// whole image may be asked for a row other than 0.
BandPlanes JPEGEncoder::PlanesAt(uint32_t blockRow) const {
  BandPlanes p;
  for (int c = 0; c < fComponentCount; ++c) {
    const Component& comp = fComponents[c];
    p.planes[c] = comp.store + uint64_t(blockRow) * comp.v * comp.blocksPerRow * 64;
    p.blocksPerRow[c] = comp.blocksPerRow;
  }
  return p;
}

// blockRows is the number of MCU rows to hold, and 0 means every block row of the image. Sizes and
// slack count coefficients, not bytes.
void JPEGEncoder::AllocateStores(uint32_t blockRows, uint32_t slack) {
  // One block rather than one per component: fewer calls to the host, and a
  // large block is more often reused by the allocator than given back.
  uint64_t offsets[4];
  uint64_t total = 0;
  for (int c = 0; c < fComponentCount; ++c) {
    const Component& comp = fComponents[c];
    const uint64_t rows = blockRows ? uint64_t(blockRows) * comp.v : comp.blockRows;
    offsets[c] = total;
    // One row of 80 blocks with slack 16 needs 5,136 coefficients and is rounded up to 5,152, so
    // the next plane starts on a multiple of 32 coefficients.
    total += (rows * comp.blocksPerRow * 64 + slack + 31) & ~uint64_t(31);  // 64-byte aligned planes
  }
  fStores.Allocate(total);
  // The stores can be pointed at their planes only now, since the total must be known before the
  // allocation gives a base address.
  for (int c = 0; c < fComponentCount; ++c) fComponents[c].store = fStores.data() + offsets[c];
}

// Transforms and quantizes in place the blocks of MCUs firstMCU up to but not including endMCU, in
// one MCU row. Ranges that do not overlap touch different blocks, which lets jobs share the same
// planes.
void JPEGEncoder::TransformMCUs(const BandPlanes& planes, uint32_t firstMCU, uint32_t endMCU) const {
  for (int c = 0; c < fComponentCount; ++c) {
    const Component& comp = fComponents[c];
    const EncoderQuantSlot& slot = fQuant[comp.quantTable];
    for (uint32_t by = 0; by < comp.v; ++by) {
      int16_t* block = planes.planes[c] + (uint64_t(by) * comp.blocksPerRow + firstMCU * comp.h) * 64;
      for (uint32_t bx = firstMCU * comp.h; bx < endMCU * comp.h; ++bx, block += 64) fTransform(block, slot, block);
    }
  }
}

// Needed before counting and again at the start of a scan: DC values are coded as differences, and
// both the decoder and the counted statistics start from 0.
void JPEGEncoder::ResetPredictors() {
  for (Component& c : fComponents) c.predictor = 0;
}

// Finishes every table marked present. It must run after all counting and before
// WriteHuffmanTables, and no block can be coded until it has generated the codes.
void JPEGEncoder::BuildTables(bool sampledFloor) {
  if (fStatistics == EntropyMode::Prebuilt) {
    int dc = 0, ac = 0;
    for (int i = 0; i < 4; ++i) {
      // The index advances only for tables in use, so pre-built tables are handed out without gaps
      // whichever slots are present.
      if (fDC[i].present) LoadPrebuiltTable(&fDC[i], false, dc++);
      if (fAC[i].present) LoadPrebuiltTable(&fAC[i], true, ac++);
    }
  } else {
    for (int kind = 0; kind < 2; ++kind) {
      for (int i = 0; i < 4; ++i) {
        EncoderHuffmanTable& t = kind == 0 ? fDC[i] : fAC[i];
        if (!t.present) continue;
        // Sampling skips blocks, and the coding pass may meet symbols it never counted. The floor
        // gives those a code too, and it has to be added before the lengths are built.
        if (sampledFloor) AddSampledFloor(&t, kind == 1);
        // A table that no scan component uses has nothing to build from; it
        // stays out of DHT.
        if (!t.HasCounts()) {
          t.present = false;
          continue;
        }
        BuildOptimalTable(&t);
      }
    }
  }
  for (int i = 0; i < 4; ++i) {
    if (fDC[i].present) GenerateCodes(&fDC[i]);
    if (fAC[i].present) GenerateCodes(&fAC[i]);
  }
}

namespace {

// The order matters: finished bytes are handed over before new room is asked for, and the limit is
// read last so that it belongs to the returned position.
uint8_t* MoreOutputRoom(void* user, uint8_t* end, uint32_t bytes, uint8_t** limit) {
  auto* stream = static_cast<JPEGOutputStream*>(user);
  stream->Commit(end);
  uint8_t* next = stream->Reserve(bytes);
  *limit = stream->Limit();
  return next;
}

}  // namespace

// Describes the blocks of the first MCU and lets the row coder step through the rest. The plans
// follow the order of an interleaved scan: by component, then top to bottom, then left to right. A
// 2x2 luma component with two 1x1 chroma components gives 4 + 1 + 1 = 6 plans.
void JPEGEncoder::CodeMCURow(const BandPlanes& planes) {
  // SetUpFrame allows at most 10 blocks in an MCU.
  MCUBlockPlan blocks[10];
  int count = 0;
  for (int c = 0; c < fComponentCount; ++c) {
    Component& comp = fComponents[c];
    for (uint32_t by = 0; by < comp.v; ++by) {
      for (uint32_t bx = 0; bx < comp.h; ++bx) {
        MCUBlockPlan& plan = blocks[count++];
        plan.first = planes.planes[c] + (uint64_t(by) * comp.blocksPerRow + bx) * 64;
        // Neighbouring MCUs lie comp.h blocks apart within a block row, so h 2 gives a step of 128
        // coefficients.
        plan.step = comp.h * 64u;
        // All blocks of a component share one predictor, and it lives in the component so that DC
        // prediction carries on into the next row.
        plan.predictor = &comp.predictor;
        plan.dc = &fDC[comp.dcTable];
        plan.ac = &fAC[comp.acTable];
      }
    }
  }
  CodeOutput output;
  output.limit = fStream->Limit();
  output.user = fStream;
  output.more = &MoreOutputRoom;
  // Asks for no room yet; the coder obtains it through MoreOutputRoom. Bits short of a whole write
  // stay held in fBits between calls, so rows join without padding.
  fBits.next = fStream->Reserve(0);
  fCodeRow(fBits, blocks, count, fMCUsPerRow, output);
  fStream->Commit(fBits.next);
}

// One job of EncodeSampled: converts and transforms its own MCU range. Row 0 is right because that
// road's stores hold a single MCU row. Entropy coding is left out, since it must follow MCU order
// and shares the predictors and the bit sink.
uint8_t JPEGEncoder::RunJob(void* params) {
  auto* p = static_cast<JPEGThreadEncodeParams*>(params);
  JPEGEncoder* e = p->encoder;
  const BandPlanes planes = e->PlanesAt(0);
  e->fConverter->ConvertBand(p->band, p->bandRows, p->firstMCU, p->firstMCU + p->mcuCount, planes);
  e->TransformMCUs(planes, p->firstMCU, p->firstMCU + p->mcuCount);
  return 1;
}

// Reads the source twice, first for statistics and then for coding, so every band must be
// available again. Memory stays at one MCU row however tall the image is.
DexJPEGResult JPEGEncoder::EncodeSampled(const EncodeContentSource& source) {
  WriteFrameHeader(fFrameKind == FrameKind::Baseline ? 0xC0 : 0xC1);
  uint8_t ids[4], dcTables[4], acTables[4];
  for (int c = 0; c < fComponentCount; ++c) {
    ids[c] = uint8_t(c);
    dcTables[c] = fComponents[c].dcTable;
    acTables[c] = fComponents[c].acTable;
    fDC[dcTables[c]].present = true;
    fAC[acTables[c]].present = true;
  }
  if (fNextRow == 0) ResetPredictors();

  // One band of blocks per component serves both passes.
  AllocateStores(1, 16);
  const BandPlanes planes = PlanesAt(0);

  // Statistics from every tenth MCU of each MCU row. Pre-built tables need
  // none, but the source is still read as for the others.
  DexJPEGImageContent band;
  for (uint32_t row = 0; row < fHeight; row += 8u * fMaxV) {
    const uint32_t rows = BandRows(row);
    const DexJPEGResult fetched = FetchBand(source, row, rows, &band);
    if (fetched != kDexJPEGNoErr) return fetched;
    if (fStatistics == EntropyMode::Prebuilt) continue;
    // Takes MCUs 0, 10, 20 and so on. The predictor runs from one sampled MCU to the next, so the
    // DC differences counted here only approximate those that will be coded.
    for (uint32_t m = 0; m < fMCUsPerRow; m += kSampleStep) {
      fConverter->ConvertBand(band, rows, m, m + 1, planes);
      TransformMCUs(planes, m, m + 1);
      for (int c = 0; c < fComponentCount; ++c) {
        Component& comp = fComponents[c];
        for (uint32_t by = 0; by < comp.v; ++by) {
          const int16_t* block = planes.planes[c] + (uint64_t(by) * comp.blocksPerRow + m * comp.h) * 64;
          for (uint32_t bx = 0; bx < comp.h; ++bx, block += 64)
            CountSequentialBlock(block, &comp.predictor, &fDC[comp.dcTable], &fAC[comp.acTable]);
        }
      }
    }
  }

  BuildTables(fStatistics == EntropyMode::Sampled);
  WriteHuffmanTables();
  WriteScanHeader(ids, fComponentCount, dcTables, acTables, 0, 63);
  // The predictors still hold values from the last sampled MCU, while the scan has to start from
  // 0.
  ResetPredictors();

  const DexJPEGTaskManager& tasks = HostTasks();
  int threadCount = tasks.threadCount ? tasks.threadCount(tasks.context) : 1;
  if (threadCount < 1) threadCount = 1;
  // Rounded up so the jobs cover the row: 40 MCUs on 3 threads give 14 per job, split 14, 14 and
  // 12. With 5 MCUs and 8 threads it is 1 per job, and only 5 records are made.
  const uint32_t perJob = (fMCUsPerRow + uint32_t(threadCount) - 1) / uint32_t(threadCount);
  // Never more records than jobs, whatever count the host answers.
  JobRecords jobs{(fMCUsPerRow + perJob - 1) / perJob};
  while (fNextRow < fHeight) {
    const uint32_t rows = BandRows(fNextRow);
    const DexJPEGResult fetched = FetchBand(source, fNextRow, rows, &band);
    if (fetched != kDexJPEGNoErr) return fetched;
    uint32_t started = 0;
    for (uint32_t first = 0; first < fMCUsPerRow; first += perJob, ++started) {
      // Records are reused for every band, so a job must be done with its record before the next
      // band starts.
      JPEGThreadEncodeParams& job = jobs[started];
      job.encoder = this;
      job.band = band;
      job.firstMCU = first;
      job.mcuCount = fMCUsPerRow - first < perJob ? fMCUsPerRow - first : perJob;
      job.bandRows = rows;
      if (tasks.run)
        tasks.run(tasks.context, &job, &JPEGEncoder::RunJob);
      else
        RunJob(&job);
    }
    // CodeMCURow reads the coefficients the jobs write, and the next band overwrites the same
    // planes, so all jobs have to end here.
    if (tasks.wait) tasks.wait(tasks.context);
    CodeMCURow(planes);
    // BandRows clips the last band, so fNextRow lands exactly on fHeight and the loop ends.
    fNextRow = uint16_t(fNextRow + rows);
  }
  return kDexJPEGNoErr;
}

// Reads the source once and keeps the coefficients of the whole image, so that every symbol is
// counted before the first one is coded. It needs far more memory than EncodeSampled but no second
// read.
DexJPEGResult JPEGEncoder::EncodeExact(const EncodeContentSource& source) {
  WriteFrameHeader(fFrameKind == FrameKind::Baseline ? 0xC0 : 0xC1);
  uint8_t ids[4], dcTables[4], acTables[4];
  for (int c = 0; c < fComponentCount; ++c) {
    ids[c] = uint8_t(c);
    dcTables[c] = fComponents[c].dcTable;
    acTables[c] = fComponents[c].acTable;
  }
  if (fNextRow == 0) ResetPredictors();
  AllocateStores(0, 0);

  DexJPEGImageContent band;
  // mcuRow moves in step with fNextRow and picks the stored row that the band fills.
  for (uint32_t mcuRow = 0; fNextRow < fHeight; ++mcuRow) {
    const uint32_t rows = BandRows(fNextRow);
    const DexJPEGResult fetched = FetchBand(source, fNextRow, rows, &band);
    if (fetched != kDexJPEGNoErr) return fetched;
    const BandPlanes planes = PlanesAt(mcuRow);
    fConverter->ConvertBand(band, rows, 0, fMCUsPerRow, planes);
    TransformMCUs(planes, 0, fMCUsPerRow);
    // Counting has to visit blocks in the order CodeMCURow codes them, otherwise the DC
    // differences, and so the symbols, would not match.
    for (uint32_t m = 0; m < fMCUsPerRow; ++m) {
      for (int c = 0; c < fComponentCount; ++c) {
        Component& comp = fComponents[c];
        for (uint32_t by = 0; by < comp.v; ++by) {
          const int16_t* block = planes.planes[c] + (uint64_t(by) * comp.blocksPerRow + m * comp.h) * 64;
          for (uint32_t bx = 0; bx < comp.h; ++bx, block += 64)
            CountSequentialBlock(block, &comp.predictor, &fDC[comp.dcTable], &fAC[comp.acTable]);
        }
      }
    }
    fNextRow = uint16_t(fNextRow + rows);
  }

  for (int c = 0; c < fComponentCount; ++c) {
    fDC[dcTables[c]].present = true;
    fAC[acTables[c]].present = true;
  }
  // No floor is needed, as every symbol that will be coded has been counted.
  BuildTables(false);
  WriteHuffmanTables();
  WriteScanHeader(ids, fComponentCount, dcTables, acTables, 0, 63);
  ResetPredictors();
  for (uint32_t mcuRow = 0; mcuRow < fMCURows; ++mcuRow) CodeMCURow(PlanesAt(mcuRow));
  return kDexJPEGNoErr;
}

// Codes a run of blocks that have nothing more in the band; run must be at least 1. The symbol
// gives the power of two and n extra bits give the rest: run 5 has n 2, so symbol 0x20 is followed
// by the bits 01. Run 1 is symbol 0x00 with no extra bits.
void JPEGEncoder::EmitEOBRun(BitSink& sink, uint32_t run, const EncoderHuffmanTable& table) {
  const int n = BitLength(run) - 1;
  const int symbol = n << 4;
  sink.Put(table.code[symbol], table.size[symbol]);
  if (n > 0) sink.Put(run & ((1u << n) - 1), n);
}

// With kCount true it only counts symbols, otherwise it writes them. Sharing one body keeps both
// passes on the same symbols, so each one written has a code. An AC scan holds a single component
// and goes through its blocks row by row, not by MCU; blocks beyond blocksWide and blocksHigh are
// left out.
template <bool kCount>
void JPEGEncoder::ProgressiveACBand(int c, int ss, int se) {
  const Component& comp = fComponents[c];
  // The low band uses table acTable and the high band acTable + 2, so acTable may only be 0 or 1.
  // EncodeProgressive names the same table in the scan header, and the two must agree.
  EncoderHuffmanTable& table = fAC[comp.acTable + (ss == 1 ? 0 : 2)];
  // Keeps bits ss to se: the band 1..5 gives 0x3E. An end of 63 is handled apart because shifting
  // a 64-bit value by 64 is undefined.
  const uint64_t bandMask = (se == 63 ? ~uint64_t(0) : (uint64_t(1) << (se + 1)) - 1) & ~((uint64_t(1) << ss) - 1);
  uint32_t run = 0;
  // A local copy stays in registers: the byte stores could alias the member.
  BitSink sink = fBits;
  // Must be called only with run above 0, since a run of 0 would give a negative bit length.
  auto endRun = [&]() {
    if constexpr (kCount) {
      ++table.freq[(BitLength(run) - 1) << 4];
    } else {
      EmitEOBRun(sink, run, table);
    }
    run = 0;
  };
  for (uint32_t by = 0; by < comp.blocksHigh; ++by) {
    const int16_t* block = comp.store + uint64_t(by) * comp.blocksPerRow * 64;
    for (uint32_t bx = 0; bx < comp.blocksWide; ++bx, block += 64) {
      // Renews only the write position; the bits still held in the sink carry over from block to
      // block.
      if constexpr (!kCount) sink.next = fStream->Reserve(kBlockRoom);
      uint64_t mask = NonZeroMask(block) & bandMask;
      if (mask != 0) {
        // The pending run covers earlier blocks, so it has to go out before this block's first
        // coefficient.
        if (run > 0) endRun();
        // Places the previous coefficient just before the band, so zeros are counted from ss.
        int last = ss - 1;
        while (mask) {
          const int k = __builtin_ctzll(mask);
          mask &= mask - 1;
          // In the band 6..63 with the first nonzero coefficient at 25, zeros is 25 - 5 - 1 = 19:
          // one 0xF0 symbol stands for 16 of them and the next symbol carries the other 3.
          int zeros = k - last - 1;
          int32_t value = block[k];
          int32_t bits = value;
          // A negative value is sent as the low n bits of value - 1. For -3 the magnitude is 3, n
          // is 2 and the low bits of -4 are 00; for +3 they are 11.
          if (value < 0) {
            value = -value;
            bits -= 1;
          }
          const int n = BitLength(uint32_t(value));
          if constexpr (kCount) {
            // Adds as many 0xF0 symbols as the coding loop below will write for the same gap.
            table.freq[0xF0] += uint32_t(zeros >> 4);
            ++table.freq[((zeros & 15) << 4) | n];
          } else {
            for (; zeros > 15; zeros -= 16) sink.Put(table.code[0xF0], table.size[0xF0]);
            const int symbol = (zeros << 4) | n;
            sink.Put((uint32_t(table.code[symbol]) << n) | (uint32_t(bits) & ((1u << n) - 1)), table.size[symbol] + n);
          }
          last = k;
        }
        // Zeros left at the end of this block open a new run, which following empty blocks can
        // extend. A coefficient at se itself fills the band and needs no end symbol.
        if (last < se) ++run;
      } else {
        ++run;
      }
      // 0x7FFF is the longest run that fits, with n 14 and symbol 0xE0. One block more would need
      // n 15, whose symbol 0xF0 already means sixteen zeros.
      if (run == 0x7FFF) endRun();
      if constexpr (!kCount) fStream->Commit(sink.next);
    }
  }
  // The last block's room is already committed, so a run left at the end of the scan reserves its
  // own.
  if (run > 0) {
    if constexpr (!kCount) sink.next = fStream->Reserve(kBlockRoom);
    endRun();
    if constexpr (!kCount) fStream->Commit(sink.next);
  }
  // Hands the held bits back so that the next flush or scan finds them; the counting pass leaves
  // them unchanged.
  fBits = sink;
}

// Stores the whole image first, then writes one DC scan followed by two AC scans per component.
// All tables go out before the first scan, so every scan's symbols have to be counted beforehand.
DexJPEGResult JPEGEncoder::EncodeProgressive(const EncodeContentSource& source) {
  WriteFrameHeader(0xC2);
  fDC[0].present = fDC[1].present = true;
  // BuildTables drops those left without counts when it builds from statistics.
  for (EncoderHuffmanTable& t : fAC) t.present = true;
  if (fNextRow == 0) ResetPredictors();
  AllocateStores(0, 0);

  // Transform the whole image and count its DC symbols in MCU order.
  DexJPEGImageContent band;
  for (uint32_t mcuRow = 0; fNextRow < fHeight; ++mcuRow) {
    const uint32_t rows = BandRows(fNextRow);
    const DexJPEGResult fetched = FetchBand(source, fNextRow, rows, &band);
    if (fetched != kDexJPEGNoErr) return fetched;
    const BandPlanes planes = PlanesAt(mcuRow);
    fConverter->ConvertBand(band, rows, 0, fMCUsPerRow, planes);
    TransformMCUs(planes, 0, fMCUsPerRow);
    for (uint32_t m = 0; m < fMCUsPerRow; ++m) {
      for (int c = 0; c < fComponentCount; ++c) {
        Component& comp = fComponents[c];
        for (uint32_t by = 0; by < comp.v; ++by) {
          const int16_t* block = planes.planes[c] + (uint64_t(by) * comp.blocksPerRow + m * comp.h) * 64;
          for (uint32_t bx = 0; bx < comp.h; ++bx, block += 64) {
            // Widened to 32 bits because two 16-bit values can differ by up to 65,535. A
            // difference of -5 counts as category 3, as CodeDC will code it.
            int32_t diff = int32_t(block[0]) - comp.predictor;
            comp.predictor = block[0];
            ++fDC[comp.dcTable].freq[BitLength(uint32_t(diff < 0 ? -diff : diff))];
          }
        }
      }
    }
    fNextRow = uint16_t(fNextRow + rows);
  }
  // Components can share a table, so all of them are counted in both bands before any table is
  // built.
  for (int c = 0; c < fComponentCount; ++c) {
    ProgressiveACBand<true>(c, 1, 5);
    ProgressiveACBand<true>(c, 6, 63);
  }
  BuildTables(false);
  WriteHuffmanTables();

  // Scan 1: the DC coefficients of every component, interleaved.
  uint8_t ids[4], dcTables[4], acTables[4];
  for (int c = 0; c < fComponentCount; ++c) {
    ids[c] = uint8_t(c);
    dcTables[c] = fComponents[c].dcTable;
    // A DC scan codes no AC symbols, so this entry only fills the header field.
    acTables[c] = 0;
  }
  WriteScanHeader(ids, fComponentCount, dcTables, acTables, 0, 0);
  ResetPredictors();
  for (uint32_t mcuRow = 0; mcuRow < fMCURows; ++mcuRow) {
    const BandPlanes planes = PlanesAt(mcuRow);
    for (uint32_t m = 0; m < fMCUsPerRow; ++m) {
      for (int c = 0; c < fComponentCount; ++c) {
        Component& comp = fComponents[c];
        const EncoderHuffmanTable& dc = fDC[comp.dcTable];
        for (uint32_t by = 0; by < comp.v; ++by) {
          const int16_t* block = planes.planes[c] + (uint64_t(by) * comp.blocksPerRow + m * comp.h) * 64;
          for (uint32_t bx = 0; bx < comp.h; ++bx, block += 64) {
            BitSink sink = fBits;
            sink.next = fStream->Reserve(kBlockRoom);
            CodeDC(sink, block[0], &comp.predictor, dc);
            fStream->Commit(sink.next);
            fBits = sink;
          }
        }
      }
    }
  }

  // Then per component the AC coefficients 1..5, and then 6..63.
  static const uint8_t kBands[2][2] = {{1, 5}, {6, 63}};
  // The band is the outer loop, so the low frequencies of every component come before the high
  // frequencies of any.
  for (const auto& range : kBands) {
    for (int c = 0; c < fComponentCount; ++c) {
      // A marker has to start on a byte boundary, so the bits of the previous scan are completed
      // and written before the next scan header. Those of the last scan are still held in fBits on
      // return.
      FlushBits();
      const uint8_t id = uint8_t(c);
      const uint8_t dcTable = fComponents[c].dcTable;
      const uint8_t acTable = uint8_t(fComponents[c].acTable + (range[0] == 1 ? 0 : 2));
      WriteScanHeader(&id, 1, &dcTable, &acTable, range[0], range[1]);
      ProgressiveACBand<false>(c, range[0], range[1]);
    }
  }
  return kDexJPEGNoErr;
}

}  // namespace DexJPEG::Impl
