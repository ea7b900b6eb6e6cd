//===- wendlin/views/ListBoxWidgets.h - List boxes and tree views ---------===//
//
// OS_ListBoxWidget shows a list box's rows in a list view (plat's data
// browser): one or more columns, with or without header buttons, single or
// multiple selection, and in each cell a check mark (column 0), an image and
// a text the widget draws itself. A row is its OS_ListItemWidget: the row's
// item id is the widget's address. MacOS_TreeViewWidget shows a tree: rows
// of kind "node" open under their triangle and show their rows only then,
// after "onExpand" was sent.
//
// Columns fit the width the list has unless a preferred width is given; a
// wider row widens them, a narrower one never shrinks them. The row height
// fits the tallest row (16 when asked for 0). Changes made between
// beginUpdate and the last endUpdate redraw the rows once.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_VIEWS_LISTBOXWIDGETS_H
#define WENDLIN_VIEWS_LISTBOXWIDGETS_H

#include <cstdint>
#include <set>
#include <vector>

#include "platform/ctl/PlatDataBrowser.h"
#include "wendlin/views/HIViewWidget.h"

namespace Wendlin {

class UIImage;

/// The title of one header button.
struct HeaderTitle {
  std::string system; ///< the text the button shows
  NbCore::String text;
};

class OS_ListBoxWidget : public MacOS_HIViewWidget {
public:
  explicit OS_ListBoxWidget(ElementBase* element);
  ~OS_ListBoxWidget() override;

  bool hasNativeControl() override;
  UIWidgetInterface* getInterface(int32_t kind) override;
  void getMinimumSize(uint32_t& width, uint32_t& height) override;
  void getFrameSizeForContent(uint32_t width, uint32_t height, uint32_t& outWidth, uint32_t& outHeight) override;
  void setBounds(const NbCore::Rect& bounds) override;
  bool isEnabled() override { return fEnabled; }
  void setEnabled(bool enabled) override;
  void notify(const NbCore::String& eventName, const NbCore::Array& arguments) override;
  void detachView(bool dispose) override;
  /// The browser's own drawing (which draws every cell through
  /// drawItemCell) when the script's "onDraw" did not draw.
  bool drawOwnLook(CarbonUIEvent& event) override;

  // Own operations, in slot order.
  virtual void getScrollInsets(uint32_t& width, uint32_t& height);
  virtual void getIndentInsets(uint32_t& width, uint32_t& height);
  virtual uint32_t toColumnSpace(uint32_t width);
  virtual void defaultWidthsFromTitles();
  virtual void getItemSize(uint32_t& width, uint32_t& height);
  virtual void setItemSize(uint32_t width, uint32_t height);
  virtual void getColumnWidths(std::vector<uint32_t>& out);
  virtual bool getSelectedItems(NbCore::SimpleArray<ElementBase*>& out);
  virtual bool setSelectedItems(const NbCore::SimpleArray<ElementBase*>& chosen);
  virtual void setColumnTitle(int32_t index, const NbCore::String& text);
  virtual void setColumnWidth(int32_t index, uint32_t width);
  virtual UIWidgetGState* createItemGState(UIWidget* item);
  virtual void insertItem(UIWidget* item, int32_t index);
  virtual void removeItem(UIWidget* item, bool removeRow);
  virtual void revealItem(UIWidget* item);
  virtual void getItemPreferredSize(UIWidget* item, uint32_t& width, uint32_t& height);
  virtual bool isItemChecked(ElementBase* item);
  virtual void setItemChecked(ElementBase* item, bool checked);
  virtual bool isItemExpanded(ElementBase* item);
  virtual void setItemExpanded(ElementBase* item, bool open);
  virtual void setItemImage(ElementBase* item, UIImage* image);
  virtual bool isItemSelected(ElementBase* item);
  virtual void setItemSelected(ElementBase* item, bool on);
  virtual NbCore::String getItemText(ElementBase* item);
  virtual void setItemText(ElementBase* item, const NbCore::String& text);
  virtual void setItemEnabled(ElementBase* item, bool enabled);
  virtual void refreshItem(ElementBase* item);
  virtual void beginUpdate();
  virtual void endUpdate(bool changed);
  /// The list interface's removals: a removal that calls for the rows left
  /// to be measured again leaves that to the last end.
  virtual void beginRemovals();
  virtual void endRemovals();
  virtual void updateAllRows();
  virtual void updateRow(UIWidget* item);
  /// The list interface's hooks: nothing in the list box.
  virtual void onItemInserted(UIWidget* item, int32_t index);
  virtual void onItemRemoved(UIWidget* item, bool update);

