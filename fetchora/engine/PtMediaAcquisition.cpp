// PtMediaAcquisition.cpp - copies the checked media of a device into their target folders under their new names.
#include "fetchora/engine/PtMediaAcquisition.h"

#include "fetchora/engine/PtDownloadDialogLink.h"
#include "fetchora/engine/PtWorkerEvents.h"
#include "fetchora/engine/QuixInterfaces.h"
#include "fetchora/engine/copy/VerifiedCopy.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/public/includes/FileUtils.h"
#include "fetchora/ptplatform/public/includes/PtNameBytes.h"

#include <QDebug>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxNumber = 10000;
constexpr char kHiddenName[] = ".qxfdownload";
constexpr char kOwnerName[] = ".qxfowner";

// The bytes a name or path stands for, its escaped bytes as themselves.
std::string Sys(const QString& s)
{
  std::string bytes;
  if (PtNameBytes::ToBytes(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()),
                                               static_cast<std::size_t>(s.size())),
                           bytes))
    return bytes;
  return s.toStdString();
}

// A name or path from its bytes, each stray byte escaped.
QString FromSys(const std::string& bytes)
{
  std::u16string units;
  if (!PtNameBytes::ToUnits(bytes, units))
    return QString::fromStdString(bytes);
  return QString::fromStdU16String(units);
}

std::u16string_view View(const QString& s)
{
  return std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}

// A name as the user reads it: U+FFFD for each stray byte.
QString Shown(const QString& s)
{
  return PtNameBytes::HoldsEscapes(View(s)) ? QString::fromStdU16String(PtNameBytes::Shown(View(s))) : s;
}

// Whether folder's file system takes a file named name: 0, or the errno
// of the refusal. A name taken already was taken by the file system.
int ProbeName(const std::string& folder, const std::string& name)
{
  const std::string path = folder + "/" + name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return errno == EEXIST ? 0 : errno;
  ::close(fd);
  ::unlink(path.c_str());
  return 0;
}

// A name by its bytes as the user reads it.
QString Shown(const std::string& bytes)
{
  return Shown(FromSys(bytes));
}

bool Exists(const std::string& path)
{
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, const std::string& leaf)
{
  return folder + "/" + leaf;
}

QString BaseOf(const QString& name)
{
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.left(dot);
}

// The same by bytes: a '.' is never part of an escaped byte or of a
// longer UTF-8 sequence.
std::string BaseOf(const std::string& name)
{
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The name of the XMP sidecar that goes with the file name.
std::string SidecarOf(const std::string& name)
{
  return BaseOf(name) + ".xmp";
}

QString SuffixOf(const QString& name)
{
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot + 1);
}

