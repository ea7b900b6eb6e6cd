//===- application/preview/DynamicMediaPlayer.h - Playing presented media --===//
//
// The one playback interface of the movie items, the slideshow and the
// preview's cells. Volumes and positions travel as (value, scale) pairs:
// volume = value / scale, position = value / scale of the duration.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_DYNAMICMEDIAPLAYER_H
#define APPLICATION_PREVIEW_DYNAMICMEDIAPLAYER_H

#include <cstdint>

namespace KelvraUI {

class DynamicMediaPlayer {
public:
  virtual ~DynamicMediaPlayer() = default;

  virtual void Play() = 0;
  virtual bool IsPlaying() = 0;
  virtual void Pause() = 0;
  virtual void SetVolume(int32_t value, int32_t scale) = 0;
  virtual void GetVolume(int32_t& value, int32_t& scale) = 0;
  virtual void SetPosition(int32_t value, int32_t scale) = 0;
  virtual void GetPosition(int32_t& value, int32_t& scale) = 0;
  /// Refreshes the shown picture or window.
  virtual void Update() = 0;
  /// True while the owner must go on calling Update and animating.
  virtual bool NeedsUpdate() = 0;
  /// The loaded media has no picture.
  virtual bool IsAudioOnly() = 0;
  /// Show and hide the player's output.
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  /// The control bar may be shown.
  virtual bool HasControls() = 0;
  /// A document of several pages (movie players answer false).
  virtual bool IsMultiPage() = 0;
  /// Releases the media.
  virtual void Unload() = 0;
  /// The loop-at-end flag.
  virtual void SetLooping(bool on) = 0;
  virtual bool IsLooping() = 0;
};

} // namespace KelvraUI

#endif
