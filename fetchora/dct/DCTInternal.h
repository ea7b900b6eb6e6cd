// DCT codec internals: the per-filter state record, constant tables and the
// operations the codec's source files share.
//
// `DCTGlobals` begins with a complete stream record, so that the filter
// stream and the codec state are one object. It owns its work memory (one
// block from the big zone), its kept markers and caption until they are
// handed to the caller, and nothing else: source and target streams belong
// to the caller unless the parameters ask the close to close them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fetchora/dct/DCTErrorStop.h"
#include "fetchora/dct/ZQDCT.h"
#include "fetchora/support/ZQStream.h"

struct _t_ZQZoneRec;

// Constants ---------------------------------------------------------------------

enum {
  kDCTMaxComponents = 4,
  kDCTMaxSamplingSum = 10,
  kDCTMarkerSearchLimit = 10000,
  kDCTHuffLookBits = 10,
};

// Marker codes: the byte that follows 0xFF.
enum DCTMarker : int {
  kDCTMarkerSOF0 = 0xC0,   // baseline frame
  kDCTMarkerSOF1 = 0xC1,   // extended sequential frame
  kDCTMarkerSOF2 = 0xC2,   // progressive frame
  kDCTMarkerSOF3 = 0xC3,   // lossless frame
  kDCTMarkerDHT = 0xC4,    // Huffman tables
  kDCTMarkerSOF5 = 0xC5,   // differential (hierarchical) frames, 0xC5..0xC7
  kDCTMarkerSOF6 = 0xC6,
  kDCTMarkerSOF7 = 0xC7,
  kDCTMarkerSOF9 = 0xC9,   // arithmetic-coded frames, 0xC9..0xCB and 0xCD..0xCF
  kDCTMarkerSOF10 = 0xCA,
  kDCTMarkerSOF11 = 0xCB,
  kDCTMarkerDAC = 0xCC,    // arithmetic conditioning
  kDCTMarkerSOF13 = 0xCD,
  kDCTMarkerSOF14 = 0xCE,
  kDCTMarkerSOF15 = 0xCF,
  kDCTMarkerRST0 = 0xD0,   // restart markers, 0xD0..0xD7
  kDCTMarkerRST7 = 0xD7,
  kDCTMarkerSOI = 0xD8,    // start of image
  kDCTMarkerEOI = 0xD9,    // end of image
  kDCTMarkerSOS = 0xDA,    // start of scan
  kDCTMarkerDQT = 0xDB,    // quantisation tables
  kDCTMarkerDRI = 0xDD,    // restart interval
  kDCTMarkerAPP0 = 0xE0,   // application segments, 0xE0..0xEF
  kDCTMarkerAPP14 = 0xEE,  // the colour-transform segment and the maker's own
  kDCTMarkerAPP15 = 0xEF,
  kDCTMarkerJPG0 = 0xF0,   // extensions, 0xF0..0xFD
  kDCTMarkerJPG13 = 0xFD,
  kDCTMarkerCOM = 0xFE,    // comment
  kDCTMarkerPrefix = 0xFF, // every marker's first byte; also fill before one
};

inline bool DCTIsRestartMarker(int marker) { return marker >= kDCTMarkerRST0 && marker <= kDCTMarkerRST7; }

