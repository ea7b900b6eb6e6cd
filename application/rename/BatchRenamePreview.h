//===- application/rename/BatchRenamePreview.h - What a run will do -------===//
//
// The texts and the list the batch rename dialog shows before a run: the
// count of files to process, and for a preview the files whose path the
// run changes (old name, new name) with the sentence that counts them.
// The preview is shown in the details dialog (ShowDetailsDialog.h): the
// two names in two columns, the sentence as its status line, with Export.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_RENAME_BATCHRENAMEPREVIEW_H
#define APPLICATION_RENAME_BATCHRENAMEPREVIEW_H

#include <cstdint>
#include <vector>

#include "application/rename/BatchRenameTool.h"

namespace Tarvo {
class CWindow;
}

namespace KelvraUI {

/// The dialog's operations.
enum BatchRenameOperation : int32_t {
  kBatchRenameInPlace = 0,
  kBatchRenameMove = 1,
  kBatchRenameCopy = 2,
};

struct BatchRenamePreviewRow {
  Tarvo::CString oldName;
  Tarvo::CString newName;
};

struct BatchRenamePreview {
  Tarvo::CString title;
  Tarvo::CString details;
  std::vector<BatchRenamePreviewRow> rows;
};

/// "No files will be processed", "One file ..." or "^1 files ...", localised.
Tarvo::CString BatchRenameStatsText(size_t files);
/// The rows whose new path differs from the current one: the target folder
/// is the file's own for a rename, the destination's for a move or copy.
BatchRenamePreview MakeBatchRenamePreview(const BatchRenameNodeList& files,
                                          const BatchRenameNames& names, int32_t operation,
                                          const Tarvo::CString& destinationPath);

/// Shows a preview; the dialog's own is the details dialog
/// (PresentBatchRenamePreview).
using BatchRenamePreviewPresenter = void (*)(Tarvo::CWindow* owner, const BatchRenamePreview&);
/// The details dialog: current and new names in two columns, the counting
/// sentence as its status line, Export kept.
void PresentBatchRenamePreview(Tarvo::CWindow* owner, const BatchRenamePreview& preview);

/// Asks for a preset name, proposal filled in; false when cancelled. The
/// program installs the text input dialog; without an installed prompt
/// (tests, tools) the answer is cancel, so Save saves nothing.
using BatchRenameNamePrompt = bool (*)(Tarvo::CWindow* owner, const Tarvo::CString& title,
                                       Tarvo::CString& name);
BatchRenameNamePrompt SetBatchRenameNamePrompt(BatchRenameNamePrompt prompt);
bool PromptForBatchRenamePresetName(Tarvo::CWindow* owner, Tarvo::CString& name);

} // namespace KelvraUI

#endif
