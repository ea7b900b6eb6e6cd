// PtWorkerMedia.cpp - the worker's media listing with placeholders and duplicate marks, and its
// final thumbnails.
#include "fetchora/engine/FetchoraEngineApp.h"
#include "fetchora/engine/PtDownloadDialogLink.h"
#include "fetchora/engine/PtImageThumbnailThread.h"
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/engine/PtPreviewModel.h"
#include "fetchora/engine/PtThumbnailTask.h"
#include "fetchora/engine/PtWorkerEvents.h"
#include "fetchora/engine/copy/VerifiedCopy.h"
#include "fetchora/imagelibrary/imaging/PtImageFile.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/public/includes/PtNameBytes.h"
#include "fetchora/shellbase/IPtApplication.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

QString WorkerMediaFromUcs(const uint16_t* s, int max) {
  int n = 0;
  while (n < max && s[n])
    ++n;
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(s), n);
}

// Whether Qt's file calls cannot reach path by its text: it holds a byte
// that is not UTF-8 (escaped, see PtNameBytes.h), or a U+FFFD that may
// stand for one.
bool OutOfQtReach(const QString& path) {
  return path.contains(QChar(0xFFFD)) ||
         PtNameBytes::HoldsEscapes(std::u16string_view(reinterpret_cast<const char16_t*>(path.utf16()),
                                                       static_cast<std::size_t>(path.size())));
}

// The bytes a path stands for: its escaped bytes as themselves.
std::string PathBytes(const QString& path) {
  std::string bytes;
  if (PtNameBytes::ToBytes(std::u16string_view(reinterpret_cast<const char16_t*>(path.utf16()),
                                               static_cast<std::size_t>(path.size())),
                           bytes))
    return bytes;
  return QFile::encodeName(path).toStdString();
}

// Makes the folders of path that are missing, each private to the user.
bool MakePrivatePath(const QString& path) {
  const std::string p = PathBytes(QDir::cleanPath(path));
  for (std::size_t at = 1; at <= p.size(); ++at) {
    if (at != p.size() && p[at] != '/')
      continue;
    const std::string part = p.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return false;
  }
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Each component of a relative device folder is a plain leaf name.
bool IsContainedRelative(const QString& folder) {
  for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    if (!VerifiedCopy::IsSafeLeafName(part.toStdString()))
      return false;
  return true;
}

// A handle on a model item, released at the end of its scope.
struct ItemRef {
  explicit ItemRef(IPtModelMediaInfo* p) : item(static_cast<PtPreviewMediaInfo*>(p)) {}
  ~ItemRef() {
    if (item)
      item->DecrRefCount();
  }
  ItemRef(const ItemRef&) = delete;
  ItemRef& operator=(const ItemRef&) = delete;
  PtPreviewMediaInfo* operator->() const { return item; }
  PtPreviewMediaInfo* item;
};

} // namespace

PtPixmaps* PtImageThumbnailThread::pixmaps() {
  return Fetchora::gPtApp ? Fetchora::gPtApp->getPixDepot() : nullptr;
}

PtPixmap PtImageThumbnailThread::loadDefaultThumbnail(const QString& path, ModelMediaType& type,
                                                      eMediaItemType itemType, bool& obtained) {
  PtDownloadDialogLink* d = mDialog;
  obtained = false;
  int number;
  if (itemType == kMediaItemAudio) {
    if (d)
      d->mAudioCount.fetch_add(1);
    number = 256;
    type = kMediaAudio;
  } else if (itemType == kMediaItemVideo) {
    if (d)
      d->mVideoCount.fetch_add(1);
    number = AppUtils::isSupportedImportFileFormat(path) ? 260 : 407;
    type = kMediaVideo;
  } else {
    if (d)
      d->mImageCount.fetch_add(1);
    if (itemType == kMediaItemImage)
      number = AppUtils::isPdfFile(path)                     ? 406
               : AppUtils::isSupportedImportFileFormat(path) ? 260
                                                             : 408;
    else
      number = 409;
    type = kMediaPicture;
  }
  return PtThumbnailTask::placeholder(pixmaps(), number);
}

