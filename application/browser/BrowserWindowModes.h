//===- application/browser/BrowserWindowModes.h - A window's modes --------===//
//
// What a browser window's content area shows, and whether the window is
// shown whole or in its compact form. The numbers are the ones the window
// state and the documents keep.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_BROWSERWINDOWMODES_H
#define APPLICATION_BROWSER_BROWSERWINDOWMODES_H

#include <cstdint>

namespace KelvraUI {

/// What the content area shows.
enum WindowContentMode : int32_t {
  kContentThumbnails = 1, ///< the content pane with its thumbnails
  kContentWeb = 2,        ///< a web page or component in the web frame
};

/// How the window is shown.
enum WindowDisplayMode : int32_t {
  kDisplayFull = 0,
  kDisplayCompact = 1,
};

} // namespace KelvraUI

#endif
