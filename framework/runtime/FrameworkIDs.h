//===- framework/runtime/FrameworkIDs.h -----------------------------------===//
//
// The framework's named identifiers.
//
// The framework's vocabulary: the identifiers of its menus, commands,
// messages, mouse buttons, alert buttons and standard sub-views. Each
// constant is a name; FrameworkStatics.cpp interns them all, in the order
// of this file, before main runs, and a constant used earlier by another
// static initialiser interns its own name on first use. Numbers depend on
// that order, differ between builds and are never stored: code compares
// identifiers with these constants.
//
// A constant converts to the identifier of its kind (CObjID, CMenuID or
// CItemID). The tab identifiers reserve 100 consecutive numbers each;
// CObjID(name, 100, offset) picks one of them.
//
// Interning is not locked: after the static initialisers, use these on the
// main thread (only the first use of a name writes to the table).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_FRAMEWORKIDS_H
#define FRAMEWORK_RUNTIME_FRAMEWORKIDS_H

#include <atomic>
#include <cstdint>

#include "framework/runtime/CObjID.h"

namespace Tarvo {

/// A named identifier that interns its name (with count numbers) on first
/// use and keeps the number.
class CNamedID {
public:
  enum class Kind : uint8_t { Object, Menu, Item };

  explicit constexpr CNamedID(const char* name, Kind kind = Kind::Object, uint32_t count = 1)
      : fName(name), fKind(kind), fCount(count) {}
  CNamedID(const CNamedID&) = delete;
  CNamedID& operator=(const CNamedID&) = delete;

  CObjID ID() const { return CObjID(Value()); }
  operator CObjID() const { return ID(); }
  const char* Name() const { return fName; }
  uint32_t Count() const { return fCount; }

protected:
  uint32_t Value() const {
    uint32_t v = fValue.load(std::memory_order_acquire);
    if (v == 0) {
      v = Intern();
      fValue.store(v, std::memory_order_release);
    }
    return v;
  }

private:
  uint32_t Intern() const;

