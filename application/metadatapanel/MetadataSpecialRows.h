//===- application/metadatapanel/MetadataSpecialRows.h - List-valued rows --===//
//
// The rows of fields that are not one label and one value: the Edit
// History text, and the fonts, linked files, plates and document swatches
// of a document, each line 17 pixels high. Each keeps a copy of its
// field's list, made when the row is made, and the field position and row
// number of its field. None applies the list's font inflation.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_METADATASPECIALROWS_H
#define APPLICATION_METADATAPANEL_METADATASPECIALROWS_H

#include <cstdint>
#include <vector>

#include "core/metadata/DocumentStructures.h"
#include "framework/controls/CListSheet.h"

namespace KelvraUI {

inline constexpr long kMetadataLineHeight = 17;

/// The context button, or the primary button with Control.
bool IsMetadataContextClick(const Tarvo::CMouseClick& click);

/// The colour-mode icon of a plate or swatch ("" for none); gray only for
/// swatches.
const char* ColorModeIconName(const Tarvo::CString& mode, bool swatch);
/// The swatch-type icon ("" for none).
const char* SwatchTypeIconName(const Tarvo::CString& type);
/// Header lines a swatch list draws: a group name that is not empty and
/// differs from the last counted one.
uint32_t CountSwatchGroups(const std::vector<KelvraCore::SwatchEntry>& swatches);

class MetadataSpecialRow : public Tarvo::CListSheetSlot {
public:
  MetadataSpecialRow(Tarvo::CListSheetNode* parent, long fieldPosition, uint32_t row)
      : Tarvo::CListSheetSlot(parent), fFieldPosition(fieldPosition), fRow(row) {}
  bool RolloverTest(long, long, long&) override { return false; }
  long FieldPosition() const { return fFieldPosition; }
  uint32_t RowNumber() const { return fRow; }

private:
  long fFieldPosition;
  uint32_t fRow;
};

class MetadataHistoryItem : public MetadataSpecialRow {
public:
  MetadataHistoryItem(Tarvo::CListSheetNode* parent, const Tarvo::CString& text,
                      long fieldPosition, uint32_t row);
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  Tarvo::CPointL CalculateSlotSize() override;
  const Tarvo::CString& Text() const { return fText; }

private:
  Tarvo::CString fText;
};

class MetadataFontsItem : public MetadataSpecialRow {
public:
  MetadataFontsItem(Tarvo::CListSheetNode* parent, const std::vector<KelvraCore::FontEntry>& fonts,
                    long fieldPosition, uint32_t row);
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  Tarvo::CPointL CalculateSlotSize() override;

private:
  std::vector<KelvraCore::FontEntry> fFonts;
};

class MetadataLinkedFileItem : public MetadataSpecialRow {
public:
  MetadataLinkedFileItem(Tarvo::CListSheetNode* parent, const std::vector<Tarvo::CString>& files,
                         long fieldPosition, uint32_t row);
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  void ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x, long y) override;
  bool MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click,
                      unsigned long clicks, long x, long y) override;
  Tarvo::CPointL CalculateSlotSize() override;

  /// The selected file; "" without one.
  Tarvo::CString GetSelectedText() const;
  /// Selects the line at a vertical offset in the row.
  void SelectLineAt(long y);
  int32_t SelectedEntry() const { return fSelectedEntry; }
  const std::vector<Tarvo::CString>& Files() const { return fFiles; }

private:
  std::vector<Tarvo::CString> fFiles;
  int32_t fSelectedEntry = -1;
};

class MetadataPlatesItem : public MetadataSpecialRow {
public:
  MetadataPlatesItem(Tarvo::CListSheetNode* parent,
                     const std::vector<KelvraCore::PlateEntry>& plates,
                     const std::vector<KelvraCore::SwatchEntry>& colorants, long fieldPosition,
                     uint32_t row);
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  Tarvo::CPointL CalculateSlotSize() override;

private:
  std::vector<KelvraCore::PlateEntry> fPlates;
  std::vector<KelvraCore::SwatchEntry> fColorants;
};

class MetadataSwatchesItem : public MetadataSpecialRow {
public:
  MetadataSwatchesItem(Tarvo::CListSheetNode* parent,
                       const std::vector<KelvraCore::SwatchEntry>& swatches, long fieldPosition,
                       uint32_t row);
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  Tarvo::CPointL CalculateSlotSize() override;
  uint32_t GroupCount() const { return fGroupCount; }

private:
  std::vector<KelvraCore::SwatchEntry> fSwatches;
  uint32_t fGroupCount = 0;
};

} // namespace KelvraUI

#endif