// Message indices into DCTErrStrTab.
enum DCTMessage : int {
  kMsgCannotAllocate = 0,
  kMsgBadACValue = 1,
  kMsgBadDCValue = 2,
  kMsgCaptionTooLong = 3,
  kMsgInvalidSampling = 4,
  kMsgSamplingSumTooBig = 5,
  kMsgBadColorTransform = 6,
  kMsgOvercommittedHuffman = 7,
  kMsgHuffTableTooBig = 8,
  kMsgMissingEOB = 9,
  kMsgInvalidRST = 10,
  kMsgInvalidMarkerInScan = 11,
  kMsgHuffcodeTooBig = 12,
  kMsgSourceEndInScan = 13,
  kMsgMissingRST = 14,
  kMsgMissingMarkerBeforeData = 15,
  kMsgMissingEOI = 16,
  kMsgMissingMarkerBeforeScan = 17,
  kMsgPrecision = 18,
  kMsgWidthZero = 19,
  kMsgHeightZero = 20,
  kMsgColorCount = 21,
  kMsgQuantTableNumber = 23,
  kMsgQuantizerZero = 24,
  kMsgNoSOI = 25,
  kMsgAPPEInvalid = 26,
  kMsgAPPEScanDirectory = 27,
  kMsgAPPECreatorLength = 28,
  kMsgDHTTableNumber = 29,
  kMsgSOSColors = 30,
  kMsgSOSComponentID = 31,
  kMsgSOFQuantTable = 32,
  kMsgSOSProgressiveACColors = 33,
  kMsgSOSFields = 34,
  kMsgSOSDCTable = 35,
  kMsgSOSACTable = 36,
  kMsgDQTAfterFirstScan = 38,
  kMsgMissingTablesBeforeSOS = 39,
  kMsgExtraSequentialScans = 40,
  kMsgLossless = 41,
  kMsgArithmetic = 42,
  kMsgDifferential = 43,
  kMsgExtensionMarker = 44,
  kMsgUnknownMarker = 45,
  kMsgMarkerTooShort = 46,
  kMsgSecondSOI = 48,
  kMsgCodeNotInTable = 51,
  kMsgTooBigForOptimized = 52,
  kMsgWriteFailed = 53,
  kMsgRepositionFailed = 54,
  kMsgOptimized2Baseline = 55,
  kMsgCloseBeforeRaster = 56,
  kMsgBadJFIFUnits = 60,
  kMsgCommentTooLong = 61,
  kMsgCaptionWithoutAPPE = 62,
  kMsgQFactorNegative = 63,
  kMsgBadEncoding = 64,
  kDCTMessageCount = 68,
};

extern const char* const DCTErrStrTab[kDCTMessageCount];

extern const char kDCTPrefixOpen[];
extern const char kDCTPrefixWrite[];
extern const char kDCTPrefixConvert[];

// Zigzag position -> natural (row-major) index, with 16 guard entries of 63.
extern const uint8_t kDCTNaturalOrder[64 + 16];
// Natural index -> zigzag position.
extern const uint8_t kDCTZigzagOrder[64];
// Largest natural row / column among zigzag positions 0..k.
extern const uint8_t kDCTRowBound[64];
extern const uint8_t kDCTColBound[64];
// Smallest quantisers whose coefficients fit a signed byte (zigzag order).
extern const uint8_t DCTMin8BitQuant[64];
// Encoder: 2^18 c(u) c(v), natural order. Decoder: 2^15 / (c(u) c(v)), zigzag order.
extern const int32_t DCTEQScale[64];
extern const int32_t DCTDQScale[64];

// Storage ------------------------------------------------------------------------

// One block of the coefficient raster: quantised coefficients in zigzag
// order and the position of the last one that may be non-zero.
struct DCTBlock {
  int16_t c[64];
  uint8_t last;
  uint8_t spare;
};

// Decoding form of a Huffman table.
struct DCTHuffDecode {
  bool defined;
  int32_t maxcode[18];    // largest code of each length, -1 when none; [17] is a sentinel
  int32_t valoffset[18];  // index of a length's first value minus its first code
  uint16_t lookup[1 << kDCTHuffLookBits];  // (length << 8) | value, 0: longer code
  // AC tables: code and magnitude bits together when both fit the lookahead:
  // value * 65536 + run * 256 + bits used; 0 otherwise.
  int32_t fast[1 << kDCTHuffLookBits];
  uint8_t values[256];
};

// A Huffman table as written in DHT: BITS and HUFFVAL.
struct DCTHuffSpec {
  uint8_t bits[17];  // bits[l]: number of codes of length l (1..16)
  uint8_t values[256];
  int count;
};

// Encoding form: code and length per symbol value (length 0: absent).
struct DCTHuffEncode {
  uint16_t code[256];
  uint8_t size[256];
};

struct DCTComponent {
  uint8_t id;
  uint8_t hs, vs;
  uint8_t tq;       // quantisation table
  uint8_t dcTable;  // Huffman tables of the current scan (encoder: of the component)
  uint8_t acTable;
  uint32_t bw, bh;    // size in blocks, padded to whole MCUs
  uint32_t rbw, rbh;  // blocks that hold image samples
  uint32_t sw, sh;    // image samples: ceil(Columns * hs / maxh) x ceil(Rows * vs / maxv)
  DCTBlock* raster;   // bw x bh blocks, row-major; null without a raster
  uint8_t* strip;     // one MCU row: 8 * vs rows of bw * 8 samples
  int32_t pred;       // DC predictor
};

