//===- wendlin/element/WindowElementBase.h - The base of window elements --===//
//
// WindowElementBase is what every window element shares: its type and the
// dialog test, the script constructor that reads a window type or resource
// text, the default and cancel buttons, the first layout with the initial
// size and the pending centring, and the root window: the first window ever
// made, under which every later window is listed (when the root is a
// container) and whose invalidation ends the element type registry.
//
// The default, cancel and active elements are not owned; an element that
// leaves the window is forgotten (forgetElement). Main thread only.
//
// Its members are defined with the element types
// (wendlin/types/WindowElementBase.cpp): they lay the window out and read
// its component properties, which lie above the elements.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_ELEMENT_WINDOWELEMENTBASE_H
#define WENDLIN_ELEMENT_WINDOWELEMENTBASE_H

#include "wendlin/element/ElementBase.h"

namespace Wendlin {

class WindowElementBase : public ElementBase {
public:
  /// Class "Window", no parent; a null defaultElementName means "ok".
  WindowElementBase(const NbCore::String& typeName, const NbCore::String& name, uint32_t kindFlags,
                    const char* defaultEventName, const char* defaultElementName, WidgetCreator creator);

  using ElementBase::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;
  /// The root lets its listed windows live on for the scripts that hold
  /// them, and takes the type registry down.
  void invalidate() override;
  /// The script constructor: (type or resource text, title, bounds,
  /// creation properties).
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;
  /// A type longer than five characters ending in "dialog" is a dialog.
  void setTypeName(const NbCore::String& typeName) override;
  /// Only the window's own widget.
  int32_t initializeChildren(NbCore::Error* error) override;
  /// Throws -33: a window is never a child.
  ElementBase* createElement(ElementBase* parent, const NbCore::String& typeName,
                             const NbCore::Array& arguments) override;

  /// Default and cancel buttons, the first layout, the values, the centring.
  virtual int32_t prepareWindow(NbCore::Error* error);
  virtual void resolveDefaultAndCancel();
  virtual int32_t applyInitialLayout(NbCore::Error* error);
  virtual int32_t centerIfPending(NbCore::Error* error);
  virtual void requestCenter(const NbCore::Variant& relativeTo);
  virtual bool isDialog() const { return fIsDialogFlag; }
  virtual bool hasDefaultAndCancel();
  virtual void setDefaultElement(ElementBase* element) = 0;
  virtual ElementBase* getDefaultElement() const { return fDefaultElement; }
  virtual void setCancelElement(ElementBase* element) = 0;
  virtual ElementBase* getCancelElement() const { return fCancelElement; }
  virtual void setActiveElement(ElementBase* element) { fActiveElement = element; }
  virtual ElementBase* getActiveElement() const { return fActiveElement; }
  virtual int32_t getModalResult() const { return fModalResult; }
  virtual void setModalResult(int32_t result) { fModalResult = result; }
  /// Drops the default, cancel and active element that is element or lies
  /// inside it.
  virtual void forgetElement(ElementBase* element);
  /// 19: resource text without "{" is not taken.
  virtual int32_t loadResourceText(const NbCore::String& text);
  /// The native window became active (true) or inactive.
  virtual void windowActivated(bool active) { (void)active; }

  bool centerPending() const { return fCenterPending; }
  /// The root window; null when none exists.
  static WindowElementBase* rootWindow();
  /// The window elements alive now, the root among them.
  static int32_t windowCount();
  /// The root window's compatibility switch of that name.
  static bool isCompatibilitySwitchOn(const NbCore::String& name);

protected:
  ~WindowElementBase() override;
  /// For the window classes: the references the window group stores.
  void storeDefaultElement(ElementBase* element) { fDefaultElement = element; }
  void storeCancelElement(ElementBase* element) { fCancelElement = element; }

private:
  bool fIsDialogFlag = false;
  const char* fDefaultElementName;
  ElementBase* fDefaultElement = nullptr;
  ElementBase* fCancelElement = nullptr;
  ElementBase* fActiveElement = nullptr;
  bool fCenterPending = false;
  NbCore::Variant fCenterRelativeTo;
  int32_t fModalResult = 0;
};

} // namespace Wendlin

#endif