// Sets the modification time of the file at path (bytes).
bool SetModified(const std::string& path, int64_t date)
{
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(date);
  times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Original and new base name of a renamed image; equal when the original
// base names are, case ignored.
struct RenamingInfo {
  QString original;
  QString renamed;
};

bool IsPairMember(const QString& name, const QStringList& rawExtensions)
{
  const QString extension = SuffixOf(name);
  return PtMediaAcquisition::isRaw(name, rawExtensions) ||
         extension.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ||
         extension.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0;
}

// Whether name is one of the hidden folders a run makes: ".qxfdownload"
// or ".qxfdownload-XXXXXX" (mkdtemp's six characters).
bool IsHiddenFolderName(const char* name)
{
  const std::size_t length = std::strlen(name);
  const std::size_t base = sizeof kHiddenName - 1;
  if (std::strncmp(name, kHiddenName, base) != 0)
    return false;
  return length == base || (length == base + 7 && name[base] == '-');
}

// Removes the hidden folder named leaf inside the folder target when a
// run made it and no process holds it any more: its owner file is there
// and its lock can be taken, and it names the process that made it (a
// run writes the id only once it holds the lock, so an owner file without
// one is a run still setting up). Only plain files directly inside it are
// removed. True when the folder went.
bool RemoveAbandoned(int target, const char* leaf)
{
  const int dir = ::openat(target, leaf, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0)
    return false;
  struct stat st;
  if (::fstat(dir, &st) != 0 || st.st_uid != ::geteuid()) {
    ::close(dir);
    return false;
  }
  const int owner = ::openat(dir, kOwnerName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (owner < 0) {
    ::close(dir); // not made by a run: the user's
    return false;
  }
  bool gone = false;
  if (::flock(owner, LOCK_EX | LOCK_NB) == 0) {
    char text[32] = {};
    const ssize_t n = ::pread(owner, text, sizeof text - 1, 0);
    const long pid = n > 0 ? std::strtol(text, nullptr, 10) : 0;
    if (pid > 0) {
      const int copy = ::dup(dir);
      if (DIR* entries = copy >= 0 ? ::fdopendir(copy) : nullptr) {
        while (const dirent* e = ::readdir(entries)) {
          if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0 ||
              std::strcmp(e->d_name, kOwnerName) == 0)
            continue;
          struct stat entry;
          if (::fstatat(dir, e->d_name, &entry, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(entry.st_mode))
            ::unlinkat(dir, e->d_name, 0);
        }
        ::closedir(entries);
      } else if (copy >= 0) {
        ::close(copy);
      }
      ::unlinkat(dir, kOwnerName, 0);
      gone = ::unlinkat(target, leaf, AT_REMOVEDIR) == 0;
      qDebug() << "Removed the download folder" << leaf << "left by process" << pid;
    }
  }
  ::close(owner);
  ::close(dir);
  return gone;
}

int RemoveAbandonedFolders(const std::string& target);

// Marks a hidden folder this run made as owned by this process: its owner
// file, locked for as long as the run holds the folder, with the process
// id. The descriptor, or -1.
int TakeOwnership(const std::string& hidden)
{
  const std::string path = hidden + "/" + kOwnerName;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return -1;
  // Another run's look at the folder holds the lock for a moment only. A
  // file system without locks gives none: no other run can take one
  // there either, so none ever removes the folder.
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::write(fd, pid.data(), pid.size()) != static_cast<ssize_t>(pid.size())) {
    ::unlink(path.c_str());
    ::close(fd);
    return -1;
  }
  return fd;
}

} // namespace

PtMediaAcquisition::PtMediaAcquisition(PtDownloadDialogLink& dialog, PtAcquireSettings settings)
    : mDialog(dialog), mSettings(std::move(settings))
{
}

PtMediaAcquisition::~PtMediaAcquisition()
{
  for (Pending& pending : mPending)
    if (pending.flush.valid())
      pending.flush.wait();
  mPending.clear();
  cleanUp();
}

QString PtMediaAcquisition::sequenceText(int number, bool fourDigits)
{
  return QStringLiteral("%1").arg(number, fourDigits ? 4 : 3, 10, QLatin1Char('0'));
}

bool PtMediaAcquisition::isRaw(const QString& name, const QStringList& rawExtensions)
{
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0)
    return false;
  return rawExtensions.contains(name.mid(dot + 1), Qt::CaseInsensitive);
}

QString PtMediaAcquisition::groupKey(const PtAcquireItem& item)
{
  return item.folder + QLatin1Char('/') + BaseOf(item.name);
}

std::map<QString, QStringList> PtMediaAcquisition::nameGroups(const std::vector<PtAcquireItem>& items,
                                                              const QStringList& rawExtensions)
{
  struct Kinds {
    QStringList images, videos, thms;
  };
  std::map<QString, Kinds> byBase;
  for (const PtAcquireItem& item : items) {
    Kinds& kinds = byBase[groupKey(item)];
    if (isThm(item.name))
      kinds.thms << item.name;
    else if (item.mediaType == 0 && IsPairMember(item.name, rawExtensions))
      kinds.images << item.name;
    else if (item.mediaType == 1)
      kinds.videos << item.name;
  }
  std::map<QString, QStringList> groups;
  for (const auto& [key, kinds] : byBase) {
    if (!kinds.thms.isEmpty() && kinds.images.size() + kinds.videos.size() > 0)
      groups[key] = kinds.images + kinds.videos + kinds.thms;
    else if (kinds.images.size() >= 2)
      groups[key] = kinds.images;
  }
  return groups;
}

