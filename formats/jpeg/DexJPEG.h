// DexJPEG.h - the JPEG codec's flat interface: records, result codes, host callbacks, entry points.
//
// Everything enters the codec through these functions. Each returns a
// DexJPEGResult: 0 for success, a negative code otherwise; no exception ever
// leaves them except std::bad_alloc from DexJPEGDecoderReadHeader. The codec
// takes its memory from the host's memory manager and runs parallel work only
// through the host's task manager, both handed to DexJPEGLibInit. Only the
// Huffman tables each decoding thread keeps built for its later decodes
// (about 110 KB a thread, until it ends) come from the C++ heap. With the
// default memory manager, each thread also keeps the blocks its decodes gave
// back (at most 8 MB, until it ends) and hands them to its next decodes.
//
// The records are plain data with C layout; the object layer in
// DexJPEGObjects.h fills them from virtual operations.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int64_t DexJPEGResult;

// Result codes.
#define kDexJPEGNoErr ((DexJPEGResult)0)
#define kDexJPEGErrQuantTableShort ((DexJPEGResult)-1)      // DQT shorter than its table
#define kDexJPEGErrQuantTableNumber ((DexJPEGResult)-2)     // DQT table number above 3
#define kDexJPEGErrHuffmanTable ((DexJPEGResult)-3)         // bad DHT, or a DC code with no entry
#define kDexJPEGErrScanHeader ((DexJPEGResult)-4)           // bad SOS
#define kDexJPEGErrScanData ((DexJPEGResult)-5)             // sequential scan data undecodable
#define kDexJPEGErrFrameHeader ((DexJPEGResult)-6)          // bad sampling factor or table number in SOF
#define kDexJPEGErrNoFrame ((DexJPEGResult)-7)              // no usable frame
#define kDexJPEGErrQuantPrecision ((DexJPEGResult)-8)       // DQT precision other than 8 or 16 bits
#define kDexJPEGErrComponentCount ((DexJPEGResult)-9)       // SOF component count 0 or above 4
#define kDexJPEGErrBadArgument ((DexJPEGResult)-102)
#define kDexJPEGErrOutOfMemory ((DexJPEGResult)-103)
#define kDexJPEGErrWriteFailed ((DexJPEGResult)-105)
#define kDexJPEGErrDamagedData ((DexJPEGResult)-300)        // also passed to the warning handler
#define kDexJPEGErrPrematureEnd ((DexJPEGResult)-301)       // also passed to the warning handler
#define kDexJPEGErrCallbackRefused ((DexJPEGResult)-350)

// Output and input colour spaces (values as stored in DexJPEGHeader.colorSpace).
typedef int32_t DexJPEGColorSpace;
#define DexJPEGColorSpaceDefault ((DexJPEGColorSpace)0)
#define DexJPEGColorSpaceRGB ((DexJPEGColorSpace)1)
#define DexJPEGColorSpaceGray ((DexJPEGColorSpace)2)
#define DexJPEGColorSpaceCMYK ((DexJPEGColorSpace)4)
#define DexJPEGColorSpaceLab ((DexJPEGColorSpace)5)
#define DexJPEGColorSpaceXRGB ((DexJPEGColorSpace)6)
#define DexJPEGColorSpaceNative ((DexJPEGColorSpace)7)

// Host memory manager. `scratch` is 1 for short-lived working buffers and 0
// for the codec's objects; release gets the value the block was allocated with.
typedef struct DexJPEGMemoryManager {
  void* context;
  void* (*allocate)(void* context, uint32_t size, uint8_t scratch);
  void (*release)(void* context, void* pointer, uint8_t scratch);
} DexJPEGMemoryManager;

// One unit of parallel work: entry(task) is what `run` must call.
typedef uint8_t (*DexJPEGTaskEntry)(void* task);

// Host task manager. `wait` returns once every task started since the last
// wait has ended; threadCount says how many tasks may run at once.
typedef struct DexJPEGTaskManager {
  void* context;
  int (*init)(void* context);
  void (*terminate)(void* context);
  int (*run)(void* context, void* task, DexJPEGTaskEntry entry);
  int (*wait)(void* context);
  int (*threadCount)(void* context);
} DexJPEGTaskManager;

// Byte source of a decode. The codec never calls close: whoever made the
// reader closes the source.
typedef struct DexJPEGReader {
  void* userData;
  uint8_t (*skip)(void* userData, uint32_t count);
  uint8_t (*read)(void* userData, uint8_t* buffer, uint32_t size, uint32_t* bytesRead);
  void (*close)(void* userData);
} DexJPEGReader;

// Byte sink of an encode; close is called when the stream is complete.
typedef struct DexJPEGWriter {
  void* userData;
  uint8_t (*write)(void* userData, uint8_t* buffer, uint32_t size, uint32_t* bytesWritten);
  void (*close)(void* userData);
} DexJPEGWriter;

