// JPEGDecoder.h - state and control flow of one JPEG decode.
#pragma once

#include "formats/jpeg/DexJPEG.h"
#include "formats/jpeg/source/JPEGAllocator.h"
#include "formats/jpeg/source/JPEGColor.h"
#include "formats/jpeg/source/JPEGHuffman.h"
#include "formats/jpeg/source/JPEGIDCT.h"
#include "formats/jpeg/source/JPEGInputBuffer.h"

#include <cstdint>

namespace DexJPEG::Impl {

// The callbacks through which decoded rows reach the caller's image. The
// flat interface supplies them (see DexJPEGDecoderReadContent).
struct ContentCallbacks {
  void* user;
  bool (*begin)(void* user, uint32_t bandHeight, uint32_t width);
  // position: row in the low 16 bits, column in the high 16; extent: rows in
  // the low 16 bits, width in the high 16.
  bool (*pointers)(void* user, uint32_t position, uint32_t extent, DexJPEGImageContent* out);
  bool (*rowsDone)(void* user, uint32_t position, uint32_t extent, const DexJPEGImageContent* band);
  void (*end)(void* user);
};

struct FrameComponent {
  uint8_t id;
  uint8_t h;
  uint8_t v;
  uint8_t tq;
};

struct ScanComponent {
  uint8_t index;  // position in the frame's component list
  uint8_t h;      // blocks per MCU across (1 in a one-component scan)
  uint8_t v;
  int16_t dcPredictor;
  const HuffmanTable* dcTable;
  const HuffmanTable* acTable;
};

struct ScanHeader {
  uint8_t ns;
  ScanComponent components[4];
  uint8_t ss, se, ah, al;
};

// Receives the parse events of a decode. The decoder always uses the
// process-wide default, which does nothing; the events mark the points where
// a decode can be observed.
class DecodeContentHandler : public JPEGAllocator {
 public:
  virtual void StartOfImage() {}
  virtual void EndOfImage() {}
  virtual void QuantTable(uint8_t /*precision*/, const uint16_t* /*values*/, uint8_t /*table*/) {}
  virtual void RestartInterval(uint16_t /*interval*/) {}
  virtual void FrameHeader(uint16_t /*width*/, uint16_t /*height*/, const FrameComponent* /*components*/,
                           uint8_t /*count*/) {}
  virtual void DCHuffmanTable(const HuffmanTable* /*table*/, int /*unused*/) {}
  virtual void ACHuffmanTable(const HuffmanTable* /*table*/, int /*unused*/) {}
  virtual void ScanHeader(const Impl::ScanHeader* /*scan*/) {}
  virtual int64_t Status() { return 0; }
};

// Decode flags of ParseMarkers.
enum : int32_t { kParseHeader = 2, kDecodeFull = 4, kDecodeReduced = 8 };

// Marker codes: the byte that follows 0xFF.
enum JPEGMarker : uint8_t {
  kMarkerStuffed = 0x00,  // 0xFF 0x00 is a data byte 0xFF, not a marker
  kMarkerSOF0 = 0xC0,     // baseline frame
  kMarkerSOF1 = 0xC1,     // extended sequential frame
  kMarkerSOF2 = 0xC2,     // progressive frame
  kMarkerSOF3 = 0xC3,     // lossless frame
  kMarkerDHT = 0xC4,      // Huffman tables
  kMarkerSOF5 = 0xC5,     // hierarchical frames, 0xC5..0xC7
  kMarkerSOF7 = 0xC7,
  kMarkerJPG = 0xC8,      // reserved
  kMarkerSOF9 = 0xC9,     // arithmetic-coded frames, 0xC9..0xCB and 0xCD..0xCF
  kMarkerSOF11 = 0xCB,
  kMarkerDAC = 0xCC,      // arithmetic conditioning
  kMarkerSOF13 = 0xCD,
  kMarkerSOF15 = 0xCF,
  kMarkerRST0 = 0xD0,     // restart markers, 0xD0..0xD7
  kMarkerRST7 = 0xD7,
  kMarkerSOI = 0xD8,      // start of image
  kMarkerEOI = 0xD9,      // end of image
  kMarkerSOS = 0xDA,      // start of scan
  kMarkerDQT = 0xDB,      // quantisation tables
  kMarkerDRI = 0xDD,      // restart interval
  kMarkerAPP0 = 0xE0,     // application segments, 0xE0..0xEF
  kMarkerAPP15 = 0xEF,
  kMarkerFill = 0xFF,     // fill byte before a marker
};

inline bool IsRestartMarker(uint8_t marker) { return marker >= kMarkerRST0 && marker <= kMarkerRST7; }

// What fPendingMarker holds while no marker has stopped the entropy-coded data.
constexpr uint8_t kNoPendingMarker = 0xFF;

// How far a decode has come. ReadHeader's parse stops at the first scan
// header; ReadContent's resumes there.
enum class DecodeStage : uint8_t {
  kBeforeScan,   // no scan header reached yet
  kAtScan,       // a scan header was read and its data not yet decoded
  kScanDecoded,  // scan data was decoded: the whole-image roads have something to put out
};

// Work buffers of the streaming road for one frame component: one slice per
// work item of every buffer. Kept from the first streaming decode to the end
// of the decoder.
struct StreamBuffers {
  ScratchArray<int32_t> lastIndex;
  ScratchArray<int16_t> coefficients;
  ScratchArray<int16_t> idctOut;   // full size: V * fSideY rows of `planeStride` samples
  ScratchArray<int16_t> expanded;  // full size, sub-sampled components: one widened row
  ScratchArray<int16_t> dcPlane;   // reduced: fMaxV rows of 192 samples
  uint32_t blocksPerItem = 0;
  uint32_t samplesPerItem = 0;   // of idctOut
  uint32_t expandedPerItem = 0;  // of expanded
  uint32_t planeStride = 0;
};

// Whole-image coefficient store of one frame component (buffered and
// progressive roads). Blocks lie in rows over the component's block grid
// padded to whole MCUs: `blocksAcross` per row, `blocksDown` rows. A reduced
// decode keeps only each block's DC coefficient (`blockSize` 1, else 64).
//
// Progressive full-size decodes also keep, per block, which coefficients are
// non-zero (bit k: zig-zag position k), so that refinement scans go straight
// to them.
struct CoefficientStore {
  ScratchArray<int16_t> coefficients;
  ScratchArray<uint64_t> nonZero;
  uint32_t blocksAcross = 0;
  uint32_t blocksDown = 0;
  uint32_t blockSize = 64;

