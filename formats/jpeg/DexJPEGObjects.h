// DexJPEGObjects.h - object layer over the codec's flat interface: readers, handlers, decoder, exception.
//
// Callers derive from Reader and MetaDataHandler and override virtual
// operations instead of filling callback records. Decoder owns a handle and
// releases it on destruction. Every non-zero result of the flat interface is
// thrown as DexJPEG::Exception.
#pragma once

#include "formats/jpeg/DexJPEG.h"

#include <cstddef>
#include <cstdint>
#include <exception>

namespace DexJPEG {

// The most pixels of a frame whose pixels are decoded: a gigapixel, some
// ten times the largest camera's photo.
constexpr uint64_t kMaxFramePixels = uint64_t(1) << 30;
// Huffman coding gives each 8 x 8 block of a component at least one bit in
// some scan (its DC code), so a whole frame takes at least a byte for every
// 512 pixels. A frame claiming more pixels than that for the bytes there
// are is no picture: the decoder would make up the rest.
constexpr uint64_t kMaxPixelsPerByte = 512;

// Whether the pixels of a width x height frame may be decoded from a stream
// of streamBytes bytes (from the stream's start to the end of what holds
// it): no more than kMaxFramePixels, and no fewer bytes than a byte for
// every kMaxPixelsPerByte pixels. Every decode of pixels asks it after the
// header and before any pixel memory is taken.
constexpr bool FrameFitsItsBytes(uint64_t width, uint64_t height, uint64_t streamBytes) {
  const uint64_t pixels = width * height; // each side below 65,536
  return pixels <= kMaxFramePixels && (pixels + kMaxPixelsPerByte - 1) / kMaxPixelsPerByte <= streamBytes;
}

// A failed codec call: carries the flat interface's result code.
class Exception : public std::exception {
 public:
  explicit Exception(DexJPEGResult code) : fCode(code) {}
  ~Exception() override;
  const char* what() const noexcept override;
  DexJPEGResult Code() const { return fCode; }

 private:
  DexJPEGResult fCode;
};

// Common base: a record of the flat interface behind a virtual-table pointer.
template <typename T>
class BaseRef {
 public:
  BaseRef() : fRef() {}
  BaseRef(const BaseRef&) = delete;
  BaseRef& operator=(const BaseRef&) = delete;
  virtual ~BaseRef() = default;

  T& Ref() { return fRef; }
  const T& Ref() const { return fRef; }

 protected:
  T fRef;
};

// A byte source. Must outlive every decoder that reads from it.
class Reader : public BaseRef<DexJPEGReader> {
 public:
  Reader();
  virtual bool Skip(unsigned int count) = 0;
  virtual bool Read(unsigned char* buffer, unsigned int size, unsigned int* bytesRead) = 0;
  virtual void Close() = 0;
};

// A byte source over memory the caller keeps for the reader's life. A skip
// past the end fails, and a read at the end delivers nothing and answers
// false: the stream ends there, never waiting for more.
class MemoryReader : public Reader {
 public:
  MemoryReader(const unsigned char* data, size_t size) : fData(data), fSize(size) {}
  bool Skip(unsigned int count) override;
  bool Read(unsigned char* buffer, unsigned int size, unsigned int* bytesRead) override;
  void Close() override {}

 private:
  const unsigned char* fData;
  size_t fSize;
  size_t fAt = 0;
};

// A byte sink. Must outlive every encoder that writes to it.
class Writer : public BaseRef<DexJPEGWriter> {
 public:
  Writer();
  virtual bool Write(unsigned char* buffer, unsigned int size, unsigned int* bytesWritten) = 0;
  virtual void Close() = 0;
};

// Receives APPn segments; see DexJPEGMetaDataHandler for the contract.
class MetaDataHandler : public BaseRef<DexJPEGMetaDataHandler> {
 public:
  MetaDataHandler();
  virtual void InitMetaData(unsigned char appIndex, unsigned short length, unsigned char** buffer) = 0;
  virtual void ProcessMetaData(unsigned char appIndex, unsigned short length, unsigned char* data,
                               unsigned char complete) = 0;
};

// The object form of a warning-handler record.
class WarningHandler : public BaseRef<DexJPEGWarningHandler> {
 public:
  explicit WarningHandler(const DexJPEGWarningHandler& record) { fRef = record; }
};

// Owns one decoder handle; exists only with a valid handle.
class Decoder : public BaseRef<DexJPEGDecoder*> {
 public:
  Decoder(Reader& reader, DexJPEGDecodeOptions options, unsigned char lenient, WarningHandler* warnings);
  ~Decoder() override;

  DexJPEGHeader ReadHeader(MetaDataHandler* handler);
  void ReadContent(DexJPEGColorSpace space, DexJPEGImageContent content);
};

// Owns one encoder handle; exists only with a valid handle.
class Encoder : public BaseRef<DexJPEGEncoder*> {
 public:
  Encoder(Writer& writer, DexJPEGEncodeOptions options);
  ~Encoder() override;

  void WriteMetaData(DexJPEGMetaData segment);
  void WriteContent(DexJPEGHeader header, DexJPEGImageContent content);
};

}  // namespace DexJPEG
