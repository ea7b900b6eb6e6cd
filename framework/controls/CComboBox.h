//===- framework/controls/CComboBox.h - Pop-down lists with an optional text field
//
//   CComboItem     one entry: text, disabled and divider flags, user data;
//                  it draws itself in the box and in the list
//   CComboEdit     the text field of an editable box, reporting through it
//   CComboBox      a framed item area and a drop-down button; a click
//                  opens a CComboPopdown under the box
//   CComboPopdown  the pop-up window holding a scroller and the list
//   CComboSheet    the list: a one-column cell sheet, one cell per item
//
// Positions count from 1 with 0 for none; indexes from 0. Out-of-range
// positions make getters answer false, empty or null and setters do
// nothing. The box owns its items, its text field and its pop-down.
//
// The current item is the station. A change by the user is reported to the
// supervisor as CValMsg<unsigned long> (new, previous and opening
// positions): kind 6 while the list is dragged through or worked by keys,
// kind 2 (posted) when the list closes on a different item than it opened
// with, kind 2 (sent) after a typed text or an arrow key on the closed box
// chose another item. Typing and committing text send plain value
// messages of kinds 2 and 4, the field taking the focus kind 1. A box
// without an identifier reports nothing; plain setters report nothing.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CCOMBOBOX_H
#define FRAMEWORK_CONTROLS_CCOMBOBOX_H

#include "framework/controls/CCellSheet.h"
#include "framework/controls/CEditString.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/support/CArray.h"
#include "framework/windows/CPopup.h"

namespace Tarvo {

class CComboBox;
class CComboPopdown;
class CComboSheet;
class CScroller;

// Combo options (layout constants of the same names) and key passing.
enum : uint32_t {
  kCombo_NoOptions = 0,
  kCombo_Editable = 0x1,
  kCombo_CustomItems = 0x2,
  kCombo_PassTab = 0x8,
  kCombo_PassEnter = 0x10,
  kCombo_PassReturn = 0x20,
  kCombo_PassCancel = 0x40,
  kCombo_PassXArrows = 0x80,
  kCombo_PassYArrows = 0x100,
  kCombo_PassInvalid = 0x200,
  kCombo_NoChangedMessage = 0x400,
  kCombo_NoEnteredMessage = 0x800,
};

inline constinit const CNamedID kID_ComboBoxEdit{"Tarvo/ComboBox/Edit"};
inline constinit const CNamedID kID_ComboBoxPopdown{"Tarvo/ComboBox/Popdown"};
inline constinit const CNamedID kID_ComboPopdownScroller{"Tarvo/ComboPopdown/Scroller"};
inline constinit const CNamedID kID_ComboPopdownSheet{"Tarvo/ComboPopdown/Sheet"};

class CComboItem {
public:
  enum : unsigned long { kDisabled = 1, kDivider = 2 };

  CComboItem(const CString& text, unsigned long flags, void* data);
  virtual ~CComboItem();
  CComboItem(const CComboItem&) = delete;
  CComboItem& operator=(const CComboItem&) = delete;

  virtual void SetText(const CString& text, bool redrawNow);
  virtual void SetEnabled(bool enabled, bool redrawNow);
  virtual void SetData(void* data) { fData = data; }
  /// Draws the item into cell; sheet is null in the box's own item area.
  /// Here: the text on the eraser, or white on the selection colour when
  /// selected; a divider as a line across the middle.
  virtual void Draw(CComboBox& box, CContext* context, const CRectL& cell, CRegion& clip,
                    const CBrush& eraser, CComboSheet* sheet, bool selected);

  unsigned long Flags() const { return fFlags; }
  bool IsEnabled() const { return !(fFlags & kDisabled); }
  bool IsDivider() const { return fFlags & kDivider; }
  bool IsSelectable() const { return !(fFlags & (kDisabled | kDivider)); }
  const CString& Text() const { return fText; }
  void* Data() const { return fData; }

private:
  unsigned long fFlags;
  CString fText;
  void* fData;
};

class CComboEdit : public CEditString {
public:
  /// In the box's item rectangle, single-line and frameless, with the box's
  /// font and character limit; vertical arrows go to the box.
  CComboEdit(CComboBox& box, const CRectL& frame, const CFont& font, long maxCharacters);
  ~CComboEdit() override;

  CComboBox& Box() const { return fBox; }