int32_t PtImageThumbnailThread::loadMedia(IEnumMediaItem* items, const QString& downloadFolder) {
  PtDownloadDialogLink* d = mDialog;
  PtQuixSource source;
  currentSource(source);
  const int32_t sourceType = source.source.sourceType;
  const bool itemThumbnail = d && d->mItemThumbnail.load() != 0;
  int32_t result = kQuixOk;
  while (d && d->mCancelRequested.load() == 0) {
    CPropMediaItem r{};
    QuixSetHeader(r);
    result = items->Next(&r.hdr);
    if (result != kQuixOk)
      break;
    if (!QuixHeaderIs<CPropMediaItem>(&r.hdr)) {
      result = kQuixErrInvalidArg;
      break;
    }
    QuixTerminate(r.itemName);
    IMediaItem* media = r.mediaItem;

    // 2. Path and size on the device.
    QString devicePath = WorkerMediaFromUcs(r.itemName, kQuixNameUnits);
    uint32_t size = 0;
    void* detailsOut = nullptr;
    if (media && media->QueryInterface(kIdMediaItemDetails, &detailsOut) && detailsOut) {
      auto* details = static_cast<IMediaItemDetails*>(detailsOut);
      uint16_t buffer[256] = {};
      const int32_t got = details->GetPath(buffer, 255);
      if (got == kQuixOk)
        details->GetFileSize(&size);
      details->Release();
      if (got != kQuixOk) {
        media->Release();
        d->mCancelRequested.store(1);
        post(kPtEvLoadingEnded);
        break;
      }
      devicePath = WorkerMediaFromUcs(buffer, 255);
    }

    // 3. The name; a device's name names a local file only as a plain leaf.
    const QString name =
        WorkerMediaFromUcs(r.itemName, kQuixNameUnits).normalized(QString::NormalizationForm_C);
    if (!VerifiedCopy::IsSafeLeafName(name.toStdString())) {
      qDebug() << "Quix Thread: a device item's name is not a file name:" << name;
      if (media)
        media->Release();
      continue;
    }

    // 4. Folder.
    QString folder;
    if (itemThumbnail) {
      folder = downloadFolder;
    } else {
      const int slash = devicePath.lastIndexOf(QLatin1Char('/'));
      QString dir = slash < 0 ? QString() : devicePath.left(slash + 1);
      if (sourceType != kSourceVolume) {
        removeRootDirFromFilePath(dir);
        // A device folder that would leave the import folder lands in it.
        if (!IsContainedRelative(dir))
          dir.clear();
        folder = QDir::toNativeSeparators(downloadFolder + dir);
      } else {
        folder = dir;
      }
    }
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
      folder += QLatin1Char('/');

    // 5. Sources with their own window hand over their files at once.
    if (sourceType == kSourceOwnWindow && media) {
      const QString target = folder + name;
      const int32_t got = MakePrivatePath(folder)
                              ? media->Download(reinterpret_cast<const uint16_t*>(target.utf16()),
                                                0, &acquireCallback)
                              : kQuixErrFail;
      if (got != kQuixOk) {
        if (cancelled())
          ::unlink(PathBytes(target).c_str());
        d->mCancelRequested.store(1);
        media->Release();
        break;
      }
    }

    // 6, 7. Placeholder and record; the record takes the media item.
    ModelMediaType type = kMediaPicture;
    bool obtained = false;
    PtPixmap picture = loadDefaultThumbnail(folder + name, type,
                                            static_cast<eMediaItemType>(r.itemType), obtained);
    auto* item = new PtPreviewMediaInfo(picture, type, itemThumbnail ? r.fileDateTime : 0, 0,
                                        folder, name, folder, name, media, r.fileDateTime, size);

    // 8. Already in the catalog?
    if (mSinkStateInfo && r.fileDateTime != 0) {
      const std::u16string units = name.toStdU16String();
      const auto* n16 = reinterpret_cast<const uint16_t*>(units.c_str());
      const auto low = static_cast<int32_t>(static_cast<uint64_t>(r.fileDateTime) & 0xFFFFFFFFu);
      const auto high = static_cast<int32_t>(static_cast<uint64_t>(r.fileDateTime) >> 32);
      bool duplicate = false;
      try {
        duplicate = mSinkStateInfo->IsImported(n16, low, high, size, 0) == kQuixOk;
        if (duplicate) {
          void* out = nullptr;
          if (mSinkStateInfo->QueryInterface(kIdSinkDuplicateInfo, &out) && out) {
            auto* info = static_cast<ISinkDuplicateInfo*>(out);
            uint16_t buffer[257] = {};
            if (info->GetImportedFolder(n16, low, high, size, 0, buffer, 256) == kQuixOk)
              item->setDuplicateFolderName(WorkerMediaFromUcs(buffer, 256));
            info->Release();
          }
        }
      } catch (...) {
        duplicate = false;
      }
      if (duplicate) {
        d->mDuplicateCount.fetch_add(1);
        item->setIsDuplicate(true);
      }
    }

    // 9. Into the model, unless loading was cancelled meanwhile.
    if (cancelled()) {
      item->DecrRefCount();
      continue;
    }
    // The running count is only told: the dialog does not answer it, so the
    // listing goes on while the dialog draws it.
    if (d->mSourceShowsOwnUI.load() == 0)
      d->post(new QCustomEvent(kPtEvFoundCount));
    const unsigned int id = mPreviewModel ? mPreviewModel->addModelMediaInfoPtr(item) : 0;
    if (id == 0) {
      item->DecrRefCount();
      continue;
    }
    if (name.endsWith(QLatin1String(".xmp"), Qt::CaseInsensitive)) {
      d->mSidecarIdList.push_back(id);
    } else {
      d->mLoadedMedia.push_back(id);
      if (sourceType == kSourceVolume && !itemThumbnail)
        prefetchThumbnail(item);
    }
    item->DecrRefCount();
  }
  return result;
}

