//===- application/content/ContentStandIns.h - Shell styles not built yet ---===//
//
// STAND-IN until the application shell's shared interface helpers land (the
// interface brightness, the image backdrop and the cached styles of panes):
// the least the content pane and its drawing need, read from the
// preference store as the shell will read them. Each goes when the shell
// provides its own.
//
//   GetUIBrightnessLevel   "UIBrightness" (default 214), low byte / 255
//   GetImageBackdropLevel  "ImageBackdrop" (default 130), low byte / 255
//   IsUIDark, IsImageBackdropDark   level below 0.47
//   GetMessageTextStyle    the message box's text: the interface font,
//                          centred, top, no truncation, 0xFFDDDDDD
//   GetMessageBoxFill      the message box: 0xA0202020 to 0xFF000000,
//                          flags 1, border 1 in 0xCCA0A0A0, radius 8
//   GetHiliteFill          the insertion mark and drop hilite
//   GetPanelBackgroundFill the list view's background
//   GetImageBackdropFill   the content background: opaque grey at the
//                          backdrop level, no border
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_CONTENTSTANDINS_H
#define APPLICATION_CONTENT_CONTENTSTANDINS_H

#include "application/content/Draw2DContext.h"

namespace KelvraUI {

float GetUIBrightnessLevel();
float GetImageBackdropLevel();
bool IsUIDark();
bool IsImageBackdropDark();
TextStyle GetMessageTextStyle();
BoxStyle GetMessageBoxFill();
BoxStyle GetHiliteFill();
BoxStyle GetPanelBackgroundFill();
BoxStyle GetImageBackdropFill();

} // namespace KelvraUI

#endif
