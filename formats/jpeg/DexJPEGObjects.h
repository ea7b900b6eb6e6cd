// DexJPEGObjects.h - object layer over the codec's flat interface: readers, handlers, decoder, exception.
//
// Callers derive from Reader and MetaDataHandler and override virtual
// operations instead of filling callback records. Decoder owns a handle and
// releases it on destruction. Every non-zero result of the flat interface is
// thrown as DexJPEG::Exception.
#pragma once

#include "formats/jpeg/DexJPEG.h"

#include <cstddef>
#include <exception>

namespace DexJPEG {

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
