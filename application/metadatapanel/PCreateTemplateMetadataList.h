//===- application/metadatapanel/PCreateTemplateMetadataList.h - The template check-list ===//
//
// The check-list inside the metadata template dialog: the editable fields
// of the field table, grouped as in the Metadata panel, each with a check
// box, a label and a value; IPTC Extension and PLUS structures appear as
// structure rows with one entry row per structure and one member row per
// member. Only checked fields go into the template.
//
// The list owns the working metadata (the template being composed): it
// starts as a copy of the focused file's metadata, simple edits are
// written into it, and loading, appending or replacing a template changes
// it; every field's display value, raw value and structures are read from
// it again afterwards. It counts the checked rows (a property shown in two
// groups counts twice) and tells the dialog with a value message when the
// count or a value changes.
//
// A property that has rows in two groups is one value: an edit of one row
// changes both, and checking one checks both. Typed values are checked
// before they are stored (whole numbers, model ages, dates); a refused
// value marks its row, which holds up Save and Tab until it is mended.
//
// The open state of the groups is read from and written to the template
// list state file (TemplateStateFile.h).
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_PCREATETEMPLATEMETADATALIST_H
#define APPLICATION_METADATAPANEL_PCREATETEMPLATEMETADATALIST_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "application/metadatapanel/MetadataFields.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CListSheet.h"
#include "framework/views/CTracker.h"

namespace KelvraCore {
class MutableMetadata;
} // namespace KelvraCore

namespace Tarvo {
class CEditString;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class PCTMetadataItem;
class PCTMetadataSubItem;

class PCreateTemplateMetadataList : public Tarvo::CListSheet {
public:
  PCreateTemplateMetadataList(Tarvo::CView& parent, Tarvo::CExpressView& view);
  ~PCreateTemplateMetadataList() override;
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  /// The groups' open state as the state file's document.
  Tarvo::CString StateFileText() const;
  /// Writes the state file for the groups; false when it could not be
  /// written (the previous file stays).
  bool WriteStateFile() const;
  /// Applies the state file, when there is one, to the groups.
  void ReadStateFile();

  void SetCursor(const Tarvo::CMouseState& state) override;
  void Click(const Tarvo::CMouseClick& click) override;
  bool HandleKeyboard(const Tarvo::CKeyboardMessage& message) override;
  Tarvo::CEditString* MakeEditField(const Tarvo::CRectL& rect, const Tarvo::CFont& font,
                                    Tarvo::ETextAlign align) override;
  void DrawSheetBackground(const Tarvo::CRegion& region) override;
  bool HandleKeyNavigation(const Tarvo::CKeyboardMessage&) override { return false; }
  bool HandleValue(const Tarvo::CValueMessage& message) override;
  Tarvo::CListSheetRoot* MakeRoot() override;
  virtual void EditNextValue(bool forward);
  virtual void SetFieldChecked(bool checked, MetadataField& field, bool notify);
  virtual void FillValuesFromMetadata(bool checks);
  /// The working metadata becomes a copy of the packet, whose editable
  /// fields with values are checked; the dialog's name field shows name.
  virtual void LoadTemplate(const Tarvo::CString& name, const Tarvo::CString& packet);
  /// The packet's properties go into the working metadata, appended or
  /// replacing the old values.
  virtual void MergeTemplate(const Tarvo::CString& packet, bool replace);
  /// Stores an accepted value of a simple row.
  virtual void SetItemValue(PCTMetadataItem& row, const Tarvo::CString& display,
                            const Tarvo::CString& choiceValue);

