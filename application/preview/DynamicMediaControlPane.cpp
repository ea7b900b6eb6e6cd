//===- application/preview/DynamicMediaControlPane.cpp - A movie's control bar ===//
#include "application/preview/DynamicMediaControlPane.h"

#include <algorithm>
#include <cstdio>

#include "application/preview/CinemaMovie.h"
#include "application/preview/CinemaMovieDMP.h"
#include "application/preview/DynamicMediaPlayer.h"
#include "application/shell/PPreferences.h"
#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CTimer.h"

namespace KelvraUI {

namespace {

// Draws a movie's control bar and turns mouse input into calls on the player behind it. Read
// condenses what the player reports into a Shown snapshot; Sync compares that with fShown, tells
// the owner, invalidates the bar and switches the timer. Draw paints from fShown and never asks
// the player, so a change reaches the screen only through a Sync. Painting and hit testing both
// take their rectangles from Layout, which keeps them in agreement. Click starts a slider drag in
// fDragging, MouseMove continues it, and MouseUp or MouseLeave ends it.
constexpr double kSyncSeconds = 0.2;
constexpr int32_t kButton = 24;
constexpr int32_t kGap = 2;
constexpr int32_t kTimeWidth = 84;
constexpr int32_t kVolumeWidth = 64;
constexpr int32_t kMinShuttle = 40;

// Colours, 0x00RRGGBB.
constexpr uint32_t kBar = 0x282828;
constexpr uint32_t kGlyph = 0xE0E0E0;
constexpr uint32_t kLit = 0x4FA3FF;
constexpr uint32_t kTrack = 0x5A5A5A;
constexpr uint32_t kFilled = 0xB4B4B4;
constexpr uint32_t kKnob = 0xFFFFFF;

Tarvo::CBrush Brush(uint32_t rgb) { return Tarvo::CBrush(Tarvo::CColor(rgb)); }

// Empty or inverted spans are dropped here, so callers may pass computed edges unchecked, such as
// a slider whose filled part has no width yet.
void Fill(Tarvo::CSystemPort& port, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t rgb) {
  if (r > l && b > t)
    port.FillRect(Tarvo::CRectL(l, t, r, b), Brush(rgb));
}

/// A triangle pointing right (or left) inside the box, column by column.
void Triangle(Tarvo::CSystemPort& port, const Tarvo::CRectL& box, bool right, uint32_t rgb) {
  const int32_t w = box.Width(), h = box.Height();
  for (int32_t i = 0; i < w; ++i) {
    // Half the column's height shrinks linearly from the base to the tip: in a box 10 wide and 12
    // high it is 12 * 10 / 20 = 6 at i = 0 and 12 * 1 / 20 = 0 at i = 9. A box without width never
    // enters the loop, so the division by 2 * w is not reached.
    const int32_t half = (h * (w - i)) / (2 * w);
    const int32_t x = right ? box.left + i : box.right - 1 - i;
    const int32_t mid = box.top + h / 2;
    Fill(port, x, mid - half, x + 1, mid + half + 1, rgb);
  }
}

/// A glyph's box: centred in the button, side by side.
Tarvo::CRectL Glyph(const Tarvo::CRectL& button, int32_t width, int32_t height) {
  const int32_t x = button.left + (button.Width() - width) / 2, y = button.top + (button.Height() - height) / 2;
  return Tarvo::CRectL(x, y, x + width, y + height);
}

/// The slider track's span inside its part: a margin for the knob.
void TrackSpan(const Tarvo::CRectL& part, int32_t& start, int32_t& end) {
  start = part.left + 5;
  // The end stays at least one pixel past the start, even in a part narrower than its two margins;
  // ValueAlong divides by the difference.
  end = std::max(start + 1, part.right - 5);
}

// Turns a pointer's x into a slider value from 0 to scale, pinning points outside the track to its
// ends. For a volume part from 294 to 358 the track runs from 299 to 353, so x = 326 gives 27 *
// 100 / 54 = 50.
int32_t ValueAlong(const Tarvo::CRectL& part, int32_t x, int32_t scale) {
  int32_t start = 0, end = 0;
  TrackSpan(part, start, end);
  // 64 bits wide because the product with a scale of 1000000 would overflow 32 bits from 2148
  // pixels on.
  const int64_t pinned = std::clamp(x, start, end) - start;
  return int32_t(pinned * scale / (end - start));
}

// The timer's data pointer is the pane itself, so the timer must not tick once the pane is gone;
// the destructor stops it.
void PlayerSyncProc(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&, void* data) {
  static_cast<DynamicMediaControlPane*>(data)->Sync();
}

} // namespace

// Unwraps a CinemaMovie to the player inside it, then asks that one if it is a CinemaMovieDMP with
// an open movie. A null player, another kind of player and a duration of zero or less all end as
// -1, because a dynamic_cast of null yields null.
int64_t MovieDurationMicros(DynamicMediaPlayer* player) {
  auto* movie = dynamic_cast<CinemaMovie*>(player);
  DynamicMediaPlayer* inner = movie != nullptr ? movie->GetPlayer() : player;
  auto* software = dynamic_cast<CinemaMovieDMP*>(inner);
  if (software == nullptr || !software->GetPlayer().IsOpen())
    return -1;
  const int64_t duration = software->GetPlayer().GetDuration();
  return duration > 0 ? duration : -1;
}

DynamicMediaControlPane::Geometry DynamicMediaControlPane::Layout(const Tarvo::CRectL& bounds) {
  Geometry g;
  const int32_t top = bounds.top + (bounds.Height() - kButton) / 2, bottom = top + kButton;
  // A narrow bar leaves controls out, the least needed first: the time,
  // the volume slider, the steps, the loop, mute and stop; play and the
  // shuttle always stay.
  const int32_t button = kButton + kGap;
  bool time = true, volume = true, steps = true, loop = true, mute = true, stop = true;
  // The width at which everything fits, written in the order of the bar: 4 + 104 + 4 + 40 + 2 + 86
  // + 52 + 66 + 6 = 364. It must change together with the offsets used below, or the shuttle ends
  // up narrower than kMinShuttle.
  int32_t needed = 4 + button * 4 + 4 + kMinShuttle + 2 + (kTimeWidth + kGap) + button * 2 + (kVolumeWidth + kGap) + 6;
  const std::pair<bool*, int32_t> drops[] = {{&time, kTimeWidth + kGap}, {&volume, kVolumeWidth + kGap},
                                             {&steps, button * 2},      {&loop, button},
                                             {&mute, button},           {&stop, button}};
  // Each drop lowers the width needed, and the first one that suffices ends the dropping, since
  // the later tests then fail too. A bar 250 wide loses the time (364 to 278) and the volume
  // slider (278 to 212) and keeps the rest. With everything optional gone 82 is still needed;
  // below that the shuttle shrinks.
  for (const auto& [part, width] : drops)
    if (bounds.Width() < needed) {
      *part = false;
      needed -= width;
    }
  int32_t x = bounds.left + 4;
  // Hands out rectangles from the left edge. A control left out takes neither width nor gap, so
  // its neighbours close up.
  auto next = [&](bool shown, int32_t width) {
    if (!shown)
      return Tarvo::CRectL();
    const Tarvo::CRectL r(x, top, x + width, bottom);
    x += width + kGap;
    return r;
  };
  g.play = next(true, kButton);
  g.stop = next(stop, kButton);
  g.stepBack = next(steps, kButton);
  g.stepForward = next(steps, kButton);
  // From the right: volume, mute, loop, the time; the shuttle takes the rest.
  int32_t right = bounds.right - 6;
  auto before = [&](bool shown, int32_t width) {
    if (!shown)
      return Tarvo::CRectL();
    const Tarvo::CRectL r(right - width, top, right, bottom);
    right -= width + kGap;
    return r;
  };
  g.volume = before(volume, kVolumeWidth);
  g.mute = before(mute, kButton);
  g.loop = before(loop, kButton);
  g.time = before(time, kTimeWidth);
  // The right edge is held at or beyond the left one, so a very narrow bar gives an empty shuttle
  // and not an inverted one.
  g.shuttle = Tarvo::CRectL(x + 4, top, std::max(x + 4, right - 2), bottom);
  return g;
}

DynamicMediaControlPane::DynamicMediaControlPane(Tarvo::CView& parent, const Tarvo::CRectL& frame, uint32_t binding,
                                                 PlayerSource source, ShowHook show)
    : Tarvo::CPane(parent, frame, Tarvo::kView_NoOptions, binding, Tarvo::CObjID()), fSource(std::move(source)),
      fShow(std::move(show)) {
  fTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(kSyncSeconds), &PlayerSyncProc, this);
}