struct DCTScanComponent {
  uint8_t comp;  // frame component index
  uint8_t DCCodeTableId, ACCodeTableId;  // Huffman tables of the scan
};

// One entry of a progressive scan script.
struct DCTScriptEntry {
  uint8_t ss, se, ah, al;
  uint8_t ncomp, first;  // components first .. first + ncomp - 1
  uint8_t logged;
  uint8_t acSlot;
};

enum DCTDecodeState : int {
  kDStateNothingRead = 0,
  kDStateHeaders,
  kDStateStreaming,   // a streamed scan is under way: strips and rows
  kDStateRasterRows,  // rows from the coefficient raster
  kDStateFinished,
  kDStateError,
};

enum DCTEncodeState : int {
  kEStateOpened = 0,
  kEStateScanSetup,
  kEStateTakingRows,
  kEStateAllRows,
  kEStateFinished,
  kEStateError,
};

// Horizontal layouts of the output stage.
enum DCTLayout : int {
  kLayoutGeneral = 0,
  kLayoutFullConvert,  // 4:4:4 with a transform
  kLayoutChroma21,     // component 0 (and 3) hs 2, chroma hs 1
};

// Encoder state beyond what the decoder shares.
struct DCTEncoder {
  DCTEncodeParams* params;  // the caller's, for ZQDCTConvert1 and ZQDCTRotate
  uint16_t closeTarget;
  int encoding;  // 0, 1, 2 as written
  int optimized;
  bool progressive;
  bool jfif;
  bool blend;
  int scriptOption;
  const DCTScriptEntry* script;
  int scriptCount;
  int numDC, numAC;  // tables in use
  int numQ;
  // Quantisation: threshold (unreduced value) and written quantiser per
  // table in zigzag order; divisor and threshold for coding, natural order.
  uint16_t thresh[4][64];
  int32_t divisor[4][64];
  int32_t threshold[4][64];
  // Huffman.
  DCTHuffSpec dcSpec[4], acSpec[4];
  DCTHuffEncode dcCode[4], acCode[4];
  uint32_t dcStats[4][13];
  uint32_t acStats[4][177];
  bool statsPass;     // counting symbols, writing nothing
  bool dhtWritten;
  bool tablesBuilt;
  bool twoPassRows;   // sequential with optimal tables: the rows come twice
  // Bit writer: pending bits in the low end of the accumulator.
  uint32_t bitAcc;
  int bitCount;
  uint64_t bytesSinceSOI;
  // Progressive coding.
  uint32_t eobrun;
  uint32_t correctionCount;
  uint8_t correctionBits[256 + 64];  // buffered refinement bits of the EOB run
  // Restart.
  uint32_t restartsToGo;
  int nextRst;
  // Scan directory.
  uint64_t directoryPosition;  // bytes from SOI to the first place-holder
  int directoryCount;
  int loggedCount;
  uint32_t loggedEnds[kDCTMaxLoggedScans];
  // Row intake.
  uint32_t rowsTaken;
  int pass;             // 0 or 1: pass of a two-pass sequential image
  uint8_t* rowBuf;      // Columns * Colors bytes plus three more pixels
  uint8_t* groupRows[kDCTMaxComponents];  // maxv horizontally downsampled rows, bw * 8 wide
  int groupFill;        // rows of the current sampling group taken
  int groupsInStrip;    // sampling groups of the current strip taken
  uint32_t stripIndex;  // MCU row being filled
  int32_t lastDC[kDCTMaxComponents];  // DC of the previous block, for padding blocks
  int state;
};

// The per-filter state.
struct DCTGlobals {
  _t_ZQStmRec stm;  // must stay first

  // Streams, zones and errors.
  _t_ZQStmRec* source;
  _t_ZQStmRec* target;
  _t_ZQZoneRec* zone;
  _t_ZQZoneRec* bigZone;
  DCTErrorRec err;
  bool encoding;
  bool inConversion;

  // Decoder parameters.
  uint16_t closeSource;
  DCTKeepMarkerProc keepMarker;
  uint16_t colorTransformParam;
  uint8_t convertMode;
  uint16_t scanByScan;
  int16_t chromaUpsampling;
  bool blueFirst;

