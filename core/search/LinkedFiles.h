//===- core/search/LinkedFiles.h - The files linked into a document -------===//
//
// A document can record in its metadata the files linked into it. Its
// linked files show as a container, "kelvra:link:" followed by the
// document's node URI, whose children are those files' own nodes: found
// where the document recorded them or where they have moved to. Links
// that cannot be found are remembered as missing (GetLinkedMembers).
//
// A recorded path that is gone is looked for below the document's folder
// and its parents: the recorded path (split at "/", or at "\" when it
// does not start with "/") is cut after 0, 1, 2 ... leading segments and
// put under the folder. The first hit is remembered as a mapping
// {folder, segments dropped} that later links try first, so the second
// link of a moved folder costs one check. "." and ".." segments never
// take part in a candidate, and candidates are only tested for
// existence, never opened.
//
// The child list is built by a container thread of the model's own
// (priority 2, 512 KB stack); every open container lists again after the
// file operators call InvalidateLinkedFilesContainers.
//
// Locks: the registry of live containers and each container's missing
// list have mutexes of their own; the thread mutex guards the thread and
// the interested element.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_LINKEDFILES_H
#define CORE_SEARCH_LINKEDFILES_H

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "core/search/BaseExtension.h"

namespace KelvraCore {

constexpr const char kLinkedFilesPrefix[] = "kelvra:link:";

class LinkedFilesHandler : public BaseExtensionHandler {
public:
  LinkedFilesHandler();
  /// A container for "kelvra:link:" and the URI of an existing document.
  ExtensionModelRef MakeModel(const Tarvo::CString& uri) override;
  /// "kelvra:link:" for the flat-view request, else empty.
  Tarvo::CString GetKelvraUriForSearch(const KelvraNodeRef& container,
                                       const SearchSpecification& search) override;
};

class LinkedFilesBaseModel : public BaseExtensionModel {
public:
  using BaseExtensionModel::BaseExtensionModel;
  ExtensionHandlerRef GetHandler() override;
};

class LinkedFilesContainerModel;

class LinkedFilesContainerThread : public StoppableThread {
public:
  explicit LinkedFilesContainerThread(LinkedFilesContainerModel* model) : fModel(model) {}

protected:
  long Run() override;

private:
  LinkedFilesContainerModel* fModel;
};

class LinkedFilesContainerModel : public LinkedFilesBaseModel {
public:
  LinkedFilesContainerModel(const Tarvo::CString& documentUri, const KelvraNodeRef& document);
  ~LinkedFilesContainerModel() override;

  bool Exists() override;
  void VerifyExternalChanges() override { InvalidateChildren(); }
  void CancelRefresh(const CacheElementRef& element, int32_t kind, const Tarvo::CString& nameSpace,
                     const Tarvo::CString& name) override;
  void RegisterInterest(const CacheElementRef& element) override;
  void UnregisterInterest(const CacheElementRef& element) override;
  Tarvo::CString GetParent() override;
  /// The recorded paths of the links last found missing, in order.
  void GetLinkedMembers(std::vector<Tarvo::CString>& paths) override;

  void RefreshImmediate(const CacheElementRef& element) override;
  void RefreshItemContent(const CacheElementRef& element, int32_t priority, int32_t level) override;
  void RefreshChildren(const CacheElementRef& element, int32_t priority) override;
  void RefreshQuickMetadata(const CacheElementRef& element, int32_t priority,
                            int32_t level) override;

  /// The node URI of the file a recorded path now stands for (the path
  /// itself, a remembered mapping, or a new one); empty when none exists.
  Tarvo::CString ResolveLinkedPath(const Tarvo::CString& documentPath,
                                   const Tarvo::CString& recordedPath);
  /// Lists the recorded paths into the interested element until done or
  /// the thread is asked to stop, then marks the list good.
  void ListLinks(const std::vector<Tarvo::CString>& paths, const LinkedFilesContainerThread* thread);
  /// The container thread's body, on the calling thread.
  long RunThread(LinkedFilesContainerThread& thread);

  const Tarvo::CString& GetDisplayName() const { return fDisplayName; }
  CacheElementRef GetInterestElement();
  /// Candidates tested for existence so far (tests).
  uint32_t GetCheckCount() const { return fChecks.load(); }

private:
  struct FolderMapping {
    std::string folder;
    std::size_t dropped;
  };
  /// The node URI when a file exists at path and has a live node.
  Tarvo::CString NodeUriIfPresent(const std::string& path);
  void StopThread();

  KelvraNodeRef fDocument;
  Tarvo::CString fDisplayName;
  mutable std::mutex fMissingLock;
  std::vector<Tarvo::CString> fMissing;
  Tarvo::CMutex fThreadMutex;
  std::unique_ptr<LinkedFilesContainerThread> fThread;
  CacheElementRef fInterest;
  std::vector<FolderMapping> fMappings; // the container thread's
  std::atomic<uint32_t> fChecks{0};
};

void RegisterLinkedFilesExtension();
/// The registered handler; empty before RegisterLinkedFilesExtension.
boost::shared_ptr<LinkedFilesHandler> GetLinkedFilesHandler();
void UnregisterLinkedFilesExtension();
/// The core services' hook: every live container lists its links again
/// on its next request.
void InvalidateAllLinkedFilesContainers();

} // namespace KelvraCore

#endif