  const char* fName;
  Kind fKind;
  uint32_t fCount;
  mutable std::atomic<uint32_t> fValue{0};
};

class CNamedMenuID : public CNamedID {
public:
  explicit constexpr CNamedMenuID(const char* name) : CNamedID(name, Kind::Menu) {}
  CMenuID ID() const { return CMenuID(Value()); }
  operator CMenuID() const { return ID(); }
};

class CNamedItemID : public CNamedID {
public:
  explicit constexpr CNamedItemID(const char* name) : CNamedID(name, Kind::Item) {}
  CItemID ID() const { return CItemID(Value()); }
  operator CItemID() const { return ID(); }
};

// Null identifiers
inline constexpr CObjID kID_NULL{};
inline constexpr CObjID kMsg_NULL{};
inline constexpr CItemID kItem_NULL{};
inline constexpr CItemID kCmnd_NULL{};
inline constexpr CMenuID kMenu_NULL{};

// Menus
inline constinit const CNamedMenuID kMenu_Apple{"tarvo/menu/apple"};
inline constinit const CNamedMenuID kMenu_File{"tarvo/menu/file"};
inline constinit const CNamedMenuID kMenu_Edit{"tarvo/menu/edit"};
inline constinit const CNamedMenuID kMenu_View{"tarvo/menu/view"};
inline constinit const CNamedMenuID kMenu_Window{"tarvo/menu/window"};
inline constinit const CNamedMenuID kMenu_Help{"tarvo/menu/help"};

// Menu items and commands
inline constinit const CNamedItemID kItem_AppleItems{"tarvo/item/appleItems"};
inline constinit const CNamedItemID kCmnd_About{"tarvo/command/about"};
inline constinit const CNamedItemID kCmnd_Help{"tarvo/command/help"};
inline constinit const CNamedItemID kCmnd_New{"tarvo/command/new"};
inline constinit const CNamedItemID kCmnd_Open{"tarvo/command/open"};
inline constinit const CNamedItemID kCmnd_Close{"tarvo/command/close"};
inline constinit const CNamedItemID kCmnd_Save{"tarvo/command/save"};
inline constinit const CNamedItemID kCmnd_SaveAs{"tarvo/command/saveAs"};
inline constinit const CNamedItemID kCmnd_SaveCopyAs{"tarvo/command/saveCopyAs"};
inline constinit const CNamedItemID kCmnd_Revert{"tarvo/command/revert"};
inline constinit const CNamedItemID kCmnd_Print{"tarvo/command/print"};
inline constinit const CNamedItemID kCmnd_PageSetup{"tarvo/command/pageSetup"};
inline constinit const CNamedItemID kCmnd_Quit{"tarvo/command/quit"};
inline constinit const CNamedItemID kCmnd_Undo{"tarvo/command/undo"};
inline constinit const CNamedItemID kCmnd_Redo{"tarvo/command/redo"};
inline constinit const CNamedItemID kCmnd_UndoRedo{"tarvo/command/undoRedo"};
inline constinit const CNamedItemID kCmnd_StepBackward{"tarvo/command/stepBackward"};
inline constinit const CNamedItemID kCmnd_StepForward{"tarvo/command/stepForward"};
inline constinit const CNamedItemID kCmnd_Cut{"tarvo/command/cut"};
inline constinit const CNamedItemID kCmnd_Copy{"tarvo/command/copy"};
inline constinit const CNamedItemID kCmnd_Paste{"tarvo/command/paste"};
inline constinit const CNamedItemID kCmnd_Clear{"tarvo/command/clear"};
inline constinit const CNamedItemID kCmnd_SelectAll{"tarvo/command/selectAll"};
inline constinit const CNamedItemID kCmnd_SelectNone{"tarvo/command/selectNone"};
inline constinit const CNamedItemID kCmnd_Preferences{"tarvo/command/preferences"};

// Keyboard messages
inline constinit const CNamedID kMsg_KeyDown{"Tarvo/Message/KeyDown"};
inline constinit const CNamedID kMsg_KeyUp{"Tarvo/Message/KeyUp"};
inline constinit const CNamedID kMsg_KeyChar{"Tarvo/Message/KeyChar"};
inline constinit const CNamedID kMsg_KeyDeadChar{"Tarvo/Message/KeyDeadChar"};
inline constinit const CNamedID kMsg_SysKeyDown{"Tarvo/Message/SysKeyDown"};
inline constinit const CNamedID kMsg_SysKeyUp{"Tarvo/Message/SysKeyUp"};
inline constinit const CNamedID kMsg_SysKeyChar{"Tarvo/Message/SysKeyChar"};
inline constinit const CNamedID kMsg_SysKeyDeadChar{"Tarvo/Message/SysKeyDeadChar"};

// Mouse messages and buttons
inline constinit const CNamedID kMsg_MouseDown{"Tarvo/Message/MouseDown"};
inline constinit const CNamedID kMsg_MouseUp{"Tarvo/Message/MouseUp"};
inline constinit const CNamedID kMsg_MouseMoved{"Tarvo/Message/MouseMoved"};
inline constinit const CNamedID kID_PrimaryButton{"Tarvo/MouseButton/Primary"};
inline constinit const CNamedID kID_ContextButton{"Tarvo/MouseButton/Context"};
inline constinit const CNamedID kID_TertiaryButton{"Tarvo/MouseButton/Tertiary"};
inline constinit const CNamedID kID_BackwardButton{"Tarvo/MouseButton/Backward"};
inline constinit const CNamedID kID_ForwardButton{"Tarvo/MouseButton/Forward"};

// Windows, pop-ups and panes
inline constinit const CNamedID kMsg_WindowMove{"Tarvo/Message/WindowMove"};
inline constinit const CNamedID kMsg_WindowResize{"Tarvo/Message/WindowResize"};
inline constinit const CNamedID kMsg_PopupClosed{"Tarvo/Message/PopupClosed"};
inline constinit const CNamedID kMsg_DisposePane{"Tarvo/Message/DisposePane"};
inline constinit const CNamedID kMsg_SizeBoxBegin{"tarvo/message/sizeBoxBegin"};
inline constinit const CNamedID kMsg_SizeBoxEnd{"tarvo/message/sizeBoxEnd"};
inline constinit const CNamedID kID_CloseBox{"Tarvo/Window/CloseBox"};
inline constinit const CNamedID kID_SizeBox{"Tarvo/Window/SizeBox"};
inline constinit const CNamedID kID_ScrollerXBar{"Tarvo/Scroller/HorizontalBar"};
inline constinit const CNamedID kID_ScrollerYBar{"Tarvo/Scroller/VerticalBar"};
inline constinit const CNamedID kID_ScrollerSizeBox{"Tarvo/Scroller/SizeBox"};

// Alert buttons
inline constinit const CNamedID kAlert_OK{"Tarvo/Alert/Ok"};
inline constinit const CNamedID kAlert_Cancel{"Tarvo/Alert/Cancel"};
inline constinit const CNamedID kAlert_Other{"Tarvo/Alert/Other"};
inline constinit const CNamedID kAlert_Other2{"Tarvo/Alert/Other2"};
inline constinit const CNamedID kAlert_PromptEdit{"Tarvo/Alert/Prompt"};
inline constinit const CNamedID kAlert_DoNotShowAgain{"Tarvo/Alert/DNSA"};
// Other names of the same buttons.
inline constexpr const CNamedID& kAlert_Yes = kAlert_OK;
inline constexpr const CNamedID& kAlert_Retry = kAlert_OK;
inline constexpr const CNamedID& kAlert_Save = kAlert_OK;
inline constexpr const CNamedID& kAlert_Apply = kAlert_OK;
inline constexpr const CNamedID& kAlert_Abort = kAlert_Cancel;
inline constexpr const CNamedID& kAlert_No = kAlert_Other;
inline constexpr const CNamedID& kAlert_Ignore = kAlert_Other;
inline constexpr const CNamedID& kAlert_DontSave = kAlert_Other;
inline constexpr const CNamedID& kAlert_DontApply = kAlert_Other;
inline constexpr const CNamedID& kAlert_All = kAlert_Other2;

// Standard sub-views of dialogs and compound controls
inline constinit const CNamedID kID_DefaultOK{"tarvo/default/ok"};
inline constinit const CNamedID kID_DefaultCancel{"tarvo/default/cancel"};
inline constinit const CNamedID kID_EditSliderEdit{"tarvo/editSlider/edit"};
inline constinit const CNamedID kID_EditSliderSlider{"tarvo/editSlider/slider"};
inline constinit const CNamedID kID_SliderPopupSlider{"tarvo/sliderPopup/slider"};
inline constinit const CNamedID kID_EditPopupSliderEdit{"tarvo/editPopupSlider/edit"};
inline constinit const CNamedID kID_EditPopupSliderPopup{"tarvo/editPopupSlider/popup"};
inline constinit const CNamedID kID_PopupSliderPopup{"tarvo/popupSlider/popup"};
inline constinit const CNamedID kZoomPanel_IncButton{"Tarvo/ZoomPanel/IncButton"};
inline constinit const CNamedID kZoomPanel_DecButton{"Tarvo/ZoomPanel/DecButton"};
inline constinit const CNamedID kZoomCombo_Zoom{"Tarvo/ZoomProgressCombo/Zoom"};
inline constinit const CNamedID kZoomCombo_Progress{"Tarvo/ZoomProgressCombo/Progress"};
inline constinit const CNamedID kTool_DefaultSet{"tarvo/tool/set/default"};
inline constinit const CNamedID kID_TabPane{"tarvo/tab/pane", CNamedID::Kind::Object, 100};
inline constinit const CNamedID kID_TabStack{"tarvo/tab/stack", CNamedID::Kind::Object, 100};
inline constinit const CNamedID kID_TabDock{"tarvo/tab/dock", CNamedID::Kind::Object, 100};

// Broadcasts and sheets
inline constinit const CNamedID kID_BroadcasterDisposed{"Tarvo/Broadcaster/Disposed"};
inline constinit const CNamedID kID_SheetEditField{"Tarvo/Sheet/EditField"};

/// Interns every constant above in the order of this file (done by a
/// static initialiser before main; later calls change nothing).
void RegisterFrameworkIDs();

} // namespace Tarvo

#endif
