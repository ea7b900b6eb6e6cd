//===- core/fs/FileOperatorMakers.cpp - Who makes file operators ===//

#include "core/fs/FileOperatorMakers.h"

#include <mutex>

namespace KelvraCore {

namespace {
// Guards gMakers, the one table through which operators are made. Each Make function copies the
// table under this lock, picks its slot and calls it with the lock released, or answers a null
// operator when the slot is empty.
std::mutex gMakersLock;
FileOperatorMakers gMakers;
} // namespace

// The whole table is replaced, so a slot left empty in the new one switches that operation off
// even if it was filled before. Calls already under way finish with the copy they took.
void SetFileOperatorMakers(const FileOperatorMakers& makers) {
  std::lock_guard<std::mutex> hold(gMakersLock);
  gMakers = makers;
}

FileOperatorMakers GetFileOperatorMakers() {
  std::lock_guard<std::mutex> hold(gMakersLock);
  return gMakers;
}

// A null result means that no maker is set, or that the maker itself returned null; callers cannot
// tell the two apart and must test before use.
OperatorRef MakeMoveCopyOperator(const ZFileSpec& target, const NodeList& nodes,
                                 const CallbackRef& listener, int32_t option, bool suppressUi,
                                 const Tarvo::CString& message,
                                 const std::vector<Tarvo::CString>& names, int32_t purpose) {
  // Working on a copy lets a maker call back into these functions, even SetFileOperatorMakers,
  // without deadlocking on a mutex that its owner may not lock twice.
  const FileOperatorMakers makers = GetFileOperatorMakers();
  if (!makers.moveCopy)
    return OperatorRef();
  return makers.moveCopy(target, nodes, listener, option, suppressUi, message, names, purpose);
}

// Deletion goes through the moveToTrash slot; there is no separate slot for it here.
OperatorRef MakeDeleteOperator(const NodeList& nodes, const CallbackRef& listener, int32_t option,
                               bool suppressUi, const Tarvo::CString& message) {
  const FileOperatorMakers makers = GetFileOperatorMakers();
  if (!makers.moveToTrash)
    return OperatorRef();
  return makers.moveToTrash(nodes, listener, option, suppressUi, message);
}

OperatorRef MakeSetXMPOperator(const NodeList& nodes, const CallbackRef& listener,
                               const std::vector<Tarvo::CString>& packets, int32_t option,
                               bool suppressUi, const Tarvo::CString& message) {
  const FileOperatorMakers makers = GetFileOperatorMakers();
  return makers.setXmp ? makers.setXmp(nodes, listener, packets, option, suppressUi, message)
                       : OperatorRef();
}

// Rotation and option are neighbours of the same type, so swapping them in a call would still
// compile.
OperatorRef MakeRotateOperator(const NodeList& nodes, const CallbackRef& listener, int32_t rotation,
                               int32_t option, bool suppressUi, const Tarvo::CString& message) {
  const FileOperatorMakers makers = GetFileOperatorMakers();
  return makers.rotate ? makers.rotate(nodes, listener, rotation, option, suppressUi, message)
                       : OperatorRef();
}

// Here the rating comes before the listener, whereas the rotate and XMP makers take the listener
// first.
OperatorRef MakeSetRatingsOperator(const std::vector<KelvraNodeRef>& nodes, int32_t rating,
                                   const CallbackRef& listener, int32_t option, bool suppressUi,
                                   const Tarvo::CString& message) {
  const FileOperatorMakers makers = GetFileOperatorMakers();
  return makers.setRatings ? makers.setRatings(nodes, rating, listener, option, suppressUi, message)
                           : OperatorRef();
}

OperatorRef MakeSetLabelsOperator(const std::vector<NodeLabel>& labels, const CallbackRef& listener,
                                  int32_t option, bool suppressUi, const Tarvo::CString& message) {
  const FileOperatorMakers makers = GetFileOperatorMakers();
  return makers.setLabels ? makers.setLabels(labels, listener, option, suppressUi, message)
                          : OperatorRef();
}

// Takes a single node rather than a list. The message and the new name are both strings, with the
// new name last.
OperatorRef MakeRenameFolderOperator(const KelvraNodeRef& node, const CallbackRef& listener,
                                     int32_t option, bool suppressUi, const Tarvo::CString& message,
                                     const Tarvo::CString& newName) {
  const FileOperatorMakers makers = GetFileOperatorMakers();
  return makers.renameFolder
             ? makers.renameFolder(node, listener, option, suppressUi, message, newName)
             : OperatorRef();
}

OperatorRef MakeDuplicateOperator(const NodeList& nodes, const CallbackRef& listener,
                                  int32_t option, bool suppressUi, const Tarvo::CString& message) {
  const FileOperatorMakers makers = GetFileOperatorMakers();
  if (!makers.duplicate)
    return OperatorRef();
  return makers.duplicate(nodes, listener, option, suppressUi, message);
}

// The drop is a raw pointer handed on as it is: it is neither tested for null nor deleted here, so
// a null one reaches the maker.
OperatorRef MakeDropOperator(const ZFileSpec& target, Tarvo::CDrop* drop,
                             const CallbackRef& listener, int32_t option, bool suppressUi,
                             const Tarvo::CString& message, int32_t purpose) {
  const FileOperatorMakers makers = GetFileOperatorMakers();
  if (!makers.drop)
    return OperatorRef();
  return makers.drop(target, drop, listener, option, suppressUi, message, purpose);
}

// The settings string is passed on unread, and unlike the other makers this one takes no message.
OperatorRef MakePublishOperator(const NodeList& nodes, const Tarvo::CString& settings,
                                const CallbackRef& listener, int32_t option, bool suppressUi) {
  const FileOperatorMakers makers = GetFileOperatorMakers();
  if (!makers.publish)
    return OperatorRef();
  return makers.publish(nodes, settings, listener, option, suppressUi);
}

} // namespace KelvraCore