DynamicMediaControlPane::~DynamicMediaControlPane() {
  if (fTimer)
    fTimer->StopTicking();
}

// Asks the source on each call and keeps no pointer in the pane. A player without controls counts
// as none, so callers need only one null test.
DynamicMediaPlayer* DynamicMediaControlPane::Player() const {
  DynamicMediaPlayer* player = fSource != nullptr ? fSource() : nullptr;
  return player != nullptr && player->HasControls() ? player : nullptr;
}

DynamicMediaControlPane::Shown DynamicMediaControlPane::Read() const {
  Shown s;
  DynamicMediaPlayer* player = Player();
  // The defaults stand for no player, the same values fShown starts with, so a bar that never had
  // a player has nothing to redraw.
  if (player == nullptr)
    return s;
  s.player = true;
  s.playing = player->IsPlaying();
  s.looping = player->IsLooping();
  int32_t value = 0, scale = 0;
  player->GetPosition(value, scale);
  // Widened before multiplying, since value * 1000000 can exceed 32 bits. A scale of zero, which a
  // player may report, reads as the start.
  s.position = scale > 0 ? int32_t(int64_t(value) * kPositionScale / scale) : 0;
  // Set beforehand so that a GetVolume that leaves its arguments alone reads as full volume.
  value = 100;
  scale = 100;
  player->GetVolume(value, scale);
  s.volume = scale > 0 ? std::clamp(int32_t(int64_t(value) * 100 / scale), 0, 100) : 100;
  s.duration = MovieDurationMicros(player);
  return s;
}

