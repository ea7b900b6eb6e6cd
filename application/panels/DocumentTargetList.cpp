//===- application/panels/DocumentTargetList.cpp --------------------------===//
#include "application/panels/DocumentTargetList.h"

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"

namespace KelvraUI {

DocumentTargetList::DocumentTargetList(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : Tarvo::CListSheet(parent, view) {}

// The document holds this list as a listener, so the list has to be removed before it goes away.
// fDocument is null if Listen never found a document.
DocumentTargetList::~DocumentTargetList() {
  if (fDocument != nullptr)
    fDocument->RemoveListener(this);
}

BrowserWindow* DocumentTargetList::GetBrowserWindow() const {
  return dynamic_cast<BrowserWindow*>(GetWindow());
}

BrowserDocument* DocumentTargetList::GetDocument() const {
  BrowserWindow* window = GetBrowserWindow();
  return window != nullptr ? window->GetDocument() : nullptr;
}

// May be called repeatedly: a call made before the window has a document changes nothing, and once
// one is found later calls return at once, so the listener is added only once.
void DocumentTargetList::Listen() {
  if (fDocument != nullptr)
    return;
  if (BrowserDocument* document = GetDocument()) {
    fDocument = document;
    fDocument->AddListener(this);
  }
}

// Other senders and other notes are ignored. The leaf is read from the window's document at the
// time of the note.
void DocumentTargetList::HandleBroadcast(const Tarvo::CBroadcast& b, Tarvo::CBroadcaster* sender) {
  if (sender == fDocument && b.ID() == DocumentNotes::Target())
    if (BrowserDocument* document = GetDocument())
      SelectDocumentTarget(document->GetLeaf());
}

} // namespace KelvraUI