// The queued first bytes the listing keeps at most: beyond them a file's
// thumbnail waits for the thumbnail loading.
constexpr qsizetype kPrefetchBytes = qsizetype(48) << 20;

void PtImageThumbnailThread::prefetchThumbnail(const PtPreviewMediaInfo* item) {
  if (item->getMediaType() == kMediaVideo || item->getMediaType() == kMediaAudio || item->getThumbnailUpdated())
    return;
  const QString path =
      QDir::toNativeSeparators(QDir::cleanPath(item->currentPath()) + QLatin1Char('/') + item->currentFileName());
  // A name the path does not reach is left to the thumbnail loading, which
  // has the source copy it.
  if (OutOfQtReach(path) || !PtThumbnailTask::wantsMovieInit(path) ||
      (mPrefetchPool && mPrefetchPool->queuedBytes() > kPrefetchBytes))
    return;
  bool whole = false;
  const QByteArray head = PtThumbnailPool::readJpegHead(path, whole);
  if (head.isEmpty())
    return;
  if (!mPrefetchPool)
    mPrefetchPool = std::make_unique<PtThumbnailPool>(pixmaps());
  mPrefetchPool->submit(item->getMediaId(), path, !item->getBatchRenameUpdated(), head, whole);
  mPrefetched[item->getMediaId()] = path;
}

void PtImageThumbnailThread::dropPrefetch() {
  mPrefetchPool.reset(); // stops its jobs and waits for its threads
  mPrefetched.clear();
}

// The first run of digits in a file name, when longer than the id held.
void PtImageThumbnailThread::updateUniqueIdFromName(PtPreviewMediaInfo* item) {
  const QString name = item->currentFileName();
  int start = -1;
  for (int i = 0; i < name.size(); ++i)
    if (name[i].isDigit()) {
      start = i;
      break;
    }
  if (start < 0)
    return;
  int end = start;
  while (end < name.size() && name[end].isDigit())
    ++end;
  const QString digits = name.mid(start, end - start);
  if (digits.size() > item->getImageUniqueId().size())
    item->setImageUniqueId(digits);
}

