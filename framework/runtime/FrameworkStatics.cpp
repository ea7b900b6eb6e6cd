//===- framework/runtime/FrameworkStatics.cpp -----------------------------===//
//
// Registrations made before main.
//
//===----------------------------------------------------------------------===//
#include "framework/runtime/FrameworkStatics.h"

#include <map>
#include <string>
#include <vector>

#include "framework/drawing/CButtonGraphic.h"
#include "framework/runtime/CObjectHeap.h"
#include "framework/runtime/CSymbolTable.h"
#include "framework/runtime/CViewBuilder.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CFramePane.h"
#include "framework/views/CSwitchPane.h"
#include "framework/views/CGroupPane.h"
#include "framework/views/CScalePane.h"
#include "framework/views/CScrollPane.h"
#include "framework/controls/CCustomButton.h"
#include "framework/controls/CCustomScrollbar.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CMenuPopup.h"
#include "framework/controls/CMenuBarPane.h"
#include "framework/controls/CRadioPopup.h"
#include "framework/controls/CSwitchPopup.h"
#include "framework/controls/CToolButton.h"
#include "framework/controls/CScrollBar.h"
#include "framework/controls/CSystemButton.h"
#include "framework/controls/CSystemPane.h"
#include "framework/controls/CStaticImage.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemProgress.h"
#include "framework/controls/CEditNumber.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CAngleSlider.h"
#include "framework/controls/CCustomSlider.h"
#include "framework/controls/CEditPopupSlider.h"
#include "framework/controls/CEditSlider.h"
#include "framework/controls/CPopupSlider.h"
#include "framework/controls/CZoomPane.h"
#include "framework/controls/CZoomPanel.h"
#include "framework/controls/CCellSheet.h"
#include "framework/controls/CComboBox.h"
#include "framework/controls/CListBox.h"
#include "framework/controls/CListSheet.h"
#include "framework/controls/CSheet.h"
#include "framework/windows/CDocumentWindow.h"
#include "framework/windows/CPopup.h"
#include "framework/windows/CToolbar.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/theme/PlatTheme.h"

