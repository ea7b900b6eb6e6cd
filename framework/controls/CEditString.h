//===- framework/controls/CEditString.h - The text field -------------------===//
//
// CEditString is the framework's one text entry control: a pane hosting a
// text object of the platform's text engine (plat::txn) and keeping it in
// step with the pane's frame, visibility, font, colour, activation and
// keyboard focus, and with its own size when the field grows with its text.
//
// Keys reach a field only through its event handler on the window's event
// target (raw keys, text input and mouse-down); every field of a window sees
// them and the one that is editing answers. The key filters decide which
// keys go to the engine and which are passed on to the window. The field
// reports to its owner with plain value messages under its own identifier:
// kind 1 when editing begins, 2 after each change by the user, 4 when the
// text is committed (Return, Enter, losing the focus); a field without an
// identifier reports nothing.
//
// Copy and Cut do nothing in a password field, so that its text never
// reaches the clipboard. Undo answers from the engine's undo stack.
//
// A multi-line field that can scroll keeps a system scroll bar along the
// right of its text area as a child view: the text leaves the bar's room,
// the bar follows the text's scroll position after every edit, move and
// resize, and moving the bar scrolls the text.
//
// The field owns its text object and its handler and removes both in
// DestructPane; the validate callback's data is not owned.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CEDITSTRING_H
#define FRAMEWORK_CONTROLS_CEDITSTRING_H

#include "framework/drawing/CFont.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CFlags.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CProcess.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CPane.h"
#include "platform/txn/PlatTxn.h"

namespace Tarvo {

class CContext;
class CScrollBar;

/// Which corner or side of a growing field stays where it is.
enum EPos : int32_t {
  kPos_TopLeft = 0,
  kPos_TopMiddle = 1,
  kPos_TopRight = 2,
  kPos_MiddleLeft = 3,
  kPos_Center = 4,
  kPos_MiddleRight = 5,
  kPos_BottomLeft = 6,
  kPos_BottomMiddle = 7,
  kPos_BottomRight = 8
};

// Text options (layout and constructors).
enum : unsigned long {
  kEdit_NoOptions = 0,
  kEdit_MultiLine = 1,
  kEdit_AutoGrow = 2,
  kEdit_NoFrame = 4,
  kEdit_ReadOnly = 8,
  kEdit_Password = 16,
  kEdit_CanScroll = 32,
  kEdit_ReturnIsEnter = 64,
  kEdit_IgnoreFKeys = 128
};

class CEditString : public CPane {
public:
  // Edit flags: options and run-time state.
  enum : uint32_t {
    kEditing = 0x1,
    kMultiLine = 0x2,
    kAutoGrow = 0x4,
    kFramed = 0x8,
    kReadOnly = 0x10,
    kPassword = 0x20,
    kCanScroll = 0x40,
    kReturnIsEnter = 0x80,
    kIgnoreFKeys = 0x100,
    kIgnoreTab = 0x200,
    kIgnoreEnter = 0x400,
    kIgnoreReturn = 0x800,
    kIgnoreEscape = 0x1000,
    kIgnoreXArrows = 0x2000,
    kIgnoreYArrows = 0x4000,
    kIgnoreInvalid = 0x8000,
    kChangesMuted = 0x10000,
    kCommitting = 0x20000,
    kGrowing = 0x40000
  };

  using ValidateProc = bool (*)(CEditString& field, void* data, bool live);

  CEditString(CView& parent, const CRectL& frame, const CRectL& whiteSpace,
              CFlags<unsigned long> viewOptions, CFlags<unsigned long> binding, CObjID id,
              CFlags<unsigned long> textOptions, const CFont& font, EPos growAnchor,
              long minGrowWidth, long maxGrowWidth, long minGrowLines, long maxGrowLines,
              ETextAlign align, long maxCharacters);
  /// Grows from the top-left, 3 to 128 pixels wide, 1 to 3 lines.
  CEditString(CView& parent, const CRectL& frame, const CRectL& whiteSpace,
              CFlags<unsigned long> viewOptions, CFlags<unsigned long> binding, CObjID id,
              CFlags<unsigned long> textOptions, const CFont& font, ETextAlign align,
              long maxCharacters);
  /// As the previous one, with the grow values from the description.
  CEditString(CView& parent, CExpressView& layout, const CRectL& frame, const CRectL& whiteSpace,
              CFlags<unsigned long> viewOptions, CFlags<unsigned long> binding, CObjID id,
              CFlags<unsigned long> textOptions, const CFont& font, ETextAlign align,
              long maxCharacters);
  /// The builder's constructor: every property from the description.
  CEditString(CView& parent, CExpressView& layout);
  ~CEditString() override;

  static CViewBuilderBase* GetBuilder();

