//===- application/content/DevelopSettingsPaste.cpp - Pasting develop settings ===//
//
// Applies the raw converter's develop settings (clear, defaults, previous,
// a named preset) to the selection: links give way to their targets (a
// target not known yet makes the paste start again once it is), the items
// the converter handles are taken, their files are made available, and
// once the last is there the settings are applied to them all at once.
// One paste runs at a time in the program.
//
//===----------------------------------------------------------------------===//
#include "application/content/DevelopSettingsPaste.h"

#include <boost/make_shared.hpp>

#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/PaneSelectionCommands.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/BrowserServices.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/nodes/Infoset.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CoreSettings.h"
#include "core/services/Operator.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

constexpr int32_t kHasRawSettings = 0x200000;

struct PasteProgress {
  /// The services of the pane that pasted, from its host.
  const ApplicationServices* services = nullptr;
  int32_t pending = 0;
  KelvraCore::NodeList nodes;
  bool finished = false;
};

DevelopSettingsRequest& LastRequest() {
  static DevelopSettingsRequest request;
  return request;
}

boost::shared_ptr<PasteProgress>& Progress() {
  static boost::shared_ptr<PasteProgress> progress;
  return progress;
}

// The pane that asked last, while its paste waits for a link's target.
BrowserPane*& WaitingPane() {
  static BrowserPane* pane = nullptr;
  return pane;
}

void Finish(const boost::shared_ptr<PasteProgress>& progress) {
  if (progress->finished)
    return;
  progress->finished = true;
  if (Progress() == progress)
    Progress().reset();
  if (progress->nodes.empty())
    return;
  KelvraCore::NodeList deletions;
  if (DevelopSettingsServices* settings = progress->services->DevelopSettings())
    settings->ApplyDevelopSettings(progress->nodes, LastRequest(), deletions);
  if (!deletions.empty())
    StartOperator(progress->services->Operators(),
                  KelvraCore::KelvraNode::MoveToTrash(deletions, KelvraCore::CallbackRef(), 1,
                                                      false, CString()),
                  nullptr);
  progress->services->Browser().RefreshGloamPresetMenus();
}

void OnFilesAvailable(int32_t, int32_t, const KelvraCore::NoticeRef& notice,
                      const KelvraCore::UserDataRef& data) {
  auto progress = boost::static_pointer_cast<PasteProgress>(data);
  const auto* op = dynamic_cast<const KelvraCore::OperatorMessageData*>(notice.get());
  if (!progress || op == nullptr || op->GetProcessingStatus() != KelvraCore::kProcessingCompleted)
    return;
  if (--progress->pending <= 0)
    Finish(progress);
}

void OnLinkTargetKnown(int32_t, int32_t, const KelvraCore::NoticeRef&, const KelvraCore::UserDataRef&) {
  BrowserPane* pane = WaitingPane();
  WaitingPane() = nullptr;
  if (pane != nullptr)
    PasteDevelopSettings(*pane, LastRequest());
}

bool Takes(const BrowserNodeRef& node) {
  uint32_t type = 0;
  node->GetRawSupportType(&type, KelvraCore::CallbackRef());
  if (type == 1 || type == 4)
    return true;
  if (node->TestDescriptor(kHasRawSettings, KelvraCore::CallbackRef()) == 1)
    return true;
  return (type == 2 && KelvraCore::GetFirstNonRawHandling() != 0) ||
         (type == 3 && KelvraCore::GetSecondNonRawHandling() != 0);
}

} // namespace


bool IsDevelopSettingsPasteRunning() { return Progress() != nullptr; }

void ForgetPaneForDevelopSettings(BrowserPane& pane) {
  if (WaitingPane() == &pane)
    WaitingPane() = nullptr;
}

bool PasteDevelopSettings(BrowserPane& pane, const DevelopSettingsRequest& request) {
  if (Progress() != nullptr || !pane.SelectionCommands().CanApplyDevelopSettings())
    return false;
  LastRequest() = request;
  KelvraCore::NodeList taken;
  for (BrowserNodeRef node : pane.GetSelectedNodes(true)) {
    if (!node)
      continue;
    if (node->IsLink()) {
      BrowserNodeRef target;
      if (!node->GetLinkTarget(&target, KelvraCore::CallbackRef(), 0)) {
        // Asked again once the target is known.
        WaitingPane() = &pane;
        node->GetLinkTarget(nullptr, KelvraCore::MakeCallback(&OnLinkTargetKnown, nullptr), 0);
        return false;
      }
      if (!target)
        continue;
      node = target;
    }
    node->RequestInfoset(KelvraCore::kGloamInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
    if (Takes(node))
      taken.push_back(node);
  }
  auto progress = boost::make_shared<PasteProgress>();
  progress->services = &pane.GetHost().GetServices();
  progress->pending = static_cast<int32_t>(taken.size());
  progress->nodes = taken;
  Progress() = progress;
  const KelvraCore::CallbackRef done = KelvraCore::MakeCallback(&OnFilesAvailable, progress);
  for (const BrowserNodeRef& node : taken) {
    const KelvraCore::OperatorRef op = KelvraCore::KelvraNode::AcquirePhysicalFiles(
        KelvraCore::NodeList{node}, done, 0, false, CString(), false);
    if (!op || !StartOperator(progress->services->Operators(), op, nullptr))
      --progress->pending;
  }
  if (progress->pending <= 0)
    Finish(progress);
  return true;
}

} // namespace KelvraUI
