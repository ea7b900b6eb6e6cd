// PtThumbnailTask.cpp - makes one final thumbnail on a thread of its own that the worker can stop,
// never kill.
#include "fetchora/engine/PtThumbnailTask.h"

#include "fetchora/dct/DCTBudget.h"
#include "fetchora/engine/PtQuickTime.h"
#include "fetchora/imagelibrary/imaging/PtImageFile.h"
#include "fetchora/imagelibrary/media/PtMediaMetadata.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/PtDate.h"
#include "fetchora/ptplatform/gui/PtPixmaps.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {

constexpr int kThumbnailTaskWidth = 160;
constexpr int kThumbnailTaskHeight = 120;

// Whether the file begins as a JPEG stream does.
bool IsJpegFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return false;
  const QByteArray head = f.read(3);
  return head.size() == 3 && static_cast<unsigned char>(head[0]) == 0xFF &&
         static_cast<unsigned char>(head[1]) == 0xD8 && static_cast<unsigned char>(head[2]) == 0xFF;
}

// The most memory Qt's image reader may take for one picture's pixels: a
// 64 MP picture at four bytes a pixel, whatever Qt's own default is.
constexpr int kReaderAllocationLimitMB = 256;

// Qt's reader over device, limited, or false when the picture must not be
// handed to it.
bool Admit(QImageReader& reader, QIODevice& device) {
  if (!PtThumbnailTask::fitsItsBytes(device))
    return false;
  reader.setAllocationLimit(kReaderAllocationLimitMB);
  return true;
}

// The picture fitted into the thumbnail, turned as its orientation says,
// decoded at a reduced scale; false when it cannot be read.
bool ReadScaled(QImageReader& reader, PtPixmap& pixmap) {
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty())
    return false;
  const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
  const QSize shown = turned ? size.transposed() : size;
  if (shown.width() > kThumbnailTaskWidth || shown.height() > kThumbnailTaskHeight) {
    const QSize fitted = shown.scaled(kThumbnailTaskWidth, kThumbnailTaskHeight, Qt::KeepAspectRatio);
    reader.setScaledSize((turned ? fitted.transposed() : fitted).expandedTo(QSize(1, 1)));
  }
  const QImage image = reader.read();
  if (image.isNull())
    return false;
  pixmap.convertFromImage(image);
  return !pixmap.isNull();
}

bool ReadScaled(const QString& path, PtPixmap& pixmap) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && PtThumbnailTask::readScaled(file, pixmap);
}

// A picture's thumbnail from its bytes, which the worker read (see
// PtThumbnailPool): the embedded one, read with the metadata; else, from all
// of the bytes, the picture decoded at a reduced scale. From the first
// bytes only, a picture without an embedded thumbnail sets wantsWholeFile
// and gets nothing yet. values, when read, give the shot date.
PtThumbnailResult MakeFromBytes(const QString& path, const QByteArray& bytes, bool whole, PtMediaMetadata& metadata,
                                const PtPictureMetadata& values, PtPixmaps* pixmaps, std::stop_token stop,
                                bool& wantsWholeFile) {
  PtThumbnailResult r;
  wantsWholeFile = false;
  try {
    if (stop.stop_requested())
      return r;
    int width = kThumbnailTaskWidth, height = kThumbnailTaskHeight;
    long long date = values.date;
    bool quick = false;
    try {
      quick = values.read ? PtImageFile::getThumbnailQuick(metadata, r.pixmap, width, height)
                          : PtImageFile::getThumbnailQuickAndDateTime(metadata, r.pixmap, width, height, date);
    } catch (...) {
      quick = false;
    }
    if (quick && !r.pixmap.isNull()) {
      r.obtained = true;
      r.dateTime = date;
      return r;
    }
    r.pixmap = PtPixmap();
    if (!whole) {
      wantsWholeFile = true;
      return r;
    }
    QByteArray held = bytes; // shared, not copied
    QBuffer buffer(&held);
    if (!stop.stop_requested() && buffer.open(QIODevice::ReadOnly))
      r.obtained = PtThumbnailTask::readScaled(buffer, r.pixmap);
    // What Qt's reader cannot read, the picture loader may: it reads the file.
    if (!r.obtained && !stop.stop_requested() &&
        PtImageFile::loadImageForDisplay(path, kThumbnailTaskWidth, kThumbnailTaskHeight, r.pixmap) &&
        !r.pixmap.isNull())
      r.obtained = true;
    if (!r.obtained)
      r.pixmap = PtThumbnailTask::placeholder(pixmaps, 408);
    long long when = 0;
    if (values.read)
      r.dateTime = values.date;
    else if (metadata.isValid() && metadata.getDateTime(when))
      r.dateTime = when;
  } catch (...) {
    r = PtThumbnailResult();
    r.pixmap = PtThumbnailTask::placeholder(pixmaps, 408);
  }
  return r;
}

} // namespace