  // Frame.
  bool frameSeen;
  uint16_t lx, ly;
  int framecn;
  DCTComponent jpframe[kDCTMaxComponents];
  int maxh, maxv;
  uint32_t mcusPerRow, mcusPerCol;
  int Encoding;
  int ColorTransform;
  bool allowBigSampling;

  // Current scan.
  int cn;
  DCTScanComponent jpscan[kDCTMaxComponents];
  int ss, se, ah, al;
  int scansInImage, scansCompleted;
  long blocksInScan;

  int state;
  bool haveQCoefRaster;
  bool ConvertJPEG;
  bool customQTabs;
  bool eoiDecoded;
  bool soiSeen;
  bool anyScan;
  bool anyDHT;
  bool rasterDecoded;  // every scan of a raster image has been decoded

  // Restart intervals.
  uint32_t restartInterval;
  uint32_t restartsToGo;

  // Tables.
  uint16_t qtab[4][64];  // zigzag order
  bool qDefined[4];
  int numQTabs;
  int32_t dequant[4][64];  // zigzag order
  DCTHuffDecode dcDec[4], acDec[4];

  // Markers.
  DCTRawMarker* markers;
  char* caption;
  uint16_t captionLen;
  uint16_t appeVersion;
  uint32_t appeFlags;
  uint8_t appeTransform;
  uint16_t creatorAppID;
  uint32_t numLoggedScans;
  uint8_t loggedScanNumbers[kDCTMaxLoggedScans];
  uint32_t loggedScanOffsets[kDCTMaxLoggedScans];

  // Entropy decoder.
  uint64_t acc;
  int bits;
  int pendingMarker;  // marker met inside entropy data, 0 when none
  bool sourceEnded;
  uint32_t eobrun;

  // Output stage.
  int chromaMode;  // -1 until the first scan
  int defaultChromaMode;
  int layout;
  bool rowDiff;
  int32_t cbTab[256], crTab[256];
  uint8_t* rowBuf;
  uint8_t* chromaBuf;  // two upsampled chroma rows
  uint32_t rowBytes;
  uint32_t stripIndex;  // next MCU row to produce
  int rowInStrip;       // next row within the current strip; 0: strip needed
  uint32_t rowsOut;

  // Work memory (one block from the big zone).
  void* work;

  DCTEncoder* enc;
};

inline DCTGlobals* DCTFromStream(_t_ZQStmRec* stm) { return reinterpret_cast<DCTGlobals*>(stm); }

// Error path (DCTFilter.cpp) -------------------------------------------------------

[[noreturn]] void DCTError(DCTGlobals* g, int message);
[[noreturn]] void DCTErrorLong(DCTGlobals* g, int message, long value);
[[noreturn]] void DCTErrorHex(DCTGlobals* g, int message, unsigned value);
[[noreturn]] void DCTErrorInScan(DCTGlobals* g, int message);
[[noreturn]] void DCTErrorMarkerInScan(DCTGlobals* g, int message, unsigned marker);

// Opens a decoding filter with the given message prefix.
_t_ZQStmRec* DCTOpenDecoder(_t_ZQStmRec* source, const DCTDecodeParams* params, DCTDecodeResults* results,
                            _t_ZQZoneRec* zone, _t_ZQZoneRec* bigZone, const char* prefix);

// Memory from the zones; failure reports "Cannot allocate".
void* DCTZoneAlloc(DCTGlobals* g, _t_ZQZoneRec* zone, uint64_t size, bool cleared);
void DCTZoneFree(_t_ZQZoneRec* zone, void* block);
void DCTFreeWork(DCTGlobals* g);
void DCTFreeMarkerList(_t_ZQZoneRec* zone, DCTRawMarker* list);

// Decoder (DCTDecode.cpp) ----------------------------------------------------------

// Frame set-up shared with the encoder: checks sampling and the transform
// and derives the geometry.
void DCTSetupFrame(DCTGlobals* g);
void DCTDeriveGeometry(DCTGlobals* g);
// Builds a decoding table from BITS and HUFFVAL; reports bad tables.
void DCTBuildDecodeTable(DCTGlobals* g, const uint8_t* bits, const uint8_t* values, int count, bool dc,
                         DCTHuffDecode* table);
