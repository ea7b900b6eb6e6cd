//===- core/fileops/PendingMetadataWrites.cpp - Writes that wait -===//
#include "core/fileops/PendingMetadataWrites.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <boost/make_shared.hpp>

#include "common/ZFileSpec.h"
#include "core/cachedb/SqlStore.h"
#include "core/cachedb/StoreServices.h"
#include "core/fs/FileSystemExtension.h"
#include "core/metadata/MutableMetadata.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/operators/MetadataWriteJob.h"
#include "core/fileops/SetXMPOperator.h"
#include "core/services/JobManagers.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/KelvraLog.h"
#include "platform/xmp/TXMPIterator.h"
#include "platform/xmp/TXMPMeta.h"
#include "platform/xmp/TXMPUtils.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

// First line of each kept text. Parse compares it whole, so a changed string makes it refuse all
// texts kept before, and a changed text format needs a changed string.
constexpr char kChangeHeader[] = "kelvra-pending-metadata 1";
constexpr char kRemoveLine[] = "remove ";
constexpr char kSetLine[] = "set";
/// An application message that the application shows as an alert with
/// its text.
constexpr int32_t kAlertMessage = 1;
constexpr uint32_t kSkipBit = 2;

// Changes ------------------------------------------------------------------------------------

/// A top-level property: its schema and its path ("xmp:Rating").
using Property = std::pair<std::string, std::string>;

/// Each top-level property of meta with the text of its whole subtree.
std::map<Property, std::string> TopLevel(const SXMPMeta& meta) {
  // The serialized text stands in for a deep comparison: two subtrees count as equal when their
  // texts are equal, so a change inside an array or struct shows up as a change of its top-level
  // property.
  std::map<Property, std::string> properties;
  std::vector<std::string> schemas;
  {
    // The first walk stops at the schema nodes. The properties of each schema are then listed by a
    // walk of their own, which also stops at direct children, so nested fields never become
    // entries by themselves.
    SXMPIterator walk(meta, kXMP_IterJustChildren);
    std::string ns;
    unsigned options = 0;
    while (walk.Next(&ns, nullptr, nullptr, &options))
      if (options & kXMP_SchemaNode)
        schemas.push_back(ns);
  }
  for (const std::string& schema : schemas) {
    SXMPIterator walk(meta, schema.c_str(), "", kXMP_IterJustChildren);
    std::string ns, path;
    while (walk.Next(&ns, &path, nullptr, nullptr)) {
      if (path.empty())
        continue;
      // Each property is copied alone into an empty packet, so its text depends on nothing but its
      // own subtree.
      SXMPMeta one;
      SXMPUtils::DuplicateSubtree(meta, &one, ns.c_str(), path.c_str());
      std::string text;
      one.SerializeToBuffer(&text, kXMP_OmitPacketWrapper | kXMP_UseCompactFormat, 0);
      properties[{ns, path}] = text;
    }
  }
  return properties;
}

/// What a write changes: the properties it sets (with their subtrees, in
/// `sets`) and those it removes.
struct Change {
  // Take keeps a property in at most one of the two: setting it erases it from removes, and
  // removing it deletes it from sets. A label that is first removed and later set ends up in sets
  // only.
  SXMPMeta sets;
  std::set<Property> removes;

  bool Empty() const { return removes.empty() && TopLevel(sets).empty(); }

  /// Lays later over this: its properties win.
  void Take(const Change& later) {
    for (const auto& [property, text] : TopLevel(later.sets)) {
      // The old subtree has to go first, because DuplicateSubtree refuses a destination that
      // already exists. A property is therefore replaced as a whole, and array items of the two
      // changes are never mixed.
      sets.DeleteProperty(property.first.c_str(), property.second.c_str());
      SXMPUtils::DuplicateSubtree(later.sets, &sets, property.first.c_str(), property.second.c_str());
      removes.erase(property);
    }
    for (const Property& property : later.removes) {
      sets.DeleteProperty(property.first.c_str(), property.second.c_str());
      removes.insert(property);
    }
  }

