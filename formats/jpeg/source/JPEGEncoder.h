// JPEGEncoder.h - state, marker segments and output stream of one JPEG encode.
#pragma once

#include "formats/jpeg/DexJPEG.h"
#include "formats/jpeg/source/JPEGAllocator.h"
#include "formats/jpeg/source/JPEGEncoderColor.h"
#include "formats/jpeg/source/JPEGEncoderDCT.h"
#include "formats/jpeg/source/JPEGEncoderHuffman.h"
#include "formats/jpeg/source/JPEGException.h"

#include <cstdint>

namespace DexJPEG::Impl {

// The row source of an encode: the caller's image, reached band by band.
// `pointers` fills `out` with the source planes at row (position & 0xFFFF);
// extent packs the band's row count (low 16 bits) and width (high 16 bits).
struct EncodeContentSource {
  void* user = nullptr;
  bool (*begin)(void* user, uint32_t bandHeight, uint32_t width) = nullptr;
  bool (*pointers)(void* user, uint32_t position, uint32_t extent, DexJPEGImageContent* out) = nullptr;
  void (*end)(void* user) = nullptr;
};

// The encoder's byte sink: a 65,536-byte buffer in front of the caller's
// writer. Owns the buffer, not the writer. A refused write throws -105.
class JPEGOutputStream : public JPEGAllocator {
 public:
  static constexpr uint32_t kCapacity = 65536;

  explicit JPEGOutputStream(const DexJPEGWriter& writer);
  // Writes out what is buffered (failures ignored) and frees the buffer.
  ~JPEGOutputStream() override;

  // Hands the buffered bytes to the writer and empties the buffer.
  virtual void Flush();
  // Hands `size` bytes straight to the writer, without copying.
  virtual void WriteThrough(const uint8_t* data, uint32_t size);

  void PutByte(uint8_t b) {
    if (fFill == kCapacity) Flush();
    fBuffer[fFill++] = b;
  }
  void Put16(uint32_t v) {
    PutByte(uint8_t(v >> 8));
    PutByte(uint8_t(v));
  }

  // Room for at least `bytes` (<= kCapacity) at the returned position;
  // Commit then takes the bytes up to `end`.
  uint8_t* Reserve(uint32_t bytes) {
    if (kCapacity - fFill < bytes) Flush();
    return fBuffer + fFill;
  }
  void Commit(const uint8_t* end) { fFill = uint32_t(end - fBuffer); }
  // The end of the buffer: what Reserve answers has room up to here.
  uint8_t* Limit() const { return fBuffer + kCapacity; }

  void CloseWriter();

 private:
  DexJPEGWriter fWriter;
  uint8_t* fBuffer = nullptr;
  uint32_t fFill = 0;
};

class JPEGEncoder;

// One job of the sampled coding pass: converts, transforms and quantises a
// range of MCU columns of the current band into the band buffers.
struct JPEGThreadEncodeParams {
  JPEGEncoder* encoder = nullptr;
  DexJPEGImageContent band{};
  uint32_t mcuCount = 0;
  uint32_t firstMCU = 0;
  uint32_t bandRows = 0;
};

// One JPEG encode: takes metadata segments, then the whole image through a
// row source, and writes SOI, APPn, DQT, DRI, APP14, SOF, DHT, SOS with the
// entropy-coded data, and EOI through the writer. Owns its output stream,
// converter and working stores; does not own the writer's sink. Used by one
// thread at a time; the sampled road hands transform work to host tasks.
class JPEGEncoder final : public JPEGAllocator {
 public:
  enum class FrameKind { None, Baseline, Extended, Progressive };
  enum class EntropyMode { None, Sampled, Exact, Prebuilt };

  // Throws std::bad_alloc.
  JPEGEncoder(const DexJPEGWriter& writer, const DexJPEGEncodeOptions& options);
  // Writes out pending bits and buffered bytes (failures ignored).
  ~JPEGEncoder() override;

  // Both answer a result code or throw Exception / std::bad_alloc.
  DexJPEGResult WriteMetaData(const DexJPEGMetaData& segment);
  DexJPEGResult WriteContent(const DexJPEGHeader& header, const EncodeContentSource& source);

