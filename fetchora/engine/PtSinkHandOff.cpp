// PtSinkHandOff.cpp - hands the downloaded files to the sink, writes the session's log and deletes
// originals on request.
#include "fetchora/engine/PtSinkHandOff.h"

#include "fetchora/engine/CQuixClient.h"
#include "fetchora/engine/CQuixSinkEnumMediaItem.h"
#include "fetchora/engine/PtMediaAcquisition.h"
#include "fetchora/engine/PtWorkerEvents.h"
#include "fetchora/ptplatform/public/includes/PtNameBytes.h"

#include <QDebug>

#include <atomic>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// The delete callback gets nothing but an id, with no context pointer, so this is how the static
// deleteFromDevice finds the running hand-off. It is set only around the import loop in run;
// outside that span it is null and every delete request is turned down.
std::atomic<PtSinkHandOff*> gCurrent{nullptr};

// dst must have room for kQuixNameUnits units, since that is the capacity passed on.
void Put(uint16_t* dst, const QString& text) {
  QuixCopyText(dst, kQuixNameUnits, reinterpret_cast<const uint16_t*>(text.utf16()));
}

// Null stands for every way of not getting the interface: no source, a refusal or an exception. A
// pointer that does come back is a reference the caller gives up through Drop.
template <class I> I* Ask(ISource* source, int32_t id) {
  void* out = nullptr;
  try {
    if (source && source->QueryInterface(id, &out))
      return static_cast<I*>(out);
  } catch (...) {
  }
  return nullptr;
}

// Takes the pointer by reference and nulls it, so a second Drop of the same variable does nothing.
// An exception from Release is swallowed, which lets the cleanup after it go on.
template <class I> void Drop(I*& p) {
  if (p) {
    try {
      p->Release();
    } catch (...) {
    }
    p = nullptr;
  }
}

std::basic_string<unsigned short> Units(const QString& s) {
  return std::basic_string<unsigned short>(s.utf16(), static_cast<std::size_t>(s.size()));
}

void ReleaseInfo(ISinkMediaInfo* info)
{
  if (info) {
    try {
      info->Release();
    } catch (...) {
    }
  }
}

// The view borrows the string's buffer, so s must outlive it and stay unchanged meanwhile.
std::u16string_view View(const QString& s) {
  return std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}

// A name as the user reads it: U+FFFD for each byte that is not UTF-8.
QString Shown(const QString& s) {
  return PtNameBytes::HoldsEscapes(View(s)) ? QString::fromStdU16String(PtNameBytes::Shown(View(s))) : s;
}

// The path of a device's item as its source shows it; empty when it has
// none.
QString DevicePath(IMediaItem* item)
{
  void* out = nullptr;
  QString path;
  try {
    if (item->QueryInterface(kIdMediaItemDetails, &out) && out) {
      auto* details = static_cast<IMediaItemDetails*>(out);
      uint16_t buffer[4096] = {};
      if (details->GetPath(buffer, 4096) == kQuixOk)
        path = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer));
      details->Release();
    }
  } catch (...) {
  }
  return path;
}

// Why the device did not delete an item (the answer of its Delete, or -1
// when it threw).
QString NotDeletedReason(IMediaItem* item, int32_t result)
{
  // The path is looked up after the delete has failed, and a vanished file takes precedence over
  // the result code: a refused delete whose file is gone is reported as moved, not as refused.
  // Paths that do not start with a slash skip this test. lstat does not follow links, so a
  // dangling link still counts as present.
  const QString path = DevicePath(item);
  struct stat st;
  std::string bytes;
  // A path shown with replaced bytes names no file by itself; escaped
  // bytes are the path's own.
  if (!path.isEmpty() && !path.contains(QChar(0xFFFD)) && path.startsWith(QLatin1Char('/')) &&
      PtNameBytes::ToBytes(View(path), bytes) && ::lstat(bytes.c_str(), &st) != 0)
    return QStringLiteral("it is no longer at \"%1\" on the device (its folder was renamed or moved "
                          "while the files were copied)")
        .arg(Shown(path));
  if (result == kQuixErrNotDeleted)
    return QStringLiteral("the device refused to delete it");
  return QStringLiteral("deleting it failed");
}

} // namespace

QString PtSinkHandOff::notDeletedText(const std::vector<NotDeleted>& list)
{
  if (list.empty())
    return QString();
  QString text = list.size() == 1
                     ? QStringLiteral("1 original file was copied but not deleted from the device:")
                     : QStringLiteral("%1 original files were copied but not deleted from the device:")
                           .arg(list.size());
  // Both texts go into one arg call, so a "%2" inside a file name is left as it is and not
  // replaced by the reason. Reasons come without a full stop; it is added here.
  for (const NotDeleted& item : list)
    text += QStringLiteral("\n\"%1\": %2.").arg(Shown(item.name), item.reason);
  return text;
}