// Parses headers up to the next SOS (true) or the end of the image (false).
bool DCTParseHeaders(DCTGlobals* g);
// One ZQDCTDScan step without the handler frame.
int DCTScanStep(DCTGlobals* g);
// Decodes all remaining scans of a raster image.
void DCTDecodeAllScans(DCTGlobals* g);
// Streaming mode: decodes the entropy data of the next MCU row into the strips.
void DCTDecodeStreamStrip(DCTGlobals* g);
// The decoder's QFactor estimate from quantisation table 0.
float DCTEstimateQFactor(const uint16_t* table0);

// Output stage (DCTOutput.cpp) -----------------------------------------------------

void DCTBuildDequant(DCTGlobals* g);
void DCTPrepareOutput(DCTGlobals* g);
// Inverse transform of one dequantised block (natural order, consumed) into
// 8 x 8 samples at `out` with row pitch `stride`.
void DCTInverseTransform(int32_t* block, int maxRow, int maxCol, uint8_t* out, uint32_t stride);
// The same in plain integers, one lane at a time: what DCTInverseTransform
// does on a processor without AVX2, and the form its vector one must match.
void DCTInverseTransformPlain(int32_t* block, int maxRow, int maxCol, uint8_t* out, uint32_t stride);
// Left and right chroma of each of n samples of a row under chroma mode 1
// (the slope-limited one); plain: one sample at a time, the form the vector
// one must match.
void DCTSlopePairs(const uint8_t* samples, uint32_t n, uint8_t* left, uint8_t* right, bool plain);
// Raster mode: transforms MCU row `stripIndex` from the raster into the strips.
void DCTStripFromRaster(DCTGlobals* g, uint32_t stripIndex);
// Fills the row buffer with output row (a, b) of the current strip.
void DCTProduceRow(DCTGlobals* g, int a, int b);
// Builds the YCbCr colour tables (exposed for tests through the rows).
void DCTBuildColorTables(int32_t* cbTab, int32_t* crTab);

// Encoder (DCTEncodeSetup.cpp, DCTEncode.cpp) ----------------------------------------

void DCTEncoderSetup(DCTGlobals* g, DCTEncodeParams* params);
void DCTWriteFrameHeaders(DCTGlobals* g);
void DCTWriteScanHeader(DCTGlobals* g);
void DCTWriteDHT(DCTGlobals* g);
void DCTFinishImage(DCTGlobals* g);
void DCTBuildOptimalTable(DCTGlobals* g, const uint32_t* counts, int slots, bool ac, DCTHuffSpec* spec);
void DCTMakeEncodeTable(const DCTHuffSpec* spec, DCTHuffEncode* table);
void DCTPutByte(DCTGlobals* g, int byte);
void DCTPutMarker(DCTGlobals* g, int code);
void DCTPutU16(DCTGlobals* g, unsigned value);
void DCTPutBytes(DCTGlobals* g, const uint8_t* bytes, size_t count);
void DCTAllocateEncoderWork(DCTGlobals* g);
// Consumes the row in the encoder's row buffer.
void DCTEncodeRow(DCTGlobals* g);
// Codes what remains and ends the image.
void DCTEncodeClose(DCTGlobals* g);
// Writes DHT (first scan only) and SOS of a sequential scan and resets the scan state.
void DCTStartSequentialScan(DCTGlobals* g);
void DCTFlushBits(DCTGlobals* g);
void DCTCheckTarget(DCTGlobals* g);

// Built-in encoder tables (DCTTables.cpp).
extern const uint8_t* const kDCTLumaQ[5];   // index 1..4
extern const uint8_t* const kDCTKromaQ[5];  // qkroma0, 1, 3, 4, 5
extern const uint8_t DCTLumaTh0[64];
extern const uint8_t DCTKromaTh0[64];
extern const uint8_t DCTDefDCHTables[8][28];  // BITS[16] then 12 values
const DCTHuffSpec& DCTDefACTable(int index);  // atsL0, atsC0, atsL1, ... atsC4
const DCTScriptEntry* DCTProgScript(int option, int colors, int* count);
extern const uint8_t TransXYSubr[28][2];
extern const uint8_t OddXSubr[32];
extern const uint8_t OddYSubr[32];
extern const uint8_t LastNonZeroAdjust[64];