PtPixmap PtThumbnailTask::placeholder(PtPixmaps* pixmaps, int number) {
  if (!pixmaps)
    return PtPixmap();
  const QImage image = pixmaps->getImage(number);
  if (image.isNull())
    return PtPixmap();
  // Fitted once for each picture: a card lists thousands of items with one.
  static std::mutex lock;
  static std::map<qint64, PtPixmap> fitted;
  std::lock_guard<std::mutex> guard(lock);
  const auto found = fitted.find(image.cacheKey());
  if (found != fitted.end())
    return found->second;
  PtPixmap p;
  p.convertFromImage(image);
  const PtPixmap made = p.resample(kThumbnailTaskWidth, kThumbnailTaskHeight);
  if (fitted.size() < 64)
    fitted.emplace(image.cacheKey(), made);
  return made;
}

bool PtThumbnailTask::readScaled(QIODevice& device, PtPixmap& pixmap) {
  QImageReader reader(&device);
  return Admit(reader, device) && ReadScaled(reader, pixmap);
}

bool PtThumbnailTask::fitsItsBytes(QIODevice& device) {
  static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
  const QByteArray head = device.peek(8);
  if (DCTLooksLikeJpeg(reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size()))) {
    if (device.isSequential())
      return false;
    if (auto* buffer = qobject_cast<QBuffer*>(&device)) {
      const QByteArray& bytes = buffer->data();
      const qint64 from = std::min<qint64>(buffer->pos(), bytes.size());
      return DCTCheckBudget(reinterpret_cast<const uint8_t*>(bytes.constData()) + from, size_t(bytes.size() - from)) ==
             DCTVerdict::kFits;
    }
    // Any other device is read through a window, and left where it was.
    const qint64 start = device.pos();
    const DCTReadAt read = [&device, start](size_t at, uint8_t* into, size_t count) -> size_t {
      if (!device.seek(start + qint64(at)))
        return 0;
      const qint64 got = device.read(reinterpret_cast<char*>(into), qint64(count));
      return got > 0 ? size_t(got) : 0;
    };
    const bool fits = DCTCheckBudget(read, size_t(std::max<qint64>(0, device.size() - start))) == DCTVerdict::kFits;
    device.seek(start);
    return fits;
  }
  if (head != QByteArray::fromRawData(kSignature, 8))
    return true;
  if (device.isSequential())
    return false;
  const qint64 start = device.pos(), size = device.size();
  bool fits = true;
  // Chunks are length (4 bytes, big-endian), type (4), data, CRC (4).
  for (qint64 at = start + 8; at + 8 <= size;) {
    if (!device.seek(at))
      break;
    const QByteArray head = device.read(8);
    if (head.size() != 8)
      break;
    const auto byte = [&head](int i) { return quint32(static_cast<unsigned char>(head[i])); };
    const quint32 length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    const QByteArray type = head.mid(4, 4);
    const qint64 left = size - (at + 8);
    // Image data is inflated as it is read; a truncated picture may still
    // show what it holds. Any other chunk is taken whole at its length.
    if (type == "IDAT" ? length > 0x7FFFFFFFu : qint64(length) > left) {
      fits = false;
      break;
    }
    if (type == "IEND")
      break;
    at += 12 + qint64(length);
  }
  device.seek(start);
  return fits;
}

bool PtThumbnailTask::wantsMovieInit(const QString& path) {
  return AppUtils::isSupportedImportFileFormat(path) && !AppUtils::isPdfFile(path) &&
         !AppUtils::isAudioFile(path);
}

