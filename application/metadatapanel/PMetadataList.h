//===- application/metadatapanel/PMetadataList.h - The metadata field list ===//
//
// The scrolling list that fills the Metadata panel: group headings with
// disclosure triangles, each followed by one row per field with a label
// and the value of the files selected in the panel's browser window. The
// rows are made from the list's copy of the field table, which the value
// thread fills and delivers (CalculateMetadataValuesThread.h).
//
// Editable fields are edited in place. An edit is held in the list's copy
// (value, rawValue, edited) until the user applies or cancels: applying
// hands the edited fields to the pane, which queues them as pending
// metadata edits; cancelling takes the selection again, and the
// recalculation brings back the stored values. Results that arrive while
// a field is being edited are dropped.
//
// The list works with its pane through MetadataListHost (write check,
// busy indicator, writing applied edits); without a host every operation
// that needs one does nothing.
//
// Main thread; the value thread takes only the list's mutex.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_PMETADATALIST_H
#define APPLICATION_METADATAPANEL_PMETADATALIST_H

#include <cstdint>
#include <memory>
#include <vector>

#include "application/metadatapanel/CalculateMetadataValuesThread.h"
#include "application/metadatapanel/MetadataFields.h"
#include "application/panels/LivenessToken.h"
#include "framework/controls/CListSheet.h"
#include "framework/support/CMutex.h"

namespace Tarvo {
class CEditString;
class CMenu;
class CTimer;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class BrowserWindow;
class PMetadataHead;
class PMetadataItem;
class PMetadataList;

/// What the list asks of the pane that holds it.
class MetadataListHost {
public:
  virtual ~MetadataListHost() = default;
  /// 1 allows an edit for the window's selection, 0 refuses it.
  virtual int WriteCheck(BrowserWindow* window) = 0;
  /// Queues the list's edited fields for its selection.
  virtual void WriteEditedFields(PMetadataList& list) = 0;
  virtual void StartBusy() = 0;
  virtual void StopBusy() = 0;
  virtual bool IsHostVisible() const = 0;
  virtual bool IsHostEnabled() const = 0;
  /// The camera placard follows the selection.
  virtual void UpdatePlacard() {}
};

/// The text colour of a field row's value: the style's colour with alpha
/// 0xCC for differing files, opaque black for an editable row in edit mode.
uint32_t MetadataValueColor(uint32_t styleColor, bool multipleValues, bool editableInEditMode);

/// True when the list holds a node and NodeCanSetXmp says no for none.
bool AllNodesCanSetXmp(const MetadataNodeList& nodes);

class PMetadataList : public Tarvo::CListSheet {
public:
  /// The narrowest label column.
  static constexpr long kMinimumLabelWidth = 37;

  PMetadataList(Tarvo::CView& parent, Tarvo::CExpressView& view);
  ~PMetadataList() override;
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  // CView and CListSheet, in slot order
  void InitializeView() override;
  void AdjustView(const Tarvo::CRectL& delta) override;
  void SetCursor(const Tarvo::CMouseState& state) override;
  void Click(const Tarvo::CMouseClick& click) override;
  bool HandleKeyboard(const Tarvo::CKeyboardMessage& message) override;
  Tarvo::CEditString* MakeEditField(const Tarvo::CRectL& rect, const Tarvo::CFont& font,
                                    Tarvo::ETextAlign align) override;
  void DrawSheetBackground(const Tarvo::CRegion& region) override;
  bool HandleKeyNavigation(const Tarvo::CKeyboardMessage& message) override;
  bool HandleMenu(const Tarvo::CMenuMessage& message) override;
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;
  bool HandleValue(const Tarvo::CValueMessage& message) override;
  Tarvo::CListSheetRoot* MakeRoot() override;
  virtual void MoveToEditableField(bool forward);
  bool HandleOther(const Tarvo::CMessage& message) override;

  // Selection and calculation
  void ResetSelection();
  void StartCalculation();
  /// Handles a delivered MetadataMessage.
  void HandleMetadataMessage(const MetadataMessage& message);
  /// One recalculation timer tick.
  void RecalculationTick();

  // Editing
  void BeginEditing(long groupPosition, long fieldPosition);
  void ApplyOrCancel(bool apply);
  bool ConfirmApplyChanges();
  /// The edit field's check of its text; commits it on success.
  static bool ValidateEdit(Tarvo::CEditString& field, void* row, bool showAlerts);

  // Settings
  void SetLabelWidth(long width);
  long GetLabelWidth() const { return fLabelWidth; }
  /// The label column of a row whose label is LABEL_TEXT_WIDTH pixels wide:
  /// labelWidth, or the label's width when wider; in a list too narrow for
  /// that column and 44 pixels of values the column yields (never below
  /// 37), so that values still show at the window's first layout.
  long LabelColumnFor(long labelTextWidth) const;
  bool IncreaseFontSize();
  bool DecreaseFontSize();
  int32_t GetFontInflation() const { return fFontInflation; }
  void SetViewMode(long mode) { fViewMode = mode; }
  long GetViewMode() const { return fViewMode; }
  bool IsEditMode() const { return fViewMode == 0; }
  bool ChangesPending() const { return fChangesPending; }
  bool IsCancelling() const { return fCancelling; }
  bool IsConfirmShowing() const { return fConfirmShowing; }

