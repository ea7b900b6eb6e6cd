//===- wendlin/widgets/UIWidget.h - The abstract native widget ------------===//
//
// UIWidget is the native side of one script-UI element: the element model
// talks to the platform only through these virtual operations. A widget may
// forward to an inner widget, its delegate, which it owns; unless an
// operation says otherwise, the base forwards to the delegate and without
// one throws RuntimeError -36 (not supported here). The base also keeps the
// bounds set explicitly before a native control exists (storedBounds, with
// bit 0 "location stored" and bit 1 "size stored").
//
// A widget does not own its element. The element deletes its widget once,
// from ElementBase::detachWidget; deleting a widget deletes its delegate and
// clears its owner's link to it. Kind interfaces (window, list, list item,
// tab, selection, document) come from getInterface. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_WIDGETS_UIWIDGET_H
#define WENDLIN_WIDGETS_UIWIDGET_H

#include <cstdint>
#include <vector>

#include "scriptruntime/nbcore/Containers.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "wendlin/widgets/UIEvent.h"
#include "wendlin/widgets/UIWidgetGState.h"

namespace NbCore {
class FileSpec;
}

namespace Wendlin {

class ElementBase;
class KeyState;
class UIImage;
class UIWidget;

/// A platform event as the platform layer hands it to a widget.
using NativeEvent = UIEvent;

/// Makes the widget of an element, wrapping native (a native view or
/// window) when given; null when it cannot.
using WidgetCreator = UIWidget* (*)(ElementBase* element, void* native);

/// Interface kinds of getInterface.
enum WidgetInterfaceKind : int32_t {
  kGraphicsInterface = 0,
  kWindowInterface = 1,
  kListInterface = 2,
  kListItemInterface = 3,
  kButtonInterface = 4,
  kPlayerInterface = 5,
  kTabInterface = 6,
  kSelectionInterface = 7,
  kDocumentInterface = 8,
};

/// The common base of the kind interfaces.
class UIWidgetInterface : public NbCore::Heap {
public:
  virtual ~UIWidgetInterface() = default;
};

class UIImage;
struct ColorRecord;
struct PathSegment;

/// The drawing interface of a widget (getInterface with kind 0): what a
/// script draws in "onDraw", and what custom-drawn widgets draw of
/// themselves, reaches the widget's drawing through it. Drawing happens
/// between begin and end; pairs nest.
class UIWidgetGraphicsInterface : public UIWidgetInterface {
public:
  virtual void begin() = 0;
  virtual void end() = 0;
  virtual void saveState() = 0;
  virtual void restoreState() = 0;
  virtual void strokePath(const std::vector<PathSegment>& segments, const ColorRecord& pen) = 0;
  virtual void fillPath(const std::vector<PathSegment>& segments, const ColorRecord& brush) = 0;
  virtual void clearRect(const NbCore::Rect& rectangle) = 0;
  virtual void clipToRect(const NbCore::Rect& rectangle) = 0;
  virtual void drawImage(UIImage& image, int32_t state, double x, double y, double width, double height) = 0;
  /// font may be null.
  virtual void drawString(const NbCore::String& text, const ColorRecord& pen, double x, double y,
                          NbCore::LiveObject* font) = 0;
  /// drawString of the text without its mnemonic markers.
  virtual void drawLabel(const NbCore::String& text, const ColorRecord& pen, double x, double y,
                         NbCore::LiveObject* font) = 0;
  virtual void drawFocusRing(const NbCore::Rect& rectangle) = 0;
  virtual void drawOSControl() = 0;
};

class UIWidget : public NbCore::Heap {
public:
  explicit UIWidget(ElementBase* element);
  UIWidget(const UIWidget&) = delete;
  UIWidget& operator=(const UIWidget&) = delete;

