// PtVideoUtils.h - the grid's view of the download engine's streaming-media player, as far as a
// grid cell plays its video in place.
//
// The engine library sits above this one, so the grid reaches its player
// through a factory that the engine installs (PtInstallPlayerInGrid, before
// main in the program) and tests replace with scripted players: the player
// operations the cell's video controls call, and createStreamingMediaObject,
// which answers null (so no video opens) when no factory is installed. It
// lives in the same inline namespace as the grid's picture requests so that the
// real classes are never linked in their place.
#ifndef FETCHORA_WIDGETS_PTVIDEOUTILS_H
#define FETCHORA_WIDGETS_PTVIDEOUTILS_H

#include <QRect>
#include <QString>

#include <functional>

class QWidget;

inline namespace PtGridLinks {

// A movie loaded for playing over a rectangle of the main widget. Positions
// and durations are in milliseconds.
class PtStreamingMedia {
public:
  virtual ~PtStreamingMedia() = default;

  virtual bool isLoaded() const { return true; }
  virtual void CloseMedia() {}
  virtual QRect GetMediaRect() { return QRect(); }
  virtual void SetMediaLocation(const QRect&, bool) {}
  virtual int GetDurationInMilliseconds() { return 0; }
  virtual void SetPlaybackPositionInMilliseconds(int) {}
  virtual int GetPlaybackPositionInMilliseconds() { return 0; }
  virtual void Play() {}
  virtual void Pause() {}
  virtual void Stop() {}
  virtual bool IsFinished() { return false; }
  virtual void Update() {}
  virtual void Idle() {}
};

namespace PtVideoUtils {
enum eStreamingTechnology { eQuickTime = 0 };

using Factory = std::function<PtStreamingMedia*(const QString& path, QWidget* widget,
                                                const QRect& rect, bool fit)>;
// The engine (or a test) installs the players the grid gets; none
// installed answers null.
void setStreamingMediaFactory(Factory factory);

// A loaded player the caller deletes, or null.
PtStreamingMedia* createStreamingMediaObject(const QString& path, QWidget* widget,
                                             const QRect& rect, bool fit,
                                             eStreamingTechnology technology, bool);
} // namespace PtVideoUtils

} // namespace PtGridLinks

#endif
