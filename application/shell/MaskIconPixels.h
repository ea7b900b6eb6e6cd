//===- application/shell/MaskIconPixels.h - An icon as a pixel buffer -----===//
//
// A node's icon (a theme icon or an image of its own) drawn into a pixel
// buffer, for the places that store or show an icon as pixels: the saved
// Favorites entries and the Preview of an item that has no picture.
//
// Main thread only: drawing a theme icon needs the GUI application.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_MASKICONPIXELS_H
#define APPLICATION_SHELL_MASKICONPIXELS_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

namespace Tarvo {
class CMaskIcon;
} // namespace Tarvo

namespace Velmira {
class Pixels;
} // namespace Velmira

namespace KelvraUI {

/// The side of the buffer MakePixelsFromMaskIcon makes.
inline constexpr uint32_t kMaskIconPixelsSide = 128;

/// The icon drawn into a 128 x 128 RGB buffer with alpha (chunky, alpha
/// first, not premultiplied), centred at its own proportions on a clear
/// square; empty when the icon has no image or cannot be drawn (no GUI
/// application, another thread).
boost::shared_ptr<Velmira::Pixels> MakePixelsFromMaskIcon(const Tarvo::CMaskIcon& icon);

} // namespace KelvraUI

#endif
