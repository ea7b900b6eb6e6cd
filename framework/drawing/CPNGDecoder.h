//===- framework/drawing/CPNGDecoder.h - PNG data to planar pixmaps -------===//
//
// The framework's own PNG reader for its artwork and for PNG data held in
// memory. It decodes 8 bits per sample in every colour type (grey, RGB,
// palette, grey + alpha, RGB + alpha), the palette, the three forms of
// transparency (a grey key, an RGB key, palette alpha), the five row
// filters and Adam7 interlacing, into a planar 8-bit CMemoryPixmap of one
// to four planes (rows aligned to 4 bytes):
//
//   grey            grey                 grey, alpha    (with tRNS)
//   RGB / palette   red, green, blue     + alpha        (with tRNS)
//   grey + alpha    grey, alpha
//   RGB + alpha     red, green, blue, alpha
//
// Every other bit depth is refused with an error; a colour type outside
// 0, 2, 3, 4, 6 gives no pixmap and no error. Ancillary chunks are
// skipped and chunk CRCs are not compared. The image data is inflated as
// its chunks arrive, and every row is unfiltered and drawn into the pixmap
// as soon as it is complete, so no copy of the whole image is kept.
//
// Bounds: every chunk length is checked against 2^31 - 1 and against the
// bytes the stream has left; width and height must lie in 1 .. 2^31 - 1,
// and the sizes derived from them (bytes per row, the inflated size, the
// pixmap) are computed in 64 bits and must stay under kMaxDecodedBytes.
// Damaged or short image data is an error, never a half-drawn pixmap.
//
// A decoder holds no shared state; it decodes one image at a time and may
// decode any number in turn.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DRAWING_CPNGDECODER_H
#define FRAMEWORK_DRAWING_CPNGDECODER_H

#include <cstdint>
#include <memory>
#include <vector>

namespace Tarvo {

class CContainer;
class CMemoryContainer;
class CMemoryPixmap;
class CStream;

/// The localised keys of the decoder's errors.
extern const char* const kPNGInvalidSigError;
extern const char* const kPNGInvalidHeaderError;
extern const char* const kPNGInvalidDepthError;
extern const char* const kPNGInvalidDataError;

class CPNGFormat {
public:
  /// One pass of the image: entry 0 the whole image, 1-7 the Adam7 passes.
  struct LayoutInfo {
    int32_t columns;
    int32_t rows;
    int32_t rowBytes;   // stored row, filter-type byte included
    int32_t totalBytes; // rowBytes x rows
    int32_t xOrigin;
    int32_t yOrigin;
    int32_t xStep;
    int32_t yStep;
  };

  CPNGFormat();
  virtual ~CPNGFormat();

  /// Header fields 0, sizes 0, palette black, palette alpha opaque, no
  /// transparency.
  virtual void Reset();

  uint32_t fWidth;
  uint32_t fHeight;
  uint8_t fBitDepth;
  uint8_t fColorType;
  uint8_t fCompressionMethod;
  uint8_t fFilterMethod;
  uint8_t fInterlaceMethod;
  uint8_t fChannels;
  LayoutInfo fLayouts[8];
  uint32_t fInflatedSize;
  uint8_t fRed[256];
  uint8_t fGreen[256];
  uint8_t fBlue[256];
  uint32_t fTransparencyCount;
  uint8_t fPaletteAlpha[256];
  uint16_t fKeyRed;   // the grey key for grey images
  uint16_t fKeyGreen;
  uint16_t fKeyBlue;
};

class CPNGDecoder : public CPNGFormat {
public:
  /// Largest inflated image data and largest pixmap, in bytes.
  static constexpr uint64_t kMaxDecodedBytes = uint64_t(1) << 30;
  /// Largest chunk length the format allows.
  static constexpr uint64_t kMaxChunkLength = 0x7FFFFFFF;

  CPNGDecoder();
  ~CPNGDecoder() override;

  void Reset() override;

