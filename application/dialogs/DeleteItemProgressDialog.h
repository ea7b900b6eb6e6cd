//===- application/dialogs/DeleteItemProgressDialog.h - Move to Trash progress ===//
//
// The progress window of a move to the Trash: a copy and move progress
// dialog whose operator-message handler asks the delete confirmations (one
// item, several items, a locked item, items on a server, each with its own
// don't-show-again key), shows the delete error texts and otherwise shows
// the progress. A refused deletion, one that is not asked because another
// modal window runs, and one of an item on a server or on a removable
// volume mark the task as failed, so the window is refreshed and clears
// its undo stack when the dialog goes. When the dialog goes, the browser
// windows check their folders, the window's Collections list reloads its
// collections, and the deleted items leave the search and linked-files
// results of every window.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_DELETEITEMPROGRESSDIALOG_H
#define APPLICATION_DIALOGS_DELETEITEMPROGRESSDIALOG_H

#include <cstdint>

#include "application/dialogs/PCopyProgressDialog.h"

namespace KelvraUI {

class DeleteItemProgressDialog : public PCopyProgressDialog {
public:
  DeleteItemProgressDialog(Tarvo::CExecutable* owner, const Tarvo::CString& text,
                           BrowserDocument* document);
  ~DeleteItemProgressDialog() override;

  void HandleOperatorMessage(const KelvraCore::OperatorMessageData& data) override;

  /// Where an item lies: 2 a server volume, 4 a removable volume, 1 other
  /// local volumes (the item's file specification).
  using LocationProbe = int32_t (*)(const KelvraCore::KelvraNodeRef& node);
  /// Replaces the probe (null: the file specification's again); answers
  /// the previous one.
  static LocationProbe SetLocationProbe(LocationProbe probe);

private:
  void AskToDelete(KelvraCore::Operator& op, const KelvraCore::OperatorConflictInfo& info);
};

/// Makes the dialog and adds it to the application's operation dialogs.
DeleteItemProgressDialog* MakeDeleteProgressDialog(const Tarvo::CString& text, BrowserDocument* document);

} // namespace KelvraUI

#endif