bool PtImageThumbnailThread::runThumbnailTask(PtPreviewMediaInfo* item, const QString& path,
                                              bool video) {
  qDebug(video ? "\nVideo:Creating thread for getting final thubnail.."
               : "\nCreating thread for getting final thubnail..");
  if (PtThumbnailTask::wantsMovieInit(path))
    post(kPtEvInitQuickTime);
  PtThumbnailTask task(path, item->getMediaType(), pixmaps());
  while (!task.waitFor(std::chrono::milliseconds(1000))) {
    if (cancelled()) {
      task.stop();
      return false;
    }
  }
  applyThumbnail(item, task.result(), video);
  post(kPtEvThumbnailDone);
  return true;
}

void PtImageThumbnailThread::applyThumbnail(PtPreviewMediaInfo* item, const PtThumbnailResult& r, bool video) {
  mThumbPixmap = r.pixmap;
  mThumbDateTime = r.dateTime;
  mThumbObtained = r.obtained;
  if (!r.pixmap.isNull())
    item->setThumbnailPixmap(r.pixmap);
  item->setMediaDateTime(r.dateTime != 0 ? r.dateTime : item->getFileDateTime());
  item->setThumbnailUpdated(true);
  if (r.obtained)
    item->setIsDisplayed(true);
  if (video) {
    mPosterFrameTime = r.posterFrameMs;
    item->setPosterFrameTime(r.posterFrameMs / 1000.0);
    item->setVideoSetAsPosterFrameEnabled(r.setAsPosterFrameEnabled);
    item->setVideoPlayPauseEnabled(r.playPauseEnabled);
    item->setVideoScrubbingEnabled(r.scrubbingEnabled);
  }
}

// Downloads an item into its folder of the private import folder; false
// (with the dialog told) when loading has to end.
bool PtImageThumbnailThread::fetchForThumbnail(PtPreviewMediaInfo* item, const QString& path,
                                               int32_t sourceType, const QString& sourceName,
                                               bool deferred) {
  PtDownloadDialogLink* d = mDialog;
  if (sourceType == kSourceOwnWindow || sourceType == kSourceVolume) {
    if (QFile::exists(path))
      return true;
    QString name = sourceName;
    postEvent(new PtDeviceNotConnectedEvent(name, true));
    d->mCancelRequested.store(1);
    return false;
  }
  IMediaItem* media = item->getMediaItem();
  int32_t got = kQuixErrFail;
  if (media && MakePrivatePath(item->currentPath()))
    got = media->Download(reinterpret_cast<const uint16_t*>(path.utf16()), 0, &acquireCallback);
  if (got == kQuixOk)
    return true;
  if (cancelled())
    ::unlink(PathBytes(path).c_str());
  if (deferred) {
    if (!cancelled() && got != kQuixErrVideoTolerated) {
      d->mCancelRequested.store(1);
      item->setThumbnailPixmap(PtThumbnailTask::placeholder(pixmaps(), 408));
      item->setThumbnailUpdated(true);
      return false;
    }
    return !cancelled(); // a tolerated video still gets its placeholder
  }
  if (got == kQuixErrDiskFull) {
    post(kPtEvLowDiskSpace);
  } else {
    QString name = sourceName;
    postEvent(new PtDeviceNotConnectedEvent(name, true));
  }
  d->mCancelRequested.store(1);
  return false;
}

