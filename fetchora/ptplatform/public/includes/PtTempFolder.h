//===- fetchora/ptplatform/public/includes/PtTempFolder.h -----------------===//
//
// The process's private folder for temporary files.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_PTTEMPFOLDER_H
#define FETCHORA_PTPLATFORM_PTTEMPFOLDER_H

#include <string>

// The UTF-8 path of a folder only this user can enter (mode 0700): a
// "fetchora" folder in $XDG_RUNTIME_DIR when that is private, else a folder
// made by mkdtemp in $TMPDIR or /tmp, once per process. Throws PtExSystem
// when none can be made.
std::string PtPrivateTempFolder();

#endif