  // Editing
  void OpenItemEditor(PCTMetadataItem& row);
  void OpenSubItemEditor(PCTMetadataSubItem& row);
  static bool ValidateItemValue(Tarvo::CEditString& editor, void* row, bool showMessages);
  static bool ValidateSubItemValue(Tarvo::CEditString& editor, void* row, bool showMessages);
  /// The row whose editor is open, or the selected one; null without.
  Tarvo::CListSheetSlot* CurrentRow() const;
  /// The current row's last edit was refused.
  bool CurrentRowRejected() const;
  /// Validates and closes an open editor; false when it refused the text.
  bool CommitOpenEditor();
  /// Clears every value and check (Clear All).
  void ClearAllValues();
  /// Visits the simple and member rows in row order.
  std::vector<Tarvo::CListSheetSlot*> ValueRows();
  /// The simple row of a field; null when it has none.
  PCTMetadataItem* FindItem(size_t group, size_t field);

  // State
  MetadataGroupList& Groups() { return fGroups; }
  const boost::shared_ptr<KelvraCore::MutableMetadata>& Working() const { return fWorking; }
  int32_t GetCheckedCount() const { return fCheckedCount; }
  long GetLabelWidth() const { return fLabelWidth; }
  void SetLabelWidth(long width);
  bool IsBeforeFirstEdit() const { return fBeforeFirstEdit; }
  void SetCancelling(bool cancelling) { fCancelling = cancelling; }
  bool IsCancelling() const { return fCancelling; }
  /// Whether the group gets a head.
  bool GroupHasRow(const MetadataGroup& group) const;
  /// Sends the list's value message to the dialog.
  void Notify();
  /// Rebuilds the rows from the root.
  void RebuildRows();
  /// The label column's start width w when the point lies on its drag
  /// band of a simple or member row; 0 elsewhere.
  long ColumnBoundaryAt(const Tarvo::CPointL& where);

private:
  void InitializeFromSelection();

  MetadataGroupList fGroups;
  boost::shared_ptr<KelvraCore::MutableMetadata> fWorking;
  bool fCancelling = false;
  long fLabelWidth = 130;
  bool fBeforeFirstEdit = true;
  int32_t fCheckedCount = 0;
  PCTMetadataItem* fEditing = nullptr;
  PCTMetadataSubItem* fEditingMember = nullptr;

  friend class PCTMetadataItem;
  friend class PCTMetadataSubItem;
};

/// The editor of a simple row: typing into an empty field checks it and
/// erasing its text unchecks it before the value is committed.
class PCTEditString : public Tarvo::CEditString {
public:
  PCTEditString(PCreateTemplateMetadataList& list, PCTMetadataItem& row, const Tarvo::CRectL& rect,
                const Tarvo::CFont& font, Tarvo::ETextAlign align, bool multiLine);
  void Changed() override;

private:
  PCreateTemplateMetadataList& fList;
  PCTMetadataItem& fRow;
};

/// Drags the template list's label column: at least 37 pixels, and 24
/// short of the list's right edge; each new width is saved in
/// "CreateTemplateLabelWidth".
class PCTMetaColumnTracker : public Tarvo::CTracker {
public:
  PCTMetaColumnTracker(PCreateTemplateMetadataList& list, long startWidth);
  bool TrackChange(bool moved, bool modifiersChanged) override;
  void TrackEnd(bool) override {}
  /// Applies the width for a drag of distance pixels from the press.
  void DragBy(long distance);

private:
  PCreateTemplateMetadataList& fList;
  long fStartWidth;
};

// Rows ------------------------------------------------------------------------------------------

class PCTMetadataRoot : public Tarvo::CListSheetRoot {
public:
  explicit PCTMetadataRoot(PCreateTemplateMetadataList& list) : Tarvo::CListSheetRoot(list) {}
  void BuildChildren() override;
};

/// A group's head with its check box.
class PCTMetadataHead : public Tarvo::CListSheetNode {
public:
  PCTMetadataHead(Tarvo::CListSheetNode* parent, size_t group);
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  bool RolloverTest(long, long, long&) override { return false; }
  void ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x, long y) override;
  bool MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click,
                      unsigned long clicks, long x, long y) override;
  Tarvo::CPointL CalculateSlotSize() override { return Tarvo::CPointL(256, 17); }
  void BuildChildren() override;

  /// A press at x (from the row's left edge).
  void PressAt(PCreateTemplateMetadataList& list, long x);
  size_t Group() const { return fGroup; }

