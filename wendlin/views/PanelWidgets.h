//===- wendlin/views/PanelWidgets.h - Panels, static texts, titles --------===//
//
// MacOS_PanelWidget is a container with an optional title and a border it
// draws itself in one of five styles ("etched", "black", "gray", "sunken",
// "raised"), a panel two pixels high or wide or less being a two-line
// separator; its children live in an inner view inset from the border and
// the title; a panel around a host's view uses that view as it is.
// MacOS_StaticTextWidget shows the element's text on one line
// (its first line, shortened to the width as "truncate" says) or wrapped;
// in a compositing window a "scrolling" one is a read-only text view in a
// scroll view with a vertical bar.
// OS_TitleLayoutManager moves a titled widget's views to the rectangles its
// title layout computes and keeps a static text view for a title that
// stands beside the control.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_VIEWS_PANELWIDGETS_H
#define WENDLIN_VIEWS_PANELWIDGETS_H

#include "platform/txn/PlatTxn.h"
#include "wendlin/layout/TitleLayout.h"
#include "wendlin/views/HIViewWidget.h"

namespace Wendlin {

class MacOS_PanelWidget : public MacOS_HIViewWidget {
public:
  enum BorderStyle : int32_t { kEtched = 1, kBlack = 2, kGray = 3, kSunken = 4, kRaised = 5 };

  explicit MacOS_PanelWidget(ElementBase* element);
  /// Around a host's view, which stays the host's: titles go to the view
  /// itself and its size is left as it is.
  MacOS_PanelWidget(ElementBase* element, plat::ControlRef hostView);
  ~MacOS_PanelWidget() override;

  void detachView(bool dispose) override;
  plat::ControlRef getFrameView() override;
  void getPreferredSize(uint32_t& width, uint32_t& height) override;
  void getFrameSizeForContent(uint32_t width, uint32_t height, uint32_t& outWidth, uint32_t& outHeight) override;
  NbCore::String getText() override { return getTitle(); }
  void setText(const NbCore::String& text) override { setTitle(text); }
  NbCore::String getTitle() override { return fTitle; }
  void setTitle(const NbCore::String& title) override;
  NbCore::String getJustification() override { return NbCore::String(); }
  void setJustification(int32_t) override {}
  void setBounds(const NbCore::Rect& bounds) override;
  int32_t handleDraw(CarbonUIEvent& event) override;

  int32_t borderStyle() const { return fBorderStyle; }
  const NbCore::Rect& insets() const { return fInsets; }
  int32_t titleHalf() const { return fTitleHalf; }
  const NbCore::Rect& titleRect() const { return fTitleRect; }
  bool titled() const { return fTitled; }

private:
  void computeMetrics();
  void layoutInnerView();

  int32_t fBorderStyle = kEtched;
  plat::ControlRef fInnerView = nullptr;
  NbCore::Rect fInsets{2, 2, 2, 2};
  int32_t fTitleHalf = 2;
  bool fTitled = false;
  NbCore::Rect fTitleRect{0, 0, 0, 0};
  NbCore::String fTitle;
};

class MacOS_StaticTextWidget : public MacOS_HIViewWidget {
public:
  enum Truncation : int32_t { kNone = 0, kEnd = 2, kMiddle = 3 };

  explicit MacOS_StaticTextWidget(ElementBase* element);
  ~MacOS_StaticTextWidget() override;

  void detachView(bool dispose) override;
  void getPreferredSize(uint32_t& width, uint32_t& height) override;
  void getBounds(NbCore::Rect& out) override;
  int32_t handleDraw(CarbonUIEvent& event) override;
  NbCore::String getText() override { return fText; }
  void setText(const NbCore::String& text) override;
  void setSize(uint32_t width, uint32_t height) override;
  void setBounds(const NbCore::Rect& bounds) override;
  bool isKeyboardFocusable() override { return false; }

  bool isMultiline() const { return fMultiline; }
  bool isScrolling() const { return fScrollView != nullptr; }
  plat::ControlRef scrollView() const { return fScrollView; }
  plat::TXNObject textObject() const { return fTextObject; }
  int32_t truncation() const { return fTruncation; }
  /// Sets the control's text to the element's, fitted to width.
  void fitText(double width);

private:
  /// The whole text into the text view, writable only meanwhile.
  void replaceViewText();

  bool fMultiline = false;
  int32_t fTruncation = kNone;
  NbCore::String fText;
  plat::ControlRef fScrollView = nullptr;
  plat::TXNObject fTextObject = nullptr;
  NbCore::Rect fScrollBounds{0, 0, 0, 0};
  ColorRecord fLastForeground = emptyCache();
  ColorRecord fLastBackground = emptyCache();
};

/// The title side of a titled widget: mode 1 keeps a static text view
/// beside the control, mode 2 lets the widget draw its title itself.
class OS_TitleLayoutManager : public TitleLayoutManager {
public:
  explicit OS_TitleLayoutManager(int32_t mode);
  ~OS_TitleLayoutManager() override;

  void attach(UIWidget* widget, int32_t flags) override;
  void setTitle(const NbCore::String& text) override;
  void requestRedraw() override;
  void applyTitleRect(const NbCore::Rect& rect) override;
  void applyControlRect(const NbCore::Rect& rect) override;

  plat::ControlRef titleView() const { return fTitleView; }

private:
  static plat::OSStatus titleHandler(plat::EventHandlerCallRef call, plat::EventRef event, void* layout);

  int32_t fMode;
  plat::EventHandlerRef fTitleHandler = nullptr;
  MacOS_HIViewWidget* fWidget = nullptr;
  plat::ControlRef fTitleView = nullptr;
  plat::ControlRef fContentView = nullptr;
};

} // namespace Wendlin

#endif
