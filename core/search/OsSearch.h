//===- core/search/OsSearch.h - Quick searches through the desktop's index ===//
//
// A quick search whose item is "os_folder" (the target folder and all
// below it) or "os_computer" (everything) asks the desktop's file index
// (platform/desktopsearch) on a SpotlightThread of the search model's own
// (priority 2, 512 KB stack): the index matches the quick-search text in
// file names, keywords, copyright and comments, and every file found
// becomes a child of the search node, published at the 1st, 21st, 41st ...
// result; files inside the program's cache folder never show. The list
// ends good with the cookie "search-complete".
//
// Without an index on the session bus the search runs as the program's
// own store search over the same scope (file name or keyword containing
// the text, recursively), with one log line. A second quick search on the
// same node starts a fresh run.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_OSSEARCH_H
#define CORE_SEARCH_OSSEARCH_H

#include <atomic>
#include <string>
#include <vector>

#include "core/search/BaseExtension.h"

namespace KelvraCore {

class FSSearchModel;
class ExternalSearch;

class SpotlightThread : public Tarvo::CThread {
public:
  explicit SpotlightThread(FSSearchModel* model);
  /// Clears the finished flag and the count: every start is a fresh run.
  void Start(unsigned long stackSize) override;
  virtual void Stop() { fStopped.store(true); }
  bool IsFinished() const { return fFinished.load(); }
  /// Paths under this folder are never results (the store's cache
  /// location when there is a store).
  void SetExcludedPrefix(const std::string& prefix) { fExcludedPrefix = prefix; }

  /// The run, on the calling thread.
  void Search();
  /// Handles one batch of found paths; false once stopped.
  bool AddResults(const std::vector<std::string>& paths);

protected:
  long Run() override;

private:
  FSSearchModel* fModel;
  std::string fSearchText;
  std::string fExcludedPrefix;
  std::atomic<bool> fFinished{false};
  std::atomic<bool> fStopped{false};
  uint32_t fProcessed = 0;
};

/// The operating-system search job's run: starts the model's thread.
void RunExternalSearch(FSSearchModel& model, ExternalSearch& job);

} // namespace KelvraCore

#endif