void DynamicMediaControlPane::Sync() {
  const Shown now = Read();
  if (now.player != fWanted) {
    // Recorded before the hook runs, so a Sync made from inside the hook with the same player
    // state does not call it again.
    fWanted = now.player;
    if (fShow != nullptr)
      fShow(fWanted);
  }
  if (!(now == fShown)) {
    // Stored even while the bar is hidden, so that it paints the current state when it is next
    // drawn.
    fShown = now;
    if (IsVisible())
      InvalidateAll();
  }
  // Without a player the timer stops, and from then on only an outside call to Sync can notice a
  // new one.
  fTimer->SetTicking(now.player);
}

// The right and bottom edges are exclusive, so an empty rectangle can't be hit. The time is not in
// the table: a click on it, like one in a gap, gives kPart_None.
DynamicMediaControlPane::EPart DynamicMediaControlPane::PartAt(const Tarvo::CPointL& p) const {
  const Geometry g = Layout(Bounds());
  const std::pair<const Tarvo::CRectL*, EPart> parts[] = {
      {&g.play, kPart_Play},       {&g.stop, kPart_Stop}, {&g.stepBack, kPart_StepBack},
      {&g.stepForward, kPart_StepForward}, {&g.shuttle, kPart_Shuttle}, {&g.loop, kPart_Loop},
      {&g.mute, kPart_Mute},       {&g.volume, kPart_Volume}};
  for (const auto& [rect, part] : parts)
    if (p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom)
      return part;
  return kPart_None;
}

int32_t DynamicMediaControlPane::ShuttleValueAt(const Tarvo::CPointL& p) const {
  return ValueAlong(Layout(Bounds()).shuttle, p.x, kPositionScale);
}

int32_t DynamicMediaControlPane::VolumeAt(const Tarvo::CPointL& p) const {
  return ValueAlong(Layout(Bounds()).volume, p.x, 100);
}

void DynamicMediaControlPane::SetVolume(int32_t volume) {
  if (DynamicMediaPlayer* player = Player())
    player->SetVolume(volume, 100);
  // Zero is not remembered, so after dragging the slider down to silence the mute button returns
  // to the last audible level.
  if (volume > 0)
    fUnmuted = volume;
}

void DynamicMediaControlPane::Press(const Tarvo::CPointL& point) {
  DynamicMediaPlayer* player = Player();
  if (player == nullptr)
    return;
  const EPart part = PartAt(point);
  switch (part) {
  case kPart_Play:
    player->IsPlaying() ? player->Pause() : player->Play();
    break;
  case kPart_Stop:
    player->Pause();
    player->SetPosition(0, kPositionScale);
    break;
  case kPart_StepBack:
  case kPart_StepForward: {
    // Paused before the position is read, so that the step starts from where the movie stands
    // still.
    player->Pause();
    int32_t value = 0, scale = 0;
    player->GetPosition(value, scale);
    const int64_t at = scale > 0 ? int64_t(value) * kPositionScale / scale : 0;
    const int64_t duration = MovieDurationMicros(player);
    // Converts the step from time to position units: for a movie of one minute 100000 * 1000000 /
    // 60000000 = 1666. The minimum of 1 matters beyond 100000 seconds, where the quotient would
    // round to 0 and the button would do nothing.
    const int64_t step = duration > 0 ? std::max<int64_t>(kStepMicros * kPositionScale / duration, 1)
                                      : kPositionScale / 100;
    const int64_t to = std::clamp<int64_t>(part == kPart_StepBack ? at - step : at + step, 0, kPositionScale);
    player->SetPosition(int32_t(to), kPositionScale);
    break;
  }
  case kPart_Shuttle:
  case kPart_Volume:
    DragTo(part, point);
    break;
  case kPart_Loop:
    player->SetLooping(!player->IsLooping());
    break;
  case kPart_Mute: {
    int32_t value = 100, scale = 100;
    player->GetVolume(value, scale);
    if (value > 0) {
      // The level is kept in percent, whatever scale the player uses: 3 of 4 becomes 75. One below
      // a percent rounds to 0, which is why unmuting falls back to 100.
      fUnmuted = scale > 0 ? int32_t(int64_t(value) * 100 / scale) : 100;
      player->SetVolume(0, 100);
    } else {
      player->SetVolume(fUnmuted > 0 ? fUnmuted : 100, 100);
    }
    break;
  }
  case kPart_None:
    return;
  }
  Sync();
}

