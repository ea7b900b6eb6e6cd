//===- application/metadatapanel/PendingMetadataEdits.cpp ----------------===//
#include "application/metadatapanel/PendingMetadataEdits.h"

#include <memory>

#include <boost/make_shared.hpp>

#include "core/metadata/MutableMetadata.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/cache/KelvraNode.h"
#include "core/operators/MetadataWriteJob.h"
#include "core/services/JobManagers.h"
#include "platform/xmp/XMPClient.h"

namespace KelvraUI {
namespace {

/// Conflicts are passed over; progress is not shown.
class QuietWriteOperator final : public KelvraCore::MetadataWriteOperator {
public:
  uint32_t GetInitialProcessedCount() override { return 0; }
  boost::shared_ptr<KelvraCore::MutableMetadata>
  GetMetadataToWrite(const KelvraCore::KelvraNodeRef&) override {
    // The packets are handed to the job when it is constructed, so this supplies none.
    return {};
  }
  uint32_t RaiseConflict(int32_t, const ZFileSpec&, const KelvraCore::KelvraNodeRef&) override {
    return 2; // skip
  }
  void NotifyProgress(bool) override {}
  void SetProcessedNodeCount(uint32_t) override {}
  uint32_t GetAnswersForAll() override { return 0; }
  int32_t GetBusyConflictCount() override { return fBusy; }
  void SetBusyConflictCount(int32_t count) override { fBusy = count; }
  bool IsStopRequested() override { return false; }

private:
  int32_t fBusy = 0;
};

} // namespace

PendingMetadataEdits& PendingMetadataEdits::Get() {
  static PendingMetadataEdits edits;
  return edits;
}

// An edit with no node, no namespace or a null property is dropped silently. The ns and property
// pointers are stored, not their text, so both strings must live until the edits are committed or
// cleared.
void PendingMetadataEdits::Add(const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                               const char* ns, const char* property, const Tarvo::CString& value) {
  if (node && ns != nullptr && *ns != '\0' && property != nullptr)
    fEdits.push_back(Edit{node, ns, property, value});
}

// Any mode but the two template modes is ignored. The empty ns and property only fill the slots;
// the commit does not read them for a template.
void PendingMetadataEdits::AddTemplate(const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                                       const Tarvo::CString& packet, int32_t mode) {
  if (node && (mode == kAppendTemplate || mode == kReplaceTemplate))
    fEdits.push_back(Edit{node, "", "", packet, mode});
}

// nodes and packets run in parallel, with one entry per distinct node. Edits for A, B, A give
// nodes {A, B}, and the third finds at = 0 and works on the packet that already carries the first,
// so later edits build on earlier ones.
void PendingMetadataEdits::ScheduleCommit(BrowserWindow*) {
  std::vector<KelvraCore::KelvraNodeRef> nodes;
  std::vector<boost::shared_ptr<KelvraCore::MutableMetadata>> packets;
  for (const Edit& edit : fEdits) {
    size_t at = 0;
    while (at < nodes.size() && nodes[at] != edit.node)
      ++at;
    if (at == nodes.size()) {
      boost::shared_ptr<KelvraCore::Metadata> current;
      edit.node->GetMetadata(&current, false, KelvraCore::CallbackRef(),
                             KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
      // Skipping happens before either push_back, so the two lists stay the same length and this
      // node gets no packet.
      if (current && current->ParseFailed())
        continue; // never replace unreadable metadata with almost nothing
      nodes.push_back(edit.node);
      packets.push_back(boost::make_shared<KelvraCore::MutableMetadata>(current));
    }
    // The try covers a single edit, so one that fails does not stop those after it.
    try {
      if (edit.mode == 0) {
        packets[at]->SetProperty(edit.ns, edit.property, edit.value, true);
      } else {
        const std::string text = edit.value.UTF8String();
        SXMPMeta source(text.data(), static_cast<unsigned>(text.size()));
        // Merging into a clone matters because a plain SXMPMeta copy shares its data with the
        // source. If the merge throws, the packet has not been touched; it is replaced only once
        // the merge is complete.
        SXMPMeta merged = packets[at]->GetXMP().Clone();
        SXMPUtils::AppendProperties(source, &merged,
                                    edit.mode == kReplaceTemplate ? kXMPUtil_ReplaceOldValues : 0);
        packets[at]->AssignPacket(merged);
      }
      packets[at]->SetChanged(true);
    } catch (...) {
      // A value the property cannot take, or a template that does not
      // parse, leaves the metadata as it was.
    }
  }
  // Clearing comes before the check for nodes, so edits that were skipped or failed are forgotten
  // too and are not retried by the next commit.
  fEdits.clear();
  if (nodes.empty())
    return;
  KelvraCore::ManagedJobRef job(new KelvraCore::MetadataWriteJob(
      nodes, packets, std::make_shared<QuietWriteOperator>(), false));
  KelvraCore::MetadataWriteJobManager::GetInstance()->AddJob(job, false);
}

} // namespace KelvraUI