std::vector<int> PtMediaAcquisition::numberPositions(const std::vector<PtAcquireItem>& items,
                                                     const QStringList& rawExtensions)
{
  const std::map<QString, QStringList> groups = nameGroups(items, rawExtensions);
  std::map<QString, int> taken;  // group -> the position its first file took
  std::map<QString, int> images; // an image's base name, case ignored -> its position
  std::vector<int> positions;
  positions.reserve(items.size());
  int next = 0;
  for (const PtAcquireItem& item : items) {
    const QString key = groupKey(item);
    const auto group = groups.find(key);
    if (group != groups.end() && group->second.contains(item.name)) {
      const auto first = taken.find(key);
      if (first != taken.end()) {
        positions.push_back(first->second);
        continue;
      }
      taken.emplace(key, next);
    } else if (item.mediaType != 0 && AppUtils::isPotentialAudioAnnotationFile(item.name)) {
      const auto image = images.find(BaseOf(item.name).toLower());
      if (image != images.end()) {
        positions.push_back(image->second);
        images.erase(image);
        continue;
      }
    }
    if (item.mediaType == 0)
      images.emplace(BaseOf(item.name).toLower(), next);
    positions.push_back(next++);
  }
  return positions;
}

std::vector<int64_t> PtMediaAcquisition::groupShotDates(const std::vector<PtAcquireItem>& items,
                                                        const QStringList& rawExtensions)
{
  std::map<QString, int64_t> groupDates;
  for (const auto& [key, members] : nameGroups(items, rawExtensions)) {
    (void)members;
    groupDates.emplace(key, 0);
  }
  for (int pass = 0; pass < 3; ++pass)
    for (const PtAcquireItem& a : items) {
      auto found = groupDates.find(groupKey(a));
      if (found == groupDates.end() || found->second != 0 || a.shotDate == 0)
        continue;
      if (pass == 2 || (pass == 0 && a.shotDate != a.fileDate) || (pass == 1 && !isRaw(a.name, rawExtensions)))
        found->second = a.shotDate;
    }
  std::vector<int64_t> dates;
  dates.reserve(items.size());
  for (const PtAcquireItem& a : items) {
    const auto found = groupDates.find(groupKey(a));
    dates.push_back(found != groupDates.end() && found->second != 0 ? found->second : a.shotDate);
  }
  return dates;
}

bool PtMediaAcquisition::isThm(const QString& name)
{
  return SuffixOf(name).compare(QLatin1String("thm"), Qt::CaseInsensitive) == 0;
}

bool PtMediaAcquisition::updateCreationDate(const QString& file, int64_t date, int64_t fileDate)
{
  if (fileDate != 0)
    return true;
  if (date <= 0)
    return false;
  return SetModified(Sys(file), date);
}

int PtMediaAcquisition::removeAbandonedFolders(const QString& target)
{
  return RemoveAbandonedFolders(Sys(target));
}

namespace {

int RemoveAbandonedFolders(const std::string& target)
{
  const int folder = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0)
    return 0;
  std::vector<std::string> candidates;
  const int copy = ::dup(folder);
  if (DIR* entries = copy >= 0 ? ::fdopendir(copy) : nullptr) {
    while (const dirent* e = ::readdir(entries))
      if (IsHiddenFolderName(e->d_name))
        candidates.emplace_back(e->d_name);
    ::closedir(entries);
  } else if (copy >= 0) {
    ::close(copy);
  }
  int removed = 0;
  for (const std::string& leaf : candidates)
    removed += RemoveAbandoned(folder, leaf.c_str()) ? 1 : 0;
  ::close(folder);
  return removed;
}

} // namespace

bool PtMediaAcquisition::prepareHidden(const std::string& target, std::string& hidden)
{
  auto found = mHiddenFolders.find(target);
  if (found != mHiddenFolders.end()) {
    hidden = found->second;
    return true;
  }
  RemoveAbandonedFolders(target);
  hidden = Join(target, kHiddenName);
  if (::mkdir(hidden.c_str(), 0700) != 0) {
    if (errno != EEXIST)
      return false;
    // Not ours: a fresh private folder beside it.
    std::string fresh = hidden + "-XXXXXX";
    if (!::mkdtemp(fresh.data()))
      return false;
    hidden = fresh;
  }
  const int owner = TakeOwnership(hidden);
  if (owner < 0) {
    ::rmdir(hidden.c_str());
    return false;
  }
  mOwners[hidden] = owner;
  mHiddenFolders[target] = hidden;
  return true;
}

