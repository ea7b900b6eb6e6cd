//===- application/browser/BrowserMessage.h - Messages of the browser -----===//
//
// BrowserMessage is the one message class of the browser family: its
// identifier says what it asks, its payload is a node path, a text and a
// flag (each empty or false when unused). Navigation messages
// (SetTarget, SetTargetWithForce) go to a document's controller; the
// others to the window's messenger or whoever the sender addresses.
// Posted copies are made by Clone and delivered on the main thread; one
// whose receiver is gone meanwhile is dropped by the framework.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_BROWSERMESSAGE_H
#define APPLICATION_BROWSER_BROWSERMESSAGE_H

#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "framework/runtime/CMessage.h"
#include "framework/text/CString.h"

namespace KelvraUI {

/// The identifiers of BrowserMessage, interned on first use.
namespace BrowserIDs {
Tarvo::CObjID SetTarget();
Tarvo::CObjID SetTargetWithForce();
Tarvo::CObjID RebuildPathPopup();
Tarvo::CObjID RenameNode();
Tarvo::CObjID TaskFailure();
Tarvo::CObjID EjectNode();
Tarvo::CObjID SetTabEnabled();
Tarvo::CObjID InitialIterationStarted();
Tarvo::CObjID PreloaderCompleted();
} // namespace BrowserIDs

class BrowserMessage : public Tarvo::CMessage {
public:
  BrowserMessage(Tarvo::CMessenger* sender, Tarvo::CObjID id, const Tarvo::CString& text,
                 bool flag)
      : Tarvo::CMessage(sender, id), fText(text), fFlag(flag) {}
  BrowserMessage(Tarvo::CMessenger* sender, Tarvo::CObjID id, const KelvraCore::NodeList& path)
      : Tarvo::CMessage(sender, id), fPath(path) {}
  /// The one-node path; empty for a null node.
  BrowserMessage(Tarvo::CMessenger* sender, Tarvo::CObjID id,
                 const KelvraCore::KelvraNodeRef& node)
      : Tarvo::CMessage(sender, id) {
    if (node)
      fPath.push_back(node);
  }
  BrowserMessage(const BrowserMessage&) = default;
  Tarvo::CMessage* Clone() const override { return new BrowserMessage(*this); }

  const KelvraCore::NodeList& Path() const { return fPath; }
  const Tarvo::CString& Text() const { return fText; }
  bool Flag() const { return fFlag; }

private:
  KelvraCore::NodeList fPath;
  Tarvo::CString fText;
  bool fFlag = false;
};

} // namespace KelvraUI

#endif
