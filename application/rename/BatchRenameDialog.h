//===- application/rename/BatchRenameDialog.h - The batch rename dialog ---===//
//
// The modal dialog that renames, moves or copies the files selected in the
// current browser window under names built from element rows: the preset
// pop-up with Save and Delete, one row per element of the tool's normal
// list (1 to 10), the destination (rename in the same folder, move or copy
// to a folder), the compatibility and preserve-filename options, the count
// of files and the first file's current and new names, and OK, Cancel and
// Preview. The hosted publish panel opens it in preset-editing mode, where
// only the presets can be edited and saved.
//
// The dialog owns its tool; the elements behind the option checks sit at
// post priority. Settings changed by the user mark the preset modified;
// OK and Cancel keep the settings as last used. Node notices of the files
// (their rename capability) and of the destination arrive as messages.
//
// A row dragged by its background moves among the rows as the pointer
// goes (inside the dialog: the drag is tracked, not handed to the desktop);
// dropped at another place, the elements take the rows' new order.
//
// A rename in place whose files live in a node of a script extension is
// that model's own: the script object model makes its operator
// (ModelRenameServices, below), asked through the window's services.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_RENAME_BATCHRENAMEDIALOG_H
#define APPLICATION_RENAME_BATCHRENAMEDIALOG_H

#include <cstdint>
#include <memory>
#include <vector>

#include "application/rename/BatchRenamePresets.h"
#include "application/rename/BatchRenamePreview.h"
#include "application/rename/BatchRenameTool.h"
#include "core/extensions/ExtensionTypes.h"
#include "framework/windows/CDocumentWindow.h"

namespace Tarvo {
class CMouseClick;
class CRadioPopup;
} // namespace Tarvo

namespace KelvraCore {
class RenameOperator;
}

namespace KelvraUI {

class BatchRenamePane;
class BrowserDocument;
class BrowserWindow;
class NodeNoticeLink;
class RenameSettingsServices;

class BatchRenameDialog : public Tarvo::CDialog {
public:
  BatchRenameDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view);
  ~BatchRenameDialog() override;
  static Tarvo::CViewBuilderBase* GetBuilder();

  void InitializeView() override;
  void Show() override;
  void Hide() override;
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;
  bool HandleValue(const Tarvo::CValueMessage& message) override;
  bool HandleOther(const Tarvo::CMessage& message) override;

  void UpdateControls(bool redraw);
  void SetDestination(const BatchRenameNodeRef& destination);
  void SetPresetEditingMode();
  BatchRenameTool& GetTool() { return fTool; }
  const BatchRenameNodeList& GetFiles() const { return fFiles; }
  int32_t GetOperation() const { return fOperation; }

  // Rows ------------------------------------------------------------------------------
  bool CanAddRow() const { return fRows.size() < 10; }
  bool CanRemoveRow() const { return fRows.size() > 1; }
  BatchRenamePane* AddRowOfKind(BatchRenamePane* row, int32_t type);
  BatchRenamePane* InsertRow(BatchRenamePane* row, BatchRenameElement* element);
  void RemoveRow(BatchRenamePane* row);
  /// The remove button's posted command: removes the row that sent it.
  void OnRemoveRowCommand(const Tarvo::CCommandMessage& message);
  void SyncRowsWithTool();
  /// Stacks the rows by their heights and moves the groups below and the
  /// window's bottom to follow.
  void LayOutRows();
  /// Tracks a drag of the row from a click local to it.
  void TrackRowDrag(BatchRenamePane* row, const Tarvo::CMouseClick& click);
  // The steps of a row drag, points local to the rows' group.
  void BeginRowDrag(BatchRenamePane* row);
  /// The row under the point that takes the dragged row there, else null;
  /// a String Substitution row takes it only over its first line.
  BatchRenamePane* FindRowAt(const Tarvo::CPointL& point) const;
  /// Moves the dragged row to the point; false when it is over no row.
  bool DragRowTo(const Tarvo::CPointL& point);
  /// Drops the row where it is (dropped), or puts it back where it began.
  void EndRowDrag(bool dropped);
  void MoveRow(BatchRenamePane* dragged, BatchRenamePane* target);
  BatchRenamePane* DraggedRow() const { return fDraggedRow; }
  const std::vector<BatchRenamePane*>& Rows() const { return fRows; }

  // Presets ---------------------------------------------------------------------------
  void FillPresetPopup();
  void SetCurrentPreset(const BatchRenamePresetInfo& preset);
  bool SetPresetModified(bool modified);
  void SelectPreset();
  void SavePreset();
  void DeletePreset();
  Tarvo::CRadioPopup* PresetPopup() const { return fPresetPopup; }
  const BatchRenamePresetInfo& CurrentPreset() const { return fCurrentPreset; }
  bool IsModifiedShown() const { return fModifiedShown; }

