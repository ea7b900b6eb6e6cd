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
// Failures throw ZIB_T_MT::CZIBError (component "FileBackedZIBStream",
// the identifier the negative errno).
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PLUGINHOST_FILEBACKEDZIBSTREAM_H
#define FORMATS_PLUGINHOST_FILEBACKEDZIBSTREAM_H

#include "formats/pluginhost/ZIBClient.h"

#include <cstdint>
#include <string>


namespace Velmira {

class FileBackedZIBStream : public ZIB_T_MT::ZIBClientPositionableStream {
public:
  /// Makes the temporary file; throws CZIBError on failure.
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
