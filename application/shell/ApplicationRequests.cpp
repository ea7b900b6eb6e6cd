//===- application/shell/ApplicationRequests.cpp - Requests to the application ===//
#include "application/shell/ApplicationRequests.h"

#include <strings.h>

#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "core/cache/KelvraNode.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CTask.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

constexpr signed char kRequestPriority = 1;

template <typename F, typename... A> void Do(F f, A&&... args) {
  if (f != nullptr)
    f(std::forward<A>(args)...);
}

CString TargetPath() {
  CString path;
  if (PPreferences* prefs = GetPreferences())
    prefs->GetString(CString("target"), path);
  return path;
}

/// The node's path as the browser opens it.
CString PathOfNode(const KelvraCore::KelvraNodeRef& node);

} // namespace

ApplicationRequests::~ApplicationRequests() = default;

void ApplicationRequests::RecordSender(const CString& sender) const {
  if (sender.NotEmpty())
    fApp.Documents().Scripts().RecordSender(sender);
}

ShellDocument* ApplicationRequests::Prepared(ShellDocument* document) const {
  if (document == nullptr || !fApp.Documents().Browser().HasAdapter(document))
    return nullptr;
  return document;
}

void ApplicationRequests::Arm(ShellDocument* document, PaneAction action, const PaneParameters& p) const {
  fApp.Documents().Browser().ArmPaneAction(document, action, p);
}

void ApplicationRequests::Defer(Slot slot, const Tarvo::CMessage& msg) {
  fPendingMessages[slot].reset(msg.Clone()); // a newer request of the kind replaces the older
}

ShellDocument* ApplicationRequests::GetRequestDocument(const KelvraCore::KelvraNodeRef& node) {
  if (fRequestWindowRule == 1) {
    if (fOriginDocument != nullptr)
      return fOriginDocument;
    if (fApp.CountBrowserDocuments() != 0)
      return fApp.GetBrowserDocument(0);
    return fApp.NewBrowserDocument(TargetPath(), true);
  }
  const CString tag(kRequestWindowTag);
  for (size_t i = 0; i < fApp.CountBrowserDocuments(); ++i) {
    ShellDocument* document = fApp.GetBrowserDocument(i);
    if (fApp.Documents().Browser().RequestTag(document) == tag)
      return document;
  }
  CString path;
  if (node) {
    path = PathOfNode(node);
  } else if (fOriginDocument != nullptr) {
    path = fApp.Documents().Browser().PathOf(fOriginDocument);
  } else if (fApp.CountBrowserDocuments() != 0) {
    path = fApp.Documents().Browser().PathOf(fApp.GetBrowserDocument(0));
  } else {
    path = TargetPath();
  }
  ShellDocument* document = fApp.NewBrowserDocument(path, true);
  if (document != nullptr) {
    fApp.Documents().Browser().SetRequestTag(document, tag);
    fApp.Documents().Browser().UpdateWindowTitle(document);
  }
  return document;
}

bool ApplicationRequests::EndPresentations(bool flag) {
  if (fFullscreenDocument == nullptr)
    return false;
  if (fFullscreenIsShow) {
    if (!fApp.Documents().Presentations().SlideshowRunning(fFullscreenDocument))
      return false;
    fApp.Documents().Presentations().StopSlideshow(fFullscreenDocument, flag);
    return true;
  }
  fApp.Documents().Presentations().CloseReview(fFullscreenDocument, flag);
  return true;
}

void ApplicationRequests::StartSlideshow(ShellDocument* document, uint8_t a, uint8_t b, uint8_t c, uint8_t d,
                                         bool start) {
  if (FullscreenIsSlideshow() &&
      fApp.Documents().Presentations().SlideshowRunning(fFullscreenDocument))
    fApp.Documents().Presentations().StopSlideshow(fFullscreenDocument, true);
  ShellDocument* show = fApp.Documents().Presentations().NewSlideshow(document, {a, b, c, d}, start);
  if (show == nullptr)
    return;
  fFullscreenDocument = show;
  fFullscreenIsShow = true;
  BringDocumentToFront(show, true);
}

void ApplicationRequests::StartReviewMode(ShellDocument* document, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  if (Tarvo::CTaskStack* tasks = fApp.GetTaskStack())
    tasks->Do(nullptr); // the current task ends
  if (fFullscreenDocument != nullptr && !fFullscreenIsShow) {
    // The new review replaces the old: its window's going resumes no
    // Preview panel.
    PApplication::SetPreviewPanelsMayResume(false);
    fApp.Documents().Presentations().CloseReview(fFullscreenDocument, true);
  }
  ShellDocument* review = fApp.Documents().Presentations().NewReview(document, {a, b, c, d});
  if (review == nullptr)
    return;
  fFullscreenDocument = review;
  fFullscreenIsShow = false;
  BringDocumentToFront(review, true);
}

