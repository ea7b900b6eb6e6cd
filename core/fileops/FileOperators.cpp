//===- core/fileops/FileOperators.cpp - The file operators' makers -===//

#include "core/fileops/FileOperators.h"

#include "core/fs/FileOperatorMakers.h"
#include "core/fileops/DeleteOperator.h"
#include "core/fileops/DropOperator.h"
#include "core/fileops/DuplicateOperator.h"
#include "core/fileops/MoveCopyOperator.h"
#include "core/fileops/PublishOperator.h"
#include "core/fileops/RenameFolderOperator.h"
#include "core/fileops/RotateOperator.h"
#include "core/fileops/SetRatingsOperator.h"

namespace KelvraCore {

// Fills the table of operator makers with lambdas that forward to the Create functions and return
// the results as OperatorRef. Each lambda maps the table's argument order to that of its operator,
// and the ratings, labels and publish makers also convert their input first. Nothing is captured,
// so the makers hold no state between calls. The table takes effect only with the final
// SetFileOperatorMakers call.
void InstallFileOperators() {
  // Starts from the current table, so that an entry not assigned below keeps its value.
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
  // The packets arrive as text, hence CreateFromText and not a plain Create.
  makers.setXmp = [](const NodeList& nodes, const CallbackRef& listener,
                     const std::vector<Tarvo::CString>& packets, int32_t option, bool suppressUi,
                     const Tarvo::CString& message) {
    return OperatorRef(
        SetXMPOperator::CreateFromText(nodes, listener, packets, option, suppressUi, message));
  };
  makers.rotate = [](const NodeList& nodes, const CallbackRef& listener, int32_t rotation,
                     int32_t option, bool suppressUi, const Tarvo::CString& message) {
    return OperatorRef(
        RotateOperator::Create(nodes, listener, rotation, option, suppressUi, message));
  };
  // One rating for every node; the option word chooses relative ratings.
  makers.setRatings = [](const std::vector<KelvraNodeRef>& nodes, int32_t rating,
                         const CallbackRef& listener, int32_t option, bool suppressUi,
                         const Tarvo::CString& message) {
    std::vector<RatingEntry> entries;
    // Each node gets its own entry with the same rating: two nodes and rating 3 give {a, 3} and
    // {b, 3}.
    for (const KelvraNodeRef& node : nodes)
      entries.push_back({node, rating});
    return OperatorRef(
        SetRatingsOperator::Create(entries, option, listener, 0, suppressUi, message));
  };
  makers.setLabels = [](const std::vector<NodeLabel>& labels, const CallbackRef& listener,
                        int32_t option, bool suppressUi, const Tarvo::CString& message) {
    std::vector<LabelEntry> entries;
    // The middle field is true for an empty label: a node with "Red" gives {node, false, "Red"},
    // one with "" gives {node, true, ""}.
    for (const auto& [node, label] : labels)
      entries.push_back({node, label.IsEmpty(), label});
    return OperatorRef(SetLabelsOperator::Create(entries, listener, option, suppressUi, message));
  };
  makers.renameFolder = [](const KelvraNodeRef& node, const CallbackRef& listener, int32_t option,
                           bool suppressUi, const Tarvo::CString& message,
                           const Tarvo::CString& newName) {
    return OperatorRef(
        RenameFolderOperator::Create(node, listener, option, suppressUi, message, newName));
  };
  makers.duplicate = [](const NodeList& nodes, const CallbackRef& listener, int32_t option,
                        bool suppressUi, const Tarvo::CString& message) {
    // Create answers an empty pointer for an empty selection or nodes of several folders, so the
    // result must be tested before it is started.
    return OperatorRef(DuplicateOperator::Create(nodes, listener, option, suppressUi, message));
  };
  // The operator takes the drag reference here but reads the drag in Start, so it has to be
  // started while the drop is still being handled.
  makers.drop = [](const ZFileSpec& target, Tarvo::CDrop* drop, const CallbackRef& listener,
                   int32_t option, bool suppressUi, const Tarvo::CString& message,
                   int32_t purpose) {
    return OperatorRef(
        DropOperator::Create(target, drop, listener, option, suppressUi, message, purpose));
  };
  makers.publish = [](const NodeList& nodes, const Tarvo::CString& settings,
                      const CallbackRef& listener, int32_t option, bool suppressUi) {
    // The settings text is parsed when the maker is called, so the operator works with the options
    // as they were then.
    return OperatorRef(PublishOperator::Create(nodes, ParsePublishOptions(settings.UTF8String()),
                                               listener, option, suppressUi));
  };
  SetFileOperatorMakers(makers);
}

} // namespace KelvraCore
