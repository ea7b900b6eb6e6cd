//===- formats/handlers/FileFormatManager.h - The format registry ---------===//
//
// The one registry of format handlers: a vector sorted by priority
// (ascending; equal priorities in order of registration) that answers which
// handler reads a file. The cheap tests come first: the raw check, then
// the extension, then one catalogue read, and only then each handler's
// FilterFile, which may open the file.
//
// Handlers register only while the format layer starts; afterwards the
// vector does not change and readers on any thread take no lock. The
// registry is made on the first Instance() (safe from any thread) and never
// destroyed. Returned handlers are raw pointers to objects that live until
// the process ends.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_FILEFORMATMANAGER_H
#define FORMATS_HANDLERS_FILEFORMATMANAGER_H

#include <vector>

#include "formats/handlers/FBFileFormat.h"

namespace Velmira {

class FileFormatManager {
public:
  static FileFormatManager* Instance();

  /// Nothing when the object is registered already; otherwise inserted
  /// behind every handler of lower or equal priority.
  void AddFormat(const FBFileFormatPtr& format);
  /// Removes the first entry holding format; nothing when absent.
  void RemoveFormat(FBFileFormat* format);

  static unsigned long GetCount();
  /// index must be below GetCount().
  static FBFileFormat* GetNth(unsigned long index);

  /// Appends the handlers for the file to out, best first; the unknown
  /// handler when nothing was appended and out was empty. Catalogue and
  /// raw-check errors reach the caller; a FilterFile that throws ends the
  /// scan with the candidates found so far.
  static void GetFormatsForFile(const ZFileSpec& spec, std::vector<FBFileFormat*>& out, bool rawJPEG,
                                bool rawTIFF, RawSupportType* rawSupport);
  static FBFileFormat* GetBestFormatForFile(const ZFileSpec& spec, bool rawJPEG, bool rawTIFF,
                                            RawSupportType* rawSupport);

  static void LoadPersistentPlugIns();
  static void UnloadPersistentPlugIns();

private:
  FileFormatManager() = default;
  std::vector<FBFileFormatPtr> fFormats;
};

} // namespace Velmira

#endif
