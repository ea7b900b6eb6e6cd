//===- formats/plugins/png/PNGDecode.h - PNG files into the host's tiles ---===//
//
// The PNG plug-in's reading: libpng decodes a file band by band into the
// tile buffer of the host's image suite, through the suite's procedures.
// Kept apart from the plug-in's entry so that a fuzz target can drive it
// with procedures of its own.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PLUGINS_PNG_PNGDECODE_H
#define FORMATS_PLUGINS_PNG_PNGDECODE_H

#include <cstdint>
#include <cstdio>

namespace kelvra_png {

using SetLayoutProc = int32_t (*)(void*, uint32_t, int32_t, int32_t, int32_t, int32_t, void**);
using ChannelTileProc = int32_t (*)(void*, int32_t, int32_t, int32_t, int32_t, const void*, int32_t,
                                    int32_t, int32_t);
using AlphaTileProc = int32_t (*)(void*, int32_t, int32_t, int32_t, int32_t, const void*, int32_t,
                                  int32_t);
using SetProfileProc = int32_t (*)(void*, const void*, uint32_t);

/// The image suite's procedures a read uses, and the tile buffer they fill.
struct ImageProcs {
  void* tiles;
  SetLayoutProc setLayout;
  ChannelTileProc channelTile;
  AlphaTileProc alphaTile;
  SetProfileProc setProfile;
};

constexpr int16_t kModeGray = 1, kModeRGB = 3;
/// The largest image read: no side above kMaxSide, no more than kMaxPixels
/// pixels, and no more image data than its file can hold compressed.
/// Anything larger fails before the layout is set.
constexpr uint32_t kMaxSide = 65535;
constexpr uint64_t kMaxPixels = uint64_t(30000) * 30000;
constexpr int32_t kReadFailed = -1;

/// Reads the PNG file into the tiles: its layout ('rgbl' or 'gryl'), each
/// colour channel and the alpha in bands of rows at 8 bits, and its ICC
/// profile. 0, or kReadFailed (or a procedure's error) when the file is
/// not a whole PNG or is larger than the limits above; *imageMode is set
/// once the layout is known. The file stays open.
///
/// target is the long side of the picture the caller shows (0: the whole
/// image). An interlaced image too large to hold whole within the read
/// budget (platform/budget/ReadBudget.h) is reduced while it is decoded to
/// twice that size, and its rows are handed on made of the reduced pixels.
int32_t DecodePNG(FILE* file, const ImageProcs& procs, int16_t* imageMode, uint32_t target = 0);

/// Whether the file begins with the PNG signature.
bool HasPNGSignature(FILE* file);

} // namespace kelvra_png

#endif
