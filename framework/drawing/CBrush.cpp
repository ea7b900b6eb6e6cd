//===- framework/drawing/CBrush.cpp - Colours, textures, brushes and pens -===//
#include "framework/drawing/CBrush.h"

#include <utility>

#include "framework/drawing/CSystemPort.h"
#include "framework/support/CException.h"
#include "platform/theme/PlatTheme.h"
#include "resources/BuiltinResources.h"

namespace Tarvo {

// Turns drawing settings into port state. Brush and pen handles share counted data blocks; Update
// converts a block's colours, texture, pattern and mode to operating-system values, and the Apply
// methods later load those cached values into a port. Constructors and setters therefore fill in
// the fields first and call Update last. A brush detaches from shared data before changing it,
// while colour patterns are deep copies owned by each block.
int16_t OSDrawMode(EDrawMode mode) {
  if (mode < kDrawMode_Copy || mode > kDrawMode_NotBic)
    return plat::patCopy;
  // Relies on EDrawMode listing its modes in the same order as the pattern transfer modes:
  // kDrawMode_Xor (2) becomes patCopy + 2.
  return static_cast<int16_t>(static_cast<int32_t>(plat::patCopy) + static_cast<int32_t>(mode));
}

// Colour patterns -------------------------------------------------------------

plat::PixPatHandle DuplicateOSPattern(plat::PixPatHandle pat) {
  if (pat == nullptr)
    return nullptr;
  plat::PixPatHandle copy = plat::NewPixPat(pat->width, pat->height);
  if (copy == nullptr)
    RSThrow(plat::kQDMemFullErr);
  plat::CopyPixPat(pat, copy);
  return copy;
}

void DisposeOSPatternNULL(plat::PixPatHandle& pat) {
  // The caller's handle is already null when the pattern is disposed of, and a null handle is
  // accepted, so a second call does nothing.
  plat::PixPatHandle old = pat;
  pat = nullptr;
  if (old != nullptr)
    plat::DisposePixPat(old);
}

namespace {
constexpr uint32_t kColorPatternType = 0x70706174; // 'ppat'

// Reads a big-endian number of at most 4 bytes; the bytes 0x01 0x02 give 0x0102. The caller checks
// that the bytes exist.
uint32_t ReadBE(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v = (v << 8) | p[i];
  return v;
}
} // namespace

// Our colour pattern resources: 16-bit width and height, then the pixels
// row by row as 32-bit 0x00RRGGBB, all big-endian.
CPattern::CPattern(long id) {
  // The search stops at the first resource with the wanted number.
  const CBuiltinResource* found = nullptr;
  const unsigned long count = BuiltinResourceCount(kColorPatternType);
  for (unsigned long i = 0; i < count && found == nullptr; ++i) {
    const CBuiltinResource* r = BuiltinResourceByIndex(kColorPatternType, i);
    if (r != nullptr && r->id == id)
      found = r;
  }
  // The 4 bytes of width and height must be there before they can be read.
  if (found == nullptr || found->size < 4)
    RSThrowResNull(nullptr);
  const auto w = static_cast<int16_t>(ReadBE(found->bytes, 2));
  const auto h = static_cast<int16_t>(ReadBE(found->bytes + 2, 2));
  // The sizes are read as signed, so values above 32767 turn negative and are refused here. An 8 x
  // 8 pattern needs 4 + 4 * 64 = 260 bytes; longer data is accepted and the rest ignored.
  if (w <= 0 || h <= 0 || found->size < 4 + 4ul * static_cast<unsigned long>(w) * h)
    RSThrowResNull(nullptr);
  fPattern = plat::NewPixPat(w, h);
  if (fPattern == nullptr)
    RSThrow(plat::kQDMemFullErr);
  for (std::size_t i = 0; i < fPattern->pixels.size(); ++i)
    fPattern->pixels[i] = ReadBE(found->bytes + 4 + 4 * i, 4) & 0x00FFFFFFu;
  fWidth = w;
  fHeight = h;
}

CPattern::CPattern(const CPattern& other)
    : fPattern(DuplicateOSPattern(other.fPattern)), fWidth(other.fWidth), fHeight(other.fHeight) {}

CPattern& CPattern::operator=(const CPattern& other) {
  if (this != &other) {
    // Duplicates before disposing, so that a throw for lack of memory leaves this pattern as it
    // was.
    plat::PixPatHandle copy = DuplicateOSPattern(other.fPattern);
    DisposeOSPatternNULL(fPattern);
    fPattern = copy;
    fWidth = other.fWidth;
    fHeight = other.fHeight;
  }
  return *this;
}

CPattern::~CPattern() { DisposeOSPatternNULL(fPattern); }

void CPattern::SetNULL() {
  // Size and handle go back together to the state of a default-constructed pattern.
  fWidth = fHeight = 0;
  DisposeOSPatternNULL(fPattern);
}

// Brush data ------------------------------------------------------------------

void CBrushData::Update() {
  texture.GetOSTexture(osPattern);
  // Borrowed from pattern, not copied: it is valid only until pattern is assigned or cleared, so
  // Update must run again after either.
  osColorPattern = pattern.OSPattern();
  foreground.GetOSColor(osForeground);
  background.GetOSColor(osBackground);
  osPenMode = OSDrawMode(drawMode);
}

namespace {

// Shared by brushes and pens, whose data blocks use the same field names. Without a theme, a
// colour pattern takes precedence over the one-bit texture. A theme brush of 0, like any other
// theme kind, resets the port to the normal theme state.
template <class Data> void ApplyPaint(const Data& d, plat::CGrafPtr os) {
  if (d.kind == kDrawTheme_None) {
    if (d.osColorPattern != nullptr)
      plat::PenPixPat(os, d.osColorPattern);
    else
      plat::PenPat(os, d.osPattern);
    plat::RGBForeColor(os, d.osForeground);
    plat::RGBBackColor(os, d.osBackground);
  } else if (d.kind == kDrawTheme_Brush) {
    if (d.themeBrush != 0)
      plat::SetThemePen(os, d.themeBrush);
    else
      plat::NormalizeThemeDrawingState(os);
  } else {
    plat::NormalizeThemeDrawingState(os);
  }
}

} // namespace

// The negative width makes ApplyWithPen leave the port's pen size alone.
void CBrushData::Apply(CSystemPort& port) const { ApplyWithPen(port, -1, -1); }

void CBrushData::ApplyWithPen(CSystemPort& port, int32_t penWidth, int32_t penHeight) const {
  port.SetCurrent();
  CDeviceBracket bracket(port);
  plat::CGrafPtr os = port.GetOSPort();
  ApplyPaint(*this, os);
  if (kind == kDrawTheme_Brush) {
    if (themeBackgroundKind != 0) {
      CRectL bounds;
      port.GetDrawBounds(bounds);
      plat::ApplyThemeBackground(os, themeBackgroundKind, bounds.ToOS(), themeBackgroundState);
    }
    if (themeTextColor != 0)
      plat::SetThemeTextColor(os, themeTextColor);
  }
  // The width alone decides whether the size is set; the height is then passed on as it is.
  if (penWidth >= 0)
    plat::PenSize(os, static_cast<int16_t>(penWidth), static_cast<int16_t>(penHeight));
  plat::PenMode(os, osPenMode);
}

// Prepares the port's background rather than its pen, so that erasing paints what the brush would;
// the draw mode plays no part.
void CBrushData::ApplyErase(CSystemPort& port) const {
  port.SetCurrent();
  CDeviceBracket bracket(port);
  plat::CGrafPtr os = port.GetOSPort();
  if (kind == kDrawTheme_None && osColorPattern != nullptr) {
    plat::BackPixPat(os, osColorPattern);
  } else if (kind == kDrawTheme_None) {
    // Erasing is done with the inverted texture and the two colours swapped, which gives the same
    // picture: a row of 0xF0 becomes 0x0F, and its four left pixels, now 0 bits, show the
    // background colour, which is set to the brush's foreground.
    plat::Pattern complement;
    bool allZero = true;
    for (std::size_t i = 0; i < 8; ++i) {
      complement.pat[i] = static_cast<uint8_t>(~osPattern.pat[i]);
      allZero = allZero && complement.pat[i] == 0;
    }
    plat::BackPat(os, complement);
    plat::RGBBackColor(os, osForeground);
    // A solid texture inverts to all zeros, so no pixel would use the foreground colour and the
    // port's own is kept.
    if (!allZero)
      plat::RGBForeColor(os, osBackground);
  } else if (kind == kDrawTheme_Brush) {
    // A theme background takes precedence over the theme brush; with neither, the port gets the
    // normal theme state.
    if (themeBackgroundKind != 0) {
      CRectL bounds;
      port.GetDrawBounds(bounds);
      plat::ApplyThemeBackground(os, themeBackgroundKind, bounds.ToOS(), themeBackgroundState);
    } else if (themeBrush != 0) {
      plat::SetThemeBackground(os, themeBrush);
    } else {
      plat::NormalizeThemeDrawingState(os);
    }
    plat::RGBColor c;
    // The background colour changes only when a text colour is set and the theme can supply it.
    if (themeTextColor != 0 && plat::GetThemeTextColor(themeTextColor, &c))
      plat::RGBBackColor(os, c);
  } else {
    plat::NormalizeThemeDrawingState(os);
  }
}

void CPenData::Update() {
  texture.GetOSTexture(osPattern);
  osColorPattern = pattern.OSPattern();
  foreground.GetOSColor(osForeground);
  background.GetOSColor(osBackground);
  osPenMode = OSDrawMode(drawMode);
}

// Unlike a brush, a pen always sets the port's pen size and has no theme background to apply.
void CPenData::Apply(CSystemPort& port) const {
  port.SetCurrent();
  CDeviceBracket bracket(port);
  plat::CGrafPtr os = port.GetOSPort();
  ApplyPaint(*this, os);
  if (kind == kDrawTheme_Brush && themeTextColor != 0)
    plat::SetThemeTextColor(os, themeTextColor);
  plat::PenSize(os, static_cast<int16_t>(width), static_cast<int16_t>(height));
  plat::PenMode(os, osPenMode);
}

// Brushes ---------------------------------------------------------------------

CBrush::CBrush(EDrawMode mode) : fData(new CBrushData) {
  fData->drawMode = mode;
  fData->Update();
}

CBrush::CBrush(CColor foreground, EDrawMode mode) : fData(new CBrushData) {
  fData->foreground = foreground;
  fData->drawMode = mode;
  fData->Update();
}

CBrush::CBrush(CTexture texture, EDrawMode mode) : fData(new CBrushData) {
  fData->texture = texture;
  fData->drawMode = mode;
  fData->Update();
}

CBrush::CBrush(const CPattern& pattern, EDrawMode mode) : fData(new CBrushData) {
  fData->pattern = pattern;
  fData->drawMode = mode;
  fData->Update();
}

CBrush::CBrush(EDrawTheme kind, int16_t themeBrush, int16_t themeTextColor, uint32_t backgroundKind,
               uint32_t backgroundState, EDrawMode mode)
    : fData(new CBrushData) {
  fData->kind = kind;
  fData->themeBrush = themeBrush;
  fData->themeTextColor = themeTextColor;
  fData->themeBackgroundKind = backgroundKind;
  fData->themeBackgroundState = backgroundState;
  fData->drawMode = mode;
  fData->Update();
}

// Copies share one block; no pattern is duplicated until a holder changes its brush.
CBrush::CBrush(const CBrush& other) : fData(other.fData) { ++fData->refCount; }

CBrush& CBrush::operator=(const CBrush& other) {
  // Handles that already share a block need no work. Otherwise the new block is counted before the
  // old one is released.
  if (other.fData != fData) {
    ++other.fData->refCount;
    ReleaseData(std::exchange(fData, other.fData));
  }
  return *this;
}

CBrush::~CBrush() { ReleaseData(fData); }

void CBrush::ReleaseData(CBrushData* data) {
  // Deleting the block also disposes of its colour pattern, through CPattern's destructor.
  if (--data->refCount == 0)
    delete data;
}

// Every setter must call this before writing. With two holders, the caller gets its own block with
// a count of 1 and the other keeps the old one, also at 1; a sole holder keeps its block.
void CBrush::CloneData() {
  if (fData->refCount > 1) {
    auto* copy = new CBrushData(*fData);
    copy->refCount = 1;
    // The member-wise copy still borrows the old block's colour pattern; Update points it at the
    // copy's own duplicate, which would otherwise dangle once the old block is deleted.
    copy->Update();
    --fData->refCount;
    fData = copy;
  }
}

void CBrush::Set(EDrawTheme kind, int16_t themeBrush, int16_t themeTextColor,
                 uint32_t backgroundKind, uint32_t backgroundState, EDrawMode mode) {
  CloneData();
  fData->kind = kind;
  fData->themeBrush = themeBrush;
  fData->themeTextColor = themeTextColor;
  fData->themeBackgroundKind = backgroundKind;
  fData->themeBackgroundState = backgroundState;
  fData->drawMode = mode;
  // Colours, texture and pattern return to their defaults, so nothing from the earlier brush
  // survives in the new setting.
  fData->foreground = 0x000000;
  fData->background = 0xFFFFFF;
  fData->texture = CTexture();
  fData->pattern.SetNULL();
  // Also drops the cached handle to the pattern just disposed of.
  fData->Update();
}

void CBrush::SetForeground(CColor color) {
  CloneData();
  fData->foreground = color;
  fData->Update();
}

// Pens ------------------------------------------------------------------------

namespace {
// Leaves the operating-system values unset; each constructor calls Update after filling in its own
// fields. Width 3 with height -1 gives a 3 x 3 pen, while a height of 0 stays 0.
CPenData* NewPen(int32_t width, int32_t height, EDrawMode mode) {
  auto* d = new CPenData;
  d->width = width;
  d->height = height < 0 ? width : height;
  d->drawMode = mode;
  return d;
}
} // namespace

CPen::CPen(int32_t width, int32_t height, EDrawMode mode) : fData(NewPen(width, height, mode)) {
  fData->Update();
}

CPen::CPen(CColor foreground, int32_t width, int32_t height, EDrawMode mode)
    : fData(NewPen(width, height, mode)) {
  fData->foreground = foreground;
  fData->Update();
}

CPen::CPen(CTexture texture, int32_t width, int32_t height, EDrawMode mode)
    : fData(NewPen(width, height, mode)) {
  fData->texture = texture;
  fData->Update();
}

CPen::CPen(const CPattern& pattern, int32_t width, int32_t height, EDrawMode mode)
    : fData(NewPen(width, height, mode)) {
  fData->pattern = pattern;
  fData->Update();
}

CPen::CPen(EDrawTheme kind, int16_t themeBrush, int16_t themeTextColor, int32_t width,
           int32_t height, EDrawMode mode)
    : fData(NewPen(width, height, mode)) {
  fData->kind = kind;
  fData->themeBrush = themeBrush;
  fData->themeTextColor = themeTextColor;
  fData->Update();
}

CPen::CPen(const CBrush& brush, int32_t width, int32_t height)
    : fData(NewPen(width, height, brush.Data().drawMode)) {
  const CBrushData& b = brush.Data();
  fData->foreground = b.foreground;
  fData->background = b.background;
  fData->texture = b.texture;
  // The pen gets its own duplicate, so it does not depend on the brush's lifetime.
  fData->pattern = b.pattern;
  fData->kind = b.kind;
  fData->themeBrush = b.themeBrush;
  fData->themeTextColor = b.themeTextColor;
  fData->Update();
}

// Pens have no setters, so a shared block stays unchanged after construction and needs no cloning
// step.
CPen::CPen(const CPen& other) : fData(other.fData) { ++fData->refCount; }

CPen& CPen::operator=(const CPen& other) {
  if (other.fData != fData) {
    ++other.fData->refCount;
    ReleaseData(std::exchange(fData, other.fData));
  }
  return *this;
}

CPen::~CPen() { ReleaseData(fData); }

void CPen::ReleaseData(CPenData* data) {
  if (--data->refCount == 0)
    delete data;
}

} // namespace Tarvo
