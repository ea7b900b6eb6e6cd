//===- framework/drawing/CFont.h - Font values -----------------------------===//
//
// CFont: family, size, style, text mode and colours, shared between copies
// (copied only when a holder changes it) and applied to a port when text is
// measured or drawn. Sizes are pixels. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DRAWING_CFONT_H
#define FRAMEWORK_DRAWING_CFONT_H

#include <cstdint>

#include "framework/drawing/CBrush.h"
#include "framework/runtime/CFlags.h"
#include "framework/text/CString.h"

namespace Tarvo {

class CSystemPort;

enum ETextMode : int32_t { kTextMode_Transparent = 0, kTextMode_Opaque = 1 };
/// 0 (copy) for opaque, 1 (or) otherwise.
int16_t OSTextMode(ETextMode mode);

enum : unsigned long {
  kStyle_Plain = 0x00,
  kStyle_Bold = 0x01,
  kStyle_Italic = 0x02,
  kStyle_Underline = 0x04,
  kStyle_Outline = 0x10,
  kStyle_Shadow = 0x20,
  kStyle_Condense = 0x40,
  kStyle_Extend = 0x80
};
int16_t StyleToOS(CFlags<unsigned long> flags);
CFlags<unsigned long> StyleFromOS(int16_t style);

constexpr uint16_t kThemeFont_None = 200;

struct CFontSpec {
  CFontSpec(uint16_t theme, int16_t sz, int16_t st, int16_t scr)
      : themeFont(theme), size(sz), style(st), script(scr) {}
  uint16_t themeFont;
  int16_t family = 0;
  int16_t size;
  int16_t style;
  int16_t script;
};

struct CFontMetrics {
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t leading = 0;
  int32_t widMax = 0;
};

enum EFont : int32_t {
  kFont_System,
  kFont_Application,
  kFont_UI,
  kFont_UIBold,
  kFont_UIItalic,
  kFont_UIBoldItalic,
  kFont_UILarge,
  kFont_UILargeBold,
  kFont_UILargeItalic,
  kFont_UILargeBoldItalic,
  kFont_UIMedium,
  kFont_UIMediumBold,
  kFont_UIMediumItalic,
  kFont_UIMediumBoldItalic,
  kFont_UISmall,
  kFont_UISmallBold,
  kFont_UISmallItalic,
  kFont_UISmallBoldItalic,
  kFont_UIMicro,
  kFont_UIMicroBold,
  kFont_UIMicroItalic,
  kFont_UIMicroBoldItalic,
  kFontCount
};

struct CFontData {
  uint32_t refCount = 1;
  CColor foreground = 0x000000;
  CColor background = 0xFFFFFF;
  ETextMode textMode = kTextMode_Transparent;
  int16_t family = 0;
  int16_t size = 12;
  int16_t style = 0;
  uint16_t themeFont = kThemeFont_None;
  plat::RGBColor osForeground;
  plat::RGBColor osBackground{0xFFFF, 0xFFFF, 0xFFFF};
  int16_t osTextMode = 1;

  void Update();
  void Apply(CSystemPort& port) const;
  /// Family by the (localised) name, style from the flags, size as given.
  void SetFont(const CString& name, long size, CFlags<unsigned long> style);
};

class CFont {
public:
  explicit CFont(ETextMode mode = kTextMode_Transparent);
  CFont(int16_t family, int16_t size, int16_t style, ETextMode mode = kTextMode_Transparent);
  CFont(uint16_t themeFont, ETextMode mode);
  CFont(const CFontSpec& spec, ETextMode mode);
  CFont(const CString& name, long size, CFlags<unsigned long> style,
        ETextMode mode = kTextMode_Transparent);
  CFont(const CFont& other);
  CFont& operator=(const CFont& other);
  ~CFont();

  long GetSize() const { return fData->size; }
  CString GetName() const;
  CFlags<unsigned long> GetStyle() const { return StyleFromOS(fData->style); }
  int16_t Family() const { return fData->family; }
  const CFontData& Data() const { return *fData; }
  bool SharesData(const CFont& other) const { return fData == other.fData; }

  void SetForeground(CColor color);
  void SetStyle(CFlags<unsigned long> style);
  void SetSize(long size);

private:
  void CloneData();
  static void ReleaseData(CFontData* data);

  CFontData* fData;
};

/// The result starts as base; the keys ("$$$/...=<default>") may name a
/// family and a size for the language.
CFont MakeFrameworkFont(const CString& nameKey, const CString& sizeKey, CFlags<unsigned long> style,
                        const CFont& base);
/// The drawing tools' font of a kind; unknown kinds give the system font.
const CFont& GetDrawToolsFont(EFont kind);

} // namespace Tarvo

#endif