void ApplicationRequests::ShowSlideshowOptions(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  fSlideshowOptions = {a, b, c, d};
  if (fFullscreenDocument != nullptr) {
    fSlideshowOptionsPending = true;
    return;
  }
  fApp.Documents().Presentations().RunSlideshowOptions();
}

void ApplicationRequests::BringDocumentToFront(ShellDocument* document, bool activate) {
  fApp.Documents().Browser().BringToFront(document, activate);
}

void ApplicationRequests::UnregisterFullscreen(ShellDocument* document) {
  if (document == nullptr || document != fFullscreenDocument)
    return;
  fFullscreenDocument = nullptr;
  if (fOriginDocument != nullptr) {
    fApp.Documents().Browser().RestoreFloatingGroup(fOriginDocument);
    fOriginDocument = nullptr;
  }
}

void ApplicationRequests::ForgetDocument(ShellDocument* document) {
  if (fOriginDocument == document)
    fOriginDocument = nullptr;
}

void ApplicationRequests::HandleBroadcast(const Tarvo::CBroadcast& b, Tarvo::CBroadcaster*) {
  if (b.ID() != kNote_FullscreenClosed.ID())
    return;
  if (fSlideshowOptionsPending) {
    fApp.MakeFrontProcess(false);
    fSlideshowOptionsPending = false;
    ShowSlideshowOptions(0, 0, 1, 0);
    return;
  }
  for (auto& slot : fPendingMessages) {
    if (!slot)
      continue;
    const std::unique_ptr<Tarvo::CMessage> request = std::move(slot);
    Tarvo::CMessageEvent::Post(*request, &fApp, Tarvo::CMessageEvent::kRouteTarget, kRequestPriority);
    return; // one per closing
  }
}

// Dispatch -----------------------------------------------------------------------------------

