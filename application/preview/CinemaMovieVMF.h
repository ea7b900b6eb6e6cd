//===- application/preview/CinemaMovieVMF.h - Animation-player files ------===//
//
// The player item for the animation player's files: VMF movies ("vmf")
// and VMV and VM4 videos ("vmv", "vm4"). It draws nothing into the view:
// an embedded player in a borderless window of its own is kept over the
// item's place (from the second placement on). A movie is loaded into the
// player itself; a video is played by the harness movie of the resources
// ("VMVHarness"), steered through the player's external-interface calls
// (loadVideo, playVideo, pauseVideo, setVolume, getVolume,
// setCurrentTime, getCurrentTime, getTotalTime, getVideoWidth,
// getVideoHeight) and reporting back "ready", "seek" and "complete".
//
// Substitute: no embeddable animation player exists on this system. The
// player and its window are reached through AnimationPlayerHost, made by
// the installed factory; the program installs none, so Load answers false
// and the item shows nothing, with every operation a safe no-op.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_CINEMAMOVIEVMF_H
#define APPLICATION_PREVIEW_CINEMAMOVIEVMF_H

#include <memory>
#include <string>

#include "application/preview/CinemaImage.h"
#include "application/preview/DynamicMediaPlayer.h"
#include "framework/runtime/CRect.h"

namespace Tarvo {
class CTimer;
} // namespace Tarvo

namespace KelvraUI {

/// An embedded animation player and its borderless window over a view's
/// window.
class AnimationPlayerHost {
public:
  virtual ~AnimationPlayerHost() = default;
  /// Makes the window and loads the file (the harness for a video); false
  /// when either fails.
  virtual bool Load(const std::string& path) = 0;
  /// One external-interface request; the player's answer ("" for none).
  virtual std::string Call(const std::string& request) = 0;
  virtual void ShowWindow() = 0;
  virtual void HideWindow() = 0;
  virtual void SelectWindow() = 0;
  virtual void BringToFront() = 0;
  virtual void SetAlpha(float alpha) = 0;
  /// The window's content, global coordinates.
  virtual Tarvo::CRectL GetContentBounds() = 0;
  virtual void SetContentBounds(const Tarvo::CRectL& bounds) = 0;
  /// Whether the window the player is grouped with is visible.
  virtual bool IsHostWindowVisible() = 0;
  /// Disposes of the player view and the window.
  virtual void Dispose() = 0;
};

class CinemaView;
/// Makes the player's window for a view.
using AnimationPlayerFactory = std::unique_ptr<AnimationPlayerHost> (*)(CinemaView* view);

/// The requests of the external interface.
std::string PlayerCall(const std::string& name);
std::string PlayerCallWithNumber(const std::string& name, float number);
/// The string is escaped for the XML text it goes into.
std::string PlayerCallWithString(const std::string& name, const std::string& text);
/// A "<number>" answer as a float; 0 when there is none.
float PlayerNumberAnswer(const std::string& answer);

class CinemaMovieVMF : public CinemaImageBase, public DynamicMediaPlayer {
public:
  enum SeekState : int32_t { kSeekIdle = 0, kSeeking = 1, kSeekPending = 2 };

  /// factory makes the player's window; null (the program has no
  /// embeddable player) loads nothing.
  explicit CinemaMovieVMF(CinemaView* view, AnimationPlayerFactory factory = nullptr);
  /// Pauses, unloads and stops the show timer.
  ~CinemaMovieVMF() override;

  // Item operations it changes
  void CopyTexturesFrom(const CinemaImage*) override {}
  void ReleaseTextures() override {}
  void ReleasePixels() override {}
  void SetPosition(const CinemaVector& position) override;
  /// The player window's alpha; the item's own opacity stays.
  void SetOpacity(float opacity) override;
  void SetSize(const CinemaSize& size) override;
  void SetSizeAndPosition(const CinemaSize& size, const CinemaVector& position) override;
  /// Visible, larger than 1 x 1 and over a visible window.
  bool IsVisible() const override;
  bool SetPixels(const uint8_t*, int32_t, int32_t, bool) override { return true; }
  bool SetPixelsWithRowBytes(const uint8_t*, int32_t, int32_t, int32_t, bool) override { return true; }
  bool SetPixelsFromRect(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool) override {
    return true;
  }
  bool SetMask(const uint8_t*, int32_t, int32_t, int32_t) override { return true; }

  // Own operations, in slot order
  virtual bool IsVideo() const { return fIsVideo; }
  virtual bool IsMovie() const { return fIsMovie; }
  virtual void ReservedMovie() {}
  /// Makes the player window and loads the file.
  virtual bool Load(const std::string& path);

  void BringWindowToFront();
  /// A call from the movie (the request's text).
  void HandleExternalCall(const std::string& request);
  /// What the item's owner does when a video reports "ready": lay out and
  /// redraw the view the item is in.
  using ReadyObserver = void (*)(CinemaMovieVMF& item);
  static ReadyObserver SetReadyObserver(ReadyObserver observer);

  // DynamicMediaPlayer (the item's own placement keeps its names)
  using CinemaImageBase::GetPosition;
  using CinemaImageBase::SetPosition;
  using DynamicMediaPlayer::GetPosition;
  using DynamicMediaPlayer::SetPosition;
  void Play() override;
  bool IsPlaying() override { return fPlayRequested; }
  void Pause() override;
  void SetVolume(int32_t value, int32_t scale) override;
  void GetVolume(int32_t& value, int32_t& scale) override;
  void SetPosition(int32_t value, int32_t scale) override;
  void GetPosition(int32_t& value, int32_t& scale) override;
  void Update() override;
  bool NeedsUpdate() override { return fWindowShown; }
  bool IsAudioOnly() override { return false; }
  void Activate() override;
  void Deactivate() override;
  bool HasControls() override { return fIsVideo && fReady; }
  bool IsMultiPage() override { return false; }
  void Unload() override;
  void SetLooping(bool on) override { fLooping = on; }
  bool IsLooping() override { return fLooping; }

  // State
  SeekState GetSeekState() const { return fSeekState; }
  float GetCurrentTime() const { return fCurrentTime; }
  float GetPendingSeek() const { return fPendingSeek; }
  bool IsReady() const { return fReady; }
  bool IsWindowShown() const { return fWindowShown; }
  int32_t GetPositionCalls() const { return fPositionCalls; }
  AnimationPlayerHost* GetHost() const { return fHost.get(); }
  /// The show timer fires (a movie's window shows half a second after it
  /// was first placed).
  void ShowTimerFired();
  bool IsShowTimerTicking() const;

private:
  void PositionWindow();
  float CallNumber(const std::string& request);

  AnimationPlayerFactory fFactory;
  std::unique_ptr<AnimationPlayerHost> fHost;
  bool fLooping = false;
  float fCurrentTime = 0;
  float fTotalTime = 0;
  SeekState fSeekState = kSeekIdle;
  float fPendingSeek = 0;
  bool fIsVideo = false;
  bool fIsMovie = false;
  bool fPlayRequested = false;
  bool fReady = false;
  bool fWindowShown = false;
  float fVideoWidth = 0;
  float fVideoHeight = 0;
  int32_t fPositionCalls = 0;
  std::unique_ptr<Tarvo::CTimer> fShowTimer;
};

} // namespace KelvraUI

#endif
