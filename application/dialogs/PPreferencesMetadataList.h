//===- application/dialogs/PPreferencesMetadataList.h - Fields to show -----===//
//
// The Metadata panel's list in the preferences dialog: the metadata field
// groups as disclosable group rows, each with its fields beneath, every
// row with a check mark. A click on a field row toggles that field; a
// click on a group row's check area (x > 17) shows or hides the whole
// group, one at x <= 17 opens or closes it. The list edits the dialog's
// copy of the groups, which OK hands back. Which groups are open is
// written at once to "disclosedMetaPrefCategories": missing or empty, all
// are open; "~" alone, none (the value left when the last one closes).
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_PPREFERENCESMETADATALIST_H
#define APPLICATION_DIALOGS_PPREFERENCESMETADATALIST_H

#include <cstdint>
#include <vector>

#include "application/shell/PreferenceFieldGroups.h"
#include "framework/controls/CListSheet.h"

namespace Tarvo {
class CExpressView;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class PPreferencesMetadataList : public Tarvo::CListSheet {
public:
  PPreferencesMetadataList(Tarvo::CView& parent, Tarvo::CExpressView& view);
  /// Over groups directly (tests and tools).
  PPreferencesMetadataList(Tarvo::CView& parent, const Tarvo::CRectL& frame, PreferenceFieldGroupList* groups);
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  void InitializeView() override;
  void DrawSheetBackground(const Tarvo::CRegion& region) override;
  Tarvo::CListSheetRoot* MakeRoot() override;

  PreferenceFieldGroupList* Groups() const { return fGroups; }
  std::vector<Tarvo::CString>& Disclosed() { return fDisclosed; }
  /// Records a group opened or closed and writes the array.
  void NoteDisclosure(const Tarvo::CString& category, bool open);

private:
  void ReadDisclosed();

  PreferenceFieldGroupList* fGroups = nullptr;
  std::vector<Tarvo::CString> fDisclosed;
};

class PPreferencesMetadataHead : public Tarvo::CListSheetNode {
public:
  PPreferencesMetadataHead(Tarvo::CListSheetNode* parent, int32_t group);
  ~PPreferencesMetadataHead() override;
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  bool RolloverTest(long x, long y, long& part) override;
  void ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x, long y) override;
  bool MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, unsigned long clicks, long x,
                      long y) override;
  Tarvo::CPointL CalculateSlotSize() override { return Tarvo::CPointL(256, 16); }
  void BuildChildren() override;
  /// A group opens even without field rows (its one field has no label).
  bool PreOpen() override { return true; }
  void PostOpen() override;
  void PostClose() override;

  int32_t Group() const { return fGroup; }
  PreferenceFieldGroup* GroupRecord() const;

private:
  Tarvo::CString fTitle;
  int32_t fGroup;
  int32_t fFieldCount;
};

class PPreferencesMetadataItem : public Tarvo::CListSheetSlot {
public:
  PPreferencesMetadataItem(Tarvo::CListSheetNode* parent, const Tarvo::CString& label, int32_t field, int32_t row,
                           bool visible);
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  bool RolloverTest(long x, long y, long& part) override;
  void ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x, long y) override;
  bool MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, unsigned long clicks, long x,
                      long y) override;
  Tarvo::CPointL CalculateSlotSize() override { return Tarvo::CPointL(256, 16); }
  int32_t Field() const { return fField; }
  int32_t Row() const { return fRow; }

private:
  Tarvo::CString fLabel;
  int32_t fField;
  int32_t fRow;
  bool fVisible;
};

} // namespace KelvraUI

#endif
