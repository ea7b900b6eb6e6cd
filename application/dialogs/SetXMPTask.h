//===- application/dialogs/SetXMPTask.h - The undoable metadata write -----===//
//
// SetXMPTask runs one metadata write operator as one step of the undo
// stack: Do and Redo start it, Undo restarts it (the operator writes back
// the packets it replaced). Each run gets a fresh SetXMPProgressDialog,
// which watches the operator and answers its per-file conflicts:
//
//   a busy file is tried again (nothing here holds media files open);
//   outside display mode "all" every other conflict skips its file for
//   all files, without a word;
//   a locked file asks once, with a don't-show-again box while more files
//   follow (ticked: every further locked file is skipped silently; in a
//   modal state nothing is asked and the box counts as ticked);
//   a file without XMP support, a missing file and a write error are
//   reported once per kind and every further such file is skipped.
//
// The window opens only when the write still runs 5 s after it began. The
// dialog never touches files itself and asks for its deletion once. A
// write (Do and Redo, not Undo) asks the application for its automatic
// cache export, which follows 2 s later when "AutoExportCaches" is on.
//
// When the write has ended the Preview panel of its window shows its items
// anew. Nothing has to let go of a media file before the write: a write
// puts a new file in place of the old by renaming, which a movie that
// plays the old one does not hinder (the media nodes are kept, unused).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_SETXMPTASK_H
#define APPLICATION_DIALOGS_SETXMPTASK_H

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "application/content/KelvraTaskStack.h"
#include "application/dialogs/PCopyProgressDialog.h"
#include "core/extensions/ExtensionTypes.h"
#include "framework/runtime/CTask.h"

namespace Tarvo {
class CWindow;
} // namespace Tarvo

namespace KelvraUI {

class SetXMPProgressDialog : public PCopyProgressDialog {
public:
  /// The copy dialog's window, opening after 5 s.
  SetXMPProgressDialog(Tarvo::CExecutable* owner, const Tarvo::CString& title,
                       BrowserDocument* document);

  /// Watches op; the progress is shown in display mode "all" even though
  /// the operator itself runs without dialogs.
  void SetOperator(const boost::shared_ptr<KelvraCore::Operator>& op) override;
  void HandleOperatorMessage(const KelvraCore::OperatorMessageData& data) override;

  /// Whether a conflict other than a busy file was seen.
  bool ConflictsSeen() const { return fMetadataChanged; }

private:
  void ReportOnce(KelvraCore::Operator& op, const KelvraCore::OperatorConflictInfo& info);

  /// Conflict kinds already reported: their further files go silently.
  std::vector<int32_t> fReported;
  bool fSkipLocked = false;
};

/// Makes the dialog and adds it to the application's operation dialogs.
SetXMPProgressDialog* MakeSetXMPProgressDialog(const Tarvo::CString& title, BrowserDocument* document);

class SetXMPTask : public Tarvo::CTask, public MenuUndoBarred {
public:
  /// The operator gets the progress text "Writing metadata to files..."
  /// (as its key) and runs without dialogs of its own. op may be empty:
  /// the task then does nothing.
  SetXMPTask(Tarvo::CWindow* window, const KelvraCore::OperatorRef& op,
             const KelvraCore::NodeList& media, bool resolveWithoutAsking);
  ~SetXMPTask() override;

  /// "Set Metadata".
  bool TaskString(Tarvo::CString& name) const override;
  void DoUndo() override;
  void DoRedo() override;

  const KelvraCore::OperatorRef& GetOperator() const { return fOperator; }
  Tarvo::CWindow* GetWindow() const { return fWindow; }

private:
  /// Starts (or restarts) the operator under a new dialog; the dialog.
  SetXMPProgressDialog* Run(bool restart);

  /// The window the edit came from (never used after the edit: it may
  /// close), and its document, which is checked before each run.
  Tarvo::CWindow* fWindow;
  BrowserDocument* fDocument = nullptr;
  KelvraCore::OperatorRef fOperator;
  bool fResolveWithoutAsking;
  KelvraCore::NodeList fMedia;
};

} // namespace KelvraUI

#endif
