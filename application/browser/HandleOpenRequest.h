//===- application/browser/HandleOpenRequest.h - One user action's opening ===//
//
// Opening items from a browser window waits on the core: a link's target,
// an item's raw capabilities or a remote item's physical file may not be
// known yet. One action therefore makes one HandleOpenRequest, which lists
// the items and how far each has come; the window works through it item by
// item (BrowserWindow::ProcessOpenEntry) as the core answers.
//
// The core answers through the request's completion callback. It may call
// from any thread; the callback hands every notice to the main thread,
// where the completion rule decides whether the news concerns an entry
// and, when it does, posts a HandleOpenMessage that brings the node back
// to the owning window. The request itself is read and changed on the
// main thread only, so it takes no lock.
//
// Life: always held by boost::shared_ptr: by its maker while it starts the
// entries, by every completion callback still registered on a node or an
// operator and by every open message not yet delivered. A request never
// holds its callbacks strongly, so nothing keeps it alive in a cycle.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_HANDLEOPENREQUEST_H
#define APPLICATION_BROWSER_HANDLEOPENREQUEST_H

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/Callback.h"
#include "core/nodes/InfosetValue.h"
#include "framework/runtime/CMessage.h"
#include "framework/text/CString.h"

namespace KelvraCore {
class Opener;
}

namespace Tarvo {
class CMessenger;
}

namespace KelvraUI {

class ApplicationServices;

/// How the raw converter opens its list: kind, preset name, and whether
/// no image editor is installed to take its results.
struct OpenTarget {
  int32_t kind = 0;
  Tarvo::CString name;
  bool editorMissing = false;
};

class HandleOpenRequest {
public:
  enum Kind : int32_t { kOpen = 0, kOpenInRawConverter = 1, kOpenWith = 2, kOpenInNewWindow = 3 };
  /// How far an entry has come; 5 and 6 are final.
  enum Step : int32_t {
    kNew = 0,
    kWaitingForLinkTarget = 1,
    kDeciding = 2,
    kWaitingForRawCapabilities = 3,
    kReady = 4,
    kDoneByWindow = 5, ///< navigated, a new window, or the image-editor list
    kDone = 6,         ///< path taken, skipped or failed
  };
  struct Entry {
    KelvraCore::KelvraNodeRef node;
    int32_t step = kNew;
    /// The first link followed to node, if one was: a link from outside the
    /// application folders to a program is opened as the link itself, which
    /// asks first.
    Tarvo::CString link;
  };
  using Entries = std::vector<Entry>;

  // Construction: every non-null node whose "canOpen" answers yes at once
  // becomes an entry; one whose answer is not known yet is left out.
  /// Open (the open commands); hide: the application hides at the end.
  HandleOpenRequest(Tarvo::CMessenger* owner, const KelvraCore::NodeList& nodes, bool hide);
  /// Open in the raw converter with the target.
  HandleOpenRequest(Tarvo::CMessenger* owner, const KelvraCore::NodeList& nodes,
                    const OpenTarget& target);
  /// Open with the chosen application (not owned).
  HandleOpenRequest(Tarvo::CMessenger* owner, const KelvraCore::NodeList& nodes,
                    KelvraCore::Opener* application);
  /// Open in new windows.
  HandleOpenRequest(Tarvo::CMessenger* owner, const KelvraCore::NodeList& nodes);
  HandleOpenRequest(const HandleOpenRequest&) = delete;
  HandleOpenRequest& operator=(const HandleOpenRequest&) = delete;
  virtual ~HandleOpenRequest();

  /// The first entry whose node is this very node, or the end.
  Entries::iterator FindEntry(const KelvraCore::KelvraNodeRef& node);
  void AddEntry(const KelvraCore::KelvraNodeRef& node, int32_t step);

  /// Lowers the pending count by one, never below 0.
  void FinishOne();

  int32_t kind;
  Tarvo::CMessenger* owner;
  /// The services of the window (or the application) that asked; its
  /// end reaches the scripts, the dialogs and the window commands through
  /// them.
  const ApplicationServices* services = nullptr;
  int32_t pending = 0;
  Entries entries;
  bool rawInConverter = false;
  bool directToEditor = false;
  bool hide = false;
  bool activate = false;
  KelvraCore::Opener* application = nullptr;
  KelvraCore::NodeList imageEditorList;
  KelvraCore::NodeList rawList;
  OpenTarget openTarget;
  std::vector<Tarvo::CString> paths;
  /// Set once the request has done its end: nothing runs it twice.
  bool ended = false;
  /// The completion callback now registered for the request, held weakly
  /// so that later rounds register the same one and can remove it.
  boost::weak_ptr<KelvraCore::Callback> callback;

private:
  void AddOpenable(const KelvraCore::NodeList& nodes);
};

using HandleOpenRequestRef = boost::shared_ptr<HandleOpenRequest>;

/// Brings a node of a request back to the owning window on the main
/// thread. A copy keeps the request alive while it waits in the queue.
class HandleOpenMessage : public Tarvo::CMessage {
public:
  HandleOpenMessage(Tarvo::CMessenger* owner, Tarvo::CObjID id, const KelvraCore::KelvraNodeRef& node,
                    const HandleOpenRequestRef& request);
  HandleOpenMessage(const HandleOpenMessage& other) = default;
  Tarvo::CMessage* Clone() const override { return new HandleOpenMessage(*this); }

  /// "Kelvra/BrowserWindow/HandleOpen".
  static Tarvo::CObjID MessageID();

  const KelvraCore::KelvraNodeRef& Node() const { return fNode; }
  const HandleOpenRequestRef& Request() const { return fRequest; }

private:
  KelvraCore::KelvraNodeRef fNode;
  HandleOpenRequestRef fRequest;
};

/// The request's completion callback: the one still registered when there
/// is one, else a new one.
KelvraCore::CallbackRef GetOpenRequestCallback(const HandleOpenRequestRef& request);

/// The completion rule, on the main thread, for a notice that the node
/// relayed (source) or an operator sent. Public for tests.
void ApplyOpenCompletionRule(const HandleOpenRequestRef& request,
                             const KelvraCore::NoticeRef& notice,
                             const KelvraCore::KelvraNodeRef& source);

} // namespace KelvraUI

#endif
