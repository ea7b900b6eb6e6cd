//===- formats/handlers/FBJPEGStream.cpp - JPEG streams of the format layer ===//
#include "formats/handlers/FBJPEGStream.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "common/BinaryStream.h"
#include "formats/handlers/ExifParser.h"
#include "formats/handlers/FBFileFormat.h"
#include "formats/kernels/memory/BNMemory.h"
#include "formats/pixels/PixelStreams.h"
#include "framework/files/CContainer.h"

namespace Velmira {

namespace {

constexpr uint8_t kICCIdentifier[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
constexpr uint8_t kColorManagedIdentifier[9] = {'T', 'o', 'v', 'i', 'k', '_', 'C', 'M', 0};
// With the 14 header bytes a full chunk makes a payload of 65414, below kMaxSegmentPayload and
// within the 16-bit segment length.
constexpr uint32_t kICCChunkBytes = 65400;
// The 12 identifier bytes, then the chunk's number at offset 12 and the number of chunks at offset
// 13.
constexpr uint32_t kICCHeaderBytes = 14;
/// The largest APPn payload the codec writes.
constexpr uint32_t kMaxSegmentPayload = 65532;
/// The largest sample memory of a full-size decode (3.5 GiB).
constexpr uint64_t kMaxDecodeBytes = 3758096384ull;

// A codec space without a case of its own is reported as RGB.
int32_t DecodedColorMode(DexJPEGColorSpace space) {
  switch (space) {
  case DexJPEGColorSpaceCMYK:
    return kCMYK;
  case DexJPEGColorSpaceLab:
    return kLab;
  case DexJPEGColorSpaceGray:
    return kGrayscale;
  default:
    return kRGB;
  }
}

DexJPEGColorSpace EncodedColorSpace(int32_t mode) {
  switch (mode) {
  case kCMYK:
    return DexJPEGColorSpaceCMYK;
  case kLab:
    return DexJPEGColorSpaceLab;
  case kGrayscale:
    return DexJPEGColorSpaceGray;
  default:
    return DexJPEGColorSpaceRGB;
  }
}

// Rows are padded to a multiple of four bytes. Five pixels of three channels are 15 bytes or 120
// bits; (120 + 31) / 32 gives 4 words, so 16 bytes.
uint32_t RowBytesFor(uint64_t width, uint64_t channels) { return uint32_t(((width * channels * 8 + 31) / 32) * 4); }

/// Every byte becomes its complement, in place, through the kernel table.
void InvertBytes(uint8_t* bytes, uint64_t count) {
  auto invert = BNSlot<decltype(&RefBNInvertBytes)>(BNMemory, kBNInvertBytes);
  while (count > 0) {
    // The kernel takes a 32-bit signed count, so a long buffer goes in pieces of at most 1 GiB:
    // 2.5 GiB takes three calls.
    const int32_t n = int32_t(std::min<uint64_t>(count, 1u << 30));
    invert(bytes, bytes, n);
    bytes += n;
    count -= uint64_t(n);
  }
}

/// Inverts a CMYK buffer's bytes for the codec and back when it goes.
class StInvertedSamples {
public:
  // The buffer is borrowed and has to outlive this object. Complementing twice restores each byte,
  // so the destructor runs the same pass again; a null buffer makes both ends do nothing.
  StInvertedSamples(uint8_t* bytes, uint64_t count) : fBytes(bytes), fCount(count) {
    if (fBytes)
      InvertBytes(fBytes, fCount);
  }
  ~StInvertedSamples() {
    if (fBytes)
      InvertBytes(fBytes, fCount);
  }
  StInvertedSamples(const StInvertedSamples&) = delete;
  StInvertedSamples& operator=(const StInvertedSamples&) = delete;

private:
  uint8_t* fBytes;
  uint64_t fCount;
};

void AppendBytes(Tarvo::CMemoryBlock& block, const uint8_t* bytes, unsigned long count) {
  if (count == 0)
    return;
  // The old size has to be read before the block grows, because the new bytes go right behind the
  // old ones.
  const unsigned long old = block.Size();
  block.BaseAlloc(old + count, true);
  std::memcpy(static_cast<uint8_t*>(block.Data()) + old, bytes, count);
}

} // namespace

// --- Container adapters ------------------------------------------------------------

FBJPEGContainerReader::FBJPEGContainerReader(Tarvo::CContainer* in)
    : container(in), fFile(dynamic_cast<Tarvo::CFileContainer*>(in) != nullptr) {}

// Reading ahead leaves the container at the end of a block. It is moved back to the last byte the
// codec consumed, so a caller can go on reading from there. If somebody else has moved the
// container since, its position is left alone.
FBJPEGContainerReader::~FBJPEGContainerReader() {
  if (container && fAhead && container->GetPosition() == fLeftAt) {
    try {
      container->SetReadPosition(fPosition);
    } catch (...) {
    }
  }
}

// The reader's logical position. While a block is held this is fPosition, not the container's own
// position. A container that is no longer where the last refill left it was moved from outside, as
// Decompress does to start again; the block is then dropped and the container's position counts.
uint64_t FBJPEGContainerReader::Position() {
  if (fAhead && container->GetPosition() != fLeftAt) {
    fAhead = false;
    fBufferSize = 0;
  }
  return fAhead ? fPosition : container->GetPosition();
}

bool FBJPEGContainerReader::Skip(unsigned int count) {
  if (!container)
    return false;
  const uint64_t position = Position();
  // A skip has to leave at least one byte to read: at position 90 of 100, skipping 9 works and
  // skipping 10 fails without moving.
  if (position + uint64_t(count) >= container->GetLength())
    return false;
  // With a block held only the logical position moves; the next Read finds out whether it still
  // lies inside the block.
  if (fAhead)
    fPosition = position + count;
  else
    container->Skip(count);
  return true;
}

// True only when all of size was delivered. A read that meets the end copies what is left, reports
// that count and returns false; at the end itself, or for a size of 0, it returns false with a
// count of 0.
bool FBJPEGContainerReader::Read(unsigned char* buffer, unsigned int size, unsigned int* bytesRead) {
  if (!container)
    return false;
  const uint64_t position = Position(), length = container->GetLength();
  const uint64_t left = position < length ? length - position : 0;
  const uint64_t amount = std::min<uint64_t>(size, left);
  if (bytesRead)
    *bytesRead = 0;
  if (amount == 0)
    return false;
  // Other containers are read directly. fAhead stays false for them, so Position always asks the
  // container.
  if (!fFile) {
    container->Get(buffer, static_cast<unsigned long>(amount));
    if (bytesRead)
      *bytesRead = unsigned(container->GetPosition() - position);
    return amount == size;
  }
  uint64_t at = position, copied = 0;
  while (copied < amount) {
    if (!fAhead || at < fBufferAt || at >= fBufferAt + fBufferSize) {
      // The next block from the reader's position, the container left after it.
      if (!fBuffer)
        fBuffer.reset(new uint8_t[kReadAhead]);
      // The old block is given up before the container is touched. If the seek or the read throws,
      // no bytes remain that would be taken for valid ones.
      fAhead = false;
      fBufferSize = 0;
      container->SetReadPosition(at);
      // at is below length here, because amount was cut to what is left; the block is therefore
      // never empty and the loop advances.
      const uint32_t block = uint32_t(std::min<uint64_t>(kReadAhead, length - at));
      container->Get(fBuffer.get(), block);
      fBufferAt = at;
      fBufferSize = block;
      fLeftAt = container->GetPosition();
      fAhead = true;
    }
    // Copies up to the end of the block, and the loop refills for the rest. If the block held
    // bytes 0 to 999, a read of 200 from 900 would take 100, refill at 1000 and take 100 more.
    const uint64_t n = std::min<uint64_t>(amount - copied, fBufferAt + fBufferSize - at);
    std::memcpy(buffer + copied, fBuffer.get() + (at - fBufferAt), size_t(n));
    copied += n;
    at += n;
  }
  fPosition = at;
  if (bytesRead)
    *bytesRead = unsigned(copied);
  return amount == size;
}

// Exceptions stop here and become false for the codec. Success is judged by how far the container
// moved, so a Put that stores less than size also fails.
bool FBJPEGContainerWriter::Write(unsigned char* buffer, unsigned int size, unsigned int* bytesWritten) {
  if (!container)
    return false;
  const uint64_t position = container->GetPosition();
  try {
    container->Put(buffer, size);
  } catch (...) {
    return false;
  }
  const uint64_t advanced = container->GetPosition() - position;
  if (bytesWritten)
    *bytesWritten = unsigned(advanced);
  return advanced == size;
}

// --- Metadata handler -----------------------------------------------------------------

MetaDataHandler::~MetaDataHandler() = default;

// Lends the decoder a buffer for the segment's bytes. The handler keeps ownership and frees the
// previous buffer here; a zero length lends null, which ProcessMetaData turns away.
void MetaDataHandler::InitMetaData(unsigned char, unsigned short length, unsigned char** buffer) {
  fPending.reset(length ? new unsigned char[length] : nullptr);
  *buffer = fPending.get();
}

void MetaDataHandler::ProcessMetaData(unsigned char appIndex, unsigned short length, unsigned char* data,
                                      unsigned char complete) {
  // The buffer lent by InitMetaData stays until the next segment or the
  // end of the handler: the decoder still reads it after this call (an
  // APP14 transform flag).
  if (!data || data != fPending.get() || !metaInfo || !complete)
    return;
  // Each decoder recognises its segment by the leading bytes, not by appIndex, and returns true to
  // end the search. An ICC chunk ends it even when the profile is not complete yet.
  if (!DecodeExif(appIndex, length, data) && !DecodeColorProfile(appIndex, length, data))
    DecodeColorManaged(appIndex, length, data);
  // A profile chosen from the EXIF facts is only a stand-by. A later ICC segment overwrites it,
  // and while that profile is incomplete hasProfile is 0 again, so this step restores the
  // stand-by. An embedded profile thus wins whichever segment comes first.
  if (!hasProfile) {
    // The interoperability index is asked first: index 1 wins even when the EXIF colour space is
    // 1.
    if (interopIndex == 1) {
      profile = ColorProfile::GetTovikRGBProfile();
    } else if (interopIndex == 2 || exifColorSpace == 1) {
      profile = ColorProfile::GetDefaultRGBProfile();
    } else {
      return;
    }
    metaInfo->profileName = profile.GetDescription();
    hasProfile = 1;
  }
}

bool MetaDataHandler::DecodeExif(unsigned char, unsigned short length, unsigned char* data) {
  if (!metaInfo || length <= 5)
    return false;
  // Five bytes are compared, the four letters and the zero behind them, which is why shorter
  // segments are refused above.
  if (std::memcmp(data, "Exif", 5) != 0 && std::memcmp(data, "Meta", 5) != 0 && std::memcmp(data, "META", 5) != 0)
    return false;
  Tarvo::CMemoryContainer container(4096);
  // The EXIF data proper starts after six header bytes. A segment of exactly six leaves the parser
  // an empty stream.
  if (length > 6)
    container.Put(data + 6, length - 6);
  container.SetReadPosition(0);
  KelvraCommon::TReadStream stream(&container, false);
  stream.SetByteSwap(true);
  ParseExifData parser(false, false);
  // Both facts are requested because ProcessMetaData picks a profile from them when the file
  // embeds none.
  parser.wantColorSpace = true;
  parser.wantInterop = true;
  parser.ParseExifStream(&stream, false);
  interopIndex = int16_t(parser.GetInteroperabilityTag());
  exifColorSpace = parser.colorSpace;
  metaInfo->orientation = parser.orientation;
  metaInfo->bitsPerChannel = 8;
  metaInfo->resolution = 0;
  return true;
}

bool MetaDataHandler::DecodeColorProfile(unsigned char, unsigned short length, unsigned char* data) {
  // The minimum of 14 bytes also keeps the subtraction below from wrapping; a segment of exactly
  // 14 adds no data.
  if (!metaInfo || length < kICCHeaderBytes || std::memcmp(data, kICCIdentifier, sizeof kICCIdentifier) != 0)
    return false;
  // Past the writer's own limit, further chunks are ignored, so that a
  // stream of many chunks cannot grow memory and rebuild time without end.
  if (fICCChunks >= kMaxICCChunks)
    return true;
  ++fICCChunks;
  AppendBytes(iccData, data + kICCHeaderBytes, length - kICCHeaderBytes);
  iccCopy = iccData;
  try {
    ICCProfile icc;
    icc.block.reset(new Tarvo::CMemoryBlock(iccCopy));
    // Tried after each chunk, as nothing here waits for a last one. For a profile in three chunks
    // the first two attempts may fail and the third, with all the data, succeeds.
    profile = ColorProfile(icc);
    // A null profile takes the same way out as a failing constructor, so hasProfile is 1 only for
    // a usable profile.
    if (profile.IsNullProfile())
      throw YCXException(-1);
    metaInfo->profileName = profile.GetDescription();
    hasProfile = 1;
  } catch (...) {
    // Not a whole profile (yet): later chunks may complete it.
    hasProfile = 0;
  }
  return true;
}

bool MetaDataHandler::DecodeColorManaged(unsigned char, unsigned short length, unsigned char* data) {
  // Nine identifier bytes and the flag byte behind them make the minimum of 10.
  if (!metaInfo || length < 10 || std::memcmp(data, kColorManagedIdentifier, sizeof kColorManagedIdentifier) != 0)
    return false;
  // Keeps a flag of 0 apart from no marker at all: Decompress changes the pixels' colorManaged
  // only when a marker was seen.
  colorManagedSeen = 1;
  colorManaged = data[9] != 0;
  return true;
}

// --- Stream ---------------------------------------------------------------------------

// The codec is started once for the process and never ended by a stream:
// its host records may change only while no codec object exists, and
// other threads' streams may be decoding when this one ends.
FBJPEGStream::FBJPEGStream() { DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager); }

FBJPEGStream::~FBJPEGStream() { metaDataHandler.reset(); }

// Stays false when Decompress was given no info, as no metadata handler is made then.
bool FBJPEGStream::HasColorProfile() const { return metaDataHandler && metaDataHandler->hasProfile; }

bool FBJPEGStream::GetColorProfile(ColorProfile& out) const {
  if (!HasColorProfile())
    return false;
  out = metaDataHandler->profile;
  return true;
}

// Reads the header at full scale, lays out the result, then picks a decode scale: full, a half, a
// quarter or an eighth. A reduced scale needs a second decoder that starts again from the same
// position. Once the header read begins, a failure gives empty pixels and not an exception.
PixelsPtr FBJPEGStream::Decompress(Tarvo::CContainer* in, unsigned long requestedSize, ThumbnailMetaInfo* info,
                                   bool decodePixels, bool fourChannels) {
  FBJPEGContainerReader reader(in);
  // The JPEG data may begin inside the container, so the place is kept for the second decoder and
  // for counting the bytes the frame has.
  const uint64_t start = in ? in->GetPosition() : 0;
  DexJPEG::Decoder decoder(reader, DexJPEGDecodeOptions{1, 1}, 1, nullptr);
  try {
    // The handler is made once per stream and writes to the info it was made with. Callers here
    // use a new stream for each file, which also keeps one file's ICC chunks from joining
    // another's.
    if (info && !metaDataHandler)
      metaDataHandler.reset(new MetaDataHandler(info));
    const DexJPEGHeader header = decoder.ReadHeader(metaDataHandler.get());
    if (header.width == 0 || header.height == 0)
      return PixelsPtr();
    // Taken in 64 bits, since 65535 × 65535 is 4294836225, more than a signed 32-bit int holds.
    const uint64_t framePixels = uint64_t(header.width) * header.height;
    // A limit of 0 means that none was set.
    if (fMaxPixels && framePixels > fMaxPixels)
      return PixelsPtr();
    const bool thumbnailSize = requestedSize >= 1 && requestedSize <= 256;
    bool reduced = thumbnailSize && (header.width > 512 || header.height > 512);
    const int32_t mode = DecodedColorMode(header.colorSpace);
    // The image's size is the frame's, whatever scale the pixels come at.
    if (info) {
      info->imageWidth = header.width;
      info->imageHeight = header.height;
      info->colorMode = mode;
      info->bitsPerChannel = 8;
    }

    PixelsPtr pixels = Pixels::Make(0, 0, false, kRGB, Pixels::kChunky, false, -1, false);
    int32_t channels;
    // Up to 256 the result is RGB whatever the file holds, and the codec converts. Larger and
    // full-size requests keep the file's own mode.
    if (thumbnailSize) {
      pixels->colorSpace = kRGB;
      channels = fourChannels ? 4 : 3;
    } else {
      pixels->colorSpace = mode;
      // fourChannels has no effect on grey (one channel) or CMYK (four).
      channels = mode == kGrayscale ? 1 : mode == kCMYK ? 4 : fourChannels ? 4 : 3;
    }
    pixels->channels = channels;
    pixels->width = header.width;
    pixels->height = header.height;
    pixels->format = Pixels::kChunky;
    pixels->rowBytes = RowBytesFor(header.width, uint32_t(channels));
    if (metaDataHandler && metaDataHandler->colorManagedSeen)
      pixels->colorManaged = metaDataHandler->colorManaged != 0;
    // Returns the full frame's layout without sample memory. It comes before the size checks, so a
    // caller can learn the dimensions of an image too large to decode.
    if (!decodePixels)
      return pixels;
    // Before any sample memory is taken or any block decoded: no frame
    // above kMaxJPEGPixels, and none that its bytes cannot fill.
    const uint64_t length = in->GetLength();
    if (!DexJPEG::FrameFitsItsBytes(header.width, header.height, length > start ? length - start : 0))
      return PixelsPtr();

    if (!reduced) {
      const uint64_t bytes = ((uint64_t(header.width) * header.height * uint64_t(channels) * 8 + 31) / 32) * 4;
      if (bytes > kMaxDecodeBytes) {
        // 31000 × 31000 in four channels needs 3844000000 bytes, over the limit. A request of 1 to
        // 4096 can still be met from the eighth-scale decode, 3875 on a side; a full-size request
        // cannot, and gets nothing.
        if (requestedSize < 1 || requestedSize > 4096)
          return PixelsPtr();
        reduced = true;
      }
    }

    // A rendition smaller than a half or a quarter of the image is decoded at
    // that scale, each pixel the mean of the ones it stands for: the caller
    // resizes it the rest of the way.
    int32_t scale = 1;
    if (!reduced && requestedSize > 256) {
      const uint32_t longSide = std::max<uint32_t>(header.width, header.height);
      // The stronger reduction is tried first, with the long side rounded up. For a side of 4000,
      // a request of 1000 takes a quarter, 1001 takes a half, and 2001 leaves the scale at 1.
      for (const int32_t s : {4, 2}) {
        if ((longSide + uint32_t(s) - 1) / uint32_t(s) >= requestedSize) {
          scale = s;
          break;
        }
      }
    } else if (!reduced && requestedSize == 0 && fDrawnLong > 0 && fDrawnShort > 0) {
      // An image of even sides to be drawn at a quarter to a half of its
      // size: decoded at a half, which resampled to the drawing looks as
      // the full image resampled so, within a level or two. Not otherwise:
      // a quarter's two-sample transforms, a half of odd sides (its last
      // row or column stands for one of the image's) and a half resampled
      // by more than 2 each draw a busy picture a few levels apart.
      const uint32_t longSide = std::max<uint32_t>(header.width, header.height);
      const uint32_t shortSide = std::min<uint32_t>(header.width, header.height);
      // The half must cover the drawing and be at most twice its size. For 4000 × 3000 the half is
      // 2000 × 1500: a drawing of 1500 × 1125 uses it, one of 900 × 675 does not, as 2000 is more
      // than 1800.
      if (header.width % 2 == 0 && header.height % 2 == 0 && longSide / 2 >= fDrawnLong &&
          shortSide / 2 >= fDrawnShort && longSide / 2 <= 2 * uint64_t(fDrawnLong) &&
          shortSide / 2 <= 2 * uint64_t(fDrawnShort))
        scale = 2;
    }

    std::unique_ptr<DexJPEG::Decoder> gridDecoder;
    DexJPEG::Decoder* active = &decoder;
    if (scale > 1) {
      // Both decoders share one reader. Moving the container makes the reader drop its block and
      // start from here.
      in->SetReadPosition(start);
      gridDecoder.reset(
          new DexJPEG::Decoder(reader, DexJPEGDecodeOptions{uint8_t(scale), uint8_t(scale)}, 1, nullptr));
      // No handler this time: the metadata was collected on the first pass, and a second one would
      // append each ICC chunk again.
      const DexJPEGHeader scaled = gridDecoder->ReadHeader(nullptr);
      if (scaled.width == 0 || scaled.height == 0)
        return PixelsPtr();
      pixels->width = scaled.width;
      pixels->height = scaled.height;
      // The stride has to follow the scaled width, since it sizes the buffer and tells the codec
      // where each row starts.
      pixels->rowBytes = RowBytesFor(scaled.width, uint32_t(channels));
      active = gridDecoder.get();
    } else if (reduced) {
      in->SetReadPosition(start);
      // One pixel stands for each 8 × 8 block, so 4000 × 3000 becomes 500 × 375. The sides are
      // still taken from the header just read, as the codec decides how partial blocks round.
      gridDecoder.reset(new DexJPEG::Decoder(reader, DexJPEGDecodeOptions{8, 8}, 1, nullptr));
      const DexJPEGHeader grid = gridDecoder->ReadHeader(nullptr);
      if (grid.width == 0 || grid.height == 0)
        return PixelsPtr();
      pixels->width = grid.width;
      pixels->height = grid.height;
      pixels->rowBytes = RowBytesFor(grid.width, uint32_t(channels));
      active = gridDecoder.get();
    }

    const uint64_t size = uint64_t(pixels->rowBytes) * pixels->height;
    pixels->SetPixelsAsMemoryBlock(new Tarvo::CMemoryBlock(static_cast<unsigned long>(size)));
    uint8_t* base = pixels->Base();
    DexJPEGImageContent content{};
    content.pixelStride = channels;
    content.rowStride = int32_t(pixels->rowBytes);
    content.channelCount = uint8_t(channels);
    // Samples are interleaved: channel i starts at byte i and repeats every pixelStride bytes.
    for (int32_t i = 0; i < channels; ++i)
      content.channels[i] = base + i;
    // Chosen from the layout made above, not from the file's header: a thumbnail of a CMYK file is
    // marked RGB by now and is requested as such.
    DexJPEGColorSpace space;
    if (channels == 1)
      space = DexJPEGColorSpaceGray;
    else if (pixels->colorSpace == kCMYK)
      space = DexJPEGColorSpaceCMYK;
    else if (channels == 3)
      space = DexJPEGColorSpaceRGB;
    else
      space = DexJPEGColorSpaceXRGB;
    active->ReadContent(space, content);
    // Pixels holds the complement of the codec's CMYK samples. Four-channel rows need no padding,
    // so size covers samples only.
    if (space == DexJPEGColorSpaceCMYK)
      InvertBytes(base, size);
    return pixels;
  } catch (...) {
    // The partly filled pixels are released on the way here; a caller never gets half an image.
    return PixelsPtr();
  }
}

void FBJPEGStream::DecompressMetadata(Tarvo::CContainer* in, ThumbnailMetaInfo* info) {
  if (!info)
    return;
  try {
    FBJPEGContainerReader reader(in);
    // A handler of its own: the stream's HasColorProfile does not change, and the facts reach the
    // caller through info alone.
    MetaDataHandler handler(info);
    DexJPEG::Decoder decoder(reader, DexJPEGDecodeOptions{1, 1}, 1, nullptr);
    const DexJPEGHeader header = decoder.ReadHeader(&handler);
    info->imageWidth = header.width;
    info->imageHeight = header.height;
    info->colorMode = DecodedColorMode(header.colorSpace);
    info->bitsPerChannel = 8;
  } catch (...) {
  }
}

void FBJPEGStream::MakeSRGBProfileData(void*& data, unsigned long& size) { Velmira::MakeSRGBProfileData(data, size); }

void FBJPEGStream::EncodeICCBytes(DexJPEG::Encoder* encoder, const uint8_t* bytes, uint64_t size) {
  // Rounded up: 65400 bytes make one chunk, 100000 make two, of 65400 and 34600. The count is
  // stored in one byte, so a profile over 255 × 65400 = 16677000 bytes is left out without an
  // error.
  const uint64_t chunks = (size + kICCChunkBytes - 1) / kICCChunkBytes;
  if (!encoder || chunks == 0 || chunks > 255)
    return;
  // Without this memory the picture is written with no profile, and the encode goes on.
  std::unique_ptr<uint8_t[]> work(new (std::nothrow) uint8_t[kICCChunkBytes + kICCHeaderBytes]);
  if (!work)
    return;
  std::memcpy(work.get(), kICCIdentifier, sizeof kICCIdentifier);
  // The identifier and the count are the same for every chunk and are set once; only byte 12 and
  // the data change in the loop. Chunk numbers start at 1.
  work[13] = uint8_t(chunks);
  for (uint64_t i = 1; i <= chunks; ++i) {
    const uint64_t offset = (i - 1) * kICCChunkBytes;
    const uint32_t count = uint32_t(std::min<uint64_t>(kICCChunkBytes, size - offset));
    work[12] = uint8_t(i);
    std::memcpy(work.get() + kICCHeaderBytes, bytes + offset, count);
    encoder->WriteMetaData(DexJPEGMetaData{work.get(), uint16_t(count + kICCHeaderBytes), 2});
  }
}

void FBJPEGStream::EncodeColorProfile(DexJPEG::Encoder* encoder, ColorProfile* profile) {
  if (!profile || profile->IsNullProfile())
    return;
  const ICCProfile icc = profile->AsICCProfile();
  if (icc.block)
    EncodeICCBytes(encoder, static_cast<const uint8_t*>(icc.Data()), icc.Size());
}

bool FBJPEGStream::Compress(PixelsPtr pixels, Tarvo::CContainer* out, int quality, bool embedProfile) {
  FBJPEGContainerWriter writer(out);
  if (out)
    out->SetWritePosition(0);
  // Declared outside the try block so that it goes after the encoder, which lives inside it: the
  // samples are turned back only when the encoder no longer exists.
  std::unique_ptr<StInvertedSamples> inverted;
  try {
    if (!pixels || !pixels->Base())
      return false;
    Pixels& p = *pixels;
    DexJPEGEncodeOptions options;
    DexJPEGEncodeOptionsInitDefault(&options);
    options.quality = quality;
    options.frameMode = 1;
    DexJPEGHeader header{};
    // The header's sides are 16 bits wide; 65536 would turn into 0.
    if (p.width > 0xFFFF || p.height > 0xFFFF)
      return false;
    header.width = uint16_t(p.width);
    header.height = uint16_t(p.height);
    header.colorSpace = EncodedColorSpace(p.colorSpace);
    // RGB is written with three components and grey with one, whatever extra channel the buffer
    // carries.
    const int32_t components = p.colorSpace == kRGB ? 3 : p.colorSpace == kGrayscale ? 1 : p.channels;
    // More components than channels would point the codec at samples outside the pixel.
    if (components < 1 || components > 4 || components > p.channels)
      return false;
    header.componentCount = uint8_t(components);
    DexJPEG::Encoder encoder(writer, options);

    uint8_t* base = p.Base();
    DexJPEGImageContent content{};
    content.channelCount = uint8_t(p.channels);
    content.rowStride = int32_t(p.rowBytes);
    if (p.format == Pixels::kPlanar) {
      content.pixelStride = 1;
      const uint64_t plane = uint64_t(p.rowBytes) * p.height;
      // Extra planes come first and are passed over: with four planes and three components, planes
      // 1, 2 and 3 are encoded.
      for (int32_t i = 0; i < components; ++i)
        content.channels[i] = base + uint64_t(p.channels - components + i) * plane;
    } else {
      content.pixelStride = p.channels;
      // In interleaved buffers, too, the extra channel comes first: four-channel RGB and
      // two-channel grey both start at byte 1.
      int32_t first = 0;
      if (p.colorSpace == kGrayscale)
        first = p.channels == 2 ? 1 : 0;
      else if (p.colorSpace != kCMYK)
        first = p.channels == 4 ? 1 : 0;
      for (int32_t i = 0; i < components; ++i)
        content.channels[i] = base + first + i;
    }
    // The buffer holds complements of the codec's CMYK samples; it is
    // inverted for the encode and back afterwards, also on failure.
    if (p.colorSpace == kCMYK)
      inverted.reset(new StInvertedSamples(base, p.ByteCount()));

    // This flag governs the profile alone; the colour-management marker below is written either
    // way.
    if (embedProfile) {
      if (p.profile.IsValid()) {
        EncodeColorProfile(&encoder, &p.profile);
      } else if (p.colorManaged || p.colorSpace == kRGB) {
        void* data = nullptr;
        unsigned long size = 0;
        MakeSRGBProfileData(data, size);
        if (size <= kMaxSegmentPayload) {
          encoder.WriteMetaData(DexJPEGMetaData{static_cast<const uint8_t*>(data), uint16_t(size), 2});
        } else {
          // Too large for one segment: written in chunks like any profile.
          ColorProfile rgb = ColorProfile::GetDefaultRGBProfile();
          EncodeColorProfile(&encoder, &rgb);
        }
      } else {
        ColorProfile fallback =
            p.colorSpace == kGrayscale ? ColorProfile::GetDefaultGrayProfile() : ColorProfile::GetDefaultCMYKProfile();
        EncodeColorProfile(&encoder, &fallback);
      }
    }
    // The same ten bytes that DecodeColorManaged looks for: the identifier with its closing zero,
    // then the flag.
    uint8_t marker[10];
    std::memcpy(marker, kColorManagedIdentifier, sizeof kColorManagedIdentifier);
    marker[9] = p.colorManaged ? 1 : 0;
    // The metadata goes in ahead of WriteContent, so that a reader meets it while reading the
    // header.
    encoder.WriteMetaData(DexJPEGMetaData{marker, 10, 0});
    encoder.WriteContent(header, content);
    return true;
  } catch (...) {
    // Nothing here takes back bytes written before the failure, so the container's content is of
    // no use after false.
    return false;
  }
}

PixelsPtr DecodeJPEGFromContainer(Tarvo::CContainer* container, unsigned long size) {
  try {
    FBJPEGStream stream;
    // Set before Decompress, which compares the frame with it right after the header and before
    // taking sample memory.
    stream.SetMaxPixels(kMaxEmbeddedJPEGPixels);
    // With no info there is no metadata handler, so neither profile nor colour-management flag is
    // picked up.
    return stream.Decompress(container, size, nullptr, true, true);
  } catch (...) {
    return PixelsPtr();
  }
}

// --- The image buffers' JPEG stream ----------------------------------------------------

namespace {

PixelsPtr BufferDecompress(Tarvo::CContainer* in, unsigned long size, bool readMetadata, bool decodePixels,
                           bool fourChannels) {
  try {
    FBJPEGStream stream;
    ThumbnailMetaInfo info;
    // The record is dropped on return. Asking for metadata still matters, because the stream's
    // handler is what carries the colour-management flag to the pixels.
    return stream.Decompress(in, size, readMetadata ? &info : nullptr, decodePixels, fourChannels);
  } catch (...) {
    return PixelsPtr();
  }
}

PixelsPtr BufferDecompressToDraw(Tarvo::CContainer* in, uint32_t longSide, uint32_t shortSide) {
  try {
    FBJPEGStream stream;
    // Takes effect only with the requested size of 0 passed below; another size makes Decompress
    // choose its scale without the drawn size.
    stream.SetDrawnSize(longSide, shortSide);
    return stream.Decompress(in, 0, nullptr, true, true);
  } catch (...) {
    return PixelsPtr();
  }
}

bool BufferCompress(const PixelsPtr& pixels, Tarvo::CContainer* out, int quality, bool embedProfile) {
  // Compress catches its own failures; this also covers the making of the stream.
  try {
    FBJPEGStream stream;
    return stream.Compress(pixels, out, quality, embedProfile);
  } catch (...) {
    return false;
  }
}

} // namespace

// Hands the image buffers these three functions, so that they reach the codec through pointers.
// Calling it again installs the same ones.
extern "C" void VelmiraInstallJPEGStream(void) {
  JPEGStreamProcs procs;
  procs.decompress = &BufferDecompress;
  procs.compress = &BufferCompress;
  procs.decompressToDraw = &BufferDecompressToDraw;
  SetJPEGStreamProcs(procs);
}

namespace {
// Runs when the binary is loaded, before main, with no call from start-up code. The order relative
// to other files' static objects is not fixed, so nothing in it may depend on them.
__attribute__((constructor)) void InstallJPEGStreamAtStart() { VelmiraInstallJPEGStream(); }
} // namespace

} // namespace Velmira