QString PtSinkHandOff::notStampedText(const QStringList& names)
{
  if (names.isEmpty())
    return QString();
  QString text = names.size() == 1
                     ? QStringLiteral("The chosen metadata could not be written into 1 copied file:")
                     : QStringLiteral("The chosen metadata could not be written into %1 copied files:")
                           .arg(names.size());
  for (const QString& name : names)
    text += QStringLiteral("\n\"%1\"").arg(Shown(name));
  return text;
}

PtSinkHandOff::PtSinkHandOff(CQuixClient& client, ISource* sinkSource)
    : mClient(client), mSinkSource(sinkSource) {}

PtSinkHandOff::~PtSinkHandOff() {
  // The exchange writes the current value into its first argument when it fails, hence the local
  // copy. A hand-off that is not the published one leaves gCurrent untouched.
  PtSinkHandOff* self = this;
  gCurrent.compare_exchange_strong(self, nullptr);
}

// Group name, media info and the metadata flag keep their defaults here; a caller that wants them
// sets them afterwards.
PtHandOffItem PtSinkHandOff::fromAcquired(const PtAcquireItem& item, int rotation) {
  PtHandOffItem out;
  out.mediaId = item.mediaId;
  out.item = item.item;
  out.originalName = item.copied ? item.originalName : item.name;
  out.name = item.name;
  out.folder = item.folder;
  out.rotation = rotation;
  out.verified = item.copied;
  return out;
}

// Angles are not normalised: 360 or 450 gives 0, just like an upright picture.
int32_t PtSinkHandOff::rotationCode(int degrees) {
  switch (degrees) {
  case 90:
  case -270: return 1;
  case 180:
  case -180: return 3;
  case 270:
  case -90: return 2;
  default: return 0;
  }
}

CPropSinkMediaItem2 PtSinkHandOff::sinkItem(const PtHandOffItem& item) const {
  CPropSinkMediaItem2 r;
  // The zeroing must come before QuixSetHeader, or it would wipe the header.
  std::memset(&r, 0, sizeof r);
  QuixSetHeader(r);
  r.mediaId = item.mediaId;
  r.reserved = 0;
  r.orientation = rotationCode(item.rotation);
  Put(r.nameOnDevice, item.originalName);
  Put(r.fileName, item.name);
  Put(r.folder, item.folder);
  // Only the pointer is copied, without an AddRef, so the record shares the item's single
  // reference.
  r.mediaInfo = item.mediaInfo;
  return r;
}

// The three vectors run in parallel: entry i of each describes the same file, so callers must fill
// them together.
void PtSinkHandOff::log(const CPropSource& source, const std::vector<CPropSinkMediaItem2>& records,
                        const std::vector<QString>& groups, const std::vector<bool>& unstamped,
                        const QString& failureText) {
  CQXFLogWriter& writer = mClient.getLogWriter();
  try {
    writer.Init();
    writer.SetDeviceInfo(source);
    for (std::size_t i = 0; i < records.size(); ++i) {
      // The named QByteArray keeps the bytes alive while the writer reads the pointer taken from
      // them.
      const QByteArray group = groups[i].toUtf8();
      writer.SetMediaInfo(records[i], group.isEmpty() ? nullptr : group.constData(), unstamped[i]);
    }
    writer.SetSessionFailureText(failureText);
    writer.Finish();
  } catch (...) {
    // A failing log is noted and goes no further, so it cannot stop the import that follows it in
    // run.
    qDebug() << "Quix Thread: the download log failed";
  }
  if (!records.empty())
    mClient.CopyCurrentLoggFile();
  else
    mClient.ClearLoggingInterfaces();
}

void PtSinkHandOff::logOnly(const CPropSource& source, const std::vector<PtHandOffItem>& items,
                            const QString& failureText) {
  std::vector<CPropSinkMediaItem2> records;
  std::vector<QString> groups;
  std::vector<bool> unstamped;
  for (const PtHandOffItem& item : items) {
    if (item.verified) {
      records.push_back(sinkItem(item));
      groups.push_back(item.groupName);
      unstamped.push_back(item.metadataNotWritten);
    }
  }
  log(source, records, groups, unstamped, failureText);
  // The references are released only after the log is written, because the records carry the same
  // pointers. Nothing goes to a sink here, so unverified and verified items alike are released.
  for (const PtHandOffItem& item : items)
    ReleaseInfo(item.mediaInfo);
}