  // Sizing helpers (also for sheets, combo boxes and sliders)
  static int32_t CalcDefaultWidth(CExpressView& layout, CContext& context, const CFont& font,
                                  const CFontMetrics& metrics, const CRectL& frameInsets,
                                  const CRectL& whiteSpace);
  static int32_t CalcDefaultHeight(CExpressView& layout, const CFontMetrics& metrics,
                                   const CRectL& frameInsets, const CRectL& whiteSpace);
  static CRectL DefaultFrameSize();
  static CRectL DefaultWhiteSpace() { return CRectL(1, 1, 1, 2); }
  static int32_t DefaultWidth(bool framed);
  static int32_t DefaultHeight(const CFontMetrics& metrics, long lines, bool framed);

  // CView and CPane
  void AdjustView(const CRectL& delta) override;
  CPointL GetMinSize() const override;
  CPointL GetDefaultSize() const override;
  const CBrush& GetEraser(CPointL* alignment) const override;
  /// A framed field wears the focus ring while it holds the keyboard focus,
  /// whatever its view options say; a frameless one (the in-place editors
  /// of lists and sheets) only when its options ask for it.
  bool HasTargetRing() const override;
  void Draw(const CRegion& region) override;
  void SetCursor(const CMouseState& state) override;
  void Click(const CMouseClick& click) override;
  bool MultiClick(const CMouseClick& click, uint32_t count) override;
  bool HandleKeyboard(const CKeyboardMessage& message) override;
  /// While the button stays down after a click the selection follows the
  /// mouse.
  bool TrackChange(CViewTracker& tracker, bool moved, bool modifiersChanged) override;

  // The field's own operations, in slot order
  virtual bool IsEditable() const { return fEditFlags & kEditing; }
  virtual void SetEditable(bool on);
  virtual void SetFont(const CFont& font) { fFont = font; }
  virtual CString GetString() const;
  virtual void SetString(const CString& text, bool localize, bool redrawNow);
  virtual unsigned long StringLength() const { return GetString().Count(); }
  virtual bool CanFitMoreCharacters();
  virtual bool HasSelection() const { return !plat::TXNIsSelectionEmpty(fObject); }
  virtual void GetSelection(long& start, long& end) const;
  virtual void SetSelection(long start, long end);
  virtual void SelectAll() { SetSelection(0, 0x7FFFFFFF); }
  void BullseyeSelect() override { SelectAll(); }
  virtual long GetLineCount() const;
  virtual bool DoesAutoGrow() const { return fEditFlags & kAutoGrow; }
  virtual void SetAutoGrow(bool on);
  virtual void SetAutoGrowOptions(EPos anchor, long minWidth, long maxWidth, long minLines,
                                  long maxLines);
  virtual void SetValidateCallback(ValidateProc proc, void* data);
  virtual void ClearValidateCallback() { SetValidateCallback(nullptr, nullptr); }
  virtual void SetReturnIsEnter(bool on) { SetFlag(kReturnIsEnter, on); }
  virtual void SetIgnoreFKeys(bool on) { SetFlag(kIgnoreFKeys, on); }
  virtual void SetIgnoreTab(bool on) { SetFlag(kIgnoreTab, on); }
  virtual void SetIgnoreEnter(bool on) { SetFlag(kIgnoreEnter, on); }
  virtual void SetIgnoreReturn(bool on) { SetFlag(kIgnoreReturn, on); }
  virtual void SetIgnoreEscape(bool on) { SetFlag(kIgnoreEscape, on); }
  virtual void SetIgnoreXArrows(bool on) { SetFlag(kIgnoreXArrows, on); }
  virtual void SetIgnoreYArrows(bool on) { SetFlag(kIgnoreYArrows, on); }
  virtual void SetIgnoreInvalid(bool on) { SetFlag(kIgnoreInvalid, on); }
  virtual void SetAlignment(ETextAlign align);
  virtual bool CanUndo();
  virtual bool CanPaste();
  virtual void DoUndo();
  virtual void DoCut();
  virtual void DoCopy();
  virtual void DoPaste();
  virtual void DoClear();
  bool HandleMenu(const CMenuMessage& message) override;
  bool HandleCommand(const CCommandMessage& message) override;
  bool ReceiveKeyboard(const CKeyboardMessage&) override { return false; }
  virtual void DoEditOn();
  virtual void DoEditOff();
  void Bullseye_Activate() override;
  void Bullseye_Deactivate() override;
  void Keyboard_Activate() override {}
  virtual void Changed();
  virtual bool Entered();
  virtual bool SendEnteredCommand();
  virtual bool IsPassKey(const CKeyboardMessage& message);
  virtual bool IsValidKey(const CKeyboardMessage& message);
  virtual bool PreprocessKey(const CKeyboardMessage& message, bool& passOn);

