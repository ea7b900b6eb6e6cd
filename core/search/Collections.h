//===- core/search/Collections.h - The collections extension and its root ===//
//
// The user's saved collections live as files directly in one per-user
// folder ($XDG_DATA_HOME/Tovik/Kelvra ZS5/Collections): ".collection"
// files are smart collections (saved searches), ".filelist" files
// hand-made ones (lists of member files). The extension "collection" owns
// the prefix "kelvra:collection:"; "kelvra:collection:/" is the root,
// whose children are the collection files, smart ones first, and
// "kelvra:collection:/" followed by a file's "kelvra:fs:" URI is one
// collection.
//
// Names given to CreateNewContainer and SetName come from users, scripts
// and the remote panel: "", ".", "..", and names holding "/" or NUL are
// refused, and a new file is made only where no file of its name exists.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_COLLECTIONS_H
#define CORE_SEARCH_COLLECTIONS_H

#include <boost/shared_ptr.hpp>

#include "core/search/BaseExtension.h"

namespace Velmira {
class Pixels;
}

namespace KelvraCore {

constexpr const char kCollectionPrefix[] = "kelvra:collection:";
constexpr const char kCollectionRootUri[] = "kelvra:collection:/";
constexpr unsigned long kCollectionRootLength = 19;

class CollectionHandler : public BaseExtensionHandler {
public:
  CollectionHandler();
  /// The root for exactly "kelvra:collection:/"; a collection model for an
  /// existing ".filelist" or ".collection" file (either letter case)
  /// behind it; else none.
  ExtensionModelRef MakeModel(const Tarvo::CString& uri) override;
};

/// The registered handler; empty before RegisterCollectionHandler.
boost::shared_ptr<CollectionHandler> GetCollectionHandler();
/// Makes and registers the handler once.
void RegisterCollectionHandler();
void UnregisterCollectionHandler();

/// The collections folder, each missing level made; empty when it cannot
/// be had.
Tarvo::CString GetCollectionsFolder();
/// "kelvra:collection:/" and the file-system node URI of path.
Tarvo::CString CollectionUriForPath(const Tarvo::CString& path);
/// The POSIX path of a collection's file, from its node URI; empty when
/// the URI holds none.
Tarvo::CString CollectionPathForUri(const Tarvo::CString& uri);
/// A name a user may give a collection file: not "", "." or "..", no "/"
/// or NUL.
bool IsAcceptableCollectionName(const Tarvo::CString& name);

class CollectionBaseModel : public BaseExtensionModel {
public:
  using BaseExtensionModel::BaseExtensionModel;
  ExtensionHandlerRef GetHandler() override;

protected:
  /// Renames the file at path to newName with extension appended when it
  /// does not end with it (letter case kept); the new collection's URI.
  /// Throws Tarvo::CSystemError when the rename fails, or for a name that
  /// is refused (-37).
  static Tarvo::CString RenameCollectionFile(const Tarvo::CString& path,
                                             const Tarvo::CString& newName,
                                             const char* extension);
  /// The Immediate infoset of a collection file: its name without the
  /// extension as name and sort name, its path, only the descriptors given.
  void RefreshFileImmediate(const CacheElementRef& element, const Tarvo::CString& path,
                            uint32_t descriptors);
};

class CollectionRootModel : public CollectionBaseModel {
public:
  explicit CollectionRootModel(const Tarvo::CString& uri);

  void VerifyExternalChanges() override;
  /// The URI of a new, empty hand-made collection "name.filelist" (or
  /// "name N.filelist", N up to 1000); empty when none was made.
  Tarvo::CString CreateNewContainer(const Tarvo::CString& name) override;
  bool SupportsFlatView() override { return false; }

  void RefreshImmediate(const CacheElementRef& element) override;
  void RefreshItemContent(const CacheElementRef& element, int32_t priority, int32_t level) override;
  void RefreshIcon(const CacheElementRef& element, int32_t priority, int32_t level) override;
  void RefreshChildren(const CacheElementRef& element, int32_t priority) override;

  /// Over the hand-made collections among the root's children, under the
  /// root's mutex: stop (and pause) their member threads, resume them, or
  /// follow a renamed, moved, deleted or put-back path.
  void StopCollectionThreads(bool pause);
  void PauseCollectionThreads() { StopCollectionThreads(true); }
  void ResumeCollectionThreads();
  void RenamePathInChildren(const Tarvo::CString& oldUri, const Tarvo::CString& newUri);

private:
  template <typename Work> void ForEachHandMade(Work&& work);

  boost::shared_ptr<Velmira::Pixels> fIcon;
};

/// The hooks of the core services: pause (true) or resume (false) every
/// hand-made collection's member thread, and follow a path change in every
/// hand-made collection, through the root node's model.
void PauseAllCollectionThreads(bool pause);
void RenamePathInAllCollections(const Tarvo::CString& oldUri, const Tarvo::CString& newUri);

} // namespace KelvraCore

#endif
