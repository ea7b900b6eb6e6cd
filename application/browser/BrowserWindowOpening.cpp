//===- application/browser/BrowserWindowOpening.cpp - Opening nodes -------===//
//
// Double-click, Return, Open, Open With, new windows and the raw converter
// all end here. One folder is navigated into; anything else becomes an
// open request (HandleOpenRequest.h) whose entries each move through a
// small state machine as the core answers: a link waits for its target, a
// file for its raw capabilities and, when it lives elsewhere, for its
// physical file; then its path is taken, it goes to the raw converter or
// the image editor, or a folder opens in a new window. When the last entry
// is done the collected paths open, one call per application.
//
// Opening also runs without a window: the application opens the nodes
// other programs send it (its open messages) with itself as the request's
// owner; its open messages then bring the nodes back here. Without a
// window nothing is navigated, nobody is asked first and no path runs a
// document's script event.
//
// Main thread only: the request's callback brings every core notice here
// as a window (or application) message.
//
//===----------------------------------------------------------------------===//
#include "application/browser/BrowserWindow.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "application/browser/BrowserDocument.h"
#include "application/browser/MessagingTargets.h"
#include "application/browser/HandleOpenRequest.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/BrowserServices.h"
#include "application/shell/DialogServices.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/ShellServices.h"
#include "application/shell/SynchronizedWindows.h"
#include "common/ZFileSpec.h"
#include "core/nodes/Infoset.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/Operator.h"
#include "core/services/CoreSettings.h"
#include "core/services/FileOpeners.h"
#include "formats/handlers/GloamFormat.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/views/CCursor.h"
#include "platform/app/PlatLaunch.h"

