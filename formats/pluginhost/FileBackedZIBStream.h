//===- formats/pluginhost/FileBackedZIBStream.h - Temporary-file streams --===//
//
// A positionable image-block stream that keeps its bytes in a temporary
// file, with independent read views over it. The file is made with
// mkstemp in the program's private temporary folder (mode 0700) and
// unlinked at once, so it never outlives the process; a fail-safe registry
// closes the files of streams nobody released at shut-down
// (FreeStreamsJustInCase). The registry has a mutex and the counter is
// atomic: streams are made on parsing threads. Positions are 64-bit; a
// read past the size answers 0.
//
// ZIB_T_MT is a STAND-IN until the application shell lands the image-block
// library's client glue: the least of it (its allocator, its stream and
// progress bases and its error) that these streams need.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PLUGINHOST_FILEBACKEDZIBSTREAM_H
#define FORMATS_PLUGINHOST_FILEBACKEDZIBSTREAM_H

#include <cstdint>
#include <string>

namespace ZIB_T_MT {

/// An image-block error (a result code).
struct ZIBError {
  int32_t code;
};

class ZIBClientPositionableStream {
public:
  virtual ~ZIBClientPositionableStream() = default;
  virtual uint32_t Read(void* buffer, uint32_t count) = 0;
  virtual void Write(const void* buffer, uint32_t count) = 0;
  void Rewind() { Seek(0, 0); }
  virtual ZIBClientPositionableStream* CreateIndependentlyPositionableStream() = 0;
  virtual void Seek(int64_t offset, int32_t origin) = 0;
  virtual uint64_t Mark() = 0;

  /// The library's reference count on the stream handle.
  void AddRef() { ++fRefs; }
  /// Deletes the stream with its last reference.
  void Release() {
    if (--fRefs <= 0)
      delete this;
  }

private:
  int32_t fRefs = 0;
};

class ZIBClientProgress {
public:
  virtual ~ZIBClientProgress() = default;
  /// True asks the work to stop.
  virtual bool Update(float fraction, const char* text, int32_t value) = 0;
};

} // namespace ZIB_T_MT

namespace Velmira {

class FileBackedZIBStream : public ZIB_T_MT::ZIBClientPositionableStream {
public:
  /// Makes the temporary file; throws ZIBError on failure.
  FileBackedZIBStream();
  ~FileBackedZIBStream() override;

  uint32_t Read(void* buffer, uint32_t count) override;
  void Write(const void* buffer, uint32_t count) override;
  ZIBClientPositionableStream* CreateIndependentlyPositionableStream() override;
  void Seek(int64_t offset, int32_t origin) override;
  uint64_t Mark() override;

  uint64_t Size() const { return fSize; }
  /// Closes the file of every registered stream and empties the registry.
  static void FreeStreamsJustInCase();
  /// Open files of registered streams (tests).
  static std::size_t OpenStreamCount();
  /// The folder the files are made in.
  static std::string TemporaryFolder();

private:
  friend struct FileBackedZIBStreamFailsafe;
  void CloseFile();

  int fFile = -1;
  uint64_t fPosition = 0;
  uint64_t fSize = 0;
};

} // namespace Velmira

#endif
