//===- core/extensions/fs/FileOperatorMakers.cpp - Who makes file operators ===//

#include "core/extensions/fs/FileOperatorMakers.h"

#include <mutex>

namespace KelvraCore {

namespace {
// Keeps one process-wide set of maker functions and creates file operators through it.
// SetFileOperatorMakers replaces the whole set under the lock, and the Make functions fetch a copy
// and call the matching entry. While that entry is unset they answer an empty handle.
std::mutex gMakersLock;
FileOperatorMakers gMakers;
} // namespace

void SetFileOperatorMakers(const FileOperatorMakers& makers) {
  std::lock_guard<std::mutex> hold(gMakersLock);
  gMakers = makers;
}

FileOperatorMakers GetFileOperatorMakers() {
  std::lock_guard<std::mutex> hold(gMakersLock);
  return gMakers;
}

OperatorRef MakeMoveCopyOperator(const ZFileSpec& target, const NodeList& nodes,
                                 const CallbackRef& listener, int32_t option, bool suppressUi,
                                 const Tarvo::CString& message,
                                 const std::vector<Tarvo::CString>& names, int32_t purpose) {
  // Works on a copy so that the maker runs with gMakersLock free; a maker that reads or replaces
  // the set would otherwise deadlock.
  const FileOperatorMakers makers = GetFileOperatorMakers();
  if (!makers.moveCopy)
    return OperatorRef();
  return makers.moveCopy(target, nodes, listener, option, suppressUi, message, names, purpose);
}

OperatorRef MakeDeleteOperator(const NodeList& nodes, const CallbackRef& listener, int32_t option,
                               bool suppressUi, const Tarvo::CString& message) {
  const FileOperatorMakers makers = GetFileOperatorMakers();
  if (!makers.moveToTrash)
    return OperatorRef();
  return makers.moveToTrash(nodes, listener, option, suppressUi, message);
}

} // namespace KelvraCore
