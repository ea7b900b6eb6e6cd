//===- core/fs/FileOperatorMakers.h - Who makes file operators --===//
//
// The operators that copy, move, duplicate, drop, trash and rename files,
// write their metadata and prepare them for publishing lie above the file-system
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
#include "core/services/Operator.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CDrop;
}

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
  /// Writes one XMP packet (as text) per node, or rewrites each file's own.
  OperatorRef (*setXmp)(const NodeList& nodes, const CallbackRef& listener,
                        const std::vector<Tarvo::CString>& packets, int32_t option, bool suppressUi,
                        const Tarvo::CString& message) = nullptr;
  /// Turns nodes by rotation degrees clockwise.
  OperatorRef (*rotate)(const NodeList& nodes, const CallbackRef& listener, int32_t rotation,
                        int32_t option, bool suppressUi, const Tarvo::CString& message) = nullptr;
  /// Gives every node the rating; option 1 adds it to each file's own.
  OperatorRef (*setRatings)(const std::vector<KelvraNodeRef>& nodes, int32_t rating,
                            const CallbackRef& listener, int32_t option, bool suppressUi,
                            const Tarvo::CString& message) = nullptr;
  /// Gives each node its label; an empty label clears it.
  OperatorRef (*setLabels)(const std::vector<NodeLabel>& labels, const CallbackRef& listener,
                           int32_t option, bool suppressUi,
                           const Tarvo::CString& message) = nullptr;
  /// Renames one folder in the background, with undo.
  OperatorRef (*renameFolder)(const KelvraNodeRef& node, const CallbackRef& listener,
                              int32_t option, bool suppressUi, const Tarvo::CString& message,
                              const Tarvo::CString& newName) = nullptr;
  /// Copies each node beside itself under a " copy" name; empty for nodes
  /// of more than one folder.
  OperatorRef (*duplicate)(const NodeList& nodes, const CallbackRef& listener, int32_t option,
                           bool suppressUi, const Tarvo::CString& message) = nullptr;
  /// Carries out a drop onto target: purpose 1 copy, 2 move, 0 a link.
  OperatorRef (*drop)(const ZFileSpec& target, Tarvo::CDrop* drop, const CallbackRef& listener,
                      int32_t option, bool suppressUi, const Tarvo::CString& message,
                      int32_t purpose) = nullptr;
  /// Prepares JPEG renditions of nodes for publishing; settings is the
  /// publish options' XML.
  OperatorRef (*publish)(const NodeList& nodes, const Tarvo::CString& settings,
                         const CallbackRef& listener, int32_t option, bool suppressUi) = nullptr;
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
OperatorRef MakeSetXMPOperator(const NodeList& nodes, const CallbackRef& listener,
                               const std::vector<Tarvo::CString>& packets, int32_t option,
                               bool suppressUi, const Tarvo::CString& message);
OperatorRef MakeRotateOperator(const NodeList& nodes, const CallbackRef& listener, int32_t rotation,
                               int32_t option, bool suppressUi, const Tarvo::CString& message);
OperatorRef MakeSetRatingsOperator(const std::vector<KelvraNodeRef>& nodes, int32_t rating,
                                   const CallbackRef& listener, int32_t option, bool suppressUi,
                                   const Tarvo::CString& message);
OperatorRef MakeSetLabelsOperator(const std::vector<NodeLabel>& labels, const CallbackRef& listener,
                                  int32_t option, bool suppressUi, const Tarvo::CString& message);
OperatorRef MakeRenameFolderOperator(const KelvraNodeRef& node, const CallbackRef& listener,
                                     int32_t option, bool suppressUi, const Tarvo::CString& message,
                                     const Tarvo::CString& newName);
OperatorRef MakeDuplicateOperator(const NodeList& nodes, const CallbackRef& listener,
                                  int32_t option, bool suppressUi, const Tarvo::CString& message);
OperatorRef MakeDropOperator(const ZFileSpec& target, Tarvo::CDrop* drop,
                             const CallbackRef& listener, int32_t option, bool suppressUi,
                             const Tarvo::CString& message, int32_t purpose);
OperatorRef MakePublishOperator(const NodeList& nodes, const Tarvo::CString& settings,
                                const CallbackRef& listener, int32_t option, bool suppressUi);

} // namespace KelvraCore

#endif
