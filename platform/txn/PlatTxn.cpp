//===- platform/txn/PlatTxn.cpp - Text objects for editable text boxes ----===//
#include "platform/txn/PlatTxn.h"
#include "platform/text/PlatShownText.h"

#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QMimeData>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/text/PlatFont.h"
#include "platform/win/PlatWin.h"

namespace plat {

namespace {

constexpr int32_t kFallbackLineHeight = 16;
const RGBColor kHighlight{0xB5B5, 0xD5D5, 0xFFFF};

// One undo step: at offset at, removed was replaced by inserted. selStart and selEnd hold the
// selection from before the edit, which TXNUndo brings back.
struct Edit {
  TXNOffset at = 0;
  std::u16string removed;
  std::u16string inserted;
  TXNOffset selStart = 0;
  TXNOffset selEnd = 0;
  // Marks a step that directly following typing may extend; see Replace.
  bool typing = false;
};

// False both without an application object and with one that is not a GUI application. Fonts,
// layout, clipboard and input method are used only when this is true.
bool TxnHaveGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

int32_t TxnWidth(const Rect& r) { return int32_t(r.right) - r.left; }
int32_t TxnHeight(const Rect& r) { return int32_t(r.bottom) - r.top; }

// Coordinates stop at the 16-bit limits instead of wrapping round: 40000 becomes 32767.
int16_t TxnClamp16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
// Looks at single units, so either half of a surrogate pair counts as lying outside a word.
bool IsWordUnit(char16_t c) { return QChar(c).isLetterOrNumber() || c == u'_'; }

} // namespace

// Offsets count UTF-16 units. The selection keeps selStart <= selEnd, and anchor equals one of the
// two, the end that stays put when the selection is extended. The layout is derived from text,
// echo, font, controls and destination width, so code that changes one of these must set dirty.
struct TXNObjectImpl {
  Window* window = nullptr;
  // The installed handler holds a plain pointer to this object, so it has to be removed before the
  // object is deleted.
  EventHandlerRef handler = nullptr;
  uint32_t options = 0;
  std::u16string text;
  TXNOffset selStart = 0;
  TXNOffset selEnd = 0;
  TXNOffset anchor = 0;
  // The inline input range while a composition is under way.
  bool inlineActive = false;
  // The units the input method may still change; meaningful only while inlineActive is set.
  TXNOffset inlineStart = 0;
  TXNOffset inlineEnd = 0;
  // view is the visible area and dest the place the text is laid out in. Scrolling moves dest and
  // leaves view alone.
  Rect view;
  Rect dest;
  // Holds only tags that were set; a missing one reads as its default.
  std::map<uint32_t, uint32_t> controls;
  // 0 shows the text itself.
  char16_t echo = 0;
  int16_t family = 0;
  int16_t size = 12;
  int16_t face = 0;
  RGBColor colour;
  bool focused = false;
  bool active = true;
  bool inlineInput = true;
  std::vector<Edit> undo;
  // Goes up with each Replace that does something and with each undo, until
  // TXNClearCountForActionType resets it.
  uint32_t changes = 0;
  // Layout, made again when dirty.
  bool dirty = true;
  // Stays null without a GUI, so methods that use it need an answer for that case.
  std::unique_ptr<QTextLayout> layout;
  int32_t lineHeight = kFallbackLineHeight;
  int32_t textWidth = 0;
  int32_t textHeight = kFallbackLineHeight;

  bool Wraps() const { return options & kTXNAlwaysWrapAtViewEdgeMask; }
  // Either the creation option or the control tag blocks the user's edits. TXNSetData does not
  // ask, so the program can still fill a read-only field.
  bool NoUserIO() const {
    auto it = controls.find(kTXNNoUserIOTag);
    return (options & kTXNReadOnlyMask) || (it != controls.end() && it->second != 0);
  }
  uint32_t Just() const {
    auto it = controls.find(kTXNJustificationTag);
    return it != controls.end() ? it->second : kTXNFlushDefault;
  }
  TXNOffset Size() const { return static_cast<TXNOffset>(text.size()); }
  // Lets callers pass an offset past the end to mean the end.
  TXNOffset Clamp(TXNOffset o) const { return std::min(o, Size()); }

  QFont Font() const {
    QFont font(QString::fromStdString(FMGetFontFamilyName(family)));
    // Qt takes only pixel sizes above 0.
    font.setPixelSize(size > 0 ? size : 1);
    font.setBold(face & 0x01);
    font.setItalic(face & 0x02);
    font.setUnderline(face & 0x04);
    return font;
  }

  // What shows: the echo character per unit, line breaks as line
  // separators, other control characters as spaces; one unit per unit.
  QString Display() const {
    // The length matches the text exactly, so layout positions and text offsets can be used for
    // one another without conversion.
    QString s(static_cast<qsizetype>(text.size()), QChar(u' '));
    for (size_t i = 0; i < text.size(); ++i) {
      char16_t c = text[i];
      // Tested before the echo, so lines still break in a field that shows echo characters. Qt's
      // layout starts a new line at U+2028.
      if (c == 13 || c == 10)
        c = 0x2028;
      else if (echo != 0)
        c = echo;
      else if (c < 32 && c != 9)
        c = u' ';
      s[static_cast<qsizetype>(i)] = QChar(c);
    }
    return s;
  }

