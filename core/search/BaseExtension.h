//===- core/search/BaseExtension.h - Common bases of virtual containers ---===//
//
// Collections, recent items and linked files are virtual containers: their
// nodes are no folders on disk, and the program computes their children.
// BaseExtensionHandler and BaseExtensionModel implement once what they
// share:
//
//   - a node URI is the path itself;
//   - two validity cookies per model: the item cookie, "-" for the model's
//     whole life and written with every infoset but the child list, and
//     the children cookie, the decimal count of child-list rebuilds;
//   - the dispatch of an infoset refresh to one operation per kind, each
//     marking its infoset good without content unless a subclass fills it;
//   - the element that last registered interest, held weakly, whose good
//     child list InvalidateChildren turns bad so that it is built again;
//   - no flat view, and the test whether a search is only a flat-view
//     request.
//
// A subclass that owns children builds its list the same way: AddChild for
// each child in order, BumpChildrenCookie, then the Children infoset good
// with the children cookie.
//
// Threads: refreshes run on the thread the cache element computes the
// infoset on; the model's mutex (re-entrant) guards the watched element
// and the counter with the children cookie.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_BASEEXTENSION_H
#define CORE_SEARCH_BASEEXTENSION_H

#include <atomic>
#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionModel.h"
#include "core/query/SearchSpecification.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/CThread.h"

namespace Velmira {
class Pixels;
}

namespace KelvraCore {

class CacheElement;
struct InfosetStatus;

/// Every bit of a descriptor, capability or flag word.
inline constexpr uint32_t kAllBits = 0xFFFFFFFFu;
/// A request of kind 0 for every infoset: the name "all".
inline bool IsAllInfosetsRequest(const Tarvo::CString& nameSpace, const Tarvo::CString& name) {
  return nameSpace.EqualsASCII("all") || name.EqualsASCII("all");
}

/// "-": the cookie every base model starts with.
const Tarvo::CString& NoCookieText();

class BaseExtensionHandler : public ExtensionHandler {
public:
  BaseExtensionHandler();

  /// The path, unchanged.
  Tarvo::CString GetKelvraUriForPath(const Tarvo::CString& path) override;

  /// Exactly one condition, whose field is "flat-view" (exact bytes).
  static bool IsFlatViewRequest(const std::vector<SearchCondition>& conditions);
};

class BaseExtensionModel : public ExtensionModel {
public:
  /// uri becomes the display path.
  explicit BaseExtensionModel(const Tarvo::CString& uri);
  ~BaseExtensionModel() override;

  // Operations of ExtensionModel ---------------------------------------------------------
  /// Nothing; subclasses that own children invalidate them.
  void VerifyExternalChanges() override;
  /// 4 when cookie is the item cookie, else 2.
  int32_t GetCacheStatus(int32_t kind, const Tarvo::CString& nameSpace, const Tarvo::CString& name,
                         const Tarvo::CString& cookie, int32_t level) override;
  void RefreshInfoset(const CacheElementRef& element, int32_t kind,
                      const Tarvo::CString& nameSpace, const Tarvo::CString& name,
                      int32_t priority, int32_t level, int32_t extra, int32_t option) override;
  /// Watches the element and fills its Immediate infoset when not good.
  void RegisterInterest(const CacheElementRef& element) override;
  void UnregisterInterest(const CacheElementRef& element) override;
  /// Watches the element.
  void RegisterStructuralInterest(const CacheElementRef& element) override;
  void UnregisterStructuralInterest(const CacheElementRef& element) override;
  bool SupportsFlatView() override;
  /// Appends {"flat-view", equals, "", ""}.
  void GetFlatViewCriteria(SearchSpecification& search) override;

  // Per-kind refreshes: each marks its infoset good with the item cookie ---------------
  virtual void RefreshImmediate(const CacheElementRef& element);
  virtual void RefreshItem(const CacheElementRef& element);
  virtual void RefreshItemContent(const CacheElementRef& element, int32_t priority, int32_t level);
  virtual void RefreshIcon(const CacheElementRef& element, int32_t priority, int32_t level);
  virtual void RefreshBadges(const CacheElementRef& element, int32_t priority, int32_t level);
  virtual void RefreshChildren(const CacheElementRef& element, int32_t priority);
  virtual void RefreshThumbnail(const CacheElementRef& element, int32_t priority, int32_t level);
  virtual void RefreshPreview(const CacheElementRef& element, int32_t priority, int32_t level,
                              int32_t value);
  virtual void RefreshFullsize(const CacheElementRef& element, int32_t priority, int32_t level,
                               int32_t value);
  virtual void RefreshMetadata(const CacheElementRef& element, int32_t priority, int32_t level);
  virtual void RefreshLinkTarget(const CacheElementRef& element, int32_t priority, int32_t level);
  virtual void RefreshGloam(const CacheElementRef& element, int32_t priority, int32_t level);
  virtual void RefreshQuickMetadata(const CacheElementRef& element, int32_t priority,
                                    int32_t level);
  /// Counts a rebuild: the children cookie becomes the new count.
  virtual void BumpChildrenCookie();
  /// A good child list of the watched element turns bad
  /// ("verify-external-changes"); anything else stays.
  virtual void InvalidateChildren();

  // Fields ------------------------------------------------------------------------------------
  Tarvo::CString GetItemCookie() const;
  Tarvo::CString GetChildrenCookie() const;
  uint32_t GetChangeCounter() const;
  /// The watched element, when it still exists.
  CacheElementRef GetWatchedElement() const;

protected:
  /// The status record {cookie, status, 0, false}.
  static InfosetStatus Status(const Tarvo::CString& cookie, int32_t status);

  mutable Tarvo::CMutex fMutex;

private:
  boost::weak_ptr<CacheElement> fWatched;
  uint32_t fChangeCounter = 0;
  Tarvo::CString fItemCookie;
  Tarvo::CString fChildrenCookie;
};

/// A container's worker thread with the stop flag its body polls.
class StoppableThread : public Tarvo::CThread {
public:
  virtual void RequestStop() { fStop.store(true); }
  bool StopWanted() const { return fStop.load(); }
  void ClearStop() { fStop.store(false); }

private:
  std::atomic<bool> fStop{false};
};

/// Sets the pixels of the PNG resource name as element's icon, made into
/// cache on first use; cache is read and set under mutex.
void SetResourceIcon(const CacheElementRef& element, const char* name,
                     boost::shared_ptr<Velmira::Pixels>& cache, Tarvo::CMutex& mutex);

} // namespace KelvraCore

#endif
