// PtMoviePlayerLink.h - the engine's movie player behind a plain interface, for the grid's link.
//
// The grid's player interface and the engine's share class names, so no
// file sees both: the grid's link (PtGridVideoLink.cpp) sees this interface,
// and this interface's source sees the engine's player.
#ifndef FETCHORA_ENGINE_PTMOVIEPLAYERLINK_H
#define FETCHORA_ENGINE_PTMOVIEPLAYERLINK_H

#include <QImage>
#include <QRect>
#include <QString>

#include <memory>

class QWidget;

namespace PtMoviePlayerLink {

// One loaded movie. Times are in milliseconds.
class Player {
public:
  virtual ~Player() = default;
  virtual void close() = 0;
  virtual void setLocation(const QRect& rect, bool fit) = 0;
  virtual int duration() = 0;
  virtual void setPosition(int ms) = 0;
  virtual int position() = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
  virtual bool finished() = 0;
  virtual void idle() = 0;
  // The frame at the playback position; null when there is none.
  virtual QImage frame() = 0;
};

// The movie at path loaded (the movie engine started when it is not yet),
// or null.
std::unique_ptr<Player> open(const QString& path, QWidget* widget, const QRect& rect, bool fit);

} // namespace PtMoviePlayerLink

#endif
