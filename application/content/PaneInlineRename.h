//===- application/content/PaneInlineRename.h - The editor of a cell's name ===//
//
// PaneInlineRename is a content pane's inline rename: the editor opened on
// a cell's name, what it selects of the name, the tooltips kept off while
// it is open, and the commit of the typed name once as an undoable task
// (asking first whether a file's extension may change), or none on a
// cancel. The pane owns one and hands its edit-field overrides to it.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_PANEINLINERENAME_H
#define APPLICATION_CONTENT_PANEINLINERENAME_H

#include <cstdint>

#include "application/content/BrowserNodeAdapter.h"
#include "framework/runtime/CRect.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CEditString;
class CFont;
enum ETextAlign : int32_t;
} // namespace Tarvo

namespace KelvraUI {

class BrowserCell;
class BrowserPane;

class PaneInlineRename {
public:
  explicit PaneInlineRename(BrowserPane& pane);
  ~PaneInlineRename();
  PaneInlineRename(const PaneInlineRename&) = delete;
  PaneInlineRename& operator=(const PaneInlineRename&) = delete;

  /// The pane's RenameNode, BeginInlineRename and edit-field overrides.
  bool RenameNode(const BrowserNodeRef& node);
  void BeginInlineRename(BrowserCell& cell);
  Tarvo::CEditString* OpenEditField(const Tarvo::CRectL& rect, const Tarvo::CFont& font,
                                    const Tarvo::CString& text, Tarvo::ETextAlign align,
                                    bool selectAll);
  Tarvo::CEditString* MakeEditField(const Tarvo::CRectL& rect, const Tarvo::CFont& font,
                                    Tarvo::ETextAlign align);
  void CloseEditField();
  /// Escape: nothing is renamed.
  void CancelInlineRename();
  void CloseEditFieldWithoutCommit();
  BrowserCell* GetRenamingCell() const { return fRenamingCell; }
  /// The last commit needed nothing more or its rename task succeeded.
  bool GetRenameSucceeded() const { return fRenameSucceeded; }
  void SetRenameSucceeded(bool on) { fRenameSucceeded = on; }
  bool IsRenameCancelled() const { return fRenameCancelled; }
  /// Asks whether a file's extension may change; true to go on.
  using ExtensionQuestion = bool (*)();
  /// Installs the question (null: the don't-show-again alert again);
  /// answers the one it replaces.
  static ExtensionQuestion SetExtensionQuestion(ExtensionQuestion ask);

private:
  void CommitInlineRename(const Tarvo::CString& newName);

  BrowserPane& fPane;
  BrowserCell* fRenamingCell = nullptr;
  bool fCommitDone = true;
  bool fRenameSucceeded = false;
  bool fRenameCancelled = false;
  bool fTipsSuspendedForEdit = false;
};

} // namespace KelvraUI

#endif
