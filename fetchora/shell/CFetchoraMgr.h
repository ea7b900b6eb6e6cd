// CFetchoraMgr.h - the module entry of the program.
//
// The built-in download module lies above the shell, in the download engine:
// the program installs its entry with PtSetModuleMainEntry before main
// (fetchora/engine/FetchoraEngineEntry.cpp), and PtModuleMain forwards to it.
#ifndef FETCHORA_SHELL_CFETCHORAMGR_H
#define FETCHORA_SHELL_CFETCHORAMGR_H

#include "fetchora/shell/PtComponent.h"

// The built-in download module: stores its IFetchoraMgr face (one reference,
// which the caller owns) in *out and returns true; false when no module
// entry is installed.
bool PtModuleMain(IPtBase** out);
// Installs the download engine's module entry, which PtModuleMain calls from
// then on; null removes it. Set before the application starts.
void PtSetModuleMainEntry(PtModuleMainProc entry);

#endif
