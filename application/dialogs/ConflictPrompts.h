//===- application/dialogs/ConflictPrompts.h - Questions of the progress dialogs ===//
//
// The questions that the progress dialogs ask for an operator's conflict
// and what the answers mean to the operator: the replace prompt with
// Auto Resolve, Replace, Skip and Cancel (four buttons and "Apply to
// all?" while more items follow, else Auto Resolve, Replace and Cancel),
// and the texts of a conflict record. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_CONFLICTPROMPTS_H
#define APPLICATION_DIALOGS_CONFLICTPROMPTS_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {
class Operator;
class OperatorMessageData;
struct OperatorConflictInfo;
} // namespace KelvraCore

namespace Tarvo {
class CExecutable;
class CMessage;
} // namespace Tarvo

namespace KelvraUI {

/// The answer of the replace prompt.
struct ReplaceAnswer {
  /// Cancel: the operator is to stop, nothing resolved.
  bool stop = false;
  /// 1 skip, 3 replace, 4 auto resolve.
  int32_t resolution = 3;
  /// 2 when "Apply to all?" was shown and ticked, else 1.
  int32_t scope = 1;
};

/// More items follow the current one: processed < total - 1 (unsigned);
/// true when the counts cannot be read.
bool MoreItemsFollow(const KelvraCore::Operator& op);

/// Asks how to resolve a conflict whose text is text, titled with the
/// dialog title, under owner.
ReplaceAnswer AskReplace(Tarvo::CExecutable* owner, const Tarvo::CString& text, bool moreItems);

/// Asks whether to move a locked item: Yes replaces (3), No skips (1);
/// while more items follow with "Apply to all?".
ReplaceAnswer AskMoveLocked(Tarvo::CExecutable* owner, const Tarvo::CString& text, bool moreItems);
/// The shell's don't-show-again question (style 1 OK/Cancel, 2 Yes/No;
/// key null for none, else kept in the preferences); true when confirmed.
bool Confirm(Tarvo::CExecutable* owner, const Tarvo::CString& message, const Tarvo::CString& detail,
             int32_t style, const char* key);

/// The operator report a node message carries when it is one the copy and
/// rename dialogs take (operation status 5, 3, 4 or 6, or processing
/// status 2, 3 or 4); null otherwise.
const KelvraCore::OperatorMessageData* TakenOperatorReport(const Tarvo::CMessage& msg);

/// The localised text with ^0 replaced by the last segment of path.
Tarvo::CString WithItemName(const Tarvo::CString& text, const Tarvo::CString& path);
/// The localised text with ^0 the last segment of path and ^1 the last
/// segment of the folder that holds it.
Tarvo::CString WithItemAndFolder(const Tarvo::CString& text, const Tarvo::CString& path);
/// The localised key.
Tarvo::CString Localised(const char* key);
/// The desktop runs a modal window: no prompt is shown then.
bool DesktopInModalState();

} // namespace KelvraUI

#endif
