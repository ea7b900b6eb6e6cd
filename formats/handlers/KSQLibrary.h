//===- formats/handlers/KSQLibrary.h - Our editor-document library --------===//
//
// KSQ opens the image editor's documents ('8BVQ', versions 1 and 2) and TIFF
// files (through libtiff) from a path or from a host stream, and hands out
// the merged composite, spot-colour composite and alpha channels as pixel
// objects, their colour spaces with ICC profiles, attributes (the
// resolution), reduced copies and the XMP packet. Its interface is plain
// functions over opaque, reference-counted objects; each answers a status,
// 0 for success.
//
// Document layout (big-endian): the 26-byte header ("8BVQ", version 1 or 2,
// 6 reserved bytes, channels 1..56, height, width (1..30000 for version 1,
// 1..300000 for 2), depth 1/8/16/32, mode); colour-mode data (length-
// prefixed; the 768-byte palette of indexed images); image resources
// (length-prefixed "HWKN" blocks: 1005 resolution, 1039 ICC profile, 1060
// XMP, 1077 display information with the kind of each extra channel: 0
// alpha, 2 spot); layer and mask information (length-prefixed, 8 bytes for
// version 2; a negative layer count marks the first extra channel as the
// merged transparency); the merged image: 16-bit compression (0 raw, 1
// PackBits with a row byte-count table of 2 bytes (version 1) or 4 bytes
// (version 2) for every row of every channel, 2 zip and 3 zip with
// prediction, each channel one zlib stream whose compressed length comes
// first in a table of 4-byte (version 1) or 8-byte (version 2) lengths),
// then the planes, one channel after another.
//
// Pixel objects of a document decode lazily: reduced copies are made while
// rows are decoded, so a large document is never held whole in memory.
// Sizes are checked against the sections that hold them and against the
// memory the library may use ("memoryUsagePercent" of physical memory).
//
// Not thread-safe: callers serialise all work behind one lock.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_KSQLIBRARY_H
#define FORMATS_HANDLERS_KSQLIBRARY_H

#include <cstdint>

struct KSQObject;
typedef KSQObject KSQImage;
typedef KSQObject KSQPixels;
typedef KSQObject KSQAlphaChannel;
typedef KSQObject KSQDict;
typedef KSQObject KSQArray;
typedef KSQObject KSQString;
typedef KSQObject KSQColorSpace;
typedef KSQObject KSQStream;

typedef int32_t KSQStatus;
typedef int32_t
    KSQImageMode; // 0 bitmap, 1 grey, 2 indexed, 3 RGB, 4 CMYK, 7 multichannel, 8 duotone, 9 Lab

enum : KSQStatus {
  kKSQNoError = 0,
  kKSQParamError = -50,
  kKSQMemoryError = -108,
  kKSQFormatError = -2001,
  kKSQUnsupported = -2002,
  kKSQIOError = -36,
  kKSQHalted = -128,
};

struct KSQBounds {
  int64_t top = 0, left = 0, bottom = 0, right = 0;
};

/// The host's start-up record.
struct KSQStartupRecord {
  int32_t version = 1;
  void* clientHandle = nullptr;
  void (*log)(const char* format, ...) = nullptr;
  void* reserved[3] = {};
  KSQStatus (*preferences)(KSQDict* preferences) = nullptr;
  bool (*haltCheck)() = nullptr;
};

/// Procedures of a host stream; each gets the host object first and answers
/// 0, or -1 when it failed.
struct KSQStreamProcs {
  int32_t version = 2;
  int32_t (*setPos)(void* host, uint64_t position) = nullptr;
  int32_t (*readOrWrite)(void* host, void* buffer, uint64_t count) = nullptr;
  int32_t (*sizeOrSetSize)(void* host, uint64_t* size) = nullptr; // set size: *size is the size
  int32_t (*open)(void* host) = nullptr;
  int32_t (*close)(void* host) = nullptr;
};

// Library
KSQStatus KSQInit(void* reserved, const KSQStartupRecord* record);
KSQStatus KSQShutdown();
/// Takes the program's working RGB and gray spaces again from its colour
/// settings (under the library's own lock): a colour space that carries
/// one of them is a working space.
KSQStatus KSQSetColorSpaceDefaults(void* reserved);
void KSQIdleVM();
void KSQFreeUnusedVM();
KSQStatus KSQIgnoreImageXMPRotation(KSQImage* image);
void KSQRetain(KSQObject* object);
void KSQRelease(KSQObject* object);
void* KSQMalloc(uint64_t size);
void KSQFree(void* block);