// Asks for the player again, since it may have gone between two moves of one drag. Parts other
// than the two sliders are ignored.
void DynamicMediaControlPane::DragTo(EPart part, const Tarvo::CPointL& point) {
  DynamicMediaPlayer* player = Player();
  if (player == nullptr)
    return;
  if (part == kPart_Shuttle)
    player->SetPosition(ShuttleValueAt(point), kPositionScale);
  else if (part == kPart_Volume)
    SetVolume(VolumeAt(point));
  else
    return;
  // Has to come before UpdateView: it refreshes fShown, which Draw paints from, and invalidates
  // the bar.
  Sync();
  if (IsVisible())
    UpdateView();
}

// Stores fShown.volume, the level last read back from the player, and not the value worked out
// from the pointer. It runs once per drag, so the preference isn't written on each move.
void DynamicMediaControlPane::EndDrag(EPart part) {
  if (part != kPart_Volume)
    return;
  if (PPreferences* prefs = GetPreferences())
    prefs->SetDynamicMediaVolumeSlider(fShown.volume, true);
}

void DynamicMediaControlPane::Click(const Tarvo::CMouseClick& click) {
  const EPart part = PartAt(click.Where());
  Press(click.Where());
  // The pointer's moves over the bar until the release drag the slider.
  fDragging = part == kPart_Shuttle || part == kPart_Volume ? part : kPart_None;
}

void DynamicMediaControlPane::MouseMove(const Tarvo::CMouseState& state) {
  if (fDragging != kPart_None)
    DragTo(fDragging, state.Where());
}

void DynamicMediaControlPane::MouseUp(const Tarvo::CMouseClick& click) {
  if (fDragging == kPart_None)
    return;
  const EPart part = fDragging;
  // Cleared before the last move is applied, so an event arriving during that work finds no drag
  // in progress. DragTo then comes before EndDrag, so the volume stored includes the release
  // point.
  fDragging = kPart_None;
  DragTo(part, click.Where());
  EndDrag(part);
}

// Ends the drag where the last move left it, as this event brings no point, and still stores the
// volume.
void DynamicMediaControlPane::MouseLeave() {
  if (fDragging == kPart_None)
    return;
  const EPart part = fDragging;
  fDragging = kPart_None;
  EndDrag(part);
}

Tarvo::CString DynamicMediaControlPane::TimeText(int64_t micros) {
  // Rounds down to whole seconds and treats negative times as zero: 3725900000 gives 3725 and so
  // "1:02:05", while 65000000 gives "1:05".
  const int64_t seconds = std::max<int64_t>(micros, 0) / 1000000;
  char text[32];
  if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  return Tarvo::CString(text);
}

