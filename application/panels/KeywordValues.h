//===- application/panels/KeywordValues.h - Keyword check states ----------===//
//
// Which keywords the files selected in a browser window carry. A worker,
// CalculateKeywordValuesThread, reads each selected node's keywords and
// counts how many nodes carry each keyword or keyword path; the result
// (KeywordValues, KeywordModel.h) goes back to the Keywords list as a
// posted KeywordMessage and becomes the rows' check marks and dashes.
//
// Keys: with hierarchical reading on, a flat keyword that a hierarchical
// subject of the same file contains is counted as the path up to it
// ("|Places|Paris|"); a flat keyword written with input delimiters
// between non-blank names counts as the path of those names; every other
// keyword counts as itself. With hierarchical reading off the flat
// keywords count as they are.
//
// Threads. The settings (preferences) and the collator are taken on the
// main thread when the thread is made; the body reads only the nodes,
// through the core's thread-safe metadata getters, and its own members,
// and reports only by posting a copy of its result. The stop flag and the
// base's running flag are atomics. The owning list cancels and waits for
// the body before it deletes the thread or starts another, so a result of
// a superseded run is never posted.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_KEYWORDVALUES_H
#define APPLICATION_PANELS_KEYWORDVALUES_H

#include <atomic>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "application/panels/KeywordModel.h"
#include "application/panels/PanelWorker.h"

namespace Tarvo {
class CMessenger;
} // namespace Tarvo

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {

using KeywordNodeVector = std::vector<boost::shared_ptr<KelvraCore::KelvraNode>>;

/// The priority results are posted at: after every waiting system event.
inline constexpr signed char kKeywordResultPriority = -50;

/// Empty or made of spaces only.
bool IsBlankKeyword(const Tarvo::CString& text);

/// The keys a file's keywords count as (see the banner), sorted with the
/// case-insensitive collation, without repeats.
std::vector<Tarvo::CString> ResolveKeywordPaths(const std::vector<Tarvo::CString>& flat,
                                                const std::vector<Tarvo::CString>& hierarchical,
                                                const std::vector<Tarvo::CString>& delimiters);

/// The index of the entry whose key equals key by the case-insensitive
/// collation, or -1. Binary search: counts is sorted.
long FindKeywordCount(const std::vector<KeywordCount>& counts, const Tarvo::CString& key);
/// Counts key once more, inserting a new entry in order.
void CountKeywordKey(std::vector<KeywordCount>& counts, const Tarvo::CString& key);
/// The flat keywords sorted, repeats removed, joined by the localised
/// separator and a space ("a; b").
Tarvo::CString JoinKeywordSummary(std::vector<Tarvo::CString> keywords);

/// What the calculation takes from the preferences.
struct KeywordReadSettings {
  bool readHierarchical = true;
  std::vector<Tarvo::CString> inputDelimiters;
};
/// From the preferences ("KeywordReadHierarchical", default on;
/// "KeywordInputDelimiters"). Main thread.
KeywordReadSettings CurrentKeywordReadSettings();

class CalculateKeywordValuesThread : public PanelWorkerThread {
public:
  /// Copies the nodes; at priority 2. Nodes outside the file system have
  /// their item content and metadata asked for here, on the main thread,
  /// and the body asks for nothing.
  /// run tags the posted result, so that the list can tell a result of
  /// an earlier calculation that was already on its way.
  CalculateKeywordValuesThread(const KeywordNodeVector& nodes, Tarvo::CMessenger* target,
                               uint64_t run = 0);
  ~CalculateKeywordValuesThread() override;

  /// The body's counting over nodes; false when stopped. Reads metadata
  /// through the nodes only.
  static bool Calculate(const KeywordNodeVector& nodes, const KeywordReadSettings& settings,
                        bool requestInThread, const std::atomic<bool>* stop,
                        KeywordValues& values);

  bool RequestsInThread() const { return fRequestInThread; }
  const KeywordNodeVector& Nodes() const { return fNodes; }

private:
  void Body() override;

  KeywordNodeVector fNodes;
  Tarvo::CMessenger* fTarget;
  uint64_t fRun;
  bool fRequestInThread = true;
  KeywordReadSettings fSettings;
};

} // namespace KelvraUI

#endif
