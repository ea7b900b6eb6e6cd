//===- wendlin/element/FrameworkInfo.h - Platform metrics and defaults ----===//
//
// FrameworkInfo answers the platform's metrics (screen, work area, keys held
// down) and the layout defaults of the element classes: default sizes,
// margins, spacing, title spacing, alignment and orientation. The platform
// overrides the name, the screen, the work area and the keyboard; the
// defaults are the same everywhere. The factory holds the one in use; until
// the platform's factory exists a test (or the platform layer) installs one,
// and without either a built-in one answers an empty screen and no key.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_ELEMENT_FRAMEWORKINFO_H
#define WENDLIN_ELEMENT_FRAMEWORKINFO_H

#include <cstdint>

#include "scriptruntime/nbcore/Containers.h"
#include "scriptruntime/nbcore/String.h"
#include "wendlin/events/KeyState.h"

namespace Wendlin {

class ElementBase;

class FrameworkInfo {
public:
  virtual ~FrameworkInfo() = default;
  /// "" here.
  virtual void getPlatformName(NbCore::String& out) const { out = NbCore::String(); }
  /// The rectangle of all displays, in native units; left unchanged here.
  virtual void getScreenBounds(NbCore::Rect& out) const { (void)out; }
  /// The screen bounds' extent, each clamped to 0 .. 4294967295.
  virtual void getScreenSize(uint32_t& width, uint32_t& height) const;
  /// The screen bounds here.
  virtual void getWorkArea(NbCore::Rect& out) const { getScreenBounds(out); }
  /// By class name ("Button" 100 x 20); 80 x 40 for an unlisted class.
  virtual void getDefaultSize(const NbCore::String& className, int32_t& width, int32_t& height) const;
  /// The class's default size; a list box is 20 high per item, 1 to 4 rows.
  virtual void getDefaultSizeFor(ElementBase& element, int32_t& width, int32_t& height) const;
  virtual void getListItemSize(ElementBase& element, int32_t& width, int32_t& height) const;
  virtual void getDefaultMargins(ElementBase& element, int32_t& left, int32_t& top, int32_t& right,
                                 int32_t& bottom) const;
  virtual void getDefaultSpacing(ElementBase& element, int32_t& rowSpacing, int32_t& columnSpacing) const;
  /// 10 x 10; 5 x 5 inside a palette.
  virtual void getDefaultTitleSpacing(ElementBase& element, int32_t& horizontal, int32_t& vertical) const;
  virtual void getDefaultAlignChildren(ElementBase& element, NbCore::String& out) const;
  /// "column" for windows and panels, "row" for groups, "" otherwise.
  virtual void getDefaultOrientation(ElementBase& element, NbCore::String& out) const;
  /// The key and modifiers held down now (kind and location -1); none here.
  virtual KeyState getKeyState() const { return KeyState(); }

  /// The factory's, else the installed one, else a built-in one.
  static const FrameworkInfo& get();
  /// Not owned; null goes back to the built-in one.
  static void install(const FrameworkInfo* info);
};

} // namespace Wendlin

#endif
