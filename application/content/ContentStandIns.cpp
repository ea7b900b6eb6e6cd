//===- application/content/ContentStandIns.cpp - Shell styles not built yet -===//
#include "application/content/ContentStandIns.h"

#include "application/shell/PPreferences.h"
#include "framework/drawing/CDrawTools.h"

namespace KelvraUI {

namespace {

float ByteLevel(const char* key, int32_t fallback) {
  int32_t value = fallback;
  if (PPreferences* prefs = GetPreferences())
    if (!prefs->GetLong(Tarvo::CString(key), value))
      value = fallback;
  return static_cast<float>(static_cast<uint32_t>(value) & 0xFFu) / 255.0f;
}

uint32_t OpaqueGrey(float level) {
  const uint32_t g = static_cast<uint32_t>(static_cast<int32_t>(level * 255.0f)) & 0xFFu;
  return 0xFF000000u | (g << 16) | (g << 8) | g;
}

} // namespace

float GetUIBrightnessLevel() { return ByteLevel("UIBrightness", 214); }
float GetImageBackdropLevel() { return ByteLevel("ImageBackdrop", 130); }
bool IsUIDark() { return GetUIBrightnessLevel() < 0.47f; }
bool IsImageBackdropDark() { return GetImageBackdropLevel() < 0.47f; }

TextStyle GetMessageTextStyle() {
  TextStyle style;
  if (const Tarvo::CFont* font = Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UI))
    style.font = *font;
  style.hAlign = 2;
  style.vAlign = 1;
  style.truncation = 0;
  style.color = 0xFFDDDDDD;
  style.shadow = 0;
  return style;
}

BoxStyle GetMessageBoxFill() {
  BoxStyle box;
  box.topColor = 0xA0202020;
  box.bottomColor = 0xFF000000;
  box.flags = 1;
  box.borderWidth = 1;
  box.borderColor = 0xCCA0A0A0;
  box.radius = 8;
  box.extra = 8;
  return box;
}

BoxStyle GetHiliteFill() {
  BoxStyle box;
  box.topColor = box.bottomColor = IsUIDark() ? 0xFFCC9600 : 0xFF0064A7;
  return box;
}

BoxStyle GetPanelBackgroundFill() {
  BoxStyle box;
  box.topColor = box.bottomColor = OpaqueGrey(GetUIBrightnessLevel());
  return box;
}

BoxStyle GetImageBackdropFill() {
  BoxStyle box;
  box.topColor = box.bottomColor = OpaqueGrey(GetImageBackdropLevel());
  return box;
}

} // namespace KelvraUI
