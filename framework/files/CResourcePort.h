//===- framework/files/CResourcePort.h - Typed resources by ID, name, index -===//
//
// The accessor through which the framework reads typed resources (layout
// descriptions 'YVOf', PNG images 'PNGf', icon sets, string tables): by ID,
// by name and by 0-based index, each copied out into the caller's block.
// A missing resource is no error: the getter answers false with an empty
// block.
//
// The resources are the program's built-in ones (resources/Resources.list,
// compiled into the program), which form the program's resource file:
// reference number 0 (GetModuleResourcePort), or -1 for "the current file
// as it is", which is that one too. Other reference numbers name no file
// and find nothing. No current file is switched, so none needs restoring;
// allFiles makes no difference with a single file.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_FILES_CRESOURCEPORT_H
#define FRAMEWORK_FILES_CRESOURCEPORT_H

#include <cstdint>

namespace Tarvo {

class CBlock;
struct CBuiltinResource;

class CResourcePort {
public:
  CResourcePort(short refNum, bool allFiles) : fRefNum(refNum), fAllFiles(allFiles) {}

  short RefNum() const { return fRefNum; }
  bool AllFiles() const { return fAllFiles; }

  /// For -1 nothing and -1; otherwise the file made current before, which
  /// with one built-in file is always refNum itself.
  static short PreparePort(short refNum) { return refNum; }

  unsigned long ResourceCount(uint32_t type) const;
  bool GetByID(CBlock& out, uint32_t type, short id, bool release) const;
  /// At most 255 bytes of name are compared, as a resource name holds.
  bool GetByName(CBlock& out, uint32_t type, const char* name, bool release) const;
  bool GetByIndex(CBlock& out, uint32_t type, unsigned long index, bool release) const;

private:
  bool Searches() const { return fRefNum == 0 || fRefNum == -1; }
  static bool CopyOut(CBlock& out, const CBuiltinResource* resource);

  short fRefNum;
  bool fAllFiles;
};

} // namespace Tarvo

#endif
