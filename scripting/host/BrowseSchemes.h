//===- scripting/host/BrowseSchemes.h - Places that scripts name ----------===//
//
// A browse scheme is a name a script registers ("app.registerBrowseScheme");
// node URIs "kelvra:script:" + name [+ ":" + rest] then belong to the one
// BrowseSchemeExtensionHandler (handler name "script", prefix
// "kelvra:script:"), which the application object owns. Its model takes the
// node's name and target from the user's favourite of that URI and lets a
// backing node at the target answer the node's questions and operations,
// so a favourite under a script scheme browses like the folder it points
// to. A target that begins with "http" is a web page: it never gets a
// backing node, its display mode is "web", and every infoset reads loaded.
//
// The backing node is the node of the target as a node URI, else of
// "kelvra:fs:file://" + target, else of "kelvra:fs:file://" + the path of
// the target read as a script file specification; an empty result is
// tried again by the next operation that resolves. Once found it stays.
//
// Threads: the handler and models are called on the threads that serve
// nodes and touch no script engine. The scheme list has its own lock
// (registration runs on the main thread, model making on any); a model's
// fields are guarded by the model's lock, never held while it calls the
// backing node.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_BROWSESCHEMES_H
#define SCRIPTING_HOST_BROWSESCHEMES_H

#include <list>
#include <mutex>
#include <vector>

#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionModel.h"
#include "framework/text/CString.h"

namespace KelvraScripting {

class BrowseSchemeExtensionHandler : public KelvraCore::ExtensionHandler {
public:
  BrowseSchemeExtensionHandler();

  // The scheme list: registration order, duplicates kept, never shortened.
  void AddScheme(const Tarvo::CString& scheme);
  /// True when the scheme part of a "kelvra:script:" URI is registered.
  bool HasSchemeOf(const Tarvo::CString& uri) const;
  /// "kelvra:script:" + path when the path begins with a registered name
  /// (first in registration order, a plain prefix test); else empty.
  Tarvo::CString CompletePath(const Tarvo::CString& path) const;

  /// The path unchanged.
  Tarvo::CString GetKelvraUriForPath(const Tarvo::CString& path) override;
  /// Empty for a scheme that is not registered.
  KelvraCore::ExtensionModelRef MakeModel(const Tarvo::CString& uri) override;
  Tarvo::CString GetKelvraUriForSearch(const KelvraCore::KelvraNodeRef& container,
                                       const KelvraCore::SearchSpecification& search) override;
  KelvraCore::OperatorRef Rotate(const KelvraCore::NodeList& nodes, const KelvraCore::CallbackRef& listener,
                                 int32_t rotation, int32_t option, bool suppressUi,
                                 const Tarvo::CString& message) override;
  KelvraCore::OperatorRef SetRatings(const std::vector<KelvraCore::KelvraNodeRef>& nodes, int32_t rating,
                                     const KelvraCore::CallbackRef& listener, int32_t option, bool suppressUi,
                                     const Tarvo::CString& message) override;
  KelvraCore::OperatorRef SetLabels(const std::vector<KelvraCore::NodeLabel>& labels,
                                    const KelvraCore::CallbackRef& listener, int32_t option, bool suppressUi,
                                    const Tarvo::CString& message) override;

private:
  mutable std::mutex fLock;
  std::vector<Tarvo::CString> fSchemes;
};

class BrowseSchemeExtensionModel : public KelvraCore::ExtensionModel {
public:
  /// handler: the one that made it (kept weakly).
  BrowseSchemeExtensionModel(const Tarvo::CString& uri, const KelvraCore::ExtensionHandlerRef& handler);

  /// Fills the name, target and display mode from a favourite (MakeModel's
  /// step; the constructor leaves them empty).
  void SetEntry(const Tarvo::CString& name, const Tarvo::CString& target);
  Tarvo::CString GetName() const;
  Tarvo::CString GetTarget() const;
  /// The backing node once resolved; empty before.
  KelvraCore::KelvraNodeRef GetBackingNode() const;
  /// Finds the backing node when there is none yet (not for web targets).
  KelvraCore::KelvraNodeRef Resolve();
  const Tarvo::CString& GetURI() const { return fURI; }

  // What scripts change through the node's Thumbnail (main thread).
  void SetDisplayMode(const Tarvo::CString& mode);
  Tarvo::CString GetIconFile() const;
  void SetIconFile(const Tarvo::CString& path);
  /// A new target: the backing node is found again from it.
  void SetTarget(const Tarvo::CString& target);
  /// Nodes scripts added below this one, and the node they put it under.
  void AddChildNode(const KelvraCore::KelvraNodeRef& node);
  std::vector<KelvraCore::KelvraNodeRef> GetChildNodes() const;
  void SetParentNode(const KelvraCore::KelvraNodeRef& node);
  KelvraCore::KelvraNodeRef GetParentNode() const;