std::string PtMediaAcquisition::freeName(const std::string& folder, const std::string& name, bool withSidecar,
                                         const std::vector<std::string>& partnerExtensions) const
{
  const auto taken = [&](const std::string& leaf) {
    const std::string path = Join(folder, leaf);
    return mReserved.count(path) != 0 || Exists(path);
  };
  for (int n = 0; n < kMaxNumber; ++n) {
    const std::string candidate = n == 0 ? name : VerifiedCopy::NumberedName(name, static_cast<unsigned>(n));
    if (taken(candidate))
      continue;
    const std::string base = BaseOf(candidate);
    if (withSidecar && taken(base + ".xmp"))
      continue;
    bool partnerTaken = false;
    for (const std::string& extension : partnerExtensions)
      partnerTaken = partnerTaken || taken(base + "." + extension);
    if (!partnerTaken)
      return candidate;
  }
  return std::string();
}

bool PtMediaAcquisition::moveIntoPlace(PtAcquireItem& item, const Pending& pending)
{
  const std::string from = Join(pending.hidden, pending.name);
  const std::string sidecarFrom = Join(pending.hidden, SidecarOf(pending.name));
  for (int n = 0; n < kMaxNumber; ++n) {
    const std::string candidate =
        n == 0 ? pending.name : VerifiedCopy::NumberedName(pending.name, static_cast<unsigned>(n));
    const std::string sidecar = SidecarOf(candidate);
    if (pending.sidecar && Exists(Join(pending.target, sidecar)))
      continue;
    const std::string to = Join(pending.target, candidate);
    if (mSettings.beforeRename)
      mSettings.beforeRename(to);
    const int error = VerifiedCopy::RenameNoReplace(from, to);
    if (error == EEXIST)
      continue;
    if (error != 0) {
      mFailureText = QStringLiteral("The file \"%1\" could not be moved into \"%2\": %3")
                         .arg(Shown(candidate), Shown(item.targetFolder), QString::fromLocal8Bit(strerror(error)));
      return false;
    }
    if (n != 0)
      item.newName = FromSys(candidate);
    if (pending.sidecar) {
      std::string placed;
      if (VerifiedCopy::MoveNoReplace(sidecarFrom, pending.target, sidecar, placed, nullptr, true,
                                      mSettings.beforeRename) == VerifiedCopy::Result::Ok)
        item.sidecarName = FromSys(placed);
    }
    return true; // the run flushes the folder once at its end
  }
  mFailureText =
      QStringLiteral("No free name for \"%1\" in \"%2\".").arg(Shown(item.newName), Shown(item.targetFolder));
  return false;
}

bool PtMediaAcquisition::settle(std::vector<PtAcquireItem>& items)
{
  if (mPending.empty())
    return true;
  Pending pending = std::move(mPending.front());
  mPending.pop_front();
  for (const std::string& path : pending.reserved)
    mReserved.erase(path);
  const int index = pending.index;
  PtAcquireItem& item = items[static_cast<std::size_t>(index)];
  int error = pending.flush.valid() ? pending.flush.get() : EIO;
  bool moved = false;
  if (error != 0)
    mFailureText = QStringLiteral("The file \"%1\" could not be written to the disk: %2")
                       .arg(Shown(item.newName), QString::fromLocal8Bit(strerror(error)));
  else
    moved = moveIntoPlace(item, pending);
  if (!moved) {
    // This file and every later one count as not copied; the later ones
    // waiting stay in the hidden folder for the clean-up.
    mSettled = index;
    fail(index, mFailureText, error == ENOSPC || error == EFBIG || error == EDQUOT);
    mDialog.mCopyIndex.store(static_cast<uint32_t>(index));
    item.name = item.originalName;
    item.folder = item.originalFolder;
    for (Pending& later : mPending) {
      if (later.flush.valid())
        later.flush.wait();
      PtAcquireItem& given = items[static_cast<std::size_t>(later.index)];
      given.name = given.originalName;
      given.folder = given.originalFolder;
    }
    mPending.clear();
    mReserved.clear();
    return false;
  }
  item.name = item.newName;
  item.folder = item.targetFolder;
  item.copied = true;
  return true;
}

bool PtMediaAcquisition::settleAll(std::vector<PtAcquireItem>& items)
{
  while (!mPending.empty())
    if (!settle(items))
      return false;
  return true;
}