private:
  size_t fGroup;
  Tarvo::CString fTitle;
};

/// A structure row (kind 0 to 7) or one of its entry rows (kind 8 to 15).
class PCTMetadataSubHead : public Tarvo::CListSheetNode {
public:
  PCTMetadataSubHead(Tarvo::CListSheetNode* parent, size_t group, size_t field, int32_t kind,
                     KelvraCore::IptcExtStructPtr entry);
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  bool RolloverTest(long, long, long&) override { return false; }
  void ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x, long y) override;
  bool MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click,
                      unsigned long clicks, long x, long y) override;
  Tarvo::CPointL CalculateSlotSize() override { return Tarvo::CPointL(256, 17); }
  void BuildChildren() override;

  /// The structure kind of a field; -1 for a field without a structure row.
  static int32_t StructureKind(const MetadataField& field);
  /// The most entries of a kind (all ones for no limit).
  static uint32_t MaximumEntries(int32_t kind);
  /// The add icon (structure row) or the delete icon (entry row).
  void DoActionIcon(PCreateTemplateMetadataList& list);
  /// The add icon can be used.
  bool CanAdd(PCreateTemplateMetadataList& list) const;
  MetadataField& Field(PCreateTemplateMetadataList& list) const;
  int32_t Kind() const { return fKind; }
  const KelvraCore::IptcExtStructPtr& Entry() const { return fEntry; }

private:
  size_t fGroup, fField;
  int32_t fKind;
  KelvraCore::IptcExtStructPtr fEntry;
  Tarvo::CString fTitle;
  long fIndent;
  long fIconLeft = -1, fIconRight = -1;
};

/// A simple field row.
class PCTMetadataItem : public Tarvo::CListSheetSlot {
public:
  PCTMetadataItem(Tarvo::CListSheetNode* parent, size_t group, size_t field);
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  bool RolloverTest(long, long, long&) override { return false; }
  void ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x, long y) override;
  bool MultiClickSlot(Tarvo::CListSheet&, const Tarvo::CMouseClick&, unsigned long, long,
                      long) override {
    return true;
  }
  Tarvo::CPointL CalculateSlotSize() override;

  MetadataField& Field(PCreateTemplateMetadataList& list) const;
  size_t Group() const { return fGroup; }
  size_t FieldIndex() const { return fField; }
  const Tarvo::CString& Display() const { return fDisplay; }
  void SetDisplay(const Tarvo::CString& text) { fDisplay = text; }
  bool rejected = false;

private:
  size_t fGroup, fField;
  Tarvo::CString fLabel;
  Tarvo::CString fDisplay;
};

/// One member of a structure entry.
class PCTMetadataSubItem : public Tarvo::CListSheetSlot {
public:
  PCTMetadataSubItem(Tarvo::CListSheetNode* parent, size_t group, size_t field,
                     KelvraCore::IptcExtStructPtr entry, const Tarvo::CString& member);
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  bool RolloverTest(long, long, long&) override { return false; }
  void ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x, long y) override;
  Tarvo::CPointL CalculateSlotSize() override { return Tarvo::CPointL(256, 17); }

  MetadataField& Field(PCreateTemplateMetadataList& list) const;
  const KelvraCore::IptcExtStructPtr& Entry() const { return fEntry; }
  const Tarvo::CString& Member() const { return fMember; }
  Tarvo::CString MemberValue() const;
  bool HasChoices() const { return fChoice; }
  /// The text shown: the vocabulary label for choice members.
  Tarvo::CString DisplayText() const;
  bool rejected = false;

private:
  size_t fGroup, fField;
  KelvraCore::IptcExtStructPtr fEntry;
  Tarvo::CString fMember;
  Tarvo::CString fLabel;
  bool fChoice;
};

} // namespace KelvraUI

#endif
