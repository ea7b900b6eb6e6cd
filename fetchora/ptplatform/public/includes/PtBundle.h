//===- fetchora/ptplatform/public/includes/PtBundle.h ---------------------===//
//
// Loading plug-in modules (shared objects) by path.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_PTBUNDLE_H
#define FETCHORA_PTPLATFORM_PTBUNDLE_H

#include <string>

// A plug-in module: a shared object with the ".so" suffix, named by an
// absolute path or by a bare file name, which is looked for in the
// application's folder (never the current folder). Only a regular file that neither the group nor
// others can write, in a folder that neither can write, is accepted; anything else yields no
// bundle, so no code is loaded from a place another user could have changed. Paths and names are
// UTF-16.
struct PtBundle;

// A bundle for the module at path, not loaded yet, or null.
PtBundle* PtCreateBundle(const unsigned short* path);
// PtCreateBundle and, when it succeeds, loads the module. Returns the bundle
// even when loading failed (PtGetProcAddress then yields null), or null.
PtBundle* PtLoadLibrary(const unsigned short* path);
// Unloads the module and releases the bundle; nothing for null. Returns true.
bool PtUnloadLibrary(PtBundle* bundle);
// Releases the bundle; a module loaded by PtLoadLibrary stays loaded.
void PtReleaseModuleRef(PtBundle* bundle);
// The exported function of that name, or null.
void* PtGetProcAddress(PtBundle* bundle, const unsigned short* name);
// The bundle at path when its module is already loaded, else null.
PtBundle* PtGetModuleHandle(const unsigned short* path);

// The folder of the running executable, from /proc/self/exe (never argv[0]
// or the current folder), as UTF-8; empty when it cannot be read.
std::string PtApplicationFolder();

#endif