  /// Leaves out the properties that `from` to `to` changes.
  void LeaveOutChangesOf(const SXMPMeta& from, const SXMPMeta& to) {
    const auto before = TopLevel(from), after = TopLevel(to);
    auto changed = [&](const Property& property) {
      const auto a = before.find(property), b = after.find(property);
      // The first half is true when the property exists on one side only. When it is false and a
      // is found, b is found too, which is what makes reading b->second in the second half valid.
      return (a == before.end()) != (b == after.end()) || (a != before.end() && a->second != b->second);
    };
    // TopLevel returns a map of its own, so properties can be deleted from sets while the loop
    // runs.
    for (const auto& entry : TopLevel(sets))
      if (changed(entry.first))
        sets.DeleteProperty(entry.first.first.c_str(), entry.first.second.c_str());
    for (auto it = removes.begin(); it != removes.end();)
      it = changed(*it) ? removes.erase(it) : std::next(it);
  }

  // Properties that the change does not name stay as they are in target. With Rating 2 and Label
  // Red in target and a change that sets Rating 4, the result is Rating 4 and Label Red.
  void ApplyTo(SXMPMeta& target) const {
    for (const Property& property : removes)
      target.DeleteProperty(property.first.c_str(), property.second.c_str());
    for (const auto& entry : TopLevel(sets)) {
      target.DeleteProperty(entry.first.first.c_str(), entry.first.second.c_str());
      SXMPUtils::DuplicateSubtree(sets, &target, entry.first.first.c_str(), entry.first.second.c_str());
    }
  }

  // The layout is the header line, one line "remove schema, tab, path" for each removed property,
  // the line "set", and then the serialized packet up to the end. The packet comes last because it
  // may hold line breaks itself. The result is never empty, even for an empty change, since the
  // header is always there.
  std::string Text() const {
    std::string text = std::string(kChangeHeader) + "\n";
    for (const Property& property : removes)
      text += kRemoveLine + property.first + "\t" + property.second + "\n";
    std::string packet;
    sets.SerializeToBuffer(&packet, kXMP_OmitPacketWrapper, 0);
    return text + kSetLine + "\n" + packet;
  }

  /// False when text is no change of ours.
  bool Parse(const std::string& text) {
    // Expects a freshly made Change: removes is added to, not cleared. After a false return some
    // removes may already be filled in, so the object has to be thrown away, as both callers do.
    size_t at = 0;
    auto line = [&](std::string& out) {
      const size_t end = text.find('\n', at);
      if (end == std::string::npos)
        return false;
      out = text.substr(at, end - at);
      at = end + 1;
      return true;
    };
    std::string current;
    if (!line(current) || current != kChangeHeader)
      return false;
    for (;;) {
      if (!line(current))
        return false;
      if (current == kSetLine)
        break;
      if (current.rfind(kRemoveLine, 0) != 0)
        return false;
      // The array size counts the closing zero, so for "remove " this is 8 - 1 = 7, the place
      // where the schema begins.
      const std::string rest = current.substr(sizeof kRemoveLine - 1);
      const size_t tab = rest.find('\t');
      // Both a schema and a path are required; a line with either side of the tab empty makes the
      // whole text invalid.
      if (tab == std::string::npos || tab == 0 || tab + 1 == rest.size())
        return false;
      removes.insert({rest.substr(0, tab), rest.substr(tab + 1)});
    }
    try {
      sets = SXMPMeta();
      // Nothing after the "set" line is valid and leaves sets empty.
      if (at < text.size())
        sets.ParseFromBuffer(text.data() + at, static_cast<unsigned>(text.size() - at));
    } catch (const XMP_Error&) {
      return false;
    }
    return true;
  }

  /// The change from `from` to `to`.
  static Change Between(const SXMPMeta& from, const SXMPMeta& to) {
    // From Rating 3 and Label Red to Rating 5 and a new Title, sets gets Rating 5 and Title, and
    // removes gets Label. An unchanged property appears in neither. With an empty `from`, all of
    // `to` lands in sets and removes stays empty.
    Change change;
    const auto before = TopLevel(from), after = TopLevel(to);
    for (const auto& [property, text] : after) {
      const auto was = before.find(property);
      if (was == before.end() || was->second != text)
        SXMPUtils::DuplicateSubtree(to, &change.sets, property.first.c_str(), property.second.c_str());
    }
    for (const auto& entry : before)
      if (!after.count(entry.first))
        change.removes.insert(entry.first);
    return change;
  }
};

