// PtPixelStream.h - pixel streams: 8-bit interleaved pixel rows read from, or written to, image files.
//
// A pixel stream is a support-layer stream whose bytes are pixel rows, top
// row first, instead of file bytes. Readers open over a source stream for
// JPEG (the DCT codec), TIFF (libtiff over the stream's own procedures) and
// every format the plug-in support library reads; writers exist for JPEG and
// TIFF. The source stream stays open and belongs to the caller. No opener
// throws: failures give no stream and a status in the information record.
//
// Reading a pixel stream: the fill procedures return the first byte of a new
// buffer as a signed char, so readers detect the end by a negative available
// count after a fill, never by the returned value (PixelStreamRead does so).
#pragma once

#include <cstddef>
#include <cstdint>

struct _t_ZQStmRec;
class VQADImage;

// Status codes of the information record.
enum : int32_t {
  kPixStatusOK = 0,
  kPixStatusTiffOpen = 1,       // the TIFF library could not open the stream
  kPixStatusUnsupported = 2,    // layout not supported, a size past the cap, or a failed read
  kPixStatusNoPlugin = 3,       // plug-in library, reader or entry missing
  kPixStatusPhotometric = 5,    // TIFF photometric interpretation not supported
};

// Colour models of the stream's pixels.
enum : int32_t {
  kPixModelRGB = 0,
  kPixModelARGB = 1, // a leading alpha byte per pixel
  kPixModelCMYK = 2, // stored inverted: 255 is no ink
  kPixModelGrey = 3,
  kPixModelLab = 4,
};

// What the openers find out about an image (124 bytes); the caller clears it
// before format detection.
struct ImageInfoRec_t {
  int32_t status;
  uint32_t format;     // four-character code: 'JPEG', 'TIFF', 'VQA ', or 0
  char extension[4];   // lower case, NUL-terminated; the first three characters
  int32_t width;
  int32_t height;
  uint8_t channels;
  uint8_t bytesPerChannel;
  uint8_t reserved1[2];
  int32_t colorModel;
  uint8_t layered;
  uint8_t reserved2[3];
  // The whole extension, for the plug-in library's readers of extensions
  // longer than three characters.
  char longExtension[16];
  uint8_t reserved3[72];
  int32_t quality;     // JPEG quality index 1..13, 0 for none
};
static_assert(sizeof(ImageInfoRec_t) == 124, "the information record is 124 bytes");
static_assert(offsetof(ImageInfoRec_t, colorModel) == 24 && offsetof(ImageInfoRec_t, layered) == 28 &&
                  offsetof(ImageInfoRec_t, quality) == 120,
              "field offsets");

constexpr uint32_t kPixFormatJPEG = 0x4A504547; // 'JPEG'
constexpr uint32_t kPixFormatTIFF = 0x54494646; // 'TIFF'
constexpr uint32_t kPixFormatVQA = 0x56514120;  // 'VQA '

// The codec's q-factors by quality index - 1; a higher index quantises finer.
extern const double qfactorTable[13];
// 1 + the first position whose q-factor the decoder's reaches or exceeds; 0
// when none is reached.
int32_t JPEGQualityIndexForQFactor(float qfactor);
// qfactorTable[quality - 1] for 1..13, else the seventh entry (0.65).
float JPEGQFactorForQuality(int32_t quality);

// The largest strip, tile, palette or work buffer a reader allocates; a
// larger image gives status 2.
constexpr int64_t kPixMaxBufferBytes = int64_t(1) << 28;

// Detection and dispatch ------------------------------------------------------------

// The format by the first 8 bytes (the stream is left at position 0) and the
// extension (lower case, without the dot); also stored in the record.
uint32_t GetImageFileFormat(_t_ZQStmRec* stream, const char* extension, ImageInfoRec_t* info);
// True when the extension is non-empty and the plug-in library has a reader for it.
bool VQASupportsExtension(const char* extension);

// reduction: the requested scale in eighths (1, 2, 4 or 8); the readers
// yield full-size rows whatever it is.
_t_ZQStmRec* OpenPixelRdStm(_t_ZQStmRec* stream, ImageInfoRec_t* info, int32_t reduction);
_t_ZQStmRec* OpenPixelWrStm(_t_ZQStmRec* stream, ImageInfoRec_t* info);

// blueFirst: three-channel rows come blue, green, red.
_t_ZQStmRec* OpenJPEGPixelRdStm(_t_ZQStmRec* stream, ImageInfoRec_t* info, int32_t reduction, bool blueFirst = false);
// Writes baseline JPEG of info's width, height, channels and colour model at
// the q-factor of info's quality index.
_t_ZQStmRec* OpenJPEGPixelWrStm(_t_ZQStmRec* stream, ImageInfoRec_t* info);
_t_ZQStmRec* OpenTIFFPixelRdStm(_t_ZQStmRec* stream, ImageInfoRec_t* info, int32_t reduction);
_t_ZQStmRec* OpenTIFFPixelWrStm(_t_ZQStmRec* stream, ImageInfoRec_t* info);
// Reads the file at the path through the plug-in library's reader for the
// record's extension.
_t_ZQStmRec* OpenVQAPixelRdStm(const char* path, const char16_t* path16, _t_ZQStmRec* stream, ImageInfoRec_t* info,
                               int32_t reduction);
// Nothing is written through the plug-in library: always null.
_t_ZQStmRec* OpenVQAPixelWrStm(_t_ZQStmRec* stream, ImageInfoRec_t* info);

// Reads count items of size bytes from a pixel stream; the number of whole
// items read.
size_t PixelStreamRead(void* buffer, size_t size, size_t count, _t_ZQStmRec* stream);
// Closes a pixel stream inside a support-layer exception frame: 0, or -1
// when closing failed or raised.
int ClosePixelStream(_t_ZQStmRec* stream);

// The plug-in library's image entries; without the library or the entry they
// do nothing and the integer queries give 0.
void getVQADImageData(VQADImage* image, const uint8_t** data);
void releaseVQADImage(VQADImage* image);
void getVQADImageSize(VQADImage* image, int32_t* width, int32_t* height);
int32_t getVQADImageBytesPerPixel(VQADImage* image);
int32_t getVQADImageChannels(VQADImage* image);
int32_t getVQADImageRowBytes(VQADImage* image);
