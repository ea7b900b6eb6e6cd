//===- platform/zib/PlatTY.h - The image-block host's font engine ---------===//
//
// The font engine the image-block host offers, over fontconfig and
// FreeType (through cairo):
//
//   "TYFontSetInterface"  0 NewFontSet(&set, kind): kind 1 is the set of
//                         the system's fonts as fontconfig lists them;
//                         1 FontCount(set); 2 HasFamily(set, family)
//   "TYBaseInterface"     0 Check(set): 1 for a live font set, else 0;
//                         1 Release(set); 2 AddRef(set)
//
// Procedure names are "TY" + method + "Proc". A font set is counted; the
// glyphs of its fonts are drawn through a graphics-manager port (DrawText,
// platform/zib/PlatQRM.h), which picks the set's best match for a family
// name the way fontconfig substitutes one.
//
// TYInit keeps the support paths the format layer builds and loads the
// font configuration; font sets do not need it (fontconfig starts on first
// use). Any thread may make and use font sets.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_ZIB_PLATTY_H
#define PLATFORM_ZIB_PLATTY_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/zib/PlatQRM.h"

namespace plat::zib {

enum TYError : int32_t {
  kTYNoError = 0,
  kTYBadParameter = -50,
  kTYOutOfMemory = -108,
  kTYNoFonts = -8100,
};

/// The kind of font set NewFontSet makes: the system's fonts.
constexpr int32_t kTYSystemFonts = 1;

/// The support paths of the font engine (null when not given).
struct TYSupportPaths {
  const char* osFontsList = nullptr;
  const char* commonFontsList = nullptr;
  const char* fontNamesDatabase = nullptr;
  const char* unicodeFolder = nullptr;
  const char* cmapsFolder = nullptr;
  const char* cmapsList = nullptr;
};

namespace typrocs {
using NewFontSet = int32_t (*)(TYFontSet* set, int32_t kind);
using FontCount = int32_t (*)(TYFontSet set);
using HasFamily = bool (*)(TYFontSet set, const char* family);
using Check = int32_t (*)(TYFontSet set);
using Release = void (*)(TYFontSet set);
using AddRef = void (*)(TYFontSet set);
} // namespace typrocs

/// Starts the font engine: 0; kTYBadParameter without paths; kTYNoFonts
/// when fontconfig does not load.
int32_t TYInit(void* callback, int32_t flags, int32_t options, const TYSupportPaths* paths);
void TYCleanup();
/// The paths the last TYInit kept (empty after TYCleanup).
std::string TYSupportPath(int index);

/// Live font sets handed out (leak checks).
size_t LiveFontSets();

} // namespace plat::zib

#endif
