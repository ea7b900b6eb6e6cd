// PtThumbnailTask.h - makes one final thumbnail on a thread of its own that the worker can stop,
// never kill.
//
// The worker starts a task for a local file it made (a file in the
// dialog's private import folder, or a file of a mounted volume), waits for
// it in slices so that it sees the dialog's stop request within a second,
// and asks it to stop when loading is cancelled: the task's stop token
// halts its movie calls at once and it ends at its next check.
//
// An image's thumbnail is the one embedded in it, read with its shot date
// (PtImageFile::getThumbnailQuickAndDateTime); without one the picture is
// decoded for display (PtImageFile::loadImageForDisplay, then Qt's image
// reader), at most 160 x 120 kept in proportion. A supported file whose
// thumbnail cannot be made gets its media type's picture (408 image, 407
// video, 256 audio) in place of the loading picture.
#ifndef FETCHORA_ENGINE_PTTHUMBNAILTASK_H
#define FETCHORA_ENGINE_PTTHUMBNAILTASK_H

#include "fetchora/ptplatform/gui/PtPixmap.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

class PtPixmaps;

struct PtThumbnailResult {
  PtPixmap pixmap;        // empty when nothing could be made
  long long dateTime = 0; // shot date, seconds since 1970; 0 unknown
  bool obtained = false;  // a real picture, not a placeholder
  long long posterFrameMs = 0;
  bool setAsPosterFrameEnabled = false;
  bool playPauseEnabled = false;
  bool scrubbingEnabled = false;
};

class PtThumbnailTask {
public:
  // Starts the task for path (model type 0 image, 1 video, 2 audio).
  // pixmaps, when given, supplies the placeholders; it must outlive the task.
  PtThumbnailTask(const QString& path, int modelType, PtPixmaps* pixmaps);
  // Stops the task and waits for its end.
  ~PtThumbnailTask();
  PtThumbnailTask(const PtThumbnailTask&) = delete;
  PtThumbnailTask& operator=(const PtThumbnailTask&) = delete;

  // True once the task has ended (within the time given).
  bool waitFor(std::chrono::milliseconds time);
  // Asks the task to stop and waits until it has.
  void stop();
  // Valid once waitFor answered true.
  const PtThumbnailResult& result() const { return mResult; }

  // The task's work, on the calling thread.
  static PtThumbnailResult make(const QString& path, int modelType, PtPixmaps* pixmaps,
                                std::stop_token stop);
  // Placeholder number, fitted into 160 x 120; empty without pixmaps.
  static PtPixmap placeholder(PtPixmaps* pixmaps, int number);
  // Whether the worker posts the event that prepares movies before the
  // task: a supported format that is neither a PDF nor an audio file.
  static bool wantsMovieInit(const QString& path);

private:
  PtThumbnailResult mResult;
  std::mutex mLock;
  std::condition_variable mWake;
  bool mDone = false;
  std::jthread mThread;
};

#endif
