//===- core/search/RecentFiles.h - Recent files and folders as nodes ------===//
//
// The recent-items extension "recentFile" owns "kelvra:mrf:" and shows the
// files the suite's programs opened recently and the folders this program
// visited recently as containers:
//
//   "kelvra:mrf:/"        one child per application with recent files
//   "kelvra:mrf:/" + id   that application's recent files
//   "kelvra:mrf://"       the recent files of all applications
//   "kelvra:mrf:f"        this program's recent folders (up to the limit)
//
// The lists belong to the application shell, which hands its readers over
// with SetRecentItemSource; without them every list is empty. Models are
// made and dropped on any thread: the count of live file containers and
// the identifiers ever seen are kept under one lock.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_RECENTFILES_H
#define CORE_SEARCH_RECENTFILES_H

#include <cstdint>
#include <vector>

#include "core/search/BaseExtension.h"

namespace KelvraCore {

/// How the extension reads the shell's lists. Null entries read as empty.
struct RecentItemSource {
  /// The distinct identifiers of the applications with recent files.
  void (*applications)(std::vector<Tarvo::CString>& out) = nullptr;
  /// The paths of an application's recent files, newest first (every
  /// application's with an empty identifier).
  void (*filesOf)(const Tarvo::CString& application, std::vector<Tarvo::CString>& out) = nullptr;
  Tarvo::CString (*displayName)(const Tarvo::CString& application) = nullptr;
  /// The node URIs of the recent folders, most recent first.
  void (*folders)(std::vector<Tarvo::CString>& out) = nullptr;
};
void SetRecentItemSource(const RecentItemSource& source);

class RecentFileHandler : public BaseExtensionHandler {
public:
  RecentFileHandler();
  ExtensionModelRef MakeModel(const Tarvo::CString& uri) override;
  /// "kelvra:mrf://" for the flat-view request, else empty.
  Tarvo::CString GetKelvraUriForSearch(const KelvraNodeRef& container,
                                       const SearchSpecification& search) override;
};

class RecentFileBaseModel : public BaseExtensionModel {
public:
  using BaseExtensionModel::BaseExtensionModel;
  ExtensionHandlerRef GetHandler() override;
  void VerifyExternalChanges() override { InvalidateChildren(); }
  Tarvo::CString GetParent() override;
};

class RecentFileRootModel : public RecentFileBaseModel {
public:
  using RecentFileBaseModel::RecentFileBaseModel;
  Tarvo::CString GetParent() override { return Tarvo::CString(); }
  bool SupportsFlatView() override { return true; }
  void RefreshImmediate(const CacheElementRef& element) override;
  void RefreshItemContent(const CacheElementRef& element, int32_t priority, int32_t level) override;
  void RefreshChildren(const CacheElementRef& element, int32_t priority) override;
};

class RecentFileContainerModel : public RecentFileBaseModel {
public:
  RecentFileContainerModel(const Tarvo::CString& uri, const Tarvo::CString& application);
  ~RecentFileContainerModel() override;
  void RefreshImmediate(const CacheElementRef& element) override;
  void RefreshItemContent(const CacheElementRef& element, int32_t priority, int32_t level) override;
  void RefreshChildren(const CacheElementRef& element, int32_t priority) override;
  const Tarvo::CString& GetApplication() const { return fApplication; }

protected:
  Tarvo::CString fApplication;
};

class RecentFileAllModel : public RecentFileContainerModel {
public:
  explicit RecentFileAllModel(const Tarvo::CString& uri);
  void RefreshImmediate(const CacheElementRef& element) override;
};

class RecentFolderContainerModel : public RecentFileBaseModel {
public:
  using RecentFileBaseModel::RecentFileBaseModel;
  void RefreshImmediate(const CacheElementRef& element) override;
  void RefreshItemContent(const CacheElementRef& element, int32_t priority, int32_t level) override;
  void RefreshChildren(const CacheElementRef& element, int32_t priority) override;
};

void RegisterRecentFileExtension();
void UnregisterRecentFileExtension();
/// The largest number of recent folders shown; the folders node is asked
/// to list again.
void SetRecentItemLimit(int32_t count);
int32_t GetRecentItemLimit();
/// Each known application's node, the root and the all-files node are
/// asked to verify their lists.
void RefreshRecentFileNodes();
/// While file containers live: every child of the root verifies its list.
void RefreshRecentItems();
/// Live file containers (tests).
int32_t CountRecentFileContainers();

} // namespace KelvraCore

#endif