PtThumbnailResult PtThumbnailTask::make(const QString& path, int modelType, PtPixmaps* pixmaps,
                                        std::stop_token stop, PtMediaMetadata* read) {
  PtThumbnailResult r;
  // Whatever cannot be made ends with the media type's picture, never with
  // the loading picture the item was listed with.
  const int failed = modelType == 1 ? 407 : modelType == 2 ? 256 : 408;
  try {
    // Not a supported format, a PDF or audio: the item keeps the picture
    // it was listed with, which is already its type's.
    if (!wantsMovieInit(path))
      return r;
    if (modelType == 1) {
      if (path.endsWith(QLatin1String("vmf"), Qt::CaseInsensitive) ||
          path.endsWith(QLatin1String("vmv"), Qt::CaseInsensitive)) {
        r.pixmap = placeholder(pixmaps, 407);
        return r;
      }
      std::atomic<bool> halt{stop.stop_requested()};
      std::stop_callback onStop(stop, [&halt] { halt.store(true); });
      r.setAsPosterFrameEnabled = r.playPauseEnabled = r.scrubbingEnabled = true;
      std::unique_ptr<PtQuickTime> player(PtVideoUtils::createStreamingMediaObject(
          path, nullptr, QRect(), false, PtVideoUtils::eQuickTime, true, &halt));
      double posterMs = 0;
      if (player && player->GetMediaQPixmap(QSize(kThumbnailTaskWidth, kThumbnailTaskHeight), r.pixmap, &posterMs)) {
        r.posterFrameMs = static_cast<long long>(posterMs);
        r.obtained = true;
      } else {
        r.pixmap = placeholder(pixmaps, 407);
        r.posterFrameMs = 0;
        r.setAsPosterFrameEnabled = r.playPauseEnabled = r.scrubbingEnabled = false;
      }
      return r;
    }
    if (modelType == 2) {
      r.pixmap = placeholder(pixmaps, 256);
      return r;
    }
    if (stop.stop_requested())
      return r;
    // The thumbnail the camera embedded, with the shot date, read in one
    // pass over the metadata; else the picture decoded and fitted.
    int width = kThumbnailTaskWidth, height = kThumbnailTaskHeight;
    long long date = 0;
    bool quick = false;
    try {
      quick = read ? PtImageFile::getThumbnailQuickAndDateTime(*read, r.pixmap, width, height, date)
                   : PtImageFile::getThumbnailQuickAndDateTime(path, r.pixmap, width, height, date);
    } catch (...) {
      quick = false;
    }
    if (quick && !r.pixmap.isNull()) {
      r.obtained = true;
      r.dateTime = date;
      return r;
    }
    r.pixmap = PtPixmap();
    // A JPEG is decoded at the smallest scale its coding gives (down to an
    // eighth) that still fills the thumbnail: a full-size decode of a 24 MP
    // picture for 160 x 120 pixels costs some fifty times as much.
    if (!stop.stop_requested() && IsJpegFile(path))
      r.obtained = ReadScaled(path, r.pixmap);
    if (r.obtained) {
    } else if (!stop.stop_requested() && PtImageFile::loadImageForDisplay(path, kThumbnailTaskWidth, kThumbnailTaskHeight, r.pixmap) &&
        !r.pixmap.isNull()) {
      r.obtained = true;
    } else if (QFile file(path); !stop.stop_requested() && file.open(QIODevice::ReadOnly)) {
      QImageReader reader(&file);
      if (Admit(reader, file)) {
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (size.isValid() && !size.isEmpty())
          reader.setScaledSize(size.scaled(kThumbnailTaskWidth, kThumbnailTaskHeight, Qt::KeepAspectRatio));
        const QImage image = reader.read();
        if (!image.isNull()) {
          r.pixmap.convertFromImage(image.size().width() > kThumbnailTaskWidth || image.size().height() > kThumbnailTaskHeight
                                        ? image.scaled(kThumbnailTaskWidth, kThumbnailTaskHeight, Qt::KeepAspectRatio)
                                        : image);
          r.obtained = !r.pixmap.isNull();
        }
      }
    }
    if (!r.obtained)
      r.pixmap = placeholder(pixmaps, 408);
    // The shot date from the picture's metadata.
    if (!stop.stop_requested()) {
      if (PtImageFile::getThumbnailDateTime(path, date))
        r.dateTime = date;
    }
  } catch (...) {
    r = PtThumbnailResult();
    r.pixmap = placeholder(pixmaps, failed);
  }
  return r;
}

PtThumbnailTask::PtThumbnailTask(const QString& path, int modelType, PtPixmaps* pixmaps) {
  mThread = std::jthread([this, path, modelType, pixmaps](std::stop_token stop) {
    PtThumbnailResult r = make(path, modelType, pixmaps, stop);
    std::lock_guard<std::mutex> lock(mLock);
    mResult = std::move(r);
    mDone = true;
    mWake.notify_all();
  });
}

PtThumbnailTask::~PtThumbnailTask() { stop(); }

bool PtThumbnailTask::waitFor(std::chrono::milliseconds time) {
  std::unique_lock<std::mutex> lock(mLock);
  return mWake.wait_for(lock, time, [this] { return mDone; });
}

void PtThumbnailTask::stop() {
  if (mThread.joinable()) {
    mThread.request_stop();
    mThread.join();
  }
}

// The pool ---------------------------------------------------------------------------------------

