//===- core/search/SmartCollection.h - Saved searches as collections ------===//
//
// A smart collection is a saved search: a ".collection" file in the
// collections folder naming the node to search and the search's query
// string:
//
//   <?xml version='1.0' encoding='UTF-8' standalone='yes' ?>
//   <collection version='200' target='...' specification='...'></collection>
//
// (one LF after the declaration, none at the end; the target left out
// when there is none). Both values are percent-escaped byte by byte:
// everything but ASCII letters, digits and "$-_.,+!*()" is "%XX" with
// upper-case digits, so an apostrophe never ends its attribute. Reading
// turns "%XX" (either case) into its byte and copies any other "%".
//
// SmartCollectionModel is the node of such a file under the collections
// root: a container with the file's name and the smart-collection icon
// that lists nothing itself. Opening the collection reads the file
// (KelvraUI::SmartCollectionFile) and turns it into the search node of
// its target, which then carries the file's path.
//
// Files are read up to kMaxCollectionFileBytes, never through a symbolic
// link, and written to a temporary name that then replaces the old file
// (its mode kept). The two alerts of ResolveSearchNode are shown on the
// main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_SMARTCOLLECTION_H
#define CORE_SEARCH_SMARTCOLLECTION_H

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "core/extensions/ExtensionTypes.h"
#include "core/search/Collections.h"
#include "core/query/SearchSpecification.h"

namespace KelvraCore {

class SmartCollectionModel : public CollectionBaseModel {
public:
  explicit SmartCollectionModel(const Tarvo::CString& uri);
  Tarvo::CString SetName(const Tarvo::CString& name) override;
  void RefreshImmediate(const CacheElementRef& element) override;
  void RefreshIcon(const CacheElementRef& element, int32_t priority, int32_t level) override;

private:
  const Tarvo::CString fFilePath;
  boost::shared_ptr<Velmira::Pixels> fIcon;
};

/// The escaping of the file's attribute values, on UTF-8 bytes.
std::string EscapeCollectionValue(const std::string& bytes);
std::string UnescapeCollectionValue(const std::string& text);

} // namespace KelvraCore

namespace KelvraUI {

class SmartCollectionFile {
public:
  static constexpr int32_t kCurrentVersion = 200;

  /// A new file object for a search of target: no file yet, version 200.
  explicit SmartCollectionFile(const KelvraCore::KelvraNodeRef& target = {});

  /// The ".collection" file read and written (a POSIX path).
  void SetFileLocation(const Tarvo::CString& path) { fPath = path; }
  const Tarvo::CString& GetFileLocation() const { return fPath; }

  /// Reads the file; true when its version is at least 200. A file
  /// without a specification reads as an empty search; what came before
  /// a malformed point is kept. False for an unusable location.
  bool Read();
  /// Writes the file: false for an unusable location or a failed write
  /// (the old file then stays as it was).
  bool Write();
  /// The document Write puts in the file.
  std::string MakeFileText() const;

  /// Takes a copy of search, the file location from its saved-search
  /// path and the query string made from it.
  void SetSearch(const KelvraCore::SearchSpecification& search);

  /// The target's search node for the search read, carrying the file's
  /// path; empty (and, on the main thread, an alert) when the target is
  /// gone or cannot be searched.
  KelvraCore::KelvraNodeRef ResolveSearchNode();

  int32_t GetVersion() const { return fVersion; }
  const Tarvo::CString& GetTargetText() const { return fTargetText; }
  void SetTargetText(const Tarvo::CString& uri) { fTargetText = uri; }
  const Tarvo::CString& GetQueryString() const { return fQueryString; }
  const KelvraCore::SearchSpecification& GetSearch() const { return fSearch; }
  const KelvraCore::KelvraNodeRef& GetTargetNode() const { return fTarget; }

private:
  Tarvo::CString fPath;
  int32_t fVersion = kCurrentVersion;
  Tarvo::CString fTargetText;
  Tarvo::CString fQueryString;
  KelvraCore::SearchSpecification fSearch;
  KelvraCore::KelvraNodeRef fTarget;
};

} // namespace KelvraUI

#endif