  // Virtual operations, in slot order.
  virtual ~UIWidget();
  /// Becomes owner's delegate; the element that holds this widget holds the
  /// owner instead.
  virtual UIWidgetGState* attachOwner(UIWidget* owner);
  virtual void onAttached() {}
  virtual bool hasOwner() const { return fOwner != nullptr; }
  virtual UIWidget* getDelegate() const { return fDelegate; }
  virtual UIWidget* getDelegateToo() const { return fDelegate; }
  virtual UIWidget* getOwner() const { return fOwner; }
  virtual void attachEventHandler();
  virtual void detachEventHandler();
  virtual bool hasNativeControl();
  virtual void releaseNativeControl();
  virtual ElementBase* getElement();
  virtual ElementBase* getEventElement();
  virtual UIWidgetGState* getGState();
  virtual bool ownsNativeControl();
  virtual void* getNativeView();
  virtual UIWidgetInterface* getInterface(int32_t kind);
  /// Without a delegate: the screen less 50 each way, in script units.
  virtual void getMaximumSize(uint32_t& width, uint32_t& height);
  /// Without a delegate: 0 x 0.
  virtual void getMinimumSize(uint32_t& width, uint32_t& height);
  virtual void getPreferredSize(uint32_t& width, uint32_t& height);
  /// Without a delegate: the content size.
  virtual void getFrameSizeForContent(uint32_t width, uint32_t height, uint32_t& outWidth, uint32_t& outHeight);
  virtual void getBorderInsets(NbCore::Rect& out);
  virtual void getWindowBounds(NbCore::Rect& out);
  virtual bool hasFocus();
  virtual void setFocus(bool focus);
  virtual void getBounds(NbCore::Rect& out);
  virtual void setBounds(const NbCore::Rect& bounds);
  virtual bool isEnabled();
  virtual void setEnabled(bool enabled);
  virtual NbCore::String getHelpTip();
  virtual void setHelpTip(const NbCore::String& tip);
  virtual UIImage* getImage();
  virtual void setImage(UIImage* image);
  /// Without a delegate: from getBounds (stored back as explicit bounds
  /// when those are in force).
  virtual void getLocation(int32_t& x, int32_t& y);
  /// Without a delegate: stores it and, with explicit bounds in force,
  /// calls setBounds when it changed.
  virtual void setLocation(int32_t x, int32_t y);
  /// Never forwarded: false when the stored location already is (x, y).
  virtual bool moveStoredBounds(int32_t x, int32_t y);
  virtual void getStepSizes(double& small, double& large);
  virtual void setStepSizes(double small, double large);
  /// Without a delegate: from getBounds, each in 0 .. 4294967295.
  virtual void getSize(uint32_t& width, uint32_t& height);
  virtual void setSize(uint32_t width, uint32_t height);
  /// Never forwarded: false when the stored size already is (w, h).
  virtual bool resizeStoredBounds(uint32_t width, uint32_t height);
  virtual bool getValue();
  virtual void setValue(bool value);
  virtual NbCore::String getText();
  virtual void setText(const NbCore::String& text);
  virtual NbCore::String getJustification();
  virtual void setJustification(int32_t justification);
  virtual void getSelection(int32_t& start, int32_t& end);
  virtual void setSelection(int32_t start, int32_t end);
  virtual NbCore::String getTitle();
  virtual void setTitle(const NbCore::String& title);
  /// The element's title layout; without a delegate nothing happens.
  virtual void setTitleLayout(NbCore::LiveObject* layout);
  virtual void relayNotification();
  virtual void getRange(double& value, double& minimum, double& maximum);
  virtual void setRange(double value, double minimum, double maximum);
  virtual bool isVisible();
  virtual void setVisible(bool visible);
  virtual void showOrHide(bool show);
  virtual void notify(const NbCore::String& eventName, const NbCore::Array& arguments);
  virtual void notifyByName(const NbCore::String& eventName);
  /// Without a delegate: bit 31 of the element's kind flags, enabled and
  /// visible.
  virtual bool isKeyboardFocusable();
  /// Without a delegate: the element's container moves the focus on from
  /// the element; false without a container.
  virtual bool moveFocusFromHere(bool forward, bool wrap);
  virtual NbCore::SimpleArray<ElementBase*> getChildList();
  virtual ElementBase* getParentContainer();
  virtual ElementBase* getWindowElementOf(bool requireAlive);
  virtual int32_t callScriptHandler(const NbCore::String& eventName, const NbCore::Array& arguments,
                                    NbCore::Variant& result, bool flag);
  virtual int32_t callScriptHandlerByName(const NbCore::String& eventName);
  virtual void invalidateProperty(uint32_t id);
  virtual bool setElementProperty(uint32_t id, const NbCore::Variant& value);
  virtual bool updateProperty(uint32_t id);
  virtual bool moveFocusAmongChildren(UIWidget* child, bool forward, bool wrap);
  /// With a delegate: the delegate's routing, then this widget's
  /// handleEvent when it was not handled; without one: -36.
  virtual bool routeNativeEvent(NativeEvent& event, int32_t& status);
  virtual bool handleEvent(NativeEvent& event, int32_t& status);
  virtual bool callNextHandler(NativeEvent& event, int32_t& status);
  virtual void getEventKeyState(NativeEvent& event, KeyState& out);
  /// Without a delegate: the widget of the element's container; false
  /// without one.
  virtual bool handleBubbledEvent(NativeEvent& event, const KeyState& keys);
  virtual bool handleBubbledEventToo(NativeEvent& event, const KeyState& keys);
  virtual bool handleInputCharEvent(NativeEvent& event, const KeyState& keys);
  /// Never forwarded: both a location and a size are stored.
  virtual bool hasExplicitBounds() const { return fBoundsFlags == 3; }
  virtual void setExplicitBounds(const NbCore::Rect& bounds);
  /// Hides the native view while the element lets go of the widget;
  /// without a delegate the base has no view and does nothing.
  virtual void hideNative();

