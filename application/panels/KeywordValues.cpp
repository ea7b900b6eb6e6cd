//===- application/panels/KeywordValues.cpp -------------------------------===//
#include "application/panels/KeywordValues.h"

#include <algorithm>
#include <string>

#include "application/shell/PPreferences.h"
#include "application/shell/UILanguage.h"
#include "core/metadata/Metadata.h"
#include "core/nodes/Infoset.h"
#include "core/cache/KelvraNode.h"
#include "framework/runtime/CProcessEvent.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;

// Empty text counts as blank too.
bool IsBlankText(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// Case is ignored here, unlike in KeywordNodeLess. The order matches the one that the binary
// searches over the counts use.
bool CollateLess(const CString& a, const CString& b) { return CollateCompare(a, b, false) < 0; }

/// Sorted by the case-insensitive collation, consecutive equal strings
/// removed (byte for byte, as the collation may call different ones equal).
void SortUnique(std::vector<CString>& list) {
  std::stable_sort(list.begin(), list.end(), CollateLess);
  list.erase(std::unique(list.begin(), list.end(),
                         [](const CString& a, const CString& b) { return a.Equals(b); }),
             list.end());
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // Empty text is found at every position, so the loop below would insert without end.
  if (from.empty())
    return;
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not replaced again.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

/// A flat keyword found in no hierarchical subject: the path of its names
/// unless it has a blank name after another blank or at its end.
bool CountsAsPath(const std::string& s) {
  // The text arrives with a bar at each end, so two bars mean a single name: "|Paris|" is no path,
  // "|Places|Paris|" with three may be one.
  if (std::count(s.begin(), s.end(), '|') <= 2)
    return false;
  std::vector<std::string> segments;
  std::size_t start = 0;
  for (std::size_t bar = s.find('|'); bar != std::string::npos; bar = s.find('|', start)) {
    segments.push_back(s.substr(start, bar - start));
    start = bar + 1;
  }
  if (start < s.size())
    segments.push_back(s.substr(start));
  bool previousBlank = false;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const bool blank = IsBlankText(segments[i]);
    // The first segment, before the leading bar, is empty and passes on its own. "||Paris|" fails
    // because a second blank follows it, and "|Paris||" fails because its last segment is blank.
    if (blank && (previousBlank || i + 1 == segments.size()))
      return false;
    previousBlank = blank;
  }
  return true;
}

std::vector<CString> ToVector(const KelvraCore::Metadata::ValueList& list) {
  return std::vector<CString>(list.begin(), list.end());
}

} // namespace

bool IsBlankKeyword(const CString& text) { return IsBlankText(text.UTF8String()); }

// Turns one file's flat keywords into count keys. The flat list leads: a hierarchical path that no
// flat keyword matches adds nothing, and without flat keywords the result is empty.
std::vector<CString> ResolveKeywordPaths(const std::vector<CString>& flat,
                                         const std::vector<CString>& hierarchical,
                                         const std::vector<CString>& delimiters) {
  std::vector<CString> result;
  if (flat.empty())
    return result;
  std::vector<std::string> candidates;
  candidates.reserve(hierarchical.size());
  for (const CString& h : hierarchical)
    candidates.push_back("|" + h.UTF8String() + "|");
  for (const CString& keyword : flat) {
    if (IsBlankKeyword(keyword))
      continue;
    // The bars at both ends make the search match whole names: "|Paris|" is not found in
    // "|Parisian|". The comparison is byte for byte, so case matters. With "/" as a delimiter,
    // "Places/Paris" becomes "|Places|Paris|".
    std::string s = "|" + keyword.UTF8String() + "|";
    for (const CString& delimiter : delimiters)
      ReplaceAll(s, delimiter.UTF8String(), "|");
    bool found = false;
    for (const std::string& candidate : candidates) {
      if (IsBlankText(candidate))
        continue;
      // Occurrences that share a "|" are all found: the search goes on at
      // the occurrence's last character.
      for (std::size_t at = candidate.find(s); at != std::string::npos;
           at = candidate.find(s, at + s.size() - 1)) {
        // Keeps the path from its top down to the match. In "|Places|Paris|Louvre|" the text
        // "|Paris|" is found at 7 and is 7 long, so the first 14 characters are kept:
        // "|Places|Paris|".
        result.push_back(CString::FromUTF8(candidate.substr(0, at + s.size())));
        found = true;
      }
    }
    // Without a match the keyword still counts, either as a path in bars or exactly as the file
    // spells it, with its delimiters unreplaced.
    if (!found)
      result.push_back(CountsAsPath(s) ? CString::FromUTF8(s) : keyword);
  }
  // A keyword that is listed twice yields the same path twice; only one may reach the counts.
  SortUnique(result);
  return result;
}

// The binary search relies on the order that CountKeywordKey maintains, so both must use the same
// collation. Keys that differ only in case find the same entry.
long FindKeywordCount(const std::vector<KeywordCount>& counts, const CString& key) {
  auto it = std::lower_bound(counts.begin(), counts.end(), key,
                             [](const KeywordCount& entry, const CString& k) {
                               return CollateCompare(entry.key, k, false) < 0;
                             });
  if (it == counts.end() || CollateCompare(it->key, key, false) != 0)
    return -1;
  return static_cast<long>(it - counts.begin());
}

