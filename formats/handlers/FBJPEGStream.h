//===- formats/handlers/FBJPEGStream.h - JPEG streams of the format layer -===//
//
// FBJPEGStream is where the format layer meets the JPEG codec. It decodes
// the JPEG at a container's read position into a Pixels buffer, at full
// size or at one pixel per 8 × 8 block, reads only a JPEG's header and
// metadata, and encodes a buffer into a container with an ICC profile and
// the program's colour-management marker. MetaDataHandler turns the APPn
// segments met while decoding into facts of a ThumbnailMetaInfo.
//
// Segments written and recognised (APPn payloads):
//   ICC profile chunk  APP2  "ICC_PROFILE" 0, sequence from 1, count,
//                            at most 65,400 profile bytes
//   colour marker      APP0  "Tovik_CM" 0, flag (1: written colour-managed)
//   EXIF               APPn  "Exif", "Meta" or "META", 0, one byte, TIFF data
//
// CMYK buffers hold the complement (255 − v) of what the codec reads and
// writes. A stream object serves one thread and, normally, one operation;
// every stream initialises the codec library and terminates it again.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_FBJPEGSTREAM_H
#define FORMATS_HANDLERS_FBJPEGSTREAM_H

#include <cstdint>
#include <memory>

#include "formats/jpeg/DexJPEGObjects.h"
#include "formats/pixels/ColorProfile.h"
#include "formats/pixels/Pixels.h"
#include "framework/support/CBlock.h"

namespace Tarvo {
class CContainer;
} // namespace Tarvo

namespace Velmira {

struct ThumbnailMetaInfo;

/// The codec's byte source over a container it does not own. From a file
/// it reads ahead in blocks of kReadAhead bytes, so that the codec's small
/// reads cost no system call each; the container is left at the reader's
/// position when the reader ends, and a move of the container by its owner
/// in the meantime (to decode again from the start) is followed.
class FBJPEGContainerReader : public DexJPEG::Reader {
public:
  static constexpr uint32_t kReadAhead = 64 * 1024;

  explicit FBJPEGContainerReader(Tarvo::CContainer* in);
  ~FBJPEGContainerReader() override;
  FBJPEGContainerReader(const FBJPEGContainerReader&) = delete;
  FBJPEGContainerReader& operator=(const FBJPEGContainerReader&) = delete;
  /// False, without moving, when the skip would reach or pass the end.
  bool Skip(unsigned int count) override;
  /// Reads what is there up to size; true only when all size bytes came.
  bool Read(unsigned char* buffer, unsigned int size, unsigned int* bytesRead) override;
  void Close() override {}

  Tarvo::CContainer* container;

private:
  /// The reader's position; the read-ahead is dropped when the container
  /// was moved since the reader left it.
  uint64_t Position();

  bool fFile = false;   // the container is a file's: reads go ahead
  bool fAhead = false;  // the container stands at fLeftAt, ahead of fPosition
  uint64_t fPosition = 0, fLeftAt = 0;
  uint64_t fBufferAt = 0;
  uint32_t fBufferSize = 0;
  std::unique_ptr<uint8_t[]> fBuffer;
};

/// The codec's byte sink over a container it does not own.
class FBJPEGContainerWriter : public DexJPEG::Writer {
public:
  explicit FBJPEGContainerWriter(Tarvo::CContainer* out) : container(out) {}
  bool Write(unsigned char* buffer, unsigned int size, unsigned int* bytesWritten) override;
  void Close() override {}

  Tarvo::CContainer* container;
};

/// Collects orientation, colour profile and colour-managed flag from the
/// APPn segments of one decode into metaInfo (not owned).
class MetaDataHandler : public DexJPEG::MetaDataHandler {
public:
  /// Profile chunks kept at most: the writer's own limit.
  static constexpr uint32_t kMaxICCChunks = 255;

  explicit MetaDataHandler(ThumbnailMetaInfo* info) : metaInfo(info) {}
  ~MetaDataHandler() override;

  void InitMetaData(unsigned char appIndex, unsigned short length, unsigned char** buffer) override;
  void ProcessMetaData(unsigned char appIndex, unsigned short length, unsigned char* data,
                       unsigned char complete) override;
  virtual bool DecodeExif(unsigned char appIndex, unsigned short length, unsigned char* data);
  virtual bool DecodeColorProfile(unsigned char appIndex, unsigned short length, unsigned char* data);
  virtual bool DecodeColorManaged(unsigned char appIndex, unsigned short length, unsigned char* data);