  int16_t* Block(uint32_t bx, uint32_t by) const {
    return coefficients.data() + (uint64_t(by) * blocksAcross + bx) * blockSize;
  }
  uint64_t* NonZero(uint32_t bx, uint32_t by) const { return nonZero.data() + uint64_t(by) * blocksAcross + bx; }
};

// Largest total of the whole-image stores of one decode. A frame that would
// need more is refused as out of memory before anything is allocated.
constexpr uint64_t kMaxStoreBytes = uint64_t(1) << 31;

struct JPEGThreadParams;
class ProgressiveScan;

// One JPEG decode: parses the markers, keeps the tables, frame and scan
// headers, and runs the scan decoders that write the caller's image through
// the content callbacks. Does not own the reader's source, the warning
// handler or the metadata handler. Used by one thread at a time; work items
// of the streaming road may run on the host's task threads and only read it.
class JPEGDecoder final : public JPEGAllocator {
 public:
  JPEGDecoder(const DexJPEGReader& reader, DexJPEGDecodeOptions options, bool strict,
              const DexJPEGWarningHandler* warnings);
  ~JPEGDecoder() override;

  // Parses up to the first scan and fills `header` (the block grid when the
  // decode is reduced). A second call answers 0 and leaves `header` alone.
  DexJPEGResult ReadHeader(const DexJPEGMetaDataHandler* handler, DexJPEGHeader* header);
  // Decodes the image into `space` through `content`.
  DexJPEGResult ReadContent(DexJPEGColorSpace space, const ContentCallbacks& content);

