//===- framework/runtime/FrameworkStatics.cpp -----------------------------===//
//
// Registrations made before main.
//
//===----------------------------------------------------------------------===//
#include "framework/runtime/FrameworkStatics.h"

#include <vector>

#include "framework/runtime/CObjectHeap.h"
#include "framework/runtime/CSymbolTable.h"
#include "framework/runtime/CViewBuilder.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/theme/PlatTheme.h"

namespace Tarvo {

// Identifiers ---------------------------------------------------------------------------

uint32_t CNamedID::Intern() const {
  // Object leaves the switch instead of returning, so the last return serves it and also any kind
  // value that matches no case.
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

// A function's own static rather than a global: builders that are themselves static objects may be
// constructed in other source files first, and the first call makes the table whatever the order.
CSymbolTable<CViewBuilderBase*>& Builders() {
  static CSymbolTable<CViewBuilderBase*> table(CViewBuilderBase::kBuckets);
  return table;
}

} // namespace

CViewBuilderBase::CViewBuilderBase(const char* className, EFamily family)
    : fName(className), fFamily(family) {
  // The table holds a bare pointer and does not own the builder, which is why the destructor has
  // to take it out again.
  Builders().Add(className, this, true);
}

// The table was finished inside this builder's constructor, so for a static builder it is
// destroyed later and can still be reached here.
CViewBuilderBase::~CViewBuilderBase() {
  // Only the builder now found under the name clears the entry. If a second builder has taken the
  // same name, the first one's destruction leaves the second registered. The entry stays with a
  // null pointer in it, so whoever reads the table must expect null.
  if (GetBuilder(fName) == this)
    Builders().Add(fName, nullptr, true);
}

CViewBuilderBase* CViewBuilderBase::GetBuilder(const char* name) {
  CViewBuilderBase* builder = nullptr;
  // The result of Find is not looked at: a name without an entry shows as the null set above, the
  // same answer as for a builder that has gone.
  Builders().Find(name, builder);
  return builder;
}

// Works in two passes: the builders are gathered first and called once the enumeration has ended,
// so a SetGlobals that registers or drops a builder does not change the table during the walk. The
// gathered pointers must stay valid until the loop ends.
void CViewBuilderBase::SetBuilderGlobals(CExpressView& view) {
  std::vector<CViewBuilderBase*> all;
  Builders().Enumerate(
      [](const char*, unsigned long, CViewBuilderBase* const& builder, void* data) {
        // Skips the entries that a destroyed builder left behind.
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

// The tracker's constructor calls DebugLog, so even when the tracker is asked for first, the log
// is finished before it and outlives it at exit.
CMemoryTracker& MemoryTracker() {
  static CMemoryTracker tracker;
  return tracker;
}

// Themed buttons -----------------------------------------------------------------------------

EButtonState MakeButtonState(bool enabled, bool active, bool a, bool b) {
  // The order of the tests sets the precedence. With enabled, active, a and b all true the answer
  // is kButtonPressed, as a is tested before b; with active false it is kButtonInactive whatever a
  // and b say.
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
  // Both sets of margins come from the one call. When it fails the arrays are not read, as nothing
  // has set them, and the empty braces give four zeros.
  if (!plat::GetThemeButtonMargins(kind, info.state, info.value, out, in))
    return {};
  const int16_t* m = outset ? out : in;
  // The elements must stay in the order left, top, right, bottom, since they fill the members of
  // ThemeMargins by position.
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
  // The order of these statements, not that of the members, decides the order of creation and so
  // of destruction at exit. A singleton that another static initialiser has already asked for
  // keeps its earlier place.
  FrameworkStatics() {
    debugLog = &DebugLog();
    tracker = &MemoryTracker();
    heap = &ObjectHeap();
    RegisterFrameworkIDs();
  }

  // Addresses only: the objects belong to the functions that return them, and nothing is freed
  // through these.
  CDebugLog* debugLog;
  CMemoryTracker* tracker;
  CObjectHeap* heap;
};

// Defining this object is what runs the constructor above during static initialisation. The
// pointer after it is initialised second, within the same source file, and so receives the log
// that already exists.
const FrameworkStatics gStatics;
CDebugLog* const gDebugLogAgain = &DebugLog();

} // namespace

void LinkFrameworkStatics() {
  // Taking the address of YvoRegisterClasses makes the linker bring in its definition without
  // calling it here.
  static volatile const void* keep[] = {&gStatics, &gDebugLogAgain,
                                        reinterpret_cast<const void*>(&YvoRegisterClasses)};
  (void)keep;
}

} // namespace Tarvo
