//===- core/query/QuerySession.h - A search on its way to its node ===//
//
// A QuerySession carries a search from the window that asks for it to the
// search node's model that runs it: the file-system extension registers
// one when it makes a search node's URI ("kelvra:special:querySession="
// and the session's id), and the first model made for that URI takes it
// out again. Sessions live in one process-wide map under a lock; ids are
// the current file time, made unique, never 0.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_QUERY_QUERYSESSION_H
#define CORE_SEARCH_QUERY_QUERYSESSION_H

#include <cstddef>
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "core/query/SearchSpecification.h"

namespace KelvraCore {

class KelvraNode;
class ExtensionModel;

class QuerySession {
public:
  QuerySession() = default;
  virtual ~QuerySession();

  uint64_t id = 0;
  boost::shared_ptr<KelvraNode> target;
  SearchSpecification search;

  /// Registers a session for a search in target; answers its id.
  static uint64_t Create(const boost::shared_ptr<KelvraNode>& target,
                         const SearchSpecification& search);
  /// Takes the session of that id out of the map; empty when absent.
  static boost::shared_ptr<QuerySession> Take(uint64_t id);
  static std::size_t Count();
  /// Forgets every session (tests).
  static void Clear();
};

/// Makes the model of a search node from the text after
/// "kelvra:special:querySession="; the search layer installs the maker
/// at start-up. Without one, no model.
using QuerySessionModelMaker = boost::shared_ptr<ExtensionModel> (*)(const Tarvo::CString& text);
void SetQuerySessionModelMaker(QuerySessionModelMaker maker);
boost::shared_ptr<ExtensionModel> MakeQuerySessionModel(const Tarvo::CString& text);

} // namespace KelvraCore

#endif
