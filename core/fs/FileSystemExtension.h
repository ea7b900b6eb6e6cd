//===- core/fs/FileSystemExtension.h - Files and folders as nodes ===//
//
// FileSystemExtension ("fileSystem") is the extension handler of the local
// file systems. Registered at core start-up with the empty prefix, it
// serves every node URI that no other handler claims: "kelvra:fs:" URIs of
// files and folders, plain POSIX paths and "file://" URLs (which it turns
// into one canonical "kelvra:fs:" URI), the five well-known locations
// "kelvra:special:desktop", "...:documents", "...:computer",
// "...:pictures" and "...:home", and the search-result URIs that begin
// "kelvra:special:querySession=". It makes the node models, finds sidecar
// files and makes the operators that act on lists of file-system nodes.
//
// Canonical URIs: "kelvra:fs:" followed by the percent-escaped file URL,
// without a trailing slash except for the root, "kelvra:fs:file:///".
// Every prefix test is case-sensitive.
//
// Well-known locations: a table of six entries (0 unused; 1 desktop,
// 2 documents, 3 computer, 4 pictures, 5 home), each a folder and its node
// URI, filled once on first use (from any thread) and kept until exit;
// the computer has no folder and is answered by name.
//
// Threads: MakeModel, GetKelvraUriForPath and GetSidecars run on any
// thread and read only the location table. Registration runs on the main
// thread.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_FS_FILESYSTEMEXTENSION_H
#define CORE_EXTENSIONS_FS_FILESYSTEMEXTENSION_H

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "common/ZFileSpec.h"
#include "core/extensions/ExtensionHandler.h"

namespace KelvraCore {

class SearchDefinition;

class FileSystemExtension : public ExtensionHandler {
public:
  FileSystemExtension();
  ~FileSystemExtension() override;

  /// A new reference to the registered extension; empty before start-up
  /// and after shutdown.
  static boost::shared_ptr<FileSystemExtension> Instance();

  Tarvo::CString GetKelvraUriForPath(const Tarvo::CString& path) override;
  ExtensionModelRef MakeModel(const Tarvo::CString& uri) override;
  /// "kelvra:special:querySession=" with a new query session's number,
  /// "&target=" and the escaped URI of the folder, "&" and the search's
  /// query string; empty for a node of another extension or model, a
  /// condition that needs an operand and has none (no session is started
  /// then), or a session that cannot be started.
  Tarvo::CString GetKelvraUriForSearch(const KelvraNodeRef& container,
                                       const SearchSpecification& search) override;
  /// Each node with a file of the same base name and one of the
  /// extensions beside it; the map is always made.
  SidecarMapRef GetSidecars(const NodeList& nodes,
                            const std::vector<Tarvo::CString>& extensions) override;
  OperatorRef SetXMP(const NodeList& nodes, const CallbackRef& listener,
                     const std::vector<Tarvo::CString>& packets, int32_t option, bool suppressUi,
                     const Tarvo::CString& message) override;
  OperatorRef MoveToTrash(const NodeList& nodes, const CallbackRef& listener, int32_t option,
                          bool suppressUi, const Tarvo::CString& message) override;
  OperatorRef Rotate(const NodeList& nodes, const CallbackRef& listener, int32_t rotation,
                     int32_t option, bool suppressUi, const Tarvo::CString& message) override;
  OperatorRef SetRatings(const std::vector<KelvraNodeRef>& nodes, int32_t rating,
                         const CallbackRef& listener, int32_t option, bool suppressUi,
                         const Tarvo::CString& message) override;
  OperatorRef SetLabels(const std::vector<NodeLabel>& labels, const CallbackRef& listener,
                        int32_t option, bool suppressUi, const Tarvo::CString& message) override;
  OperatorRef Duplicate(const NodeList& nodes, const CallbackRef& listener, int32_t option,
                        bool suppressUi, const Tarvo::CString& message) override;

  /// The criteria, scopes and quick-search engines of file-system
  /// searches: built by the first call (once, even when threads race) and
  /// kept until the extension ends; every call answers the same object.
  const SearchDefinition& GetSearchDefinition();

private:
  std::once_flag fSearchDefinitionOnce;
  std::unique_ptr<SearchDefinition> fSearchDefinition;
};

/// What the extension's GetKelvraUriForPath answers, without it: the
/// canonical node URI of a path, file URL or node URI; empty for none.
Tarvo::CString MakeFileSystemUri(const Tarvo::CString& pathOrUri);

/// Core start-up: makes, stores and registers the extension with the empty
/// prefix, unless it exists, and installs the node layer's file-system
/// calls (FileSystemCalls.h): the well-known locations' URIs and
/// FileSystemModel::GetDynamicMediaTypeForFile.
void RegisterFileSystemExtension();
/// Core shutdown: saves the labels and ratings still unsaved, removes
/// those calls, unregisters the extension and lets it go.
void UnregisterFileSystemExtension();

/// The folder of a well-known location handed to the receiver; false (and
/// no call) for the computer, unknown locations and folders not found.
/// Home is $HOME when set, else the account's folder; the desktop,
/// documents and pictures folders are made when missing.
bool FindWellKnownFolder(int32_t location, const std::function<void(const ZFileSpec&)>& receiver);
/// Fills the well-known location table, once.
void InitWellKnownLocations();
/// The node URI of a location; empty for 0, unknown numbers and folders
/// not found.
Tarvo::CString GetWellKnownLocationUri(int32_t location);
/// The folder of a location's table entry (empty for none).
ZFileSpec GetWellKnownLocationFolder(int32_t location);
/// Whether the URI starts with "kelvra:special:computer".
bool IsComputerUri(const Tarvo::CString& uri);

} // namespace KelvraCore

#endif
