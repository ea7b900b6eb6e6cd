//===- framework/builders/YvoRegisterClasses.cpp - Class builders --===//
#include "framework/layout/YvoRegisterClasses.h"

#include "framework/controls/CAngleSlider.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CCellSheet.h"
#include "framework/controls/CComboBox.h"
#include "framework/controls/CCustomButton.h"
#include "framework/controls/CCustomScrollbar.h"
#include "framework/controls/CCustomSlider.h"
#include "framework/controls/CEditNumber.h"
#include "framework/controls/CEditPopupSlider.h"
#include "framework/controls/CEditSlider.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CGroupPane.h"
#include "framework/controls/CListBox.h"
#include "framework/controls/CListSheet.h"
#include "framework/controls/CMenuBarPane.h"
#include "framework/controls/CMenuPopup.h"
#include "framework/controls/CPopupSlider.h"
#include "framework/controls/CRadioPopup.h"
#include "framework/controls/CScalePane.h"
#include "framework/controls/CScrollBar.h"
#include "framework/controls/CScrollPane.h"
#include "framework/controls/CSheet.h"
#include "framework/controls/CStaticImage.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSwitchPopup.h"
#include "framework/controls/CSystemButton.h"
#include "framework/controls/CSystemPane.h"
#include "framework/controls/CSystemProgress.h"
#include "framework/controls/CToolButton.h"
#include "framework/controls/CZoomPane.h"
#include "framework/controls/CZoomPanel.h"
#include "framework/docking/CSizeBar.h"
#include "framework/docking/CTabEnclosurePane.h"
#include "framework/docking/CTabPane.h"
#include "framework/docking/CTabbedFrame.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CFramePane.h"
#include "framework/views/CSwitchPane.h"
#include "framework/windows/CDocumentWindow.h"
#include "framework/windows/CPopup.h"
#include "framework/windows/CToolbar.h"
#include "framework/windows/CWindow.h"

namespace Tarvo {

// Calls GetBuilder on one class after another and drops what comes back, so a call counts here for
// what it does inside and not for its result. The initializer of gRegistered runs the whole list
// during this file's dynamic initialization: the comma expression drops the void call and yields
// true. C++ leaves the order against initializers in other translation units open, so nothing
// reached from here may depend on one of them having run. The function has external linkage too,
// so a later direct call goes through the list again.
void YvoRegisterClasses() {
  // No line hands a value to the next and none is conditional, so adding a class takes one more
  // call here and the header that declares it.
  CView::GetBuilder();
  CContext::GetBuilder();
  CWindow::GetBuilder();
  CDocumentWindow::GetBuilder();
  CFloater::GetBuilder();
  CToolbar::GetBuilder();
  CPopup::GetBuilder();
  CDialog::GetBuilder();
  CAlert::GetBuilder();
  CPane::GetBuilder();
  CSystemPane::GetBuilder();
  CScroller::GetBuilder();
  CScrollPane::GetBuilder();
  CScalePane::GetBuilder();
  CGridPane::GetBuilder();
  CSheet::GetBuilder();
  CCellSheet::GetBuilder();
  CListSheet::GetBuilder();
  CZoomPane::GetBuilder();
  CTovikSlider::GetBuilder();
  // From here to CZoomProgressCombo the calls run in alphabetical order, which makes a missing or
  // doubled class easy to spot; keep a new control in its place in that run.
  CAngleSlider::GetBuilder();
  CButton::GetBuilder();
  CCasePane::GetBuilder();
  CCheckButton::GetBuilder();
  CComboBox::GetBuilder();
  CCustomButton::GetBuilder();
  CCustomScrollbar::GetBuilder();
  CCustomSlider::GetBuilder();
  CEditNumber::GetBuilder();
  CEditPopupSlider::GetBuilder();
  CEditSlider::GetBuilder();
  CEditString::GetBuilder();
  CFlyoutPopup::GetBuilder();
  CFrameInsert::GetBuilder();
  CFramePane::GetBuilder();
  CGroupPane::GetBuilder();
  CIconButton::GetBuilder();
  CIconButtonDropDown::GetBuilder();
  CListBox::GetBuilder();
  CMenuBarPane::GetBuilder();
  CMenuPopup::GetBuilder();
  CPopupSlider::GetBuilder();
  CProgressBar::GetBuilder();
  CPushButton::GetBuilder();
  CRadioButton::GetBuilder();
  CRadioPopup::GetBuilder();
  CScrollBar::GetBuilder();
  CSizeBox::GetBuilder();
  CStaticImage::GetBuilder();
  CStaticText::GetBuilder();
  CSwitchPane::GetBuilder();
  CSwitchPopup::GetBuilder();
  CSystemButton::GetBuilder();
  CSystemControl::GetBuilder();
  CSystemProgress::GetBuilder();
  CZoomPanel::GetBuilder();
  CZoomProgressCombo::GetBuilder();
  // The tool, size bar and tab classes stand outside the alphabetical run, so look through this
  // tail and the head of the list as well before adding a class that may already be there.
  CToolGrid::GetBuilder();
  CToolButton::GetBuilder();
  CSizeBar::GetBuilder();
  CHorizontalSizeBar::GetBuilder();
  CVerticalSizeBar::GetBuilder();
  CTabbedPane::GetBuilder();
  CTabbedFrame::GetBuilder();
  CTabEnclosurePane::GetBuilder();
  CTabPane::GetBuilder();
}

namespace {
// Before main, as the builders of a linked program always were.
const bool gRegistered = (YvoRegisterClasses(), true);
} // namespace

} // namespace Tarvo
