// JPEGEncoder.cpp - the encoder's set-up, marker segments, output stream and end of stream.
#include "formats/jpeg/source/JPEGEncoder.h"

#include <cstring>
#include <new>

namespace DexJPEG::Impl {

namespace {

// The segment's length field has 16 bits and counts its own two bytes, so 65532 data bytes give
// 65534, which still fits.
constexpr uint32_t kMaxMetaDataLength = 65532;

}  // namespace

// ---- JPEGOutputStream

JPEGOutputStream::JPEGOutputStream(const DexJPEGWriter& writer) : fWriter(writer) {
  fBuffer = static_cast<uint8_t*>(HostAllocate(kCapacity, true));
}

JPEGOutputStream::~JPEGOutputStream() {
  // Flush throws when the writer refuses, and an exception leaving a destructor would end the
  // program.
  try {
    Flush();
  } catch (...) {
    // The caller has already been told of the failure, or is abandoning the stream.
  }
  HostRelease(fBuffer, true);
}

void JPEGOutputStream::Flush() {
  if (fFill == 0) return;
  const uint32_t n = fFill;
  // Emptied before the write, so a refused write drops these bytes and the destructor's Flush does
  // not offer them a second time.
  fFill = 0;
  if (!fWriter.write || !fWriter.write(fWriter.userData, fBuffer, n, nullptr))
    throw Exception(kDexJPEGErrWriteFailed);
}

// Bypasses the buffer, so callers must Flush first or these bytes would overtake the ones still
// buffered.
void JPEGOutputStream::WriteThrough(const uint8_t* data, uint32_t size) {
  if (size == 0) return;
  if (!fWriter.write || !fWriter.write(fWriter.userData, const_cast<uint8_t*>(data), size, nullptr))
    throw Exception(kDexJPEGErrWriteFailed);
}

void JPEGOutputStream::CloseWriter() {
  if (fWriter.close) fWriter.close(fWriter.userData);
}

// ---- JPEGEncoder

JPEGEncoder::JPEGEncoder(const DexJPEGWriter& writer, const DexJPEGEncodeOptions& options)
    : fWriter(writer), fOptions(options) {
  for (int i = 0; i < 4; ++i) {
    fDC[i].ResetCounts();
    fAC[i].ResetCounts();
  }
  fStream = new JPEGOutputStream(writer);
  // Modes 0 and 1 both mean baseline. An unknown mode is not refused: it becomes None, which
  // SetUpFrame and WriteContent send down their default branches.
  switch (options.frameMode) {
    case 0:
    case 1: fFrameKind = FrameKind::Baseline; break;
    case 2: fFrameKind = FrameKind::Extended; break;
    case 3: fFrameKind = FrameKind::Progressive; break;
    default: fFrameKind = FrameKind::None; break;
  }
  switch (options.entropyMode) {
    case 0:
    case 1: fEntropyMode = EntropyMode::Sampled; break;
    case 2: fEntropyMode = EntropyMode::Exact; break;
    case 3: fEntropyMode = EntropyMode::Prebuilt; break;
    default: fEntropyMode = EntropyMode::None; break;
  }
}

JPEGEncoder::~JPEGEncoder() {
  try {
    // Pending bits have to reach the buffer while the stream still exists; deleting the stream
    // then writes that buffer out.
    if (fBits.Held() > 0) FlushBits();
  } catch (...) {
  }
  delete fStream;
  delete fConverter;
}

void JPEGEncoder::WriteSOI() {
  fStream->PutByte(0xFF);
  fStream->PutByte(0xD8);
  fState = 1;
}

DexJPEGResult JPEGEncoder::WriteMetaData(const DexJPEGMetaData& segment) {
  // SOI goes out with the first segment, before the arguments are checked. fState then keeps
  // WriteContent from writing it again.
  if (fState == 0) WriteSOI();
  // Indices above 15 would name markers other than APPn and break the stream.
  if (segment.length > kMaxMetaDataLength || !segment.data || segment.appIndex > 15) return kDexJPEGErrBadArgument;
  fStream->PutByte(0xFF);
  fStream->PutByte(uint8_t(0xE0 + segment.appIndex));
  // The length covers itself but not the marker: 100 bytes for APP1 are written as FF E1 00 66,
  // then the data.
  fStream->Put16(segment.length + 2u);
  fStream->Flush();
  fStream->WriteThrough(segment.data, segment.length);
  return kDexJPEGNoErr;
}

// Checks the request and derives the frame's geometry, table choices and converter. It writes
// nothing to the stream, so a refusal here leaves the output as it was.
DexJPEGResult JPEGEncoder::SetUpFrame(const DexJPEGHeader& header) {
  int components;
  switch (header.colorSpace) {
    case DexJPEGColorSpaceRGB: components = 3; break;
    case DexJPEGColorSpaceGray: components = 1; break;
    case DexJPEGColorSpaceCMYK: components = 4; break;
    case DexJPEGColorSpaceNative: components = header.componentCount; break;
    default: return kDexJPEGErrBadArgument;
  }
  if (header.width == 0 || header.height == 0) return kDexJPEGErrBadArgument;

  // The table record: quantiser tables and each component's factors and table.
  const uint16_t* tables[4] = {};
  int tableCount = 0;
  uint8_t h[4] = {1, 1, 1, 1}, v[4] = {1, 1, 1, 1}, tq[4] = {0, 0, 0, 0};
  const int quality = fOptions.quality;
  if (quality == kCustomQuality) {
    if (components < 1 || components > 4) return kDexJPEGErrBadArgument;
    tableCount = components;
    for (int i = 0; i < components; ++i) {
      tables[i] = fOptions.quantTables[i];
      // WriteQuantTables stores each entry in a single byte, and JPEG does not allow a zero
      // quantiser, hence 1 to 255.
      for (int j = 0; j < 64; ++j)
        if (tables[i][j] < 1 || tables[i][j] > 255) return kDexJPEGErrBadArgument;
      h[i] = fOptions.hSampling[i];
      v[i] = fOptions.vSampling[i];
      tq[i] = uint8_t(i);
      if (h[i] < 1 || h[i] > 4 || v[i] < 1 || v[i] > 4) return kDexJPEGErrBadArgument;
    }
  } else if (quality >= 0 && quality < kQualityLevels) {
    tables[0] = kQualityLuminance[quality];
    tableCount = 1;
    if (components >= 2) {
      tables[1] = kQualityChrominance[quality];
      tableCount = 2;
      for (int i = 1; i < components; ++i) tq[i] = 1;
      if (QualitySubsampled(quality)) {
        // Components 1 and 2 stay at 1x1 and so get half the resolution each way. Three components
        // make 4+1+1 = 6 blocks per MCU, four make 4+1+1+4 = 10. With fewer than four components,
        // entry 3 is simply not read.
        h[0] = v[0] = 2;
        h[3] = v[3] = 2;
      }
    }
  } else {
    return kDexJPEGErrBadArgument;
  }

  fBits = BitSink();
  fWidth = header.width;
  fHeight = header.height;
  switch (header.colorSpace) {
    case DexJPEGColorSpaceGray: fColorModel = EncoderColorModel::Grey; break;
    case DexJPEGColorSpaceCMYK: fColorModel = EncoderColorModel::CMYK; break;
    case DexJPEGColorSpaceNative: fColorModel = EncoderColorModel::Native; break;
    default: fColorModel = EncoderColorModel::RGB; break;
  }
  // A progressive frame takes exact statistics whatever entropy mode was asked for; None falls
  // through to Sampled.
  if (fFrameKind == FrameKind::Progressive)
    fStatistics = EntropyMode::Exact;
  else if (fEntropyMode == EntropyMode::Exact)
    fStatistics = EntropyMode::Exact;
  else if (fEntropyMode == EntropyMode::Prebuilt)
    fStatistics = EntropyMode::Prebuilt;
  else
    fStatistics = EntropyMode::Sampled;

  if (components != header.componentCount) return kDexJPEGErrBadArgument;
  // Native input is converted as CMYK, which needs exactly four planes.
  if (fColorModel == EncoderColorModel::Native && components != 4) return kDexJPEGErrBadArgument;
  // A one-component scan is never interleaved: its MCU is one block whatever
  // the factors say, so the frame records 1x1.
  if (components == 1) h[0] = v[0] = 1;

  fComponentCount = uint8_t(components);
  fMaxH = fMaxV = 1;
  for (int i = 0; i < components; ++i) {
    if (h[i] > fMaxH) fMaxH = h[i];
    if (v[i] > fMaxV) fMaxV = v[i];
  }
  int blocksPerMCU = 0;
  for (int i = 0; i < components; ++i) {
    // Down-sampling averages whole windows of pixels.
    if (fMaxH % h[i] != 0 || fMaxV % v[i] != 0) return kDexJPEGErrBadArgument;
    blocksPerMCU += h[i] * v[i];
  }
  // JPEG limits an interleaved MCU to ten blocks. Subsampled four-component input reaches exactly
  // ten and passes; a single component is not interleaved, so the limit does not apply.
  if (components > 1 && blocksPerMCU > 10) return kDexJPEGErrBadArgument;

  // The refusals all lie above, so a header that is turned down marks no slot as present.
  for (int t = 0; t < tableCount; ++t) {
    fQuant[t].present = true;
    for (int j = 0; j < 64; ++j) fQuant[t].table[j] = float(tables[t][j]);
  }
  // Rounds up to whole MCUs: width 100 with fMaxH 2 gives (100 + 15) / 16 = 7, covering 112
  // pixels.
  fMCUsPerRow = (uint32_t(fWidth) + 8u * fMaxH - 1) / (8u * fMaxH);
  fMCURows = (uint32_t(fHeight) + 8u * fMaxV - 1) / (8u * fMaxV);

  for (int i = 0; i < components; ++i) {
    Component& c = fComponents[i];
    c.h = h[i];
    c.v = v[i];
    c.quantTable = tq[i];
    c.blocksPerRow = c.h * fMCUsPerRow;
    c.blockRows = c.v * fMCURows;
    // The component's own size, without MCU padding. At width 100 and fMaxH 2, a component with h
    // 2 has 100 samples, so 13 blocks wide against 14 per padded row; one with h 1 has 50 samples
    // and 7 blocks in both counts.
    const uint32_t w = (uint32_t(fWidth) * c.h + fMaxH - 1) / fMaxH;
    const uint32_t hh = (uint32_t(fHeight) * c.v + fMaxV - 1) / fMaxV;
    c.blocksWide = (w + 7) / 8;
    c.blocksHigh = (hh + 7) / 8;
    // Baseline JPEG allows two DC and two AC tables, so components after the first share table 1.
    // Progressive pairs the fourth component with the first, and the other kinds give each
    // component its own table.
    switch (fFrameKind) {
      case FrameKind::Baseline:
        c.dcTable = c.acTable = i == 0 ? 0 : 1;
        break;
      case FrameKind::Progressive:
        c.dcTable = c.acTable = (i == 1 || i == 2) ? 1 : 0;
        break;
      default:
        c.dcTable = c.acTable = uint8_t(i);
        break;
    }
  }

  fLayout = ConverterLayout();
  fLayout.width = fWidth;
  fLayout.height = fHeight;
  fLayout.mcusPerRow = fMCUsPerRow;
  fLayout.mcuRows = fMCURows;
  fLayout.components = fComponentCount;
  for (int i = 0; i < components; ++i) {
    fLayout.h[i] = h[i];
    fLayout.v[i] = v[i];
  }
  fLayout.maxH = fMaxH;
  fLayout.maxV = fMaxV;
  delete fConverter;
  // Cleared before Create, so that if Create throws, the destructor does not delete the old
  // converter again.
  fConverter = nullptr;
  fConverter = ColorConverter::Create(fColorModel, fLayout);
  fTransform = SelectForwardDCT();
  fCodeRow = SelectSequentialRowCoder();
  return kDexJPEGNoErr;
}

void JPEGEncoder::WriteQuantTables() {
  int present = 0;
  for (const EncoderQuantSlot& slot : fQuant) present += slot.present ? 1 : 0;
  fStream->PutByte(0xFF);
  fStream->PutByte(0xDB);
  // One DQT segment carries every present table at 65 bytes each, an id and 64 entries: two tables
  // give a length of 132.
  fStream->Put16(65u * present + 2);
  for (int t = 0; t < 4; ++t) {
    if (!fQuant[t].present) continue;
    // The high four bits stay zero, which declares 8-bit entries; the entries follow in zigzag
    // order.
    fStream->PutByte(uint8_t(t));
    for (int k = 0; k < 64; ++k) fStream->PutByte(uint8_t(int(fQuant[t].table[kEncoderZigZag[k]])));
  }
}

void JPEGEncoder::WriteRestartInterval() {
  // An interval of zero tells decoders that the scans contain no restart markers.
  static const uint8_t kDRI[6] = {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x00};
  for (uint8_t b : kDRI) fStream->PutByte(b);
}

void JPEGEncoder::WriteFrameHeader(uint8_t sofMarker) {
  // Needs SOI written and no frame header yet. In any other state the call does nothing, so
  // repeated calls leave a single header.
  if (fState != 1) return;
  static const uint8_t kIdentifier[5] = {'T', 'o', 'v', 'i', 'k'};
  static const uint8_t kTransformFields[7] = {0x00, 0x64, 0xC0, 0x00, 0x00, 0x00, 0x01};
  fStream->PutByte(0xFF);
  fStream->PutByte(0xEE);
  // Two length bytes, five identifier bytes and seven field bytes make 14; changing either array
  // means changing this number.
  fStream->Put16(14);
  fStream->Flush();
  fStream->WriteThrough(kIdentifier, 5);
  for (uint8_t b : kTransformFields) fStream->PutByte(b);

  fStream->PutByte(0xFF);
  fStream->PutByte(sofMarker);
  fStream->Put16(3u * fComponentCount + 8);
  fStream->PutByte(8);
  fStream->Put16(fHeight);
  fStream->Put16(fWidth);
  fStream->PutByte(fComponentCount);
  for (int i = 0; i < fComponentCount; ++i) {
    // Component ids are the indices from 0, and scan headers must name components by the same ids.
    fStream->PutByte(uint8_t(i));
    fStream->PutByte(uint8_t((fComponents[i].h << 4) | fComponents[i].v));
    fStream->PutByte(fComponents[i].quantTable);
  }
  fState = 2;
}

void JPEGEncoder::WriteHuffmanTables() {
  // Each table costs one class-and-id byte, 16 code-length counts and its values, so a 12-value
  // table adds 29. The loops below must write exactly the tables counted here.
  uint32_t length = 2;
  for (int i = 0; i < 4; ++i) {
    if (fDC[i].present) length += 17 + fDC[i].valueCount;
    if (fAC[i].present) length += 17 + fAC[i].valueCount;
  }
  fStream->PutByte(0xFF);
  fStream->PutByte(0xC4);
  fStream->Put16(length);
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 4; ++i) {
      const EncoderHuffmanTable& t = pass == 0 ? fDC[i] : fAC[i];
      if (!t.present) continue;
      // Pass 0 writes DC tables and pass 1 AC tables, with the class in the high four bits: AC
      // table 1 becomes 0x11.
      fStream->PutByte(uint8_t((pass << 4) | i));
      for (int n = 1; n <= 16; ++n) fStream->PutByte(t.bits[n]);
      for (int k = 0; k < t.valueCount; ++k) fStream->PutByte(t.values[k]);
    }
  }
}