PtPictureMetadata PtPictureMetadata::of(const QString& path) {
  try {
    PtMediaMetadata metadata(path);
    return of(metadata);
  } catch (...) {
    return PtPictureMetadata(); // a file that cannot be read gives nothing
  }
}

PtPictureMetadata PtPictureMetadata::of(PtMediaMetadata& metadata) {
  PtPictureMetadata m;
  try {
    PtImageFile::getMetadata(metadata, m.date, m.fNumber, m.exposureTime, m.exposureTimeText, m.exposureBias, m.isoSpeed,
                             m.brightness, m.lens, m.focalLength, m.width, m.height, m.resolution, m.profileName,
                             m.whiteBalance, m.imageUniqueId, m.author, m.headline, m.urgency, m.title,
                             m.preservedFileName);
    m.read = true;
  } catch (...) {
    m = PtPictureMetadata(); // a file that cannot be read gives nothing
  }
  return m;
}

// A JPEG's bytes up to and with the header of its first scan, which hold
// its metadata and its embedded thumbnail, read in a few calls; all of the
// file's bytes (whole set) when it ends before a scan. Empty when the file
// cannot be read or is not a JPEG. The reads are short, so that a small
// head is not read with much of the picture after it. They go into a
// buffer this thread keeps, and the head comes back in a block of its own
// size: heads wait in the pool's queue by the thousand, and fresh memory
// costs more than the copy.
QByteArray PtThumbnailPool::readJpegHead(const QString& path, bool& whole) {
  whole = false;
  // The file is read with the system's calls: the worker opens thousands.
  struct File {
    int fd;
    ~File() {
      if (fd >= 0)
        ::close(fd);
    }
  } file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0)
    return QByteArray();
  constexpr qsizetype kStep = 16 * 1024;
  constexpr qsizetype kMaxHead = 16 * 1024 * 1024; // more than any metadata a JPEG may carry before its scan
  constexpr qsizetype kKeptBuffer = 1024 * 1024;   // larger heads are read into a buffer of their own
  thread_local std::vector<char> kept;
  std::vector<char> own;
  std::vector<char>* buffer = &kept;
  qsizetype size = 0;
  bool ended = false; // the file's end was read
  // Reads on until `end` bytes are there; false at the file's end or a failed read.
  const auto have = [&](qsizetype end) {
    while (size < end) {
      const qsizetype want = size + std::max(kStep, end - size);
      if (qsizetype(buffer->size()) < want) {
        if (buffer == &kept && want > kKeptBuffer) {
          own.assign(kept.begin(), kept.begin() + size);
          buffer = &own;
        }
        buffer->resize(size_t(want));
      }
      ssize_t got;
      do
        got = ::read(file.fd, buffer->data() + size, size_t(want - size));
      while (got < 0 && errno == EINTR);
      if (got <= 0) {
        ended = got == 0;
        return false;
      }
      size += got;
    }
    return true;
  };
  const auto upTo = [&](qsizetype end) { return QByteArray(buffer->data(), std::min(end, size)); };
  have(kStep);
  const auto at = [&](qsizetype i) { return static_cast<unsigned char>((*buffer)[size_t(i)]); };
  if (size < 4 || at(0) != 0xFF || at(1) != 0xD8 || at(2) != 0xFF)
    return QByteArray();
  qsizetype i = 2;
  for (;;) {
    if (i > kMaxHead)
      return upTo(i);
    if (!have(i + 4)) {
      whole = ended;
      return upTo(size);
    }
    if (at(i) != 0xFF) // not a marker: the metadata reader judges what there is
      return upTo(i);
    const int marker = at(i + 1);
    if (marker == 0xFF) { // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    if (marker == 0xD9)
      return upTo(i + 2);
    const qsizetype end = i + 2 + ((at(i + 2) << 8) | at(i + 3));
    if (marker == 0xDA) {
      if (!have(end))
        whole = ended;
      return upTo(end);
    }
    i = end;
  }
}

// All of a file's bytes; empty when it cannot be read or is larger than a
// picture that is decoded for its thumbnail can sensibly be.
QByteArray PtThumbnailPool::readWholeFile(const QString& path) {
  constexpr qint64 kMaxBytes = qint64(512) * 1024 * 1024;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes)
    return QByteArray();
  return file.readAll();
}

int PtThumbnailPool::processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return CPU_COUNT(&set);
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

PtThumbnailPool::PtThumbnailPool(PtPixmaps* pixmaps, int threads) : mPixmaps(pixmaps) {
  const int n = std::max(1, std::min(threads > 0 ? threads : processors(), 16));
  mThreadCount = std::size_t(n);
  for (int i = 0; i < n; ++i)
    mThreads.emplace_back([this](std::stop_token) { run(mStop.get_token()); });
}