// This spelling of the path is the key of the entries and of the kept texts, so lookups by node
// have to come through here to match. An empty string means there is no path to use.
std::string PathOf(const KelvraNodeRef& node) {
  if (!node)
    return std::string();
  CString path;
  node->GetFileSpec().GetFullPath(path, true, true, true);
  return path.UTF8String();
}

/// What tells a file's saves apart: its size, times and inode.
struct Signature {
  // All fields take part in the comparison. Two signatures of a file that is gone are equal, so a
  // missing file also counts as holding still and gets its try once it has settled.
  bool exists = false;
  int64_t size = 0, modified = 0, changed = 0;
  uint64_t inode = 0, device = 0;
  bool operator==(const Signature&) const = default;
};

Signature SignatureOf(const std::string& path) {
  Signature signature;
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0)
    return signature;
  signature.exists = true;
  signature.size = st.st_size;
  // Seconds and nanoseconds are joined into one number: 2 s and 5 ns become 2000000005. This tells
  // apart two saves within the same second where the file system records such times.
  signature.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  signature.changed = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  signature.inode = st.st_ino;
  signature.device = st.st_dev;
  return signature;
}

double PendingClockNow() { return Tarvo::CSystemTime::Now().Seconds(); }

/// Has the cells of node draw it again: its quick metadata is announced
/// as updated, unchanged.
void Announce(const KelvraNodeRef& node) {
  if (!node)
    return;
  boost::shared_ptr<CacheElement> element = node->GetCacheElement();
  if (!element)
    return;
  auto quick = element->GetQuickMetadataInfoset();
  if (!quick || quick->GetStatus() != kStatusGood)
    return;
  // The cookie is copied under the element's lock, and the lock is released again before the
  // status is set with that same cookie.
  CString cookie;
  {
    Tarvo::CMutexLocker hold(element->GetLock());
    cookie = quick->GetCookie();
  }
  element->SetQuickMetadataStatus(InfosetStatus(cookie, kStatusGood, 2));
}

/// Tells the user that the write into the file at path finally could not
/// be made, with the words the write's progress dialog uses.
void TellUser(int32_t type, const std::string& path) {
  const char* key;
  switch (type) {
  case kMetadataWriteLocked: key = "$$$/Kelvra/Core/FileIsLocked=The file ^U^0^U is locked."; break;
  case kMetadataWriteMissing: key = "$$$/Kelvra/Core/FileDoesNotExist=The file ^U^0^U could not be found."; break;
  case kMetadataWriteNoXmp:
    key = "$$$/Kelvra/SetXMPProgressDialog/FileDoesNotSupportXMP=The file ^U^0^U does not support XMP.";
    break;
  default: key = "$$$/Kelvra/Core/metadataWriteError=There was an error writing metadata to ^U^0^U "; break;
  }
  // Only the last part of the path is shown to the user, "b.jpg" for "/a/b.jpg"; the log gets the
  // full path. The name is put in after ConvertZString, which therefore never sees it.
  const size_t slash = path.rfind('/');
  CString text(key);
  text.ConvertZString();
  text.ReplaceHatParam(0, CString::FromUTF8(slash == std::string::npos ? path : path.substr(slash + 1)));
  KelvraCommon::LogString("A metadata write that waited for its file was not made: %s", path.c_str());
  // The node store's way to the application, which start-up installs.
  if (StoreServices::AppMessageCallback callback = StoreServices::GetAppMessageCallback())
    callback(kAlertMessage, boost::shared_ptr<MessageData>(new MessageData(text, boost::shared_ptr<void>())));
}

