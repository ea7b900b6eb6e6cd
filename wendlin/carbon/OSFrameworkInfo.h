//===- wendlin/carbon/OSFrameworkInfo.h - The platform's metrics ----------===//
//
// The platform's name ("MacOSX": scripts branch on it, and Command is Ctrl
// here), its screens (read once, when made: the union of all monitors, and
// the first monitor of the list) and the keyboard held now.
//
//===----------------------------------------------------------------------===//
#pragma once

#include "wendlin/element/FrameworkInfo.h"

namespace Wendlin {

class OS_FrameworkInfo : public FrameworkInfo {
public:
  OS_FrameworkInfo();
  ~OS_FrameworkInfo() override = default;

  void getPlatformName(NbCore::String& out) const override;
  /// The union of all monitors.
  void getScreenBounds(NbCore::Rect& out) const override { out = fScreenBounds; }
  /// The first monitor.
  virtual void getMainScreenBounds(NbCore::Rect& out) const { out = fMainScreenBounds; }
  /// The key held now, no character, the modifier and lock masks, -1 for
  /// the key-up flag and the location.
  KeyState getKeyState() const override;

private:
  NbCore::Rect fScreenBounds;
  NbCore::Rect fMainScreenBounds;
};

} // namespace Wendlin
