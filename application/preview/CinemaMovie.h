//===- application/preview/CinemaMovie.h - The item a view shows for media --===//
//
// A movie item is what a presentation view shows for a movie, a sound
// file, an animation-player file or an item with a moving preview. It
// plays nothing itself: it wraps the player item chosen for the file (the
// animation-player item for "vmf", "vmv" and "vm4", exactly so spelt; the
// software movie item otherwise, since every view draws in software here)
// and hands the DynamicMediaPlayer operations to it. A file without a
// picture, or one no player opens, shows the node's icon instead (in the
// view's scene layer), while a player keeps playing the sound unseen.
//
// The item owns the playback preferences: auto play and auto loop, kept
// apart for sound ("AudioAutoPlay", "AudioAutoLoop", both true when absent)
// and for pictures ("VideoAutoPlay" false, "VideoAutoLoop" true when
// absent), and starts every player at "DynamicMediaVolumeSlider".
//
// An item whose moving preview is an animated GIF in its metadata (dynamic
// media type 4) plays that GIF from a file of the private temporary folder
// ("TOVK Dynamic Thumbnail", the time, ".gif"; made new, readable by the
// user only) that goes with the item.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_CINEMAMOVIE_H
#define APPLICATION_PREVIEW_CINEMAMOVIE_H

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "application/preview/CinemaImageEnvelope.h"
#include "application/preview/DynamicMediaPlayer.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {

/// What a movie item asks of the node it shows.
class CinemaMovieSource {
public:
  virtual ~CinemaMovieSource() = default;
  /// Starts fetching the file when it is not on disk (without waiting).
  virtual void AcquireFileWhenMissing() = 0;
  virtual uint32_t GetDynamicMediaType() = 0;
  /// The file's path; "" without one.
  virtual std::string GetPath() = 0;
  /// The animated GIF of the moving preview; false without metadata,
  /// true with empty bytes when the metadata holds none.
  virtual bool GetAnimatedThumbnail(std::string& bytes) = 0;
  /// The rendered movie of a 3D item; "" for none.
  virtual std::string GetRenderedMoviePath() = 0;
  /// The source of another file, taking this one's place.
  virtual std::unique_ptr<CinemaMovieSource> ForPath(const std::string& path) = 0;
  /// The icon as words 0xAARRGGBB, width a row; false without one.
  virtual bool GetIconPixels(std::vector<uint32_t>& words, int32_t& width, int32_t& height) = 0;
};

/// The source of a node of the node model.
std::unique_ptr<CinemaMovieSource> MakeNodeMovieSource(const boost::shared_ptr<KelvraCore::KelvraNode>& node);

class CinemaMovie : public CinemaImageEnvelope, public DynamicMediaPlayer {
public:
  enum : uint32_t { kAnimatedThumbnailType = 4, k3DType = 6 };

  CinemaMovie(CinemaView* view, std::unique_ptr<CinemaMovieSource> source);
  ~CinemaMovie() override;

  /// The envelope's step; the player items ask for their own ticks.
  bool AnimateStep(const Tarvo::CSystemTime& time) override;

  // DynamicMediaPlayer (the item's own placement keeps its names)
  using CinemaImageEnvelope::GetPosition;
  using CinemaImageEnvelope::SetPosition;
  using DynamicMediaPlayer::GetPosition;
  using DynamicMediaPlayer::SetPosition;
  void Play() override;
  bool IsPlaying() override;
  void Pause() override;
  void SetVolume(int32_t value, int32_t scale) override;
  void GetVolume(int32_t& value, int32_t& scale) override;
  void SetPosition(int32_t value, int32_t scale) override;
  void GetPosition(int32_t& value, int32_t& scale) override;
  void Update() override;
  bool NeedsUpdate() override;
  /// The player's first answer, kept.
  bool IsAudioOnly() override;
  void Activate() override;
  void Deactivate() override;
  bool HasControls() override;
  bool IsMultiPage() override;
  void Unload() override;
  /// The player's flag and the medium's preference.
  void SetLooping(bool on) override;
  /// The medium's preference; the player is not asked.
  bool IsLooping() override;

  // Own operations, in slot order
  virtual bool GetAutoPlay();
  virtual DynamicMediaPlayer* GetPlayer() const { return fPlayer; }
  /// The item to wrap: the player item, the icon item, or null.
  virtual CinemaImage* CreatePlayer(CinemaView* view, CinemaMovieSource& source);

  // State
  CinemaImage* GetIconItem() const { return fIcon; }
  CinemaImage* GetPlayerItem() const;
  /// The moving preview's file; "" for none.
  const std::string& GetDynamicThumbnailPath() const { return fThumbnailPath; }
  int32_t GetAudioOnlyQueries() const { return fAudioOnlyQueries; }

  /// Makes the moving preview's file (see above); "" when it cannot be
  /// made or the source has no metadata. Exposed for tests.
  static std::string MakeDynamicThumbnailFile(CinemaMovieSource& source);

private:
  bool fAudioOnly = false;
  int32_t fAudioOnlyQueries = 0;
  DynamicMediaPlayer* fPlayer = nullptr;
  CinemaImage* fIcon = nullptr;
  std::string fThumbnailPath;
  CinemaView* fView = nullptr;
  // The player item while the icon is wrapped in its place.
  std::unique_ptr<CinemaImage> fHiddenPlayer;
  CinemaImage* fCreatedPlayerItem = nullptr;
};

} // namespace KelvraUI

#endif
