//===- core/extensions/fs/SearchStandIns.h - Searches as the models see them ===//
//
// STAND-IN until search and collections land: the least the file-system
// extension needs of them to turn a search into a node URI.
//
//   SearchSpecification    a search: conditions, conjunction, scopes,
//                          result limit, rank, flags, quick search; its
//                          version-2 query string.
//   query sessions         a process-wide registry of searches by number
//                          (the current time in 100 ns units since 1601,
//                          made unique); MakeQuerySessionModel takes a
//                          session out of it but makes no results model
//                          yet (empty).
//   EscapeURIText          percent-escapes UTF-8, "&" included.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_FS_SEARCHSTANDINS_H
#define CORE_EXTENSIONS_FS_SEARCHSTANDINS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/cachedb/SearchCondition.h"
#include "core/extensions/ExtensionTypes.h"
#include "framework/text/CString.h"

namespace KelvraCore {

struct SearchSpecification {
  std::vector<SearchCondition> conditionList;
  /// 1: any condition ("or"); every other value: all ("and").
  int32_t conjunction = 0;
  std::vector<Tarvo::CString> scopes;
  /// 0: no limit.
  int32_t maxResults = 0;
  Tarvo::CString rankField;
  uint32_t flags = 0;
  Tarvo::CString quickSearchItem;
  Tarvo::CString quickSearchValue;

  /// "version=2&conjunction=..." with the limit when above 0, the rank
  /// when set, fieldN, opN and valueN per condition and scopeN per scope
  /// (N from 0), then the quick search when set; values escaped.
  Tarvo::CString MakeQueryString() const;
};

/// Registers a session for the search in the node; answers its number
/// (never 0).
uint64_t StartQuerySession(const KelvraNodeRef& node, const SearchSpecification& search);
/// How many sessions are registered.
std::size_t CountQuerySessions();
/// Forgets every session (tests).
void ClearQuerySessions();

/// Percent-escapes the UTF-8 bytes of text: everything but letters,
/// digits and the characters that may stand in a URL as they are
/// ("-_.!~*'()" and ";/?:@=+$,#"); "&" is escaped.
Tarvo::CString EscapeURIText(const Tarvo::CString& text);

} // namespace KelvraCore

#endif
