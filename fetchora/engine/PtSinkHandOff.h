// PtSinkHandOff.h - hands the downloaded files to the sink, writes the session's log and deletes
// originals on request.
//
// One hand-off after a download: the sink items for the copied files, the
// XML download log, and the sink's import, repeated while the user asks
// for a retry of a busy or unlaunchable application. While the sink
// imports it may ask, through deleteFromDevice, for an original to be
// deleted from the device: only an original whose copy was made, verified
// and moved into its target folder (its folder flushed) in this run is
// deleted, once; any other id answers status 2 and stays on the device.
// An original the device fails to delete is kept with the reason, for the
// program's log and the message the worker shows after the import.
//
// Used on the download worker thread only; one hand-off runs at a time.
#ifndef FETCHORA_ENGINE_PTSINKHANDOFF_H
#define FETCHORA_ENGINE_PTSINKHANDOFF_H

#include "fetchora/engine/QuixInterfaces.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class CQuixClient;
struct PtAcquireItem;

// One downloaded item as the hand-off sees it.
struct PtHandOffItem {
  uint32_t mediaId = 0;
  IMediaItem* item = nullptr; // the original on the device, not owned
  QString originalName;       // the name on the device
  QString name;               // the file's name in its target folder
  QString folder;             // its target folder
  int rotation = 0;           // degrees
  QString groupName;          // for the log; empty for none
  bool verified = false;      // copied, verified and moved into place in this run
  bool metadataNotWritten = false; // the chosen metadata could not be written into it
  // One reference the hand-off takes over: handed to the sink with the
  // item, or released when the item is not handed over.
  ISinkMediaInfo* mediaInfo = nullptr;
};

class PtSinkHandOff {
public:
  struct Hooks {
    IDisplayMsgHandler2* messages = nullptr;
    int32_t dialogWindow = 0;
    bool dialogFlag = false;
    // Posts the event (kPtEvSinkBusy, kPtEvSinkLaunchFailed) and answers whether
    // the user asked for a retry.
    std::function<bool(int type)> askRetry;
  };

  // sinkSource is borrowed.
  PtSinkHandOff(CQuixClient& client, ISource* sinkSource);
  ~PtSinkHandOff();
  PtSinkHandOff(const PtSinkHandOff&) = delete;
  PtSinkHandOff& operator=(const PtSinkHandOff&) = delete;

  // Builds the sink items of the first count items (all when count is 0;
  // unverified ones are left out), logs them and runs the sink's import.
  // Answers the import's last result (kQuixOk when nothing was imported).
  int32_t run(const CPropSource& source, const std::vector<PtHandOffItem>& items, void* hostWindow,
              int64_t count, const Hooks& hooks);
  // After a failed or stopped copy: logs the items that landed, with the
  // failure text as the session's custom data; imports nothing.
  void logOnly(const CPropSource& source, const std::vector<PtHandOffItem>& items,
               const QString& failureText);

  // The sink's delete callback: io holds a media id on entry and receives
  // 0 deleted, 1 the device refused (kQuixErrNotDeleted), 2 any other
  // failure or an id that may not be deleted. Answers 1 when a hand-off
  // runs, else 0 (status 2).
  static int32_t deleteFromDevice(int32_t& io);
  // An original the sink asked to delete that stayed on the device.
  struct NotDeleted {
    QString name;   // the name on the device
    QString reason; // why, as the user reads it
  };
  // The originals of the last run that the device did not delete.
  const std::vector<NotDeleted>& notDeleted() const { return mNotDeleted; }
  // The message that tells the user of them; empty when there are none.
  static QString notDeletedText(const std::vector<NotDeleted>& list);
  // The message that names the copies (names) that did not take the
  // chosen metadata; empty when there are none.
  static QString notStampedText(const QStringList& names);
  // The hand-off's view of an item after the copy.
  static PtHandOffItem fromAcquired(const PtAcquireItem& item, int rotation = 0);
  // 90 or -270 -> 1, 180 or -180 -> 3, 270 or -90 -> 2, else 0.
  static int32_t rotationCode(int degrees);

private:
  CPropSinkMediaItem2 sinkItem(const PtHandOffItem& item) const;
  // The log of the records; unstamped says which did not take the chosen
  // metadata.
  void log(const CPropSource& source, const std::vector<CPropSinkMediaItem2>& records,
           const std::vector<QString>& groups, const std::vector<bool>& unstamped, const QString& failureText);
  int32_t doDeleteFromDevice(int32_t& io);

  CQuixClient& mClient;
  ISource* mSinkSource;
  struct Deletable {
    IMediaItem* item = nullptr; // not owned
    QString name;               // the name on the device
    bool told = false;          // a failed delete is in mNotDeleted
  };
  std::map<uint32_t, Deletable> mDeletable; // verified originals not yet deleted
  std::vector<NotDeleted> mNotDeleted;
};

#endif
