//===- framework/drawing/CBrush.h - Colours, textures, brushes and pens ---===//
//
// The values that say how a port paints. Brushes and pens are handles to
// shared, reference-counted data, copied only when a holder changes it;
// each applies itself to a port. Main thread only: the counts are plain.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DRAWING_CBRUSH_H
#define FRAMEWORK_DRAWING_CBRUSH_H

#include <cstdint>

#include "platform/port/PlatPort.h"

namespace Tarvo {

class CSystemPort;

enum EDrawMode : int32_t {
  kDrawMode_Copy = 0,
  kDrawMode_Or = 1,
  kDrawMode_Xor = 2,
  kDrawMode_Bic = 3,
  kDrawMode_NotCopy = 4,
  kDrawMode_NotOr = 5,
  kDrawMode_NotXor = 6,
  kDrawMode_NotBic = 7
};

enum EDrawTheme : int32_t { kDrawTheme_None = 0, kDrawTheme_Normal = 1, kDrawTheme_Brush = 2 };

/// The pattern transfer mode of a draw mode; unknown modes copy.
int16_t OSDrawMode(EDrawMode mode);

/// 0xAARRGGBB; drawing ignores alpha.
class CColor {
public:
  constexpr CColor() = default;
  constexpr CColor(uint32_t value) : fValue(value) {} // NOLINT: colours are written as numbers
  constexpr uint32_t Value() const { return fValue; }
  void GetOSColor(plat::RGBColor& c) const {
    c.red = static_cast<uint16_t>(((fValue >> 16) & 0xFF) * 257);
    c.green = static_cast<uint16_t>(((fValue >> 8) & 0xFF) * 257);
    c.blue = static_cast<uint16_t>((fValue & 0xFF) * 257);
  }
  friend constexpr bool operator==(CColor, CColor) = default;

private:
  uint32_t fValue = 0;
};

/// 8 x 8 one-bit pattern: rows 0 to 3 are the bytes of the first word from
/// the top byte down, rows 4 to 7 those of the second.
class CTexture {
public:
  constexpr CTexture() = default;
  constexpr CTexture(uint32_t first, uint32_t second) : fFirst(first), fSecond(second) {}
  void GetOSTexture(plat::Pattern& p) const {
    for (int i = 0; i < 4; ++i) {
      p.pat[static_cast<std::size_t>(i)] = static_cast<uint8_t>(fFirst >> (24 - 8 * i));
      p.pat[static_cast<std::size_t>(i + 4)] = static_cast<uint8_t>(fSecond >> (24 - 8 * i));
    }
  }
  constexpr bool IsSolid() const { return fFirst == 0xFFFFFFFFu && fSecond == 0xFFFFFFFFu; }
  friend constexpr bool operator==(CTexture, CTexture) = default;

private:
  uint32_t fFirst = 0xFFFFFFFFu;
  uint32_t fSecond = 0xFFFFFFFFu;
};

/// An owned colour pattern; copies duplicate it.
class CPattern {
public:
  CPattern() = default;
  /// The built-in colour pattern resource of that number; a missing one
  /// throws the resource error.
  explicit CPattern(long id);
  CPattern(const CPattern& other);
  CPattern& operator=(const CPattern& other);
  ~CPattern();

  void SetNULL();
  plat::PixPatHandle OSPattern() const { return fPattern; }
  int32_t Width() const { return fWidth; }
  int32_t Height() const { return fHeight; }

private:
  plat::PixPatHandle fPattern = nullptr;
  int32_t fWidth = 0;
  int32_t fHeight = 0;
};

/// A new copy of the pattern (null for null); throws the memory-full error
/// when none can be made.
plat::PixPatHandle DuplicateOSPattern(plat::PixPatHandle pat);
/// Clears the reference, then disposes of what it held.
void DisposeOSPatternNULL(plat::PixPatHandle& pat);

struct CBrushData {
  uint32_t refCount = 1;
  CColor foreground = 0x000000;
  CColor background = 0xFFFFFF;
  CTexture texture;
  CPattern pattern;
  EDrawMode drawMode = kDrawMode_Copy;
  EDrawTheme kind = kDrawTheme_None;
  int16_t themeBrush = 0;
  int16_t themeTextColor = 0;
  uint32_t themeBackgroundKind = 0;
  uint32_t themeBackgroundState = 0;
  // Operating-system values, kept by Update.
  plat::Pattern osPattern;
  plat::PixPatHandle osColorPattern = nullptr; // the pattern's, borrowed
  plat::RGBColor osForeground;
  plat::RGBColor osBackground;
  int16_t osPenMode = plat::patCopy;