/// The node store, when there is one.
class StoreKeeper final : public PendingWriteKeeper {
public:
  void Keep(const std::string& path, const std::string& changes) override {
    Run([&](SqlStore& store) { store.KeepPendingWrite(CString::FromUTF8(path), changes); });
  }
  void Drop(const std::string& path) override {
    Run([&](SqlStore& store) { store.DropPendingWrite(CString::FromUTF8(path)); });
  }
  std::vector<std::pair<std::string, std::string>> Load() override {
    std::vector<std::pair<std::string, std::string>> kept;
    Run([&](SqlStore& store) { kept = store.LoadPendingWrites(); });
    return kept;
  }

private:
  // Exceptions end here and are logged, and without a store the call is skipped silently. A caller
  // is not told of either; the pending change then lives in memory only, and Load returns an empty
  // list.
  template <typename Call> static void Run(const Call& call) {
    try {
      if (SqlStore* store = GetSqlStore(false))
        call(*store);
    } catch (...) {
      KelvraCommon::LogString("The pending metadata writes could not be kept in the store");
    }
  }
};

StoreKeeper gStoreKeeper;

/// How a try of a pending change ended.
enum class Outcome { kNone, kLanded, kBusy, kNoMetadata, kFailed };

} // namespace

struct PendingMetadataWrites::Impl {
  struct Entry {
    KelvraNodeRef node; // empty until it is found (a change read back at a start)
    Change change;
    Signature signature;
    double since = 0; // when the signature was last seen to change
    Signature tried;  // the signature the running try began with
    bool trying = false;
    int refused = 0;  // tries refused while the file held still
  };

  // Guards the entries, the counter, the keeper pointer, the watcher and the stop flag. It is not
  // recursive, so nothing called while it is held may come back into this class.
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, Entry> entries; // by path
  // Goes up for each try CheckNow hands out and down once in Ended, even when the entry has been
  // erased in between.
  int trying = 0;
  // Not owned. Ended and others copy the pointer under the mutex and use it after unlocking, so a
  // keeper given to Start has to outlive the tries still running.
  PendingWriteKeeper* keeper = &gStoreKeeper;
  std::thread watcher;
  bool stopping = false;

  /// The entry of node's file; null when none. Under the mutex.
  Entry* Find(const KelvraNodeRef& node, std::string* pathOut = nullptr) {
    if (entries.empty() || !node)
      return nullptr;
    const std::string path = PathOf(node);
    if (pathOut)
      *pathOut = path;
    auto it = entries.find(path);
    return it == entries.end() ? nullptr : &it->second;
  }

  void Watch() {
    std::unique_lock<std::mutex> hold(mutex);
    while (!stopping) {
      // The wait may end early, through Ended or a spurious wake-up. That does no harm, since
      // CheckNow decides by signatures and the clock and not by the number of calls.
      changed.wait_for(hold, std::chrono::milliseconds(500));
      if (stopping)
        break;
      // CheckNow locks the same mutex, so it has to be free here. An exception is caught below
      // because one that left the thread function would end the process.
      hold.unlock();
      try {
        Get().CheckNow();
      } catch (...) {
      }
      hold.lock();
    }
    hold.unlock();
    EndStoreThreadUse();
  }

  // To be called once for each try handed out, without the mutex held.
  void Ended(const std::string& path, const KelvraNodeRef& node, Outcome outcome, int32_t type);

  /// The pending change of the file at path, as text; empty when none.
  std::string ChangeOf(const std::string& path) {
    std::lock_guard<std::mutex> hold(mutex);
    auto it = entries.find(path);
    return it == entries.end() ? std::string() : it->second.change.Text();
  }
};

namespace {

/// The operator of one try of a pending change: the packet is the file's
/// metadata as it is now with the change laid over it.
class RetryOperator final : public MetadataWriteOperator {
public:
  explicit RetryOperator(std::string path) : fPath(std::move(path)) {}