  /// The row is shown (its bounds can be read).
  bool isRowPresent(UIWidget* item);
  uint32_t columnCount() const { return fColumnCount; }
  bool isMultiselect() const { return fMultiselect; }

  static uint32_t scrollBarWidth() { return sScrollBarWidth; }
  static uint32_t frameInset() { return sFrameInset; }

protected:
  /// The browser with the four routines (null: the list box's own).
  struct Routines {
    plat::DataBrowserItemDataProcPtr data;
    plat::DataBrowserItemNotificationProcPtr notification;
    plat::DataBrowserItemCompareProcPtr compare;
    plat::DataBrowserDrawItemProcPtr draw;
  };
  OS_ListBoxWidget(ElementBase* element, const Routines& routines);
  /// The widget of a browser with its native control; null otherwise.
  template <class W> static W* live(plat::ControlRef browser);
  static UIWidget* itemOf(plat::DataBrowserItemID id) { return reinterpret_cast<UIWidget*>(id); }
  static plat::DataBrowserItemID idOf(UIWidget* item) { return reinterpret_cast<plat::DataBrowserItemID>(item); }
  /// 'slct' to the element; "onChange" when it changed.
  void reportSelectionChange();
  /// The list interface's own insertion and removal.
  void baseInsert(UIWidget* item, int32_t index);
  void baseRemove(UIWidget* item, bool update);
  UIWidgetListInterface& rows();
  /// The root's selected rows (and, in a tree, those of open nodes).
  virtual bool selectionRecurses() const { return false; }
  bool remeasureItems(bool force, UIWidget* item);
  bool fitColumnsToWidth(uint32_t width, bool force);
  bool fitRowHeight(uint32_t height, bool force);
  void applyColumnWidths(uint32_t width);

  static plat::OSStatus itemData(plat::ControlRef browser, plat::DataBrowserItemID item,
                                 plat::DataBrowserPropertyID property, plat::DataBrowserItemDataRef data, bool set);
  static void itemNotification(plat::ControlRef browser, plat::DataBrowserItemID item,
                               plat::DataBrowserItemNotification message);
  static bool itemCompare(plat::ControlRef browser, plat::DataBrowserItemID a, plat::DataBrowserItemID b,
                          plat::DataBrowserPropertyID property);
  static void drawItem(plat::ControlRef browser, plat::DataBrowserItemID item, plat::DataBrowserPropertyID property,
                       plat::DataBrowserItemState state, const plat::CtlRect& rect, int16_t depth, bool colour);
  /// The item data answers of a live widget (the tree's build on them).
  plat::OSStatus answerItemData(UIWidget* item, plat::DataBrowserPropertyID property,
                                plat::DataBrowserItemDataRef data);
  void drawCell(UIWidget* item, plat::DataBrowserPropertyID property, plat::DataBrowserItemState state,
                const plat::CtlRect& rect);

private:
  class Rows;
  void create(const Routines& routines);
  void measureCell(const NbCore::String& text, UIImage* image, double& width, double& height);
  void measureMainCell(ElementBase* item, double& width, double& height);
  /// The text of a row's first cell in the widget's font.
  void measureRowText(NbCore::String text, double& width, double& height);
  /// heights: each measured cell's height (-1 for a preferred width).
  void measureColumns(ElementBase* item, std::vector<uint32_t>& out, std::vector<double>* heights = nullptr);
  /// insertItem without measuring the row's text (false: measure it): a
  /// plain single-line row of printable ASCII in a list of one column,
  /// which cannot widen its column; its text waits in fUnmeasured.
  bool insertUnmeasured(UIWidget* item, uint32_t& width, uint32_t& height);
  /// fAscii for its font, measured through the graphics state.
  void readAsciiMetrics();
  /// The rows insertUnmeasured left unmeasured, measured into the widths
  /// they would have widened; every reader of those widths calls it first.
  void measureWaitingRows();
  /// The preferred width of a column (negative: none).
  double preferredWidth(uint32_t column);
  NbCore::String columnTitle(uint32_t column);
  void drawItemCell(const NbCore::Rect& cell, const NbCore::Rect& part, const NbCore::Rect& visible,
                    const NbCore::String& text, UIImage* image, const NbCore::Variant& checked, bool enabled,
                    bool selected);