  // Work item entry (streaming road): inverse DCT, up-sampling, colour output.
  static uint8_t RunWorkItem(void* item);

 private:
  // Marker loop and header segments.
  DexJPEGResult ParseMarkers(int32_t flags);
  bool NextMarker(uint8_t* marker);
  // Handles one marker and its segment; answers true when the parse ends
  // there, with its answer in *result.
  bool ParseSegment(uint8_t marker, int32_t flags, DexJPEGResult* result);
  void ParseFrameHeader(const uint8_t* p, uint32_t length);
  void ParseScanHeader(const uint8_t* p, uint32_t length);
  void ParseQuantTables(const uint8_t* p, uint32_t length);
  void ParseHuffmanTables(const uint8_t* p, uint32_t length);
  void ParseApplicationSegment(uint8_t index, uint32_t length);
  void ScanCase(int32_t flags);

  // Leniency rule shared by the entropy decoders: answers whether to continue
  // after `code`; records it in fStatus when not.
  bool Warn(DexJPEGResult code);

  // Entropy decoding.
  uint8_t NextEntropyByte();
  int ReadRestartMarker();
  struct BitState {
    uint64_t bits;
    int count;
    const uint8_t* p;
  };
  // kMulti: the AC table's skip entries (one pixel per block, kDCOnly) or
  // pair entries (else) are built, and the codes go through them.
  template <bool kFast, bool kDCOnly, bool kMulti>
  int DecodeBlock(int16_t* coefficients, ScanComponent& component, BitState& state);
  bool HandleRestart();
  // Decodes `count` MCUs of the current scan into the blocks that
  // `destination` names (JPEGEntropy.h). Answers false on undecodable data;
  // a missing restart marker ends it early with the remaining blocks zero.
  template <typename Destination>
  bool DecodeMCUs(const Destination& destination, uint32_t count);

  // Streaming road.
  bool DecodeStreaming(int32_t flags);
  void AllocateStreamBuffers(int32_t flags, uint32_t threads);
  bool DecodeBand(int32_t flags, uint32_t threads);

  // Buffered road.
  void AllocateStores(int32_t flags);
  bool DecodeBufferedScan(int32_t flags);
  bool OutputBuffered(int32_t flags);

  // Progressive road: each scan refines the whole-image stores; the picture
  // comes from OutputBuffered after the last one.
  void DecodeProgressiveScan(int32_t flags);
  bool ValidProgressiveScan(const ScanHeader& scan) const;

  // Output helpers.
  bool BeginOutput(int32_t flags);
  bool StartBand(uint32_t row, uint32_t rows, uint32_t width);
  bool FinishBand(uint32_t row, uint32_t rows, uint32_t width);
  void SelectConverters();
  void WriteRows(RowConverter convert, const int16_t* const planes[4], const uint32_t strides[4],
                 const uint8_t hf[4], const uint8_t vf[4], int16_t* const expandRows[4], uint32_t rows,
                 uint32_t column, uint32_t width, uint32_t bandRow) const;
  void OutputDC(uint32_t width, uint32_t rows, uint32_t rowStride, uint32_t gridColumn,
                const int16_t* const planes[4]) const;

  // The size of the image a full decode writes: the frame's, scaled by the
  // block side, rounded up.
  uint32_t OutWidth() const { return (uint32_t(fWidth) * fBlockSide + 7) / 8; }
  uint32_t OutHeight() const { return (uint32_t(fHeight) * fBlockSide + 7) / 8; }
  // Transforms one block of component c to fSideX[c] x fSideY[c] samples.
  void TransformBlock(BlockTransformer& transform, int c, const int16_t* coefficients, int lastIndex,
                      const QuantTable& q, int16_t* out, uint32_t stride) const {
    if (lastIndex <= 1) {
      FillDCBlock(coefficients[0], q, out, stride, fSideX[c], fSideY[c]);
    } else if (fSideX[c] == fSideY[c] && fSideX[c] >= 2) {
      transform.Add(coefficients, lastIndex, out);
    } else {
      ScaledInverseDCTBlock(coefficients, lastIndex, q, out, stride, fSideX[c], fSideY[c]);
    }
  }
  // The side to build component c's BlockTransformer with.
  int TransformSide(int c) const { return fSideX[c] == fSideY[c] && fSideX[c] < 8 ? fSideX[c] : 8; }
  // Sets fSideX/fSideY and fRepH/fRepV from the frame and fBlockSide.
  void SetComponentScales();

