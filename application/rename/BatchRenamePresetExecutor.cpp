//===- application/rename/BatchRenamePresetExecutor.cpp -------------------===//

#include "application/rename/BatchRenamePresetExecutor.h"

#include <thread>

#include "application/browser/BrowserWindow.h"
#include "application/rename/BatchRenameDialog.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/cache/KelvraNode.h"
#include "core/cache/MainThreadCall.h"
#include "core/fileops/RenameOperator.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CThread.h"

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

BatchRenamePresetExecutor::~BatchRenamePresetExecutor() {
  // A watch still waiting for a model's operator tells no one.
  fAlive->store(false);
}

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
  fTool.ComputeNames(files, [this](const BatchRenameNodeList& named, const BatchRenameNames& names) {
    Rename(named, names);
  });
  return true;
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
  if (RenameWithModel(nodes, names, progress))
    return;
  fOperator = KelvraCore::MakeRenameOperator(nodes, KelvraCore::CallbackRef(), 1000, true,
                                                 progress, names, &fResults->map);
  KelvraCore::RenamePendingMetadata pending(fTool.GetPendingMetadata().begin(),
                                            fTool.GetPendingMetadata().end());
  fOperator->SetPendingMetadata(pending);
  fOperator->SetType(KelvraCore::kOperatorTypeProgressBackground);
  // The folder's cells are rebuilt once, after the rename.
  fWindow->SetRenameInProgress(true);
  fRenaming = true;
  StartRename(fOperator);
}

void BatchRenamePresetExecutor::StartRename(const boost::shared_ptr<KelvraCore::RenameOperator>& rename) {
  fOperatorStarted = true;
  // The executor outlives its run; the callback holds no reference to it.
  rename->SetFinishCallback(KelvraCore::MakeCallback(
      &OnOperatorFinished, KelvraCore::UserDataRef(this, [](BatchRenamePresetExecutor*) {})));
  if (!StartOperator(fWindow->GetServices().Operators(), rename, fWindow))
    Finish();
}

bool BatchRenamePresetExecutor::RenameWithModel(const BatchRenameNodeList& nodes,
                                                const BatchRenameNames& names, const CString& progress) {
  ModelRenameServices* modelRenames = fWindow->GetServices().ModelRenames();
  if (modelRenames == nullptr || !nodes.front())
    return false;
  const BatchRenameNodeRef parent = nodes.front()->GetParent();
  const KelvraCore::ExtensionModelRef model = (parent ? parent : nodes.front())->GetModel();
  if (!model)
    return false;
  bool served = false;
  const std::vector<CString> newNames(names.begin(), names.end());
  const KelvraCore::OperatorRef op = modelRenames->MakeModelRename(model, nodes, progress, newNames, served);
  if (!served)
    return false;
  if (auto rename = boost::dynamic_pointer_cast<KelvraCore::RenameOperator>(op)) {
    KelvraCore::RenamePendingMetadata pending(fTool.GetPendingMetadata().begin(),
                                              fTool.GetPendingMetadata().end());
    rename->SetPendingMetadata(pending);
    fOperator = rename;
    StartRename(rename);
    return true;
  }
  // The model's own operator takes no prepared metadata, and the window is
  // free again at once; the run ends when that operator has.
  fClaimed = false;
  fWindow->EndOperation();
  if (!op || !StartOperator(fWindow->GetServices().Operators(), op, fWindow)) {
    Finish();
    return true;
  }
  WatchModelOperator(op);
  return true;
}

void BatchRenamePresetExecutor::WatchModelOperator(const KelvraCore::OperatorRef& op) {
  // Such an operator tells no one when it ends; its runner polls it, and
  // so does this watch, which ends the run on the main thread.
  std::thread([op, alive = fAlive, self = this] {
    while (alive->load() && op->GetProcessingStatus() != KelvraCore::kProcessingCompleted)
      Tarvo::Wait(Tarvo::CSystemTime(0.05));
    KelvraCore::RunOnMainThread([alive, self] {
      if (alive->load())
        self->Finish();
    });
  }).detach();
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
  if (fOperator && fWindow && fOperatorStarted)
    ShowRenameMetadataFailures(fWindow, fOperator->GetMetadataFailures());
  fOperatorStarted = false;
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
