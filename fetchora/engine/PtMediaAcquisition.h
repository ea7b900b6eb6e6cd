// PtMediaAcquisition.h - copies the checked media of a device into their target folders under their new names.
//
// One run of the download's copy: for each item in order, the target
// folder, the sequence number and the new name, RAW+JPEG pairs and audio
// annotations on one name, a free name in the target folder for the file
// and its sidecar together, the device's verified download into a hidden
// folder of our own inside the target folder, and the no-replace move into
// place. A failure ends the run with the dialog's flags set; the files
// already moved stay, and no partial file ever gets a name in the target.
//
// The hidden folder is ".qxfdownload" when this run made it; a folder of
// that name that was there before is never used or removed (a fresh
// private one is made beside it), and only the files this run put in its
// hidden folders are removed from them. A run marks each hidden folder it
// makes with an owner file (".qxfowner") that it keeps locked and that
// names its process; the hidden folders a run that ended without its
// clean-up (killed) left in a target folder are removed by the next run
// that copies into it, never one whose lock a live run holds, nor a
// folder without an owner file.
//
// The caller names the folders and files (the dialog's presets, through
// the settings' namers; without them one folder and the original names)
// and stamps the chosen metadata on each copy in its hidden folder, never
// on an original. A folder or file name of more than 255 bytes fails the
// item ("name too long"); it is never shortened into another path. Linux
// keeps no creation date: the copy keeps the original's modification time,
// or takes the shot date when the device gave none.
//
// Names are handled by their bytes: a device's name that is not UTF-8
// carries its stray bytes escaped (PtNameBytes.h), and its copy keeps
// those bytes where the target's file system takes them, so that two
// names that differ only there stay two. Where the file system refuses
// them (EILSEQ or EINVAL, as a UTF-8-only or a FAT mount may), the new
// name shows a U+FFFD for each stray byte instead and takes a free number
// when that clashes; the download log keeps the bytes of the name on the
// device.
#ifndef FETCHORA_ENGINE_PTMEDIAACQUISITION_H
#define FETCHORA_ENGINE_PTMEDIAACQUISITION_H

#include "fetchora/engine/PtDownloadDialogLink.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

class IMediaItem;

// One checked item of the download list.
struct PtAcquireItem {
  uint32_t mediaId = 0;
  IMediaItem* item = nullptr;    // not owned
  IMediaItem* sidecar = nullptr; // the device's XMP sidecar, not owned
  QString folder;                // current folder
  QString name;                  // current file name
  int mediaType = 0;             // 0 image, 1 video, 2 audio
  bool duplicate = false;
  int64_t fileDate = 0; // the device's date of the file, seconds since 1970; 0 unknown
  int64_t shotDate = 0; // from the file's metadata; 0 unknown
  int rotation = 0;     // degrees the user turned it in the dialog, clockwise when positive

  // Filled by the run.
  QString originalFolder;
  QString originalName;
  QString targetFolder;
  QString newName;
  QString sidecarName; // in the target folder, when a sidecar moved
  bool copied = false; // copied, verified and moved into place in this run
  bool stampFailed = false; // an image whose chosen metadata could not be written
};

struct PtAcquireSettings {
  QString targetFolder;           // every item's folder when there is no folder namer
  int sequenceStart = 1;
  bool sequenceStartEditable = false;
  QStringList rawExtensions;      // lower case, without dots
  // The target folder of an item; tooLong set (and the result ignored) when
  // one of its names is over 255 bytes.
  std::function<QString(const PtAcquireItem&, bool& tooLong)> folderNamer;
  // New name for an item from the sequence text and its index; empty
  // keeps the current name.
  std::function<QString(const PtAcquireItem&, const QString& sequence, int index)> renamer;
  // Writes the chosen metadata into the copy (file, in the hidden folder)
  // given the original's name. An image whose stamp failed keeps
  // stampFailed; the copy stays as it was made.
  std::function<PtStamp(const QString& file, const QString& originalName)> stamp;
  // Turns the copy (file, in the hidden folder) by degrees in its
  // metadata; true when it wrote. Called for images the user turned.
  std::function<bool(const QString& file, int degrees)> turn;
  // Whether the file system of folder (bytes) takes a file named name
  // (bytes): 0, or the errno of the refusal (tests stand in a file system
  // that refuses some). Empty: a file of that name is made in folder and
  // removed again.
  std::function<int(const std::string& folder, const std::string& name)> nameProbe;
  // Called with each final name between its last check and the rename that
  // takes it (tests take a name meanwhile); may be empty.
  std::function<void(const std::string& path)> beforeRename;
  // Posts a worker event of the given type (kPtEvStoppedCopying,
  // kPtEvCopyFailed).
  std::function<void(int type)> post;
  // Told as each item's copy begins (the worker posts kPtEvAcquireProgress).
  std::function<void(int index, uint32_t mediaId)> progress;
};

