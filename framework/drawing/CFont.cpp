//===- framework/drawing/CFont.cpp - Font values ---------------------------===//
#include "framework/drawing/CFont.h"

#include <utility>

#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/text/NumberConversion.h"
#include "platform/text/PlatFont.h"

namespace Tarvo {

// Builds font values from family numbers, names, theme fonts or specs, and puts them on a port for
// text work. Copies share one reference-counted CFontData. Each setter calls CloneData before it
// writes and Update after, because Apply reads the converted colours and text mode that Update
// derives.
int16_t OSTextMode(ETextMode mode) { return mode == kTextMode_Opaque ? 0 : 1; }

// The low three bits keep their place and bits 4 to 7 move down one, since bit 3 is unused in the
// flags: bold with shadow, 0x21, becomes 0x01 | 0x10 = 0x11.
int16_t StyleToOS(CFlags<unsigned long> flags) {
  const unsigned long f = flags.Get();
  return static_cast<int16_t>(((f & 7) | ((f >> 4) << 3)) & 0x7F);
}

// Inverse of StyleToOS: 0x11 gives back 0x21. The cast through uint16_t keeps a negative style
// from sign-extending into the wider type.
CFlags<unsigned long> StyleFromOS(int16_t style) {
  const auto s = static_cast<unsigned long>(static_cast<uint16_t>(style));
  return ((s & 7) | ((s >> 3) << 4)) & 0xFF;
}

void CFontData::Update() {
  foreground.GetOSColor(osForeground);
  background.GetOSColor(osBackground);
  osTextMode = OSTextMode(textMode);
}

void CFontData::Apply(CSystemPort& port) const {
  port.SetCurrent();
  CDeviceBracket bracket(port);
  plat::CGrafPtr os = port.GetOSPort();
  plat::TextFont(os, family);
  plat::TextSize(os, size);
  plat::TextFace(os, style);
  plat::TextMode(os, osTextMode);
  plat::RGBForeColor(os, osForeground);
  // The background colour is set only for opaque text; in transparent mode the port keeps the one
  // it has.
  if (textMode == kTextMode_Opaque)
    plat::RGBBackColor(os, osBackground);
}

void CFontData::SetFont(const CString& name, long sz, CFlags<unsigned long> st) {
  CString localised(name);
  localised.ConvertZString();
  std::string bytes = localised.UTF8String();
  if (bytes.size() > 255)
    bytes.resize(255);
  family = plat::FMGetFontFamilyFromName(bytes);
  style = StyleToOS(st);
  size = static_cast<int16_t>(sz);
}

namespace {
CFontData* NewData(ETextMode mode) {
  auto* d = new CFontData;
  d->textMode = mode;
  return d;
}
} // namespace

CFont::CFont(ETextMode mode) : fData(NewData(mode)) { fData->Update(); }

CFont::CFont(int16_t family, int16_t size, int16_t style, ETextMode mode) : fData(NewData(mode)) {
  fData->family = family;
  fData->size = size;
  fData->style = style;
  fData->Update();
}

CFont::CFont(uint16_t themeFont, ETextMode mode) : fData(NewData(mode)) {
  std::string name;
  int16_t size = 0, style = 0;
  if (plat::GetThemeFont(themeFont, &name, &size, &style)) {
    fData->family = plat::FMGetFontFamilyFromName(name);
    fData->size = size;
    fData->style = style;
    fData->themeFont = themeFont;
  }
  fData->Update();
}

// A spec without a theme font, or whose theme lookup fails, is taken literally. Otherwise the
// theme supplies the family, while the style still comes from the spec.
CFont::CFont(const CFontSpec& spec, ETextMode mode) : fData(NewData(mode)) {
  std::string name;
  int16_t size = 0, style = 0;
  if (spec.themeFont == kThemeFont_None ||
      !plat::GetThemeFont(spec.themeFont, &name, &size, &style)) {
    fData->family = spec.family;
    fData->size = spec.size;
    fData->style = spec.style;
  } else {
    fData->family = plat::FMGetFontFamilyFromName(name);
    // A spec size of 0 or less means the theme's own size.
    fData->size = spec.size >= 1 ? spec.size : size;
    fData->style = spec.style;
    fData->themeFont = spec.themeFont;
  }
  fData->Update();
}

CFont::CFont(const CString& name, long size, CFlags<unsigned long> style, ETextMode mode)
    : fData(NewData(mode)) {
  // The destructor does not run for an object whose constructor throws, so the data must be freed
  // here.
  try {
    fData->SetFont(name, size, style);
  } catch (...) {
    delete fData;
    throw;
  }
  fData->Update();
}

CFont::CFont(const CFont& other) : fData(other.fData) { ++fData->refCount; }

CFont& CFont::operator=(const CFont& other) {
  if (other.fData != fData) {
    ++other.fData->refCount;
    ReleaseData(std::exchange(fData, other.fData));
  }
  return *this;
}

CFont::~CFont() { ReleaseData(fData); }

void CFont::ReleaseData(CFontData* data) {
  if (--data->refCount == 0)
    delete data;
}

// Leaves this font as the sole holder of its data, so a change cannot show in other copies. The
// copy is made before the old count drops, so a failed allocation changes nothing.
void CFont::CloneData() {
  if (fData->refCount > 1) {
    auto* copy = new CFontData(*fData);
    copy->refCount = 1;
    --fData->refCount;
    fData = copy;
  }
}

CString CFont::GetName() const {
  return CString::FromUTF8(plat::FMGetFontFamilyName(fData->family));
}

void CFont::SetForeground(CColor color) {
  CloneData();
  fData->foreground = color;
  fData->Update();
}

void CFont::SetStyle(CFlags<unsigned long> style) {
  CloneData();
  fData->style = StyleToOS(style);
  fData->Update();
}

void CFont::SetSize(long size) {
  CloneData();
  fData->size = static_cast<int16_t>(size);
  fData->Update();
}

CFont MakeFrameworkFont(const CString& nameKey, const CString& sizeKey, CFlags<unsigned long> style,
                        const CFont& base) {
  CFont result(base);
  CString name(nameKey), size(sizeKey);
  name.ConvertZString();
  size.ConvertZString();
  const CString kDefault = CString::FromUTF8("<default>");
  const bool defaultSize = size == kDefault;
  // A size given by the key is at least 1, so "0" yields 1.
  const long pixels = defaultSize ? base.GetSize() : std::max<long>(StringToInt32(size), 1);
  // With the default family the result keeps the base's style and colours; the style argument
  // counts only when a family is named.
  if (name == kDefault) {
    if (!defaultSize)
      result.SetSize(pixels);
    return result;
  }
  return CFont(name, pixels, style, kTextMode_Transparent);
}

// The kind is checked first because GetFont's cache is an array with kFontCount slots.
const CFont& GetDrawToolsFont(EFont kind) {
  if (kind < kFont_System || kind >= kFontCount)
    kind = kFont_System;
  return *CDrawTools::Get(true)->GetFont(kind);
}

} // namespace Tarvo
