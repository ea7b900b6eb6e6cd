//===- platform/txn/PlatTxn.h - Text objects for editable text boxes ------===//
//
// The text engine the framework's text field is written against: one text
// object per field, holding UTF-16 text, a selection, a view rectangle (the
// part that shows) and a destination rectangle (where the text is laid out,
// which may reach past the view so that a line can scroll sideways), laid
// out with Qt's QTextLayout and drawn into a drawing port.
//
// A text object made for a window installs its own handler on the window's
// event target. While the object has the keyboard focus (TXNFocus) that
// handler takes
//   - raw key-down and repeat ('keyb' 1, 2) of the moving keys: arrows,
//     Home, End, Page Up and Page Down (Shift extends the selection,
//     Command moves to the line's ends, Option by words);
//   - Unicode text for a key ('text' 2): printable text replaces the
//     selection; Backspace (8) and Delete (127) delete, Tab (9) inserts a
//     tab, Return (13) inserts a line break only in a wrapping object; other
//     control characters are left to the next handler;
//   - inline input ('text' 1): kEventParamTextInputSendText holds the
//     whole composition and kEventParamTextInputSendFixLen (uint32, the
//     whole text when absent) how many of its units are confirmed; the rest
//     stays inline (drawn underlined) and is replaced by the next update;
//     kEventParamTextInputSendCaret puts the caret inside it.
// Anything else, and everything while unfocused, answers eventNotHandledErr.
//   - the caret's place ('text' 3): replies with the global top-left of
//     the caret at kEventParamTextInputSendTextOffset (the end of the
//     selection when absent), the line's height and
//     whether inline input is taken (not in an echo or read-only object);
//   - the selected text ('text' 6), except in an echo object.
// Inline input that has not been confirmed when the object loses the focus
// stays as typed, and the input method is told to drop its composition;
// focus changes and caret moves are reported to Qt's input method once
// the event at hand is done.
// A handler installed later on the same target (the field's own) runs
// first and reaches this one with CallNextEventHandler. The window layer
// routes text input posted for a window to the window's target.
//
// Substitutes for what Linux does differently:
// - Line breaks in the text are carriage returns (13); text taken from the
//   clipboard has its "\r\n" and "\n" turned into 13, text put there has
//   13 turned into "\n". The clipboard is QClipboard (the public scrap is
//   the clipboard itself, so converting to and from it does nothing).
// - One font, size, style and colour for the whole text: per-script fonts
//   and style runs are not kept.
// - A click places the caret, extends the selection with Shift, selects a
//   word on a double click and everything on a triple click; the caller
//   tracks the mouse after the click and reports each move (TXNDragTo).
// - The vertical scroll bar that an option asks for is not the object's:
//   the text field keeps a system scroll bar beside the text; the object
//   keeps its text out of the bar's place when told so by its destination
//   rectangle.
// - Undo undoes one edit at a time (consecutive typing counts as one);
//   there is no redo.
//
// Needs a QGuiApplication for measuring and drawing; without one the text
// is still kept and edited, and lines count as 16 pixels high. Main thread
// only.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_TXN_PLATTXN_H
#define PLATFORM_TXN_PLATTXN_H

#include <cstdint>
#include <string>

#include "platform/loop/PlatLoop.h"
#include "platform/port/PlatPort.h"
#include "platform/win/PlatWin.h"