bool PtImageThumbnailThread::unreachableByName(PtPreviewMediaInfo* item, const QString& path, int32_t sourceType,
                                               QString& copy) {
  copy.clear();
  if (sourceType != kSourceVolume || !OutOfQtReach(path) || QFileInfo::exists(path))
    return false;
  // The source reads the file by its own bytes into a name of ours; the
  // extension, which tells the file's type, is kept when it is plain.
  PtDownloadDialogLink* d = mDialog;
  IMediaItem* media = item->getMediaItem();
  const QString name = item->currentFileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot > 0 ? name.mid(dot) : QString();
  if (d && media && !OutOfQtReach(extension) && !d->mTempImportFolder.isEmpty() &&
      MakePrivatePath(d->mTempImportFolder)) {
    const QString target = QDir(d->mTempImportFolder)
                               .filePath(QStringLiteral("thumbnail-source-%1%2").arg(item->getMediaId()).arg(extension));
    QFile::remove(target);
    if (media->Download(reinterpret_cast<const uint16_t*>(target.utf16()), kDownloadCallerFlushes, &acquireCallback) ==
        kQuixOk) {
      copy = target;
      return true;
    }
    QFile::remove(target);
  }
  const int type = item->getMediaType();
  item->setThumbnailPixmap(PtThumbnailTask::placeholder(pixmaps(), type == kMediaVideo   ? 407
                                                                   : type == kMediaAudio ? 256
                                                                                         : 408));
  item->setThumbnailUpdated(true);
  return true;
}

// Thumbnails the device makes itself; false when the operation ends.
bool PtImageThumbnailThread::deviceThumbnail(PtPreviewMediaInfo* item, const QString& sourceName) {
  PtDownloadDialogLink* d = mDialog;
  IMediaItem* media = item->getMediaItem();
  int32_t size = 0;
  int32_t got = media ? media->GetThumbnailSize(&size) : kQuixErrFail;
  std::vector<unsigned char> data;
  if (got == kQuixOk && size > 12 && size < (64 << 20)) {
    data.resize(static_cast<std::size_t>(size));
    got = media->GetThumbnailData(data.data(), size);
  }
  if (got == kQuixErrDiskFull) {
    post(kPtEvLowDiskSpace);
    d->mCancelRequested.store(1);
    return false;
  }
  if (got == kQuixErrDeviceFailed || got == kQuixErrSinkBusy) {
    QString name = sourceName;
    postEvent(new PtDeviceNotConnectedEvent(name, true));
    d->mCancelRequested.store(1);
    return false;
  }
  PtPixmap picture;
  if (got == kQuixOk && data.size() > 12) {
    int32_t w = 0, h = 0;
    std::memcpy(&w, data.data(), 4);
    std::memcpy(&h, data.data() + 4, 4);
    const int stride = PtPixmap::strideFor(w, 24);
    if (w > 0 && h > 0 && w <= 4096 && h <= 4096 &&
        static_cast<uint64_t>(stride) * h <= data.size() - 12)
      picture.copyFrom(w, h, data.data() + 12);
  }
  if (picture.isNull()) {
    const int type = item->getMediaType();
    picture = PtThumbnailTask::placeholder(pixmaps(), type == kMediaVideo   ? 407
                                                      : type == kMediaAudio ? 256
                                                                            : 408);
  }
  item->setThumbnailPixmap(picture);
  item->setIsDisplayed(true);
  item->setThumbnailUpdated(true);
  post(kPtEvThumbnailDone);
  return true;
}

