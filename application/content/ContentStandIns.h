//===- application/content/ContentStandIns.h - Shell styles not built yet ---===//
//
// STAND-IN until the application shell's placard styles are taken here:
// the least the content pane's message box needs. The levels and the other
// fills are the shell's (application/shell/InterfaceTheme.h).
//
//   GetMessageTextStyle    the message box's text: the interface font,
//                          centred, top, no truncation, 0xFFDDDDDD
//   GetMessageBoxFill      the message box: 0xA0202020 to 0xFF000000,
//                          flags 1, border 1 in 0xCCA0A0A0, radius 8
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_CONTENTSTANDINS_H
#define APPLICATION_CONTENT_CONTENTSTANDINS_H

#include "application/content/Draw2DContext.h"

namespace KelvraUI {

TextStyle GetMessageTextStyle();
BoxStyle GetMessageBoxFill();

} // namespace KelvraUI

#endif