// Starts a scan over coefficients ss to se in zigzag order. The closing zero byte means no
// successive approximation, so coefficients are sent at full precision.
void JPEGEncoder::WriteScanHeader(const uint8_t* components, int count, const uint8_t* dcTables,
                                  const uint8_t* acTables, uint8_t ss, uint8_t se) {
  fStream->PutByte(0xFF);
  fStream->PutByte(0xDA);
  fStream->Put16(2u * count + 6);
  fStream->PutByte(uint8_t(count));
  for (int i = 0; i < count; ++i) {
    fStream->PutByte(components[i]);
    fStream->PutByte(uint8_t((dcTables[i] << 4) | acTables[i]));
  }
  fStream->PutByte(ss);
  fStream->PutByte(se);
  fStream->PutByte(0);
}

void JPEGEncoder::FlushBits() {
  // The bit sink writes straight into the stream's buffer, so its pointer is renewed here, as
  // Reserve may empty the buffer and other writes move the fill. Commit then counts the bytes it
  // added.
  fBits.next = fStream->Reserve(16);
  fBits.Flush();
  fStream->Commit(fBits.next);
}

void JPEGEncoder::Finish(const EncodeContentSource& source) {
  // The last bits must precede EOI, and everything must be flushed before the writer is closed.
  FlushBits();
  fStream->PutByte(0xFF);
  fStream->PutByte(0xD9);
  fStream->Flush();
  if (source.end) source.end(source.user);
  fStream->CloseWriter();
  fStores.Reset();
  // These pointers lead into the single block fStores has just given up, so they are cleared along
  // with it.
  for (Component& c : fComponents) c.store = nullptr;
  delete fConverter;
  fConverter = nullptr;
}

