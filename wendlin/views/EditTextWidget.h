//===- wendlin/views/EditTextWidget.h - Single- and multi-line text fields ===//
//
// MacOS_EditTextWidget is the widget of a script edit text: a text view
// (plat::ctl's, with its plat::txn text object) in a scroll view in one or
// two user panes. The outer pane draws the field's frame (or, borderless,
// its focus ring); a multi-line field that does not scroll puts the scroll
// view in an inner pane that cuts its bar away.
//
// It tells the script while the user types ("onChanging"), when an edit is
// committed ("onChange": on Return, on losing the focus, when another
// control is clicked) and when Return is pressed ("onEnterKey"); Return
// never types a line break. Tab moves the focus and selects the whole
// text of the field it enters; a click places the caret. Command-V, -X
// and -C paste, cut and copy; a password field ("noecho", shown as one
// "*" per character) copies and cuts nothing, so its text never reaches
// the clipboard; getText still reads it.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_VIEWS_EDITTEXTWIDGET_H
#define WENDLIN_VIEWS_EDITTEXTWIDGET_H

#include "platform/txn/PlatTxn.h"
#include "wendlin/drawing/DrawingValues.h"
#include "wendlin/views/HIViewWidget.h"

namespace Wendlin {

class MacOS_EditTextWidget;

/// Applies the script's font and text colour to the whole text.
class MacOS_EditTextWidgetGState : public MacOS_HIViewWidgetGState {
public:
  explicit MacOS_EditTextWidgetGState(MacOS_EditTextWidget* widget);
  void applyControlFont() override;

private:
  MacOS_EditTextWidget* fEdit;
};

class MacOS_EditTextWidget : public MacOS_HIViewWidget {
public:
  /// A field of the element's creation properties ("multiline",
  /// "scrolling", "readonly", "noecho", "enterKeySignalsOnChange",
  /// "borderless").
  explicit MacOS_EditTextWidget(ElementBase* element);
  /// Wraps a host's text view: multi-line, not scrolling, editable,
  /// bordered; nothing is embedded or installed.
  MacOS_EditTextWidget(ElementBase* element, plat::ControlRef textView);
  ~MacOS_EditTextWidget() override;

  // UIWidget and the view base
  void releaseNativeControl() override;
  void attachView(plat::ControlRef view, bool installHandler) override;
  void detachView(bool dispose) override;
  plat::ControlRef getEmbeddingView() override;
  plat::ControlRef getOutermostView() override;
  void getPreferredSize(uint32_t& width, uint32_t& height) override;
  void getWindowBounds(NbCore::Rect& out) override;
  void getBounds(NbCore::Rect& out) override;
  void setBounds(const NbCore::Rect& bounds) override;
  void setFocus(bool take) override;
  NbCore::String getText() override;
  void setText(const NbCore::String& text) override;
  void setJustification(int32_t justification) override;
  void getSelection(int32_t& start, int32_t& end) override;
  void setSelection(int32_t start, int32_t end) override;
  bool isVisible() override;
  void setVisible(bool visible) override;
  void notify(const NbCore::String& eventName, const NbCore::Array& arguments) override;
  bool isKeyboardFocusable() override;
  bool handleInputCharEvent(NativeEvent& event, const KeyState& keys) override;
  int32_t handleTextInputEvent(CarbonUIEvent& event) override;
  int32_t handleKeyboardEvent(CarbonUIEvent& event) override;
  int32_t handleControlEvent(CarbonUIEvent& event) override;
  int32_t handleDraw(CarbonUIEvent& event) override;
  int32_t handleCommandEvent(CarbonUIEvent& event) override;
  int32_t handleTrackingAreaEvent(CarbonUIEvent& event) override;
  void commitPendingEdit() override;

  // Own operations
  /// Completed inline input: passed to the text; "onChanging" when it
  /// changed it. False while the input is still being composed.
  virtual bool handleInputAreaUpdate(CarbonUIEvent& event);
  virtual bool isEditable() const { return fEditable; }
  virtual plat::TXNObject getTextObject() const { return fText; }
  /// Tab with no modifier or Shift alone.
  virtual bool isTabNavigationKey(const KeyState& keys);
  /// Command-V, -X and -C; false for other keys and without Command.
  virtual bool handleCommandKey(const KeyState& keys, CarbonUIEvent& event);
  /// Whether the text changed since the last reset (Command-V always
  /// counts); or-ed into the pending change.
  virtual bool noteTextChange(const KeyState* keys);
  virtual bool isTextChanged();
  virtual void resetChangeCount();
  virtual void updateScrollInfo();
  /// A single-line field with explicit bounds takes its justification.
  virtual void applyJustificationIfNeeded();

  bool isMultiline() const { return fMultiline; }
  bool isScrolling() const { return fScrolling; }
  bool isBordered() const { return fBordered; }
  bool hasNoEcho() const { return fNoEcho; }
  int32_t lastKey() const { return fLastKey; }
  plat::ControlRef containerPane() const { return fPane; }
  plat::ControlRef scrollView() const { return fScrollView; }

  /// Runs work with the text writable, setting a read-only field back
  /// afterwards (also when work throws).
  template <class Work> void withReadOnlyLifted(Work&& work);

private:
  void finishConstruction();
  void createTextViews(bool show);
  void installPaneHandler();
  void detachPane(bool dispose);
  void changeNotification();
  void selectAll();
  void collapseSelection();
  static plat::OSStatus paneHandler(plat::EventHandlerCallRef call, plat::EventRef event, void* widget);
  int32_t handlePaneEvent(plat::EventHandlerCallRef call, plat::EventRef event);

  plat::ControlRef fPane = nullptr;
  plat::ControlRef fInner = nullptr;
  plat::ControlRef fScrollView = nullptr;
  plat::TXNObject fText = nullptr;
  bool fMultiline = false;
  bool fScrolling = false;
  bool fEditable = true;
  bool fNoEcho = false;
  bool fEnterSignalsChange = false;
  bool fBordered = true;
  int32_t fLastKey = 255;
  bool fChangePending = false;
  int32_t fJustification = 0;
  ColorRecord fBackgroundCache;
  ColorRecord fForegroundCache;
  plat::EventHandlerRef fPaneHandler = nullptr;
  bool fClicking = false;
  bool fFirstFocus = true;
};

} // namespace Wendlin

#endif