PtThumbnailPool::~PtThumbnailPool() {
  stop();
  mThreads.clear(); // joins
}

void PtThumbnailPool::submit(uint32_t id, const QString& path, bool readMetadata, const QByteArray& bytes,
                             bool whole) {
  {
    std::lock_guard<std::mutex> lock(mLock);
    mJobs.push_back({mSubmitted++, id, path, readMetadata, bytes, whole});
    mQueuedBytes += bytes.size();
  }
  mWork.notify_one();
}

bool PtThumbnailPool::next(Done& out, std::chrono::milliseconds time, std::size_t batch) {
  std::unique_lock<std::mutex> lock(mLock);
  if (mTaken == mSubmitted)
    return false;
  if (mReady == 0) {
    mWanted = std::max<uint64_t>(1, std::min<uint64_t>(batch, mSubmitted - mTaken));
    // Against the system clock: its wait is one that thread checkers follow.
    const auto until = std::chrono::system_clock::now() + time;
    mDone.wait_until(lock, until, [this] { return mReady >= mWanted || mStop.stop_requested(); });
    mWanted = 0;
    // Woken early by an idle thread, or at the end of the time: what is there.
  }
  if (mReady == 0 || mStop.stop_requested())
    return false;
  const auto found = mResults.find(mTaken);
  if (found == mResults.end())
    return false;
  out = std::move(found->second);
  mResults.erase(found);
  ++mTaken;
  --mReady;
  return true;
}

std::size_t PtThumbnailPool::pending() const {
  std::lock_guard<std::mutex> lock(mLock);
  return static_cast<std::size_t>(mSubmitted - mTaken);
}

qsizetype PtThumbnailPool::queuedBytes() const {
  std::lock_guard<std::mutex> lock(mLock);
  return mQueuedBytes;
}

void PtThumbnailPool::stop() {
  {
    std::lock_guard<std::mutex> lock(mLock);
    mStop.request_stop();
    mJobs.clear();
    mQueuedBytes = 0;
    mResults.clear();
    mTaken = mSubmitted;
    mReady = 0;
  }
  mWork.notify_all();
  mDone.notify_all();
}

void PtThumbnailPool::run(std::stop_token stop) {
  // A card's thumbnails by the thousand, kept by its items.
  PtImageFile::setPicturesInBlocks(true);
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mLock);
      mWork.wait(lock, [&] { return !mJobs.empty() || stop.stop_requested(); });
      if (stop.stop_requested())
        return;
      job = std::move(mJobs.front());
      mJobs.pop_front();
      mQueuedBytes -= job.bytes.size();
    }
    Done done;
    done.id = job.id;
    if (!job.bytes.isEmpty()) {
      // The bytes the worker read: the file is not opened here.
      try {
        PtMediaMetadata metadata(job.bytes, job.path, PtMediaMetadata::kShownValues);
        if (job.readMetadata)
          done.metadata = PtPictureMetadata::of(metadata);
        if (!stop.stop_requested())
          done.thumbnail =
              MakeFromBytes(job.path, job.bytes, job.whole, metadata, done.metadata, mPixmaps, stop, done.wantsWholeFile);
      } catch (...) {
        done.thumbnail = PtThumbnailResult();
        done.thumbnail.pixmap = PtThumbnailTask::placeholder(mPixmaps, 408);
      }
    } else if (job.readMetadata) {
      // One read of the file's metadata for both.
      std::unique_ptr<PtMediaMetadata> metadata;
      try {
        metadata = std::make_unique<PtMediaMetadata>(job.path, PtMediaMetadata::kShownValues);
        done.metadata = PtPictureMetadata::of(*metadata);
      } catch (...) {
        metadata.reset();
      }
      if (!stop.stop_requested())
        done.thumbnail = PtThumbnailTask::make(job.path, 0, mPixmaps, stop, metadata.get());
    } else if (!stop.stop_requested()) {
      done.thumbnail = PtThumbnailTask::make(job.path, 0, mPixmaps, stop);
    }
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mLock);
      if (stop.stop_requested())
        return;
      mResults.emplace(job.sequence, std::move(done));
      if (job.sequence == mTaken + mReady)
        while (mResults.count(mTaken + mReady) != 0)
          ++mReady;
      // The taker hears of its batch, or of what there is once the queue
      // is short enough to run dry before the batch is made: a taker that
      // brings the next jobs as results come must hear of each then.
      wake = mWanted != 0 && mReady != 0 && (mReady >= mWanted || mJobs.size() <= mThreadCount);
    }
    if (wake)
      mDone.notify_all();
  }
}