namespace Tarvo {

// Identifiers ---------------------------------------------------------------------------

uint32_t CNamedID::Intern() const {
  switch (fKind) {
  case Kind::Menu: return CMenuID(fName, fCount, 0).Value();
  case Kind::Item: return CItemID(fName, fCount, 0).Value();
  case Kind::Object: break;
  }
  return CObjID(fName, fCount, 0).Value();
}

void RegisterFrameworkIDs() {
  // clang-format off
  static const CNamedID* const kAll[] = {
      &kMenu_Apple, &kMenu_File, &kMenu_Edit, &kMenu_View, &kMenu_Window, &kMenu_Help,
      &kItem_AppleItems, &kCmnd_About, &kCmnd_Help, &kCmnd_New, &kCmnd_Open, &kCmnd_Close,
      &kCmnd_Save, &kCmnd_SaveAs, &kCmnd_SaveCopyAs, &kCmnd_Revert, &kCmnd_Print,
      &kCmnd_PageSetup, &kCmnd_Quit, &kCmnd_Undo, &kCmnd_Redo, &kCmnd_UndoRedo,
      &kCmnd_StepBackward, &kCmnd_StepForward, &kCmnd_Cut, &kCmnd_Copy, &kCmnd_Paste,
      &kCmnd_Clear, &kCmnd_SelectAll, &kCmnd_SelectNone, &kCmnd_Preferences,
      &kMsg_KeyDown, &kMsg_KeyUp, &kMsg_KeyChar, &kMsg_KeyDeadChar, &kMsg_SysKeyDown,
      &kMsg_SysKeyUp, &kMsg_SysKeyChar, &kMsg_SysKeyDeadChar, &kMsg_MouseDown, &kMsg_MouseUp,
      &kMsg_MouseMoved, &kID_PrimaryButton, &kID_ContextButton, &kID_TertiaryButton,
      &kID_BackwardButton, &kID_ForwardButton, &kMsg_WindowMove, &kMsg_WindowResize,
      &kMsg_PopupClosed, &kMsg_DisposePane, &kMsg_SizeBoxBegin, &kMsg_SizeBoxEnd,
      &kID_CloseBox, &kID_SizeBox, &kID_ScrollerXBar, &kID_ScrollerYBar, &kID_ScrollerSizeBox,
      &kAlert_OK, &kAlert_Cancel, &kAlert_Other, &kAlert_Other2, &kAlert_PromptEdit,
      &kAlert_DoNotShowAgain, &kID_DefaultOK, &kID_DefaultCancel, &kID_EditSliderEdit,
      &kID_EditSliderSlider, &kID_SliderPopupSlider, &kID_EditPopupSliderEdit,
      &kID_EditPopupSliderPopup, &kID_PopupSliderPopup, &kZoomPanel_IncButton,
      &kZoomPanel_DecButton, &kZoomCombo_Zoom, &kZoomCombo_Progress, &kTool_DefaultSet,
      &kID_TabPane, &kID_TabStack, &kID_TabDock, &kID_BroadcasterDisposed, &kID_SheetEditField,
  };
  // clang-format on
  for (const CNamedID* id : kAll)
    id->ID();
  // Private to the combo box.
  for (const char* name : {"Tarvo/ComboBox/Edit", "Tarvo/ComboBox/Popdown",
                           "Tarvo/ComboPopdown/Scroller", "Tarvo/ComboPopdown/Sheet"})
    CObjID{name};
}

// View builders ------------------------------------------------------------------------------

namespace {

CSymbolTable<CViewBuilderBase*>& Builders() {
  static CSymbolTable<CViewBuilderBase*> table(CViewBuilderBase::kBuckets);
  return table;
}

} // namespace

CViewBuilderBase::CViewBuilderBase(const char* className, EFamily family)
    : fName(className), fFamily(family) {
  Builders().Add(className, this, true);
}

CViewBuilderBase::~CViewBuilderBase() {
  if (GetBuilder(fName) == this)
    Builders().Add(fName, nullptr, true);
}

CViewBuilderBase* CViewBuilderBase::GetBuilder(const char* name) {
  CViewBuilderBase* builder = nullptr;
  Builders().Find(name, builder);
  return builder;
}

void CViewBuilderBase::SetBuilderGlobals(CExpressView& view) {
  std::vector<CViewBuilderBase*> all;
  Builders().Enumerate(
      [](const char*, unsigned long, CViewBuilderBase* const& builder, void* data) {
        if (builder != nullptr)
          static_cast<std::vector<CViewBuilderBase*>*>(data)->push_back(builder);
        return true;
      },
      &all);
  for (CViewBuilderBase* builder : all)
    builder->SetGlobals(view);
}

// Diagnostics ---------------------------------------------------------------------------

CMemoryTracker::CMemoryTracker() { DebugLog(); }

CDebugLog& DebugLog() {
  static CDebugLog log;
  return log;
}

CMemoryTracker& MemoryTracker() {
  static CMemoryTracker tracker;
  return tracker;
}

// Themed buttons -----------------------------------------------------------------------------

EButtonState MakeButtonState(bool enabled, bool active, bool a, bool b) {
  if (enabled) {
    if (!active)
      return kButtonInactive;
    if (a)
      return kButtonPressed;
    return b ? kButtonRollover : kButtonNormal;
  }
  return active ? kButtonDisabled : kButtonDisabledInactive;
}

namespace {
ThemeMargins ButtonMargins(unsigned short kind, const ThemeButtonDrawInfo& info, bool outset) {
  int16_t out[4], in[4];
  if (!plat::GetThemeButtonMargins(kind, info.state, info.value, out, in))
    return {};
  const int16_t* m = outset ? out : in;
  return {m[0], m[1], m[2], m[3]};
}
} // namespace

ThemeMargins ThemeButtonOutset(unsigned short kind, const ThemeButtonDrawInfo& info) {
  return ButtonMargins(kind, info, true);
}
ThemeMargins ThemeButtonInset(unsigned short kind, const ThemeButtonDrawInfo& info) {
  return ButtonMargins(kind, info, false);
}

// The registrations -----------------------------------------------------------------------

namespace {

struct FrameworkStatics {
  FrameworkStatics() {
    debugLog = &DebugLog();
    tracker = &MemoryTracker();
    heap = &ObjectHeap();
    RegisterFrameworkIDs();
    CButtonGraphic::RegisterStyle(gButtonGraphic, CButtonGraphic::Make);
    CButtonGraphic::RegisterStyle(gBevelButtonGraphic, CBevelButtonGraphic::Make);
    CButtonGraphic::RegisterStyle(gToolButtonGraphic, CToolButtonGraphic::Make);
    CButtonGraphic::RegisterStyle(gDisclosureButtonGraphic, CDisclosureButtonGraphic::Make);
    CButtonGraphic::RegisterStyle(gEmptyButtonGraphic, CEmptyButtonGraphic::Make);
  }
  ~FrameworkStatics() {
    for (const char* style : {gButtonGraphic, gBevelButtonGraphic, gToolButtonGraphic,
                              gDisclosureButtonGraphic, gEmptyButtonGraphic})
      CButtonGraphic::UnregisterStyle(style);
  }