  void Update();
  void Apply(CSystemPort& port) const;
  void ApplyErase(CSystemPort& port) const;
  void ApplyWithPen(CSystemPort& port, int32_t penWidth, int32_t penHeight) const;
};

struct CPenData {
  uint32_t refCount = 1;
  CColor foreground = 0x000000;
  CColor background = 0xFFFFFF;
  CTexture texture;
  CPattern pattern;
  int32_t width = 1;
  int32_t height = 1;
  EDrawMode drawMode = kDrawMode_Copy;
  EDrawTheme kind = kDrawTheme_None;
  int16_t themeBrush = 0;
  int16_t themeTextColor = 0;
  plat::Pattern osPattern;
  plat::PixPatHandle osColorPattern = nullptr; // the pattern's, borrowed
  plat::RGBColor osForeground;
  plat::RGBColor osBackground;
  int16_t osPenMode = plat::patCopy;

  void Update();
  void Apply(CSystemPort& port) const;
};

class CBrush {
public:
  explicit CBrush(EDrawMode mode = kDrawMode_Copy);
  CBrush(CColor foreground, EDrawMode mode = kDrawMode_Copy);
  CBrush(CTexture texture, EDrawMode mode = kDrawMode_Copy);
  CBrush(const CPattern& pattern, EDrawMode mode = kDrawMode_Copy);
  CBrush(EDrawTheme kind, int16_t themeBrush, int16_t themeTextColor, uint32_t backgroundKind,
         uint32_t backgroundState, EDrawMode mode = kDrawMode_Copy);
  CBrush(const CBrush& other);
  CBrush& operator=(const CBrush& other);
  ~CBrush();

  void Set(EDrawTheme kind, int16_t themeBrush, int16_t themeTextColor, uint32_t backgroundKind,
           uint32_t backgroundState, EDrawMode mode);
  void SetForeground(CColor color);

  const CBrushData& Data() const { return *fData; }
  bool SharesData(const CBrush& other) const { return fData == other.fData; }

private:
  void CloneData();
  static void ReleaseData(CBrushData* data);

  CBrushData* fData;
};

class CPen {
public:
  /// A negative height means a height equal to the width.
  explicit CPen(int32_t width = 1, int32_t height = 1, EDrawMode mode = kDrawMode_Copy);
  CPen(CColor foreground, int32_t width, int32_t height, EDrawMode mode = kDrawMode_Copy);
  CPen(CTexture texture, int32_t width, int32_t height, EDrawMode mode = kDrawMode_Copy);
  CPen(const CPattern& pattern, int32_t width, int32_t height, EDrawMode mode = kDrawMode_Copy);
  CPen(EDrawTheme kind, int16_t themeBrush, int16_t themeTextColor, int32_t width, int32_t height,
       EDrawMode mode = kDrawMode_Copy);
  /// The brush's colours, texture, mode and theme items (not its theme
  /// background).
  CPen(const CBrush& brush, int32_t width, int32_t height);
  CPen(const CPen& other);
  CPen& operator=(const CPen& other);
  ~CPen();

  int32_t Width() const { return fData->width; }
  int32_t Height() const { return fData->height; }
  const CPenData& Data() const { return *fData; }

private:
  static void ReleaseData(CPenData* data);

  CPenData* fData;
};

} // namespace Tarvo

#endif
