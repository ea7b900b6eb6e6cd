//===- formats/handlers/TovikKSQ.h - Client classes of the document library ===//
//
// One small class per kind of KSQ object, each holding one handle (taking
// over the reference it is given, retaining on copy, releasing on
// destruction), plus host streams through which the library reads and
// writes the program's data. Every failed call throws TovikKSQ::Exception
// with the library's status; allocation failures of the client's own
// buffers throw -1. Operations on a null handle answer neutral values.
//
// No locks: the user serialises all library work.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_TOVIKKSQ_H
#define FORMATS_HANDLERS_TOVIKKSQ_H

#include <exception>

#include "formats/handlers/KSQLibrary.h"

namespace TovikKSQ {

using KSQScaleQuality = int32_t;
using KSQPad = int32_t;
using KSQImageMode = ::KSQImageMode;
using KSQBounds = ::KSQBounds;

// The text from what() is the same for all failures, so a handler that has to tell them apart
// needs GetErrorCode.
class Exception : public std::exception {
public:
  explicit Exception(int32_t code) : fCode(code) {}
  int32_t GetErrorCode() const { return fCode; }
  const char* what() const noexcept override { return "document library error"; }

private:
  int32_t fCode;
};

/// Throws for a non-zero status.
void Check(KSQStatus status);

/// A handle and its one reference.
template <typename T> class Handle {
public:
  Handle() = default;
  // Takes the reference over without retaining it. Wrapping a handle that someone else still owns
  // would release it once too often.
  explicit Handle(T* handle) : fHandle(handle) {}
  Handle(const Handle& other) : fHandle(other.fHandle) { KSQRetain(fHandle); }
  Handle& operator=(const Handle& other) {
    // Retaining comes first for the case where both sides hold the same object: in the reverse
    // order its last reference could go before the new one is taken.
    KSQRetain(other.fHandle);
    KSQRelease(fHandle);
    fHandle = other.fHandle;
    return *this;
  }
  ~Handle() { KSQRelease(fHandle); }
  T* Get() const { return fHandle; }
  // For library calls that store a new reference through a pointer. The old reference is released
  // and the pointer cleared beforehand, so a call that fails without storing anything leaves a
  // null handle.
  T** Out() {
    KSQRelease(fHandle);
    fHandle = nullptr;
    return &fHandle;
  }

private:
  T* fHandle = nullptr;
};

class String {
public:
  explicit String(const char* text);
  String(const String& other);
  String& operator=(const String& other);
  ~String();
  const char* GetUTF8() const;
  uint64_t GetUTF8Count() const;
  KSQString* Get() const { return fHandle.Get(); }

private:
  Handle<KSQString> fHandle;
  // Filled by the const method GetUTF8, so even reading a const String may write to it.
  mutable char* fUTF8 = nullptr;
  mutable char* fSecond = nullptr;
  // Set together with fUTF8 and valid only while that pointer is not null.
  mutable uint64_t fCount = 0;
};

class Array {
public:
  Array();
  void PutString(const String& value);
  KSQArray* Get() const { return fHandle.Get(); }

private:
  Handle<KSQArray> fHandle;
};

class Dict {
public:
  explicit Dict(const char* name);
  // Takes over a reference returned by the library, as in GetDict and Pixels::GetAttributes.
  explicit Dict(KSQDict* handle) : fHandle(handle) {}
  void PutInt(const char* key, long value);
  void PutBool(const char* key, signed char value);
  void PutString(const char* key, const String& value);
  void PutDict(const char* key, const Dict& value);
  void PutArray(const char* key, const Array& value);
  Dict GetDict(const char* key) const;
  double GetUnitReal(const char* key, const char** unit) const;
  KSQDict* Get() const { return fHandle.Get(); }

private:
  Handle<KSQDict> fHandle;
};

class Stream {
public:
  Stream() = default;
  // The library knows the stream by the address of the object that created it, so a copy sharing
  // the handle would still send the callbacks to the original.
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  virtual ~Stream();
  // Open and Close do nothing by default, so a stream that is ready once constructed need not
  // override them.
  virtual void Open() {}
  virtual void Close() {}
  virtual void SetPos(unsigned long long position) = 0;
  KSQStream* Get() const { return fHandle.Get(); }

protected:
  Handle<KSQStream> fHandle;
};

class ReadStream : public Stream {
public:
  ReadStream();
  // There is no way to return a short count: an override that cannot deliver all the bytes has to
  // throw, because a normal return is reported to the library as success.
  virtual void Read(void* buffer, unsigned long long count) = 0;
  virtual unsigned long long GetSize() const = 0;
};

class WriteStream : public Stream {
public:
  WriteStream();
  virtual void Write(const void* buffer, unsigned long long count) = 0;
  // The default ignores the size, and the library is still told that the call succeeded.
  virtual void SetSize(unsigned long long) {}
};

class ColorSpace;
class AlphaChannel;

class Pixels {
public:
  // Holds a null handle: the depth and channel count are then 0, and GetPixels and GetChunky leave
  // the caller's buffers untouched.
  Pixels() = default;
  explicit Pixels(KSQPixels* handle) : fHandle(handle) {}
  KSQBounds GetBounds() const;
  long GetDepth() const;
  long GetChannelCount() const;
  bool HaveTransparencyChannel() const;
  void Convert(const ColorSpace& space, long depth);
  Pixels GetThumbnail(long long size, KSQScaleQuality quality) const;
  Dict GetAttributes() const;
  ColorSpace GetColorSpace() const;
  void GetPixels(const KSQBounds& area, long long rowBytes, void** buffers) const;
  void GetChunky(const KSQBounds& area, long long rowBytes, void* buffer, signed char flag,
                 KSQPad pad) const;
  void** AllocateChannels(const KSQBounds& area, long long* rowBytes) const;
  void* AllocateChunky(const KSQBounds& area, long long* rowBytes, KSQPad pad) const;
  KSQPixels* Get() const { return fHandle.Get(); }

private:
  Handle<KSQPixels> fHandle;
};

class ColorSpace {
public:
  ColorSpace(KSQImageMode mode, void* icc, unsigned long long size);
  explicit ColorSpace(const Pixels& pixels);
  // The word class also declares Image, which is defined further down.
  explicit ColorSpace(const class Image& image);
  explicit ColorSpace(KSQColorSpace* handle) : fHandle(handle) {}
  KSQImageMode GetImageMode() const;
  // To be asked before GetICCProfile, which writes into a buffer that the caller has to size.
  unsigned long long GetICCProfileSize() const;
  void GetICCProfile(void* buffer, unsigned long long size) const;
  KSQColorSpace* Get() const { return fHandle.Get(); }

private:
  Handle<KSQColorSpace> fHandle;
};

class AlphaChannel {
public:
  AlphaChannel() = default;
  explicit AlphaChannel(KSQAlphaChannel* handle) : fHandle(handle) {}
  Pixels GetPixels() const;

private:
  Handle<KSQAlphaChannel> fHandle;
};

class Image {
public:
  Image() = default;
  explicit Image(KSQImage* handle) : fHandle(handle) {}
  explicit Image(const String& path);
  Image(const ReadStream& stream, const char* format, const String& name);
  static bool IsSupported(const String& path);
  /// The signature test on the first 32 bytes; does not call the library.
  static bool IsSupported(ReadStream& stream, String* formatName);
  Pixels GetComposite() const;
  Pixels GetSpotColorComposite() const;
  long GetSpotColorCount() const;
  AlphaChannel GetAlphaChannel(long index) const;
  // The metadata arrives through the Write method of stream. A null image writes nothing and does
  // not throw.
  void GetXMPStream(WriteStream& stream) const;
  KSQImageMode GetCompositeImageMode() const;
  KSQImage* Get() const { return fHandle.Get(); }

private:
  Handle<KSQImage> fHandle;
};

/// Walks pixels in tiles, left to right, top to bottom.
class PixelIterator {
public:
  // Both tile sizes must be above zero or the walk does not advance. A tile width of at least the
  // image's width gives full-width bands.
  PixelIterator(const Pixels& pixels, long long tileWidth, long long tileHeight, bool chunky,
                bool flag, KSQPad pad);
  // The tile buffers are held by raw pointers and freed in the destructor, so a copy would free
  // them a second time.
  PixelIterator(const PixelIterator&) = delete;
  PixelIterator& operator=(const PixelIterator&) = delete;
  ~PixelIterator();
  // Has to return true before the accessors below describe a tile. The next call may reuse or free
  // the buffers, so their contents must be used or copied before it.
  bool GetNextTile();
  const KSQBounds& Tile() const { return fTile; }
  long long RowBytes() const { return fRowBytes; }
  // One pointer per channel; null in a chunky walk, where ChunkyBuffer holds the tile instead.
  void** Planes() const { return fPlanes; }
  void* ChunkyBuffer() const { return fChunky; }

private:
  void FreeBuffers();
  // A copy with its own reference, so the walk goes on even if the caller's Pixels is destroyed.
  Pixels fPixels;
  KSQBounds fBounds;
  // Taken at construction and used to free the plane array, whose length comes from the pixels'
  // count at allocation; the two agree only if the channel count stays unchanged during the walk.
  long fChannels;
  long fDepth;
  KSQBounds fTile;
  long long fRowBytes = 0;
  void** fPlanes = nullptr;
  void* fChunky = nullptr;
  long long fTileWidth, fTileHeight;
  bool fIsChunky, fFlag;
  KSQPad fPad;
};

} // namespace TovikKSQ

#endif