  KelvraCore::ExtensionHandlerRef GetHandler() override;
  void VerifyExternalChanges() override;
  int32_t GetCacheStatus(int32_t kind, const Tarvo::CString& nameSpace, const Tarvo::CString& name,
                         const Tarvo::CString& cookie, int32_t level) override;
  void RefreshInfoset(const KelvraCore::CacheElementRef& element, int32_t kind, const Tarvo::CString& nameSpace,
                      const Tarvo::CString& name, int32_t priority, int32_t level, int32_t extra,
                      int32_t option) override;
  void RegisterInterest(const KelvraCore::CacheElementRef& element) override;
  void UnregisterInterest(const KelvraCore::CacheElementRef& element) override;
  void RegisterStructuralInterest(const KelvraCore::CacheElementRef& element) override;
  void UnregisterStructuralInterest(const KelvraCore::CacheElementRef& element) override;
  Tarvo::CString CreateNewContainer(const Tarvo::CString& name) override;
  bool SupportsUserSortOrder() override;
  bool SetUserSortOrder(const Tarvo::CString& order) override;
  bool GetUserSortOrder(Tarvo::CString& order) override;
  std::vector<KelvraCore::SortCriterion> GetSortCriteria() override;
  std::vector<KelvraCore::FilterDescription> GetFilterCriteria() override;
  bool GetSearchDefinition(KelvraCore::SearchDefinition& definition) override;
  bool SupportsFlatView() override;
  void GetFlatViewCriteria(KelvraCore::SearchSpecification& search) override;
  bool WouldAcceptDrop(Tarvo::CDrop& drop) override;
  KelvraCore::OperatorRef Drop(Tarvo::CDrop& drop, const KelvraCore::CallbackRef& listener, int32_t option,
                               bool suppressUi, const Tarvo::CString& message) override;
  KelvraCore::OperatorRef CopyFrom(const KelvraCore::NodeList& nodes, const KelvraCore::CallbackRef& listener,
                                   int32_t option, bool suppressUi, const Tarvo::CString& message,
                                   const std::vector<Tarvo::CString>& names) override;
  KelvraCore::OperatorRef LinkFrom(const KelvraCore::NodeList& nodes, const KelvraCore::CallbackRef& listener,
                                   int32_t option, bool suppressUi, const Tarvo::CString& message,
                                   const std::vector<Tarvo::CString>& names) override;
  KelvraCore::OperatorRef MoveFrom(const KelvraCore::NodeList& nodes, const KelvraCore::CallbackRef& listener,
                                   int32_t option, bool suppressUi, const Tarvo::CString& message,
                                   const std::vector<Tarvo::CString>& names) override;
  const Tarvo::CString& GetDisplayMode() override;
  /// The target.
  const Tarvo::CString& GetDisplayPath() override;
  /// The parent scripts set, else none.
  Tarvo::CString GetParent() override;

private:
  /// The backing node's model; empty without one.
  KelvraCore::ExtensionModelRef BackingModel();
  /// A kept copy of the text (the lock held).
  const Tarvo::CString& HandOut(const Tarvo::CString& text);

  const Tarvo::CString fURI;
  boost::weak_ptr<KelvraCore::ExtensionHandler> fHandler;
  mutable std::mutex fLock;
  Tarvo::CString fName;
  Tarvo::CString fIconFile;
  Tarvo::CString fDisplayMode;
  Tarvo::CString fTarget;
  bool fImmediateLoaded = false;
  bool fIconLoaded = false;
  KelvraCore::KelvraNodeRef fBacking;
  KelvraCore::CacheElementRef fInterested;
  std::vector<KelvraCore::KelvraNodeRef> fChildren;
  KelvraCore::KelvraNodeRef fParent;
  // Every display text handed out stays valid for the model's life, as
  // the core keeps the reference it is given.
  std::list<Tarvo::CString> fHandedOut;
};

/// The application object's handler; empty without one.
boost::shared_ptr<BrowseSchemeExtensionHandler> GetBrowseSchemeHandler();
/// "kelvra:script:" + path when the path begins with a registered scheme
/// name; the path unchanged otherwise.
Tarvo::CString CompleteBrowseSchemePath(const Tarvo::CString& path);

} // namespace KelvraScripting

#endif