void DynamicMediaControlPane::Draw(const Tarvo::CRegion&) {
  Tarvo::CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  const Tarvo::CRectL b = Bounds();
  Fill(*port, b.left, b.top, b.right, b.bottom, kBar);
  const Geometry g = Layout(b);
  const Shown& s = fShown;
  const uint32_t glyph = s.player ? kGlyph : kTrack;
  // Layout marks a control left out by an empty rectangle, so width alone decides whether to paint
  // it.
  auto shown = [](const Tarvo::CRectL& r) { return r.Width() > 0; };

  if (s.playing) {
    const Tarvo::CRectL r = Glyph(g.play, 10, 12);
    Fill(*port, r.left, r.top, r.left + 3, r.bottom, glyph);
    Fill(*port, r.right - 3, r.top, r.right, r.bottom, glyph);
  } else {
    Triangle(*port, Glyph(g.play, 10, 12), true, glyph);
  }
  if (shown(g.stop)) {
    const Tarvo::CRectL square = Glyph(g.stop, 10, 10);
    Fill(*port, square.left, square.top, square.right, square.bottom, glyph);
  }
  if (shown(g.stepBack)) {
    const Tarvo::CRectL r = Glyph(g.stepBack, 10, 10);
    Fill(*port, r.left, r.top, r.left + 2, r.bottom, glyph);
    Triangle(*port, Tarvo::CRectL(r.left + 2, r.top, r.right, r.bottom), false, glyph);
  }
  if (shown(g.stepForward)) {
    const Tarvo::CRectL r = Glyph(g.stepForward, 10, 10);
    Triangle(*port, Tarvo::CRectL(r.left, r.top, r.right - 2, r.bottom), true, glyph);
    Fill(*port, r.right - 2, r.top, r.right, r.bottom, glyph);
  }

  // The reverse of ValueAlong over the same TrackSpan, which puts the knob under the pointer that
  // set it. The value is clamped here because Read does not limit the position.
  auto slider = [&](const Tarvo::CRectL& part, int64_t value, int64_t scale) {
    int32_t start = 0, end = 0;
    TrackSpan(part, start, end);
    const int32_t mid = part.top + part.Height() / 2;
    const int32_t at = start + int32_t(std::clamp<int64_t>(value, 0, scale) * (end - start) / std::max<int64_t>(scale, 1));
    Fill(*port, start, mid - 2, end, mid + 2, kTrack);
    Fill(*port, start, mid - 2, at, mid + 2, s.player ? kFilled : kTrack);
    // The knob reaches 4 pixels to each side, inside the margin of 5 that TrackSpan leaves.
    if (s.player)
      Fill(*port, at - 4, mid - 6, at + 4, mid + 6, kKnob);
  };
  slider(g.shuttle, s.position, kPositionScale);
  if (shown(g.volume))
    slider(g.volume, s.volume, 100);

  // The loop: a ring with a gap; lit while the movie loops.
  if (shown(g.loop)) {
    const Tarvo::CRectL r = Glyph(g.loop, 14, 10);
    const uint32_t c = s.player && s.looping ? kLit : glyph;
    Fill(*port, r.left, r.top, r.right - 4, r.top + 2, c);
    Fill(*port, r.left + 4, r.bottom - 2, r.right, r.bottom, c);
    Fill(*port, r.left, r.top, r.left + 2, r.bottom, c);
    Fill(*port, r.right - 2, r.top, r.right, r.bottom, c);
  }
  // Mute: a speaker, crossed out while silent.
  if (shown(g.mute)) {
    const Tarvo::CRectL r = Glyph(g.mute, 14, 12);
    Fill(*port, r.left, r.top + 4, r.left + 4, r.bottom - 4, glyph);
    Triangle(*port, Tarvo::CRectL(r.left + 3, r.top, r.left + 9, r.bottom), false, glyph);
    if (s.player && s.volume == 0)
      for (int32_t i = 0; i < 5; ++i) {
        // Two diagonals of five pixels, one falling and one rising, that cross in the middle at i
        // = 2.
        Fill(*port, r.left + 9 + i, r.top + 3 + i, r.left + 10 + i, r.top + 4 + i, kLit);
        Fill(*port, r.left + 13 - i, r.top + 3 + i, r.left + 14 - i, r.top + 4 + i, kLit);
      }
    else
      Fill(*port, r.left + 11, r.top + 3, r.left + 13, r.bottom - 3, glyph);
  }

  if (s.player && shown(g.time)) {
    // The time is derived from the position: 250000 in a movie of two minutes gives "0:30 / 2:00".
    // With an unknown duration it stays at "0:00" and no total follows.
    const int64_t at = s.duration > 0 ? s.duration * s.position / kPositionScale : 0;
    Tarvo::CString text = TimeText(at);
    if (s.duration > 0) {
      text.Append(Tarvo::CString(" / "));
      text.Append(TimeText(s.duration));
    }
    const Tarvo::CFont* small = Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UISmall);
    // A copy, so that setting the colour leaves the shared font as it was.
    Tarvo::CFont font = small != nullptr ? *small : Tarvo::CFont();
    font.SetForeground(Tarvo::CColor(kGlyph));
    port->DrawString(text, g.time, font, Tarvo::kAlign_Center, Tarvo::kAlign_Center, Tarvo::CTextFlags(1));
  }
}

} // namespace KelvraUI
