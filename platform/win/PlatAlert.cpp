//===- platform/win/PlatAlert.cpp - The standard alert --------------------===//
#include "platform/win/PlatAlert.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <array>

#include "platform/text/PlatFont.h"
#include "platform/theme/PlatTheme.h"
#include "platform/win/PlatWinInternal.h"

namespace plat {

namespace {

constexpr int16_t kWidth = 420;
constexpr int16_t kTextLeft = 100;
constexpr int16_t kMargin = 20;
constexpr int16_t kButtonHeight = 20;
constexpr Rect kIcon{15, 24, 79, 88};

AlertShownHook gHook = nullptr;
void* gHookData = nullptr;

// Lives on the stack of RunStandardAlert; the window's inputData and Showing() hold bare pointers
// to it, so both must be cleared before it goes out of scope.
struct AlertState {
  StandardAlertParams params;
  std::array<Rect, 3> buttons{};
  int16_t hit = 0;
  bool ended = false; // unanswered, by EndStandardAlerts
  QEventLoop* loop = nullptr;
};

/// The alerts that show, innermost last.
std::vector<AlertState*>& Showing() {
  static std::vector<AlertState*> showing;
  return showing;
}

// Widens each 8-bit channel to 16 bits by 257, which repeats the byte: 0xC8 becomes 0xC8C8 and
// 0xFF becomes 0xFFFF, so white stays full white.
constexpr RGBColor Colour(uint32_t rgb) {
  return RGBColor{static_cast<uint16_t>(((rgb >> 16) & 0xFF) * 257),
                  static_cast<uint16_t>(((rgb >> 8) & 0xFF) * 257),
                  static_cast<uint16_t>((rgb & 0xFF) * 257)};
}

void AlertFill(CGrafPtr port, RgnHandle shape, uint32_t rgb) {
  RGBForeColor(port, Colour(rgb));
  PenNormal(port);
  PaintRgn(port, shape);
}

void FillRect(CGrafPtr port, int16_t l, int16_t t, int16_t r, int16_t b, uint32_t rgb) {
  RgnHandle g = NewRgn();
  SetRectRgn(g, l, t, r, b);
  AlertFill(port, g, rgb);
  DisposeRgn(g);
}

} // namespace

/// Our own alert icons, drawn as regions in the 64 x 64 icon box.
void DrawAlertIcon(CGrafPtr port, const Rect& b, int16_t type) {
  RgnHandle g = NewRgn();
  const int16_t cx = (b.left + b.right) / 2;
  switch (type) {
  case kAlertStopAlert: {
    // Points are vertical first. Cutting 19 pixels off each corner of the 64-pixel box leaves
    // straight sides of 26 and slanted ones of about 27, a nearly regular octagon.
    const Point oct[8] = {{b.top, int16_t(b.left + 19)},    {b.top, int16_t(b.right - 19)},
                          {int16_t(b.top + 19), b.right},    {int16_t(b.bottom - 19), b.right},
                          {b.bottom, int16_t(b.right - 19)}, {b.bottom, int16_t(b.left + 19)},
                          {int16_t(b.bottom - 19), b.left},  {int16_t(b.top + 19), b.left}};
    PolyRgn(g, oct, 8);
    AlertFill(port, g, 0xC8281E);
    FillRect(port, cx - 4, b.top + 12, cx + 4, b.top + 40, 0xFFFFFF);
    FillRect(port, cx - 4, b.top + 46, cx + 4, b.top + 54, 0xFFFFFF);
    break;
  }
  case kAlertNoteAlert: {
    ShapeOval(g, b);
    AlertFill(port, g, 0x2F6FCF);
    FillRect(port, cx - 4, b.top + 12, cx + 4, b.top + 20, 0xFFFFFF);
    FillRect(port, cx - 4, b.top + 26, cx + 4, b.top + 52, 0xFFFFFF);
    break;
  }
  case kAlertCautionAlert: {
    const Point tri[3] = {{b.top, cx}, {b.bottom, b.right}, {b.bottom, b.left}};
    PolyRgn(g, tri, 3);
    AlertFill(port, g, 0x4A3A00);
    RgnHandle inner = NewRgn();
    const Point in[3] = {{int16_t(b.top + 6), cx},
                         {int16_t(b.bottom - 3), int16_t(b.right - 5)},
                         {int16_t(b.bottom - 3), int16_t(b.left + 5)}};
    PolyRgn(inner, in, 3);
    AlertFill(port, inner, 0xF5C518);
    DisposeRgn(inner);
    FillRect(port, cx - 3, b.top + 22, cx + 3, b.top + 46, 0x000000);
    FillRect(port, cx - 3, b.top + 50, cx + 3, b.top + 56, 0x000000);
    break;
  }
  default: break;
  }
  DisposeRgn(g);
}

namespace {

void SetFont(CGrafPtr port, int16_t size, bool bold) {
  TextFont(port, 0);
  TextSize(port, size);
  TextFace(port, bold ? 1 : 0);
  TextMode(port, 1);
}

// Sets the port's font as a side effect, except for empty text. When the theme cannot measure, one
// line is assumed: 16 pixels for size 13.
int32_t TextHeight(CGrafPtr port, const std::string& text, int16_t size, bool bold, int32_t wrap) {
  if (text.empty())
    return 0;
  SetFont(port, size, bold);
  int32_t w = 0, h = 0;
  if (!GetThemeTextDimensions(port, text, wrap, &w, &h))
    return size + 3;
  return h;
}

int32_t TextWidth(CGrafPtr port, const std::string& text) {
  SetFont(port, 13, false);
  int32_t w = 0, h = 0;
  if (!GetThemeTextDimensions(port, text, -1, &w, &h))
    return static_cast<int32_t>(text.size()) * 7;
  return w;
}

/// Places the buttons and answers the window's height.
int16_t AlertLayout(CGrafPtr port, AlertState& s) {
  // 420 - 100 - 24 = 296, the same wrap width Draw uses; if the two differed, the text could wrap
  // to another height than the one the buttons were placed by.
  const int32_t textWidth = kWidth - kTextLeft - 24;
  int32_t bottom = 15 + TextHeight(port, s.params.message, 13, true, textWidth);
  if (!s.params.explanation.empty())
    bottom += 8 + TextHeight(port, s.params.explanation, 11, false, textWidth);
  // The buttons start 20 below the text or the icon, whichever reaches lower. A message 16 high
  // with no explanation ends at 31, so the icon's 79 decides: top is 99 and the window 139 high.
  const int16_t top = static_cast<int16_t>(std::max<int32_t>(bottom, kIcon.bottom) + 20);
  int16_t right = kWidth - kMargin;
  for (int i = 0; i < 3; ++i) {
    s.buttons[i] = Rect{};
    if (s.params.buttons[i].empty())
      continue;
    const int16_t w =
        static_cast<int16_t>(std::max<int32_t>(69, TextWidth(port, s.params.buttons[i]) + 24));
    // The third button hangs from the text's left edge and leaves the running right edge alone;
    // the others are set from the right margin inwards. A first button 69 wide spans 331 to 400,
    // and the next one ends at 319.
    if (i == 2) {
      s.buttons[i] = Rect{top, kTextLeft, int16_t(top + kButtonHeight), int16_t(kTextLeft + w)};
    } else {
      s.buttons[i] = Rect{top, int16_t(right - w), int16_t(top + kButtonHeight), right};
      right = static_cast<int16_t>(right - w - 12);
    }
  }
  return static_cast<int16_t>(top + kButtonHeight + kMargin);
}

void Draw(Window* w, AlertState& s) {
  CGrafPtr port = w->port;
  CGrafPtr previous = nullptr;
  GetPort(&previous);
  SetPort(port);
  SetOrigin(port, 0, 0);
  RgnHandle all = NewRgn();
  SetRectRgn(all, 0, 0, static_cast<int16_t>(w->content.Width()),
             static_cast<int16_t>(w->content.Height()));
  SetClip(port, all);
  AlertFill(port, all, 0xECECEC);
  DisposeRgn(all);
  DrawAlertIcon(port, kIcon, s.params.type);
  const int16_t textRight = kWidth - 24;
  RGBForeColor(port, Colour(0x000000));
  int16_t top = 15;
  SetFont(port, 13, true);
  int32_t h = TextHeight(port, s.params.message, 13, true, textRight - kTextLeft);
  SetFont(port, 13, true);
  DrawThemeTextBox(port, s.params.message, Rect{top, kTextLeft, int16_t(top + h), textRight}, true,
                   teFlushDefault);
  top = static_cast<int16_t>(top + h + 8);
  if (!s.params.explanation.empty()) {
    h = TextHeight(port, s.params.explanation, 11, false, textRight - kTextLeft);
    SetFont(port, 11, false);
    RGBForeColor(port, Colour(0x000000));
    DrawThemeTextBox(port, s.params.explanation,
                     Rect{top, kTextLeft, int16_t(top + h), textRight}, true, teFlushDefault);
  }
  for (int i = 0; i < 3; ++i) {
    const Rect& r = s.buttons[i];
    if (r.right <= r.left)
      continue;
    if (i + 1 == s.params.defaultButton) {
      RgnHandle ring = NewRgn(), inner = NewRgn();
      SetRectRgn(ring, r.left - 2, r.top - 2, r.right + 2, r.bottom + 2);
      RectRgn(inner, &r);
      DiffRgn(ring, inner, ring);
      AlertFill(port, ring, 0x3875D7);
      DisposeRgn(ring);
      DisposeRgn(inner);
    }
    DrawThemeButton(port, r, kThemeBevelButton, kThemeStateActive, 0);
    SetFont(port, 13, false);
    RGBForeColor(port, Colour(0x000000));
    int32_t tw = 0, th = 0;
    GetThemeTextDimensions(port, s.params.buttons[i], -1, &tw, &th);
    const int16_t tt = static_cast<int16_t>(r.top + (r.bottom - r.top - th) / 2);
    DrawThemeTextBox(port, s.params.buttons[i], Rect{tt, r.left, int16_t(tt + th), r.right}, false,
                     teCenter);
  }
  SetPort(previous);
  // Drawing once is enough: the port's pixels are the window's backing image, and QtWindow
  // presents that again when the window is exposed.
  FlushWindowBuffer(w, nullptr);
}

// Item 0, an item without a title and a press after the first are ignored, so defaultButton and
// cancelButton may name a button that is not there.
void Press(AlertState& s, int16_t item) {
  if (item < 1 || item > 3 || s.params.buttons[item - 1].empty() || s.hit != 0)
    return;
  s.hit = item;
  if (s.loop != nullptr)
    s.loop->quit();
}

// Answering true keeps this window's mouse, wheel and key events from being posted to the main
// event queue, so ordinary handlers do not see them while the alert shows.
bool AlertInput(Window* w, QEvent* e) {
  auto& s = *static_cast<AlertState*>(w->inputData);
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
      Press(s, s.params.defaultButton);
    else if (key == Qt::Key_Escape && s.params.cancelButton != 0)
      Press(s, s.params.cancelButton);
    else if (key == Qt::Key_Escape && s.params.buttons[1].empty() && s.params.buttons[2].empty())
      Press(s, 1); // an alert with one button only: Escape acknowledges it

  } else if (e->type() == QEvent::MouseButtonRelease) {
    // An alert class has no menu bar strip, so Qt's window position equals the content coordinates
    // of the buttons.
    const QPointF p = static_cast<QMouseEvent*>(e)->position();
    for (int i = 0; i < 3; ++i) {
      const Rect& r = s.buttons[i];
      if (p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom)
        Press(s, static_cast<int16_t>(i + 1));
    }
  }
  return true;
}

/// Takes the window down whatever way the loop ends.
struct AlertWindow {
  WindowRef w = nullptr;
  ~AlertWindow() {
    // The window may already be gone, disposed of while the loop ran. Otherwise the handler is
    // removed first, so that nothing reaches the AlertState through it during the teardown.
    if (Window* r = LiveWindow(w)) {
      r->input = nullptr;
      r->inputData = nullptr;
      // Hidden while modal, so that Qt stops counting it as modal.
      HideWindow(w);
      SetWindowModality(w, kWindowModalityNone, nullptr);
      DisposeWindow(w);
    }
  }
};

} // namespace