void PtImageThumbnailThread::loadThumbnails() {
  PtDownloadDialogLink* d = mDialog;
  if (!d || !mPreviewModel)
    return;
  d->mCancelRequested.store(0);
  const PtModelMediaIdList ids = d->mLoadedMedia;
  PtModelMediaIdList deferred;
  PtQuixSource source;
  currentSource(source);
  const int32_t sourceType = source.source.sourceType;
  const QString sourceName = source.name();
  const bool itemThumbnail = d->mItemThumbnail.load() != 0;
  bool processed = false, ended = false;
  unsigned int upToDate = 0;

  // The pictures' thumbnails and metadata are made on the pool while this
  // thread brings the next files from the device; the dialog hears of new
  // thumbnails a few times a second rather than once for each.
  std::unique_ptr<PtThumbnailPool> pool = std::move(mPrefetchPool);
  // The thumbnails the listing began (taken), for items still listed as
  // they were, without a thumbnail; the results of the others are dropped.
  std::set<uint32_t> taken, dropped;
  {
    std::map<uint32_t, QString> prefetched;
    prefetched.swap(mPrefetched);
    if (pool && !itemThumbnail && sourceType == kSourceVolume) {
      for (unsigned int i = 0; i < ids.size() && taken.size() < prefetched.size(); ++i) {
        const auto found = prefetched.find(ids[i]);
        if (found == prefetched.end())
          continue;
        ItemRef item(mPreviewModel->getModelMediaInfoPtr(ids[i]));
        if (item->getMediaId() == ids[i] && !item->getThumbnailUpdated() && item->getMediaType() != kMediaVideo &&
            item->getMediaType() != kMediaAudio &&
            QDir::toNativeSeparators(QDir::cleanPath(item->currentPath()) + QLatin1Char('/') +
                                     item->currentFileName()) == found->second)
          taken.insert(ids[i]);
      }
    }
    for (const auto& [id, path] : prefetched)
      if (taken.count(id) == 0)
        dropped.insert(id);
  }
  // Copies made for files that no path of theirs reaches, by item id.
  std::map<unsigned int, QString> copies;
  // Items whose whole files wait on the pool: while there are any, fewer
  // files are read ahead, so that no more than about one whole picture for
  // each of the pool's threads is held at a time.
  std::set<uint32_t> wholeFiles;
  bool movieInitPosted = false;
  auto lastNotice = std::chrono::steady_clock::now();
  bool unannounced = false;
  const auto announce = [&](bool now) {
    if (!unannounced)
      return;
    const auto at = std::chrono::steady_clock::now();
    if (now || at - lastNotice >= std::chrono::milliseconds(100)) {
      post(kPtEvThumbnailDone);
      lastNotice = at;
      unannounced = false;
    }
  };
  const auto collect = [&](std::size_t leave) {
    while (pool && pool->pending() > leave && !cancelled()) {
      PtThumbnailPool::Done done;
      // Woken for a few results at a time while the pool has jobs queued,
      // unless whole pictures are on their way: each one's end is heard of
      // at once, for the next to be read.
      const std::size_t batch = wholeFiles.empty() ? static_cast<std::size_t>(pool->threads()) * 4 : 1;
      if (!pool->next(done, std::chrono::milliseconds(200), batch))
        continue;
      wholeFiles.erase(done.id);
      if (dropped.erase(done.id) != 0)
        continue;
      ItemRef ready(mPreviewModel->getModelMediaInfoPtr(done.id));
      if (ready.item == nullptr || ready->getMediaId() != done.id)
        continue;
      if (!ready->getBatchRenameUpdated() && done.metadata.read)
        applyMetadataOf(ready.item, done.metadata);
      updateUniqueIdFromName(ready.item);
      if (done.wantsWholeFile) {
        // No embedded thumbnail: the picture itself is decoded, from all of
        // its bytes, read here.
        const QString file = QDir::toNativeSeparators(QDir::cleanPath(ready->currentPath()) + QLatin1Char('/') +
                                                      ready->currentFileName());
        const QByteArray all = PtThumbnailPool::readWholeFile(file);
        if (!all.isEmpty()) {
          pool->submit(done.id, file, false, all, true);
          wholeFiles.insert(done.id);
          continue;
        }
        done.thumbnail.pixmap = PtThumbnailTask::placeholder(pixmaps(), 408);
      }
      applyThumbnail(ready.item, done.thumbnail, false);
      const auto copied = copies.find(done.id);
      if (copied != copies.end()) {
        QFile::remove(copied->second);
        copies.erase(copied);
      }
      unannounced = true;
      announce(false);
    }
  };

  for (unsigned int i = 0; i < ids.size() && !cancelled() && !ended; ++i) {
    qDebug("\nBegin : Getting media thumbnail: %d of %d", i + 1, ids.size());
    if (taken.count(ids[i]) != 0) {
      // Begun while the card was listed: its result is on its way.
      processed = true;
      if (!movieInitPosted) {
        post(kPtEvInitQuickTime);
        movieInitPosted = true;
      }
      collect(static_cast<std::size_t>(pool->threads()) * (wholeFiles.empty() ? 4 : 1));
      continue;
    }
    ItemRef item(mPreviewModel->getModelMediaInfoPtr(ids[i]));
    if (item->getMediaId() != ids[i])
      continue;
    const QString path = QDir::toNativeSeparators(QDir::cleanPath(item->currentPath()) +
                                                  QLatin1Char('/') + item->currentFileName());
    cleanUp();
    const bool picture = item->getMediaType() != kMediaVideo && item->getMediaType() != kMediaAudio;
    QString copy;
    if (!itemThumbnail && !item->getThumbnailUpdated() && picture &&
        unreachableByName(item.item, path, sourceType, copy)) {
      processed = true;
      unannounced = true;
      if (copy.isEmpty())
        continue;
      if (!pool)
        pool = std::make_unique<PtThumbnailPool>(pixmaps());
      copies[ids[i]] = copy;
      pool->submit(ids[i], copy, !item->getBatchRenameUpdated());
      collect(static_cast<std::size_t>(pool->threads()) * 4);
      continue;
    }
    if (picture && !itemThumbnail && !item->getThumbnailUpdated()) {
      // Fetched here (the device's read), made on the pool.
      processed = true;
      // A mounted volume's JPEG is read here and made from its bytes there;
      // other files the pool reads from the local path they have now. A
      // file whose bytes were read is there: it is not looked for again.
      const bool movieInit = PtThumbnailTask::wantsMovieInit(path);
      bool whole = false;
      const QByteArray head =
          sourceType == kSourceVolume && movieInit ? PtThumbnailPool::readJpegHead(path, whole) : QByteArray();
      if (head.isEmpty() && !fetchForThumbnail(item.item, path, sourceType, sourceName, false)) {
        ended = true;
        continue;
      }
      if (!movieInitPosted && movieInit) {
        post(kPtEvInitQuickTime);
        movieInitPosted = true;
      }
      if (!pool)
        pool = std::make_unique<PtThumbnailPool>(pixmaps());
      pool->submit(ids[i], path, !item->getBatchRenameUpdated(), head, whole);
      collect(static_cast<std::size_t>(pool->threads()) * (wholeFiles.empty() ? 4 : 1));
      continue;
    }
    // A picture's metadata, for the names the rename rules make from it. A
    // file of a device that is fetched for its thumbnail is read once it is
    // here.
    if (!item->getBatchRenameUpdated() && picture && QFileInfo::exists(path))
      readMetadataOf(item.item, path);
    updateUniqueIdFromName(item.item);
    if (item->getThumbnailUpdated()) {
      ++upToDate;
      continue;
    }
    if (!itemThumbnail &&
        (item->getMediaType() == kMediaVideo || item->getMediaType() == kMediaAudio)) {
      deferred.push_back(ids[i]);
      continue;
    }
    processed = true;
    if (itemThumbnail) {
      ended = !deviceThumbnail(item.item, sourceName);
      continue;
    }
    if (!fetchForThumbnail(item.item, path, sourceType, sourceName, false)) {
      ended = true;
      continue;
    }
    if (!item->getBatchRenameUpdated() && picture) {
      readMetadataOf(item.item, path);
      updateUniqueIdFromName(item.item);
    }
    runThumbnailTask(item.item, path, false);
    qDebug("\nEnd : Getting media thumbnail..");
  }

  collect(0);
  if (pool && cancelled())
    pool->stop();
  pool.reset();
  for (const auto& [id, copy] : copies) // results dropped by a stop
    QFile::remove(copy);
  copies.clear();
  announce(true);

  bool allDeferred = true;
  for (unsigned int i = 0; i < deferred.size() && !ended; ++i) {
    if (cancelled()) {
      allDeferred = false;
      break;
    }
    ItemRef item(mPreviewModel->getModelMediaInfoPtr(deferred[i]));
    if (item->getMediaId() != deferred[i] || item->getThumbnailUpdated())
      continue;
    processed = true;
    const QString path = QDir::toNativeSeparators(QDir::cleanPath(item->currentPath()) +
                                                  QLatin1Char('/') + item->currentFileName());
    if (itemThumbnail) {
      ended = !deviceThumbnail(item.item, sourceName);
      continue;
    }
    QString copy;
    if (unreachableByName(item.item, path, sourceType, copy)) {
      if (copy.isEmpty()) {
        post(kPtEvThumbnailDone);
        continue;
      }
      if (!runThumbnailTask(item.item, copy, true))
        allDeferred = false;
      QFile::remove(copy);
      continue;
    }
    if (!fetchForThumbnail(item.item, path, sourceType, sourceName, true))
      continue;
    if (!runThumbnailTask(item.item, path, true))
      allDeferred = false;
  }

  if (!deferred.empty() && allDeferred && !ended) {
    ItemRef first(mPreviewModel->getModelMediaInfoPtr(deferred[0]));
    post(first->currentFileName().isEmpty() ? kPtEvVideoControlsOff : kPtEvVideoControlsOn);
  }
  if (processed || (upToDate == ids.size() && !ids.empty()))
    post(kPtEvDatesRead);
}

