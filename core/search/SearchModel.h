//===- core/search/SearchModel.h - The node of one search -----------------===//
//
// A search shows as a node of its own, "kelvra:special:querySession=", the
// session id, "&target=", the escaped URI of the node searched, "&" and
// the search's query string. FSSearchModel is that node's model: it holds
// the search and its target, answers the node's infosets itself, and turns
// a request for its children into a search job of the search manager;
// the jobs add the items found to the node's element in batches.
//
// Children: not asked → "search-in-progress" (3) → good with the session
// cookie. A good list goes back to bad through VerifyExternalChanges
// ("verify-external-changes") or, for searches that include folders not
// yet cached, "sync-cache-and-search"; the next request then checks or
// synchronises.
//
// Threads: the main thread asks and cancels, controller threads run the
// jobs. The model's mutex guards the element, the job references, the
// flags and the cache search's resumption state; workers copy what they
// need under it and work without it. The cancelled flag is read without
// the lock between rows and folders.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_SEARCHMODEL_H
#define CORE_SEARCH_SEARCHMODEL_H

#include <atomic>
#include <memory>
#include <thread>
#include <cstdint>
#include <deque>
#include <vector>

#include "core/extensions/ExtensionModel.h"
#include "core/services/ManagedJob.h"
#include "core/query/SearchSpecification.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/RCObject.h"

namespace Velmira {
class Pixels;
}

namespace KelvraCore {

class FolderSyncWalker;
class SpotlightThread;
class ValidateResultsThread;
class SimpleSearch;
class SyncSearch;
class ExternalSearch;

/// A cached row not yet published when a cache search was interrupted.
struct PendingResult {
  Tarvo::CString path;
  uint32_t stampLow = 0;
  uint32_t stampHigh = 0;
  int32_t recordId = 0;
};

class FSSearchModel : public ExtensionModel {
public:
  FSSearchModel(const KelvraNodeRef& target, const SearchSpecification& search);
  ~FSSearchModel() override;

  /// The model of a search node from the text after
  /// "kelvra:special:querySession=": the session's search, else the
  /// "target=" node and the query string that follow; empty when neither.
  static ExtensionModelRef MakeFromSearchPath(const Tarvo::CString& text);
  /// Installs MakeFromSearchPath as the maker of search nodes' models.
  static void Register();

  // Operations of ExtensionModel ------------------------------------------------------------
  bool Exists() override;
  void VerifyExternalChanges() override;
  ExtensionHandlerRef GetHandler() override;
  void RefreshInfoset(const CacheElementRef& element, int32_t kind,
                      const Tarvo::CString& nameSpace, const Tarvo::CString& name,
                      int32_t priority, int32_t level, int32_t extra, int32_t option) override;
  void CancelRefresh(const CacheElementRef& element, int32_t kind, const Tarvo::CString& nameSpace,
                     const Tarvo::CString& name) override;
  void RegisterInterest(const CacheElementRef& element) override;
  void UnregisterInterest(const CacheElementRef& element) override;
  void RegisterStructuralInterest(const CacheElementRef& element) override;
  void UnregisterStructuralInterest(const CacheElementRef& element) override;
  Tarvo::CString GetParent() override { return Tarvo::CString(); }
  Tarvo::CString GetPhysicalFileName() override { return Tarvo::CString(); }
  bool PhysicalFileExists() override { return false; }
  bool SupportsUserSortOrder() override { return true; }
  bool SetUserSortOrder(const Tarvo::CString& order) override;
  bool GetUserSortOrder(Tarvo::CString& order) override;
  /// The search held, and the target's URI.
  bool GetSearchDetails(SearchSpecification& search, Tarvo::CString& targetUri) override;

  // Own operations -----------------------------------------------------------------------------
  /// 0 without an infoset, 4 for the session cookie, else 2.
  virtual int32_t CheckInfosetCookie(bool stored, const Tarvo::CString& cookie);
  virtual Tarvo::CString GetSearchSubtitle() { return Tarvo::CString(); }
  virtual Tarvo::CString GetSearchName();
  virtual Tarvo::CString GetSearchFileOrTitle();

  /// Queues the job the Children infoset's state calls for.
  void StartSearch(const CacheElementRef& element);
  /// Re-checks the result list on the model's validator (made on first
  /// use, 512 KB stack).
  void StartValidation();
  /// Starts the desktop index's search of the quick-search text (a fresh
  /// run each time), unless cancelled or without an element.
  void StartSpotlightThread(unsigned long stackSize);
  /// Without a desktop index: the quick search becomes a store search of
  /// file names and keywords over the same scope, queued at once.
  void SearchStoreInstead();
  /// What the store search looks for: the search, or its stand-in for a
  /// quick search of the desktop index.
  const SearchSpecification& GetStoreSearch() const { return fStoreInstead ? fStoreSearch : fSearch; }
  bool IsValidating();

  // What the search engines use ---------------------------------------------------------------
  const KelvraNodeRef& GetTarget() const { return fTarget; }
  const SearchSpecification& GetSearch() const { return fSearch; }
  const Tarvo::CString& GetSessionCookie() const { return fSessionCookie; }
  const Tarvo::CString& GetTitle() const { return fTitle; }
  CacheElementRef GetElement();
  bool IsCancelled() const { return fCancelled.load(); }
  bool IsRecursive() const { return fRecursive; }
  bool IncludesNonIndexed() const { return fIncludeNonIndexed; }
  bool ExpandsRecursively() const { return fRecursiveExpansion; }
  bool NeedsMetadata() const { return fNeedsMetadata; }
  bool NeedsImageProperties() const { return fNeedsImageProperties; }
  /// The sort key: CRC-32 of the element's URI after its first "&", its
  /// four bytes lowest first in hexadecimal.
  static Tarvo::CString SortKeyForUri(const Tarvo::CString& uri);

  Tarvo::CMutex& GetMutex() { return fMutex; }

  // The cache search's resumption state (under the mutex).
  std::deque<PendingResult> fPending;
  std::deque<Tarvo::CString> fSubfolderPaths;
  std::deque<KelvraNodeRef> fFolderQueue;
  KelvraNodeRef fCurrentFolder;
  bool fPrepared = false;
  /// The synchronisation's walk (under the mutex).
  boost::shared_ptr<FolderSyncWalker> fWalker;

  /// Drops the job reference of that kind when it is job.
  void DropJob(const ManagedJob* job);

private:
  KelvraNodeRef fTarget;
  SearchSpecification fSearch;
  CacheElementRef fElement;
  Tarvo::CMutex fMutex;
  uint64_t fCreated = 0;
  Tarvo::CString fSessionCookie;
  Tarvo::CString fTitle;
  RCPtr<SimpleSearch> fCacheJob;
  RCPtr<SyncSearch> fSyncJob;
  RCPtr<ExternalSearch> fExternalJob;
  std::atomic<bool> fCancelled{false};
  bool fRecursive = false;
  bool fIncludeNonIndexed = false;
  bool fNeedsMetadata = false;
  bool fNeedsImageProperties = false;
  bool fRecursiveExpansion = false;
  boost::shared_ptr<Velmira::Pixels> fIcon;
  std::unique_ptr<ValidateResultsThread> fValidator;
  std::unique_ptr<SpotlightThread> fSpotlight;
  std::atomic<bool> fStoreInstead{false};
  SearchSpecification fStoreSearch;
};

} // namespace KelvraCore

#endif
