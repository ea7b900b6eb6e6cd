// DexJPEGObjects.cpp - forwarders from the flat interface's records to the object layer's virtual operations.
#include "formats/jpeg/DexJPEGObjects.h"

#include <algorithm>
#include <cstring>

namespace DexJPEG {

namespace {

void Check(DexJPEGResult result) {
  if (result != 0) throw Exception(result);
}

// The callbacks get back the pointer the Reader constructor stored. It was a Reader* when it
// became void*, so the cast must name Reader and not a derived class; the virtual call then finds
// the override.
uint8_t ReaderSkip(void* self, uint32_t count) { return static_cast<Reader*>(self)->Skip(count) ? 1 : 0; }
uint8_t ReaderRead(void* self, uint8_t* buffer, uint32_t size, uint32_t* bytesRead) {
  return static_cast<Reader*>(self)->Read(buffer, size, bytesRead) ? 1 : 0;
}
void ReaderClose(void* self) { static_cast<Reader*>(self)->Close(); }

uint8_t WriterWrite(void* self, uint8_t* buffer, uint32_t size, uint32_t* bytesWritten) {
  return static_cast<Writer*>(self)->Write(buffer, size, bytesWritten) ? 1 : 0;
}
void WriterClose(void* self) { static_cast<Writer*>(self)->Close(); }

void HandlerInit(void* self, uint8_t appIndex, uint16_t length, uint8_t** buffer) {
  static_cast<MetaDataHandler*>(self)->InitMetaData(appIndex, length, buffer);
}
void HandlerProcess(void* self, uint8_t appIndex, uint16_t length, uint8_t* data, uint8_t complete) {
  static_cast<MetaDataHandler*>(self)->ProcessMetaData(appIndex, length, data, complete);
}

}  // namespace

Exception::~Exception() = default;

const char* Exception::what() const noexcept { return "DexJPEG codec error"; }

// The record holds this object's own address, which stays right because BaseRef forbids copying.
Reader::Reader() { fRef = {this, &ReaderSkip, &ReaderRead, &ReaderClose}; }

bool MemoryReader::Skip(unsigned int count) {
  // fAt never passes fSize, so the subtraction cannot wrap, as fAt + count might. With 10 bytes
  // and fAt at 8, a skip of 3 fails and leaves fAt at 8.
  if (count > fSize - fAt) return false;
  fAt += count;
  return true;
}

bool MemoryReader::Read(unsigned char* buffer, unsigned int size, unsigned int* bytesRead) {
  // A short read still succeeds: with 2 bytes left, a request for 4 delivers 2 and answers true,
  // and the next delivers 0 and answers false.
  const size_t n = std::min<size_t>(size, fSize - fAt);
  if (n != 0) std::memcpy(buffer, fData + fAt, n);
  fAt += n;
  *bytesRead = static_cast<unsigned int>(n);
  return n > 0;
}

Writer::Writer() { fRef = {this, &WriterWrite, &WriterClose}; }

MetaDataHandler::MetaDataHandler() { fRef = {this, &HandlerInit, &HandlerProcess}; }

Decoder::Decoder(Reader& reader, DexJPEGDecodeOptions options, unsigned char lenient, WarningHandler* warnings) {
  fRef = nullptr;
  // When this throws, the destructor does not run, since the object was never complete. The
  // reader's record goes by value but still points to the reader.
  Check(DexJPEGDecoderCreate(reader.Ref(), options, lenient, warnings ? &warnings->Ref() : nullptr, &fRef));
}

Decoder::~Decoder() {
  if (fRef) DexJPEGDecoderRelease(fRef);
}

DexJPEGHeader Decoder::ReadHeader(MetaDataHandler* handler) {
  DexJPEGHeader header{};
  // A null handler is passed on as a null record. The flat call's std::bad_alloc passes through
  // here as well, so callers can meet two kinds of exception.
  Check(DexJPEGDecoderReadHeader(fRef, handler ? &handler->Ref() : nullptr, &header));
  return header;
}

void Decoder::ReadContent(DexJPEGColorSpace space, DexJPEGImageContent content) {
  Check(DexJPEGDecoderReadContent(fRef, space, content));
}

Encoder::Encoder(Writer& writer, DexJPEGEncodeOptions options) {
  fRef = nullptr;
  // Throws on failure as Decoder's constructor does, so no Encoder is left without a handle.
  Check(DexJPEGEncoderCreate(writer.Ref(), options, &fRef));
}

Encoder::~Encoder() {
  if (fRef) DexJPEGEncoderRelease(fRef);
}

void Encoder::WriteMetaData(DexJPEGMetaData segment) { Check(DexJPEGEncoderWriteMetaData(fRef, segment)); }

void Encoder::WriteContent(DexJPEGHeader header, DexJPEGImageContent content) {
  Check(DexJPEGEncoderWriteContent(fRef, header, content));
}

}  // namespace DexJPEG