  uint32_t GetInitialProcessedCount() override { return 0; }
  boost::shared_ptr<MutableMetadata> GetMetadataToWrite(const KelvraNodeRef& node) override {
    if (!node->IsContainer())
      node->VerifyExternalChanges();
    boost::shared_ptr<Metadata> current = SetXMPOperator::FetchMetadata(node);
    if (!current || current->ParseFailed()) {
      // An empty result means there is no packet to write. The outcome is only noted here;
      // NotifyProgress passes it on to Ended at the end of the job.
      fNode = node;
      fOutcome = Outcome::kNoMetadata;
      return {};
    }
    // The change as it is now: a write that landed meanwhile has ended it,
    // a later keep has laid its own over it.
    const std::string change = PendingMetadataWrites::Get().GetImpl().ChangeOf(fPath);
    auto packet = boost::make_shared<MutableMetadata>(current);
    if (change.empty() || !PendingMetadataWrites::ApplyChangeText(change, *packet) ||
        PendingMetadataWrites::ChangeText(current.get(), *packet).empty()) {
      // Nothing left to write: the file holds the change already.
      fNode = node;
      fOutcome = Outcome::kLanded;
      return {};
    }
    return packet;
  }
  uint32_t RaiseConflict(int32_t type, const ZFileSpec&, const KelvraNodeRef& node) override {
    fNode = node;
    // A busy file is not recorded as a failure, so its change stays for another try. Other types
    // are final and choose the words the user gets.
    if (type != kMetadataWriteBusy) {
      fOutcome = Outcome::kFailed;
      fType = type;
    }
    return kSkipBit;
  }
  void NotifyProgress(bool final) override {
    // The flag lets only the first final notice through, so the try is counted down in Ended no
    // more than once.
    if (final && !fEnded) {
      fEnded = true;
      PendingMetadataWrites::Get().GetImpl().Ended(fPath, fNode, fOutcome, fType);
    }
  }
  void SetProcessedNodeCount(uint32_t) override {}
  uint32_t GetAnswersForAll() override { return 0; }
  int32_t GetBusyConflictCount() override { return fBusy; }
  void SetBusyConflictCount(int32_t count) override { fBusy = count; }
  bool IsStopRequested() override { return false; }
  // The change already waits in the entries, so the packet is not kept a second time; noting the
  // outcome is enough for Ended to schedule another try.
  bool KeepBusyWrite(const KelvraNodeRef& node, const boost::shared_ptr<MutableMetadata>&) override {
    fNode = node;
    fOutcome = Outcome::kBusy;
    return true;
  }
  void NoteWritten(const KelvraNodeRef& node) override {
    fNode = node;
    fOutcome = Outcome::kLanded;
  }

private:
  std::string fPath;
  // Stays empty when none of the callbacks names a node. Ended then keeps the node the entry
  // already has, and Announce does nothing.
  KelvraNodeRef fNode;
  Outcome fOutcome = Outcome::kNone;
  int32_t fType = kMetadataNotWritten;
  int32_t fBusy = 0;
  bool fEnded = false;
};

} // namespace

PendingMetadataWrites::PendingMetadataWrites() : fImpl(std::make_unique<Impl>()) {}

PendingMetadataWrites& PendingMetadataWrites::Get() {
  // Created on first use and never destroyed, so the watcher and queued jobs can still reach it
  // while the process shuts down.
  static PendingMetadataWrites* const sInstance = new PendingMetadataWrites();
  return *sInstance;
}

void PendingMetadataWrites::Start(PendingWriteKeeper* keeper, bool watch) {
  // Clears the old entries and joins the old watcher. Assigning a new thread to one that is still
  // joinable would end the process.
  Stop();
  Impl& d = *fImpl;
  PendingWriteKeeper* using_ = keeper ? keeper : &gStoreKeeper;
  const auto kept = using_->Load();
  {
    std::lock_guard<std::mutex> hold(d.mutex);
    d.keeper = using_;
    // Has to be reset before the watcher starts, or Watch would leave its loop at once.
    d.stopping = false;
    const double now = PendingClockNow();
    for (const auto& [path, text] : kept) {
      Impl::Entry entry;
      // An unreadable text is passed over but not dropped from the keeper.
      if (path.empty() || !entry.change.Parse(text)) {
        KelvraCommon::LogString("A kept metadata write could not be read: %s", path.c_str());
        continue;
      }
      entry.signature = SignatureOf(path);
      // The settling time starts now, so no change read back is tried right at the start.
      entry.since = now;
      d.entries[path] = std::move(entry);
    }
    if (watch)
      d.watcher = std::thread([&d] { d.Watch(); });
  }
}

