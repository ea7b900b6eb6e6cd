//===- framework/controls/CListBox.h - A one-column list of text rows -----===//
//
// CListBox lists text rows, each with an optional icon, an indent, a
// disabled state or the look of a divider, on a one-dimensional cell
// sheet: the sheet scrolls, selects and navigates, the list box measures
// and draws its rows and maps its list options onto the sheet's selection
// behaviour. Positions are 1-based (0 means none); indexes 0-based.
// Subclasses fill the list by inserting rows or by overriding BuildList,
// which runs whenever the sheet rebuilds its cells.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CLISTBOX_H
#define FRAMEWORK_CONTROLS_CLISTBOX_H

#include "framework/controls/CCellSheet.h"
#include "framework/drawing/CFont.h"
#include "framework/runtime/CFlags.h"
#include "framework/text/CString.h"

namespace Tarvo {

class CIconSet;
class CListBox;

// List options (layout constants of the same names).
enum : uint32_t {
  kListBox_NoOptions = 0,
  kListBox_MultiSelect = 1,
  kListBox_ContiguousSelect = 2,
  kListBox_TrackSelect = 4,
  kListBox_TrackRange = 8,
  kListBox_DeselectOutside = 0x10,
};

class CListBoxItem : public CCellSheetItem {
public:
  enum : unsigned long { kDisabled = 1, kDivider = 2 };

  CListBoxItem(CListBox& box, const CString& text, CFlags<unsigned long> flags, long indent,
               void* data);
  ~CListBoxItem() override;

  CListBox& Box() const;
  unsigned long Flags() const { return fFlags; }
  bool IsDivider() const { return fFlags & kDivider; }
  bool IsDisabled() const { return fFlags & kDisabled; }
  const CString& Text() const { return fText; }
  const CIconSet* Icon() const { return fIcon; }
  long Indent() const { return fIndent; }
  long IconSpace() const { return fIconSpace; }
  void* Data() const { return fData; }
  void SetData(void* data) { fData = data; }

  void DrawCell(long index, const CRectL& cell, const CRectL& frame, CRegion& remaining,
                CRegion& frameRegion, CRegion& selectionRegion) override;
  CPointL CalculateSize(const CPointL& available) override;

  virtual void SetText(const CString& text, bool redrawNow);
  virtual void SetIcon(const CIconSet& icon, bool redrawNow);
  virtual void SetIconSpace(long pixels, bool redrawNow);
  virtual void SetIndent(long pixels, bool redrawNow);
  virtual void ClearIcon(bool redrawNow);

private:
  void Changed(bool redrawNow);

  unsigned long fFlags;
  CString fText;
  CIconSet* fIcon = nullptr;
  long fIndent;
  long fIconSpace = 0;
  void* fData;
};

class CListBox : public CCellSheet {
public:
  CListBox(CView& parent, CExpressView& layout);
  ~CListBox() override;

  static CViewBuilderBase* GetBuilder();
  /// The list options of a layout: "list_options", then each boolean.
  /// The cell-sheet options for list options.
  static uint32_t MakeCellSheetFlags(uint32_t listOptions) {
    return ((listOptions & 0x1F) << 5) | kCellSheet_OneDimension;
  }

  const CFont& Font() const { return fFont; }

  bool TestCellRollover(long index, long x, long y, long& part) override;
  long BuildCells() override;

  virtual long ItemCount() const;
  virtual CListBoxItem* GetItemByIndex(long index) const;
  virtual CListBoxItem* GetItemByPosition(long position) const;
  virtual long ItemToIndex(const CListBoxItem* item) const;
  virtual long ItemToPosition(const CListBoxItem* item) const;
  virtual long GetSelectedPosition() const;
  virtual void SetSelectedPosition(long position, bool redrawNow);
  virtual void AppendItem(CListBoxItem* item, bool update, bool redrawNow);
  virtual void PrependItem(CListBoxItem* item, bool update, bool redrawNow);
  virtual void InsertItem(CListBoxItem* item, long position, bool update, bool redrawNow);
  virtual void RemoveItem(long position, bool update, bool redrawNow);
  virtual void RemoveAllItems(bool update, bool redrawNow);
  virtual void UpdateItems(bool redrawNow);
  virtual void RebuildList(bool redrawNow) { RebuildCells(redrawNow); }
  virtual void BuildList(CCellList&) {}
  virtual void UpdateItemsSize();
  virtual void InvalidateItemsWidth() { fItemsWidth = -1; }
  virtual long CalcItemsWidth();
  virtual long GetItemsWidth();
  virtual long GetItemsHeight();
  void SetDefaultCellSize();

private:
  CFont fFont;
  long fItemsWidth = -1;
};

} // namespace Tarvo

#endif