  // Non-virtual helpers
  const NbCore::Rect& storedBounds() const { return fStoredBounds; }
  uint32_t boundsFlags() const { return fBoundsFlags; }

protected:
  /// The -36 of an operation this widget does not do.
  [[noreturn]] static void notSupported();
  void setOwnsNative(bool owns) { fOwnsNative = owns; }

private:
  ElementBase* fElement;
  bool fOwnsNative = true;
  UIWidget* fOwner = nullptr;
  UIWidget* fDelegate = nullptr;
  bool fValid = true;
  NbCore::Rect fStoredBounds;
  uint32_t fBoundsFlags = 0;
};

/// The base of menu widgets. The first one made while none lived is the
/// menu prototype; when it goes before the others, the oldest one left
/// takes its place.
class UIWidgetMenu : public UIWidget {
public:
  explicit UIWidgetMenu(ElementBase* element);
  ~UIWidgetMenu() override;

  /// The widget of the native entry name for element; null when unknown.
  virtual UIWidget* adoptExisting(ElementBase* element, const NbCore::String& name);
  /// The entry's place in its menu, from 0.
  virtual int32_t getIndex();
  /// Lets go of the native entry before the widget goes.
  virtual int32_t detachFromMenu();
  /// name without the native prefixes.
  virtual NbCore::String normalizeName(const NbCore::String& name);
  /// Whether the native menus know name; kind 4 for a command, else 2 or 3.
  virtual bool resolveName(const NbCore::String& name, NbCore::String& resolved, int32_t& kind);
  /// The id of the menu that holds the entry; empty when unknown.
  virtual NbCore::String getParentMenuId();
  virtual bool isInMenu(const NbCore::String& name);
  virtual bool isChecked();
  virtual void setChecked(bool checked);
  virtual void setShortcut(const KeyState& keys);
  virtual void notificationHook() {}
  virtual void popUp(int32_t x, int32_t y) = 0;
  using Visitor = bool (*)(UIWidgetMenu* menu, void* userData);
  virtual void walk(Visitor visitor, bool postOrder, void* userData, bool& changed) = 0;

