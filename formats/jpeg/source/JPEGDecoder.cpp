// JPEGDecoder.cpp - the decoder's marker loop and its header, table and metadata segments.
#include "formats/jpeg/source/JPEGDecoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/budget/ReadBudget.h"

namespace DexJPEG::Impl {

namespace {

// The process-wide content handler every decoder reports to.
DecodeContentHandler& DefaultContentHandler() {
  static DecodeContentHandler handler;
  return handler;
}

// Identifiers of the APP14 segment that declares the colour transform of the
// components; its transform byte sits at payload offset 11. Our encoder writes
// the first; the second is the identifier other encoders write in their
// colour-transform segment.
constexpr uint8_t kOwnTransformSegmentId[5] = {'T', 'o', 'v', 'i', 'k'};
constexpr uint8_t kTransformSegmentId[5] = {0x41, 0x64, 0x6F, 0x62, 0x65};

bool IsTransformSegment(const uint8_t* payload) {
  return std::memcmp(payload, kOwnTransformSegmentId, 5) == 0 || std::memcmp(payload, kTransformSegmentId, 5) == 0;
}

constexpr uint32_t kInputCapacity = 4096;
// Scan data is read in larger pieces: a photo's megabytes in few reads. A
// small frame's buffer is sized to what its scans are likely to hold, a few
// bytes a block, so that a fresh process or thread does not fault in pages
// the file never fills.
constexpr uint32_t kScanInputCapacity = 65536;
constexpr uint32_t kScanBytesPerBlock = 4;

inline uint16_t BigEndian16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

// Channels written per pixel; 0 for a colour space that does not exist.
uint8_t OutputChannels(DexJPEGColorSpace space, uint8_t components) {
  switch (space) {
    case DexJPEGColorSpaceRGB:
    case DexJPEGColorSpaceLab: return 3;
    case DexJPEGColorSpaceGray: return 1;
    case DexJPEGColorSpaceCMYK:
    case DexJPEGColorSpaceXRGB: return 4;
    case DexJPEGColorSpaceNative: return components;
    default: return 0;
  }
}

DexJPEGColorSpace DefaultColorSpace(uint8_t components) {
  switch (components) {
    case 1: return DexJPEGColorSpaceGray;
    case 3: return DexJPEGColorSpaceRGB;
    case 4: return DexJPEGColorSpaceCMYK;
    default: return DexJPEGColorSpaceDefault;
  }
}

}  // namespace

JPEGDecoder::JPEGDecoder(const DexJPEGReader& reader, DexJPEGDecodeOptions options, bool strict,
                         const DexJPEGWarningHandler* warnings)
    : fReader(reader),
      fOptions(options),
      fStrict(strict),
      fWarnings(warnings),
      fInput(reader),
      fContentHandler(&DefaultContentHandler()) {
  std::memset(fQuantTables, 0, sizeof(fQuantTables));
  CountThreadDecode();
  if (options.scaleX == options.scaleY && (options.scaleX == 2 || options.scaleX == 4))
    fBlockSide = uint8_t(8 / options.scaleX);
  fInput.Allocate(kInputCapacity);
  if (!fInput.Cursor()) throw std::bad_alloc();
}

JPEGDecoder::~JPEGDecoder() {
  for (SharedHuffmanTable* table : fHeld) ReleaseHuffmanTable(table);
}

DexJPEGResult JPEGDecoder::ReadHeader(const DexJPEGMetaDataHandler* handler, DexJPEGHeader* header) {
  fMetaDataHandler = handler;
  if (fStage != DecodeStage::kBeforeScan) return 0;
  DexJPEGResult result = ParseMarkers(kParseHeader);
  fFrameLocked = fWidth != 0 && fHeight != 0;
  fReduced = fBlockSide == 8 && !(fOptions.scaleX == 1 && fOptions.scaleY == 1);
  header->width = uint16_t(fReduced ? fGridWidth : OutWidth());
  header->height = uint16_t(fReduced ? fGridHeight : OutHeight());
  header->componentCount = fComponentCount;
  header->colorSpace = DefaultColorSpace(fComponentCount);
  return result;
}

DexJPEGResult JPEGDecoder::ReadContent(DexJPEGColorSpace space, const ContentCallbacks& content) {
  if (space == DexJPEGColorSpaceDefault) {
    space = fComponentCount == 1 ? DexJPEGColorSpaceGray
                                 : (fComponentCount == 4 ? DexJPEGColorSpaceCMYK : DexJPEGColorSpaceRGB);
  }
  if (OutputChannels(space, 1) == 0) return kDexJPEGErrBadArgument;
  fContent = content;
  fColorSpace = space;
  return ParseMarkers(fReduced ? kDecodeReduced : kDecodeFull);
}

bool JPEGDecoder::Warn(DexJPEGResult code) {
  if (fStrict) {
    fStatus = code;
    return false;
  }
  if (fWarnings && fWarnings->callback && !fWarnings->callback(fWarnings->userData, code)) {
    fStatus = code;
    return false;
  }
  return true;
}

bool JPEGDecoder::NextMarker(uint8_t* marker) {
  fPendingMarker = kNoPendingMarker;
  for (;;) {
    if (!fInput.Ensure(2)) return false;
    const uint8_t* p = fInput.Cursor();
    uint32_t available = fInput.Available();
    const void* ff = std::memchr(p, 0xFF, available - 1);
    if (!ff) {
      fInput.Advance(available - (p[available - 1] == 0xFF ? 1 : 0));
      continue;
    }
    uint32_t at = uint32_t(static_cast<const uint8_t*>(ff) - p);
    if (p[at + 1] == kMarkerFill) {
      fInput.Advance(at + 1);
      continue;
    }
    *marker = p[at + 1];
    fInput.Advance(at + 2);
    return true;
  }
}

DexJPEGResult JPEGDecoder::ParseMarkers(int32_t flags) {
  fBitsPastEnd = 0;
  const bool storesBefore = fStoresMade;
  DexJPEGResult result = 0;
  uint8_t marker = kMarkerSOS;
  // A parse that stopped at a scan header resumes there; any other starts at
  // the start-of-image marker.
  bool more = fStage == DecodeStage::kAtScan;
  if (!more) {
    while ((more = NextMarker(&marker)) && marker != kMarkerSOI) {
    }
  }
  while (more) {
    if (ParseSegment(marker, flags, &result)) break;
    if (fStatus != 0) {
      result = fStatus;
      break;
    }
    if (!NextMarker(&marker)) {
      result = 0;
      break;
    }
  }
  if (fStage == DecodeStage::kScanDecoded && fStoresMade && !storesBefore && !fStreaming && fStatus == 0) {
    OutputBuffered(fReduced ? kDecodeReduced : kDecodeFull);
    result = fStatus;
  }
  if (fStoresMade && !storesBefore) {
    for (CoefficientStore& s : fStores) {
      s.coefficients.Reset();
      s.nonZero.Reset();
    }
    fStoresMade = false;
  }
  // A failure recorded on the way (a bad table or frame header) is the
  // better answer than its consequence, the missing frame.
  if (fWidth == 0 || fHeight == 0) {
    if (fStatus == 0) fStatus = kDexJPEGErrNoFrame;
    return fStatus;
  }
  return result != 0 ? result : fStatus;
}

bool JPEGDecoder::ParseSegment(uint8_t marker, int32_t flags, DexJPEGResult* result) {
  const bool decoding = flags & (kDecodeFull | kDecodeReduced);
  if (marker == kMarkerSOI) {
    fContentHandler->StartOfImage();
    return false;
  }
  if (marker == kMarkerEOI) {
    fContentHandler->EndOfImage();
    *result = 0;
    return true;
  }
  // Restart markers between scans and stuffed bytes carry nothing here.
  if (IsRestartMarker(marker) || marker == kMarkerStuffed) return false;
  if (marker == kMarkerSOS && fScanHeaderRead) {
    // The scan whose header the parse stopped at.
    ScanCase(flags);
    if (fStatus == 0 && !decoding) {
      *result = 0;
      return true;
    }
    return false;
  }

  // Every other marker has a length.
  if (!fInput.Ensure(2)) {
    Warn(kDexJPEGErrPrematureEnd);
    *result = kDexJPEGErrPrematureEnd;
    return true;
  }
  const uint32_t length = BigEndian16(fInput.Cursor());
  fInput.Advance(2);
  const uint32_t payload = length >= 2 ? length - 2 : 0;
  const bool parsed = marker == kMarkerSOF0 || marker == kMarkerSOF1 || marker == kMarkerSOF2 ||
                      marker == kMarkerDHT || marker == kMarkerDQT || marker == kMarkerSOS || marker == kMarkerDRI;
  if (parsed && !fInput.Ensure(payload)) {
    *result = fStatus;
    return true;
  }
  const uint8_t* p = fInput.Cursor();
  switch (marker) {
    case kMarkerSOF2:
      fProgressive = true;
      [[fallthrough]];
    case kMarkerSOF0:
    case kMarkerSOF1:
      ParseFrameHeader(p, payload);
      fInput.Advance(payload);
      if (fContentHandler->Status() != 0) {
        *result = fContentHandler->Status();
        return true;
      }
      return false;
    case kMarkerDHT:
      ParseHuffmanTables(p, payload);
      fInput.Advance(payload);
      return false;
    case kMarkerDQT:
      ParseQuantTables(p, payload);
      fInput.Advance(payload);
      return false;
    case kMarkerDRI:
      if (payload >= 2) {
        fRestartInterval = BigEndian16(p);
        fContentHandler->RestartInterval(fRestartInterval);
      }
      fInput.Advance(payload);
      return false;
    case kMarkerSOS:
      ParseScanHeader(p, payload);
      fInput.Advance(payload);
      if (fStatus == 0) {
        ScanCase(flags);
        if (fStatus == 0 && !decoding) {
          *result = 0;
          return true;
        }
      }
      return false;
    default:
      break;
  }
  // Lossless, hierarchical and arithmetic-coded frames are not decoded: the
  // parse ends as if no frame came.
  const bool otherFrame = (marker >= kMarkerSOF3 && marker <= kMarkerSOF15 && marker != kMarkerDHT &&
                           marker != kMarkerJPG && marker != kMarkerDAC);
  if (otherFrame) {
    fInput.Skip(payload);
    *result = 0;
    return true;
  }
  if (marker >= kMarkerAPP0 && marker <= kMarkerAPP15) {
    ParseApplicationSegment(marker - kMarkerAPP0, payload);
  } else {
    fInput.Skip(payload);
  }
  return false;
}

void JPEGDecoder::ScanCase(int32_t flags) {
  fStage = DecodeStage::kAtScan;
  if (fProgressive) fStreaming = false;
  if (!(flags & (kDecodeFull | kDecodeReduced))) return;
  // A scan before any usable frame has nothing to decode into; its data is
  // passed over by the marker search.
  if (fComponentCount == 0 || fWidth == 0 || fHeight == 0) {
    fScanHeaderRead = false;
    return;
  }
  fFrameLocked = true;
  // Each progressive scan goes over the whole image: a file of a few bytes
  // a scan could make the decode take minutes. Real files have some ten;
  // past the budget's limit the image is what the scans so far made it.
  if (fProgressive && ++fProgressiveScans > plat::budget::kMaxScans) {
    fScanHeaderRead = false;
    if (fStoresMade) fStage = DecodeStage::kScanDecoded;
    return;
  }
  // The frame's blocks: each component's share of its 8 x 8 squares.
  uint64_t blocks = 0;
  for (int c = 0; c < fComponentCount; ++c) {
    blocks += uint64_t((uint32_t(fWidth) * fComponents[c].h + 8u * fMaxH - 1) / (8u * fMaxH)) *
              ((uint32_t(fHeight) * fComponents[c].v + 8u * fMaxV - 1) / (8u * fMaxV));
  }
  const uint64_t wanted = std::min<uint64_t>(blocks * kScanBytesPerBlock, kScanInputCapacity);
  fInput.Grow(uint32_t((wanted + 4095) & ~uint64_t(4095)));
  SelectConverters();
  fBitBuffer = 0;
  fBitCount = 0;
  fPendingMarker = kNoPendingMarker;
  if (fStreaming) {
    DecodeStreaming(flags);
    fScanHeaderRead = false;
  } else {
    if (!fStoresMade) AllocateStores(flags);
    if (fProgressive) {
      DecodeProgressiveScan(flags);
    } else {
      DecodeBufferedScan(flags);
    }
  }
  fStage = DecodeStage::kScanDecoded;
}

void JPEGDecoder::ParseFrameHeader(const uint8_t* p, uint32_t length) {
  if (length < 6) {
    fStatus = kDexJPEGErrFrameHeader;
    return;
  }
  const uint16_t height = BigEndian16(p + 1);
  const uint16_t width = BigEndian16(p + 3);
  const uint8_t count = p[5];
  if (count == 0 || count > 4) {
    fStatus = kDexJPEGErrComponentCount;
    return;
  }
  if (length < 6 + 3u * count) {
    fStatus = kDexJPEGErrFrameHeader;
    return;
  }
  FrameComponent components[4];
  uint8_t maxH = fMaxH, maxV = fMaxV;
  for (uint8_t i = 0; i < count; ++i) {
    const uint8_t* c = p + 6 + 3 * i;
    FrameComponent fc{c[0], uint8_t(c[1] >> 4), uint8_t(c[1] & 0x0F), c[2]};
    if (fc.h > 4 || fc.v > 4 || fc.tq > 3) {
      fStatus = kDexJPEGErrFrameHeader;
      return;
    }
    if (count == 1) {
      fc.h = 1;
      fc.v = 1;
    } else if (fc.h == 0 || fc.v == 0) {
      fStatus = kDexJPEGErrFrameHeader;
      return;
    }
    if (fc.h > maxH) maxH = fc.h;
    if (fc.v > maxV) maxV = fc.v;
    components[i] = fc;
  }
  // The work buffers, and the caller's image sized from the reported header,
  // are cut to the frame that came first: a later one (another image's, once
  // ReadHeader found no scan) may not change its shape.
  if (fFrameLocked) {
    bool same = width == fWidth && height == fHeight && count == fComponentCount && maxH == fMaxH && maxV == fMaxV;
    for (uint8_t i = 0; same && i < count; ++i) {
      same = components[i].h == fComponents[i].h && components[i].v == fComponents[i].v;
    }
    if (!same) {
      fStatus = kDexJPEGErrFrameHeader;
      return;
    }
  }
  // Up-sampling replicates samples by whole factors only.
  for (uint8_t i = 0; i < count; ++i) {
    if (maxH % components[i].h != 0 || maxV % components[i].v != 0) {
      fStatus = kDexJPEGErrFrameHeader;
      return;
    }
  }
  fComponentCount = count;
  std::memcpy(fComponents, components, sizeof(FrameComponent) * count);
  fMaxH = maxH;
  fMaxV = maxV;
  fWidth = width;
  fHeight = height;
  fGridWidth = uint16_t(fMaxH * ((uint32_t(fWidth) + 8 * fMaxH - 1) / (8 * fMaxH)));
  fGridHeight = uint16_t(fMaxV * ((uint32_t(fHeight) + 8 * fMaxV - 1) / (8 * fMaxV)));
  SetComponentScales();
  fContentHandler->FrameHeader(fWidth, fHeight, fComponents, fComponentCount);
}

void JPEGDecoder::SetComponentScales() {
  // A scaled block of a sub-sampled component covers `ratio` times the output
  // pixels a full-resolution one does: it gives that many samples (up to the
  // 8 its coefficients hold) so that its colour keeps the output's
  // resolution; a ratio that is not a power of two keeps the block side and
  // repeats each sample.
  const auto split = [this](uint32_t ratio, uint8_t* side, uint8_t* repeat) {
    const uint32_t wanted = uint32_t(fBlockSide) * ratio;
    if (fBlockSide == 8 || (ratio & (ratio - 1)) != 0) {
      *side = fBlockSide;
      *repeat = uint8_t(ratio);
    } else {
      *side = uint8_t(std::min<uint32_t>(wanted, 8));
      *repeat = uint8_t(wanted / *side);
    }
  };
  for (int c = 0; c < 4; ++c) {
    const uint32_t ratioH = c < fComponentCount ? fMaxH / fComponents[c].h : 1;
    const uint32_t ratioV = c < fComponentCount ? fMaxV / fComponents[c].v : 1;
    split(ratioH, &fSideX[c], &fRepH[c]);
    split(ratioV, &fSideY[c], &fRepV[c]);
  }
}

void JPEGDecoder::ParseScanHeader(const uint8_t* p, uint32_t length) {
  fScanHeaderRead = true;
  if (length < 1 || p[0] >= 5 || length < 1 + 2u * p[0] + 3) {
    fStatus = kDexJPEGErrScanHeader;
    return;
  }
  ScanHeader scan{};
  scan.ns = p[0];
  for (uint8_t i = 0; i < scan.ns; ++i) {
    const uint8_t cs = p[1 + 2 * i];
    const uint8_t td = p[2 + 2 * i] >> 4, ta = p[2 + 2 * i] & 0x0F;
    int index = -1;
    for (int c = 0; c < fComponentCount; ++c) {
      if (fComponents[c].id == cs) {
        index = c;
        break;
      }
    }
    if (index < 0 || td > 3 || ta > 3) {
      fStatus = kDexJPEGErrScanHeader;
      return;
    }
    for (uint8_t j = 0; j < i; ++j) {
      if (scan.components[j].index == index) {
        fStatus = kDexJPEGErrScanHeader;
        return;
      }
    }
    ScanComponent& sc = scan.components[i];
    sc.index = uint8_t(index);
    // A table the stream never defined reads as all zero.
    sc.dcTable = fTablesDefined & (1u << td) ? fTables[td] : &EmptyHuffmanTable();
    sc.acTable = fTablesDefined & (1u << (4 + ta)) ? fTables[4 + ta] : &EmptyHuffmanTable();
    sc.h = scan.ns == 1 ? 1 : fComponents[index].h;
    sc.v = scan.ns == 1 ? 1 : fComponents[index].v;
    sc.dcPredictor = 0;
  }
  const uint8_t* tail = p + 1 + 2 * scan.ns;
  scan.ss = tail[0];
  scan.se = tail[1];
  scan.ah = tail[2] >> 4;
  scan.al = tail[2] & 0x0F;
  if (scan.se > 63 || scan.ss > scan.se || scan.ah > 13 || scan.al > 13 ||
      (fProgressive && !ValidProgressiveScan(scan))) {
    fStatus = kDexJPEGErrScanHeader;
    return;
  }
  fScan = scan;
  fContentHandler->ScanHeader(&fScan);
  if (scan.ns != fComponentCount) fStreaming = false;
}

void JPEGDecoder::ParseQuantTables(const uint8_t* p, uint32_t length) {
  while (length > 0) {
    const uint8_t pq = p[0] >> 4, tq = p[0] & 0x0F;
    if (tq > 3) {
      fStatus = kDexJPEGErrQuantTableNumber;
      return;
    }
    if (pq > 1) {
      fStatus = kDexJPEGErrQuantPrecision;
      return;
    }
    const uint32_t need = pq ? 128 : 64;
    if (length - 1 < need) {
      fStatus = kDexJPEGErrQuantTableShort;
      return;
    }
    uint16_t values[64];
    for (int k = 0; k < 64; ++k) {
      values[kZigZag[k]] = pq ? BigEndian16(p + 1 + 2 * k) : p[1 + k];
    }
    ScaleQuantTable(values, &fQuantTables[tq], fBlockSide != 8);
    fContentHandler->QuantTable(pq, values, tq);
    p += 1 + need;
    length -= 1 + need;
  }
}

void JPEGDecoder::ParseHuffmanTables(const uint8_t* p, uint32_t length) {
  while (length > 0) {
    if (length < 17) {
      fStatus = kDexJPEGErrHuffmanTable;
      return;
    }
    const uint8_t tc = p[0] >> 4, th = p[0] & 0x0F;
    if (th > 3 || tc > 1) {
      fStatus = kDexJPEGErrHuffmanTable;
      return;
    }
    const uint8_t* counts = p + 1;
    uint32_t total = 0;
    for (int i = 0; i < 16; ++i) total += counts[i];
    if (total > 256 || 17 + total > length) {
      fStatus = kDexJPEGErrHuffmanTable;
      return;
    }
    const int slot = tc * 4 + th;
    fTablesDefined |= uint8_t(1u << slot);
    // Only one pixel per block of a sequential frame passes over the AC codes
    // (a table defined before the frame header counts as one of those); its
    // other decodes take them two at a time. A frame already known to have
    // fewer blocks than the table has windows decodes them sooner one by one
    // than it would build the windows or the pairs, unless the table is one
    // the program carries built.
    const uint64_t blocks = (uint64_t(fWidth + 7) / 8) * ((uint64_t(fHeight) + 7) / 8);
    const bool large = fWidth == 0 || blocks >= (uint64_t(1) << kLookaheadBits);
    const bool passing = fBlockSide == 8 && !(fOptions.scaleX == 1 && fOptions.scaleY == 1) && !fProgressive;
    SkipEntries skip = SkipEntries::kUnread;
    if (passing) {
      if (large) skip = SkipEntries::kBuilt;
    } else if (tc == 1 && !fProgressive &&
               (large || StandardHuffmanTable(tc, counts, SkipEntries::kPairs) != nullptr)) {
      skip = SkipEntries::kPairs;
    }
    // The table it replaces is given back: scans take their tables when
    // their headers are read, after any table segments before them.
    SharedHuffmanTable* const replaced = fHeld[slot];
    const DexJPEGResult built = LoadHuffmanTable(tc, counts, skip, &fOwnTables[2 * th + tc], &fTables[slot],
                                                 &fHeld[slot]);
    ReleaseHuffmanTable(replaced);
    if (built != 0) {
      fStatus = built;
      return;
    }
    if (tc == 0) {
      fContentHandler->DCHuffmanTable(fTables[slot], 4);
    } else {
      fContentHandler->ACHuffmanTable(fTables[slot], 4);
    }
    p += 17 + total;
    length -= 17 + total;
  }
}

void JPEGDecoder::ParseApplicationSegment(uint8_t index, uint32_t length) {
  uint8_t* buffer = nullptr;
  if (fMetaDataHandler && fMetaDataHandler->init) {
    fMetaDataHandler->init(fMetaDataHandler->userData, index, uint16_t(length), &buffer);
  }
  const uint8_t* transformBytes = nullptr;
  uint8_t head[12];
  if (buffer) {
    const bool complete = fInput.Read(buffer, length);
    if (fMetaDataHandler->process) {
      fMetaDataHandler->process(fMetaDataHandler->userData, index, uint16_t(length), buffer, complete ? 1 : 0);
    }
    if (complete) transformBytes = buffer;
  } else if (index == 14 && length >= 12) {
    if (fInput.Read(head, 12)) transformBytes = head;
    fInput.Skip(length - 12);
  } else {
    fInput.Skip(length);
  }
  if (index == 14) {
    fNoColorTransform = transformBytes && length >= 12 && IsTransformSegment(transformBytes) && transformBytes[11] == 0;
  }
}

void JPEGDecoder::SelectConverters() {
  // Chosen when a scan is decoded, from the frame then in force, so the
  // channels checked against the caller's record are the ones written.
  fOutChannels = OutputChannels(fColorSpace, fComponentCount);
  fChunkConverter = SelectConverter(fComponentCount, fColorSpace, fNoColorTransform, OutputDriver::Chunk);
  fMCUConverter = SelectConverter(fComponentCount, fColorSpace, fNoColorTransform, OutputDriver::MCU);
  fReducedConverter = SelectConverter(fComponentCount, fColorSpace, fNoColorTransform, OutputDriver::Reduced);
  fHalfChromaConverter = fComponentCount == 3 ? SelectHalfChromaConverter(fColorSpace) : nullptr;
}

}  // namespace DexJPEG::Impl
