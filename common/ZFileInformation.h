//===- common/ZFileInformation.h - One item's catalogue information -------===//
//
// ZFileInformation reads an item's catalogue information once, at the
// first question, and answers from it: dates, size, type and creator,
// locked, invisible, folder. A missing item answers zeros and false; a
// failed read is not retried once made. It holds a copy of the item's
// location while it may still read, and no system resource; one made by
// ReadNow keeps it only when no read could be made. There are no icons
// on this platform: GetIconRef answers null.
//
//===----------------------------------------------------------------------===//
#ifndef COMMON_ZFILEINFORMATION_H
#define COMMON_ZFILEINFORMATION_H

#include <cstdint>
#include <memory>

#include "common/ZFileSpec.h"

using IconRef = void*;

class ZFileInformation {
public:
  explicit ZFileInformation(const ZFileSpec& spec);
  ~ZFileInformation();
  /// The information of spec, read at once; result is the read's code.
  /// Keeping no copy of spec once read, it answers UpdateInfo with that
  /// code without reading again.
  static std::unique_ptr<ZFileInformation> ReadNow(const ZFileSpec& spec, OSErr& result);

  /// Reads the information; the read's code.
  OSErr UpdateInfo();
  bool IsFileSystemObject() const { return true; }

  bool IsInvisible();
  void GetCreationTime(unsigned long& lowSeconds, unsigned long& highSeconds);
  void GetContentModTime(unsigned long& lowSeconds, unsigned long& highSeconds);
  bool IsDirectory();
  bool IsLocked();
  unsigned long GetFileCreator();
  unsigned long GetFileType();
  /// Data and resource fork together.
  unsigned long long GetFileSize64();
  IconRef GetIconRef();

  /// How many catalogue reads this object has made.
  int ReadCount() const { return fReads; }

private:
  void Load() {
    if (!fLoaded)
      UpdateInfo();
  }

  ZFileInformation() = default;
  OSErr Read(const ZFileSpec& spec);

  std::unique_ptr<ZFileSpec> fSpec;
  // What the answers read of the catalogue information, and no more: a
  // model of every listed item keeps one.
  uint64_t fCreateDate = 0;
  uint64_t fContentModDate = 0;
  /// The data and resource forks' logical sizes together.
  uint64_t fSize = 0;
  uint32_t fType = 0;
  uint32_t fCreator = 0;
  int fReads = 0;
  /// The last read's code.
  OSErr fResult = 0;
  bool fLoaded = false;
  bool fDirectory = false;
  bool fLocked = false;
  bool fInvisible = false;
};

#endif
