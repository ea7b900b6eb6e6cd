//===- framework/drawing/CPNGDecoder.cpp - PNG data to planar pixmaps -----===//
#include "framework/drawing/CPNGDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "framework/files/CContainer.h"
#include "framework/pixmaps/CPixmap.h"
#include "framework/runtime/CError.h"

namespace Tarvo {

// Decodes PNG data with 8-bit samples into a pixmap with one plane per channel, a row at a time.
// StreamToPixmap clears the state, checks the signature, lets ReadHeader size the passes and then
// handles chunks up to IEND. Palette and transparency chunks fill tables; the first IDAT chunk
// makes the pixmap, the inflater and a two-row buffer. InflateData fills the current row, and
// FinishRow unfilters it, writes it to the planes and swaps the two rows. fPass, fRow and fFilled
// keep the position between chunks, so image data may be split at any byte; fPass 8 means the
// image is complete.
const char* const kPNGInvalidSigError =
    "$$$/Tarvo/PNGDecoder/Error/InvalidSig=This is not valid PNG data. It does not begin with a "
    "proper signature.";
const char* const kPNGInvalidHeaderError =
    "$$$/Tarvo/PNGDecoder/Error/InvalidHeader=The PNG header data is not valid.";
const char* const kPNGInvalidDepthError =
    "$$$/Tarvo/PNGDecoder/Error/InvalidDepth=The PNG pixel depth is not supported.";
const char* const kPNGInvalidDataError =
    "$$$/Tarvo/PNGDecoder/Error/InvalidData=The PNG image data is damaged.";

namespace {

// Packs the letters first-highest, the way a big-endian 32-bit read delivers them: IHDR becomes
// 0x49484452. The uint8_t casts keep a negative char from spreading its sign into the upper bits.
constexpr unsigned long ChunkType(char a, char b, char c, char d) {
  return (static_cast<unsigned long>(static_cast<uint8_t>(a)) << 24) |
         (static_cast<unsigned long>(static_cast<uint8_t>(b)) << 16) |
         (static_cast<unsigned long>(static_cast<uint8_t>(c)) << 8) | static_cast<uint8_t>(d);
}

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Adam7 origins and steps (x origin, y origin, x step, y step); entry 0 is
// the whole image.
constexpr int32_t kPassGeometry[8][4] = {{0, 0, 1, 1}, {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                         {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// A deflate stream expands its input at most about 1032 times; image data
// that claims more than this can only be damaged, and is refused before
// the output buffer is allocated.
constexpr uint64_t kMaxInflateRatio = 1040;
// Added on top of the ratio so that very short data is not refused too early: 60 bytes allow 60 *
// 1040 + 4096 = 66496.
constexpr uint64_t kInflateSlack = 4096;

[[noreturn]] void Fail(const char* key) { throw CError(key, false, true); }

// Samples stored for one pixel; a palette image (3) stores one index. 0 marks an unknown type, for
// which StreamToPixmap returns null rather than throwing.
int Channels(uint8_t colorType) {
  switch (colorType) {
  case 0:
  case 3: return 1;
  case 2: return 3;
  case 4: return 2;
  case 6: return 4;
  default: return 0;
  }
}

inline uint8_t PaethPredictor(int a, int b, int c) {
  // Without branches: the first of a, b, c (in that order of preference)
  // nearest to a + b - c.
  const int pa = std::abs(b - c);
  // With p = a + b - c, the distances reduce to |p - a| = |b - c|, |p - b| = |a - c| and |p - c| =
  // |a + b - 2c|. For a 10, b 20, c 12 they are 8, 2 and 6, so b is chosen.
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  // Both comparisons are strict, so a tie goes to a before b and to b before c, as the PNG filter
  // requires.
  const int nearer = pb < pa ? b : a;
  const int best = std::min(pa, pb);
  return static_cast<uint8_t>(pc < best ? c : nearer);
}

// Rows are reconstructed in place: cur is the row being filtered (after its
// filter-type byte), prev the reconstructed row above it or null for the
// first row of a pass (whose row above counts as zeros).
template <int Bpp>
void UnfilterRow(uint8_t type, uint8_t* cur, const uint8_t* prev, int32_t length) {
  switch (type) {
  case 1: // Sub
    // Starts at the second pixel: the first has a zero left neighbour and stays as stored. The
    // loop must run upwards, since it adds bytes it has already reconstructed.
    for (int32_t i = Bpp; i < length; ++i)
      cur[i] = static_cast<uint8_t>(cur[i] + cur[i - Bpp]);
    break;
  case 2: // Up
    if (prev != nullptr)
      for (int32_t i = 0; i < length; ++i)
        cur[i] = static_cast<uint8_t>(cur[i] + prev[i]);
    break;
  case 3: // Average
    if (prev == nullptr) {
      for (int32_t i = Bpp; i < length; ++i)
        cur[i] = static_cast<uint8_t>(cur[i] + (cur[i - Bpp] >> 1));
    } else {
      for (int32_t i = 0; i < Bpp && i < length; ++i)
        cur[i] = static_cast<uint8_t>(cur[i] + (prev[i] >> 1));
      // The sum is formed as int, so its ninth bit survives the shift: 200 and 100 give 150, where
      // an 8-bit sum would give 22.
      for (int32_t i = Bpp; i < length; ++i)
        cur[i] = static_cast<uint8_t>(cur[i] + ((cur[i - Bpp] + prev[i]) >> 1));
    }
    break;
  case 4: // Paeth
    if (prev == nullptr) {
      // Above and upper-left are zero: the predictor is the left byte.
      for (int32_t i = Bpp; i < length; ++i)
        cur[i] = static_cast<uint8_t>(cur[i] + cur[i - Bpp]);
    } else {
      // In the first pixel the left and upper-left bytes are zero, which makes the predictor the
      // byte above.
      for (int32_t i = 0; i < Bpp && i < length; ++i)
        cur[i] = static_cast<uint8_t>(cur[i] + prev[i]);
      for (int32_t i = Bpp; i < length; i += Bpp) {
        // The channels of one pixel are independent of each other.
        for (int k = 0; k < Bpp && i + k < length; ++k)
          cur[i + k] = static_cast<uint8_t>(
              cur[i + k] + PaethPredictor(cur[i + k - Bpp], prev[i + k], prev[i + k - Bpp]));
      }
    }
    break;
  default: // None, and unknown types, leave the bytes as stored
    break;
  }
}

template <int Bpp>
void UnfilterRows(uint8_t* rows, int32_t rowBytes, int32_t rowCount) {
  // rowBytes counts the filter-type byte in front of the row; the filters work on the bytes after
  // it.
  const int32_t length = rowBytes - 1;
  const uint8_t* prev = nullptr;
  for (int32_t r = 0; r < rowCount; ++r) {
    uint8_t* row = rows + static_cast<size_t>(r) * static_cast<size_t>(rowBytes);
    UnfilterRow<Bpp>(row[0], row + 1, prev, length);
    prev = row + 1;
  }
}

void UnfilterAnyRow(int32_t pixelBytes, uint8_t type, uint8_t* cur, const uint8_t* prev,
                    int32_t length) {
  switch (pixelBytes) {
  case 1: UnfilterRow<1>(type, cur, prev, length); break;
  case 2: UnfilterRow<2>(type, cur, prev, length); break;
  case 3: UnfilterRow<3>(type, cur, prev, length); break;
  default: UnfilterRow<4>(type, cur, prev, length); break;
  }
}

// Writes every pixel of one pass into the planes. Pixel(s, offset) reads
// the stored pixel at s and writes plane bytes at offset.
template <int Channels, class Pixel>
void RenderRows(const uint8_t* data, const CPNGFormat::LayoutInfo& layout, int32_t outRowBytes,
                Pixel pixel) {
  for (int32_t j = 0; j < layout.rows; ++j) {
    const uint8_t* s = data + static_cast<size_t>(j) * static_cast<size_t>(layout.rowBytes);
    // Maps row j of the pass to its place in the full image. In the pass with origin 4, 0 and
    // steps 8, 8, row 1 starts at y 8 and its pixels go to x 4, 12, 20 and so on.
    size_t offset = static_cast<size_t>(layout.yOrigin + j * layout.yStep) * outRowBytes +
                    static_cast<size_t>(layout.xOrigin);
    if (layout.xStep == 1) {
      for (int32_t i = 0; i < layout.columns; ++i, s += Channels, ++offset)
        pixel(s, offset);
    } else {
      for (int32_t i = 0; i < layout.columns; ++i, s += Channels, offset += layout.xStep)
        pixel(s, offset);
    }
  }
}

} // namespace

// CPNGFormat ------------------------------------------------------------------

CPNGFormat::CPNGFormat() { CPNGFormat::Reset(); }

CPNGFormat::~CPNGFormat() = default;

void CPNGFormat::Reset() {
  fWidth = fHeight = 0;
  fBitDepth = fColorType = fCompressionMethod = fFilterMethod = fInterlaceMethod = fChannels = 0;
  for (int p = 0; p < 8; ++p)
    fLayouts[p] = {0, 0, 0, 0, kPassGeometry[p][0], kPassGeometry[p][1], kPassGeometry[p][2],
                   kPassGeometry[p][3]};
  fInflatedSize = 0;
  std::memset(fRed, 0, sizeof fRed);
  std::memset(fGreen, 0, sizeof fGreen);
  std::memset(fBlue, 0, sizeof fBlue);
  fTransparencyCount = 0;
  // Entries that a shorter tRNS chunk does not cover stay opaque.
  std::memset(fPaletteAlpha, 255, sizeof fPaletteAlpha);
  fKeyRed = fKeyGreen = fKeyBlue = 0;
}

// CPNGDecoder -----------------------------------------------------------------

CPNGDecoder::CPNGDecoder() = default;
CPNGDecoder::~CPNGDecoder() = default;

// Ties the zlib stream to an object, so dropping fInflater also ends the stream. It cannot be
// copied, because zlib's internal state belongs to this one z_stream.
struct CPNGDecoder::Inflater {
  Inflater() {
    // The zeros also select zlib's default allocators, which inflateInit reads from the struct.
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit(&stream) != Z_OK)
      Fail(kPNGInvalidDataError);
  }
  ~Inflater() { inflateEnd(&stream); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  z_stream stream;
};

void CPNGDecoder::Reset() {
  CPNGFormat::Reset();
  fPixmap.reset();
  fInflater.reset();
  // Swapping with an empty vector gives the memory back, which clear would not do. The row
  // pointers below pointed into it.
  std::vector<uint8_t>().swap(fRows);
  fPrevious = fCurrent = nullptr;
  fPass = fRow = fFilled = 0;
  fImageBytes = 0;
}

bool CPNGDecoder::TestSignature(CStream& in) {
  uint8_t bytes[8];
  in.Get(bytes, sizeof bytes);
  return std::memcmp(bytes, kSignature, sizeof bytes) == 0;
}

void CPNGDecoder::ReadSignature(CStream& in) {
  if (!TestSignature(in))
    Fail(kPNGInvalidSigError);
}

unsigned long CPNGDecoder::ReadChunk(CStream& in, CMemoryContainer& chunk, unsigned long& type,
                                     unsigned long& length) {
  length = in.Get_unum32();
  type = in.Get_unum32();
  // Tested before the buffer is sized from a length that comes straight from the data.
  if (length > kMaxChunkLength)
    Fail(kPNGInvalidDataError);
  in.GetBuffer(chunk, length); // checks the length against the bytes left
  // Taking the stored CRC also moves the stream to the length field of the next chunk.
  return in.Get_unum32();
}

void CPNGDecoder::ReadHeader(CStream& in) {
  CMemoryContainer chunk(64);
  unsigned long type = 0, length = 0;
  ReadChunk(in, chunk, type, length);
  if (type != ChunkType('I', 'H', 'D', 'R') || length < 13)
    Fail(kPNGInvalidHeaderError);
  fWidth = chunk.Get_unum32();
  fHeight = chunk.Get_unum32();
  fBitDepth = chunk.Get_unum8();
  fColorType = chunk.Get_unum8();
  fCompressionMethod = chunk.Get_unum8();
  fFilterMethod = chunk.Get_unum8();
  fInterlaceMethod = chunk.Get_unum8();
  fChannels = static_cast<uint8_t>(Channels(fColorType));

  // Checked before anything is sized from them.
  if (fWidth < 1 || fWidth > 0x7FFFFFFFu || fHeight < 1 || fHeight > 0x7FFFFFFFu)
    Fail(kPNGInvalidHeaderError);
  // From here on a sample is one byte and a pixel fChannels whole bytes, which the row code and
  // RenderPass rely on.
  if (fBitDepth != 8)
    Fail(kPNGInvalidDepthError);
  if (fChannels == 0)
    return; // unsupported colour type: the caller makes no pixmap

  // 64 bits are enough for the products below: at most 2^31 - 1 pixels each way and 4 bytes a
  // pixel, with the filter bytes or row padding, stay just under 2^64.
  const uint64_t w = fWidth, h = fHeight;
  uint64_t size[8][2] = {{w, h}};
  if (fInterlaceMethod == 1) {
    // Each size is (size - origin + step - 1) / step with the values of kPassGeometry; for origin
    // 4 and step 8 that is (w + 3) / 8. A 5 by 5 image gives 1x1, 1x1, 2x1, 1x2, 3x1, 2x3 and 5x2,
    // together its 25 pixels.
    const uint64_t passes[7][2] = {{(w + 7) / 8, (h + 7) / 8}, {(w + 3) / 8, (h + 7) / 8},
                                   {(w + 3) / 4, (h + 3) / 8}, {(w + 1) / 4, (h + 3) / 4},
                                   {(w + 1) / 2, (h + 1) / 4}, {w / 2, (h + 1) / 2},
                                   {w, h / 2}};
    for (int p = 0; p < 7; ++p) {
      size[p + 1][0] = passes[p][0];
      size[p + 1][1] = passes[p][1];
    }
  }
  uint64_t totals[8] = {};
  for (int p = 0; p < 8; ++p) {
    // An empty pass keeps the zero totalBytes set by Reset, which is how FinishRow knows to skip
    // it. A 4 pixel wide image has no second pass, as (4 + 3) / 8 is 0.
    if (size[p][0] < 1 || size[p][1] < 1)
      continue;
    // Bits rounded up to bytes, plus the filter-type byte: 10 RGB pixels take 30 + 1 = 31.
    const uint64_t rowBytes =
        (size[p][0] * fChannels * fBitDepth + 7) / 8 + (fFilterMethod == 0 ? 1 : 0);
    totals[p] = rowBytes * size[p][1];
    if (totals[p] > kMaxDecodedBytes)
      Fail(kPNGInvalidHeaderError);
    fLayouts[p].columns = static_cast<int32_t>(size[p][0]);
    fLayouts[p].rows = static_cast<int32_t>(size[p][1]);
    fLayouts[p].rowBytes = static_cast<int32_t>(rowBytes);
    fLayouts[p].totalBytes = static_cast<int32_t>(totals[p]);
  }
  // Interlaced data holds the passes in place of the whole image, and more filter bytes: a 5 by 5
  // grey image inflates to 5 * 6 = 30 bytes plain, but to 25 + 11 = 36 in passes. Entry 0 is still
  // filled in, because StartImage sizes the row buffer from it.
  uint64_t inflated = totals[0];
  if (fInterlaceMethod == 1) {
    inflated = 0;
    for (int p = 1; p < 8; ++p)
      inflated += totals[p];
  }
  // The pixmap: rows padded to 4 bytes, in as many planes as the colour
  // type can need (an alpha plane from tRNS included).
  const uint64_t planes = fChannels == 1 || fChannels == 2 ? (fColorType == 3 ? 4 : 2) : 4;
  const uint64_t pixmapBytes = ((w + 3) & ~uint64_t(3)) * h * planes;
  if (inflated > kMaxDecodedBytes || pixmapBytes > kMaxDecodedBytes)
    Fail(kPNGInvalidHeaderError);
  fInflatedSize = static_cast<uint32_t>(inflated);
}

// The first IDAT chunk sets the image up; later ones continue the same zlib stream where the last
// one stopped.
bool CPNGDecoder::Process_IDAT(CMemoryContainer& data, unsigned long length) {
  if (!fPixmap)
    StartImage(fStream, length);
  InflateData(static_cast<const uint8_t*>(data.Block().Data()), length);
  return true;
}

bool CPNGDecoder::Process_PLTE(CMemoryContainer& data, unsigned long length) {
  // Drops an incomplete last entry and anything past 256 entries. Entries the chunk does not reach
  // keep the zeros from Reset, so they show as black.
  const unsigned long entries = std::min(length / 3, 256ul);
  const auto* bytes = static_cast<const uint8_t*>(data.Block().Data());
  for (unsigned long i = 0; i < entries; ++i) {
    fRed[i] = bytes[3 * i];
    fGreen[i] = bytes[3 * i + 1];
    fBlue[i] = bytes[3 * i + 2];
  }
  return true;
}

bool CPNGDecoder::Process_tRNS(CMemoryContainer& data, unsigned long length) {
  switch (fColorType) {
  case 0:
    fTransparencyCount = 1;
    // One grey value fills the three keys; RenderPass compares with fKeyRed for grey images.
    fKeyRed = fKeyGreen = fKeyBlue = data.Get_unum16();
    break;
  case 2:
    fTransparencyCount = 1;
    fKeyRed = data.Get_unum16();
    fKeyGreen = data.Get_unum16();
    fKeyBlue = data.Get_unum16();
    break;
  case 3: {
    // One alpha byte per palette entry, from entry 0 on. An empty chunk gives count 0, and the
    // image is then treated as having no transparency.
    fTransparencyCount = static_cast<uint32_t>(std::min(length, 256ul));
    std::memcpy(fPaletteAlpha, data.Block().Data(), fTransparencyCount);
    break;
  }
  default: break;
  }
  return true;
}

// This handler and those after it, ProcessOther included, skip their chunk, so samples reach the
// pixmap as stored, without colour or gamma correction. True means go on; false would end the loop
// in ProcessChunks.
bool CPNGDecoder::Process_cHRM(CMemoryContainer&, unsigned long) { return true; }
bool CPNGDecoder::Process_gAMA(CMemoryContainer&, unsigned long) { return true; }
bool CPNGDecoder::Process_iCCP(CMemoryContainer&, unsigned long) { return true; }
bool CPNGDecoder::Process_sBIT(CMemoryContainer&, unsigned long) { return true; }
bool CPNGDecoder::Process_sRGB(CMemoryContainer&, unsigned long) { return true; }
bool CPNGDecoder::Process_bKGD(CMemoryContainer&, unsigned long) { return true; }
bool CPNGDecoder::Process_hIST(CMemoryContainer&, unsigned long) { return true; }
bool CPNGDecoder::Process_pHYs(CMemoryContainer&, unsigned long) { return true; }
bool CPNGDecoder::Process_sPLT(CMemoryContainer&, unsigned long) { return true; }
bool CPNGDecoder::Process_tIME(CMemoryContainer&, unsigned long) { return true; }
bool CPNGDecoder::Process_iTXt(CMemoryContainer&, unsigned long) { return true; }
bool CPNGDecoder::Process_tEXt(CMemoryContainer&, unsigned long) { return true; }
bool CPNGDecoder::Process_zTXt(CMemoryContainer&, unsigned long) { return true; }
bool CPNGDecoder::ProcessOther(CMemoryContainer&, unsigned long, unsigned long) { return true; }

bool CPNGDecoder::ProcessChunk(CMemoryContainer& data, unsigned long type, unsigned long length) {
  switch (type) {
  case ChunkType('I', 'D', 'A', 'T'): return Process_IDAT(data, length);
  case ChunkType('P', 'L', 'T', 'E'): return Process_PLTE(data, length);
  case ChunkType('b', 'K', 'G', 'D'): return Process_bKGD(data, length);
  case ChunkType('c', 'H', 'R', 'M'): return Process_cHRM(data, length);
  case ChunkType('g', 'A', 'M', 'A'): return Process_gAMA(data, length);
  case ChunkType('h', 'I', 'S', 'T'): return Process_hIST(data, length);
  case ChunkType('i', 'C', 'C', 'P'): return Process_iCCP(data, length);
  case ChunkType('i', 'T', 'X', 't'): return Process_iTXt(data, length);
  case ChunkType('p', 'H', 'Y', 's'): return Process_pHYs(data, length);
  case ChunkType('s', 'B', 'I', 'T'): return Process_sBIT(data, length);
  case ChunkType('s', 'P', 'L', 'T'): return Process_sPLT(data, length);
  case ChunkType('s', 'R', 'G', 'B'): return Process_sRGB(data, length);
  case ChunkType('t', 'E', 'X', 't'): return Process_tEXt(data, length);
  case ChunkType('t', 'I', 'M', 'E'): return Process_tIME(data, length);
  case ChunkType('t', 'R', 'N', 'S'): return Process_tRNS(data, length);
  case ChunkType('z', 'T', 'X', 't'): return Process_zTXt(data, length);
  default: return ProcessOther(data, type, length);
  }
}

// Returning does not mean the image is whole: StreamToPixmap checks that afterwards through
// fPixmap and fPass.
void CPNGDecoder::ProcessChunks(CStream& in) {
  // One buffer serves all chunks, so a handler must finish with its data before it returns.
  CMemoryContainer chunk(4096);
  for (;;) {
    unsigned long type = 0, length = 0;
    ReadChunk(in, chunk, type, length);
    if (type == ChunkType('I', 'E', 'N', 'D'))
      return;
    if (!ProcessChunk(chunk, type, length))
      return;
  }
}

void CPNGDecoder::StartImage(CStream* in, unsigned long length) {
  // Far more pixels than the rest of the data could ever inflate to: the
  // data can only be damaged, and no pixmap is made for it.
  if (auto* container = dynamic_cast<CContainer*>(in)) {
    // The current chunk has already been read, so its length is added to the bytes still ahead.
    // Streams that are not containers skip this test.
    const uint64_t available = container->GetLength() - container->GetPosition() + length;
    if (fInflatedSize > available * kMaxInflateRatio + kInflateSlack)
      Fail(kPNGInvalidDataError);
  }
  // Palette images expand to 3 planes, or 4 with tRNS data; grey goes from 1 to 2 and RGB from 3
  // to 4 when a key colour is set. Types 4 and 6 already count their alpha channel.
  int32_t planes = fChannels;
  if (fColorType == 3)
    planes = fTransparencyCount != 0 ? 4 : 3;
  else if ((fColorType == 0 || fColorType == 2) && fTransparencyCount != 0)
    planes = fChannels + 1;
  fPixmap = std::make_unique<CMemoryPixmap>(8, static_cast<int32_t>(fWidth),
                                            static_cast<int32_t>(fHeight), planes, 4, 0);
  fInflater = std::make_unique<Inflater>();
  // Entry 0 has the widest rows of all passes.
  fRows.resize(2 * static_cast<size_t>(fLayouts[0].rowBytes));
  fCurrent = fRows.data();
  fPrevious = nullptr;
  fPass = 0;
  if (fInterlaceMethod == 1) {
    fPass = 1;
    while (fPass < 8 && fLayouts[fPass].totalBytes <= 0)
      ++fPass;
  }
  fRow = fFilled = 0;
}

void CPNGDecoder::FinishRow() {
  const LayoutInfo& layout = fLayouts[fPass];
  int32_t skip = 0;
  if (fFilterMethod == 0) {
    // Must run before rendering, and in place: the next row's filter needs these reconstructed
    // bytes as its row above.
    UnfilterAnyRow((fChannels * fBitDepth + 7) / 8, fCurrent[0], fCurrent + 1,
                   fPrevious != nullptr ? fPrevious + 1 : nullptr, layout.rowBytes - 1);
    skip = 1;
  }
  // A one-row copy of the pass, moved down to the current row: with origin 1 and step 2, fRow 3
  // lands on y 7.
  LayoutInfo row = layout;
  row.rows = 1;
  row.yOrigin = layout.yOrigin + fRow * layout.yStep;
  RenderPass(fCurrent + skip, row, *fPixmap);
  // The two stored rows swap roles.
  uint8_t* const other = fCurrent == fRows.data() ? fRows.data() + fLayouts[0].rowBytes : fRows.data();
  fPrevious = fCurrent;
  fCurrent = other;
  fFilled = 0;
  if (++fRow < layout.rows)
    return;
  fRow = 0;
  fPrevious = nullptr; // each pass starts again from a zero row above
  // Moves on to the next pass that has pixels; a 4 pixel wide interlaced image goes from pass 1
  // straight to pass 3.
  do
    ++fPass;
  while (fInterlaceMethod == 1 && fPass < 8 && fLayouts[fPass].totalBytes <= 0);
  // A plain image has the single pass 0, so its last row completes the image.
  if (fInterlaceMethod != 1)
    fPass = 8;
}

void CPNGDecoder::InflateData(const uint8_t* bytes, unsigned long length) {
  fImageBytes += length;
  z_stream& z = fInflater->stream;
  z.next_in = const_cast<Bytef*>(bytes);
  z.avail_in = static_cast<uInt>(length);
  while (z.avail_in > 0 && fPass < 8) {
    const int32_t rowBytes = fLayouts[fPass].rowBytes;
    z.next_out = fCurrent + fFilled;
    // Output is limited to what the current row still lacks, so inflate stops at the row's end and
    // FinishRow can run before more is written.
    z.avail_out = static_cast<uInt>(rowBytes - fFilled);
    const uInt before = z.avail_in + z.avail_out;
    const int result = inflate(&z, Z_NO_FLUSH);
    // Kept for the next chunk: with rows of 31 bytes and 11 still free, fFilled is 20 and the next
    // call writes on from byte 20.
    fFilled = rowBytes - static_cast<int32_t>(z.avail_out);
    if (fFilled == rowBytes)
      FinishRow();
    // Checked after FinishRow, because the call that ends the stream may also have completed the
    // last row.
    if (result == Z_STREAM_END) {
      if (fPass < 8)
        Fail(kPNGInvalidDataError); // the data ends before the image does
      break;
    }
    // Z_BUF_ERROR just reports that no progress was possible and does not damage the stream; the
    // test below handles it.
    if (result != Z_OK && result != Z_BUF_ERROR)
      Fail(kPNGInvalidDataError);
    // inflate lowers avail_in by what it reads and avail_out by what it writes, so an unchanged
    // sum means it did neither, and looping again would never end.
    if (z.avail_in + z.avail_out == before)
      break; // no progress: more input is needed
  }
  // Bytes after the last row are ignored, as other readers do.
}

// Undoes the filters of a whole block of rows in place, with a zero row above the first one.
// rowBytes includes the filter-type byte, which stays at the front of its row. Pixels of 6 and 8
// bytes are RGB and RGBA with 16-bit samples.
void CPNGDecoder::ReverseFilterImage(uint8_t* rows, int32_t pixelBytes, int32_t rowBytes,
                                     int32_t rowCount) {
  if (rowBytes < 1 || rowCount < 1)
    return;
  switch (pixelBytes) {
  case 1: UnfilterRows<1>(rows, rowBytes, rowCount); break;
  case 2: UnfilterRows<2>(rows, rowBytes, rowCount); break;
  case 3: UnfilterRows<3>(rows, rowBytes, rowCount); break;
  case 4: UnfilterRows<4>(rows, rowBytes, rowCount); break;
  case 6: UnfilterRows<6>(rows, rowBytes, rowCount); break;
  default: UnfilterRows<8>(rows, rowBytes, rowCount); break;
  }
}

void CPNGDecoder::RenderPass(const uint8_t* data, const LayoutInfo& layout,
                             CMemoryPixmap& pixmap) {
  const int32_t outRow = pixmap.GetRowBytes();
  // The planes lie one behind the other, so one offset serves them all: 8 bytes a row and 5 rows
  // put them at 0, 40, 80 and 120.
  const size_t planeBytes = static_cast<size_t>(outRow) * static_cast<size_t>(pixmap.GetHeight());
  uint8_t* const p0 = pixmap.Base();
  uint8_t* const p1 = p0 + planeBytes;
  uint8_t* const p2 = p1 + planeBytes;
  uint8_t* const p3 = p2 + planeBytes;
  const bool keyed = fTransparencyCount != 0;
  switch (fColorType) {
  case 0:
    if (!keyed) { // RenderGray
      RenderRows<1>(data, layout, outRow, [&](const uint8_t* s, size_t o) { p0[o] = s[0]; });
    } else { // RenderGrayKeyAlpha
      // The key has 16 bits and the samples 8, so a key above 255 matches no pixel and the image
      // comes out opaque.
      const uint16_t key = fKeyRed;
      RenderRows<1>(data, layout, outRow, [&](const uint8_t* s, size_t o) {
        p0[o] = s[0];
        p1[o] = s[0] == key ? 0 : 255;
      });
    }
    break;
  case 4: // RenderGrayAlpha
    RenderRows<2>(data, layout, outRow, [&](const uint8_t* s, size_t o) {
      p0[o] = s[0];
      p1[o] = s[1];
    });
    break;
  case 2:
    if (!keyed) { // RenderRGB
      RenderRows<3>(data, layout, outRow, [&](const uint8_t* s, size_t o) {
        p0[o] = s[0];
        p1[o] = s[1];
        p2[o] = s[2];
      });
    } else { // RenderRGBKeyAlpha
      const uint16_t kr = fKeyRed, kg = fKeyGreen, kb = fKeyBlue;
      RenderRows<3>(data, layout, outRow, [&](const uint8_t* s, size_t o) {
        p0[o] = s[0];
        p1[o] = s[1];
        p2[o] = s[2];
        // A pixel is transparent just when all three samples equal the key; one that differs in a
        // single channel stays opaque.
        p3[o] = (s[0] == kr && s[1] == kg && s[2] == kb) ? 0 : 255;
      });
    }
    break;
  case 6: // RenderRGBAlpha
    RenderRows<4>(data, layout, outRow, [&](const uint8_t* s, size_t o) {
      p0[o] = s[0];
      p1[o] = s[1];
      p2[o] = s[2];
      p3[o] = s[3];
    });
    break;
  case 3:
    if (!keyed) { // RenderIndex
      RenderRows<1>(data, layout, outRow, [&](const uint8_t* s, size_t o) {
        p0[o] = fRed[s[0]];
        p1[o] = fGreen[s[0]];
        p2[o] = fBlue[s[0]];
      });
    } else { // RenderIndexAlpha
      RenderRows<1>(data, layout, outRow, [&](const uint8_t* s, size_t o) {
        p0[o] = fRed[s[0]];
        p1[o] = fGreen[s[0]];
        p2[o] = fBlue[s[0]];
        p3[o] = fPaletteAlpha[s[0]];
      });
    }
    break;
  default: break;
  }
}

CMemoryPixmap* CPNGDecoder::StreamToPixmap(CStream& in) {
  // Clears what an earlier decode left behind, so one decoder can be used for several images.
  Reset();
  std::unique_ptr<CMemoryPixmap> pixmap;
  try {
    fStream = &in;
    in.fByteSwap = std::endian::native == std::endian::little; // PNG is big-endian
    ReadSignature(in);
    ReadHeader(in);
    if (fChannels != 0) {
      ProcessChunks(in);
      // No image data, or data that ended before the last row.
      if (!fPixmap || fPass < 8)
        Fail(kPNGInvalidDataError);
      // Taken out of the member before the Reset below, which would delete it. The caller owns the
      // pointer returned at the end.
      pixmap = std::move(fPixmap);
    }
  } catch (...) {
    // The stream belongs to the caller, so no pointer to it is kept. Reset frees a partly drawn
    // pixmap and the inflater before the error passes on.
    fStream = nullptr;
    Reset();
    throw;
  }
  fStream = nullptr;
  Reset();
  return pixmap.release(); // null for an unsupported colour type
}

CMemoryPixmap* CPNGDecoder::ContainerToPixmap(CContainer& data) {
  // Starts at the first byte wherever the container was last read, since the signature must come
  // first.
  data.SetReadPosition(0);
  return StreamToPixmap(data);
}

} // namespace Tarvo
