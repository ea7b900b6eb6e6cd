//===- wendlin/views/ListWidgets.h - List items and drop-down lists -------===//
//
// OS_ListItemWidget is the widget of one row of a list box, drop-down list
// or tree view. It owns no view: every visible property of the row (text,
// image, enabled, checked, selected, expanded, size) is asked of or sent to
// the widget of the list that holds it, through that list's list interface
// with the row's element as the key. A tree node holds rows in turn: its
// own list interface keeps its children and passes every per-row operation
// on to the list above it, up to the tree that draws them.
//
// MacOS_DropDownListWidget is a pop-up button with a menu of its own, one
// menu item per row (row i is menu item i + 1), and a title beside it. The
// control's value is the selected menu item, 0 for none. Row texts never
// read as menu meta-characters; separator rows keep their line.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_VIEWS_LISTWIDGETS_H
#define WENDLIN_VIEWS_LISTWIDGETS_H

#include <cstdint>

#include "platform/menu/PlatMenu.h"
#include "wendlin/views/HIViewWidget.h"
#include "wendlin/views/PanelWidgets.h"

namespace Wendlin {

class OS_ListItemWidget : public UIWidget {
public:
  /// Inserts the row into the list of its container at the index the
  /// element asks for (appended when that is negative or past the end);
  /// -33 when the container's widget has no list interface.
  explicit OS_ListItemWidget(ElementBase* element);
  ~OS_ListItemWidget() override;

  UIWidgetGState* getGState() override;
  UIWidgetInterface* getInterface(int32_t kind) override;
  void getPreferredSize(uint32_t& width, uint32_t& height) override;
  bool isEnabled() override;
  void setEnabled(bool enabled) override;
  UIImage* getImage() override { return fImage; }
  void setImage(UIImage* image) override;
  NbCore::String getText() override;
  void setText(const NbCore::String& text) override;
  /// The list took the row out: it is no longer attached.
  void releaseNativeControl() override;

  /// Takes the row's children out of its own list, then the row out of
  /// the list that holds it (update: whether that list updates its view).
  virtual void detach(bool update);
  virtual UIWidget* getListWidget() const { return fList; }
  bool isAttached() const { return fAttached; }

private:
  /// The holding list's list interface; -33 without one.
  UIWidgetListInterface& holding();
  /// The same with -36.
  UIWidgetListInterface& holdingForWidget();

  /// The row's own children, with the per-row operations passed upwards.
  class OwnList : public UIWidgetListInterface {
  public:
    explicit OwnList(OS_ListItemWidget& row) : fRow(row) {}
    UIWidgetGState* createItemGState(UIWidget* item) override { return fRow.holding().createItemGState(item); }
    void onItemInserted(UIWidget* item, int32_t index) override { fRow.holding().onItemInserted(item, index); }
    void onItemRemoved(UIWidget* item, bool update) override { fRow.holding().onItemRemoved(item, update); }
    void getItemPreferredSize(UIWidget* item, uint32_t& width, uint32_t& height) override {
      fRow.holding().getItemPreferredSize(item, width, height);
    }
    bool isItemExpanded(ElementBase* item) override { return fRow.holding().isItemExpanded(item); }
    void setItemExpanded(ElementBase* item, bool on) override { fRow.holding().setItemExpanded(item, on); }
    void setItemImage(ElementBase* item, UIImage* image) override { fRow.holding().setItemImage(item, image); }
    bool isItemSelected(ElementBase* item) override { return fRow.holding().isItemSelected(item); }
    void setItemSelected(ElementBase* item, bool on) override { fRow.holding().setItemSelected(item, on); }
    NbCore::String getItemText(ElementBase* item) override { return fRow.holding().getItemText(item); }
    void setItemText(ElementBase* item, const NbCore::String& text) override {
      fRow.holding().setItemText(item, text);
    }
    void setItemEnabled(ElementBase* item, bool on) override { fRow.holding().setItemEnabled(item, on); }
    void refreshItem(ElementBase* item) override { fRow.holding().refreshItem(item); }
    void beginRemovals() override;
    void endRemovals() override;

  private:
    OS_ListItemWidget& fRow;
  };

  UIWidget* fList;
  UIWidgetListItemInterface fItem;
  OwnList fOwn{*this};
  UIWidgetGState* fGState = nullptr;
  /// The list that makes fGState when it is first asked for.
  UIWidgetListInterface* fGStateMaker = nullptr;
  UIImage* fImage = nullptr;
  bool fAttached = false;
};

class MacOS_DropDownListWidget : public MacOS_HIViewWidget {
public:
  /// The menu id of every drop-down list's own menu.
  static constexpr plat::MenuID kMenuID = 25708;

  explicit MacOS_DropDownListWidget(ElementBase* element);
  ~MacOS_DropDownListWidget() override;