OSStatus RunStandardAlert(const StandardAlertParams& params, int16_t* itemHit) {
  if (itemHit != nullptr)
    *itemHit = 0;
  AlertState s;
  s.params = params;
  // Declared after s, so it is destroyed first and the window does not outlive the state it points
  // to.
  AlertWindow guard;
  // Made far off the screen at a provisional height: AlertLayout needs the window's port to
  // measure text, and only then are the size and the centred place known.
  OSStatus status = CreateNewWindow(
      params.movable ? kMovableAlertWindowClass : kAlertWindowClass, 0,
      Rect{-16000, -16000, int16_t(-16000 + 100), int16_t(-16000 + kWidth)}, &guard.w);
  if (status != noErr)
    return status;
  Window* w = LiveWindow(guard.w);
  const int16_t height = AlertLayout(w->port, s);
  SizeWindow(guard.w, kWidth, height, false);
  SetWindowModality(guard.w, kWindowModalityAppModal, nullptr);
  if (!params.title.empty())
    SetWindowTitle(guard.w, params.title);
  RepositionWindow(guard.w, nullptr, kWindowCenterOnMainScreen);
  w->input = AlertInput;
  w->inputData = &s;
  BringToFront(guard.w);
  SelectWindow(guard.w);
  Draw(w, s);
  QEventLoop loop;
  s.loop = &loop;
  Showing().push_back(&s);
  // Last declared, so first destroyed: the alert leaves Showing() before its loop and state go,
  // also when the hook throws.
  struct Leave {
    AlertState* s;
    ~Leave() { std::erase(Showing(), s); }
  } leave{&s};
  if (gHook != nullptr)
    gHook(guard.w, gHookData);
  // The hook may already have pressed a button, ended the alerts or disposed of the window. A
  // quit() sent before exec() has no effect in Qt, so entering the loop then would wait for an
  // answer that was already given.
  if (s.hit == 0 && !s.ended && LiveWindow(guard.w))
    loop.exec();
  s.loop = nullptr;
  if (itemHit != nullptr)
    *itemHit = s.hit;
  return s.hit != 0 ? noErr : paramErr;
}

void EndStandardAlerts() {
  // Outer loops are told to quit too, but each returns only after the alert nested inside it has
  // returned. The ended flag catches an alert whose hook is still running.
  for (AlertState* s : Showing()) {
    s->ended = true;
    if (s->loop != nullptr)
      s->loop->quit();
  }
}

void SetAlertShownHook(AlertShownHook hook, void* data) {
  gHook = hook;
  gHookData = data;
}

// Comparing the handler first proves that inputData is an AlertState; another window's may be
// something else.
Rect GetAlertButtonBounds(WindowRef alert, int16_t item) {
  Window* w = LiveWindow(alert);
  if (w == nullptr || w->input != AlertInput || item < 1 || item > 3)
    return Rect{};
  return static_cast<AlertState*>(w->inputData)->buttons[item - 1];
}

Rect GetAlertIconBounds() { return kIcon; }

} // namespace plat