  void Layout() {
    if (!dirty)
      return;
    dirty = false;
    layout.reset();
    // Without fonts only the breaks count: two breaks give 3 lines and a height of 48, and the
    // width stays 0.
    if (!TxnHaveGui()) {
      lineHeight = kFallbackLineHeight;
      textWidth = 0;
      int lines = 1;
      for (char16_t c : text)
        lines += (c == 13 || c == 10) ? 1 : 0;
      textHeight = lines * lineHeight;
      return;
    }
    layout = std::make_unique<QTextLayout>(Display(), Font());
    QTextOption option;
    const uint32_t just = Just();
    // Every value other than the three named here, the default included, aligns left.
    option.setAlignment(just == kTXNCenter      ? Qt::AlignHCenter
                        : just == kTXNFlushRight ? Qt::AlignRight
                        : just == kTXNFullJust   ? Qt::AlignJustify
                                                 : Qt::AlignLeft);
    option.setWrapMode(Wraps() ? QTextOption::WrapAtWordBoundaryOrAnywhere
                               : QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    // An empty or inverted destination still gives the lines a usable width.
    const int32_t width = std::max(TxnWidth(dest), 1);
    // Lines may be made only between beginLayout and endLayout. createLine answers an invalid line
    // once the text is used up, which ends the loop.
    layout->beginLayout();
    qreal y = 0;
    for (;;) {
      QTextLine line = layout->createLine();
      if (!line.isValid())
        break;
      line.setLineWidth(width);
      // y adds up the unrounded heights, so rounding errors do not build up over many lines.
      line.setPosition(QPointF(0, y));
      y += line.height();
    }
    layout->endLayout();
    qreal w = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
      w = std::max(w, layout->lineAt(i).naturalTextWidth());
    // The first line's height stands for all when moving by lines or pages. It is at least 1, so
    // dividing by it is possible.
    lineHeight = layout->lineCount() > 0
                     ? std::max(1, static_cast<int32_t>(std::ceil(layout->lineAt(0).height())))
                     : kFallbackLineHeight;
    textWidth = static_cast<int32_t>(std::ceil(w));
    textHeight = std::max(lineHeight, static_cast<int32_t>(std::ceil(y)));
  }

  int LineCount() {
    Layout();
    // Without a layout the division undoes the estimate made in Layout: 48 / 16 = 3 lines.
    return layout ? std::max(1, layout->lineCount()) : textHeight / lineHeight;
  }

  // The caret's place relative to the destination's top-left.
  QRect CaretRect(TXNOffset o) {
    Layout();
    if (!layout || layout->lineCount() == 0)
      return QRect(0, 0, 1, lineHeight);
    // When Qt finds no line for the offset, the caret goes to the last one.
    QTextLine line = layout->lineForTextPosition(static_cast<int>(o));
    if (!line.isValid())
      line = layout->lineAt(layout->lineCount() - 1);
    // The left edge is rounded down and the height up, so the whole-pixel caret covers the line's
    // fractional height.
    const int x = static_cast<int>(std::floor(line.cursorToX(static_cast<int>(o))));
    return QRect(x, static_cast<int>(line.y()), 1, static_cast<int>(std::ceil(line.height())));
  }

  TXNOffset OffsetAt(int32_t x, int32_t y) {
    Layout();
    if (!layout || layout->lineCount() == 0)
      return 0;
    // A point below the text belongs to the last line. One above it passes the first test and
    // belongs to the first line.
    int index = layout->lineCount() - 1;
    for (int i = 0; i < layout->lineCount(); ++i)
      if (y < layout->lineAt(i).y() + layout->lineAt(i).height()) {
        index = i;
        break;
      }
    const int pos = layout->lineAt(index).xToCursor(x);
    return Clamp(static_cast<TXNOffset>(std::max(pos, 0)));
  }

  // Takes the ends in either order. The anchor lands on the lower one, so a later extension moves
  // the upper end; code that must keep the anchor sets the fields itself.
  void Select(TXNOffset a, TXNOffset b) {
    a = Clamp(a);
    b = Clamp(b);
    if (a > b)
      std::swap(a, b);
    selStart = a;
    selEnd = b;
    anchor = a;
  }

  // Replaces [a, b) by units; the caret goes after them.
  void Replace(TXNOffset a, TXNOffset b, const std::u16string& units, bool typing) {
    a = Clamp(a);
    b = Clamp(b);
    if (a > b)
      std::swap(a, b);
    // An edit that changes nothing leaves no undo step and does not count as a change.
    if (a == b && units.empty())
      return;
    Edit e;
    e.at = a;
    e.removed = text.substr(a, b - a);
    e.inserted = units;
    // Taken before the selection is moved below, since undo must return to this state.
    e.selStart = selStart;
    e.selEnd = selEnd;
    e.typing = typing;
    // Typing that goes on exactly where the last typed step ended joins it. "a" typed at 5 ends at
    // 6, so "b" typed at 6 makes one step "ab". A step that removes text, or one at another place,
    // starts anew.
    if (typing && !undo.empty() && undo.back().typing && e.removed.empty() &&
        undo.back().at + undo.back().inserted.size() == a)
      undo.back().inserted += units;
    else
      undo.push_back(std::move(e));
    text.replace(a, b - a, units);
    ++changes;
    selStart = selEnd = anchor = a + static_cast<TXNOffset>(units.size());
    // Any edit ends the composition; InlineInput sets its new range after calling this.
    inlineActive = false;
    dirty = true;
  }

  // Moving keys.
  TXNOffset PrevUnit(TXNOffset o) const {
    if (o == 0)
      return 0;
    --o;
    // Landing on the second half of a surrogate pair goes on to its first half: with a pair at 3
    // and 4, offset 5 goes to 3.
    if (o > 0 && IsLowSurrogate(text[o]) && IsHighSurrogate(text[o - 1]))
      --o;
    return o;
  }
  TXNOffset NextUnit(TXNOffset o) const {
    if (o >= Size())
      return Size();
    ++o;
    // The counterpart of PrevUnit: with a pair at 3 and 4, offset 3 goes to 5.
    if (o < Size() && IsLowSurrogate(text[o]) && IsHighSurrogate(text[o - 1]))
      ++o;
    return o;
  }
  TXNOffset PrevWord(TXNOffset o) const {
    // Skips separators first, then the word: in "ab, cd" offset 4 goes back over ", " and then
    // "ab" to 0.
    while (o > 0 && !IsWordUnit(text[o - 1]))
      --o;
    while (o > 0 && IsWordUnit(text[o - 1]))
      --o;
    return o;
  }
  TXNOffset NextWord(TXNOffset o) const {
    // In "ab, cd" offset 2 passes ", " and then "cd" and stops at 6, the end of the word.
    while (o < Size() && !IsWordUnit(text[o]))
      ++o;
    while (o < Size() && IsWordUnit(text[o]))
      ++o;
    return o;
  }
  TXNOffset LineStart(TXNOffset o) {
    Layout();
    // Without a layout the whole text counts as one line, here and in LineEnd.
    if (!layout)
      return 0;
    QTextLine line = layout->lineForTextPosition(static_cast<int>(o));
    return line.isValid() ? static_cast<TXNOffset>(line.textStart()) : 0;
  }
  TXNOffset LineEnd(TXNOffset o) {
    Layout();
    if (!layout)
      return Size();
    QTextLine line = layout->lineForTextPosition(static_cast<int>(o));
    if (!line.isValid())
      return Size();
    // The line's length includes its break. In "ab\rcd" the first line reaches 3, and the step
    // back below puts the caret at 2; otherwise it would show on the next line.
    TXNOffset end = static_cast<TXNOffset>(line.textStart() + line.textLength());
    // Before the line's break, not after it.
    if (end > static_cast<TXNOffset>(line.textStart()) && end <= Size() &&
        (text[end - 1] == 13 || text[end - 1] == 10))
      --end;
    return std::min(end, Size());
  }
  TXNOffset Vertical(TXNOffset o, int lines) {
    const QRect c = CaretRect(o);
    // Aims at the middle of the target line. From top 16 with height 16, one line down gives 16 +
    // 16 + 8 = 40, inside the line from 32 to 48. One line up from the first gives -8, which means
    // the start of the text.
    const int32_t y = c.top() + lines * lineHeight + lineHeight / 2;
    if (y < 0)
      return 0;
    if (y >= textHeight)
      return Size();
    return OffsetAt(c.left(), y);
  }
};

namespace {

OSStatus HandlerProc(EventHandlerCallRef, EventRef event, void* data) {
  return TXNHandleEvent(static_cast<TXNObject>(data), event);
}

// The handler receives only the kinds listed here, so a new case in TXNHandleEvent needs its entry
// too.
const EventTypeSpec kTypes[] = {
    {kEventClassKeyboard, kEventRawKeyDown},
    {kEventClassKeyboard, kEventRawKeyRepeat},
    {kEventClassTextInput, kEventTextInputUpdateActiveInputArea},
    {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
    {kEventClassTextInput, kEventTextInputOffsetToPos},
    {kEventClassTextInput, kEventTextInputGetSelectedText},
};

// Qt's input method asks the focus window again about what changed, once
// the current event is done: its questions go to the window's handlers,
// which must not run inside a field's focus change or teardown.
Qt::InputMethodQueries gPendingQueries;
void TellInputMethod(Qt::InputMethodQueries queries) {
  if (!TxnHaveGui())
    return;
  // Queries already pending mean a timer is already set. Several changes within one event are
  // merged into a single update.
  const bool scheduled = gPendingQueries != Qt::InputMethodQueries();
  gPendingQueries |= queries;
  if (scheduled)
    return;
  QTimer::singleShot(0, QCoreApplication::instance(), [] {
    // Cleared before the update, so that queries raised during it set a new timer instead of being
    // lost.
    const Qt::InputMethodQueries due = gPendingQueries;
    gPendingQueries = Qt::InputMethodQueries();
    QGuiApplication::inputMethod()->update(due);
  });
}

// The text keeps carriage returns as its breaks: "a\r\nb\nc" becomes "a\rb\rc". TXNCopy converts
// the other way.
std::u16string ToEngineBreaks(const QString& s) {
  std::u16string out;
  out.reserve(static_cast<size_t>(s.size()));
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (c == 13 && i + 1 < s.size() && s[i + 1].unicode() == 10)
      continue; // the "\n" that follows gives the break
    out.push_back(c == 10 ? char16_t(13) : c);
  }
  return out;
}

OSStatus MoveKey(TXNObject o, uint32_t code, uint32_t mods) {
  const bool extend = mods & shiftKey;
  const bool command = mods & cmdKey;
  const bool option = mods & optionKey;
  // With the anchor at the lower end the upper end moves, and the other way round.
  const TXNOffset from = o->anchor == o->selStart ? o->selEnd : o->selStart; // the moving end
  TXNOffset to = from;
  const bool collapsed = o->selStart == o->selEnd;
  switch (code) {
  case 123: // left
    // A plain arrow with a selection only collapses it to that side: with 2 to 5 selected, left
    // gives 2 and right gives 5.
    if (!extend && !collapsed && !command && !option)
      to = o->selStart;
    else
      to = command ? o->LineStart(from) : option ? o->PrevWord(from) : o->PrevUnit(from);
    break;
  case 124: // right
    if (!extend && !collapsed && !command && !option)
      to = o->selEnd;
    else
      to = command ? o->LineEnd(from) : option ? o->NextWord(from) : o->NextUnit(from);
    break;
  case 126: to = command ? 0 : o->Vertical(from, -1); break;            // up
  case 125: to = command ? o->Size() : o->Vertical(from, 1); break;     // down
  case 115: to = 0; break;                                              // home
  case 119: to = o->Size(); break;                                      // end
  // A page is the number of whole lines in the view, at least one: a view 100 high with lines of
  // 16 moves by 6.
  case 116: to = o->Vertical(from, -std::max(1, TxnHeight(o->view) / o->lineHeight)); break;
  case 121: to = o->Vertical(from, std::max(1, TxnHeight(o->view) / o->lineHeight)); break;
  // Left unhandled, so that a key that does not move the caret can still arrive as text.
  default: return eventNotHandledErr;
  }
  if (extend) {
    // Select would move the anchor to the lower end, so the fields are set here. Going from anchor
    // 5 to 2 selects 2 to 5 and keeps 5 as the anchor.
    const TXNOffset a = o->anchor;
    o->selStart = std::min(a, to);
    o->selEnd = std::max(a, to);
    o->anchor = a;
  } else {
    o->Select(to, to);
  }
  TXNShowSelection(o, true);
  return noErr;
}

OSStatus Characters(TXNObject o, const std::u16string& units) {
  if (units.empty())
    return eventNotHandledErr;
  // A single control unit is a command or is refused, so it never enters the text by the general
  // path below.
  if (units.size() == 1 && (units[0] < 32 || units[0] == 127)) {
    const char16_t c = units[0];
    if (o->NoUserIO())
      return eventNotHandledErr;
    switch (c) {
    case 8:
      // A selection is deleted as a whole; otherwise the character before the caret goes, both
      // halves of a surrogate pair together. At offset 0 the range is empty and Replace does
      // nothing. Deletions are not marked as typing, so each is its own undo step.
      if (o->selStart != o->selEnd)
        o->Replace(o->selStart, o->selEnd, {}, false);
      else
        o->Replace(o->PrevUnit(o->selStart), o->selStart, {}, false);
      break;
    case 127:
      if (o->selStart != o->selEnd)
        o->Replace(o->selStart, o->selEnd, {}, false);
      else
        o->Replace(o->selStart, o->NextUnit(o->selStart), {}, false);
      break;
    case 9: o->Replace(o->selStart, o->selEnd, u"\t", true); break;
    case 13:
      // Return breaks the line only in a wrapping field; elsewhere it is left to other handlers.
      if (!o->Wraps())
        return eventNotHandledErr;
      o->Replace(o->selStart, o->selEnd, u"\r", true);
      break;
    default: return eventNotHandledErr;
    }
  } else {
    if (o->NoUserIO())
      return eventNotHandledErr;
    o->Replace(o->selStart, o->selEnd, units, true);
  }
  TXNShowSelection(o, true);
  return noErr;
}

OSStatus InlineInput(TXNObject o, EventRef event) {
  std::u16string units;
  event->GetParameter(kEventParamTextInputSendText, units);
  uint32_t fixed = static_cast<uint32_t>(units.size());
  event->GetParameter(kEventParamTextInputSendFixLen, fixed);
  // Capped at the text's length, so the range still being composed cannot start past its end.
  fixed = std::min<uint32_t>(fixed, static_cast<uint32_t>(units.size()));
  if (o->NoUserIO() || !o->inlineInput)
    return eventNotHandledErr;
  // An empty update without a composition under way (the input method
  // resetting itself) changes nothing; it must not delete the selection.
  if (units.empty() && !o->inlineActive)
    return noErr;
  // The first update replaces the selection; each later one replaces the units the last update
  // left open.
  const TXNOffset a = o->inlineActive ? o->inlineStart : o->selStart;
  const TXNOffset b = o->inlineActive ? o->inlineEnd : o->selEnd;
  o->Replace(a, b, units, true);
  const TXNOffset start = o->Clamp(a);
  // With fixed equal to the length the composition is over, and Replace has already cleared its
  // flag. Otherwise only the rest stays open: 4 units put at offset 4 with 1 fixed leave 5 to 8.
  if (fixed < units.size()) {
    o->inlineActive = true;
    o->inlineStart = start + fixed;
    o->inlineEnd = start + static_cast<TXNOffset>(units.size());
    uint32_t caret = 0;
    // The caret is counted from the start of the open range and held inside it: 2 in the range 5
    // to 8 puts it at 7.
    if (event->GetParameter(kEventParamTextInputSendCaret, caret))
      o->selStart = o->selEnd = o->anchor =
          std::min<TXNOffset>(o->inlineStart + caret, o->inlineEnd);
  }
  TXNShowSelection(o, true);
  return noErr;
}

// The caret's global top-left, the line's height and whether inline input
// is taken.
OSStatus CaretPlace(TXNObject o, EventRef event) {
  TXNOffset at = o->selEnd;
  event->GetParameter(kEventParamTextInputSendTextOffset, at);
  const QRect c = o->CaretRect(o->Clamp(at));
  int32_t x = int32_t(o->dest.left) + c.left(), y = int32_t(o->dest.top) + c.top();
  Rect content{};
  // Caret and destination are relative to the window's content, so the content's origin makes the
  // point global. Without a window it stays as it is.
  if (o->window != nullptr && GetWindowBounds(o->window, kWindowContentRgn, &content) == noErr) {
    x += content.left;
    y += content.top;
  }
  SetEventParameter(event, kEventParamTextInputReplyPoint,
                    HIPoint{static_cast<float>(x), static_cast<float>(y)});
  SetEventParameter(event, kEventParamTextInputReplyLineHeight,
                    static_cast<uint32_t>(std::max(1, c.height())));
  // Fields that show echo characters or take no input refuse inline composition.
  SetEventParameter(event, kEventParamTextInputReplyInline,
                    (o->inlineInput && o->echo == 0 && !o->NoUserIO()) ? 1u : 0u);
  return noErr;
}

} // namespace

// Objects ------------------------------------------------------------------------------------

OSStatus TXNNewObject(Window* window, const Rect& frame, uint32_t options, TXNObject* out,
                      TXNFrameID* frameID) {
  if (out == nullptr)
    return paramErr;
  // Owned here until everything has succeeded, so an early return frees the object and leaves *out
  // untouched.
  auto object = std::make_unique<TXNObjectImpl>();
  object->window = window;
  object->options = options;
  object->view = object->dest = frame;
  // Without a window no handler is installed, and events reach the object only through direct
  // calls of TXNHandleEvent.
  if (window != nullptr) {
    EventTargetRef target = GetWindowEventTarget(window);
    if (target == nullptr)
      return paramErr;
    const OSStatus status = InstallEventHandler(target, HandlerProc, sizeof kTypes / sizeof kTypes[0],
                                                kTypes, object.get(), &object->handler);
    if (status != noErr)
      return status;
  }
  *out = object.release();
  if (frameID != nullptr)
    *frameID = 1;
  return noErr;
}

void TXNDeleteObject(TXNObject object) {
  if (object == nullptr)
    return;
  // Removed first, since the handler would otherwise be called with a pointer to a deleted object.
  if (object->handler != nullptr)
    RemoveEventHandler(object->handler);
  delete object;
}

OSStatus TXNSetTXNObjectControls(TXNObject object, bool clearAll, uint32_t count,
                                 const uint32_t* tags, const uint32_t* values) {
  if (object == nullptr || (count > 0 && (tags == nullptr || values == nullptr)))
    return paramErr;
  // Only these two tags are cleared; others keep their values. The new values are stored
  // afterwards, so one call can clear and set, and the last value wins for a repeated tag.
  if (clearAll) {
    object->controls.erase(kTXNJustificationTag);
    object->controls.erase(kTXNNoUserIOTag);
  }
  for (uint32_t i = 0; i < count; ++i)
    object->controls[tags[i]] = values[i];
  object->dirty = true;
  return noErr;
}

OSStatus TXNGetTXNObjectControls(TXNObject object, uint32_t tag, uint32_t* value) {
  if (object == nullptr || value == nullptr)
    return paramErr;
  auto it = object->controls.find(tag);
  if (it != object->controls.end())
    *value = it->second;
  else if (tag == kTXNJustificationTag || tag == kTXNNoUserIOTag)
    *value = 0;
  else
    return paramErr;
  return noErr;
}

void TXNEchoMode(TXNObject object, char16_t echo, bool on) {
  if (object == nullptr)
    return;
  // The text itself is unchanged; only the layout has to be made again with the other units.
  object->echo = on ? echo : char16_t(0);
  object->dirty = true;
}

// Text -------------------------------------------------------------------------------------

OSStatus TXNGetData(TXNObject object, TXNOffset start, TXNOffset end, std::u16string& out) {
  // Emptied before any check, so no old content remains after an error. A start at or past the end
  // gives empty text and noErr.
  out.clear();
  if (object == nullptr)
    return paramErr;
  start = object->Clamp(start);
  end = object->Clamp(end);
  if (start < end)
    out = object->text.substr(start, end - start);
  return noErr;
}

OSStatus TXNSetData(TXNObject object, const char16_t* units, size_t count, TXNOffset start,
                    TXNOffset end) {
  if (object == nullptr || (units == nullptr && count > 0))
    return paramErr;
  // Recorded for undo like the user's edits, but never joined to typing.
  object->Replace(start, end, std::u16string(units, count), false);
  return noErr;
}

TXNOffset TXNDataSize(TXNObject object) { return object != nullptr ? object->Size() : 0; }

void TXNGetSelection(TXNObject object, TXNOffset* start, TXNOffset* end) {
  if (start != nullptr)
    *start = object != nullptr ? object->selStart : 0;
  if (end != nullptr)
    *end = object != nullptr ? object->selEnd : 0;
}

OSStatus TXNSetSelection(TXNObject object, TXNOffset start, TXNOffset end) {
  if (object == nullptr)
    return paramErr;
  // Does not scroll; a caller that wants the selection visible calls TXNShowSelection as well.
  object->Select(start, end);
  return noErr;
}

bool TXNIsSelectionEmpty(TXNObject object) {
  return object == nullptr || object->selStart == object->selEnd;
}

void TXNShowSelection(TXNObject object, bool showEnd) {
  if (object == nullptr)
    return;
  const QRect c = object->CaretRect(showEnd ? object->selEnd : object->selStart);
  // The caret in drawing coordinates against the view.
  int32_t dh = 0, dv = 0;
  const int32_t left = object->dest.left + c.left(), right = left + 1;
  const int32_t top = object->dest.top + c.top(), bottom = top + c.height();
  // With the view's right side at 110, a caret at 115 ends at 116, so the text moves 6 to the
  // left. A caret already inside the view leaves the offsets at 0.
  if (right > object->view.right)
    dh = right - object->view.right;
  else if (left < object->view.left)
    dh = left - object->view.left;
  if (object->Wraps())
    dh = 0; // wrapped text never reaches past the view's sides
  if (bottom > object->view.bottom)
    dv = bottom - object->view.bottom;
  else if (top < object->view.top)
    dv = top - object->view.top;
  TXNScroll(object, dv, dh);
  if (object->focused)
    TellInputMethod(Qt::ImCursorRectangle | Qt::ImCurrentSelection);
}

OSStatus TXNGetLineCount(TXNObject object, uint32_t* count) {
  if (object == nullptr || count == nullptr)
    return paramErr;
  *count = static_cast<uint32_t>(object->LineCount());
  return noErr;
}

// Geometry ----------------------------------------------------------------------------------

OSStatus TXNSetRectBounds(TXNObject object, const Rect* view, const Rect* destination, bool) {
  if (object == nullptr)
    return paramErr;
  if (view != nullptr)
    object->view = *view;
  if (destination != nullptr) {
    // Line breaks and alignment depend only on the width, so moving the destination or changing
    // its height keeps the layout.
    if (TxnWidth(*destination) != TxnWidth(object->dest))
      object->dirty = true;
    object->dest = *destination;
  }
  return noErr;
}

OSStatus TXNGetRectBounds(TXNObject object, Rect* view, Rect* destination, Rect* text) {
  if (object == nullptr)
    return paramErr;
  if (view != nullptr)
    *view = object->view;
  if (destination != nullptr)
    *destination = object->dest;
  if (text != nullptr) {
    // The measurements are valid only after a layout, which runs here if anything has changed.
    object->Layout();
    *text = Rect{object->dest.top, object->dest.left,
                 TxnClamp16(int64_t(object->dest.top) + object->textHeight),
                 TxnClamp16(int64_t(object->dest.left) + object->textWidth)};
  }
  return noErr;
}

void TXNRecalcTextLayout(TXNObject object) {
  if (object != nullptr)
    object->dirty = true;
}

OSStatus TXNScroll(TXNObject object, int32_t dv, int32_t dh) {
  if (object == nullptr)
    return paramErr;
  // Positive amounts move the text up and left: a top of 0 scrolled by 16 becomes -16. Nothing
  // here stops at the end of the text.
  Rect& d = object->dest;
  d = Rect{TxnClamp16(int64_t(d.top) - dv), TxnClamp16(int64_t(d.left) - dh),
           TxnClamp16(int64_t(d.bottom) - dv), TxnClamp16(int64_t(d.right) - dh)};
  return noErr;
}

// Style ----------------------------------------------------------------------------------------

void TXNSetFontStyle(TXNObject object, int16_t family, int16_t size, int16_t face) {
  if (object == nullptr)
    return;
  // Setting the same style again does not cost a new layout.
  if (object->family != family || object->size != size || object->face != face)
    object->dirty = true;
  object->family = family;
  object->size = size;
  object->face = face;
}

void TXNSetTextColor(TXNObject object, const RGBColor& colour) {
  // The colour is applied by the pen in TXNDraw, so the layout stays valid.
  if (object != nullptr)
    object->colour = colour;
}

// State and drawing --------------------------------------------------------------------------

void TXNFocus(TXNObject object, bool focused) {
  // Setting the state it already has does not disturb a composition or the input method.
  if (object == nullptr || object->focused == focused)
    return;
  object->focused = focused;
  if (!focused && object->inlineActive) {
    // The composition stays as typed; the input method lets go of it.
    object->inlineActive = false;
    if (TxnHaveGui())
      QGuiApplication::inputMethod()->reset();
  }
  TellInputMethod(Qt::ImQueryAll);
}

bool TXNIsFocused(TXNObject object) { return object != nullptr && object->focused; }

void TXNActivate(TXNObject object, TXNFrameID, bool active) {
  // Affects only how the selection and caret are drawn.
  if (object != nullptr)
    object->active = active;
}

void TXNDraw(TXNObject object, CGrafPtr port) {
  if (object == nullptr || port == nullptr || !TxnHaveGui())
    return;
  const int32_t w = TxnWidth(object->view), h = TxnHeight(object->view);
  if (w <= 0 || h <= 0)
    return;
  object->Layout();
  // What the field shows (a password's echo characters, not its text).
  if (object->layout)
    text::NoteShownText(object->layout->text().toStdString());
  // Drawing into an image the size of the view cuts off scrolled text at its edges. The
  // transparent ground leaves the text and highlight as the only marks.
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    // Carries the scroll position over: a destination at 4 in a view at 10 shifts the text by -6.
    painter.translate(object->dest.left - object->view.left, object->dest.top - object->view.top);
    const bool live = object->active && object->focused;
    const bool showSelection =
        live || !(object->options & kTXNDontDrawSelectionWhenInactiveMask);
    QVector<QTextLayout::FormatRange> selections;
    if (showSelection && object->selStart != object->selEnd) {
      QTextLayout::FormatRange range;
      // Text offsets serve as layout positions because Display keeps one unit for each unit.
      range.start = static_cast<int>(object->selStart);
      range.length = static_cast<int>(object->selEnd - object->selStart);
      range.format.setBackground(
          QColor(kHighlight.red >> 8, kHighlight.green >> 8, kHighlight.blue >> 8));
      selections.push_back(range);
    }
    // Added after the selection, so the open part of a composition is underlined as well as
    // highlighted where both apply.
    if (object->inlineActive) {
      QTextLayout::FormatRange range;
      range.start = static_cast<int>(object->inlineStart);
      range.length = static_cast<int>(object->inlineEnd - object->inlineStart);
      range.format.setFontUnderline(true);
      selections.push_back(range);
    }
    painter.setPen(QColor(object->colour.red >> 8, object->colour.green >> 8,
                          object->colour.blue >> 8));
    object->layout->draw(&painter, QPointF(0, 0), selections);
    const bool showCaret = live || !(object->options & kTXNDontDrawCaretWhenInactiveMask);
    // The caret needs focus and an empty selection. In an inactive but focused field it still
    // shows unless the option forbids it.
    if (showCaret && object->focused && object->selStart == object->selEnd) {
      const QRect c = object->CaretRect(object->selStart);
      painter.fillRect(c, painter.pen().color());
    }
  }
  // Runs after the painter's scope has closed, so drawing is finished. The row length is passed in
  // pixels of 4 bytes.
  PaintImage(port, object->view.left, object->view.top, w, h,
             reinterpret_cast<const uint32_t*>(image.constBits()),
             static_cast<int32_t>(image.bytesPerLine() / 4));
}

TXNOffset TXNPointToOffset(TXNObject object, Point where) {
  if (object == nullptr)
    return 0;
  // Measured from the destination, which scrolling moves, so the scroll position is already
  // accounted for.
  return object->OffsetAt(where.h - object->dest.left, where.v - object->dest.top);
}

void TXNClick(TXNObject object, Point where, bool extend, uint32_t clickCount) {
  if (object == nullptr)
    return;
  const TXNOffset at = TXNPointToOffset(object, where);
  if (clickCount >= 3) {
    object->Select(0, object->Size());
  } else if (clickCount == 2) {
    // Grows from the click in both directions while word units follow: in "foo bar" a click at 5
    // selects 4 to 7. Between two separators the selection stays empty.
    TXNOffset a = at, b = at;
    while (a > 0 && IsWordUnit(object->text[a - 1]))
      --a;
    while (b < object->Size() && IsWordUnit(object->text[b]))
      ++b;
    object->Select(a, b);
  } else if (extend) {
    // Keeps the anchor in place; Select would move it to the lower end.
    const TXNOffset anchor = object->anchor;
    object->selStart = std::min(anchor, at);
    object->selEnd = std::max(anchor, at);
  } else {
    object->Select(at, at);
  }
  // Composed text stays in the field as typed; only its open range is given up.
  object->inlineActive = false;
}

void TXNDragTo(TXNObject object, Point where) {
  if (object == nullptr)
    return;
  const TXNOffset at = TXNPointToOffset(object, where);
  // The anchor set by TXNClick stays, so a drag may cross it: from 5, a drag to 2 selects 2 to 5,
  // and on to 8 selects 5 to 8.
  const TXNOffset anchor = object->anchor;
  object->selStart = std::min(anchor, at);
  object->selEnd = std::max(anchor, at);
}

// Editing -------------------------------------------------------------------------------------

OSStatus TXNHandleEvent(TXNObject object, EventRef event) {
  // Several fields may have handlers on one window, so only the focused one answers.
  if (object == nullptr || event == nullptr || !object->focused)
    return eventNotHandledErr;
  if (event->Class() == kEventClassKeyboard &&
      (event->Kind() == kEventRawKeyDown || event->Kind() == kEventRawKeyRepeat)) {
    // 0xFFFF is not a code MoveKey acts on.
    uint32_t code = 0xFFFF, mods = 0;
    event->GetParameter(kEventParamKeyCode, code);
    event->GetParameter(kEventParamKeyModifiers, mods);
    return MoveKey(object, code, mods);
  }
  if (event->Class() == kEventClassTextInput) {
    if (event->Kind() == kEventTextInputUnicodeForKeyEvent) {
      std::u16string units;
      event->GetParameter(kEventParamTextInputSendText, units);
      return Characters(object, units);
    }
    if (event->Kind() == kEventTextInputUpdateActiveInputArea)
      return InlineInput(object, event);
    if (event->Kind() == kEventTextInputOffsetToPos)
      return CaretPlace(object, event);
    if (event->Kind() == kEventTextInputGetSelectedText) {
      if (object->echo != 0)
        return eventNotHandledErr; // a secret never leaves the object
      SetEventParameter(event, kEventParamTextInputReplyText,
                        object->text.substr(object->selStart, object->selEnd - object->selStart));
      return noErr;
    }
  }
  return eventNotHandledErr;
}

OSStatus TXNCopy(TXNObject object) {
  if (object == nullptr)
    return paramErr;
  // An empty selection leaves the clipboard's content alone.
  if (object->selStart == object->selEnd || !TxnHaveGui())
    return noErr;
  std::u16string units = object->text.substr(object->selStart, object->selEnd - object->selStart);
  QString s;
  s.reserve(static_cast<qsizetype>(units.size()));
  // Carriage returns, the breaks inside the object, go out as line feeds.
  for (char16_t c : units)
    s.append(QChar(c == 13 ? char16_t(10) : c));
  QGuiApplication::clipboard()->setText(s);
  return noErr;
}

OSStatus TXNCut(TXNObject object) {
  if (object == nullptr)
    return paramErr;
  if (object->NoUserIO() || object->selStart == object->selEnd)
    return noErr;
  // Must come before the replacement, which removes the selected text.
  TXNCopy(object);
  object->Replace(object->selStart, object->selEnd, {}, false);
  return noErr;
}

OSStatus TXNPaste(TXNObject object) {
  if (object == nullptr)
    return paramErr;
  if (object->NoUserIO() || !TXNIsScrapPastable())
    return noErr;
  // Not marked as typing, so a paste is undone by itself. An empty selection makes it an insertion
  // at the caret.
  object->Replace(object->selStart, object->selEnd,
                  ToEngineBreaks(QGuiApplication::clipboard()->text()), false);
  return noErr;
}

OSStatus TXNClear(TXNObject object) {
  if (object == nullptr)
    return paramErr;
  if (!object->NoUserIO() && object->selStart != object->selEnd)
    object->Replace(object->selStart, object->selEnd, {}, false);
  return noErr;
}

bool TXNIsScrapPastable() {
  if (!TxnHaveGui())
    return false;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // The clipboard may have no data object at all.
  return data != nullptr && data->hasText();
}

void TXNSetInlineInputEnabled(TXNObject object, bool on) {
  if (object == nullptr)
    return;
  object->inlineInput = on;
  // Ends a running composition but keeps its text.
  object->inlineActive = false;
  if (object->focused)
    TellInputMethod(Qt::ImEnabled);
}

OSStatus TXNGetCountForActionType(TXNObject object, uint32_t actionType, uint32_t* count) {
  if (object == nullptr || count == nullptr || actionType != kTXNActionCountOfTextChanges)
    return paramErr;
  *count = object->changes;
  return noErr;
}

OSStatus TXNClearCountForActionType(TXNObject object, uint32_t actionType) {
  if (object == nullptr || actionType != kTXNActionCountOfTextChanges)
    return paramErr;
  // The undo steps are kept.
  object->changes = 0;
  return noErr;
}

bool TXNCanUndo(TXNObject object) { return object != nullptr && !object->undo.empty(); }

void TXNUndo(TXNObject object) {
  if (object == nullptr || object->undo.empty())
    return;
  Edit e = std::move(object->undo.back());
  object->undo.pop_back();
  // Turns the edit round: with "cat" changed to "coot", at is 1 and the 2 inserted units give way
  // to "a". Steps are undone newest first, so the offset still fits the text.
  object->text.replace(e.at, e.inserted.size(), e.removed);
  // An undo is itself a change of the text and counts as one, but it records no step of its own.
  ++object->changes;
  object->dirty = true;
  object->inlineActive = false;
  object->Select(e.selStart, e.selEnd);
}

} // namespace plat
