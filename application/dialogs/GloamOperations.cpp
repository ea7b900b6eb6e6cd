//===- application/dialogs/GloamOperations.cpp ----------------------------===//
#include "application/dialogs/GloamOperations.h"

#include <atomic>
#include <memory>
#include <string>

#include "application/browser/HandleOpenRequest.h"
#include "application/dialogs/ImageEditorHandOver.h"
#include "application/dialogs/LinkAndCommandAlerts.h"
#include "application/dialogs/OperationDialogs.h"
#include "application/dialogs/OperatorRunners.h"
#include "application/dialogs/PendingMetadataEdits.h"
#include "application/shell/ShellAlerts.h"
#include "common/FileSystemUtilities.h"
#include "common/ZFileSpec.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CoreSettings.h"
#include "core/services/JobManagers.h"
#include "core/services/KelvraController.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/FrameworkIDs.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

// Applies one converter operation to a selection and deals with what the converter reports for
// each file. Files pass through a filter into a list of bulk records and a parallel vector of
// nodes; the converter fills in the records, and their flags then decide whether a node is
// deleted, opened or refreshed. Each step goes through GloamCalls first and falls back to the real
// converter, alert or hand-over when the member is null. The busy flag is shared state that is set
// only around the converter run.
constexpr KelvraCore::InfosetKind kThumbnailInfoset = KelvraCore::kThumbnailInfoset;
constexpr int32_t kAskYesNo = 2;

std::atomic<bool> gBusy{false};

// Null both when no format object is registered and when the registered one is of another type;
// Available and RunConverter rely on that.
Velmira::GloamFormat* Handler() { return dynamic_cast<Velmira::GloamFormat*>(KelvraCore::GetGloamFormat()); }

bool Available(const GloamCalls& calls) {
  return calls.available != nullptr ? calls.available() : Handler() != nullptr;
}

Velmira::RawSupportType HandledFile(const GloamCalls& calls, const ZFileSpec& spec, const CString& extension) {
  if (calls.handledFile != nullptr)
    return calls.handledFile(spec, extension);
  return Velmira::GloamFormat::IsGloamHandledFile(spec, extension, nullptr);
}

// A missing handler counts as a failed run, which ApplyGloamSettings answers by leaving the nodes
// and the deletion list alone.
bool RunConverter(const GloamCalls& calls, std::list<Velmira::FBBulkInfo>& files,
                  const KelvraCommon::GloamParams& params) {
  if (calls.applySettings != nullptr)
    return calls.applySettings(files, params);
  Velmira::GloamFormat* handler = Handler();
  return handler != nullptr && handler->ApplySettings(files, params);
}

CString GloamText(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

/// Whether to go on although metadata writes are pending.
bool PendingWritesAllowed() {
  // One of the three is enough: edits not yet committed, a write job still running, or a metadata
  // operator waiting in a conflict.
  const bool pending = PendingMetadataEdits::GetInstance().IsCommitPending() ||
                       KelvraCore::MetadataWriteJobManager::GetInstance()->IsBusy() ||
                       IsMetadataOperatorInConflict();
  if (!pending)
    return true;
  AlertRequest request;
  request.message = GloamText(
      "$$$/Kelvra/Alert/Metadata/MetadataWriteJobBusy/TGL=Metadata write operations are pending. If you continue and "
      "apply Gloam settings, they may be overwritten by a pending metadata write operation. Would you like to "
      "continue?");
  request.style = kAskYesNo;
  request.key = "DNSAMetadataWriteJobBusyForTGL";
  request.persistent = false;
  return ShowDontShowAgainAlert(request);
}

void ReportUnrecognised(const GloamCalls& calls) {
  // In a nonzero display mode the alert is dropped, but the caller still counts these files as
  // unrecognised.
  if (GetDialogDisplayMode() != 0)
    return;
  MessageAlertWithURL alert(
      GetApplicationOwner(),
      CString("$$$/Kelvra/AlertText/UnsupportedGloam=The Tessaline Gloam plug-in did not recognize the format of one "
              "or more files. If these files are from a camera, you may need to update your version of the "
              "Tessaline Gloam plug-in. For details, see:"),
      CString("$$$/Kelvra/AlertText/GloamSupportURL=https://www.tovik.com/go/gloam_support"), GetDialogTitle(),
      Tarvo::kAlert_Yes.ID(), false, false);
  if (calls.runLinkAlert != nullptr)
    calls.runLinkAlert(alert);
  else
    alert.RunAlert(nullptr);
}

/// The converter-busy flag for the run, cleared on every path.
struct BusyScope {
  BusyScope() { gBusy = true; }
  ~BusyScope() { gBusy = false; }
};

} // namespace

bool IsGloamBusy() { return gBusy.load(); }