  void DoEditOn() override;
  void DoEditOff() override;
  void Changed() override;
  bool Entered() override;
  bool SendEnteredCommand() override;
  bool IsValidKey(const CKeyboardMessage& message) override;
  bool PreprocessKey(const CKeyboardMessage& message, bool& passOn) override;

private:
  CComboBox& fBox;
};

class CComboBox : public CPane {
public:
  using CItemList = CList<CComboItem, CObjectBlock>;

  /// From a layout: "view_options" (target always added), "max_items" (32),
  /// "max_characters" (0), "control_font", "combo_options", then
  /// "combo_editable" and "combo_custom_items".
  CComboBox(CView& parent, CExpressView& layout);
  CComboBox(CView& parent, const CRectL& frame, uint32_t viewOptions, uint32_t binding, CObjID id,
            uint32_t comboOptions, long maxItems, long maxCharacters, const CFont& font);
  ~CComboBox() override;

  static CViewBuilderBase* GetBuilder();
  /// The combo options of a layout: "combo_options", then each boolean.
  /// The text's height plus the item frame's and 4 pixels of air.
  static int32_t DefaultHeight(const CFontMetrics& metrics, bool editable);

  // CView and CPane
  void AdjustView(const CRectL& delta) override;
  CPointL GetMinSize() const override;
  CPointL GetDefaultSize() const override;
  void Draw(const CRegion& region) override;
  void SetCursor(const CMouseState& state) override;
  void Click(const CMouseClick& click) override;
  bool HandleKeyboard(const CKeyboardMessage& message) override;
  void DoActivate() override;
  void DoDeactivate() override;
  CMessenger* GetDefaultBullseye() override;
  CMessenger* GetRetireBullseye() override;
  void BullseyeSelect() override { SelectAll(); }
  bool HandleCommand(const CCommandMessage& message) override;
  bool HandleMenu(const CMenuMessage& message) override;
  void Bullseye_Activate() override;
  void Bullseye_Deactivate() override;

  // Text: the field's, when the box is editable
  virtual bool IsEditable() const;
  virtual void SetEditable(bool on);
  virtual void SetFont(const CFont& font) { fFont = font; }
  virtual CString GetString() const;
  virtual void SetString(const CString& text, bool localize, bool redrawNow);
  virtual unsigned long StringLength() const;
  virtual bool CanFitMoreCharacters();
  virtual void GetSelection(long& start, long& end) const;
  virtual void SetSelection(long start, long end);
  virtual void SelectAll();

  // Station
  virtual unsigned long GetStation() const { return fStation; }
  virtual CComboItem* GetStationItem() const { return GetItemByPosition(fStation); }
  virtual void SetStation(unsigned long position, bool redrawNow);
  virtual CString PosToString(unsigned long position) const;
  virtual unsigned long StringToPos(const CString& text) const;

  // Items
  virtual unsigned long ItemCount() const { return fItems.Count(); }
  virtual CComboItem* GetItemByIndex(unsigned long index) const;
  virtual CComboItem* GetItemByPosition(unsigned long position) const;
  virtual unsigned long ItemToIndex(const CComboItem* item) const;
  virtual unsigned long ItemToPosition(const CComboItem* item) const;
  virtual bool IsItemEnabled(unsigned long position) const;
  virtual bool IsItemDivider(unsigned long position) const;
  virtual bool IsItemSelectable(unsigned long position) const;
  virtual CString GetItemText(unsigned long position) const;
  virtual void* GetItemData(unsigned long position) const;
  virtual void SetItemText(unsigned long position, const CString& text, bool redrawNow);
  virtual void SetItemEnabled(unsigned long position, bool enabled, bool redrawNow);
  virtual void SetItemData(unsigned long position, void* data);
  /// The nearest selectable position from position (clamped to the items)
  /// toward 1 (upward) or toward the count; false when there is none.
  virtual bool ConfirmNudgePosition(unsigned long& position, bool upward) const;
  virtual void AppendItem(CComboItem* item, bool update, bool redrawNow);
  virtual void PrependItem(CComboItem* item, bool update, bool redrawNow);
  virtual void InsertItem(CComboItem* item, unsigned long position, bool update, bool redrawNow);
  virtual void RemoveItem(unsigned long position, bool update, bool redrawNow);
  virtual void RemoveAllItems(bool update, bool redrawNow);
  virtual void UpdateItems(bool redrawNow) { SetListSelection(fStation, redrawNow); }
  virtual void UpdateItem(unsigned long position, bool redrawNow);

  // Geometry (local coordinates)
  virtual CRectL GetItemFrame() const;
  virtual CRectL GetItemRect() const;
  virtual CRectL GetPopupRect() const;