// Strings, arrays, dictionaries
KSQStatus KSQCreateStringUTF8(KSQString** out, const char* text);
KSQStatus KSQGetStringUTF8Count(KSQString* string, uint64_t* count);
KSQStatus KSQGetStringUTF8(KSQString* string, char* buffer, uint64_t count);
KSQStatus KSQCreateArray(KSQArray** out);
KSQStatus KSQPutArrayString(KSQArray* array, KSQString* string);
KSQStatus KSQCreateDict(KSQDict** out, const char* name);
KSQStatus KSQPutDictInt(KSQDict* dict, const char* key, int64_t value);
KSQStatus KSQPutDictBool(KSQDict* dict, const char* key, int8_t value);
KSQStatus KSQPutDictString(KSQDict* dict, const char* key, KSQString* value);
KSQStatus KSQPutDictDict(KSQDict* dict, const char* key, KSQDict* value);
KSQStatus KSQPutDictArray(KSQDict* dict, const char* key, KSQArray* value);
KSQStatus KSQGetDictDict(KSQDict* dict, const char* key, KSQDict** out);
KSQStatus KSQGetDictInt(KSQDict* dict, const char* key, int64_t* out);
KSQStatus KSQGetDictUnitReal(KSQDict* dict, const char* key, const char** unit, double* out);

// Streams
KSQStatus KSQCreateReadStream(KSQStream** out, const KSQStreamProcs* procs, void* host);
KSQStatus KSQCreateWriteStream(KSQStream** out, const KSQStreamProcs* procs, void* host);

// Images
KSQStatus KSQImageIsSupported(KSQString* path, bool* answer);
KSQStatus KSQCreateImageFromFile(KSQImage** out, KSQString* path);
KSQStatus KSQCreateImageFromStream(KSQImage** out, KSQStream* stream, const char* format,
                                   KSQString* name);
KSQStatus KSQGetImageComposite(KSQImage* image, KSQPixels** out);
KSQStatus KSQGetImageSpotColorComposite(KSQImage* image, KSQPixels** out);
KSQStatus KSQGetImageSpotColorCount(KSQImage* image, int64_t* count);
KSQStatus KSQGetImageAlphaChannel(KSQImage* image, int64_t index, KSQAlphaChannel** out);
KSQStatus KSQGetImageXMPStream(KSQImage* image, KSQStream* stream);
KSQStatus KSQGetImageCompositeColorSpace(KSQImage* image, KSQColorSpace** out);
KSQStatus KSQGetAlphaChannelPixels(KSQAlphaChannel* channel, KSQPixels** out);

// Pixels
KSQStatus KSQGetPixelsBounds(KSQPixels* pixels, KSQBounds* out);
KSQStatus KSQGetPixelsDepth(KSQPixels* pixels, int32_t* out);
KSQStatus KSQGetPixelsChannelCount(KSQPixels* pixels, int32_t* out);
KSQStatus KSQGetPixelsTransparencyIndex(KSQPixels* pixels, int32_t* out);
/// Converts in place to the colour space and depth (8, 16 or 32).
KSQStatus KSQConvertPixels(KSQPixels* pixels, KSQColorSpace* space, int32_t depth);
/// A copy whose long side is at most size (quality -1: fastest).
KSQStatus KSQGetPixelsThumbnail(KSQPixels* pixels, KSQPixels** out, int64_t size, int32_t quality);
KSQStatus KSQGetPixelsAttributes(KSQPixels* pixels, KSQDict** out);
KSQStatus KSQGetPixelsColorSpace(KSQPixels* pixels, KSQColorSpace** out);
/// One buffer per channel, rows of rowBytes, samples at the pixels' depth
/// (16-bit native-endian, 32-bit float, 1-bit packed from the high bit).
KSQStatus KSQGetPixels(KSQPixels* pixels, const KSQBounds* area, int64_t rowBytes, void** buffers);
/// Interleaved; pad 1 gives 3 channels a fourth, unused sample.
KSQStatus KSQGetPixelsChunky(KSQPixels* pixels, const KSQBounds* area, int64_t rowBytes,
                             void* buffer, int8_t flag, int32_t pad);

// Colour spaces
KSQStatus KSQCreateColorSpace(KSQColorSpace** out, KSQImageMode mode, const void* icc,
                              uint64_t size);
KSQStatus KSQGetColorSpaceImageMode(KSQColorSpace* space, KSQImageMode* out);
KSQStatus KSQGetColorSpaceICCProfileSize(KSQColorSpace* space, uint64_t* out);
KSQStatus KSQGetColorSpaceICCProfile(KSQColorSpace* space, void* buffer, uint64_t size);
KSQStatus KSQColorSpaceHasICCProfile(KSQColorSpace* space, bool* out);
KSQStatus KSQColorSpaceIsWorkingSpace(KSQColorSpace* space, bool* out);

#endif
