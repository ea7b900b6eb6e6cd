//===- platform/theme/PlatIcons.h - Counted icons of the icon theme -------===//
//
// IconRef is a counted icon that items and menus show: a list of
// freedesktop icon names tried in order in the icon theme, with a plain
// drawn shape (a document, a folder, a computer) when the theme has none of
// them, or an image of its own. A file's icon is its MIME type's icon from
// the shared MIME database: the type's own icon ("image-jpeg"), its
// generic icon ("image-x-generic"), then the generic document icons.
//
// The icon theme is the desktop's when Qt's platform theme names one, else
// the first installed of "Adwaita" and "hicolor", looked up in ~/.icons
// and the "icons" folders of $XDG_DATA_HOME and $XDG_DATA_DIRS. Themed
// icons are drawn at the size asked from the theme's nearest size or its
// scalable image.
//
// Making and counting icons is thread-safe. Drawing them needs the GUI
// application and runs on the main thread.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_THEME_PLATICONS_H
#define PLATFORM_THEME_PLATICONS_H

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct IconRecord;
using IconRef = IconRecord*;

/// The shapes drawn when the theme has none of an icon's names.
enum class GenericIcon { kDocument, kFolder, kComputer };

// New icons, each with one reference --------------------------------------------------

/// The theme's icon of that name, without a shape of its own.
IconRef NewIconRefFromThemeName(const std::string& name);
/// pixels: height rows of width words 0xAARRGGBB (copied); null for an
/// empty size.
IconRef NewIconRefFromPixels(int32_t width, int32_t height, const uint32_t* pixels);
/// The icon of a file of the MIME type; "" and unknown types get the
/// generic document's.
IconRef NewIconRefForMimeType(const std::string& mimeType);
/// "folder", "computer", or the generic document's icons.
IconRef NewGenericIconRef(GenericIcon kind);

// Counting ---------------------------------------------------------------------------

void AcquireIconRef(IconRef icon);
/// Frees the icon with its last reference; null is ignored.
void ReleaseIconRef(IconRef icon);

// Reading and drawing ----------------------------------------------------------------

/// The names the icon tries, in order (empty for an image's icon).
std::vector<std::string> IconRefThemeNames(IconRef icon);
/// The first of the icon's names that the theme has; "" when it shows its
/// image or its drawn shape. Main thread.
std::string IconRefShownName(IconRef icon);
/// The icon drawn into side x side pixels: rows of words 0xAARRGGBB, not
/// premultiplied, the icon centred at its own proportions. False (pixels
/// empty) for a null icon, a side outside 1 to 1024, no GUI application,
/// another thread, or a themed name the theme lacks with no shape to draw.
bool IconRefPixels(IconRef icon, int32_t side, std::vector<uint32_t>& pixels);

} // namespace plat

#endif