namespace KelvraUI {
namespace {

using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using Tarvo::CString;
using Request = HandleOpenRequest;

constexpr int32_t kOpenHasCrop = 0x100000;
constexpr int32_t kOpenHasRawSettings = 0x200000;
// Tests answer in three states. Keeping "not yet" apart from "no" lets an entry wait for the core
// instead of being given up too early.
constexpr uint8_t kOpenNo = 0;
constexpr uint8_t kOpenYes = 1;
constexpr uint8_t kOpenNotYet = 2;
constexpr KelvraCore::InfosetRequestPriority kOpenLinkPriority = KelvraCore::kPriorityNormal;
constexpr KelvraCore::InfosetRequestLevel kOpenLinkLevel = KelvraCore::kLevelUnlimited;
/// More files than this ask before they open.
constexpr size_t kOpenManyFiles = 9;

// A null operator is ignored, so callers can pass on what a factory returned without testing it.
// Without a window, the operator runs through the unset services.
void Start(const KelvraCore::OperatorRef& op, BrowserWindow* window) {
  if (!op)
    return;
  StartOperator((window != nullptr ? window->GetServices() : UnsetServices()).Operators(), op,
                window);
}

BrowserDocument* DocumentOf(BrowserWindow* window) {
  return window != nullptr ? window->GetDocument() : nullptr;
}

CString PathOf(const KelvraNodeRef& node) {
  // The unique_ptr takes over the returned entry and frees it on either path. Only when the node
  // has no volume entry is the path built from its file specification.
  if (std::unique_ptr<Tarvo::CVolEntry> entry{node->GetVolEntry()})
    return entry->Path();
  CString path;
  node->GetFileSpec().GetFullPath(path, true, true, true);
  return path;
}

bool IsAmongOpeners(const KelvraNodeRef& node, KelvraCore::Opener* application) {
  // Compared by application rather than by pointer, since one application may be described by
  // separate Opener objects. The application must not be null, which the caller checks.
  for (KelvraCore::Opener* opener : node->GetOpeners())
    if (opener != nullptr && KelvraCore::Opener::IsSameApplication(*opener, *application))
      return true;
  return false;
}

bool IsIn(const KelvraCore::NodeList& list, const KelvraNodeRef& node) {
  return std::find(list.begin(), list.end(), node) != list.end();
}

/// Whether a raw-capable node goes to the raw converter rather than to
/// its application.
bool GoesToRawConverter(const KelvraNodeRef& node, int32_t kind) {
  node->RequestInfoset(KelvraCore::kGloamInfoset, kOpenLinkPriority, kOpenLinkLevel);
  uint32_t type = 0;
  node->GetRawSupportType(&type, KelvraCore::CallbackRef());
  // Types 1 and 4 go to the converter whatever the settings say. The type starts at 0, so a call
  // that fills nothing in goes on to the tests below.
  if (type == 1 || type == 4)
    return true;
  if (node->TestDescriptor(kOpenHasRawSettings, KelvraCore::CallbackRef()) == kOpenYes ||
      node->TestDescriptor(kOpenHasCrop, KelvraCore::CallbackRef()) == kOpenYes)
    return true;
  // An explicit request for the converter takes any type but 0, without looking at the handling
  // preferences that follow.
  if (kind == Request::kOpenInRawConverter && type != 0)
    return true;
  if (type != 2 && type != 3)
    return false;
  Velmira::NonRawHandlingOption jpeg{}, tiff{};
  Velmira::GloamFormat::GetNonRawHandling(&jpeg, &tiff);
  // Only types 2 and 3 get this far: 2 follows the JPEG option and 3 the TIFF option. Type 2 with
  // a JPEG option of 2 goes to the converter; type 3 with a TIFF option of 1 goes to its
  // application.
  return static_cast<int32_t>(type == 2 ? jpeg : tiff) == 2;
}

void StoreLabelNames(PPreferences& prefs) {
  CString stored;
  // Label1 stands for the whole set: if it is stored, none of the five is written, so names
  // already saved are kept. Otherwise Label1 to Label5 are written and saved together.
  if (prefs.GetString(CString("Label1"), stored))
    return;
  for (int n = 1; n <= 5; ++n)
    prefs.SetString(CString::FromUTF8("Label" + std::to_string(n)), prefs.GetLabelName(n));
  prefs.Synchronize();
}

/// A window's own requests ask its services; one without a window was
/// handed the application's.
const ApplicationServices& RequestServices(BrowserWindow* window, const Request& request) {
  return request.services != nullptr ? *request.services
         : window != nullptr         ? window->GetServices()
                                     : UnsetServices();
}

/// The request's end, once every entry is done.
void EndRequest(BrowserWindow* window, Request& request) {
  if (request.ended)
    return;
  // Set before any work starts, so that a late notice, or one arriving while the converter session
  // runs, cannot open the same files twice.
  request.ended = true;
  const ApplicationServices& services = RequestServices(window, request);
  if (request.kind == Request::kOpen && request.directToEditor && !request.imageEditorList.empty())
    WindowCommands(services).SendNodesToImageEditor(request.imageEditorList);
  if (!request.paths.empty()) {
    // Open With hands all paths to the chosen application in one call; the other kinds leave it to
    // OpenPaths to find the applications.
    if (request.kind == Request::kOpenWith && request.application != nullptr)
      request.application->OpenDocuments(request.paths);
    else
      OpenPaths(services, DocumentOf(window), request.paths, request.activate);
  }
  if (request.hide)
    HideApplication();
  // Only a window's requests take the raw converter.
  if (window != nullptr &&
      (request.kind == Request::kOpen || request.kind == Request::kOpenInRawConverter) &&
      request.rawInConverter && !request.directToEditor && !request.rawList.empty()) {
    Tarvo::CWaitCursor::SetCursor(0);
    // The label names are stored before the session starts, so they are in the preferences while
    // it runs.
    if (PPreferences* prefs = GetPreferences())
      StoreLabelNames(*prefs);
    // Filled by the session with the nodes it wants removed. They go to the trash only after it
    // has returned, and an empty list starts no operator.
    KelvraCore::NodeList deletions;
    window->WindowCommands().RunRawConverterSession(*window, request.rawList, request.openTarget,
                                                    deletions);
    if (!deletions.empty())
      Start(KelvraNode::MoveToTrash(deletions, KelvraCore::CallbackRef(), 0, false, CString()), window);
    services.Browser().RefreshGloamPresetMenus();
  }
}

void LoadFileTypeAssociationsOnce(const ApplicationServices& services) {
  static bool loaded = false;
  if (loaded)
    return;
  // Set before the call, so that a nested open does not load the associations again. A plain
  // static is enough because all of this runs on the main thread.
  loaded = true;
  services.Dialogs().LoadFileAssociations();
}

} // namespace

// Entry points ---------------------------------------------------------------------------

bool BrowserWindow::OpenNodes(Tarvo::CMessenger* owner, const KelvraCore::NodeList& nodes,
                              bool hideApplication, bool allowRawConverter,
                              const KelvraNodeRef& source, bool activate) {
  return OpenNodes(GetServices(), this, owner, nodes, hideApplication, allowRawConverter, source,
                   activate);
}

bool BrowserWindow::OpenNodes(const ApplicationServices& services, BrowserWindow* window,
                              Tarvo::CMessenger* owner, const KelvraCore::NodeList& nodes,
                              bool hideApplication, bool allowRawConverter,
                              const KelvraNodeRef& /*source*/, bool activate) {
  if (nodes.empty())
    return true;
  LoadFileTypeAssociationsOnce(services);
  // A single folder needs no request at all. Without a window there is no document to navigate,
  // and the call still reports true.
  if (nodes.size() == 1 && nodes.front() && nodes.front()->IsContainer()) {
    if (BrowserDocument* document = DocumentOf(window))
      document->NavigateToNode(nodes.front());
    return true;
  }
  // Folders, null nodes and items that cannot be opened do not count towards the question. Twelve
  // nodes with three folders and nine openable files open unasked; a tenth file brings up the
  // alert.
  size_t files = 0;
  for (const KelvraNodeRef& node : nodes)
    if (node && !node->IsContainer() && node->TestCapability(KelvraCore::kItemCanOpen, KelvraCore::CallbackRef()) == kOpenYes)
      ++files;
  if (window != nullptr && files > kOpenManyFiles) {
    AlertRequest ask;
    ask.owner = window;
    ask.message = CString("$$$/Kelvra/AlertText/OpenManyFiles=Are you sure you want to open ^0 files?");
    // The text is localised first, because the ^0 to be replaced has to be the one in the
    // translated string.
    ask.message.ConvertZString();
    ask.message.ReplaceHatParam(0, CString::FromUTF8(std::to_string(files)));
    ask.style = 2;
    ask.key = "DNSAOpenManyFiles";
    // Declining counts as handled, so the result is true here too and the caller has nothing left
    // to do.
    if (!ShowDontShowAgainAlert(ask))
      return true;
  }
  auto request = boost::make_shared<Request>(owner, nodes, hideApplication);
  // Only the address is kept. Entries may finish long after this call returns, so the services
  // must outlive the request.
  request->services = &services;
  request->activate = activate;
  if ((nodes.size() > 1 || !nodes.front() || !nodes.front()->IsContainer()) &&
      KelvraCore::GetGloamFormat() != nullptr && allowRawConverter)
    if (PPreferences* prefs = GetPreferences())
      request->rawInConverter = prefs->GetShowGloamInterface();
  // Shift is read once, now, and remembered in the request, since an entry may finish long after
  // the key was released.
  if (Tarvo::CKeyboard::Modifiers(false).Shift())
    request->directToEditor = true;
  KelvraCore::CallbackRef callback = GetOpenRequestCallback(request);
  // The loop below works on a copy of the nodes, because handling an entry may replace its node
  // with a link's target.
  const KelvraCore::NodeList entries = [&] {
    KelvraCore::NodeList out;
    for (const Request::Entry& entry : request->entries)
      out.push_back(entry.node);
    return out;
  }();
  for (const KelvraNodeRef& node : entries)
    HandleOpen(window, node, request, callback);
  return true;
}

void BrowserWindow::OpenInRawConverter(const KelvraCore::NodeList& nodes) {
  OpenTarget target;
  target.editorMissing = !IsTessalineInstalled();
  auto request = boost::make_shared<Request>(this, nodes, target);
  // Set without asking the preference, as the user chose the converter directly. EndRequest starts
  // the session only when this flag is set.
  request->rawInConverter = true;
  KelvraCore::CallbackRef callback = GetOpenRequestCallback(request);
  // Copied because an entry can change, or finish and end the request, while the loop is still
  // running.
  const Request::Entries entries = request->entries;
  for (const Request::Entry& entry : entries)
    if (entry.node)
      ProcessOpenEntry(entry.node, request, callback);
}

void BrowserWindow::OpenWithApplication(const KelvraCore::NodeList& nodes,
                                        KelvraCore::Opener* application) {
  auto request = boost::make_shared<Request>(this, nodes, application);
  KelvraCore::CallbackRef callback = GetOpenRequestCallback(request);
  const Request::Entries entries = request->entries;
  for (const Request::Entry& entry : entries)
    ProcessOpenEntry(entry.node, request, callback);
}

void BrowserWindow::OpenInNewWindows(const KelvraCore::NodeList& nodes) {
  // Here the whole list counts, folders included, because each node may need a window of its own.
  // Nine open unasked, ten do not.
  if (nodes.size() > kOpenManyFiles) {
    AlertRequest ask;
    ask.owner = this;
    ask.message = CString("$$$/Kelvra/AlertText/OpenManyWindows=Are you sure you want to open ^0 "
                          "new windows?");
    ask.message.ConvertZString();
    ask.message.ReplaceHatParam(0, CString::FromUTF8(std::to_string(nodes.size())));
    ask.style = 2;
    ask.key = "DNSAOpenManyWindows";
    if (!ShowDontShowAgainAlert(ask))
      return;
  }
  auto request = boost::make_shared<Request>(this, nodes);
  KelvraCore::CallbackRef callback = GetOpenRequestCallback(request);
  const Request::Entries entries = request->entries;
  for (const Request::Entry& entry : entries)
    ProcessOpenEntry(entry.node, request, callback);
}

// The per-node step ----------------------------------------------------------------------

void BrowserWindow::ProcessOpenEntry(const KelvraNodeRef& given, const HandleOpenRequestRef& request,
                                     const KelvraCore::CallbackRef& callback) {
  HandleOpen(this, given, request, callback);
}

void BrowserWindow::HandleOpen(BrowserWindow* window, const KelvraNodeRef& given,
                               const HandleOpenRequestRef& request,
                               const KelvraCore::CallbackRef& callback) {
  // A notice for a node that is no longer listed, such as a link already replaced by its target,
  // is ignored.
  if (!request || request->FindEntry(given) == request->entries.end())
    return;
  BrowserDocument* const document = DocumentOf(window);
  // Items that live elsewhere are fetched first, in one operator.
  KelvraCore::NodeList remote;
  for (const Request::Entry& entry : request->entries)
    if (entry.node && entry.step < Request::kReady) {
      const uint8_t url = entry.node->TestCapability(KelvraCore::kItemCanGetFileUrl, KelvraCore::CallbackRef());
      // An address that is not known yet counts as a possible one, so the fetch is not held up.
      // Entries at kReady or later are left out, as are files already present.
      if ((url == kOpenYes || url == kOpenNotYet) && !entry.node->PhysicalFileExists())
        remote.push_back(entry.node);
    }
  // This operator has no callback, so it moves no entry on. An entry whose file is still missing
  // later waits for the operator started after its raw check.
  if (!remote.empty())
    Start(KelvraNode::AcquirePhysicalFiles(remote, KelvraCore::CallbackRef(), 0, false, CString(), false),
          window);

  const size_t index = static_cast<size_t>(request->FindEntry(given) - request->entries.begin());
  Request::Entry* entry = &request->entries[index];
  KelvraNodeRef node = given;
  bool followed = false;
  bool finished = false;
  // The blocks below test this copy one after another, so an entry whose answers are all in can
  // run from kNew to kDone in one call. A return leaves it at the step stored in the entry until
  // the next notice.
  int32_t step = entry->step;

  // A link is followed to its target; a target listed already is not
  // opened twice.
  auto follow = [&](const KelvraNodeRef& target) {
    // With a file and a link to it both selected, the link ends here and the file opens once,
    // through its own entry.
    if (request->FindEntry(target) != request->entries.end()) {
      entry->step = Request::kDone;
      finished = true;
      return false;
    }
    // Must happen while node is still the link; afterwards the variable means the target, and the
    // callback would stay on the link.
    node->RemoveInfosetCallback(callback);
    if (entry->link.IsEmpty())
      entry->link = node->GetFilePath(); // the first link, not followed
    node = target;
    // Later notices name the target, so the entry has to carry it for FindEntry to find it again.
    entry->node = target;
    followed = true;
    return true;
  };

  if (step == Request::kNew) {
    if (!node->IsLink()) {
      step = Request::kDeciding;
    } else {
      // Stored before the target is requested, so that a notice finds the entry waiting and not
      // new, and does not start the read again.
      entry->step = step = Request::kWaitingForLinkTarget;
      node->ReloadInfoset(KelvraCore::kLinkTargetInfoset);
      node->RequestInfoset(KelvraCore::kLinkTargetInfoset, kOpenLinkPriority, kOpenLinkLevel);
      KelvraNodeRef target;
      if (!node->GetLinkTarget(&target, callback, 0) || !target)
        return; // the callback brings it back
      step = follow(target) ? Request::kDeciding : Request::kDone;
    }
  } else if (step == Request::kWaitingForLinkTarget) {
    KelvraNodeRef target;
    // No callback is given this time, since the first visit has already passed one to the link.
    if (node->GetLinkTarget(&target, KelvraCore::CallbackRef(), 0) && target) {
      step = follow(target) ? Request::kDeciding : Request::kDone;
    } else {
      // Still being read: its arrival brings the entry back.
      const int32_t status = node->GetInfosetStatus(KelvraCore::kLinkTargetInfoset);
      // Any other status without a target means that the read has ended in vain. The entry is then
      // finished without opening anything, so that it does not hold up the rest of the request.
      if (status == KelvraCore::kStatusUnknown || status == KelvraCore::kStatusInProgress)
        return;
      entry->step = step = Request::kDone;
      finished = true;
    }
  }

  if (step == Request::kDeciding) {
    // The program was chosen for the link, so the target has to be one it can open; otherwise the
    // entry ends. Containers skip this test and are handled further down.
    if (followed && request->kind == Request::kOpenWith && request->application != nullptr &&
        !node->IsContainer() && !IsAmongOpeners(node, request->application)) {
      entry->step = step = Request::kDone;
      finished = true;
    } else if (request->kind == Request::kOpen && request->entries.size() == 1 && node->IsContainer()) {
      if (document != nullptr) {
        if (followed) {
          document->NavigateTo(node, false);
        } else if (node->IsCollectionFile()) {
          document->OpenPath(node->GetFilePath());
        } else {
          // The folder is added to the end of the current path, so the way back up is kept: a path
          // of A and B becomes A, B and C. A followed link lies elsewhere and is navigated to
          // directly instead.
          KelvraCore::NodeList path = document->GetPath();
          path.push_back(node);
          document->SetPath(path, false);
        }
      }
      entry->step = Request::kDoneByWindow;
      // This branch returns before the common end of the method, so it counts the entry as
      // finished and removes the callback itself.
      request->FinishOne();
      node->RemoveInfosetCallback(callback);
      return;
    } else if (request->kind == Request::kOpenInNewWindow || node->IsContainer()) {
      entry->step = step = Request::kDoneByWindow;
      finished = true;
    } else if (request->kind == Request::kOpenWith && request->application != nullptr) {
      // A chosen application is used as it is, so the raw capabilities are not looked at.
      entry->step = step = Request::kReady;
    } else {
      entry->step = step = Request::kWaitingForRawCapabilities;
    }
  }

  if (step == Request::kWaitingForRawCapabilities) {
    const uint8_t can = node->TestCapability(KelvraCore::kContentCanDoGloam, callback);
    const uint8_t possible = node->TestCapability(KelvraCore::kContentIsPossibleGloam, callback);
    // Waits only while the outcome is open. With can 2 and possible 1 the entry goes on, as one
    // yes is enough; with can 2 and possible 0 it waits; with can 0 and possible 2 it goes on as
    // an ordinary file.
    if (possible != kOpenYes && can == kOpenNotYet)
      return; // the item content brings it back
    // A file that is not raw has no place in an explicit converter request, so its entry ends
    // without a path and the other files carry on.
    if (can == kOpenNo && possible != kOpenYes && request->kind == Request::kOpenInRawConverter) {
      entry->step = step = Request::kDone;
      finished = true;
    } else {
      if (can == kOpenYes || possible == kOpenYes) {
        if (request->directToEditor) {
          request->imageEditorList.push_back(node);
          entry->step = step = Request::kDoneByWindow;
          finished = true;
        } else if ((request->rawInConverter || request->kind == Request::kOpenInRawConverter) &&
                   GoesToRawConverter(node, request->kind)) {
          // The entry is not finished yet: it still passes through kReady, where its place in this
          // list keeps it from being opened as a path too.
          request->rawList.push_back(node);
        }
      }
      if (!finished) {
        // Stored before the fetch starts, so that its notice takes the entry up at kReady and the
        // raw check is not repeated.
        entry->step = step = Request::kReady;
        if (!node->PhysicalFileExists()) {
          // Its path is taken once the operator has fetched the file.
          Start(KelvraNode::AcquirePhysicalFiles(KelvraCore::NodeList{node}, callback, 0, false,
                                                 CString(), false),
                window);
          return;
        }
      }
    }
  }

  if (step == Request::kReady && !finished) {
    bool taken = IsIn(request->rawList, node);
    if (request->kind == Request::kOpenWith && request->application != nullptr) {
      // A script that handles the event takes the file over, and its path is then not passed to
      // the application.
      if (RequestServices(window, *request).Documents().Scripts().ThumbnailEvent(node, document, "openWith",
                                                                          request->application->GetPath()))
        taken = true;
    }
    if (!taken && request->kind != Request::kOpenInRawConverter) {
      // Where a link lies decides whether the program it leads to may
      // start unasked.
      const bool foreignLink = !entry->link.IsEmpty() && plat::app::IsForeignProgram(entry->link.UTF8String());
      // If the link itself is a foreign program, its own path is opened and not the target's,
      // which leaves the system to judge it by where it lies. In other cases the target's path is
      // used.
      request->paths.push_back(foreignLink ? entry->link : PathOf(node));
    }
    entry->step = Request::kDone;
    finished = true;
  }

  if (finished) {
    // Reached once per entry, as finished is set only on the way into a final step. The count of
    // pending entries has to drop exactly once, or the request would end too early or not at all.
    request->FinishOne();
    node->RemoveInfosetCallback(callback);
    if ((request->kind == Request::kOpenInNewWindow || (request->kind == Request::kOpen && followed)) &&
        node->IsContainer()) {
      PApplication* app = RequestServices(window, *request).Application();
      // The window's document records the recent folder; without a window the application does so
      // itself. The new window is opened by the application in both cases.
      if (document != nullptr)
        document->RememberRecentFolder(KelvraCore::NodeList{node});
      else if (app != nullptr)
        app->AddRecentFolder(*node);
      if (app != nullptr)
        app->NewBrowserDocument(node->GetURI(), false);
    }
  }
  // Also reached by notices that finished nothing; the ended flag in EndRequest makes such repeats
  // harmless.
  if (request->pending == 0)
    EndRequest(window, *request);
}

// The file manager ------------------------------------------------------------------------

namespace {

/// Runs when the file is there: at once, or when the operator that
/// fetched it has succeeded.
void OnRevealFileReady(int32_t, int32_t, const KelvraCore::NoticeRef& notice,
                       const KelvraCore::UserDataRef& data) {
  auto info = boost::static_pointer_cast<BrowserWindow::HandleRevealInfo>(data);
  // Later notices for the same fetch stop here, so the file is revealed once.
  if (!info || info->done || !info->node)
    return;
  // Without a notice the file was there from the start. With one, only an operator that has both
  // succeeded and completed goes on; progress notices and failures leave done unset.
  if (notice) {
    const auto* op = dynamic_cast<const KelvraCore::OperatorMessageData*>(notice.get());
    if (op == nullptr || op->GetOperationStatus() != KelvraCore::kOperationSucceeded ||
        op->GetProcessingStatus() != KelvraCore::kProcessingCompleted)
      return;
  }
  info->done = true;
  ZFileSpec spec = info->node->GetFileSpec();
  CString path;
  // A result of 0 means the path could be built. An empty path is refused as well, so nothing is
  // handed to the Finder without a place to show.
  if (spec.GetFullPath(path, true, true, true) == 0 && path.NotEmpty())
    OpenWithFinder(spec, info->mode);
}

} // namespace

void BrowserWindow::OpenNode(const KelvraNodeRef& node, int32_t mode) {
  if (!node)
    return;
  // One clear yes is enough, a physical file or an address. An answer that is still outstanding
  // counts as no here, and the call returns without waiting.
  if (node->TestDescriptor(KelvraCore::kItemPhysicalFile, KelvraCore::CallbackRef()) != kOpenYes &&
      node->TestCapability(KelvraCore::kItemCanGetFileUrl, KelvraCore::CallbackRef()) != kOpenYes)
    return;
  auto info = boost::make_shared<HandleRevealInfo>();
  info->node = node;
  info->mode = mode;
  KelvraCore::CallbackRef callback = KelvraCore::MakeCallback(&OnRevealFileReady, info);
  // Both cases end in OnRevealFileReady: a missing file is fetched with the callback attached, and
  // a present one invokes it directly with an empty notice. The callback holds the shared info,
  // which keeps it alive until then.
  const bool there = node->PhysicalFileExists();
  if (!there)
    Start(KelvraNode::AcquirePhysicalFiles(KelvraCore::NodeList{node}, callback, 0, false, CString(),
                                           false),
          this);
  else
    callback->Invoke(0, 0, KelvraCore::NoticeRef());
}

} // namespace KelvraUI