  virtual void ReadSignature(CStream& in);
  /// True when the next 8 bytes are the PNG signature.
  virtual bool TestSignature(CStream& in);
  /// Reads one chunk (length, type, data into chunk, CRC); answers the CRC,
  /// which is not compared.
  virtual unsigned long ReadChunk(CStream& in, CMemoryContainer& chunk, unsigned long& type,
                                  unsigned long& length);
  virtual void ReadHeader(CStream& in);

  // Chunk handlers: true to go on.
  virtual bool Process_IDAT(CMemoryContainer& data, unsigned long length);
  virtual bool Process_PLTE(CMemoryContainer& data, unsigned long length);
  virtual bool Process_cHRM(CMemoryContainer& data, unsigned long length);
  virtual bool Process_gAMA(CMemoryContainer& data, unsigned long length);
  virtual bool Process_iCCP(CMemoryContainer& data, unsigned long length);
  virtual bool Process_sBIT(CMemoryContainer& data, unsigned long length);
  virtual bool Process_sRGB(CMemoryContainer& data, unsigned long length);
  virtual bool Process_bKGD(CMemoryContainer& data, unsigned long length);
  virtual bool Process_hIST(CMemoryContainer& data, unsigned long length);
  virtual bool Process_tRNS(CMemoryContainer& data, unsigned long length);
  virtual bool Process_pHYs(CMemoryContainer& data, unsigned long length);
  virtual bool Process_sPLT(CMemoryContainer& data, unsigned long length);
  virtual bool Process_tIME(CMemoryContainer& data, unsigned long length);
  virtual bool Process_iTXt(CMemoryContainer& data, unsigned long length);
  virtual bool Process_tEXt(CMemoryContainer& data, unsigned long length);
  virtual bool Process_zTXt(CMemoryContainer& data, unsigned long length);
  virtual bool ProcessOther(CMemoryContainer& data, unsigned long type, unsigned long length);
  virtual bool ProcessChunk(CMemoryContainer& data, unsigned long type, unsigned long length);
  /// Reads and handles chunks up to IEND.
  virtual void ProcessChunks(CStream& in);

  /// Decodes one image from the stream's position; the caller owns the
  /// result, which is null for an unsupported colour type. Errors throw
  /// CError.
  virtual CMemoryPixmap* StreamToPixmap(CStream& in);
  /// From position 0 of the container.
  virtual CMemoryPixmap* ContainerToPixmap(CContainer& data);

  /// Filters one run of stored rows in place: rowBytes includes the
  /// filter-type byte at the start of each row.
  static void ReverseFilterImage(uint8_t* rows, int32_t pixelBytes, int32_t rowBytes,
                                 int32_t rowCount);

private:
  struct Inflater;

  /// Starts the image at its first IDAT chunk: the pixmap and the inflater.
  void StartImage(CStream* in, unsigned long length);
  /// Inflates the bytes of one IDAT chunk, row after row, each row
  /// unfiltered and drawn into the pixmap as soon as it is complete.
  void InflateData(const uint8_t* bytes, unsigned long length);
  void FinishRow();
  void RenderPass(const uint8_t* data, const LayoutInfo& layout, CMemoryPixmap& pixmap);

  CStream* fStream = nullptr;                // during StreamToPixmap
  std::unique_ptr<CMemoryPixmap> fPixmap;    // the image being drawn
  std::unique_ptr<Inflater> fInflater;
  std::vector<uint8_t> fRows;                // two stored rows: previous and current
  uint8_t* fPrevious = nullptr;              // null on the first row of a pass
  uint8_t* fCurrent = nullptr;
  int32_t fPass = 0;                         // layout entry being filled; 8 when done
  int32_t fRow = 0;                          // row within the pass
  int32_t fFilled = 0;                       // bytes of the current row so far
  uint64_t fImageBytes = 0;                  // compressed bytes seen
};

} // namespace Tarvo

#endif