  // Events
  using OSStatus = plat::OSStatus;
  virtual OSStatus HandleMouseDown(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleRawKey(THandlerInfo& info);
  virtual OSStatus HandleRawKeyDown(THandlerInfo& info) { return HandleRawKey(info); }
  virtual OSStatus HandleRawKeyRepeat(THandlerInfo& info) { return HandleRawKey(info); }
  virtual OSStatus HandleRawKeyUp(THandlerInfo& info) { return HandleRawKey(info); }
  virtual OSStatus HandleRawKeyModifiersChanged(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleHotKeyPressed(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleHotKeyReleased(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleTextInputUpdateActiveInputArea(THandlerInfo& info);
  virtual OSStatus HandleTextInputUnicodeForKeyEvent(THandlerInfo& info);
  virtual OSStatus HandleTextInputOffsetToPos(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleTextInputPosToOffset(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleTextInputShowHideBottomWindow(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleTextInputGetSelectedText(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleDefaultEvent(THandlerInfo& info);
  virtual OSStatus HandleEditStringEvent(THandlerInfo& info);
  /// The one handler procedure of all fields.
  static OSStatus EditStringHandlerProc(plat::EventHandlerCallRef call, plat::EventRef event,
                                        void* userData);

  // Inspection
  uint32_t EditFlags() const { return fEditFlags; }
  const CRectL& WhiteSpace() const { return fWhiteSpace; }
  ETextAlign Alignment() const { return fAlign; }
  long MaxCharacters() const { return fMaxCharacters; }
  EPos GrowAnchor() const { return fGrowAnchor; }
  long MinGrowWidth() const { return fMinGrowWidth; }
  long MaxGrowWidth() const { return fMaxGrowWidth; }
  long MinGrowLines() const { return fMinGrowLines; }
  long MaxGrowLines() const { return fMaxGrowLines; }
  const CFont& GetFont() const { return fFont; }
  plat::TXNObject TextObject() const { return fObject; }
  /// The vertical scroll bar of a multi-line field that can scroll (null
  /// otherwise): it shows and moves the part of the text in view.
  CScrollBar* ScrollBar() const { return fScrollBar; }
  bool HandleValue(const CValueMessage& message) override;

protected:
  void DoShow() override;
  void DoHide() override;
  void DoEnable() override;
  void DoDisable() override;
  void DoActivate() override;
  void DoDeactivate() override;
  void DestructPane() override;

  void Construct();
  void MacEditRects(CRectL& destination, CRectL& view) const;
  void SyncLocation(bool keepTop);
  void SyncAutoGrow();
  void SyncFont(bool resetRuns);
  /// Puts the text's height, the view's height and the scroll position
  /// into the scroll bar.
  void SyncScrollBar();
  /// Whether the program is in front and the pane visible, able and active.
  bool IsLive() const;
  /// Sends a plain value message of the kind when the field has an
  /// identifier.
  void SendEditValue(long kind);
  /// Gives a key to the view's own handling, then to the supervisor.
  void PassKeyOn(const CKeyboardMessage& message);
  void SetFlag(uint32_t bit, bool on) { fEditFlags = on ? (fEditFlags | bit) : (fEditFlags & ~bit); }

  /// The engine calls that may draw run between FocusPort and UnfocusPort.
  void FocusPort();
  void UnfocusPort();

  uint32_t fEditFlags = 0;
  CRectL fWhiteSpace;
  ETextAlign fAlign = kAlign_Default;
  long fMaxCharacters = 0;
  EPos fGrowAnchor = kPos_TopLeft;
  long fMinGrowWidth = 3;
  long fMaxGrowWidth = 128;
  long fMinGrowLines = 1;
  long fMaxGrowLines = 3;
  ValidateProc fValidate = nullptr;
  void* fValidateData = nullptr;
  plat::TXNObject fObject = nullptr;
  plat::TXNFrameID fFrameID = 0;
  CFont fFont;
  plat::EventHandlerRef fHandler = nullptr;
  CScrollBar* fScrollBar = nullptr; // a child view

private:
  void InitFlags(CFlags<unsigned long> textOptions);
  /// The view's flags still say visible while DoHide runs.
  bool fHiding = false;
  int32_t TextWidth(const CString& text) const;
};

template <> class CPaneBuilder<CEditString> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void Measure(CContext& context, CExpressView& view) override;
  CPane* Build(CView& parent, CExpressView& view) override;
};

/// Cut, copy, paste (when there is something to paste) and select all by
/// their command keys; true when the message was one of them.
template <class Editor> bool HandleEditCommandKey(const CKeyboardMessage& message, Editor& editor) {
  const CKeyboardMod command(CKeyboardMod::kCommand);
  if (message.MatchesKeyCommand(33, command, true)) {
    editor.DoCut();
    return true;
  }
  if (message.MatchesKeyCommand(12, command, true)) {
    editor.DoCopy();
    return true;
  }
  if (message.MatchesKeyCommand(31, command, true)) {
    if (editor.CanPaste())
      editor.DoPaste();
    return true;
  }
  if (message.MatchesKeyCommand(10, command, true)) {
    editor.SelectAll();
    return true;
  }
  return false;
}

} // namespace Tarvo

#endif
