//===- application/rename/BatchRenamePreview.cpp --------------------------===//

#include "application/rename/BatchRenamePreview.h"

#include "application/dialogs/ShowDetailsDialog.h"
#include "core/cache/KelvraNode.h"
#include "framework/text/NumberConversion.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

// The count picks one of three texts, and the number is put in only for the plural one.
// ConvertZString runs first because ^1 has to be filled in the localised text. With n = 3, "^1
// files will be moved" becomes "3 files will be moved"; 0 and 1 use sentences without a number.
CString Counted(const char* none, const char* one, const char* many, size_t n) {
  CString text(n == 0 ? none : n == 1 ? one : many);
  text.ConvertZString();
  if (n > 1)
    text.ReplaceHatParam(1, Tarvo::UInt32ToString(static_cast<uint32_t>(n)));
  return text;
}

CString LastSegment(const CString& path) {
  CString leaf;
  path.PathGetLastSegment(leaf);
  return leaf;
}

// Null until SetBatchRenameNamePrompt installs a prompt. It is a plain global without a lock, so
// it relies on main thread use.
BatchRenameNamePrompt gPrompt = nullptr;

} // namespace

CString BatchRenameStatsText(size_t files) {
  return Counted("$$$/Kelvra/BatchRenameDialog/NoFilesProcessed=No files will be processed",
                 "$$$/Kelvra/BatchRenameDialog/OneFileWillBeProcessed=One file will be processed",
                 "$$$/Kelvra/BatchRenameDialog/ManyFilesWillBeProcessed=^1 files will be processed",
                 files);
}

// Files and names are paired by position, so both must come in the same order, as the names-ready
// callback delivers them. The loop stops at the end of the shorter list.
BatchRenamePreview MakeBatchRenamePreview(const BatchRenameNodeList& files,
                                          const BatchRenameNames& names, int32_t operation,
                                          const CString& destinationPath) {
  BatchRenamePreview preview;
  preview.title = CString("$$$/Kelvra/BatchRename/PreviewDialogTitle=Preview");
  preview.title.ConvertZString();
  auto name = names.begin();
  for (auto file = files.begin(); file != files.end() && name != names.end(); ++file, ++name) {
    // The loop header advances both iterators, so skipping a null node also skips its name and
    // later pairs stay aligned.
    if (!*file)
      continue;
    const CString current = (*file)->GetFilePath();
    CString folder;
    if (operation == kBatchRenameInPlace) {
      folder = current;
      folder.RemoveFileOrPathSegment();
    } else {
      folder = destinationPath;
    }
    CString target = folder;
    target.EnsureTrailingSeparator();
    target.Append(*name);
    // Whole paths are compared, not just names. Copying /a/x.jpg to /b under the same name gives
    // /b/x.jpg and is listed, while renaming it in place to x.jpg changes nothing and gets no row.
    if (!target.Equals(current))
      preview.rows.push_back({LastSegment(current), LastSegment(target)});
  }
  // The sentence counts the rows, so files whose path stays the same are left out of it.
  const size_t n = preview.rows.size();
  switch (operation) {
  case kBatchRenameMove:
    preview.details =
        Counted("$$$/Kelvra/BatchRenameDialog/NoFilesMoved=No files will be moved",
                "$$$/Kelvra/BatchRenameDialog/OneFileWillBeMoved=One file will be moved",
                "$$$/Kelvra/BatchRenameDialog/ManyFilesWillBeMoved=^1 files will be moved", n);
    break;
  case kBatchRenameCopy:
    preview.details =
        Counted("$$$/Kelvra/BatchRenameDialog/NoFilesCopied=No files will be copied",
                "$$$/Kelvra/BatchRenameDialog/OneFileWillBeCopied=One file will be copied",
                "$$$/Kelvra/BatchRenameDialog/ManyFilesWillBeCopied=^1 files will be copied", n);
    break;
  default:
    preview.details =
        Counted("$$$/Kelvra/BatchRenameDialog/NoFilesRenamed=No files will be renamed",
                "$$$/Kelvra/BatchRenameDialog/OneFileWillBeRenamed=One file will be renamed",
                "$$$/Kelvra/BatchRenameDialog/ManyFilesWillBeRenamed=^1 files will be renamed", n);
    break;
  }
  return preview;
}

void PresentBatchRenamePreview(Tarvo::CWindow* owner, const BatchRenamePreview& preview) {
  DetailsColumns columns(2);
  // Both columns grow by one entry per row, which keeps an old name and its new name at the same
  // index.
  for (const BatchRenamePreviewRow& row : preview.rows) {
    columns[0].push_back(row.oldName);
    columns[1].push_back(row.newName);
  }
  RunShowDetailsDialog(owner, preview.title, preview.details, 2, columns, {0, 0}, true);
}

// The previous prompt is returned so that a caller can put it back later.
BatchRenameNamePrompt SetBatchRenameNamePrompt(BatchRenameNamePrompt prompt) {
  const BatchRenameNamePrompt previous = gPrompt;
  gPrompt = prompt;
  return previous;
}

bool PromptForBatchRenamePresetName(Tarvo::CWindow* owner, CString& name) {
  CString title("$$$/Kelvra/BatchRename/SaveDialogTitle=Input Preset Name");
  title.ConvertZString();
  // Without a prompt the test stops at the null check, and name is left as it was.
  return gPrompt != nullptr && gPrompt(owner, title, name);
}

} // namespace KelvraUI
