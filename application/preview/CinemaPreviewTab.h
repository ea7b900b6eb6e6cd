//===- application/preview/CinemaPreviewTab.h - The Preview panel's keys ---===//
//
// What the Preview panel does with the keys while it shows the window's
// selection in its preview browser: the arrows move the content pane's
// selection (extending it with Shift), and Space plays or pauses the movie
// when the browser shows exactly one item with playable media. While an
// embedded animation player has the keyboard focus the keys are its own.
//
// The panel's descriptor and pane in the window's panel hub are not built
// here: the hub makes its standard panels through one factory that the
// side panels install.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_CINEMAPREVIEWTAB_H
#define APPLICATION_PREVIEW_CINEMAPREVIEWTAB_H

namespace Tarvo {
class CKeyboardMessage;
} // namespace Tarvo

namespace KelvraUI {

class BrowserNodeAdapter;
class CinemaBrowser;

/// True when the key was handled; the adapter or the browser may be null.
bool HandlePreviewPanelKey(const Tarvo::CKeyboardMessage& message, BrowserNodeAdapter* adapter,
                           CinemaBrowser* browser);

} // namespace KelvraUI

#endif