int32_t PtSinkHandOff::run(const CPropSource& source, const std::vector<PtHandOffItem>& items,
                           void* hostWindow, int64_t count, const Hooks& hooks) {
  ISinkImport* import = Ask<ISinkImport>(mSinkSource, kIdSinkImport);
  if (!import) {
    for (const PtHandOffItem& item : items)
      ReleaseInfo(item.mediaInfo);
    return kQuixOk; // nothing imported, nothing logged
  }

  std::vector<CPropSinkMediaItem2> records;
  std::vector<QString> groups;
  std::vector<bool> unstamped;
  mDeletable.clear();
  mNotDeleted.clear();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const PtHandOffItem& item = items[i];
    // Only whole, verified files reach the sink.
    if (!item.verified || (count != 0 && static_cast<int64_t>(i) >= count)) {
      ReleaseInfo(item.mediaInfo);
      continue;
    }
    mClient.LogImport(Units(item.folder + QLatin1Char('/') + item.name));
    records.push_back(sinkItem(item));
    groups.push_back(item.groupName);
    unstamped.push_back(item.metadataNotWritten);
    // An id gets in here only together with its record, so the sink can have deleted only what it
    // was handed in this run.
    if (item.item)
      mDeletable[item.mediaId] = {item.item, item.originalName.isEmpty() ? item.name : item.originalName};
  }
  if (!items.empty())
    log(source, records, groups, unstamped, QString());

  int32_t result = kQuixOk;
  if (records.empty()) {
    Drop(import);
    return result;
  }
  {
    // Without a callback, a source of this type gives the sink no way to ask for deletions.
    const QuixDeleteProc deleteProc =
        source.sourceType == kSourceOwnWindow ? nullptr : &deleteFromDevice;
    ISinkImportWindow* window = Ask<ISinkImportWindow>(mSinkSource, kIdSinkImportWindow);
    ISinkImportMessages* messages = Ask<ISinkImportMessages>(mSinkSource, kIdSinkImportMessages);
    auto* list = new CQuixSinkEnumMediaItem(std::move(records), source);
    // This reference keeps the list alive across retries, whatever the sink does with its own; it
    // is given back after the loop.
    list->AddRef();
    // Published before the first Import, because the sink may call back while that call is still
    // running.
    gCurrent.store(this);
    for (;;) {
      int32_t n = 0;
      list->GetCount(&n);
      // Each attempt starts with a reset list, since an earlier one may have read part of it.
      list->Reset();
      try {
        if (messages)
          result = messages->Import(list, hooks.messages, n, hostWindow, deleteProc);
        else if (window)
          result =
              window->Import(list, n, hostWindow, hooks.dialogWindow, hooks.dialogFlag, deleteProc);
        else
          result = import->Import(list, n, hostWindow, deleteProc);
      } catch (...) {
        result = kQuixErrException;
      }
      int event = 0;
      if (result == kQuixErrSinkBusy)
        event = kPtEvSinkBusy;
      else if (result == kQuixErrSinkLaunch)
        event = kPtEvSinkLaunchFailed;
      // Another round needs a busy or launch failure, a hook to ask with and a yes from the user.
      // Otherwise the result of this attempt is the one returned.
      if (!event || !hooks.askRetry || !hooks.askRetry(event))
        break;
    }
    PtSinkHandOff* self = this;
    // From here a late delete request finds no hand-off and gets status 2 with answer 0.
    gCurrent.compare_exchange_strong(self, nullptr);
    list->Release();
    Drop(messages);
    Drop(window);
  }
  Drop(import);
  mDeletable.clear();
  // The log written before the import gets the originals it left on the
  // device.
  if (!mNotDeleted.empty()) {
    std::vector<std::pair<QString, QString>> kept;
    for (const NotDeleted& n : mNotDeleted)
      kept.emplace_back(n.name, n.reason);
    mClient.getLogWriter().AddNotDeleted(kept);
  }
  return result;
}

int32_t PtSinkHandOff::deleteFromDevice(int32_t& io) {
  PtSinkHandOff* current = gCurrent.load();
  if (!current) {
    io = 2;
    return 0;
  }
  return current->doDeleteFromDevice(io);
}

int32_t PtSinkHandOff::doDeleteFromDevice(int32_t& io) {
  // The id travels as a signed value, so one above 2147483647 arrives negative; the cast restores
  // it. For example, -1 looks up 4294967295.
  const auto found = mDeletable.find(static_cast<uint32_t>(io));
  if (found == mDeletable.end()) {
    io = 2;
    return 1;
  }
  IMediaItem* item = found->second.item;
  io = 0;
  int32_t result;
  try {
    result = item->Delete();
  } catch (...) {
    result = -1;
  }
  if (result == kQuixOk) {
    // A second request for this id then takes the not-found branch and gets status 2. After a
    // failure the entry stays, so the sink may ask again.
    mDeletable.erase(found); // deleted once
    return 1;
  }
  io = result == kQuixErrNotDeleted ? 1 : 2;
  if (!found->second.told) { // a request asked again is told once
    found->second.told = true;
    const NotDeleted kept{found->second.name, NotDeletedReason(item, result)};
    qWarning().noquote()
        << QStringLiteral("Not deleted from the device: \"%1\": %2").arg(Shown(kept.name), kept.reason);
    mNotDeleted.push_back(kept);
  }
  return result == -1 ? 0 : 1;
}
