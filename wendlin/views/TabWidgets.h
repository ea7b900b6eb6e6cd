//===- wendlin/views/TabWidgets.h - Tabbed panels and their pages ---------===//
//
// OS_TabbedPanelWidget is the widget of a "tabbedpanel": a tabs control with
// one tab per page (page index n is tab n + 1), a title beside it, and the
// selection of one page, which alone is shown. OS_TabWidget is the widget of
// each "tab" page: an empty container view inside the panel's content area
// that names its tab. The selection is valid only once a page was chosen by
// the script or a click; until then no page counts as selected.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_VIEWS_TABWIDGETS_H
#define WENDLIN_VIEWS_TABWIDGETS_H

#include <cstdint>
#include <vector>

#include "wendlin/views/HIViewWidget.h"
#include "wendlin/views/PanelWidgets.h"

namespace Wendlin {

class OS_TabWidget;

class OS_TabbedPanelWidget : public MacOS_HIViewWidget {
public:
  explicit OS_TabbedPanelWidget(ElementBase* element);
  ~OS_TabbedPanelWidget() override;

  UIWidgetInterface* getInterface(int32_t kind) override;
  /// The insets and a tab without text by the insets and 40.
  void getMinimumSize(uint32_t& width, uint32_t& height) override;
  void getPreferredSize(uint32_t& width, uint32_t& height) override;
  void getFrameSizeForContent(uint32_t width, uint32_t height, uint32_t& outWidth, uint32_t& outHeight) override;
  void getBounds(NbCore::Rect& out) override;
  /// The pages follow.
  void setBounds(const NbCore::Rect& bounds) override;
  void setEnabled(bool enabled) override;
  void setTitle(const NbCore::String& title) override;
  void notify(const NbCore::String& eventName, const NbCore::Array& arguments) override;
  void detachView(bool dispose) override;
  int32_t handleDraw(CarbonUIEvent& event) override;
  /// A click on a tab shows its page.
  int32_t handleHit(CarbonUIEvent& event, int32_t part) override;

  virtual ElementBase* getSelectedChild();
  /// False when that page was selected already.
  virtual bool setSelectedChild(ElementBase* child);
  virtual void clearSelection() { fSelectionValid = false; }
  /// The selected page shows, the others hide; "onChange" when the
  /// element's selection changed.
  virtual void showSelectedPage();
  static int32_t indexToPart(int32_t index) { return index + 1; }
  static int32_t partToIndex(int32_t part) { return part - 1; }
  /// Appends at a negative index or one past the count; answers the index.
  virtual int32_t addPage(OS_TabWidget* page, int32_t index);
  virtual void removePage(OS_TabWidget* page, bool selectAnother);
  virtual int32_t getPageCount() const { return fCount; }
  /// The area pages fill, from the control's top left.
  virtual NbCore::Rect getContentRect();
  virtual void onPageEnabledChanged(OS_TabWidget* page, bool enabled);
  virtual void invalidateTabWidths() { fWidthsDirty = true; }

  /// -1 while nothing is selected.
  int32_t currentIndex();
  /// The sum of the tabs' widths (measured again once a tab changed).
  uint32_t totalTabWidth();
  const NbCore::Rect& insets() const { return fInsets; }

private:
  class Selection : public UIWidgetSelectionInterface {
  public:
    Selection(OS_TabbedPanelWidget& panel, ElementBase* element) : UIWidgetSelectionInterface(element), fPanel(panel) {}
    ElementBase* getSelectedChild() override { return fPanel.getSelectedChild(); }
    bool setSelectedChild(ElementBase* child) override { return fPanel.setSelectedChild(child); }

  private:
    OS_TabbedPanelWidget& fPanel;
  };

  OS_TabWidget* pageAt(int32_t index);

  OS_TitleLayoutManager fTitle{1};
  Selection fSelection;
  int32_t fCount = 0;
  std::vector<OS_TabWidget*> fPages;
  bool fSelectionValid = false;
  NbCore::Rect fInsets{0, 0, 0, 0}; ///< left, top, right, bottom
  uint32_t fEmptyTabWidth = 0;
  uint32_t fMarginH = 0;
  uint32_t fMarginV = 0;
  bool fWidthsDirty = true;
  uint32_t fTotalTabWidth = 0;
};

class OS_TabWidget : public MacOS_HIViewWidget {
public:
  /// Registers with the panel of its container; the first page shows, the
  /// others start hidden.
  explicit OS_TabWidget(ElementBase* element);
  ~OS_TabWidget() override;

  void releaseNativeControl() override;
  /// The panel's content area.
  void getMinimumSize(uint32_t& width, uint32_t& height) override;
  void setBounds(const NbCore::Rect& bounds) override;
  bool isEnabled() override { return fEnabled; }
  /// A disabled selected page hands the selection to the first enabled
  /// page, or to none.
  void setEnabled(bool enabled) override;
  /// The label lives on the tab only.
  NbCore::String getText() override { return NbCore::String(); }
  void setText(const NbCore::String& text) override;
  void detachView(bool dispose) override;
  /// The page left its panel (its element lives on in a script): its tab
  /// goes.
  void hideNative() override;

  virtual int32_t getPageIndex() const { return fIndex; }
  virtual void setPageIndex(int32_t index) { fIndex = index; }
  /// The element's location again (0, 0 without one).
  virtual void reapplyLocation();
  virtual OS_TabbedPanelWidget* getPanel() const { return fPanel; }
  virtual plat::ControlRef getPanelView() const;
  /// The panel's view went before the page.
  void forgetPanel() {
    fPanel = nullptr;
    fIndex = -1;
  }

private:
  OS_TabbedPanelWidget* fPanel = nullptr;
  int32_t fIndex = -1;
  bool fEnabled = true;
};

} // namespace Wendlin

#endif