DexJPEGResult JPEGEncoder::WriteContent(const DexJPEGHeader& header, const EncodeContentSource& source) {
  // One image per encoder: a second call would repeat tables without a frame.
  if (fContentStarted) return kDexJPEGErrBadArgument;
  // Refusals up to the pointers check come before fContentStarted is set, so the caller may try
  // again; after that the encoder is used up.
  const DexJPEGResult setUp = SetUpFrame(header);
  if (setUp != kDexJPEGNoErr) return setUp;
  if (!source.pointers) return kDexJPEGErrBadArgument;
  fContentStarted = true;

  if (fState == 0) WriteSOI();
  // Runs while the slots still hold the plain quantiser values from SetUpFrame; PrepareQuantSlot
  // gets them by pointer afterwards and may change them.
  WriteQuantTables();
  WriteRestartInterval();
  for (EncoderQuantSlot& slot : fQuant)
    if (slot.present) PrepareQuantSlot(&slot);

  // A band is one MCU row high: 16 pixel rows when fMaxV is 2.
  if (source.begin && !source.begin(source.user, 8u * fMaxV, fWidth)) return kDexJPEGErrCallbackRefused;

  DexJPEGResult result;
  if (fFrameKind == FrameKind::Progressive)
    result = EncodeProgressive(source);
  else if (fStatistics == EntropyMode::Exact)
    result = EncodeExact(source);
  else
    result = EncodeSampled(source);
  if (result != kDexJPEGNoErr) return result;
  // EOI is written only once the rows coded have reached the image height.
  if (fNextRow >= fHeight) Finish(source);
  return result;
}

}  // namespace DexJPEG::Impl