  // Edit commands of the field
  virtual bool CanPaste();
  virtual void DoCut();
  virtual void DoCopy();
  virtual void DoPaste();
  virtual void DoClear();

  // Reports
  virtual void DoEditOn();
  virtual void DoEditOff() {}
  /// Matches the typed text to an item; true when the station changed.
  virtual bool UpdateStringPos();
  virtual void Changed();
  virtual bool Entered();
  virtual bool SendEnteredCommand();
  virtual void StationChanged(unsigned long opening, unsigned long previous, unsigned long current,
                              bool tracking, bool post);
  virtual bool IsPassKey(const CKeyboardMessage& message);
  virtual bool IsValidKey(const CKeyboardMessage& message);
  virtual bool PreprocessKey(const CKeyboardMessage& message, bool& handled);

  // Inspection
  uint32_t ComboFlags() const { return fFlags; }
  bool HasEditField() const { return (fFlags & kCombo_Editable) && fEdit != nullptr; }
  long MaxItems() const { return fMaxItems; }
  long MaxCharacters() const { return fMaxCharacters; }
  const CFont& GetFont() const { return fFont; }
  CComboEdit* Edit() const { return fEdit; }
  CComboPopdown* Popdown() const { return fPopdown; }
  bool IsPopupOpen() const { return fPopupOpen; }

protected:
  void DestructPane() override;
  /// Shows the item at position: its text in the field, or the item area
  /// redrawn.
  virtual void SetListSelection(unsigned long position, bool redrawNow);

private:
  void Construct();
  void ClosePopdown();
  void RedrawArea(const CRectL& area);

  CItemList fItems{0, 8};
  uint32_t fFlags = 0;
  unsigned long fStation = 0;
  long fMaxItems = 32;
  long fMaxCharacters = 0;
  CFont fFont;
  CComboEdit* fEdit = nullptr;
  CComboPopdown* fPopdown = nullptr;
  bool fPopupOpen = false;
  bool fDestructed = false;
};

class CComboPopdown : public CPopup {
public:
  explicit CComboPopdown(CComboBox& box);
  ~CComboPopdown() override;

  CComboBox& Box() const { return fBox; }
  CScroller* Scroller() const { return fScroller; }
  CComboSheet* Sheet() const { return fSheet; }

  void DoBuild() override;
  void DoDispose() override;
  CView* PopupView() override;
  /// The box's width; as many rows as there are items, at most its
  /// maximum, each the height of the box's item rectangle.
  CPointL PopupSize() const override;

private:
  CScroller* fScroller = nullptr;
  CComboSheet* fSheet = nullptr;
  CComboBox& fBox;
};

class CComboSheet : public CCellSheet {
public:
  CComboSheet(CView& parent, const CRectL& frame, CComboBox& box, CComboPopdown& popdown);
  ~CComboSheet() override;

  CComboBox& Box() const { return fBox; }
  unsigned long OpeningStation() const { return fOpening; }
  unsigned long TrackStartStation() const { return fTrackStart; }
  unsigned long CurrentStation() const { return fCurrent; }
  bool HasEntered() const { return fEntered; }

  void InitializeView() override;
  bool IsAutoScrollLocation(const CPointL& p, const CTracker* tracker) const override;
  void Click(const CMouseClick& click) override;
  bool MultiClick(const CMouseClick&, uint32_t) override { return false; }
  bool TrackBegin(CViewTracker& tracker) override;
  bool TrackChange(CViewTracker& tracker, bool moved, bool modifiersChanged) override;
  void TrackEnd(CViewTracker& tracker, bool cancelled) override;
  bool HandleKeyboard(const CKeyboardMessage& message) override;
  void DrawSheetCell(long index, const CRectL& cell, const CRectL& frame, CRegion& remaining,
                     CRegion& frameRegion, CRegion& selectionRegion) override;
  bool TestCellRollover(long index, long x, long y, long& part) override;
  long BuildCells() override;

  /// Makes position current (the box's station follows) and reports it.
  virtual void ChangeStation(unsigned long position, bool tracking, bool post, bool scroll);
  virtual void TrackList(const CMouseState& state);

private:
  /// Posts the change from the opening station, if any, and closes.
  void Commit();

  CComboBox& fBox;
  CComboPopdown& fPopdown;
  unsigned long fOpening;
  unsigned long fTrackStart;
  unsigned long fCurrent;
  bool fEntered = false;
};

} // namespace Tarvo

#endif