  // Frame facts.
  uint8_t fOutChannels = 0;
  uint16_t fGridWidth = 0, fGridHeight = 0;
  uint16_t fWidth = 0, fHeight = 0;
  DexJPEGReader fReader;
  DexJPEGDecodeOptions fOptions;
  bool fStrict;
  const DexJPEGWarningHandler* fWarnings;
  const DexJPEGMetaDataHandler* fMetaDataHandler = nullptr;
  ContentCallbacks fContent{};
  DexJPEGImageContent fBand{};
  DexJPEGColorSpace fColorSpace = DexJPEGColorSpaceDefault;
  JPEGInputBuffer fInput;
  bool fReduced = false;
  // Samples across one block's side in a full decode: 8, or 4 and 2 for the
  // scaled decodes of options {2, 2} and {4, 4}.
  uint8_t fBlockSide = 8;
  // Per component: the samples a block gives across and down (full size: 8;
  // scaled: as many as the output pixels it covers, at most 8), and how many
  // times each is then repeated across and down to reach the output's
  // resolution.
  uint8_t fSideX[4] = {8, 8, 8, 8}, fSideY[4] = {8, 8, 8, 8};
  uint8_t fRepH[4] = {1, 1, 1, 1}, fRepV[4] = {1, 1, 1, 1};
  uint32_t fRowsDecoded = 0;
  bool fScanHeaderRead = false;
  // Progressive scans decoded so far; past the read budget's scan limit
  // the rest are passed over.
  uint32_t fProgressiveScans = 0;

  // Entropy state.
  uint64_t fBitBuffer = 0;  // valid bits left-aligned
  int32_t fBitCount = 0;
  int32_t fBitsPastEnd = 0;
  uint8_t fPendingMarker = kNoPendingMarker;  // else the restart index (0 for another marker)

  bool fProgressive = false;
  bool fStreaming = true;
  uint8_t fFillByte = 255;
  DecodeStage fStage = DecodeStage::kBeforeScan;

  QuantTable fQuantTables[4];
  // Only the tables whose bit is set in fTablesDefined (DC table i: bit i,
  // AC table i: bit 4 + i) hold anything. fTables[bit] is the one in use:
  // a kept one (held through fHeld[bit]), or the decoder's own: DC and AC
  // table i at fOwnTables[2 i] and [2 i + 1], so that the few a file defines
  // lie together on few pages.
  const HuffmanTable* fTables[8] = {};
  SharedHuffmanTable* fHeld[8] = {};
  HuffmanTable fOwnTables[8];
  uint8_t fTablesDefined = 0;

  uint8_t fComponentCount = 0;
  FrameComponent fComponents[4] = {{0, 1, 1, 0}, {0, 1, 1, 0}, {0, 1, 1, 0}, {0, 1, 1, 0}};
  ScanHeader fScan{};
  uint8_t fMaxH = 1, fMaxV = 1;
  // Chosen by ReadContent for the three output stages.
  RowConverter fChunkConverter = nullptr;
  RowConverter fMCUConverter = nullptr;
  RowConverter fReducedConverter = nullptr;
  RowConverter fHalfChromaConverter = nullptr;  // full size, chroma at half width
  uint16_t fRestartInterval = 0;
  uint16_t fRestartsToGo = 0;
  bool fNoColorTransform = false;
  DecodeContentHandler* fContentHandler;
  DexJPEGResult fStatus = 0;
  StreamBuffers fStreamBuffers[4];
  bool fStreamBuffersMade = false;
  CoefficientStore fStores[4];
  bool fStoresMade = false;
  bool fFrameLocked = false;  // a header was reported or buffers were cut to the frame

  friend struct JPEGThreadParams;
  friend class ProgressiveScan;
};

}  // namespace DexJPEG::Impl