bool ApplicationRequests::Handle(const Tarvo::CMessage& msg) {
  if (const auto* m = dynamic_cast<const DeleteDialogMessage*>(&msg)) {
    fApp.Documents().OperationWindows().DeleteDialog(m->dialog, m->window);
    return true;
  }
  if (const auto* m = dynamic_cast<const DeleteBackgroundOpThreadMessage*>(&msg)) {
    fApp.Documents().OperationWindows().DeleteBackgroundThread(m->thread);
    return true;
  }
  // The browser's opening of nodes without a window goes on here.
  if (fApp.Documents().Browser().ContinueOpen(msg))
    return true;
  if (const auto* m = dynamic_cast<const RevealInKelvraMessage*>(&msg)) {
    EndPresentations(true);
    if (ShellDocument* doc = Prepared(GetRequestDocument(m->node))) {
      fApp.Documents().Browser().SetShowHidden(doc, m->showHidden != 0);
      fApp.Documents().Browser().ClearFilter(doc);
      if (m->nodes.empty()) {
        if (m->node)
          fApp.Documents().Browser().NavigateTo(doc, m->node);
        BringDocumentToFront(doc, true);
      } else {
        fApp.Documents().Browser().UpdatePane(doc);
        fApp.Documents().Browser().ReapplySelection(doc);
        fApp.Documents().Browser().Reveal(doc, m->nodes, true);
      }
      RecordSender(m->sender);
    }
    return true;
  }
  // A presentation waits while another one ends; then it runs in the node's
  // window, with hidden items as asked and no filter.
  const auto present = [&](Slot slot, const KelvraCore::KelvraNodeRef& node, uint8_t showHidden,
                           const CString& sender, const auto& body) {
    if (!node)
      return true;
    if (EndPresentations(false)) {
      Defer(slot, msg);
      return true;
    }
    if (ShellDocument* doc = Prepared(GetRequestDocument(node))) {
      fApp.Documents().Browser().SetShowHidden(doc, showHidden != 0);
      fApp.Documents().Browser().ClearFilter(doc);
      body(doc);
      RecordSender(sender);
    }
    return true;
  };
  // The pane takes the action once the revealed nodes are selected in it.
  const auto armAndReveal = [&](ShellDocument* doc, PaneAction action, const PaneParameters& parameters,
                                const KelvraCore::NodeList& nodes, bool flag) {
    fApp.Documents().Browser().UpdatePane(doc);
    Arm(doc, action, parameters);
    fApp.Documents().Browser().ReapplySelection(doc);
    fApp.Documents().Browser().Reveal(doc, nodes, flag);
  };
  if (const auto* m = dynamic_cast<const LaunchFullscreenPreviewMessage*>(&msg)) {
    return present(kPreviewNode, m->node, m->showHidden, m->sender, [&](ShellDocument* doc) {
      armAndReveal(doc, PaneAction::kFullscreenPreview, {1, 1, m->previewFlagB, 0, m->previewFlagA},
                   KelvraCore::NodeList{m->node}, true);
    });
  }
  if (const auto* m = dynamic_cast<const LaunchFullscreenPreviewNodesMessage*>(&msg)) {
    if (m->nodes.empty())
      return true;
    return present(kPreviewNodes, m->nodes.front(), m->showHidden, m->sender, [&](ShellDocument* doc) {
      armAndReveal(doc, PaneAction::kFullscreenPreview, {1, 1, m->previewFlagB, 0, m->previewFlagA}, m->nodes,
                   false);
    });
  }
  if (const auto* m = dynamic_cast<const SlideshowMessage*>(&msg)) {
    return present(kSlideshow, m->node, m->showHidden, m->sender, [&](ShellDocument* doc) {
      if (!m->nodes.empty()) {
        armAndReveal(doc, m->withOptions ? PaneAction::kSlideshowOptions : PaneAction::kSlideshow, {1, 1, 1, 0, 0},
                     m->nodes, m->withOptions != 0);
        return;
      }
      fApp.Documents().Browser().NavigateTo(doc, m->node);
      if (m->withOptions) {
        BringDocumentToFront(doc, true);
        ShowSlideshowOptions(1, 1, 1, 0);
      } else {
        StartSlideshow(doc, 1, 1, 1, 0, true);
      }
    });
  }
  if (const auto* m = dynamic_cast<const ReviewModeMessage*>(&msg)) {
    return present(kReview, m->node, m->showHidden, m->sender, [&](ShellDocument* doc) {
      if (!m->nodes.empty()) {
        armAndReveal(doc, PaneAction::kReview, {1, 1, 1, 0, 0}, m->nodes, false);
        return;
      }
      fApp.Documents().Browser().NavigateTo(doc, m->node);
      StartReviewMode(doc, 1, 1, 1, 0);
    });
  }
  if (const auto* m = dynamic_cast<const ResolveLinkMessage*>(&msg)) {
    if (m->node)
      fApp.Documents().Commands().ResolveLink(m->node, m->argument);
    return true;
  }
  if (const auto* m = dynamic_cast<const OpenNodeMessage*>(&msg)) {
    if (m->node) {
      EndPresentations(true);
      fApp.Documents().Browser().OpenNodes(fApp.Services(), &fApp, KelvraCore::NodeList{m->node}, true);
    }
    return true;
  }
  if (const auto* m = dynamic_cast<const OpenNodeListMessage*>(&msg)) {
    if (!m->nodes.empty()) {
      EndPresentations(true);
      fApp.Documents().Browser().OpenNodes(fApp.Services(), &fApp, m->nodes, false);
    }
    return true;
  }
  const auto jump = [&](const KelvraCore::KelvraNodeRef& node, const KelvraCore::NodeList& nodes, const CString& sender,
                        const char* workspace) {
    EndPresentations(true);
    ShellDocument* doc = Prepared(GetRequestDocument(node));
    if (doc == nullptr)
      return;
    fApp.Documents().Browser().ApplyWorkspace(doc, CString(workspace));
    if (nodes.empty()) {
      if (node)
        fApp.Documents().Browser().NavigateTo(doc, node);
      BringDocumentToFront(doc, false);
    } else {
      fApp.Documents().Browser().UpdatePane(doc);
      fApp.Documents().Browser().ReapplySelection(doc);
      fApp.Documents().Browser().Reveal(doc, nodes, true);
    }
    RecordSender(sender);
  };
  if (const auto* m = dynamic_cast<const JumpToMetadataMessage*>(&msg)) {
    jump(m->node, m->nodes, m->sender, "$$$/Kelvra/Workspace/Metadata=Metadata");
    return true;
  }
  if (const auto* m = dynamic_cast<const JumpToKeywordsMessage*>(&msg)) {
    jump(m->node, m->nodes, m->sender, "$$$/Kelvra/Workspace/Keywords=Keywords");
    return true;
  }
  if (const auto* m = dynamic_cast<const AdvancedSearchMessage*>(&msg)) {
    EndPresentations(true);
    if (ShellDocument* doc = Prepared(GetRequestDocument(m->node))) {
      fApp.Documents().Browser().SetShowHidden(doc, m->showHidden != 0);
      fApp.Documents().Browser().ClearFilter(doc);
      if (m->nodes.empty()) {
        if (m->node)
          fApp.Documents().Browser().NavigateTo(doc, m->node);
        BringDocumentToFront(doc, true);
        fApp.Documents().Browser().OpenFindDialog(doc);
      } else {
        fApp.Documents().Browser().UpdatePane(doc);
        Arm(doc, PaneAction::kFindDialog, {1, 0, 0, 0, 0});
        fApp.Documents().Browser().ReapplySelection(doc);
        fApp.Documents().Browser().Reveal(doc, m->nodes, true);
      }
      RecordSender(m->sender);
    }
    return true;
  }
  if (const auto* m = dynamic_cast<const FileInfoMessage*>(&msg)) {
    if (m->nodes.empty())
      return true;
    EndPresentations(true);
    if (ShellDocument* doc = Prepared(GetRequestDocument(m->nodes.front()))) {
      fApp.Documents().Browser().UpdatePane(doc);
      Arm(doc, PaneAction::kFileInfo, {1, 0, 0, 0, 0});
      fApp.Documents().Browser().ReapplySelection(doc);
      fApp.Documents().Browser().Reveal(doc, m->nodes, true);
      RecordSender(m->sender);
    }
    return true;
  }
  const auto publish = [&](const KelvraCore::NodeList& nodes, const CString& sender, const CString* service) {
    if (nodes.empty())
      return;
    EndPresentations(true);
    ShellDocument* doc = GetRequestDocument(nodes.front());
    if (doc == nullptr)
      return;
    fApp.Documents().Browser().ApplyWorkspace(doc, CString("$$$/Kelvra/Workspace/Essentials=Essentials"));
    fApp.Documents().Browser().ShowPublishPanel(doc);
    if (Prepared(doc) != nullptr) {
      fApp.Documents().Browser().UpdatePane(doc);
      fApp.Documents().Browser().ReapplySelection(doc);
    }
    if (service != nullptr) {
      const bool named = service->NotEmpty();
      if (named)
        fApp.Documents().Browser().SetPublishService(doc, *service);
      Arm(doc, PaneAction::kPublish, {static_cast<uint8_t>(named ? 1 : 0), 0, 0, 0, 0});
    }
    fApp.Documents().Browser().Reveal(doc, nodes, true);
    RecordSender(sender);
  };
  if (const auto* m = dynamic_cast<const JumpToPublishMessage*>(&msg)) {
    publish(m->nodes, m->sender, nullptr);
    return true;
  }
  if (const auto* m = dynamic_cast<const PublishMessage*>(&msg)) {
    publish(m->nodes, m->sender, &m->serviceName);
    return true;
  }
  if (const auto* m = dynamic_cast<const ExecuteMenuCommandMessage*>(&msg)) {
    if (m->nodes.empty() || m->command.IsEmpty())
      return true;
    EndPresentations(true);
    if (ShellDocument* doc = Prepared(GetRequestDocument(m->nodes.front()))) {
      fApp.Documents().Browser().SetShowHidden(doc, m->showHidden != 0);
      fApp.Documents().Browser().ClearFilter(doc);
      // The menu command runs on the revealed, unselected nodes.
      fApp.Documents().Browser().UpdatePane(doc);
      fApp.Documents().Browser().ReapplySelection(doc);
      fApp.Documents().Browser().Reveal(doc, m->nodes, false);
      fApp.Documents().Browser().ExecuteMenuCommand(doc, m->command);
      RecordSender(m->sender);
    }
    return true;
  }
  if (const auto* m = dynamic_cast<const StartSlideshowMessage*>(&msg)) {
    fOriginDocument = fApp.Documents().Browser().CurrentDocument();
    ShellDocument* doc = fOriginDocument;
    if (doc != nullptr)
      fApp.Documents().Browser().LeaveFloatingGroup(doc);
    else
      doc = GetRequestDocument(KelvraCore::KelvraNodeRef());
    if (doc != nullptr)
      StartSlideshow(doc, m->flags[0], m->flags[1], m->flags[2], 0, true);
    return true;
  }
  return false;
}

namespace {

CString PathOfNode(const KelvraCore::KelvraNodeRef& node) {
  return node ? node->GetURI() : CString();
}

} // namespace

} // namespace KelvraUI