void PendingMetadataWrites::EndWatch() {
  Impl& d = *fImpl;
  std::thread watcher;
  {
    std::lock_guard<std::mutex> hold(d.mutex);
    d.stopping = true;
    // The thread is taken out under the mutex and joined after it is released, because Watch needs
    // the mutex to see the stop flag. A second call finds an empty thread and has nothing to join.
    // The watcher itself must not call this, since a thread cannot join itself.
    watcher.swap(d.watcher);
  }
  d.changed.notify_all();
  if (watcher.joinable())
    watcher.join();
}

void PendingMetadataWrites::Stop() {
  EndWatch();
  Impl& d = *fImpl;
  // A try still queued ends in nothing: its change stays kept for the
  // next start.
  std::lock_guard<std::mutex> hold(d.mutex);
  d.entries.clear();
  d.keeper = &gStoreKeeper;
}

bool PendingMetadataWrites::KeepWrite(const KelvraNodeRef& node, const boost::shared_ptr<Metadata>& base,
                                      const boost::shared_ptr<MutableMetadata>& packet) {
  if (!node || !packet)
    return false;
  const std::string path = PathOf(node);
  if (path.empty())
    return false;
  Impl& d = *fImpl;
  std::string text;
  PendingWriteKeeper* keeper;
  try {
    // Without a base the whole packet counts as set and nothing as removed.
    Change change = Change::Between(base ? base->GetXMP() : SXMPMeta(), packet->GetXMP());
    std::lock_guard<std::mutex> hold(d.mutex);
    Impl::Entry& entry = d.entries[path];
    entry.node = node;
    // A further write to the same file is laid over the waiting one: Rating 3 followed by Label
    // Red leaves both pending, and Rating 3 followed by Rating 5 leaves 5.
    entry.change.Take(change);
    entry.signature = SignatureOf(path);
    entry.since = PendingClockNow();
    // A new write gets the full number of tries again, and its settling time starts over.
    entry.refused = 0;
    text = entry.change.Text();
    keeper = d.keeper;
  } catch (const XMP_Error&) {
    return false;
  }
  keeper->Keep(path, text);
  Announce(node);
  return true;
}

void PendingMetadataWrites::MergeInto(const KelvraNodeRef& node, const boost::shared_ptr<Metadata>& base,
                                      const boost::shared_ptr<MutableMetadata>& packet) {
  if (!packet)
    return;
  Impl& d = *fImpl;
  Change pending;
  {
    std::lock_guard<std::mutex> hold(d.mutex);
    Impl::Entry* entry = d.Find(node);
    if (!entry)
      return;
    // Taking the change into an empty one makes a separate copy of its subtrees. A plain copy of
    // an SXMPMeta shares its tree, and the cuts below would reach the entry.
    pending.Take(entry->change);
  }
  try {
    // What the packet itself changes wins over what waits. With Rating 3 and Label Red pending and
    // a packet that takes Rating from 1 to 5, Rating stays 5 and only the label is added. Without
    // a base the packet is compared with itself, so nothing is left out and the whole pending
    // change is applied.
    pending.LeaveOutChangesOf(base ? base->GetXMP() : packet->GetXMP(), packet->GetXMP());
    SXMPMeta merged = packet->GetXMP().Clone();
    pending.ApplyTo(merged);
    packet->AssignPacket(merged);
  } catch (const XMP_Error&) {
  }
}

// Here the pending change wins over target in every property it names, unlike in MergeInto. False
// means that nothing is pending or that the XMP work failed.
bool PendingMetadataWrites::ApplyPending(const KelvraNodeRef& node, MutableMetadata& target) {
  Impl& d = *fImpl;
  Change pending;
  {
    std::lock_guard<std::mutex> hold(d.mutex);
    Impl::Entry* entry = d.Find(node);
    if (!entry)
      return false;
    pending.Take(entry->change);
  }
  try {
    SXMPMeta merged = target.GetXMP().Clone();
    pending.ApplyTo(merged);
    target.AssignPacket(merged);
  } catch (const XMP_Error&) {
    return false;
  }
  return true;
}