  // Entry of a sampled-road job (JPEGThreadEncodeParams); always true.
  static uint8_t RunJob(void* params);

 private:
  struct Component {
    uint8_t h = 1, v = 1;
    uint8_t quantTable = 0;
    uint8_t dcTable = 0, acTable = 0;
    int16_t predictor = 0;
    uint32_t blocksPerRow = 0;  // over the MCU-padded plane
    uint32_t blockRows = 0;     // of the whole padded image
    uint32_t blocksWide = 0;    // of the component's own size (non-interleaved scans)
    uint32_t blocksHigh = 0;
    int16_t* store = nullptr;  // whole image, or one band on the sampled road
  };

  // Table record and frame set-up.
  DexJPEGResult SetUpFrame(const DexJPEGHeader& header);
  void WriteSOI();
  void WriteQuantTables();
  void WriteRestartInterval();
  void WriteFrameHeader(uint8_t sofMarker);
  void WriteHuffmanTables();
  void WriteScanHeader(const uint8_t* components, int count, const uint8_t* dcTables, const uint8_t* acTables,
                       uint8_t ss, uint8_t se);
  void Finish(const EncodeContentSource& source);

  // Coding roads.
  DexJPEGResult EncodeSampled(const EncodeContentSource& source);
  DexJPEGResult EncodeExact(const EncodeContentSource& source);
  DexJPEGResult EncodeProgressive(const EncodeContentSource& source);

  DexJPEGResult FetchBand(const EncodeContentSource& source, uint32_t row, uint32_t rows, DexJPEGImageContent* band);
  BandPlanes PlanesAt(uint32_t blockRow) const;
  // Makes every component's store, of `blockRows` rows of blocks (0: the
  // whole image) plus `slack` values, in one block of memory.
  void AllocateStores(uint32_t blockRows, uint32_t slack);
  uint32_t BandRows(uint32_t row) const;
  void TransformMCUs(const BandPlanes& planes, uint32_t firstMCU, uint32_t endMCU) const;
  void BuildTables(bool sampledFloor);
  void ResetPredictors();
  void CodeMCURow(const BandPlanes& planes);
  template <bool kCount>
  void ProgressiveACBand(int c, int ss, int se);
  static void EmitEOBRun(BitSink& sink, uint32_t run, const EncoderHuffmanTable& table);
  void FlushBits();

  // Stream and options.
  DexJPEGWriter fWriter;
  DexJPEGEncodeOptions fOptions;
  JPEGOutputStream* fStream = nullptr;
  ColorConverter* fConverter = nullptr;
  int fState = 0;  // 0 nothing written, 1 SOI written, 2 frame header written
  bool fContentStarted = false;
  FrameKind fFrameKind = FrameKind::None;
  EntropyMode fEntropyMode = EntropyMode::None;
  EntropyMode fStatistics = EntropyMode::Sampled;  // how this frame gathers its counts
  EncoderColorModel fColorModel = EncoderColorModel::RGB;

  // Frame.
  uint16_t fWidth = 0, fHeight = 0;
  uint16_t fNextRow = 0;
  uint8_t fComponentCount = 0;
  uint8_t fMaxH = 1, fMaxV = 1;
  uint32_t fMCUsPerRow = 0, fMCURows = 0;
  ConverterLayout fLayout;
  Component fComponents[4];
  ScratchArray<int16_t> fStores;
  EncoderQuantSlot fQuant[4];
  void (*fTransform)(const int16_t*, const EncoderQuantSlot&, int16_t*) = nullptr;
  SequentialRowCoder fCodeRow = nullptr;

  // Entropy coding.
  EncoderHuffmanTable fDC[4];
  EncoderHuffmanTable fAC[4];
  BitSink fBits;
  // Progressive AC scans: the end-of-band run of the current scan.
  uint32_t fEOBRun = 0;
  EncoderHuffmanTable* fCountTable = nullptr;
};

}  // namespace DexJPEG::Impl
