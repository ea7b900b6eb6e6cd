// PtWorkerDownload.cpp - the worker's copy of the checked media and their hand-off to the sink.
#include "fetchora/engine/CSinkMediaInfo.h"
#include "fetchora/engine/PtDownloadDialogLink.h"
#include "fetchora/engine/PtImageThumbnailThread.h"
#include "fetchora/engine/PtMediaAcquisition.h"
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/engine/PtPreviewModel.h"
#include "fetchora/engine/PtSinkHandOff.h"
#include "fetchora/engine/PtWorkerEvents.h"
#include "fetchora/imagelibrary/imaging/PtImageFile.h"
#include "fetchora/ptplatform/gui/AppUtils.h"

#include <QDir>
#include <QStandardPaths>

#include <map>
#include <memory>

namespace {

// Copies the checked media to the target folder and hands the result to the sink.
// acquireMediaCheckedForImport snapshots the dialog's lists and settings, runs PtMediaAcquisition
// over them and writes the new names back to the model items. It also fills mLandedFiles,
// mUnstampedFiles and mCopyFailureText, which applyImportToSink and logLandedFiles read, so it has
// to run before either of them. Model items are held through counted handles, so every early exit
// gives its reference back.
struct WorkerDownloadRelease {
  void operator()(PtPreviewMediaInfo* p) const {
    if (p)
      p->DecrRefCount();
  }
};
using ItemHandle = std::unique_ptr<PtPreviewMediaInfo, WorkerDownloadRelease>;

// The id is compared as well as the pointer: an item with another id is released and reported as
// null, which callers skip.
ItemHandle Get(PtPreviewModel* model, unsigned int id) {
  ItemHandle item(static_cast<PtPreviewMediaInfo*>(model->getModelMediaInfoPtr(id)));
  if (item && item->getMediaId() != id)
    item.reset();
  return item;
}

// Gives paths one form, so that adding "/" and a name never doubles the slash: "/a/b//" becomes
// "/a/b", while "/" alone stays.
QString Folder(const QString& path) {
  QString f = QDir::fromNativeSeparators(path);
  while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
    f.chop(1);
  return f;
}

// Cuts at the last dot only: "IMG_1.CR2" gives "img_1", and a name without a dot is kept whole.
// The result has to match the sidecar keys built below.
QString BaseLower(const QString& name) {
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return (dot < 0 ? name : name.left(dot)).toLower();
}

} // namespace

