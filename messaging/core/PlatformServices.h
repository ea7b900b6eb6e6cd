//===- messaging/core/PlatformServices.h - What the messaging layer asks of the system ===//
//
// The few system services the messaging layer and its target registry
// use, kept behind one seam: libraries loaded by name, file tests, time
// and sleep, process tests, bringing an application to the front and the
// current locale. Every function answers false, null, the unchanged input
// or -43 instead of throwing.
//
// Linux substitutes: a library "bundle" is a shared object (".so", added
// to a name that lacks it) accepted by plat's library checks; the
// application's Frameworks folder is the program's frameworks folder
// (lib/kelvra), and beside the application is the folder that holds the
// program; the system's Frameworks folder is /usr/lib. Aliases are
// symbolic links. Bringing an application to the front activates the
// windows of the process that runs the program at that path.
//
// Times are whole seconds since 1970. While a test's manual clock is set
// (framework/runtime/CManualClock.h) they are read from it, so that
// time-outs and expiry follow the clock the test advances.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_CORE_PLATFORMSERVICES_H
#define MESSAGING_CORE_PLATFORMSERVICES_H

#include <cstdint>
#include <string>

#include "messaging/runtime/SoString.h"

namespace NbObjects {

/// A loaded library (a dlopen handle); null for none.
using LibraryRef = void*;

/// 0 with bundle set to the library's path, or -43 when no file is there.
int locateBundle(const char* name, std::string& bundle, bool inSystemFrameworks, bool inApplication);
/// A name not starting with "/" is looked for in the Frameworks folder,
/// then beside the program; a name starting with "/" is a path.
LibraryRef loadLibrary(const char* name);
void unloadLibrary(LibraryRef library);
void* findFunction(LibraryRef library, const char* name);
const char* pathSeparator();
void sleepMilliseconds(unsigned milliseconds);
/// Milliseconds since 1970.
double currentTimeMilliseconds();
bool processExists(int pid);
/// The target of an alias at path (chains followed); path itself when it
/// is longer than 1,024 bytes, no alias or cannot be resolved.
SoString resolveAlias(const SoString& path);
bool pathExists(const char* path);
/// True when the item exists; otherwise makes the folder, private to the
/// user (0700), and answers whether that worked.
bool makeFolder(const char* path);
/// For kind 3: activates the windows of the process running the program
/// at bundlePath; other kinds do nothing.
void bringApplicationToFront(const char* bundlePath, int kind);
/// The user's locale lower-cased ("en_us" when none can be read).
SoString currentLocale();

namespace KelvraTalkUtils {

/// Seconds since 1970, from the manual clock while a test sets one.
uint32_t now();

} // namespace KelvraTalkUtils

} // namespace NbObjects

#endif
