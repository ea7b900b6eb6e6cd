//===- core/extensions/fs/FileOperatorMakers.h - Who makes file operators --===//
//
// The operators that copy, move and trash files lie above the file-system
// extension, since they move its nodes and their models; the component that
// holds them installs its makers here at core start-up. Without an
// installed maker the extension makes no such operator (an empty
// reference).
//
// Installed on the main thread before any model is asked; read on any.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_FS_FILEOPERATORMAKERS_H
#define CORE_EXTENSIONS_FS_FILEOPERATORMAKERS_H

#include <cstdint>
#include <vector>

#include "common/ZFileSpec.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/operators/Operator.h"
#include "framework/text/CString.h"

namespace KelvraCore {

struct FileOperatorMakers {
  /// Copies (purpose 1) or moves (2) nodes into target; names empty or one
  /// new name per node.
  OperatorRef (*moveCopy)(const ZFileSpec& target, const NodeList& nodes,
                          const CallbackRef& listener, int32_t option, bool suppressUi,
                          const Tarvo::CString& message, const std::vector<Tarvo::CString>& names,
                          int32_t purpose) = nullptr;
  /// Moves nodes to the Trash, with undo.
  OperatorRef (*moveToTrash)(const NodeList& nodes, const CallbackRef& listener, int32_t option,
                             bool suppressUi, const Tarvo::CString& message) = nullptr;
};

void SetFileOperatorMakers(const FileOperatorMakers& makers);
FileOperatorMakers GetFileOperatorMakers();

/// The installed maker's operator, or empty.
OperatorRef MakeMoveCopyOperator(const ZFileSpec& target, const NodeList& nodes,
                                 const CallbackRef& listener, int32_t option, bool suppressUi,
                                 const Tarvo::CString& message,
                                 const std::vector<Tarvo::CString>& names, int32_t purpose);

OperatorRef MakeDeleteOperator(const NodeList& nodes, const CallbackRef& listener, int32_t option,
                               bool suppressUi, const Tarvo::CString& message);

} // namespace KelvraCore

#endif
