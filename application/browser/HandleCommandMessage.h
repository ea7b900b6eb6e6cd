//===- application/browser/HandleCommandMessage.h - A deferred command ----===//
//
// A command carried to a messenger later, with the node it is about: the
// Favorites list posts its deferred clicks to itself this way, and asks
// its browser window to reveal an item in the file manager.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_HANDLECOMMANDMESSAGE_H
#define APPLICATION_BROWSER_HANDLECOMMANDMESSAGE_H

#include "core/cache/KelvraNode.h"
#include "framework/runtime/CMessage.h"

namespace KelvraUI {

class HandleCommandMessage : public Tarvo::CMessage {
public:
  HandleCommandMessage(Tarvo::CObjID id, const KelvraCore::KelvraNodeRef& node)
      : Tarvo::CMessage(id), fNode(node) {}
  HandleCommandMessage(const HandleCommandMessage&) = default;
  Tarvo::CMessage* Clone() const override { return new HandleCommandMessage(*this); }
  const KelvraCore::KelvraNodeRef& Node() const { return fNode; }

  /// The browser window's request: show the node in the file manager.
  static Tarvo::CObjID RevealLocationID() {
    static const Tarvo::CObjID id("Kelvra/BrowserWindow/HandleRevealLocation");
    return id;
  }

private:
  KelvraCore::KelvraNodeRef fNode;
};

} // namespace KelvraUI

#endif
