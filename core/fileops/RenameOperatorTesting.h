//===- core/fileops/RenameOperatorTesting.h - Watching a rename run ===//
//
// How tests step into the passes of core/fileops/RenameOperator.h.
// Only the tests include it.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_FILES_RENAMEOPERATORTESTING_H
#define CORE_OPERATORS_FILES_RENAMEOPERATORTESTING_H

#include "core/fileops/RenameOperator.h"

namespace KelvraCore {

class RenameOperatorTesting {
public:
  /// hook is called on the worker after each item of every pass of op (the
  /// pass number 1 to 3).
  static void SetItemHook(RenameOperator& op, void (*hook)(RenameOperator&, int pass)) {
    op.fHook = hook;
  }
};

} // namespace KelvraCore

#endif