  // OK, Preview, Cancel ---------------------------------------------------------------
  void OnOK();
  void OnPreview();
  void OnCancel();
  /// The last preview made (tests).
  const BatchRenamePreview& LastPreview() const { return fLastPreview; }
  /// Where Preview shows its rows from now on: null for the details
  /// dialog, the dialog's own.
  void SetPreviewPresenter(BatchRenamePreviewPresenter presenter) { fPreviewPresenter = presenter; }

private:
  bool CheckCanRename(const BatchRenameNodeRef& file, bool update);
  bool ValidateRows();
  void SavePreferences();
  bool DestinationUsable();
  void ShowPreview(const BatchRenameNodeList& files, const BatchRenameNames& names);
  void RunRename(const BatchRenameNodeList& files, const BatchRenameNames& names);
  void AfterRun();
  void ChooseDestination();
  void OnOption(const Tarvo::CObjID& id);
  void SetSampleName(const Tarvo::CString& name);
  void RestorePreset();
  void ClearElementPointers();
  void OnSampleNameComputed(const BatchRenameNames& names);
  Tarvo::CView* Find(const char* id) const;

  bool fPresetEditing = false;
  bool fModifiedShown = false;
  bool fClosing = false;
  /// The first file's sample name is being computed (it may wait for the
  /// file's data); rows changed meanwhile drop that computation.
  bool fSampleComputing = false;
  BatchRenamePresetInfo fCurrentPreset;
  BrowserWindow* fBrowserWindow = nullptr;
  BrowserDocument* fDocument = nullptr; // not owned; checked with LiveDocument once a run ends
  int32_t fOperation = kBatchRenameInPlace;
  BatchRenameElement* fWindowsElement = nullptr;
  BatchRenameElement* fMacElement = nullptr;
  BatchRenameElement* fUnixElement = nullptr;
  BatchRenameElement* fPreserveElement = nullptr;
  BatchRenameElement* fNameElement = nullptr;
  BatchRenamePane* fDraggedRow = nullptr;
  size_t fDraggedRowIndex = 0;
  int32_t fWindowHeight = 0;
  int32_t fRenamableCount = 0;
  std::unique_ptr<NodeNoticeLink> fNodeCallback;
  BatchRenameNodeRef fDestination;
  BatchRenameNodeRef fDocumentFolder;
  BatchRenameNodeList fFiles;
  BatchRenameTool fTool;
  std::vector<BatchRenamePane*> fRows;
  std::vector<std::unique_ptr<BatchRenamePresetInfo>> fRecords; // the pop-up entries' records
  Tarvo::CRadioPopup* fPresetPopup = nullptr;
  int32_t fRowsTop = 0;
  BatchRenamePreview fLastPreview;
  BatchRenamePreviewPresenter fPreviewPresenter = nullptr;
};

/// What the batch rename asks of the script object model, which lies
/// above it: a model's own rename. The object model implements it and the
/// program hands it to the application object with its other services
/// (ApplicationServices::Parts); the dialog and the preset runs ask their
/// window's. Without one the core renames every model's files.
class ModelRenameServices {
public:
  virtual ~ModelRenameServices() = default;
  /// A model's own rename operator for the files and their new names; sets
  /// served when the model renames its nodes itself (a scripted model),
  /// and may answer no operator even then.
  virtual KelvraCore::OperatorRef MakeModelRename(const KelvraCore::ExtensionModelRef& model,
                                                  const KelvraCore::NodeList& files,
                                                  const Tarvo::CString& title,
                                                  const std::vector<Tarvo::CString>& names,
                                                  bool& served) = 0;
};

/// Registers the dialog's builder.
/// The alert naming the renamed files whose metadata could not be
/// written (nothing for none); main thread.
void ShowRenameMetadataFailures(BrowserWindow* window, const std::vector<Tarvo::CString>& names);

void InstallBatchRenameDialog();
/// Installs the dialog for the window's Batch Rename command, with its
/// preset name prompt.
void InstallBatchRename();
/// What the reset dialog deletes of the batch rename: the last used
/// settings ("!!Last.setting"). One for the program, which its entry hands
/// to the application object.
RenameSettingsServices& GetRenameSettingsServices();
/// Runs the dialog modally on the current browser window's selection.
void RunBatchRenameDialog(Tarvo::CExecutable* owner);

} // namespace KelvraUI

#endif
