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
struct OperatorConflictInfo;
} // namespace KelvraCore

namespace Tarvo {
class CExecutable;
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

/// The localised text with ^0 replaced by the last segment of path.
Tarvo::CString WithItemName(const Tarvo::CString& text, const Tarvo::CString& path);
/// The localised text with ^0 the last segment of path and ^1 the last
/// segment of the folder that holds it.
Tarvo::CString WithItemAndFolder(const Tarvo::CString& text, const Tarvo::CString& path);
/// The localised key.
Tarvo::CString Localised(const char* key);

} // namespace KelvraUI

#endif