void PtImageThumbnailThread::acquireMediaCheckedForImport() {
  PtDownloadDialogLink* d = mDialog;
  // Cleared ahead of the early return, so that a run that cannot start leaves no results of an
  // earlier one for the hand-off.
  mLandedFiles.clear();
  mUnstampedFiles.clear();
  mCopyFailureText.clear();
  if (!d || !mPreviewModel)
    return;
  d->mCopyIndex.store(0);

  // The device's sidecars by base name, lower case.
  std::map<QString, ItemHandle> sidecars;
  const PtModelMediaIdList sidecarIds = d->mSidecarIdList;
  for (unsigned int i = 0; i < sidecarIds.size(); ++i) {
    ItemHandle s = Get(mPreviewModel, sidecarIds[i]);
    if (!s)
      continue;
    const QString name = s->currentFileName();
    // The listing puts only names ending in ".xmp" into this list, so four characters are the
    // whole extension: "IMG_1.XMP" gives "img_1", the key BaseLower makes from "IMG_1.CR2".
    const QString key = name.left(name.size() - 4).toLower();
    // The first sidecar of a base name wins; a later one is released at the end of its pass.
    if (!sidecars.count(key))
      sidecars.emplace(key, std::move(s));
  }

  // The raw formats are those the imaging library's raw reader reads.
  const QStringList raw =
      PtImageFile::getTGLSupportedExtensions().split(QLatin1Char(','), Qt::SkipEmptyParts);
  const PtModelMediaIdList ids = d->mCheckedMedia;
  // The names the dialog chose when the download started.
  const std::shared_ptr<const PtCopyNames> naming = d->mNaming;
  // Both vectors grow together and a skipped id enters neither, so index i means the same file in
  // each. The date and name updates after the loop depend on this.
  std::vector<ItemHandle> handles;
  std::vector<PtAcquireItem> items;
  for (unsigned int i = 0; i < ids.size(); ++i) {
    ItemHandle item = Get(mPreviewModel, ids[i]);
    if (!item)
      continue;
    PtAcquireItem a;
    a.mediaId = ids[i];
    a.item = item->getMediaItem();
    a.folder = Folder(item->currentPath());
    a.name = item->currentFileName();
    a.mediaType = item->getMediaType();
    a.duplicate = item->getIsDuplicate();
    a.fileDate = item->getFileDateTime();
    a.shotDate = item->getMediaDateTime();
    a.rotation = item->getRotationAngle();
    // Names by shot date need the date of an item that has none yet; a raw
    // whose picture came without one shows its file's date until its own
    // reader is asked.
    const bool rawImage = PtMediaAcquisition::isRaw(a.name, raw);
    if ((a.shotDate == 0 || (rawImage && a.shotDate == a.fileDate)) && naming && naming->usesShotDates()) {
      a.shotDate = naming->shotDateOf(a.folder + QLatin1Char('/') + a.name, a.mediaType, a.fileDate);
      item->setMediaDateTime(a.shotDate);
    }
    if (rawImage) {
      // The sidecar's handle stays in the map until the method ends, so the sidecar is still held
      // while the copy runs.
      const auto found = sidecars.find(BaseLower(a.name));
      if (found != sidecars.end())
        a.sidecar = found->second->getMediaItem();
    }
    items.push_back(a);
    handles.push_back(std::move(item));
  }

  // The files that keep one name (a RAW+JPEG pair, a THM with its media)
  // take one shot date, and so one folder.
  if (naming && naming->usesShotDates()) {
    // Needs the complete list, since a group's members can stand anywhere in it. Changed dates go
    // to the model item too, so that it agrees with the folder the copy is given.
    const std::vector<int64_t> dates = PtMediaAcquisition::groupShotDates(items, raw);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (dates[i] != items[i].shotDate) {
        items[i].shotDate = dates[i];
        handles[i]->setMediaDateTime(dates[i]);
      }
    }
  }

  PtAcquireSettings settings;
  settings.targetFolder = d->mTargetFolder.isEmpty() ? AppUtils::getMyPicturesPath() : d->mTargetFolder;
  bool numberOk = false;
  // Text that is no number, or is negative, starts the sequence at 1: "" and "-3" both give 1,
  // while "0" is accepted and stays 0.
  settings.sequenceStart = d->mSequenceNumberText.toInt(&numberOk);
  if (!numberOk || settings.sequenceStart < 0)
    settings.sequenceStart = 1;
  settings.sequenceStartEditable = d->mSequenceNumbersOffered;
  settings.rawExtensions = raw;
  if (naming) {
    // Each hook holds its own share of the naming object, so the names stay available for the
    // whole run even if the dialog replaces mNaming. Without naming, the hooks are left unset.
    settings.folderNamer = [naming](const PtAcquireItem& a, bool& tooLong) {
      tooLong = false;
      return naming->folderFor(a.mediaId, a.name, a.shotDate, tooLong);
    };
    settings.renamer = [naming](const PtAcquireItem& a, const QString& sequence, int) {
      return naming->nameFor(a.mediaId, a.name, a.shotDate, sequence);
    };
    settings.stamp = [naming](const QString& file, const QString& originalName) -> PtStamp {
      return naming->stampCopy(file, originalName);
    };
    settings.turn = [naming](const QString& file, int degrees) { return naming->turnCopy(file, degrees); };
  }
  settings.post = [this](int type) { post(type); };
  settings.progress = [this](int index, uint32_t id) {
    postEvent(new PtAcquireProgressEvent(index, id));
  };

  PtMediaAcquisition run(*d, settings);
  // The run updates the items in place: copied, name and folder are read back from them below. Its
  // result bounds how many leading items are looked at.
  const int j = run.run(items);
  mCopyFailureText = run.failureText();
  // Stored before the event is posted, so that its handler finds the new number.
  d->mNextSequenceNumber = run.nextSequence();
  post(kPtEvSavePreferences);

  // A stop counts as declined only when no device read failed. After a failed read, the files that
  // did land still get their new names for the import.
  const bool declined = d->mStopImport.load() != 0 && d->mDeviceReadFailed.load() == 0;
  // Starts false when nothing was gone through, so an empty run is not taken for one of duplicates
  // only.
  bool allDuplicates = j > 0;
  for (int i = 0; i < j && i < static_cast<int>(items.size()); ++i) {
    const PtAcquireItem& a = items[static_cast<std::size_t>(i)];
    allDuplicates = allDuplicates && a.duplicate;
    if (!a.copied)
      continue;
    // Recorded ahead of the declined check, so that logLandedFiles can still name copies that are
    // not imported.
    mLandedFiles[a.mediaId] = {a.folder, a.name};
    if (a.stampFailed)
      mUnstampedFiles[a.mediaId] = a.name;
    if (declined)
      continue; // not to be imported: the items keep their names
    PtPreviewMediaInfo* item = handles[static_cast<std::size_t>(i)].get();
    item->setOrignalFileName(a.originalName);
    item->setOrignalPath(a.originalFolder);
    item->setCurrentFileName(a.name);
    item->setCurrentPath(a.folder);
  }
  if (!declined) {
    if (!ids.empty() && j > 0)
      postEvent(new PtAcquireProgressEvent(j, items[static_cast<std::size_t>(j - 1)].mediaId));
    if (allDuplicates) {
      post(kPtEvAllDuplicates);
      d->mCheckedMedia.clear();
    }
  }
}