  /// The menu prototype; null while no menu widget lives.
  static UIWidgetMenu* prototype();
  static int32_t liveCount();
};

// Kind interfaces --------------------------------------------------------------------------------

class UIWidgetWindowInterface : public UIWidgetInterface {
public:
  explicit UIWidgetWindowInterface(ElementBase* element) : fElement(element) {}
  virtual void attach(UIWidget* widget);
  virtual UIWidgetWindowInterface* getDelegate() const { return fDelegate; }
  virtual UIWidgetWindowInterface* getDelegateToo() const { return fDelegate; }
  virtual ElementBase* getElement() const { return fElement; }
  virtual UIWidget* getCancelButton();
  virtual void setCancelButton(UIWidget* button);
  virtual UIWidget* getDefaultButton();
  virtual void setDefaultButton(UIWidget* button);
  virtual void getFrameBounds(NbCore::Rect& out);
  virtual void setFrameBounds(const NbCore::Rect& bounds);
  virtual void getFrameLocation(int32_t& x, int32_t& y);
  virtual void setFrameLocation(int32_t x, int32_t y);
  virtual bool isMaximized();
  virtual void setMaximized(bool maximized);
  virtual bool isMinimized();
  virtual void setMinimized(bool minimized);
  virtual double getOpacity();
  virtual void setOpacity(double opacity);
  virtual void close();
  /// Redraws the window at once.
  virtual void updateWindow();
  virtual int32_t showModal();
  virtual void endModal(int32_t result);
  virtual void processEvents();

private:
  ElementBase* fElement;
  UIWidgetWindowInterface* fDelegate = nullptr;
};

/// Keeps a list's item widgets (in the order they came) and their count;
/// each item's display position is the index its list-item interface holds.
class UIWidgetListInterface : public UIWidgetInterface {
public:
  virtual void getItemSize(uint32_t& width, uint32_t& height);
  virtual void setItemSize(uint32_t width, uint32_t height);
  /// Whether several items may be selected.
  virtual bool getSelectedItems(NbCore::SimpleArray<ElementBase*>& out);
  virtual bool setSelectedItems(const NbCore::SimpleArray<ElementBase*>& items);
  virtual void setColumnTitle(int32_t index, const NbCore::String& title);
  virtual void setColumnWidth(int32_t index, uint32_t width);
  virtual UIWidgetGState* createItemGState(UIWidget* item);
  virtual int32_t getItemCount() { return fCount; }
  /// The caller keeps 0 <= index < count.
  virtual UIWidget* getItem(int32_t index) { return fItems[index]; }
  /// Renumbers the items at index and after, then appends item.
  virtual void insertItem(UIWidget* item, int32_t index);
  virtual void removeItem(UIWidget* item, bool updateNative);
  virtual void removeAllItems();
  virtual void revealItem(UIWidget* item);
  virtual void onItemInserted(UIWidget* item, int32_t index) {
    (void)item;
    (void)index;
  }
  virtual void onItemRemoved(UIWidget* item, bool updateNative) {
    (void)item;
    (void)updateNative;
  }
  virtual void getItemPreferredSize(UIWidget* item, uint32_t& width, uint32_t& height);
  virtual bool isItemChecked(ElementBase* item);
  virtual void setItemChecked(ElementBase* item, bool checked);
  virtual bool isItemExpanded(ElementBase* item);
  virtual void setItemExpanded(ElementBase* item, bool expanded);
  virtual void setItemImage(ElementBase* item, UIImage* image);
  virtual bool isItemSelected(ElementBase* item);
  virtual void setItemSelected(ElementBase* item, bool selected);
  virtual NbCore::String getItemText(ElementBase* item);
  virtual void setItemText(ElementBase* item, const NbCore::String& text);
  /// The cell of item's row in the column of subItem.
  virtual void setSubItemText(ElementBase* item, ElementBase* subItem, const NbCore::String& text);
  virtual void setSubItemImage(ElementBase* item, ElementBase* subItem, NbCore::LiveObject* image);
  /// The item's 'enbl'; never set counts as enabled.
  virtual bool isItemEnabled(ElementBase* item);
  virtual void setItemEnabled(ElementBase* item, bool enabled);
  virtual void refreshItem(ElementBase* item);
  /// Around the removal of many rows (they nest): what each removal would
  /// measure again of the rows left waits for the last end. None here.
  virtual void beginRemovals() {}
  virtual void endRemovals() {}

private:
  int32_t fCount = 0;
  NbCore::SimpleArray<UIWidget*> fItems;
};

class UIWidgetListItemInterface : public UIWidgetInterface {
public:
  /// list: the widget of the list that holds the item.
  UIWidgetListItemInterface(ElementBase* element, UIWidget* list) : fElement(element), fList(list) {}
  virtual void attach(UIWidget* widget);
  virtual UIWidgetListItemInterface* getDelegate() const { return fDelegate; }
  virtual UIWidgetListItemInterface* getDelegateToo() const { return fDelegate; }
  virtual void refresh();
  virtual int32_t getIndex() { return fIndex; }
  virtual void setIndex(int32_t index) { fIndex = index; }
  virtual bool isChecked();
  virtual void setChecked(bool checked);
  virtual bool isExpanded();
  virtual void setExpanded(bool expanded);
  virtual bool isSelected();
  virtual void setSelected(bool selected);
  virtual void onTextChanged();
  virtual void onImageChanged();
  virtual void setSubItemText(ElementBase* subItem, const NbCore::String& text);
  virtual void setSubItemImage(ElementBase* subItem, NbCore::LiveObject* image);

private:
  UIWidgetListInterface& list();

