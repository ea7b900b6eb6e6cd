// PtStreamingMedia.h - the player abstraction through which videos give poster frames and play in a
// grid cell.
//
// PtStreamingMedia does nothing by default; PtQuickTime (PtQuickTime.h) plays
// movies. The operations are declared in their fixed order.
#ifndef FETCHORA_ENGINE_PTSTREAMINGMEDIA_H
#define FETCHORA_ENGINE_PTSTREAMINGMEDIA_H

#include <QObject>
#include <QRect>
#include <QSize>

class PtPixmap;

class PtStreamingMedia : public QObject {
  Q_OBJECT
public:
  PtStreamingMedia() : QObject(nullptr) {}
  ~PtStreamingMedia() override = default;

  virtual bool LoadMedia(int, const QRect&, const QString&, bool) { return false; }
  virtual void CloseMedia() { mLoaded = false; }
  virtual QRect GetMediaRect() { return QRect(); }
  virtual void ComputeMediaRect(const QRect&, QRect&) {}
  virtual void SetMediaLocation(const QRect&, bool) {}
  virtual QRect GetPreferredMovieRect() { return QRect(); }
  virtual int GetDurationInMilliseconds() { return 0; }
  virtual int GetFrameCount() { return 0; }
  virtual void SetPlaybackPositionInMilliseconds(int) {}
  virtual int GetPlaybackPositionInMilliseconds() { return 0; }
  virtual void Play() {}
  virtual void Pause() {}
  virtual void Stop() {}
  virtual bool IsFinished() { return false; }
  virtual void Update() {}
  virtual void Idle() {}
  virtual bool GetMediaQPixmap(const QSize&, PtPixmap&, double*) { return false; }
  virtual bool GetMediaQPixmapBasedOnTime(PtPixmap&, int) { return false; }
  virtual void RotateMovie(int) {}
  virtual bool MediaHasAudio() { return false; }
  virtual bool MediaHasVideo() { return false; }
  virtual void SetVolume(int) {}
  virtual int GetVolume() { return 0; }
  virtual void ClearNativeWindow() { mWindow = 0; }

protected:
  int mWindow = 0;      // the native window the movie draws into; 0 off screen
  int mDurationMs = -1; // -1 until known
  bool mLoaded = false;
};

#endif
