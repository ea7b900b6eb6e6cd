//===- core/search/ArbitraryCollection.h - Hand-made collections ----------===//
//
// A hand-made collection is a ".filelist" file in the collections folder
// that lists member files by their "kelvra:fs:" node URIs:
//
//   <?xml version='1.0' encoding='UTF-8' standalone='yes' ?>
//   <arbitrary_collection version='1' publish_profile='...'>
//   \t<file uri='...'/>
//   </arbitrary_collection>
//
// (the profile attribute only when there is one; no line break at the
// end; attribute values with the five XML entities). A file of zero bytes
// is an empty collection. Reading keeps every "file" start tag it meets,
// also before a malformed point; at most kMaxCollectionFileBytes are read
// and never through a symbolic link.
//
// ArbitraryCollectionModel reads its file once, on first use, keeps the
// members as an ordered set, lists them on a member thread of its own
// (priority 2, 512 KB stack), remembers members that could not be found,
// follows renamed, moved, deleted and put-back member files, and writes
// the file again 0.5 s after the last of a burst of changes (on the main
// loop, to a temporary name that then replaces the file, keeping its
// mode). A file that exists but could not be read is never written over.
//
// Its sort order lives in the per-user "UserSort" folder, keyed by the
// collection's URI and its file's creation date.
//
// Locks: the model's mutex guards the member set, the set-aside set, the
// missing list, the thread pointer, the interest element, the paused flag
// and loading; the thread takes it only to copy the members and to note a
// missing one. The root's mutex is always taken before a collection's.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_ARBITRARYCOLLECTION_H
#define CORE_SEARCH_ARBITRARYCOLLECTION_H

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/search/Collections.h"

namespace Tarvo {
class CTimer;
class CSystemTime;
} // namespace Tarvo

namespace KelvraCore {

constexpr uint64_t kMaxCollectionFileBytes = 1u << 20;

class ArbitraryCollectionModel;

class ArbitraryCollectionThread : public StoppableThread {
public:
  explicit ArbitraryCollectionThread(ArbitraryCollectionModel* model) : fModel(model) {}

protected:
  long Run() override;

private:
  ArbitraryCollectionModel* fModel;
};

/// Byte-wise order: two URIs are one member only when their bytes agree.
struct MemberOrder {
  bool operator()(const Tarvo::CString& a, const Tarvo::CString& b) const {
    return a.UTF8String() < b.UTF8String();
  }
};
using MemberSet = std::set<Tarvo::CString, MemberOrder>;

class ArbitraryCollectionModel : public CollectionBaseModel {
public:
  explicit ArbitraryCollectionModel(const Tarvo::CString& uri);
  ~ArbitraryCollectionModel() override;

  // Operations of the node model -----------------------------------------------------------
  bool Exists() override;
  void VerifyExternalChanges() override { InvalidateChildren(); }
  void CancelRefresh(const CacheElementRef& element, int32_t kind, const Tarvo::CString& nameSpace,
                     const Tarvo::CString& name) override;
  void RegisterInterest(const CacheElementRef& element) override;
  void UnregisterInterest(const CacheElementRef& element) override;
  Tarvo::CString SetName(const Tarvo::CString& name) override;
  Tarvo::CString GetParent() override;
  bool SupportsUserSortOrder() override { return true; }
  bool SetUserSortOrder(const Tarvo::CString& order) override;
  /// A copy when the drag carries at least one file (not only folders).
  bool WouldAcceptDrop(Tarvo::CDrop& drop) override;
  bool GetUserSortOrder(Tarvo::CString& order) override;
  /// The operators that add the drop's items, add nodes and remove nodes;
  /// they hold the model (a model not owned by a shared pointer throws
  /// boost::bad_weak_ptr).
  OperatorRef Drop(Tarvo::CDrop& drop, const CallbackRef& listener, int32_t option,
                   bool suppressUi, const Tarvo::CString& message) override;
  OperatorRef LinkFrom(const NodeList& nodes, const CallbackRef& listener, int32_t option,
                       bool suppressUi, const Tarvo::CString& message,
                       const std::vector<Tarvo::CString>& names) override;
  OperatorRef RemoveFrom(const NodeList& nodes, const CallbackRef& listener, int32_t option,
                         bool suppressUi, const Tarvo::CString& message,
                         const std::vector<Tarvo::CString>& names) override;

  void RefreshImmediate(const CacheElementRef& element) override;
  void RefreshItem(const CacheElementRef& element) override;
  void RefreshItemContent(const CacheElementRef& element, int32_t priority, int32_t level) override;
  void RefreshIcon(const CacheElementRef& element, int32_t priority, int32_t level) override;
  void RefreshChildren(const CacheElementRef& element, int32_t priority) override;

  // Members ------------------------------------------------------------------------------------
  /// Reads the file when it exists (once).
  void Load();
  void ParseFileList(const std::string& text);
  /// A "kelvra:fs:" URI not yet a member becomes one (fromFile: while
  /// reading the file, which neither loads first nor refuses repeats).
  bool AddMember(const Tarvo::CString& uri, bool fromFile = false);
  bool RemoveMember(const Tarvo::CString& uri);
  void AddMissingMember(const Tarvo::CString& uri);
  std::vector<Tarvo::CString> GetMembers();
  std::vector<Tarvo::CString> GetSetAside();
  void GetMissingMembers(std::vector<Tarvo::CString>& out);
  /// The file's text for the members and profile held now.
  std::string MakeFileText();

  bool SetPublishProfile(const Tarvo::CString& profile);
  bool GetPublishProfile(Tarvo::CString& profile);

  // Saving ---------------------------------------------------------------------------------------
  /// Invalidates the shown list and writes the file 0.5 s after the last
  /// of a burst of calls (on the main loop).
  void ScheduleSave();
  /// Writes the file now, when it exists and was read.
  void Save();
  /// Whether a save is waiting for its timer.
  bool IsSavePending() const { return fSavePending.load(); }

  /// Follows a file change: old to new (rename, move), old to nothing
  /// (deleted: set aside), nothing to new (put back: brought back), or a
  /// missing member found at last.
  void RenamePath(const Tarvo::CString& oldUri, const Tarvo::CString& newUri);

  // The member thread -----------------------------------------------------------------------------
  void StopThread(bool pause);
  void ResumeThread();
  CacheElementRef GetInterestElement();
  const Tarvo::CString& GetFilePath() const { return fFilePath; }

  /// The member thread's body, on the calling thread: lists the members
  /// into the interest element until done or thread is asked to stop.
  long ListMembers(ArbitraryCollectionThread& thread);

private:
  void StartSaveTimer();
  static void SaveTimerFired(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                             const Tarvo::CSystemTime& elapsed, void* data);
  void StopThreadLocked();
  std::string SortIndexKey();

  Tarvo::CString fPublishProfile;
  const Tarvo::CString fFilePath;
  MemberSet fMembers;
  MemberSet fSetAside;
  std::vector<Tarvo::CString> fMissing;
  std::unique_ptr<Tarvo::CTimer> fSaveTimer;
  bool fLoaded = false;
  /// The file exists but could not be read: never written over.
  bool fUnreadable = false;
  std::atomic<bool> fSavePending{false};
  boost::shared_ptr<Velmira::Pixels> fIcon;
  std::unique_ptr<ArbitraryCollectionThread> fThread;
  CacheElementRef fInterest;
  bool fPaused = false;
};

} // namespace KelvraCore

#endif