void PendingMetadataWrites::NoteLanded(const KelvraNodeRef& node) {
  Impl& d = *fImpl;
  std::string path;
  PendingWriteKeeper* keeper;
  {
    std::lock_guard<std::mutex> hold(d.mutex);
    // A try of it still queued finds nothing left to write.
    if (!d.Find(node, &path))
      return;
    d.entries.erase(path);
    keeper = d.keeper;
  }
  keeper->Drop(path);
  Announce(node);
}

bool PendingMetadataWrites::IsPending(const KelvraNodeRef& node) {
  Impl& d = *fImpl;
  std::lock_guard<std::mutex> hold(d.mutex);
  return d.Find(node) != nullptr;
}

// True means that a change is pending, not that it touches either value: rating and label keep
// what the caller passed in unless the change sets or removes them. A removed rating becomes 0, a
// removed label an empty string.
bool PendingMetadataWrites::PendingRatingAndLabel(const KelvraNodeRef& node, int32_t& rating, CString& label) {
  Impl& d = *fImpl;
  std::lock_guard<std::mutex> hold(d.mutex);
  Impl::Entry* entry = d.Find(node);
  if (!entry)
    return false;
  const Change& change = entry->change;
  std::string value;
  if (change.sets.GetProperty(kXMP_NS_XMP, "Rating", &value, nullptr))
    rating = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
  else if (change.removes.count({kXMP_NS_XMP, "xmp:Rating"}))
    rating = 0;
  if (change.sets.GetProperty(kXMP_NS_XMP, "Label", &value, nullptr))
    label = CString::FromUTF8(value);
  else if (change.removes.count({kXMP_NS_XMP, "xmp:Label"}))
    label = CString();
  return true;
}

void PendingMetadataWrites::CheckNow() {
  Impl& d = *fImpl;
  struct Try {
    std::string path;
    KelvraNodeRef node;
  };
  std::vector<Try> tries;
  // Renames are collected first and carried out after the loop, because erasing the current entry
  // would break the iteration.
  std::vector<std::pair<std::string, KelvraNodeRef>> renamed;
  {
    std::lock_guard<std::mutex> hold(d.mutex);
    const double now = PendingClockNow();
    for (auto& [path, entry] : d.entries) {
      // An entry whose try is still out is left alone until Ended clears the flag.
      if (entry.trying)
        continue;
      // A file renamed meanwhile takes its change along.
      if (entry.node) {
        KelvraNodeRef current = CurrentNodeOf(entry.node);
        if (current != entry.node) {
          renamed.emplace_back(path, current);
          continue;
        }
      }
      const Signature signature = SignatureOf(path);
      // Each difference restarts the wait: with one save seen at 10.0 s and another at 10.5 s, the
      // settling time counts from 10.5 s. This keeps a try from starting while another program is
      // still saving the file.
      if (!(signature == entry.signature)) {
        entry.signature = signature;
        entry.since = now;
        continue;
      }
      if (now - entry.since < kSettleSeconds)
        continue;
      tries.push_back({path, entry.node});
      // Set under the mutex before the job exists, so Ended finds the entry prepared however soon
      // it comes.
      entry.trying = true;
      entry.tried = signature;
      ++d.trying;
    }
    for (auto& [path, node] : renamed) {
      Impl::Entry entry = std::move(d.entries[path]);
      d.entries.erase(path);
      entry.node = node;
      const std::string to = PathOf(node);
      d.keeper->Drop(path);
      // Without a new path there is nothing to wait for; the change has been dropped from the
      // keeper and goes away with the local entry.
      if (to.empty())
        continue;
      d.keeper->Keep(to, entry.change.Text());
      d.entries[to] = std::move(entry);
    }
  }
  // Runs without the mutex, since Ended and the operator's ChangeOf both lock it.
  for (Try& attempt : tries) {
    if (!attempt.node) {
      const CString uri = MakeFileSystemUri(CString::FromUTF8(attempt.path));
      attempt.node = KelvraNode::GetNode(uri);
      if (!attempt.node)
        attempt.node = KelvraNode::MakeNode(uri, CString());
    }
    if (!attempt.node) {
      // No node for the path: a file gone is told, one still there is
      // tried again.
      d.Ended(attempt.path, attempt.node, Outcome::kNoMetadata, kMetadataNotWritten);
      continue;
    }
    // The operator gets the path and not the change, so it writes what is pending when the job
    // runs, including writes kept after this point.
    auto op = std::make_shared<RetryOperator>(attempt.path);
    MetadataWriteJobManager::GetInstance()->AddJob(
        ManagedJobRef(new MetadataWriteJob({attempt.node}, {}, op, false)), true);
  }
}