  CDebugLog* debugLog;
  CMemoryTracker* tracker;
  CObjectHeap* heap;
};

const FrameworkStatics gStatics;
CDebugLog* const gDebugLogAgain = &DebugLog();

using Family = CViewBuilderBase::EFamily;

// One builder per framework view class, registered under its class name.
struct Builders_ {
  Builders_() {
    // clang-format off
    static const char* const kPanes[] = {
        "CTabPane",
        "CTabbedPane", "CTabbedFrame",
        "CTabEnclosurePane", "CHorizontalSizeBar", "CVerticalSizeBar",
        "CSizeBar"};
    // clang-format on
    // The view classes that exist register their own builders; the rest
    // hold their names with placeholders (STAND-IN until each class is
    // written) that build nothing.
    CView::GetBuilder();
    CContext::GetBuilder();
    CPane::GetBuilder();
    CFramePane::GetBuilder();
    CFrameInsert::GetBuilder();
    CSwitchPane::GetBuilder();
    CScrollPane::GetBuilder();
    CScroller::GetBuilder();
    CScalePane::GetBuilder();
    CGroupPane::GetBuilder();
    CGridPane::GetBuilder();
    CCasePane::GetBuilder();
    CSystemPane::GetBuilder();
    CSystemControl::GetBuilder();
    CSystemButton::GetBuilder();
    CPushButton::GetBuilder();
    CCheckButton::GetBuilder();
    CRadioButton::GetBuilder();
    CScrollBar::GetBuilder();
    CSizeBox::GetBuilder();
    CCustomButton::GetBuilder();
    CCustomScrollbar::GetBuilder();
    CButton::GetBuilder();
    CIconButton::GetBuilder();
    CIconButtonDropDown::GetBuilder();
    CMenuPopup::GetBuilder();
    CFlyoutPopup::GetBuilder();
    CMenuBarPane::GetBuilder();
    CRadioPopup::GetBuilder();
    CSwitchPopup::GetBuilder();
    CToolGrid::GetBuilder();
    CToolButton::GetBuilder();
    CStaticText::GetBuilder();
    CStaticImage::GetBuilder();
    CProgressBar::GetBuilder();
    CSystemProgress::GetBuilder();
    CEditString::GetBuilder();
    CEditNumber::GetBuilder();
    CCustomSlider::GetBuilder();
    CTovikSlider::GetBuilder();
    CEditSlider::GetBuilder();
    CEditPopupSlider::GetBuilder();
    CPopupSlider::GetBuilder();
    CAngleSlider::GetBuilder();
    CZoomPane::GetBuilder();
    CZoomPanel::GetBuilder();
    CZoomProgressCombo::GetBuilder();
    CSheet::GetBuilder();
    CCellSheet::GetBuilder();
    CListSheet::GetBuilder();
    CListBox::GetBuilder();
    CComboBox::GetBuilder();
    CWindow::GetBuilder();
    CDocumentWindow::GetBuilder();
    CAlert::GetBuilder();
    CDialog::GetBuilder();
    CFloater::GetBuilder();
    CToolbar::GetBuilder();
    CPopup::GetBuilder();
    for (const char* name : kPanes)
      builders.push_back(new CViewBuilderBase(name, Family::kPaneBuilder));
  }
  ~Builders_() {
    for (auto it = builders.rbegin(); it != builders.rend(); ++it)
      delete *it;
  }
  std::vector<CViewBuilderBase*> builders;
};

const Builders_ gBuilders;

} // namespace

void LinkFrameworkStatics() {
  static volatile const void* keep[] = {&gStatics, &gBuilders, &gDebugLogAgain};
  (void)keep;
}

} // namespace Tarvo
