//===- application/panels/DocumentTargetList.h - Lists on the target -----===//
//
// DocumentTargetList is the base of the side panels' lists that show where
// their browser window is: the Favorites list and the Collections list.
// From the first Listen() on it hears its window's document, and whenever
// the document's target changes it hands the new leaf to the list to
// select. It does not own the window or the document; it stops listening
// when it dies. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_DOCUMENTTARGETLIST_H
#define APPLICATION_PANELS_DOCUMENTTARGETLIST_H

#include "core/cache/KelvraNode.h"
#include "framework/controls/CListSheet.h"
#include "framework/runtime/CBroadcaster.h"

namespace KelvraUI {

class BrowserDocument;
class BrowserWindow;

class DocumentTargetList : public Tarvo::CListSheet, public Tarvo::CListener {
public:
  DocumentTargetList(Tarvo::CView& parent, Tarvo::CExpressView& view);
  ~DocumentTargetList() override;

  /// The browser window the list is in, and its document; null outside one.
  BrowserWindow* GetBrowserWindow() const;
  BrowserDocument* GetDocument() const;

  /// A change of the heard document's target selects the new leaf.
  void HandleBroadcast(const Tarvo::CBroadcast& b, Tarvo::CBroadcaster* sender) override;

protected:
  /// Starts hearing the window's document once it has one; nothing after.
  void Listen();
  /// Selects the list's row of the document's new target (its leaf).
  virtual void SelectDocumentTarget(const KelvraCore::KelvraNodeRef& leaf) = 0;

private:
  Tarvo::CBroadcaster* fDocument = nullptr;
};

} // namespace KelvraUI

#endif