int32_t ApplyGloamSettings(const std::vector<KelvraCore::KelvraNodeRef>& selection,
                           const KelvraCommon::GloamParams& operation, KelvraCore::NodeList& deletions,
                           const GloamCalls& calls) {
  // Both checks come before any file is looked at, so declining the warning or having no converter
  // leaves deletions unchanged.
  if (!PendingWritesAllowed())
    return 0;
  if (!Available(calls))
    return 0;
  std::list<Velmira::FBBulkInfo> bulk;
  // Runs parallel to bulk: entry i is the node of the i-th record. Both grow together below, and a
  // file that is skipped enters neither.
  std::vector<KelvraCore::KelvraNodeRef> nodes;
  size_t unrecognised = 0;
  bool applicable = false;
  for (const KelvraCore::KelvraNodeRef& node : selection) {
    // Empty references and containers are passed over without being counted as unrecognised, so
    // they still make the size comparison below differ.
    if (!node || node->IsContainer())
      continue;
    std::unique_ptr<Tarvo::CVolEntry> entry(node->GetVolEntry());
    if (!entry)
      continue;
    const ZFileSpec spec(entry);
    const Velmira::RawSupportType support = HandledFile(calls, spec, spec.GetExtension());
    if (support == Velmira::kRawRejected) {
      ++unrecognised;
      continue;
    }
    if (support == Velmira::kRawNone)
      continue;
    if (operation.kind != 0 && KelvraCommon::FileSystemUtilities::IsFileLocked(spec))
      continue;
    bulk.emplace_back(entry);
    nodes.push_back(node);
    applicable = true;
  }
  if (unrecognised > 0)
    ReportUnrecognised(calls);
  if (!applicable) {
    // Avoids a second alert when the first one covered everything. With 3 files selected and 3
    // unrecognised nothing more is shown; with 2 unrecognised and 1 locked this alert follows. An
    // empty selection compares 0 with 0 and stays silent.
    if (selection.size() != unrecognised)
      ShowAlert(nullptr,
                GloamText("$$$/Kelvra/AlertText/GloamError=The Gloam settings could not be applied because there "
                          "were no Gloam files selected or selected files were read-only."),
                CString());
    return 0;
  }
  bool applied = false;
  {
    // The inner block limits both guards to the converter run. They are destroyed in reverse
    // order, so the busy flag clears before the halt ends, also when the converter throws.
    KelvraCore::CHaltWorkerThreads halt(true);
    BusyScope busy;
    applied = RunConverter(calls, bulk, operation);
  }
  if (!applied)
    return 0;
  KelvraCore::NodeList open;
  std::vector<std::string> settings;
  size_t i = 0;
  for (const Velmira::FBBulkInfo& record : bulk) {
    // The index advances before any continue, so a record marked for deletion does not shift the
    // nodes of those after it. This relies on the converter keeping the records' number and order.
    const KelvraCore::KelvraNodeRef& node = nodes[i++];
    if (record.resultFlags[3]) { // marked for deletion
      deletions.push_back(node);
      // Deletion wins over the other flags: such a file is neither opened nor refreshed.
      continue;
    }
    if (record.resultFlags[0]) { // to open, with its settings
      open.push_back(node);
      // A record without data still adds an empty string, because settings must stay index-aligned
      // with open.
      settings.push_back(record.resultData != nullptr ? static_cast<const char*>(record.resultData) : "");
    }
    if (record.resultFlags[1] || record.resultFlags[2]) { // settings changed
      // Comes before the status query, so the thumbnail decision is made after the node has been
      // checked against its file. A file can be both opened and refreshed in the same pass.
      node->VerifyExternalChanges();
      if (node->GetInfosetStatus(kThumbnailInfoset) != 0)
        node->RequestInfoset(kThumbnailInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
    }
  }
  if (!open.empty()) {
    if (calls.openInImageEditor != nullptr)
      calls.openInImageEditor(open, settings);
    else
      OpenInImageEditor(calls.scripts, open, &settings);
  }
  return 0;
}

size_t GetGloamPresetNames(std::vector<CString>& names) {
  const unsigned long count = Velmira::GloamFormat::GetGloamPresetCount();
  for (unsigned long i = 0; i < count; ++i)
    names.push_back(Velmira::GloamFormat::GetGloamPresetName(i));
  // Counts entries that were there before the call too: 2 names already present and 5 presets give
  // 7.
  return names.size();
}

CString GetGloamPresetName(unsigned long index) { return Velmira::GloamFormat::GetGloamPresetName(index); }

CString GetCopiedGloamPreset() { return Velmira::GloamFormat::HaveCopiedGloamPreset(); }

void RunGloamSession(DialogScripts* scripts, const KelvraCore::NodeList& nodes,
                     const OpenTarget& target, KelvraCore::NodeList& deletions) {
  KelvraCommon::GloamParams params;
  params.kind = target.kind;
  params.presetName = target.name;
  params.option = target.editorMissing;
  // Only scripts is filled in; the null members select the real converter, alert and editor
  // hand-over. The result is dropped because it is 0 on every path.
  GloamCalls calls;
  calls.scripts = scripts;
  ApplyGloamSettings(std::vector<KelvraCore::KelvraNodeRef>(nodes.begin(), nodes.end()), params,
                     deletions, calls);
}

} // namespace KelvraUI