  /// Puts text on the clipboard through the hidden field.
  void CopyToClipboard(const Tarvo::CString& text);
  /// Opens the Copy menu for a row at the click.
  void OpenCopyMenu(const Tarvo::CMouseClick& click, Tarvo::CListSheetSlot* slot);
  /// The text Copy puts on the clipboard for the selected row.
  Tarvo::CString GetSelectedRowText() const;

  // Data
  MetadataGroupList& Groups() { return fGroups; }
  const MetadataGroupList& Groups() const { return fGroups; }
  const MetadataNodeList& Selection() const { return fSelection; }
  Tarvo::CMutex& Mutex() { return fMutex; }
  const CoreArgHandle& GetCallbackHandle() const { return fLink.Handle(); }
  CalculateMetadataValuesThread* GetThread() const { return fThread.get(); }
  BrowserWindow* GetBrowserWindow() const;
  MetadataListHost* GetHost() const;
  /// The field row of a group and field position; null when none is shown.
  PMetadataItem* FindItem(long groupPosition, long fieldPosition);
  Tarvo::CTimer* GetRecalculationTimer() const { return fRecalcTimer.get(); }
  Tarvo::CEditString* GetClipboardField() const { return fClipboardField; }

  /// Rebuilds the rows from the groups.
  void RebuildRows();
  /// Whether a point (local) lies on the label column's drag band.
  bool IsOnLabelColumn(const Tarvo::CPointL& where) const;

private:
  /// A pick-list choice for the selected row.
  bool ChooseValue(Tarvo::CObjID id);
  void RemoveCallbacks();
  void StopThread();
  void NodeNotice(int32_t kind, int32_t value, const boost::shared_ptr<KelvraCore::KelvraNode>& node);
  void RestartRecalculationTimer();
  void ContentBecomesTarget();

  MetadataGroupList fGroups;
  Tarvo::CMutex fMutex;
  bool fCancelling = false;
  bool fChangesPending = false;
  bool fConfirmShowing = false;
  long fLabelWidth = 130;
  int32_t fFontInflation = 0;
  Tarvo::CPointL fSavedScroll;
  bool fScrollSaved = false;
  long fViewMode = 1;
  std::unique_ptr<CalculateMetadataValuesThread> fThread;
  NodeNoticeLink fLink;
  MetadataNodeList fSelection;
  std::unique_ptr<Tarvo::CTimer> fRecalcTimer;
  Tarvo::CListSheetSlot* fMenuSlot = nullptr;
  Tarvo::CEditString* fClipboardField = nullptr;
  std::unique_ptr<Tarvo::CMenu> fCopyMenu;

  friend class PMetadataItem;
  friend class PMetadataHead;
};

// Rows ------------------------------------------------------------------------------------------

class PMetadataRoot : public Tarvo::CListSheetRoot {
public:
  explicit PMetadataRoot(PMetadataList& list) : Tarvo::CListSheetRoot(list) {}
  void BuildChildren() override;
};

/// A group heading.
class PMetadataHead : public Tarvo::CListSheetNode {
public:
  PMetadataHead(Tarvo::CListSheetNode* parent, const Tarvo::CString& title, long groupPosition);
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  bool RolloverTest(long, long, long&) override { return false; }
  void ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x, long y) override;
  bool MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click,
                      unsigned long clicks, long x, long y) override;
  Tarvo::CPointL CalculateSlotSize() override { return Tarvo::CPointL(256, 19); }
  void BuildChildren() override;

  /// Opens or closes the group, remembering it in the list's copy and the
  /// global table.
  void Toggle(PMetadataList& list);
  const Tarvo::CString& Title() const { return fTitle; }
  long GroupPosition() const { return fGroupPosition; }

private:
  Tarvo::CString fTitle;
  long fGroupPosition;
  bool fPressed = false;
};

/// One field row.
class PMetadataItem : public Tarvo::CListSheetSlot {
public:
  PMetadataItem(Tarvo::CListSheetNode* parent, const Tarvo::CString& label,
                const Tarvo::CString& value, long fieldPosition, uint32_t row, bool editableNow,
                bool multiLine, bool choice);
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  bool RolloverTest(long, long, long&) override { return false; }
  void ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x, long y) override;
  bool MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click,
                      unsigned long clicks, long x, long y) override;
  Tarvo::CPointL CalculateSlotSize() override;

  PMetadataList* GetList() const;
  PMetadataHead* GetHead() const;
  Tarvo::CString GetValueText() const;
  /// The row's field in the list's groups; a shared empty record without.
  MetadataField& GetField() const;
  /// Commits a new text (and a pick-list field's stored value) into the
  /// list's copy.
  void CommitValue(const Tarvo::CString& text, const Tarvo::CString& raw);

  const Tarvo::CString& Label() const { return fLabel; }
  const Tarvo::CString& OwnValue() const { return fValue; }
  long FieldPosition() const { return fFieldPosition; }
  uint32_t RowNumber() const { return fRow; }
  bool EditableNow() const { return fEditableNow; }
  bool IsMultiLine() const { return fMultiLine; }
  bool IsChoice() const { return fChoice; }
  bool editPending = false;

private:
  Tarvo::CString fLabel;
  Tarvo::CString fValue;
  long fFieldPosition;
  uint32_t fRow;
  bool fEditableNow, fMultiLine, fChoice;
};

} // namespace KelvraUI

#endif
