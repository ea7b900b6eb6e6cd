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

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

class PtMediaMetadata;
class PtPixmaps;
class QIODevice;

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

  // The task's work, on the calling thread; a picture's metadata read
  // beforehand, when given, is not read again.
  static PtThumbnailResult make(const QString& path, int modelType, PtPixmaps* pixmaps,
                                std::stop_token stop, PtMediaMetadata* read = nullptr);
  // Placeholder number, fitted into 160 x 120; empty without pixmaps.
  static PtPixmap placeholder(PtPixmaps* pixmaps, int number);
  // Whether the worker posts the event that prepares movies before the
  // task: a supported format that is neither a PDF nor an audio file.
  static bool wantsMovieInit(const QString& path);
  // The picture on device (read from its position) decoded by Qt's image
  // reader at a reduced scale, turned as its orientation says and fitted
  // into the thumbnail; false when it cannot be read or is refused
  // unread (see fitsItsBytes).
  static bool readScaled(QIODevice& device, PtPixmap& pixmap);
  // Whether a picture may be handed to Qt's image reader: false for a PNG
  // one of whose chunks, other than image data, declares more bytes than
  // follow it, or whose size cannot be known. Such a chunk of a file of a
  // few bytes can declare gigabytes, and libpng takes the memory before it
  // finds the file short. Other files pass. The device's position is kept.
  static bool fitsItsBytes(QIODevice& device);

private:
  PtThumbnailResult mResult;
  std::mutex mLock;
  std::condition_variable mWake;
  bool mDone = false;
  std::jthread mThread;
};

// The metadata of a picture that the rename rules and the grid use
// (PtImageFile::getMetadata's values); read stays false when the file's
// metadata could not be read.
struct PtPictureMetadata {
  bool read = false;
  long long date = 0;
  float fNumber = 0, exposureTime = 0, exposureBias = 0, focalLength = 0;
  QString exposureTimeText, brightness, lens, profileName, whiteBalance, imageUniqueId, author, headline, urgency,
      title, preservedFileName;
  long isoSpeed = 0;
  int width = 0, height = 0;
  double resolution = 0;

  // Reads the file's metadata; read false when it cannot be read.
  static PtPictureMetadata of(const QString& path);
  // The values of metadata read beforehand.
  static PtPictureMetadata of(PtMediaMetadata& metadata);
};

// Makes the final thumbnails of picture files, with their metadata when
// asked, on a few threads of its own, so that the files of a card take the
// processors there are rather than one after another. The caller (the
// worker, which alone touches the device) either brings each file to a local
// path before it submits it, or reads the file's bytes itself and submits
// them with it: a JPEG's first bytes up to its first scan, which hold its
// metadata and embedded thumbnail, or the whole file. Made from its first
// bytes only, a picture without an embedded thumbnail comes back with
// wantsWholeFile set and no thumbnail, for the caller to submit again with
// all of its bytes. Results come back in the order of submission. The
// destructor stops the jobs and waits for the threads; nothing is killed.
class PtThumbnailPool {
public:
  struct Done {
    uint32_t id = 0;
    PtThumbnailResult thumbnail;
    PtPictureMetadata metadata; // read only when asked
    bool wantsWholeFile = false; // made from the first bytes, and they were not enough
  };

  // threads 0: one per processor this process may run on.
  explicit PtThumbnailPool(PtPixmaps* pixmaps, int threads = 0);
  ~PtThumbnailPool();
  PtThumbnailPool(const PtThumbnailPool&) = delete;
  PtThumbnailPool& operator=(const PtThumbnailPool&) = delete;

  // bytes: empty to read the file at path here; else the file's bytes, all
  // of them when whole, else its first ones. Either way path names the file
  // (its type goes by its extension).
  void submit(uint32_t id, const QString& path, bool readMetadata, const QByteArray& bytes = QByteArray(),
              bool whole = false);
  // The next result in submission order, waiting up to `time` for it; false
  // when it is not there by then or nothing is pending. One thread takes
  // the results. When the next one is not there yet, the wait lasts until
  // `batch` of them are there in order (fewer when fewer are pending), or
  // until one is there and no more jobs are queued than the pool has
  // threads, so that a caller taking a card's thousands of results wakes
  // once for each batch, and one that brings the next jobs as results come
  // still hears of each at once.
  bool next(Done& out, std::chrono::milliseconds time, std::size_t batch = 1);
  // Submitted and not yet taken by next().
  std::size_t pending() const;
  // The bytes of the jobs submitted that no thread has begun.
  qsizetype queuedBytes() const;
  int threads() const { return static_cast<int>(mThreads.size()); }
  // Asks the jobs to stop; the pending results are dropped.
  void stop();

  // The processors this process may run on (at least 1).
  static int processors();
  // For the caller's reads: a JPEG's bytes up to and with the header of its
  // first scan (all of them, whole set, when it ends before one), empty when
  // the file cannot be read or is not a JPEG; and all of a file's bytes,
  // empty when it cannot be read or is too large to decode for a thumbnail.
  static QByteArray readJpegHead(const QString& path, bool& whole);
  static QByteArray readWholeFile(const QString& path);

private:
  struct Job {
    uint64_t sequence;
    uint32_t id;
    QString path;
    bool readMetadata;
    QByteArray bytes;
    bool whole;
  };
  void run(std::stop_token stop);

  PtPixmaps* mPixmaps;
  mutable std::mutex mLock;
  std::condition_variable mWork, mDone;
  std::deque<Job> mJobs;
  std::map<uint64_t, Done> mResults;
  uint64_t mSubmitted = 0, mTaken = 0;
  uint64_t mReady = 0;  // results there in order from mTaken on
  uint64_t mWanted = 0; // while next() waits: the results in order it waits for
  qsizetype mQueuedBytes = 0;
  std::stop_source mStop;
  std::size_t mThreadCount = 0; // set before the threads start
  std::vector<std::jthread> mThreads;
};

#endif
