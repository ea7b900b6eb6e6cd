//===- wendlin/element/FrameworkInfo.h - What the platform tells elements -===//
//
// STAND-IN for the framework information of the toolkit's factory: only the
// screen rectangle (all displays), the default size of an element without a
// native widget and the keys held down, which the platform layer (or a test)
// installs. Without an installed one the screen is empty, default sizes are
// 0 x 0 and no key is held.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_ELEMENT_FRAMEWORKINFO_H
#define WENDLIN_ELEMENT_FRAMEWORKINFO_H

#include <cstdint>

#include "scripting/nbcore/Containers.h"
#include "wendlin/events/KeyState.h"

namespace Wendlin {

class ElementBase;

class FrameworkInfo {
public:
  virtual ~FrameworkInfo() = default;
  /// The rectangle of all displays, in native units.
  virtual void getScreenBounds(NbCore::Rect& out) const;
  /// The size of an element that has no native widget.
  virtual void getDefaultSizeFor(const ElementBase& element, int32_t& width, int32_t& height) const;
  /// The key and modifiers held down now (kind and location -1).
  virtual KeyState getKeyState() const { return KeyState(); }

  /// The installed information; a built-in empty one when none is.
  static const FrameworkInfo& get();
  /// Not owned; null goes back to the built-in one.
  static void install(const FrameworkInfo* info);
};

} // namespace Wendlin

#endif
