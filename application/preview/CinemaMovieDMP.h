//===- application/preview/CinemaMovieDMP.h - Movies in the software view --===//
//
// The player item a movie item wraps when the views draw in software: it
// embeds the software player, keeps the player's rectangle over the
// item's place in the view (from its third placement on, when the player
// is also activated) and draws the frame the player's clock has reached as
// its own picture. Pixels handed to it and opacity changes are ignored: it
// shows only the movie. While the player plays the item asks for further
// animation ticks, so the view keeps drawing frames.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_CINEMAMOVIEDMP_H
#define APPLICATION_PREVIEW_CINEMAMOVIEDMP_H

#include <string>

#include "application/preview/CinemaImage2D.h"
#include "application/preview/DMPlayer.h"
#include "application/preview/DynamicMediaPlayer.h"

namespace KelvraUI {

class CinemaMovieDMP : public CinemaImage2D, public DynamicMediaPlayer {
public:
  /// Scene size 1 x 1; the player paints the view's background colour
  /// around the movie.
  explicit CinemaMovieDMP(CinemaView* view);
  /// Pauses and unloads the player.
  ~CinemaMovieDMP() override;

  // Item operations it changes
  void CopyTexturesFrom(const CinemaImage*) override {}
  void ReleaseTextures() override {}
  void ReleasePixels() override {}
  void SetOpacity(float) override {}
  void SetPosition(const CinemaVector& position) override;
  void SetSize(const CinemaSize& size) override;
  void SetSizeAndPosition(const CinemaSize& size, const CinemaVector& position) override;
  bool SetPixels(const uint8_t*, int32_t, int32_t, bool) override { return true; }
  bool SetPixelsWithRowBytes(const uint8_t*, int32_t, int32_t, int32_t, bool) override { return true; }
  bool SetPixelsFromRect(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool) override {
    return true;
  }
  bool SetMask(const uint8_t*, int32_t, int32_t, int32_t) override { return true; }
  /// Also shows the frame now due; false while the movie plays and while
  /// a paused one waits for the frame of the place it was moved to.
  bool AnimateStep(const Tarvo::CSystemTime& time) override;

  // Own operations, in slot order
  /// Places the player over the item (from the third call on) and
  /// activates it.
  virtual void PositionPlayer();
  virtual void ReservedMovie() {}
  /// Opens the file, paused and inactive; the texture size becomes the
  /// movie's natural size. type (the dynamic media type) is not used.
  virtual bool Load(const std::string& path, uint32_t type);

  // DynamicMediaPlayer (the item's own placement keeps its names)
  using CinemaImage2D::GetPosition;
  using CinemaImage2D::SetPosition;
  using DynamicMediaPlayer::GetPosition;
  using DynamicMediaPlayer::SetPosition;
  void Play() override { fPlayer.Play(); }
  bool IsPlaying() override { return fPlayer.IsPlaying(); }
  void Pause() override { fPlayer.Pause(); }
  void SetVolume(int32_t value, int32_t scale) override { fPlayer.SetVolume(value, scale); }
  void GetVolume(int32_t& value, int32_t& scale) override { fPlayer.GetVolume(value, scale); }
  void SetPosition(int32_t value, int32_t scale) override { fPlayer.SetPosition(value, scale); }
  void GetPosition(int32_t& value, int32_t& scale) override { fPlayer.GetPosition(value, scale); }
  void Update() override {}
  bool NeedsUpdate() override { return false; }
  bool IsAudioOnly() override { return fPlayer.IsAudioOnly(); }
  void Activate() override { fPlayer.Activate(); }
  void Deactivate() override { fPlayer.Deactivate(); }
  bool HasControls() override { return true; }
  bool IsMultiPage() override { return false; }
  void Unload() override { fPlayer.Unload(); }
  void SetLooping(bool on) override { fPlayer.SetLooping(on); }
  bool IsLooping() override { return fPlayer.IsLooping(); }

  /// Shows the frame the player's clock has reached, when a new one came.
  bool ShowDueFrame();
  DMPlayer& GetPlayer() { return fPlayer; }
  int32_t GetPositionCalls() const { return fPositionCalls; }

private:
  int32_t fPositionCalls = 0;
  DMPlayer fPlayer;
  DMPlayer::Frame fFrame;
  plat::movie::PictureDrawer fDrawer; // draws fFrame's picture where it is shown
};

} // namespace KelvraUI

#endif
