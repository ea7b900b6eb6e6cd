//===- core/operators/files/FileOperators.cpp - The file operators' makers -===//

#include "core/operators/files/FileOperators.h"

#include "core/extensions/fs/FileOperatorMakers.h"
#include "core/operators/files/DeleteOperator.h"
#include "core/operators/files/MoveCopyOperator.h"

namespace KelvraCore {

// Registers the functions that create the move/copy and the trash operators, so that code holding
// only the makers can start them without including their classes.
void InstallFileOperators() {
  // Starting from the installed set leaves its other members as they were; only the two assigned
  // below are replaced, and the change takes effect with SetFileOperatorMakers.
  FileOperatorMakers makers = GetFileOperatorMakers();
  makers.moveCopy = [](const ZFileSpec& target, const NodeList& nodes, const CallbackRef& listener,
                       int32_t option, bool suppressUi, const Tarvo::CString& message,
                       const std::vector<Tarvo::CString>& names, int32_t purpose) {
    return OperatorRef(MoveCopyOperator::Create(target, nodes, listener, option, suppressUi,
                                                message, names, purpose));
  };
  makers.moveToTrash = [](const NodeList& nodes, const CallbackRef& listener, int32_t option,
                          bool suppressUi, const Tarvo::CString& message) {
    return OperatorRef(DeleteOperator::Create(nodes, listener, option, suppressUi, message));
  };
  SetFileOperatorMakers(makers);
}

} // namespace KelvraCore