  ElementBase* fElement;
  UIWidgetListItemInterface* fDelegate = nullptr;
  UIWidget* fList;
  int32_t fIndex = -1;
};

class UIWidgetTabInterface : public UIWidgetInterface {
public:
  explicit UIWidgetTabInterface(ElementBase* element) : fElement(element) {}
  virtual void attach(UIWidget* widget);
  virtual UIWidgetTabInterface* getDelegate() const { return fDelegate; }
  virtual UIWidgetTabInterface* getDelegateToo() const { return fDelegate; }
  virtual ElementBase* getElement() const { return fElement; }
  virtual void setMenu(NbCore::LiveObject* menu);
  virtual bool isTabActive();
  virtual void setTabActive(bool active);
  virtual void requestClose();

private:
  ElementBase* fElement;
  UIWidgetTabInterface* fDelegate = nullptr;
};

class UIWidgetSelectionInterface : public UIWidgetInterface {
public:
  explicit UIWidgetSelectionInterface(ElementBase* element) : fElement(element) {}
  virtual void attach(UIWidget* widget);
  virtual UIWidgetSelectionInterface* getDelegate() const { return fDelegate; }
  virtual UIWidgetSelectionInterface* getDelegateToo() const { return fDelegate; }
  virtual ElementBase* getElement() const { return fElement; }
  virtual ElementBase* getSelectedChild();
  /// False when that child was already selected.
  virtual bool setSelectedChild(ElementBase* child);

private:
  ElementBase* fElement;
  UIWidgetSelectionInterface* fDelegate = nullptr;
};

class UIWidgetDocumentInterface : public UIWidgetInterface {
public:
  explicit UIWidgetDocumentInterface(ElementBase* element) : fElement(element) {}
  virtual void attach(UIWidget* widget);
  virtual UIWidgetDocumentInterface* getDelegate() const { return fDelegate; }
  virtual UIWidgetDocumentInterface* getDelegateToo() const { return fDelegate; }
  virtual ElementBase* getElement() const { return fElement; }
  virtual NbCore::String getDocumentName();
  virtual void setDocumentName(const NbCore::String& name);
  virtual bool isModified();
  virtual void setModified(bool modified);
  virtual NbCore::FileSpec* getFile();
  virtual void setFile(NbCore::FileSpec* file);
  virtual ElementBase* getStatusBar();

private:
  ElementBase* fElement;
  UIWidgetDocumentInterface* fDelegate = nullptr;
};

} // namespace Wendlin

#endif