  std::unique_ptr<Rows> fRows;
  /// The row insertItem measured last, until any other row operation: its
  /// own text given to it as it is made measures the same again.
  UIWidget* fFreshRow = nullptr;
  bool fMultiselect = false;
  bool fShowHeaders = false;
  uint32_t fColumnCount = 1;
  bool fEnabled = true;
  uint32_t fAvailableWidth = 0;
  uint32_t fAvailableHeight = 0;
  uint32_t fWidestItem = 0;
  uint32_t fTallestItem = 0;
  int32_t fUpdateNesting = 0;
  bool fRefreshPending = false;
  int32_t fRemovalNesting = 0;
  bool fRemeasureDue = false;
  Routines fRoutines{};
  bool fItemDataSet = false;
  std::vector<HeaderTitle*> fHeaderTitles;
  std::vector<uint32_t> fColumnWidths;
  /// getItemPreferredSize's cell measures (kept to spare a row's allocations).
  std::vector<uint32_t> fCellWidths;
  std::vector<double> fCellHeights;
  /// The widest printable ASCII character's width in font (held, or
  /// null) and the height of every line of them, when usable.
  struct AsciiMetrics {
    NbCore::LiveObject* font = nullptr;
    bool usable = false;
    int32_t advance = 0;
    int32_t height = 0;
  } fAscii;
  /// The texts of the rows added unmeasured, in fAscii's font.
  std::vector<NbCore::String> fUnmeasured;
  /// The fresh row was added unmeasured, its text the last of fUnmeasured.
  bool fFreshUnmeasured = false;
  /// The fresh row was shown as it was added.
  bool fFreshShown = false;
  /// Whether this is a tree view (-1: not asked yet).
  int8_t fTree = -1;
  struct MeasuredText {
    bool valid = false;
    NbCore::LiveObject* font = nullptr;
    NbCore::String text;
    double width = 0;
    double height = 0;
  } fMeasured;

  static uint32_t sScrollBarWidth;
  static uint32_t sFrameInset;
  static bool sMetricsRead;
};

class MacOS_TreeViewWidget : public OS_ListBoxWidget {
public:
  explicit MacOS_TreeViewWidget(ElementBase* element);
  ~MacOS_TreeViewWidget() override;

  void getIndentInsets(uint32_t& width, uint32_t& height) override;
  uint32_t toColumnSpace(uint32_t width) override;
  bool setSelectedItems(const NbCore::SimpleArray<ElementBase*>& chosen) override;
  bool isItemExpanded(ElementBase* item) override;
  void setItemExpanded(ElementBase* item, bool open) override;
  void setItemEnabled(ElementBase* item, bool enabled) override;
  void onItemInserted(UIWidget* item, int32_t index) override;
  void onItemRemoved(UIWidget* item, bool update) override;

  bool isKnown(UIWidget* item) const { return fKnownItems.count(item) > 0; }

protected:
  bool selectionRecurses() const override { return true; }

private:
  static plat::OSStatus treeItemData(plat::ControlRef browser, plat::DataBrowserItemID item,
                                     plat::DataBrowserPropertyID property, plat::DataBrowserItemDataRef data, bool set);
  static void treeNotification(plat::ControlRef browser, plat::DataBrowserItemID item,
                               plat::DataBrowserItemNotification message);
  static bool treeCompare(plat::ControlRef browser, plat::DataBrowserItemID a, plat::DataBrowserItemID b,
                          plat::DataBrowserPropertyID property);
  static void treeDraw(plat::ControlRef browser, plat::DataBrowserItemID item, plat::DataBrowserPropertyID property,
                       plat::DataBrowserItemState state, const plat::CtlRect& rect, int16_t depth, bool colour);

  std::set<UIWidget*> fKnownItems;
};

} // namespace Wendlin

#endif
