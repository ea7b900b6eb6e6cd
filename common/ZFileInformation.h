//===- common/ZFileInformation.h - One item's catalogue information -------===//
//
// ZFileInformation reads an item's catalogue information once, at the
// first question, and answers from it: dates, size, type and creator,
// locked, invisible, folder. A missing item answers zeros and false; a
// failed read is not retried once made. It holds a copy of the file specification and no
// system resource. There are no icons on this platform: GetIconRef answers
// null.
//
//===----------------------------------------------------------------------===//
#ifndef COMMON_ZFILEINFORMATION_H
#define COMMON_ZFILEINFORMATION_H

#include <cstdint>

#include "common/ZFileSpec.h"

using IconRef = void*;

class ZFileInformation {
public:
  explicit ZFileInformation(const ZFileSpec& spec);
  ~ZFileInformation();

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

  ZFileSpec fSpec;
  // What the answers read of the catalogue information, and no more: a
  // model of every listed item keeps one.
  uint64_t fCreateDate = 0;
  uint64_t fContentModDate = 0;
  /// The data and resource forks' logical sizes together.
  uint64_t fSize = 0;
  uint32_t fType = 0;
  uint32_t fCreator = 0;
  int fReads = 0;
  bool fLoaded = false;
  bool fDirectory = false;
  bool fLocked = false;
  bool fInvisible = false;
};

#endif