// Receives APPn segments. For each segment the decoder calls init; when the
// handler stores a buffer of at least `length` bytes in *buffer, the payload is
// read into it and process follows (complete = 1 when all bytes arrived);
// otherwise the payload is skipped. The buffer belongs to the handler.
typedef struct DexJPEGMetaDataHandler {
  void* userData;
  void (*init)(void* userData, uint8_t appIndex, uint16_t length, uint8_t** buffer);
  void (*process)(void* userData, uint8_t appIndex, uint16_t length, uint8_t* data, uint8_t complete);
} DexJPEGMetaDataHandler;

// Asked about damaged data (-300) and premature ends (-301) when the decoder is
// lenient; a true answer lets it carry on.
typedef struct DexJPEGWarningHandler {
  void* userData;
  uint8_t (*callback)(void* userData, DexJPEGResult code);
} DexJPEGWarningHandler;

// {1, 1} decodes the full image; {2, 2} and {4, 4} a half or a quarter of it
// (sizes rounded up), each pixel the mean of those it stands for; anything else
// one pixel per 8x8 block, the grid padded to whole MCUs.
typedef struct DexJPEGDecodeOptions {
  uint8_t scaleX;
  uint8_t scaleY;
} DexJPEGDecodeOptions;

typedef struct DexJPEGEncodeOptions {
  int32_t quality;
  uint16_t quantTables[4][64];
  uint8_t hSampling[4];
  uint8_t vSampling[4];
  int32_t frameMode;
  int32_t entropyMode;
} DexJPEGEncodeOptions;

typedef struct DexJPEGHeader {
  uint16_t width;
  uint16_t height;
  uint8_t componentCount;
  DexJPEGColorSpace colorSpace;
} DexJPEGHeader;

// The sample of channel i at column x, row y is at
// channels[i] + y * rowStride + x * pixelStride.
typedef struct DexJPEGImageContent {
  uint8_t* channels[4];
  int32_t pixelStride;
  int32_t rowStride;
  uint8_t channelCount;
} DexJPEGImageContent;

// One APPn segment to write: marker 0xE0 + appIndex, at most 65,532 bytes.
typedef struct DexJPEGMetaData {
  const uint8_t* data;
  uint16_t length;
  uint8_t appIndex;
} DexJPEGMetaData;

typedef struct DexJPEGDecoder DexJPEGDecoder;
typedef struct DexJPEGEncoder DexJPEGEncoder;

// Defaults: the system allocator, and a task manager that runs each task at
// once on the calling thread with a thread count of 1.
extern const DexJPEGMemoryManager defaultDexJPEGMemoryManager;
extern const DexJPEGTaskManager defaultDexJPEGTaskManager;

DexJPEGResult DexJPEGLibInit(DexJPEGMemoryManager memory, DexJPEGTaskManager tasks);
void DexJPEGLibTerminate(void);

DexJPEGResult DexJPEGDecodeOptionsInitDefault(DexJPEGDecodeOptions* options);
DexJPEGResult DexJPEGEncodeOptionsInitDefault(DexJPEGEncodeOptions* options);

DexJPEGResult DexJPEGDecoderCreate(DexJPEGReader reader, DexJPEGDecodeOptions options, uint8_t lenient,
                                   const DexJPEGWarningHandler* warnings, DexJPEGDecoder** out);
DexJPEGResult DexJPEGDecoderReadHeader(DexJPEGDecoder* decoder, const DexJPEGMetaDataHandler* handler,
                                       DexJPEGHeader* header);
DexJPEGResult DexJPEGDecoderReadContent(DexJPEGDecoder* decoder, DexJPEGColorSpace space,
                                        DexJPEGImageContent content);
void DexJPEGDecoderRelease(DexJPEGDecoder* decoder);
/// How many times image content was decoded in this process (any thread).
uint64_t DexJPEGDecodeCount(void);
/// How many images the calling thread has begun to decode: headers read,
/// whether only the geometry was wanted or the content followed.
uint64_t DexJPEGThreadHeaderCount(void);

// Encoding: create, any number of metadata segments (written in that order
// after SOI), one WriteContent with the whole image, release.
DexJPEGResult DexJPEGEncoderCreate(DexJPEGWriter writer, DexJPEGEncodeOptions options, DexJPEGEncoder** out);
DexJPEGResult DexJPEGEncoderWriteMetaData(DexJPEGEncoder* encoder, DexJPEGMetaData segment);
DexJPEGResult DexJPEGEncoderWriteContent(DexJPEGEncoder* encoder, DexJPEGHeader header, DexJPEGImageContent content);
void DexJPEGEncoderRelease(DexJPEGEncoder* encoder);

#ifdef __cplusplus
}  // extern "C"
#endif
