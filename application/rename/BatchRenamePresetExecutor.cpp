//===- application/rename/BatchRenamePresetExecutor.cpp -------------------===//

#include "application/rename/BatchRenamePresetExecutor.h"

#include "application/browser/BrowserWindow.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/nodes/cache/MainThreadCall.h"
#include "core/operators/files/RenameOperator.h"

namespace KelvraUI {

using Tarvo::CString;

struct BatchRenamePresetExecutor::Results {
  KelvraCore::RenameResultMap map;
};

BatchRenamePresetExecutor::BatchRenamePresetExecutor(const BatchRenamePresetInfo& preset)
    : fPreset(preset), fResults(std::make_shared<Results>()) {
  CString path;
  try {
    if (GetBatchRenamePresetFile(path, preset.fileName, preset.kind) &&
        fTool.LoadPresetFromFile(path)) {
      fTool.ResetSequences();
      fLoaded = true;
    }
  } catch (...) {
    fLoaded = false;
  }
}

BatchRenamePresetExecutor::~BatchRenamePresetExecutor() = default;

bool BatchRenamePresetExecutor::Run(BrowserWindow* window, const BatchRenameNodeList& nodes,
                                    const KelvraCore::CallbackRef& completion) {
  // Without a preset every name would be empty.
  if (!window || nodes.empty() || fRunning.load() || !fLoaded)
    return false;
  fWindow = window;
  fCompletion = completion;
  fRunning.store(true);
  BatchRenameNodeList files = nodes;
  BatchRenameTool::RemoveCompanionNodes(files);
  fTool.ComputeNames(files, this, &OnNamesReady);
  return true;
}

void BatchRenamePresetExecutor::OnNamesReady(const BatchRenameNodeList& nodes,
                                             const BatchRenameNames& names, void* executor) {
  static_cast<BatchRenamePresetExecutor*>(executor)->Rename(nodes, names);
}

void BatchRenamePresetExecutor::Rename(const BatchRenameNodeList& nodes,
                                       const BatchRenameNames& names) {
  bool claimed = false;
  fWindow->BeginFolderRename(claimed);
  if (!claimed || !fWindow->GetNodeAdapter() || nodes.empty()) {
    fClaimed = claimed;
    Finish();
    return;
  }
  fClaimed = true;
  CString progress("$$$/Kelvra/BatchRenameProgressDialog/RenamingFiles=Renaming files");
  progress.ConvertZString();
  fResults->map.clear();
  fOperator = KelvraCore::RenameOperator::Create(nodes, KelvraCore::CallbackRef(), 1000, true,
                                                 progress, names, &fResults->map);
  KelvraCore::RenamePendingMetadata pending(fTool.GetPendingMetadata().begin(),
                                            fTool.GetPendingMetadata().end());
  fOperator->SetPendingMetadata(pending);
  fOperator->SetType(KelvraCore::kOperatorTypeProgressBackground);
  // The folder's cells are rebuilt once, after the rename.
  fWindow->SetRenameInProgress(true);
  fRenaming = true;
  // The executor outlives its run; the callback holds no reference to it.
  fOperator->SetFinishCallback(KelvraCore::MakeCallback(
      &OnOperatorFinished, KelvraCore::UserDataRef(this, [](BatchRenamePresetExecutor*) {})));
  if (!StartOperator(fOperator, fWindow))
    Finish();
}

void BatchRenamePresetExecutor::OnOperatorFinished(int32_t, int32_t, const KelvraCore::NoticeRef&,
                                                   const KelvraCore::UserDataRef& executor) {
  // The operator ends on its own thread; the window and the caller belong
  // to the main thread, and the caller may end the executor once told.
  auto* self = static_cast<BatchRenamePresetExecutor*>(executor.get());
  KelvraCore::RunOnMainThread([self] { self->Finish(); });
}

const KelvraCore::RenameResultMap& BatchRenamePresetExecutor::GetRenameResults() const {
  return fResults->map;
}

void BatchRenamePresetExecutor::Finish() {
  if (fRenaming && fWindow)
    fWindow->RefreshAfterRename();
  fRenaming = false;
  if (fClaimed && fWindow)
    fWindow->EndOperation();
  fClaimed = false;
  if (KelvraCore::CallbackRef completion = fCompletion) {
    fCompletion.reset();
    completion->Invoke(0, 0, KelvraCore::NoticeRef());
  }
  fWindow = nullptr;
  fRunning.store(false);
}

} // namespace KelvraUI
