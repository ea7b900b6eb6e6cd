//===- application/panels/KeywordEdits.h - Keywords queued for files -----===//
//
// STAND-IN for the keyword calls of the process-wide pending metadata
// edits (QueueAddKeyword, QueueRemoveKeyword, QueuePropertyEdit,
// ScheduleCommit, HasPendingEdits) and for the metadata write check that
// the Keywords panel asks before it changes files. Those belong to
// subsystems not built yet; this file keeps the least the panel needs:
//
//   edits are queued per node in order, in the forms the panel asks for;
//   the commit turns each node's edits, applied to its current keyword
//   lists, into the node's new flat and hierarchical keyword lists and
//   hands them to the writer hook, which the program sets to the metadata
//   write queue (without a hook the lists are dropped);
//   the write check answers through its hook, else 1 when some selected
//   node of the window can take XMP.
//
// Applying an addition: with hierarchical reading on and a path, the path
// joins the hierarchical subjects; the keyword list gets the path written
// with the output delimiter (hierarchical writing on; an empty delimiter
// or "|" leaves it as it is) or the plain name. A removal takes the path
// from the hierarchical subjects (reading hierarchically), the name from
// the keyword list and, writing hierarchically, the path written with
// each input delimiter. Names compare byte for byte with ASCII letters
// folded; an addition already present adds nothing.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_KEYWORDEDITS_H
#define APPLICATION_PANELS_KEYWORDEDITS_H

#include <functional>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {

class BrowserWindow;

using KeywordEditNode = boost::shared_ptr<KelvraCore::KelvraNode>;

struct PendingKeywordEdit {
  enum Kind { kAdd, kRemove, kProperty };
  Kind kind = kAdd;
  KeywordEditNode node;
  Tarvo::CString name;
  Tarvo::CString path;
  bool writeHierarchical = false;
  bool readHierarchical = false;
  Tarvo::CString outputDelimiter;
  std::vector<Tarvo::CString> inputDelimiters;
  /// kProperty: "Keywords" or "hierarchicalSubject", and the text whose
  /// items are separated by ";".
  Tarvo::CString property;
  Tarvo::CString value;
};

/// One node's keyword lists after its edits.
struct KeywordWrite {
  KeywordEditNode node;
  std::vector<Tarvo::CString> keywords;
  std::vector<Tarvo::CString> hierarchical;
};

struct KeywordWriteHooks {
  /// 1 allows changing the window's selection, 0 refuses (after alerts).
  std::function<int(BrowserWindow*)> writeCheck;
  /// Writes the lists to the files.
  std::function<void(BrowserWindow*, const std::vector<KeywordWrite>&)> write;
  /// Whether other metadata edits wait to be written.
  std::function<bool()> otherEditsPending;
};
void SetKeywordWriteHooks(const KeywordWriteHooks& hooks);

void QueueAddKeyword(const KeywordEditNode& node, const Tarvo::CString& name,
                     const Tarvo::CString& path, bool writeHierarchical,
                     const Tarvo::CString& outputDelimiter, bool readHierarchical);
void QueueRemoveKeyword(const KeywordEditNode& node, const Tarvo::CString& name,
                        const Tarvo::CString& path, bool writeHierarchical,
                        const std::vector<Tarvo::CString>& inputDelimiters,
                        bool readHierarchical);
/// property is "Keywords" or "hierarchicalSubject"; others are ignored.
void QueueKeywordPropertyEdit(const KeywordEditNode& node, const Tarvo::CString& property,
                              const Tarvo::CString& value);

bool HasPendingKeywordEdits();
const std::vector<PendingKeywordEdit>& PendingKeywordEdits();
void ClearPendingKeywordEdits();

/// Applies the queued edits to each node's current lists, in the order the
/// nodes were first named. Nodes whose metadata is not loaded or cannot be
/// parsed are left out: their files keep the keywords they have.
std::vector<KeywordWrite> ResolvePendingKeywordEdits();
/// Resolves the edits, hands them to the writer and forgets them.
void ScheduleKeywordCommit(BrowserWindow* window);

/// The write check for the window's selection.
int CheckMetadataWriteAbility(BrowserWindow* window);

} // namespace KelvraUI

#endif
