//===- application/content/ToolbarButtonGraphic.cpp - Flat tool-bar faces -===//
#include "application/content/ToolbarButtonGraphic.h"

#include "application/shell/InterfaceTheme.h"
#include "framework/drawing/CBrush.h"
#include "framework/drawing/CSystemPort.h"

namespace Tarvo {

namespace {
constexpr const char* kStyleName = "ToolbarButtonGraphic";
}

void ToolbarButtonGraphic::Register() { CButtonGraphic::RegisterStyle(kStyleName, &Make); }
void ToolbarButtonGraphic::Unregister() { CButtonGraphic::UnregisterStyle(kStyleName); }

uint8_t ToolbarButtonGraphic::OnGrey(float brightness) {
  // A brightness of 0.2 gives 0.36 and the byte 91; 0.8 gives 0.64 and 163.
  const float level = brightness < 0.47f ? brightness + 0.16f : brightness - 0.16f;
  // The mask wraps and does not clamp: a brightness of 1.2 gives 265, which comes out as 9.
  return static_cast<uint8_t>(static_cast<int32_t>(level * 255.0f) & 0xFF);
}

void ToolbarButtonGraphic::DrawNormalOn(CSystemPort& port) const {
  // Read at each draw, so a repaint picks up a changed interface brightness.
  const uint32_t g = OnGrey(KelvraUI::GetUIBrightnessLevel());
  port.FillRect(fBounds, CBrush(CColor((g << 16) | (g << 8) | g)));
}

} // namespace Tarvo