namespace {

// The hand-off's items for the ids, with the sink's view of each; a file
// that landed is named where it landed.
std::vector<PtHandOffItem> HandOffItems(PtPreviewModel* model, const PtModelMediaIdList& list,
                                        const std::map<uint32_t, std::pair<QString, QString>>& landed,
                                        const std::map<uint32_t, QString>& unstamped) {
  std::vector<PtHandOffItem> items;
  for (unsigned int i = 0; i < list.size(); ++i) {
    ItemHandle item = Get(model, list[i]);
    if (!item)
      continue;
    PtHandOffItem h;
    h.mediaId = list[i];
    h.item = item->getMediaItem();
    h.originalName = item->getOrignalFileName();
    h.name = item->currentFileName();
    h.folder = Folder(item->currentPath());
    h.rotation = item->getRotationAngle();
    const auto file = landed.find(list[i]);
    h.verified = file != landed.end();
    // After a declined import the model items still carry their old names, so the place of the
    // copy has to come from the landed map. Files that are not in it keep the model's name and
    // count as unverified.
    if (h.verified) {
      h.folder = file->second.first;
      h.name = file->second.second;
      h.metadataNotWritten = unstamped.count(list[i]) != 0;
    }
    h.mediaInfo = new CSinkMediaInfo(item.get());
    items.push_back(h);
  }
  return items;
}

} // namespace

void PtImageThumbnailThread::applyImportToSink(const PtQuixSource& source,
                                               const PtModelMediaIdList& list, void* hostWindow,
                                               int64_t copied) {
  PtDownloadDialogLink* d = mDialog;
  if (mPreviewModel) {
    PtSinkHandOff handOff(mQuixClient, mSinkSource);
    PtSinkHandOff::Hooks hooks;
    hooks.messages = this;
    hooks.askRetry = [this, d](int type) {
      if (!d)
        return false;
      // Cleared before asking, so that an earlier yes cannot count again. The answer is read as
      // soon as post returns and has to be set by then.
      d->mRetrySend.store(0);
      post(type);
      return d->mRetrySend.load() != 0;
    };
    // The items stay in the model while the sink imports them.
    handOff.run(source.source, HandOffItems(mPreviewModel, list, mLandedFiles, mUnstampedFiles), hostWindow,
                copied, hooks);
    // The originals the device kept and the copies that did not take the
    // chosen metadata are told as one warning.
    const QString kept = PtSinkHandOff::notDeletedText(handOff.notDeleted());
    QStringList names;
    for (const auto& [id, name] : mUnstampedFiles)
      names << name;
    const QString unstamped = PtSinkHandOff::notStampedText(names);
    if (d && (!kept.isEmpty() || !unstamped.isEmpty())) {
      PtDownloadDialogLink::MessageInfo info;
      info.caption = kept.isEmpty() ? QStringLiteral("Metadata was Not Written")
                                    : QStringLiteral("Files were Not Deleted from Device");
      // With both texts present they are joined by a blank line, under the caption about deletion;
      // otherwise the one that is not empty stands alone.
      info.message = kept.isEmpty() ? unstamped : unstamped.isEmpty() ? kept : kept + QStringLiteral("\n\n") + unstamped;
      info.style = 0x20; // a warning with OK
      // The event carries no text, so the message has to be stored before it is posted.
      d->setAppManagerMsgInfo(info);
      post(kPtEvMessageBox);
    }
  }
  // Set even when there was no model and nothing was handed over.
  mLogFinished = true;
}

// Passes the landed files and the failure text on for logging only. When nothing landed it returns
// early and leaves mLogFinished as it was.
void PtImageThumbnailThread::logLandedFiles(const PtQuixSource& source,
                                            const PtModelMediaIdList& list) {
  if (!mPreviewModel || mLandedFiles.empty())
    return;
  PtSinkHandOff handOff(mQuixClient, mSinkSource);
  handOff.logOnly(source.source, HandOffItems(mPreviewModel, list, mLandedFiles, mUnstampedFiles),
                  mCopyFailureText);
  mLogFinished = true;
}
