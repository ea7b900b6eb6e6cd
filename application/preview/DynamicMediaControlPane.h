//===- application/preview/DynamicMediaControlPane.h - A movie's control bar ===//
//
// The bar under a movie that a person plays it with: from the left the
// play button (pause while it plays), stop (pause and back to the start),
// a step back and a step forward, the shuttle slider with the time shown
// and the duration, the loop button (lit while the movie loops), mute and
// the volume slider (a narrow bar leaves out what it has no room for,
// play and the shuttle last). A click on the shuttle or the volume slider moves it
// to the place clicked and follows the pointer over the bar until the
// button is released; the volume set is
// kept as the volume new movies start with.
//
// The bar does not own the player it drives: it asks its source for the
// shown player on every step, so a player that went is never touched. Its
// owner calls Sync when the shown player may have changed; while there is
// a player with controls the bar looks again every fifth of a second, and
// it redraws only what changed. When the source has a player with
// controls where it had none, or the other way round, it tells its owner,
// who shows or hides it.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_DYNAMICMEDIACONTROLPANE_H
#define APPLICATION_PREVIEW_DYNAMICMEDIACONTROLPANE_H

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/runtime/CRect.h"
#include "framework/views/CPane.h"

namespace Tarvo {
class CString;
class CTimer;
} // namespace Tarvo

namespace KelvraUI {

class DynamicMediaPlayer;

class DynamicMediaControlPane : public Tarvo::CPane {
public:
  static constexpr int32_t kHeight = 28;
  /// The scale positions and volumes go to the player on.
  static constexpr int32_t kPositionScale = 1000000;
  /// A step button moves this much of the movie (microseconds), or a
  /// hundredth of it when its duration is not known.
  static constexpr int64_t kStepMicros = 100000;

  enum EPart : int32_t {
    kPart_None = 0,
    kPart_Play,
    kPart_Stop,
    kPart_StepBack,
    kPart_StepForward,
    kPart_Shuttle,
    kPart_Loop,
    kPart_Mute,
    kPart_Volume,
  };

  /// Where each control sits in a bar of these bounds; one left out for
  /// want of room has an empty rectangle.
  struct Geometry {
    Tarvo::CRectL play, stop, stepBack, stepForward, shuttle, time, loop, mute, volume;
  };
  static Geometry Layout(const Tarvo::CRectL& bounds);

  /// The player shown now; null when none.
  using PlayerSource = std::function<DynamicMediaPlayer*()>;
  /// The bar should be shown (a player with controls came) or hidden.
  using ShowHook = std::function<void(bool shown)>;

  DynamicMediaControlPane(Tarvo::CView& parent, const Tarvo::CRectL& frame, uint32_t binding, PlayerSource source,
                          ShowHook show);
  ~DynamicMediaControlPane() override;

  EPart PartAt(const Tarvo::CPointL& point) const;
  /// What a press on the part at point does (a slider moves there).
  void Press(const Tarvo::CPointL& point);
  /// A drag of the slider the press began on, now at point.
  void DragTo(EPart part, const Tarvo::CPointL& point);
  /// The drag ended: a volume set is kept for new movies.
  void EndDrag(EPart part);
  /// Reads the player again, tells the owner when the bar should come or
  /// go, and redraws what changed; keeps looking every fifth of a second
  /// while there is a player with controls.
  void Sync();

  /// The player with controls the bar drives; null when none.
  DynamicMediaPlayer* Player() const;
  /// The shuttle's value (0 to kPositionScale) for a point, pinned to its
  /// track.
  int32_t ShuttleValueAt(const Tarvo::CPointL& point) const;
  /// The volume (0 to 100) for a point on the volume slider.
  int32_t VolumeAt(const Tarvo::CPointL& point) const;
  /// "m:ss" (or "h:mm:ss" from an hour on) of a movie time in microseconds.
  static Tarvo::CString TimeText(int64_t micros);

  void Draw(const Tarvo::CRegion& region) override;
  void Click(const Tarvo::CMouseClick& click) override;
  void MouseMove(const Tarvo::CMouseState& state) override;
  void MouseUp(const Tarvo::CMouseClick& click) override;
  void MouseLeave() override;

private:
  struct Shown {
    bool player = false;
    bool playing = false;
    bool looping = false;
    int32_t position = 0;
    int32_t volume = 100;
    int64_t duration = -1;
    bool operator==(const Shown&) const = default;
  };
  Shown Read() const;
  void SetVolume(int32_t volume);

  PlayerSource fSource;
  ShowHook fShow;
  std::unique_ptr<Tarvo::CTimer> fTimer;
  Shown fShown;
  bool fWanted = false;    // the owner was told to show the bar
  int32_t fUnmuted = 100;  // the volume mute goes back to
  EPart fDragging = kPart_None; // the slider a press began on, until the release
};

/// The duration of the movie a player plays, in microseconds; -1 when it
/// is not known.
int64_t MovieDurationMicros(DynamicMediaPlayer* player);

} // namespace KelvraUI

#endif
