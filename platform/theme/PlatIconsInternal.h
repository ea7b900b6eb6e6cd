//===- platform/theme/PlatIconsInternal.h - What icons hold ---------------===//
//
// The record behind an IconRef, and its Qt icon, for the modules of the
// platform layer that show icons (menus).
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_THEME_PLATICONSINTERNAL_H
#define PLATFORM_THEME_PLATICONSINTERNAL_H

#include <QIcon>
#include <QImage>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "platform/theme/PlatIcons.h"

namespace plat {

struct IconRecord {
  std::atomic<int32_t> count{1};
  std::vector<std::string> themeNames; // tried in order
  std::optional<GenericIcon> shape;    // drawn when the theme has none
  QImage image;                        // an icon of its own instead
};

/// The icon as Qt shows it (see PlatIcons.h); null when it has nothing to
/// show. Main thread, with the GUI application.
QIcon QtIconOf(const IconRecord& icon);

} // namespace plat

#endif