namespace plat {

class Window;

struct TXNObjectImpl;
using TXNObject = TXNObjectImpl*;
using TXNFrameID = uint32_t;
using TXNOffset = uint32_t;

/// The end of the text in offsets.
constexpr TXNOffset kTXNEndOffset = 0x7FFFFFFF;

// Frame options.
enum : uint32_t {
  kTXNWantVScrollBarMask = 0x8,
  kTXNReadOnlyMask = 0x20,
  kTXNAlwaysWrapAtViewEdgeMask = 0x800,
  kTXNDontDrawCaretWhenInactiveMask = 0x1000,
  kTXNDontDrawSelectionWhenInactiveMask = 0x2000,
  kTXNDisableDragAndDropMask = 0x8000,
  kTXNMonostyledTextMask = 0x20000,
  kTXNDoFontSubstitutionMask = 0x400000
};

// Object controls (TXNSetTXNObjectControls).
constexpr uint32_t kTXNJustificationTag = FourCharCode("just");
constexpr uint32_t kTXNNoUserIOTag = FourCharCode("nuio");
constexpr uint32_t kTXNAutoIndentStateTag = FourCharCode("auin");
constexpr uint32_t kTXNUseFontSubstitution = FourCharCode("fSub");
constexpr uint32_t kTXNSyncKeyboardAndFontTag = FourCharCode("kbsy");
enum : uint32_t {
  kTXNFlushDefault = 0,
  kTXNFlushLeft = 1,
  kTXNFlushRight = 2,
  kTXNCenter = 4,
  kTXNFullJust = 8
};

// Result codes.
constexpr OSStatus kTXNInvalidRunIndex = -22015;
constexpr OSStatus kTXNOutsideOfLineErr = -22012;

// Objects ------------------------------------------------------------------------

/// A new empty object with the view and destination at frame, unfocused
/// and active. With a window it installs its handler on the window's
/// target (paramErr when the window has none). frameID gets 1.
OSStatus TXNNewObject(Window* window, const Rect& frame, uint32_t options, TXNObject* out,
                      TXNFrameID* frameID);
/// Removes the handler and frees the object; null is ignored.
void TXNDeleteObject(TXNObject object);

/// Controls by tag: the justification and no-user-I/O (1 on) are used,
/// others are kept. clearAll resets the justification and no-user-I/O
/// first.
OSStatus TXNSetTXNObjectControls(TXNObject object, bool clearAll, uint32_t count,
                                 const uint32_t* tags, const uint32_t* values);
/// paramErr for a tag never set and not known.
OSStatus TXNGetTXNObjectControls(TXNObject object, uint32_t tag, uint32_t* value);
/// With on, every unit shows as echo (U+002A '*' for password fields).
void TXNEchoMode(TXNObject object, char16_t echo, bool on);

// Text ----------------------------------------------------------------------------

/// The units from start to end (clamped to the text).
OSStatus TXNGetData(TXNObject object, TXNOffset start, TXNOffset end, std::u16string& out);
/// Replaces start to end (clamped; swapped when reversed) by the units;
/// the selection becomes a caret after them. Recorded for undo.
OSStatus TXNSetData(TXNObject object, const char16_t* units, size_t count, TXNOffset start,
                    TXNOffset end);
/// Units in the text.
TXNOffset TXNDataSize(TXNObject object);

void TXNGetSelection(TXNObject object, TXNOffset* start, TXNOffset* end);
/// Clamped to the text; a start after the end is swapped.
OSStatus TXNSetSelection(TXNObject object, TXNOffset start, TXNOffset end);
bool TXNIsSelectionEmpty(TXNObject object);
/// Scrolls the destination so that the caret (the selection's end, or its
/// start when showEnd is false) lies inside the view.
void TXNShowSelection(TXNObject object, bool showEnd);

/// Lines as laid out at the destination width; at least 1.
OSStatus TXNGetLineCount(TXNObject object, uint32_t* count);

// Geometry (drawing coordinates) -------------------------------------------------------

/// Either rectangle may be null (kept). The text is laid out again when
/// the destination's width changes.
OSStatus TXNSetRectBounds(TXNObject object, const Rect* view, const Rect* destination,
                          bool update);
/// The view, the destination and the rectangle the laid-out text fills
/// (at least one line high); any may be null.
OSStatus TXNGetRectBounds(TXNObject object, Rect* view, Rect* destination, Rect* text);
void TXNRecalcTextLayout(TXNObject object);
/// Moves the text up by dv and left by dh pixels (the destination moves).
OSStatus TXNScroll(TXNObject object, int32_t dv, int32_t dh);

// Style ---------------------------------------------------------------------------------

/// The font (a family number of PlatFont.h, size in pixels, style bits).
void TXNSetFontStyle(TXNObject object, int16_t family, int16_t size, int16_t face);
void TXNSetTextColor(TXNObject object, const RGBColor& colour);

// State and drawing -------------------------------------------------------------------------

void TXNFocus(TXNObject object, bool focused);
bool TXNIsFocused(TXNObject object);
void TXNActivate(TXNObject object, TXNFrameID frameID, bool active);
/// Draws the text, the selection (or the caret when focused) and inline
/// input into the port, within the view and the port's clip. The view is
/// not erased first.
void TXNDraw(TXNObject object, CGrafPtr port);
/// The offset under a point in drawing coordinates.
TXNOffset TXNPointToOffset(TXNObject object, Point where);
/// A click at a point: see the banner. clickCount 1, 2, 3 ...
void TXNClick(TXNObject object, Point where, bool extend, uint32_t clickCount);
/// The mouse moved to a point while the button stays down after a click:
/// the selection reaches from the click's anchor to it.
void TXNDragTo(TXNObject object, Point where);

// Editing --------------------------------------------------------------------------------

/// The text's own editing keys and characters as its handler takes them;
/// eventNotHandledErr for anything else or while unfocused.
OSStatus TXNHandleEvent(TXNObject object, EventRef event);
/// The selection to the clipboard (nothing when empty).
OSStatus TXNCopy(TXNObject object);
/// Copy, then delete the selection. Not while no-user-I/O is on.
OSStatus TXNCut(TXNObject object);
/// Replaces the selection by the clipboard's text. Not while no-user-I/O
/// is on.
OSStatus TXNPaste(TXNObject object);
/// Deletes the selection. Not while no-user-I/O is on.
OSStatus TXNClear(TXNObject object);
/// Whether the clipboard holds text.
bool TXNIsScrapPastable();
/// Nothing: the public scrap is the clipboard.
inline OSStatus TXNConvertToPublicScrap() { return noErr; }
inline OSStatus TXNConvertFromPublicScrap() { return noErr; }

/// With on false the object takes no inline input ('text' 1 answers
/// eventNotHandledErr): typed characters arrive as they are.
void TXNSetInlineInputEnabled(TXNObject object, bool on);

/// The count of text changes since it was last cleared: every edit
/// (typing, deleting, pasting, cutting, inline input, TXNSetData) counts.
constexpr uint32_t kTXNActionCountOfTextChanges = 1;
OSStatus TXNGetCountForActionType(TXNObject object, uint32_t actionType, uint32_t* count);
OSStatus TXNClearCountForActionType(TXNObject object, uint32_t actionType);

bool TXNCanUndo(TXNObject object);
/// Undoes the last edit and selects what it had selected.
void TXNUndo(TXNObject object);

} // namespace plat

#endif