// Inserting at the lower bound keeps the list sorted for the next search. The first spelling stays
// as the key: "Paris" and then "paris" give one entry "Paris" with count 2.
void CountKeywordKey(std::vector<KeywordCount>& counts, const CString& key) {
  auto it = std::lower_bound(counts.begin(), counts.end(), key,
                             [](const KeywordCount& entry, const CString& k) {
                               return CollateCompare(entry.key, k, false) < 0;
                             });
  if (it != counts.end() && CollateCompare(it->key, key, false) == 0)
    ++it->count;
  else
    counts.insert(it, KeywordCount{key, 1, 0});
}

// Takes the list by value, as sorting rearranges it. With ";" as the separator, "Rome", "Paris",
// "Paris" becomes "Paris; Rome".
CString JoinKeywordSummary(std::vector<CString> keywords) {
  SortUnique(keywords);
  CString separator("$$$/Kelvra/Keyword/KeywordSeperator=;");
  separator.ConvertZString();
  const std::string glue = separator.UTF8String() + " ";
  std::string text;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (i != 0)
      text += glue;
    text += keywords[i].UTF8String();
  }
  return CString::FromUTF8(text);
}

KeywordReadSettings CurrentKeywordReadSettings() {
  KeywordReadSettings settings;
  if (PPreferences* preferences = GetPreferences()) {
    // The value is used only when GetBool reports success; otherwise the default of
    // KeywordReadSettings stands, as it does when there is no preference store.
    bool on = true;
    if (preferences->GetBool(CString("KeywordReadHierarchical"), on))
      settings.readHierarchical = on;
    preferences->GetStringArray(CString("KeywordInputDelimiters"), settings.inputDelimiters);
  }
  return settings;
}

// The thread ------------------------------------------------------------------------------------

CalculateKeywordValuesThread::CalculateKeywordValuesThread(const KeywordNodeVector& nodes,
                                                           Tarvo::CMessenger* target,
                                                           uint64_t run)
    : fNodes(nodes), fTarget(target), fRun(run), fSettings(CurrentKeywordReadSettings()) {
  // The collator is made here, on the main thread; the body only compares.
  GetCollator(false);
  // The result is handed to Calculate, where it decides whether the body itself requests metadata
  // that a node does not have yet.
  fRequestInThread = AskForMetadataOnMainThread(fNodes, true);
}

// The body reads this object's members: it ends before they go.
CalculateKeywordValuesThread::~CalculateKeywordValuesThread() { EndBeforeDestruction(); }

void CalculateKeywordValuesThread::Body() {
  KeywordValues values;
  // The second test catches a stop that came after the last node was begun. A stopped run posts
  // nothing.
  if (!Calculate(fNodes, fSettings, fRequestInThread, StopFlag(), values) || StopRequested())
    return;
  Tarvo::CMessageEvent::Post(KeywordMessage(KeywordNotes::ListRetrievedMetadata(), values, fRun),
                             fTarget, Tarvo::CMessageEvent::kRouteTarget, kKeywordResultPriority);
}

// Works on its arguments alone; stop may be null for a run that cannot be interrupted. After
// false, values holds the counts of only some nodes, without a new node count or summary, and is
// not to be used.
bool CalculateKeywordValuesThread::Calculate(const KeywordNodeVector& nodes,
                                             const KeywordReadSettings& settings,
                                             bool requestInThread, const std::atomic<bool>* stop,
                                             KeywordValues& values) {
  values.counts.clear();
  std::vector<CString> summary;
  for (const auto& node : nodes) {
    if (stop != nullptr && stop->load())
      return false;
    if (!node)
      continue;
    boost::shared_ptr<KelvraCore::Metadata> metadata;
    const bool has = node->GetMetadata(&metadata, false, KelvraCore::CallbackRef(),
                                       KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
    if (!has || !metadata) {
      // The requests are not waited for: this run goes on without the node's keywords.
      if (requestInThread) {
        node->RequestInfoset(KelvraCore::kItemContentInfoset, KelvraCore::kPriorityNormal,
                             KelvraCore::kLevelUnlimited);
        node->RequestInfoset(KelvraCore::kMetadataInfoset, KelvraCore::kPriorityNormal,
                             KelvraCore::kLevelUnlimited);
      }
      continue;
    }
    std::vector<CString> flat, hierarchical, keys;
    try {
      flat = ToVector(metadata->GetKeywords());
    } catch (...) {
      // Keywords the library cannot read leave this node without any.
      continue;
    }
    if (settings.readHierarchical) {
      try {
        hierarchical = ToVector(metadata->GetHierarchicalKeywords());
      } catch (...) {
        // No readable paths (the library throws, for one, for a namespace
        // it has not met yet): the flat keywords count as they are.
      }
      keys = ResolveKeywordPaths(flat, hierarchical, settings.inputDelimiters);
    } else {
      // A keyword a file lists twice still counts that file once.
      keys = flat;
      // Sorts the copy, leaving flat in the file's own order.
      SortUnique(keys);
    }
    for (const CString& key : keys)
      if (!IsBlankKeyword(key))
        CountKeywordKey(values.counts, key);
    // The summary takes the flat keywords, not the resolved paths: "Paris" rather than
    // "|Places|Paris|". Repeats from several nodes are removed by JoinKeywordSummary.
    for (const CString& keyword : flat)
      if (!IsBlankKeyword(keyword))
        summary.push_back(keyword);
  }
  // Null entries and nodes that were skipped are included. With five nodes, one of them unread, a
  // keyword on the other four has count 4 against 5 and so does not pass for one that all nodes
  // carry.
  values.nodeCount = static_cast<int32_t>(nodes.size());
  values.summary = JoinKeywordSummary(std::move(summary));
  return true;
}

} // namespace KelvraUI