class PtMediaAcquisition {
public:
  PtMediaAcquisition(PtDownloadDialogLink& dialog, PtAcquireSettings settings);
  ~PtMediaAcquisition();
  PtMediaAcquisition(const PtMediaAcquisition&) = delete;
  PtMediaAcquisition& operator=(const PtMediaAcquisition&) = delete;

  // Copies the items in order; returns how many were processed (j).
  int run(std::vector<PtAcquireItem>& items);

  int nextSequence() const { return mSequence; }
  // Why the run ended early, for the dialog and the log; empty otherwise.
  const QString& failureText() const { return mFailureText; }

  // The sequence text: padded to 4 digits when the sink makes the start
  // editable or 1000 or more items are checked, else to 3.
  static QString sequenceText(int number, bool fourDigits);
  // Linux keeps no creation date: the copy's modification time stands in.
  // Sets it from date (seconds since 1970) when the device gave the file
  // no date (fileDate 0); a copy that has the device's date keeps it.
  // False when the file cannot be changed or the date is 0.
  static bool updateCreationDate(const QString& file, int64_t date, int64_t fileDate);
  // Whether name's last suffix is in the list, case ignored.
  static bool isRaw(const QString& name, const QStringList& rawExtensions);
  // The key of the files that keep one base name: the current folder and
  // base name.
  static QString groupKey(const PtAcquireItem& item);
  // The groups of files that keep one base name, by groupKey: a raw image
  // and its JPEG; a THM with the video or the images it was made for.
  static std::map<QString, QStringList> nameGroups(const std::vector<PtAcquireItem>& items,
                                                   const QStringList& rawExtensions);
  // Each item's place in the numbering of a run over the items: the files
  // that take the name of an earlier one (the rest of a group, an audio
  // annotation) share its place, so that the numbers have no gaps.
  static std::vector<int> numberPositions(const std::vector<PtAcquireItem>& items,
                                          const QStringList& rawExtensions);
  // The shot date each item takes: the files that keep one name (a
  // RAW+JPEG pair, a THM with its media) take one, and so one folder and
  // one date in their name: the first date read from one of their files'
  // metadata (one that is not the file's own date), else the first date of
  // a file that is not raw (a raw file its reader cannot open shows the
  // file's date), else the first. Every other item keeps its own.
  static std::vector<int64_t> groupShotDates(const std::vector<PtAcquireItem>& items,
                                             const QStringList& rawExtensions);
  // Removes the hidden folders in target that runs no longer living left
  // behind, with the partial and waiting copies in them; how many went.
  static int removeAbandonedFolders(const QString& target);

private:
  // Past the names (the dialog's, the device's), the run handles folders and
  // files by their bytes: the target folder, its hidden folder and the
  // final names are turned into bytes once, and back into text only for
  // the items, the callers' callbacks and the messages.
  bool prepareHidden(const std::string& target, std::string& hidden);
  std::string freeName(const std::string& folder, const std::string& name, bool withSidecar,
                       const std::vector<std::string>& partnerExtensions = {}) const;
  // A camera's THM file, which keeps the base name of the video or the
  // images it belongs to.
  static bool isThm(const QString& name);
  struct Pending;
  bool moveIntoPlace(PtAcquireItem& item, const Pending& pending);
  // Flushes the oldest item waiting in its hidden folder and moves it into
  // place; false (with the failure set, and the later waiting items given
  // up) when that fails.
  bool settle(std::vector<PtAcquireItem>& items);
  // Settles every waiting item in order; false at the first failure.
  bool settleAll(std::vector<PtAcquireItem>& items);
  void fail(int j, const QString& text, bool lowDisk);
  void cleanUp();

  PtDownloadDialogLink& mDialog;
  PtAcquireSettings mSettings;
  int mSequence = 0;
  QString mFailureText;
  std::map<std::string, std::string> mHiddenFolders; // target folder -> hidden folder
  std::map<std::string, int> mOwners;                // hidden folder -> its locked owner file
  std::map<QString, int> mFolderCounts;
  std::vector<std::string> mOwnFiles; // files this run put in hidden folders
  // Items downloaded and verified, waiting in their hidden folders, oldest
  // first, each with the flush of its file (and sidecar) started when it
  // began to wait (0 or the errno of the failed flush). Several flushes run
  // at once, so the file system writes them back together while the next
  // items are copied; each item moves into place, in order, only after its
  // own flush succeeded.
  struct Pending {
    int index;
    std::string hidden;
    std::string target;
    std::string name; // in the hidden folder, and the name it asks for in the target
    bool sidecar;
    std::future<int> flush;
    std::vector<std::string> reserved; // its paths in the target folder, in mReserved
  };
  // The target paths the waiting items will take: a free name is free of
  // them too, so that names that clash are numbered in order.
  std::set<std::string> mReserved;
  std::deque<Pending> mPending;
  static constexpr std::size_t kMaxPending = 8;
  int mSettled = 0; // where a failed settle stopped the run
};

#endif