void PtImageThumbnailThread::readMetadataOf(PtPreviewMediaInfo* item, const QString& path) {
  applyMetadataOf(item, PtPictureMetadata::of(path));
}

void PtImageThumbnailThread::applyMetadataOf(PtPreviewMediaInfo* item, const PtPictureMetadata& m) {
  cleanUp();
  if (m.read) {
    mThumbDateTime = m.date;
    mApertureValue = m.fNumber;
    mExposureTime = m.exposureTime;
    mExposureTimeRational = m.exposureTimeText;
    mExposureBias = m.exposureBias;
    mBrightnessValue = m.brightness;
    mLens = m.lens;
    mFocalLenght = m.focalLength;
    mWidth = m.width;
    mHeight = m.height;
    mColorProfileName = m.profileName;
    mWhiteBalance = m.whiteBalance;
    mImageUniqueId = m.imageUniqueId;
    mCreator = m.author;
    mHeadline = m.headline;
    mUrgency = m.urgency;
    mTitle = m.title;
    mPreservedFileName = m.preservedFileName;
  }
  mIsoSpeed = static_cast<int>(m.isoSpeed);
  mResolution = static_cast<float>(m.resolution);
  updateMetadataOfPreviewInfo(item);
}

void PtImageThumbnailThread::updateMetadataOfPreviewInfo(PtPreviewMediaInfo* item) {
  if (item && !item->getBatchRenameUpdated()) {
    item->setMediaDateTime(mThumbDateTime != 0 ? mThumbDateTime : item->getFileDateTime());
    if (mApertureValue != 0)
      item->setApertureValue(mApertureValue);
    if (mFocalLenght != 0)
      item->setFocalLenght(mFocalLenght);
    for (auto [text, set] :
         {std::pair{&mExposureTimeRational, &PtPreviewMediaInfo::setExposureTimeRational},
          {&mBrightnessValue, &PtPreviewMediaInfo::setBrightnessValue},
          {&mLens, &PtPreviewMediaInfo::setLens},
          {&mColorProfileName, &PtPreviewMediaInfo::setColorProfileName},
          {&mWhiteBalance, &PtPreviewMediaInfo::setWhiteBalance},
          {&mImageUniqueId, &PtPreviewMediaInfo::setImageUniqueId},
          {&mCreator, &PtPreviewMediaInfo::setCreator},
          {&mHeadline, &PtPreviewMediaInfo::setHeadline},
          {&mUrgency, &PtPreviewMediaInfo::setUrgency},
          {&mTitle, &PtPreviewMediaInfo::setTitle},
          {&mPreservedFileName, &PtPreviewMediaInfo::setPreservedFileName}})
      if (!text->isEmpty())
        (item->*set)(*text);
    if (mIsoSpeed != 0)
      item->setIsoSpeed(mIsoSpeed);
    if (mWidth != 0)
      item->setWidth(mWidth);
    if (mHeight != 0)
      item->setHeight(mHeight);
    item->setExposureBias(mExposureBias);
    item->setResolution(mResolution);
    item->setBatchRenameUpdated(true);
  }
  cleanUp();
}