void PtMediaAcquisition::fail(int j, const QString& text, bool lowDisk)
{
  if (j > 0)
    mDialog.mCopyIndex.store(static_cast<uint32_t>(j));
  if (lowDisk)
    mDialog.mLowDiskSpace.store(1);
  mDialog.mDeviceReadFailed.store(1);
  if (mFailureText.isEmpty())
    mFailureText = text;
}

void PtMediaAcquisition::cleanUp()
{
  for (const std::string& file : mOwnFiles)
    ::unlink(file.c_str());
  mOwnFiles.clear();
  for (const auto& [target, hidden] : mHiddenFolders) {
    const auto owner = mOwners.find(hidden);
    if (owner != mOwners.end())
      ::unlink(Join(hidden, kOwnerName).c_str());
    ::rmdir(hidden.c_str()); // only when empty: nothing but ours goes
    if (owner != mOwners.end()) {
      ::close(owner->second); // the lock goes last
      mOwners.erase(owner);
    }
  }
  mHiddenFolders.clear();
}

int PtMediaAcquisition::run(std::vector<PtAcquireItem>& items)
{
  mDialog.mCopyIndex.store(0);
  mDialog.mFailedFolder.clear();
  mSequence = mSettings.sequenceStart;
  const int count = static_cast<int>(items.size());
  const bool fourDigits = mSettings.sequenceStartEditable || count >= 1000;
  // Source path without extension -> the new base name the first file of
  // its group took, and how many of the group's files are still to take it.
  struct GroupName {
    QString base;
    int waiting = 0;
  };
  std::map<QString, GroupName> pairs;
  std::vector<RenamingInfo> renamed;
  const std::map<QString, QStringList> pairMembers = nameGroups(items, mSettings.rawExtensions);

  int j = 0;
  for (; j < count && mDialog.mStopImport.load() == 0; ++j) {
    if (mSequence >= 10000)
      mSequence = 0;
    PtAcquireItem& item = items[j];
    const bool raw = isRaw(item.name, mSettings.rawExtensions);

    // A device's name names a local file only as a plain leaf name.
    if (!VerifiedCopy::IsSafeLeafName(Sys(item.name)) || !item.item) {
      fail(j, QStringLiteral("The file name \"%1\" cannot be used.").arg(Shown(item.name)), false);
      mDialog.mFileCreateFailed.store(1);
      break;
    }

    if (mSettings.progress)
      mSettings.progress(j, item.mediaId);

    // Target folder.
    bool tooLong = false;
    const QString target =
        mSettings.folderNamer ? mSettings.folderNamer(item, tooLong) : mSettings.targetFolder;
    if (tooLong) {
      mDialog.mFolderCreateFailed.store(1);
      fail(j, QStringLiteral("The folder of \"%1\" cannot be made: name too long.").arg(Shown(item.name)),
           false);
      break;
    }
    if (!FileUtils::mkdirFromAbsPath(target)) {
      mDialog.mFailedFolder = target;
      mDialog.mFolderCreateFailed.store(1);
      fail(j, QStringLiteral("The folder \"%1\" could not be created.").arg(Shown(target)), false);
      break;
    }
    const std::string targetBytes = Sys(target);
    int& folderCount = mFolderCounts[target];
    ++folderCount;
    auto takeBack = [&] {
      if (folderCount > 0)
        --folderCount;
      mSequence = mSequence == 0 ? 9999 : mSequence - 1;
    };

    // New name.
    const QString sequence = sequenceText(mSequence, fourDigits);
    QString newName = mSettings.renamer ? mSettings.renamer(item, sequence, j) : QString();
    ++mSequence;
    if (newName.isEmpty())
      newName = item.name;
    const QString extension = SuffixOf(item.name);
    QString pairKey;           // set for the first image of a pair
    QStringList partnerExtensions;
    bool partnerRaw = false;
    const QString groupKey = item.folder + QLatin1Char('/') + BaseOf(item.name);
    const auto group = pairMembers.find(groupKey);
    if (item.mediaType == 0)
      renamed.push_back({BaseOf(item.name), BaseOf(newName)});
    if (group != pairMembers.end() && group->second.contains(item.name)) {
      auto found = pairs.find(groupKey);
      if (found == pairs.end()) {
        pairKey = groupKey;
        for (const QString& member : group->second) {
          if (member == item.name)
            continue;
          partnerExtensions << SuffixOf(member);
          partnerRaw = partnerRaw || isRaw(member, mSettings.rawExtensions);
        }
      } else {
        newName = found->second.base + QLatin1Char('.') + extension;
        takeBack();
        if (--found->second.waiting <= 0)
          pairs.erase(found);
      }
    } else if (item.mediaType != 0 && AppUtils::isPotentialAudioAnnotationFile(item.name)) {
      const QString base = BaseOf(item.name);
      for (auto it = renamed.begin(); it != renamed.end(); ++it) {
        if (it->original.size() == base.size() && it->original.compare(base, Qt::CaseInsensitive) == 0) {
          newName = it->renamed + QLatin1Char('.') + extension;
          takeBack();
          renamed.erase(it);
          break;
        }
      }
    }
    // From here on the new name goes by its bytes.
    std::string name = Sys(newName);
    if (!VerifiedCopy::IsSafeLeafName(name)) {
      mDialog.mRenamedFileCreateFailed.store(1);
      fail(j, QStringLiteral("The new name \"%1\" cannot be used.").arg(Shown(newName)), false);
      break;
    }
    // The file and the sidecar it may get keep their names whole.
    const auto tooLongName = [&] {
      if (name.size() <= 255 && (!(raw || item.sidecar) || SidecarOf(name).size() <= 255))
        return false;
      mDialog.mRenamedFileCreateFailed.store(1);
      fail(j, QStringLiteral("The new name \"%1\" cannot be used: name too long.").arg(Shown(newName)), false);
      return true;
    };
    if (tooLongName())
      break;
    std::string hidden;
    if (!prepareHidden(targetBytes, hidden)) {
      mDialog.mFailedFolder = target;
      mDialog.mFolderCreateFailed.store(1);
      fail(j, QStringLiteral("The folder \"%1\" is not writable.").arg(Shown(target)), false);
      break;
    }
    // Stray bytes stay where the target's file system takes them; where it
    // refuses them the name shows U+FFFD for each instead.
    if (PtNameBytes::HoldsEscapes(View(newName))) {
      const int refused = mSettings.nameProbe ? mSettings.nameProbe(hidden, name) : ProbeName(hidden, name);
      if (refused == EILSEQ || refused == EINVAL) {
        qDebug().noquote() << QStringLiteral("The target folder's file system refuses the bytes of \"%1\" (%2): "
                                             "U+FFFD stands for them")
                                  .arg(Shown(newName), QString::fromStdString(
                                                           PtNameBytes::EscapedText(View(newName))));
        newName = Shown(newName);
        name = Sys(newName);
        if (tooLongName())
          break;
      }
    }

    // A free name for the file and its sidecar together, and for the other
    // images of its pair, which take the same base name.
    bool sidecarMoves = item.sidecar != nullptr;
    std::vector<std::string> partnerSuffixes;
    for (const QString& extension : partnerExtensions)
      partnerSuffixes.push_back(Sys(extension));
    const std::string free = freeName(targetBytes, name, sidecarMoves || raw || partnerRaw, partnerSuffixes);
    if (free.empty()) {
      mDialog.mRenamedFileCreateFailed.store(1);
      fail(j, QStringLiteral("No free name in \"%1\".").arg(Shown(target)), false);
      break;
    }
    if (free != name) {
      name = free;
      newName = FromSys(name);
    }
    // The copy and the sidecar it may get, in the hidden folder.
    const std::string file = Join(hidden, name);
    const std::string sidecar = Join(hidden, SidecarOf(name));
    if (!pairKey.isEmpty())
      pairs[pairKey] = {BaseOf(newName), static_cast<int>(pairMembers.at(pairKey).size()) - 1};
    // An audio annotation follows the name the image really took.
    if (item.mediaType == 0)
      renamed.back().renamed = BaseOf(newName);

    // Files waiting under the same name in the hidden folder go first.
    if (!mPending.empty() && (Exists(file) || Exists(sidecar))) {
      if (!settleAll(items)) {
        j = mSettled;
        break;
      }
    }

    // Into the hidden folder, verified.
    // The plug-ins take paths as UTF-16 with each stray byte escaped.
    auto download = [&](IMediaItem* from, const std::string& path) -> int32_t {
      mOwnFiles.push_back(path);
      std::u16string units;
      if (!PtNameBytes::ToUnits(path, units))
        return kQuixErrInvalidArg;
      return from->Download(reinterpret_cast<const uint16_t*>(units.c_str()), kDownloadCallerFlushes, nullptr);
    };
    int32_t result = download(item.item, file);
    if (result == kQuixOk && item.sidecar)
      result = download(item.sidecar, sidecar);
    if (result != kQuixOk) {
      if (result == kQuixErrDiskFull)
        fail(j, QStringLiteral("The disk holding \"%1\" is full.").arg(Shown(target)), true);
      else if (mDialog.mStopImport.load() == 0)
        fail(j, QStringLiteral("The file \"%1\" could not be copied from the device.").arg(Shown(item.name)),
             false);
      break;
    }

    if (item.fileDate == 0 && item.shotDate > 0)
      SetModified(file, item.shotDate);

    // The chosen metadata goes into the copy; a raw file (DNG too) without
    // a sidecar on the device takes along the sidecar the write made, which
    // is where the metadata went.
    // The user's turn goes into the copy's orientation the same way.
    const bool turned = item.mediaType == 0 && item.rotation % 360 != 0 && mSettings.turn;
    if (mSettings.stamp || turned) {
      const QString copy = FromSys(file);
      const bool hadSidecar = Exists(sidecar);
      if (raw)
        mOwnFiles.push_back(sidecar);
      const PtStamp stamped = mSettings.stamp ? mSettings.stamp(copy, item.name) : PtStamp::Nothing;
      if (stamped == PtStamp::Failed && item.mediaType == 0) {
        item.stampFailed = true;
        qWarning().noquote() << QStringLiteral("The chosen metadata could not be written into \"%1\"")
                                    .arg(Shown(target + QLatin1Char('/') + newName));
      }
      bool wrote = stamped == PtStamp::Written;
      if (turned)
        wrote = mSettings.turn(copy, item.rotation) || wrote;
      if (!sidecarMoves && raw && wrote && !hadSidecar && Exists(sidecar))
        sidecarMoves = true;
    }
    // A write of metadata may have put a new file in the copy's place: the
    // copy and its sidecar get the mode of any new file of the user.
    {
      const mode_t mode = VerifiedCopy::NewFileMode();
      ::chmod(file.c_str(), mode);
      if (sidecarMoves)
        ::chmod(sidecar.c_str(), mode);
    }

    item.originalName = item.name;
    item.originalFolder = item.folder;
    item.name = newName;
    item.folder = FromSys(hidden);
    item.targetFolder = target;
    item.newName = newName;

    // The oldest waiting file goes into place once enough wait; this one
    // waits, its flush started, while the next ones are copied.
    if (mPending.size() >= kMaxPending && !settle(items)) {
      item.name = item.originalName;
      item.folder = item.originalFolder;
      j = mSettled;
      break;
    }
    {
      const std::string flushedSidecar = sidecarMoves ? sidecar : std::string();
      std::vector<std::string> reserved{Join(targetBytes, name)};
      if (sidecarMoves)
        reserved.push_back(Join(targetBytes, SidecarOf(name)));
      for (const std::string& path : reserved)
        mReserved.insert(path);
      mPending.push_back({j, hidden, targetBytes, name, sidecarMoves,
                          std::async(std::launch::async,
                                     [file, flushedSidecar] {
                                       int error = VerifiedCopy::SyncFile(file);
                                       if (error == 0 && !flushedSidecar.empty())
                                         error = VerifiedCopy::SyncFile(flushedSidecar);
                                       return error;
                                     }),
                          reserved});
    }
  }
  if (!settleAll(items))
    j = mSettled;

  // The files moved into place are on the disk under their names before
  // anyone may delete their originals.
  for (const auto& [target, hidden] : mHiddenFolders)
    VerifiedCopy::SyncFolder(target);
  cleanUp();
  const bool copyFailed = mDialog.mDeviceReadFailed.load() != 0;
  if (mDialog.mStopImport.load() != 0 && !copyFailed && j > 0) {
    mDialog.mCopyIndex.store(static_cast<uint32_t>(j));
    if (mSettings.post)
      mSettings.post(kPtEvStoppedCopying);
  } else if (copyFailed) {
    qDebug() << "Copy failed:" << mFailureText;
    if (mSettings.post)
      mSettings.post(kPtEvCopyFailed);
  }
  return j;
}