  UIWidgetInterface* getInterface(int32_t kind) override;
  void getPreferredSize(uint32_t& width, uint32_t& height) override;
  void getFrameSizeForContent(uint32_t width, uint32_t height, uint32_t& outWidth, uint32_t& outHeight) override;
  void getBounds(NbCore::Rect& out) override;
  void setBounds(const NbCore::Rect& bounds) override;
  void setEnabled(bool enabled) override;
  void setTitle(const NbCore::String& title) override;
  void notify(const NbCore::String& eventName, const NbCore::Array& arguments) override;
  /// Only while it has a row.
  bool isKeyboardFocusable() override;
  void detachView(bool dispose) override;
  /// Shows the selected row's text once after creation.
  int32_t handleDraw(CarbonUIEvent& event) override;
  /// Part 1 (a row was chosen): "onClick", then "onChange" when the
  /// selection moved.
  int32_t handleHit(CarbonUIEvent& event, int32_t part) override;

  plat::MenuRef menu() const { return fMenu; }
  int32_t selectedIndex() const { return fSelected; }
  OS_TitleLayoutManager& titleManager() { return fTitle; }

  // The list interface's operations.
  void getItemSize(uint32_t& width, uint32_t& height);
  void setItemSize(uint32_t width, uint32_t height);
  bool getSelectedItems(NbCore::SimpleArray<ElementBase*>& out);
  bool setSelectedItems(const NbCore::SimpleArray<ElementBase*>& items);
  void insertItem(UIWidget* item, int32_t index);
  void removeItem(UIWidget* item, bool updateNative);
  void getItemPreferredSize(UIWidget* item, uint32_t& width, uint32_t& height);
  bool isItemChecked(ElementBase* item);
  void setItemChecked(ElementBase* item, bool checked);
  void setItemImage(ElementBase* item, UIImage* image);
  bool isItemSelected(ElementBase* item);
  NbCore::String getItemText(ElementBase* item);
  void setItemText(ElementBase* item, const NbCore::String& text);
  void setItemEnabled(ElementBase* item, bool enabled);

  /// Row index i is menu item i + 1.
  static int32_t menuItemOf(int32_t index) { return index + 1; }
  static int32_t indexOfMenuItem(int32_t item) { return item - 1; }

private:
  class Rows : public UIWidgetListInterface {
  public:
    explicit Rows(MacOS_DropDownListWidget& list) : fList(list) {}
    void getItemSize(uint32_t& w, uint32_t& h) override { fList.getItemSize(w, h); }
    void setItemSize(uint32_t w, uint32_t h) override { fList.setItemSize(w, h); }
    bool getSelectedItems(NbCore::SimpleArray<ElementBase*>& out) override { return fList.getSelectedItems(out); }
    bool setSelectedItems(const NbCore::SimpleArray<ElementBase*>& items) override {
      return fList.setSelectedItems(items);
    }
    UIWidgetGState* createItemGState(UIWidget* item) override;
    void insertItem(UIWidget* item, int32_t index) override { fList.insertItem(item, index); }
    void removeItem(UIWidget* item, bool update) override { fList.removeItem(item, update); }
    void getItemPreferredSize(UIWidget* item, uint32_t& w, uint32_t& h) override {
      fList.getItemPreferredSize(item, w, h);
    }
    bool isItemChecked(ElementBase* item) override { return fList.isItemChecked(item); }
    void setItemChecked(ElementBase* item, bool on) override { fList.setItemChecked(item, on); }
    bool isItemExpanded(ElementBase* item) override;
    void setItemExpanded(ElementBase* item, bool on) override;
    void setItemImage(ElementBase* item, UIImage* image) override { fList.setItemImage(item, image); }
    bool isItemSelected(ElementBase* item) override { return fList.isItemSelected(item); }
    void setItemSelected(ElementBase*, bool) override {}
    NbCore::String getItemText(ElementBase* item) override { return fList.getItemText(item); }
    void setItemText(ElementBase* item, const NbCore::String& text) override { fList.setItemText(item, text); }
    void setItemEnabled(ElementBase* item, bool on) override { fList.setItemEnabled(item, on); }
    void refreshItem(ElementBase*) override {}

    void baseInsert(UIWidget* item, int32_t index) { UIWidgetListInterface::insertItem(item, index); }
    void baseRemove(UIWidget* item, bool update) { UIWidgetListInterface::removeItem(item, update); }

  private:
    MacOS_DropDownListWidget& fList;
  };

  /// The menu item of a row element; 0 when it is not one of this list's.
  int32_t menuItemOfElement(ElementBase* item);
  bool isSeparator(ElementBase* item);
  /// 'slct' to the element, then its "onChange".
  void reportSelectionChange();

  Rows fRows{*this};
  OS_TitleLayoutManager fTitle{1};
  bool fRebuildPending = true;
  plat::MenuRef fMenu = nullptr;
  int32_t fSelected = -1;
  double fItemHeight = 0;
};

} // namespace Wendlin

#endif
