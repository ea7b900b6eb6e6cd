//===- platform/app/PlatLibraries.h - Shared libraries loaded at run time -===//
//
// Libraries are shared objects (".so") opened with dlopen. A file is
// accepted only as the real path it resolves to, when it is a regular file
// owned by this user or root that neither group nor others may write, and
// every folder above it up to "/" is owned by this user or root and
// writable by neither group nor others (a sticky folder of root's, as
// /tmp, excepted). The file is opened once, judged through that
// descriptor, and loaded through it, so that what loads is what was
// judged.
// Symbols resolve now, locally to the library (RTLD_NOW | RTLD_LOCAL).
// Nothing throws. Thread-safe.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_APP_PLATLIBRARIES_H
#define PLATFORM_APP_PLATLIBRARIES_H

#include <string>

namespace plat::app {

/// Whether path (absolute, ending in ".so") names a file that may be
/// loaded; realPath (may be null) receives the checked real path.
bool IsAcceptableLibrary(const std::string& path, std::string* realPath);
/// The opened library, or null when it is not acceptable or fails to load.
void* OpenLibrary(const std::string& path);
/// The exported symbol of that name; null when missing or for null arguments.
void* LibraryFunction(void* library, const char* name);
void CloseLibrary(void* library);

} // namespace plat::app

#endif
