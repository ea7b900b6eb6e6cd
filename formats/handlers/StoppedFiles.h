//===- formats/handlers/StoppedFiles.h - Files a child's limits stopped ---===//
//
// The files whose drawing child its limits ended (ChildLimits.h), kept for
// the life of the process by device, inode, size and modification time:
// a stopped file is not drawn again for the next panel that asks (it shows
// its icon there too), and the log names it once. A file that changes is
// drawn again.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_STOPPEDFILES_H
#define FORMATS_HANDLERS_STOPPEDFILES_H

#include <string>

namespace Velmira {

class StoppedFiles {
public:
  /// Notes that a drawing of the file at path was stopped; the first note
  /// of a file logs it (with what stopped it) to the program's log and to
  /// standard error.
  static void Note(const std::string& path, const char* what);
  /// Whether the file at path, as it is now, was stopped before.
  static bool Stopped(const std::string& path);
  /// Forgets every file (tests).
  static void Clear();
};

} // namespace Velmira

#endif
