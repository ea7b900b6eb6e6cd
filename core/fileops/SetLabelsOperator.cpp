//===- core/fileops/SetLabelsOperator.cpp - Colour labels of files -===//
#include "core/fileops/SetLabelsOperator.h"

#include <boost/make_shared.hpp>

#include "core/fs/LabelsAndRatingsFile.h"
#include "core/metadata/MutableMetadata.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraCore {

LabelTarget GetLabelOrRatingTarget(const KelvraNodeRef& node) {
  if (!node)
    return kLabelNowhere;
  // A locked or read-only file that takes XMP goes to its writer all the
  // same: the writer refuses it, and the refusal names the file to the user.
  if (SetXMPOperator::TakesXmp(node))
    return kLabelInXmp;
  if (SetXMPOperator::IsWriteProtected(node))
    return kLabelNowhere;
  // Asked once: a file whose answer is not known yet is left alone.
  return node->TestCapability(KelvraCore::kContentCanLabelOrRate, CallbackRef()) == 1 ? kLabelInSideFile
                                                                   : kLabelNowhere;
}

boost::shared_ptr<SetLabelsOperator>
SetLabelsOperator::Create(const std::vector<LabelEntry>& labels, const CallbackRef& callback,
                          int32_t option, bool noDialog, const Tarvo::CString& progressMessage) {
  boost::shared_ptr<SetLabelsOperator> op(
      new SetLabelsOperator(labels, callback, option, noDialog, progressMessage));
  op->BindSelf(op);
  return op;
}

SetLabelsOperator::SetLabelsOperator(const std::vector<LabelEntry>& labels,
                                     const CallbackRef& callback, int32_t option, bool noDialog,
                                     const Tarvo::CString& progressMessage)
    : SetXMPOperator(NodeList(), callback, {}, option, noDialog, progressMessage),
      fLabelEntries(labels) {
  SetType(kOperatorTypeProgressBackground);
  SetTotalNodeCount(static_cast<uint32_t>(labels.size()));
}

void SetLabelsOperator::Start() {
  BeginRun(kOperationIncomplete);
  std::vector<KelvraNodeRef> writes;
  bool changed = false;
  LabelsAndRatingsFile& side = LabelsAndRatingsFile::GetInstance();
  for (const LabelEntry& entry : fLabelEntries) {
    switch (GetLabelOrRatingTarget(entry.node)) {
    case kLabelInXmp: writes.push_back(entry.node); break;
    case kLabelInSideFile:
      side.SetLabel(entry.node, entry.label);
      changed = true;
      break;
    default: break;
    }
    NotifyProgress(false);
  }
  // Saved once, before any packet is written.
  if (changed)
    side.Save();
  QueueOrComplete(writes);
}

boost::shared_ptr<MutableMetadata>
SetLabelsOperator::GetMetadataToWrite(const KelvraNodeRef& node) {
  if (GetLabelOrRatingTarget(node) != kLabelInXmp)
    return boost::shared_ptr<MutableMetadata>();
  const LabelEntry* found = nullptr;
  for (const LabelEntry& entry : fLabelEntries)
    if (entry.node == node) {
      found = &entry;
      break;
    }
  // A file renamed while its label waited is asked for by its new node.
  if (!found)
    for (const LabelEntry& entry : fLabelEntries)
      if (CurrentNodeOf(entry.node) == node) {
        found = &entry;
        break;
      }
  if (!found)
    return boost::shared_ptr<MutableMetadata>();
  if (!node->IsContainer())
    node->VerifyExternalChanges();
  boost::shared_ptr<Metadata> metadata = FetchMetadataToChange(node);
  auto packet = boost::make_shared<MutableMetadata>(metadata);
  if (found->clearLabel)
    packet->DeletePropertyQuietly(kXMP_NS_XMP, "Label");
  else
    packet->SetProperty(kXMP_NS_XMP, "Label", found->label, true);
  return packet;
}

} // namespace KelvraCore
