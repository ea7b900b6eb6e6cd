//===- wendlin/types/WindowElement.h - Dialogs, palettes and windows ------===//
//
// WindowElement is the script class "Window" (types "dialog", "palette" and
// "window"). Its first instance, the class prototype, is the root window
// under which every later window is listed. A window carries seven groups
// shared by all windows and a child-name group of its own; it makes its
// native window when it is initialised and lays itself out on its first
// show. A dialog's show runs the native window's modal loop and answers the
// modal result, then tears the native window down (the element, its
// children and values stay, so it can be shown again); palettes and windows
// show at once and keep their native window.
//
// While modal runs are under way the class keeps one list per run of the
// windows that the run disabled; a window destroyed meanwhile leaves its
// list and is never enabled again. Main thread only.
//
// WindowDisplayProperties carries out "show" and "hide" of windows.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_TYPES_WINDOWELEMENT_H
#define WENDLIN_TYPES_WINDOWELEMENT_H

#include "wendlin/element/WindowElementBase.h"
#include "wendlin/properties/ControlProperties.h"

namespace Wendlin {

class ChildnameProperties;

/// Window style bits that the creation properties set.
enum WindowStyleFlag : uint32_t {
  kWindowBorderless = 0x10,
  kWindowCloseButton = 0x20,
  kWindowCloseOnKey = 0x40,
  kWindowIndependent = 0x80,
  kWindowMaximizeButton = 0x100,
  kWindowMinimizeButton = 0x200,
  kWindowResizeable = 0x400,
};

class WindowElement : public WindowElementBase {
public:
  /// The script constructor: an element without a type until initialize.
  WindowElement();
  /// The class prototype: registers "Window" and its three types.
  explicit WindowElement(WidgetCreator creator);

  using WindowElementBase::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;
  /// 0, or -28 out of memory.
  int32_t clone(NbCore::LiveObject*& out) override;
  /// The base's reading of the arguments, then the native window; throws 1
  /// "Unable to create Window" (with an error object) or the creation's code.
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;
  /// The base's, then the window style bits.
  void initializeProperties() override;
  /// Forgets the element's references into child; a proxy child loses the
  /// list's reference as well.
  void removeChild(ElementBase* child) override;
  /// Once per native window: creates it when needed, the base preparation,
  /// then a size past the screen less 50 is cut to it.
  int32_t prepareWindow(NbCore::Error* error) override;
  void setDefaultElement(ElementBase* element) override;
  void setCancelElement(ElementBase* element) override;
  void windowActivated(bool active) override;
  /// Deletes the widget; the next show makes and prepares a new one.
  virtual void destroyNativeWindow();

  bool nativeWindowCreated() const { return fNativeWindowCreated; }
  bool prepared() const { return fPrepared; }

  // Modal runs (class-wide)
  /// A new list of the enabled windows but the current modal dialog, each
  /// disabled now.
  static void pushModalDisable();
  /// Enables the windows of the newest list again, in order.
  static void popModalDisable();
  /// Takes window out of the newest list that holds it.
  static bool forgetDisabledWindow(WindowElement* window);
  /// Answers the previous one; a window a modal run disabled is enabled.
  static WindowElement* setCurrentModalDialog(WindowElement* window);
  static WindowElement* getCurrentModalDialog();

protected:
  ~WindowElement() override;

private:
  void initWindowComponents();
  void createNativeWindow(NbCore::Error* error);
  static void createSharedGroups(WindowElement* first);
  static void releaseSharedGroups();

  bool fNativeWindowCreated = false;
  bool fPrepared = false;
  /// destroyNativeWindow ran: the next native window takes every value.
  bool fTornDown = false;
  ChildnameProperties* fChildNameGroup = nullptr;
};

class WindowDisplayProperties : public DisplayProperties {
public:
  WindowDisplayProperties() = default;
  using DisplayProperties::call;
  /// "show": a dialog runs modally and answers its modal result, other
  /// windows answer 0; "hide" ends a dialog's run with 0. 24 for an element
  /// that is no window.
  int32_t call(NbCore::LiveObject* owner, uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
               NbCore::Error* error) override;

protected:
  ~WindowDisplayProperties() override = default;
};

} // namespace Wendlin

#endif
