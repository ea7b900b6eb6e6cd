//===- application/panels/KeywordEdits.h - Keywords queued for files -----===//
//
// The Keywords panel's calls into the process-wide queue of metadata
// edits and into the metadata write check. Both live above the panels
// (the queue with the dialogs, the check with the Metadata panel), so the
// program installs them once at start with SetKeywordEditCalls; the panel
// only ever calls the functions below.
//
//   QueueAddKeyword     with reading hierarchically and a path, the path
//                       joins the hierarchical subjects; the keyword list
//                       gets the path written with the output delimiter
//                       (writing hierarchically; "" or "|" keep the path)
//                       or the plain name.
//   QueueRemoveKeyword  the path from the hierarchical subjects (reading
//                       hierarchically), the name from the keyword list
//                       and, writing hierarchically, the path with "|" and
//                       written with each input delimiter.
//   QueuePropertyEdit   sets one property from its text (items separated
//                       by ";" for an array).
//
// Without installed calls (tools and tests that install none) the edits
// are dropped, nothing counts as pending and the write check answers 1
// when some selected node of the window can take XMP, without alerts.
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

struct KeywordEditCalls {
  std::function<void(const KeywordEditNode& node, const Tarvo::CString& name,
                     const Tarvo::CString& path, bool writeHierarchical,
                     const Tarvo::CString& outputDelimiter, bool readHierarchical)>
      addKeyword;
  std::function<void(const KeywordEditNode& node, const Tarvo::CString& name,
                     const Tarvo::CString& path, bool writeHierarchical,
                     const std::vector<Tarvo::CString>& inputDelimiters, bool readHierarchical)>
      removeKeyword;
  std::function<void(const KeywordEditNode& node, const Tarvo::CString& ns,
                     const Tarvo::CString& property, const Tarvo::CString& value)>
      propertyEdit;
  /// Writes the queued edits after the queue's delay.
  std::function<void(BrowserWindow* window)> scheduleCommit;
  /// Whether edits wait to be written.
  std::function<bool()> hasPendingEdits;
  /// 1 allows changing the window's selection, 0 refuses (after alerts).
  std::function<int(BrowserWindow* window)> writeCheck;
};

/// Installs the calls; answers the ones they replace.
KeywordEditCalls SetKeywordEditCalls(const KeywordEditCalls& calls);

void QueueAddKeyword(const KeywordEditNode& node, const Tarvo::CString& name,
                     const Tarvo::CString& path, bool writeHierarchical,
                     const Tarvo::CString& outputDelimiter, bool readHierarchical);
void QueueRemoveKeyword(const KeywordEditNode& node, const Tarvo::CString& name,
                        const Tarvo::CString& path, bool writeHierarchical,
                        const std::vector<Tarvo::CString>& inputDelimiters,
                        bool readHierarchical);
void QueuePropertyEdit(const KeywordEditNode& node, const Tarvo::CString& ns,
                       const Tarvo::CString& property, const Tarvo::CString& value);
void ScheduleKeywordCommit(BrowserWindow* window);
bool HasPendingKeywordEdits();

/// The write check for the window's selection.
int CheckMetadataWriteAbility(BrowserWindow* window);

} // namespace KelvraUI

#endif