void PendingMetadataWrites::Impl::Ended(const std::string& path, const KelvraNodeRef& node, Outcome outcome,
                                        int32_t type) {
  bool tell = false, drop = false;
  int32_t told = type;
  PendingWriteKeeper* using_;
  {
    std::lock_guard<std::mutex> hold(mutex);
    using_ = keeper;
    auto it = entries.find(path);
    if (it != entries.end()) {
      Entry& entry = it->second;
      entry.trying = false;
      // A change read back at a start learns its node here, and from then on CheckNow can follow a
      // rename.
      if (node)
        entry.node = node;
      const Signature now = SignatureOf(path);
      switch (outcome) {
      case Outcome::kLanded: drop = true; break;
      case Outcome::kFailed: drop = tell = true; break;
      // Missing metadata ends the wait only if the file is gone too. If the file is still there,
      // the try counts like any other refused one.
      case Outcome::kNoMetadata:
        if (!now.exists) {
          drop = tell = true;
          told = kMetadataWriteMissing;
          break;
        }
        [[fallthrough]];
      default:
        // Refused while the file held still: a file that no settling
        // will let be written.
        if (now == entry.tried && ++entry.refused >= kRefusedTries) {
          drop = tell = true;
          told = now.exists ? kMetadataNotWritten : kMetadataWriteMissing;
        } else {
          // A file that changed during the try has not refused while holding still, so the count
          // begins again at 0.
          if (!(now == entry.tried))
            entry.refused = 0;
          entry.signature = now;
          // The next try waits for the full settling time again, even if the file did not change.
          entry.since = PendingClockNow();
        }
        break;
      }
      if (drop)
        entries.erase(it);
    }
    --trying;
  }
  changed.notify_all();
  // The keeper, the alert and the redraw come after the mutex is released, so whatever they set
  // off can call back into this class.
  if (drop)
    using_->Drop(path);
  if (tell)
    TellUser(told, path);
  if (drop)
    Announce(node);
}

size_t PendingMetadataWrites::Count() {
  Impl& d = *fImpl;
  std::lock_guard<std::mutex> hold(d.mutex);
  return d.entries.size();
}

std::string PendingMetadataWrites::ChangeText(const Metadata* base, const Metadata& packet) {
  try {
    const Change change = Change::Between(base ? base->GetXMP() : SXMPMeta(), packet.GetXMP());
    // Text always holds at least the header, so an empty change has to be recognized here.
    // GetMetadataToWrite relies on the empty string to see that nothing is left to write; an XMP
    // error gives the same result.
    return change.Empty() ? std::string() : change.Text();
  } catch (const XMP_Error&) {
    return std::string();
  }
}

bool PendingMetadataWrites::ApplyChangeText(const std::string& text, MutableMetadata& target) {
  Change change;
  if (!change.Parse(text))
    return false;
  try {
    // The change is applied to a clone, and target is assigned only after that has worked, so an
    // error on the way leaves it as it was.
    SXMPMeta merged = target.GetXMP().Clone();
    change.ApplyTo(merged);
    target.AssignPacket(merged);
  } catch (const XMP_Error&) {
    return false;
  }
  return true;
}

} // namespace KelvraCore