  uint8_t colorManaged = 0;
  uint8_t colorManagedSeen = 0;
  Tarvo::CMemoryBlock iccData; // chunks in arrival order
  Tarvo::CMemoryBlock iccCopy;
  ColorProfile profile;
  uint8_t hasProfile = 0;
  int16_t interopIndex = -1; // 1 the Tovik RGB option, 2 the sRGB option
  int16_t exifColorSpace = -1;
  ThumbnailMetaInfo* metaInfo;

private:
  std::unique_ptr<unsigned char[]> fPending; // the payload buffer lent to the decoder, kept until the next
  uint32_t fICCChunks = 0;
};

/// The most pixels of a frame whose pixels are decoded (the codec's own
/// limit, DexJPEG::FrameFitsItsBytes).
constexpr uint64_t kMaxJPEGPixels = DexJPEG::kMaxFramePixels;

class FBJPEGStream {
public:
  FBJPEGStream();
  FBJPEGStream(const FBJPEGStream&) = delete;
  FBJPEGStream& operator=(const FBJPEGStream&) = delete;
  virtual ~FBJPEGStream();

  /// Writes the JPEG at position 0 of out; false on any failure (out then
  /// holds a partial stream). The buffer's bytes are as they were after.
  bool Compress(PixelsPtr pixels, Tarvo::CContainer* out, int quality, bool embedProfile);
  /// Decodes the JPEG at in's read position. requestedSize is the longest
  /// side wanted (0 full size; up to 256 a three- or four-channel RGB
  /// buffer, decoded one pixel per block for images above 512); info may
  /// be null; without decodePixels the buffer has no sample memory.
  /// Empty on failure; a decoder that cannot be made throws
  /// DexJPEG::Exception.
  PixelsPtr Decompress(Tarvo::CContainer* in, unsigned long requestedSize, ThumbnailMetaInfo* info,
                       bool decodePixels, bool fourChannels);
  /// Reads up to the first scan into info; never throws.
  void DecompressMetadata(Tarvo::CContainer* in, ThumbnailMetaInfo* info);

  /// Images whose frame declares more pixels than this are not decoded
  /// (Decompress answers empty before any sample memory is taken); 0, the
  /// default, sets no limit but kMaxJPEGPixels for a decode of the pixels.
  /// Nor are the pixels of a frame decoded whose stream, from its start to
  /// the container's end, has fewer bytes than a whole frame of its size
  /// needs (a byte for each 512 pixels).
  void SetMaxPixels(uint64_t pixels) { fMaxPixels = pixels; }
  /// A full-size decode (requestedSize 0) of an image that is to be drawn
  /// at longSide x shortSide (its long side to longSide, its short side to
  /// shortSide) comes at half its size when its sides are even and the
  /// drawing is a quarter to a half of it on both sides: each pixel the
  /// mean of the four it stands for, the caller resizes it the rest of the
  /// way, and the picture drawn is the full image's within a level or two.
  /// At full size otherwise; 0 0, the default, always at full size.
  void SetDrawnSize(uint32_t longSide, uint32_t shortSide) {
    fDrawnLong = longSide;
    fDrawnShort = shortSide;
  }

  bool HasColorProfile() const;
  /// False, leaving out alone, without a profile.
  bool GetColorProfile(ColorProfile& out) const;

  /// The ICC segment payload (identifier, 1, 1, bytes) of the default RGB
  /// profile, built once for the process (the image buffers' own, see
  /// formats/pixels/PixelStreams.h).
  static void MakeSRGBProfileData(void*& data, unsigned long& size);
  /// Writes the profile as APP2 chunks; nothing above 255 chunks.
  static void EncodeColorProfile(DexJPEG::Encoder* encoder, ColorProfile* profile);
  /// The same for raw ICC bytes.
  static void EncodeICCBytes(DexJPEG::Encoder* encoder, const uint8_t* bytes, uint64_t size);

private:
  std::unique_ptr<MetaDataHandler> metaDataHandler;
  uint64_t fMaxPixels = 0;
  uint32_t fDrawnLong = 0, fDrawnShort = 0;
};

/// The most pixels an embedded thumbnail or preview (EXIF, XMP, resource
/// and raw previews, a picture's compressed image) may declare: larger
/// ones are not decoded, so that a few bytes declaring a huge frame cost
/// neither the memory nor the time of decoding it.
constexpr uint64_t kMaxEmbeddedJPEGPixels = 100u << 20;

/// Decodes an embedded thumbnail or preview through a new stream limited
/// to kMaxEmbeddedJPEGPixels: Decompress(container, size, none, true,
/// true); empty (never a throw) when nothing can be decoded.
PixelsPtr DecodeJPEGFromContainer(Tarvo::CContainer* container, unsigned long size);

/// Lends the image buffers (Pixels::FromJPEGStream, FromJPEGFile,
/// ToJPEGStream) this stream. Every program that links the format layer
/// runs it before main (the library's users link it by this name).
extern "C" void VelmiraInstallJPEGStream(void);

} // namespace Velmira

#endif
