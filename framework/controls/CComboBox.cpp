//===- framework/controls/CComboBox.cpp - Pop-down lists with an optional text field
#include "framework/controls/CComboBox.h"

#include <algorithm>

#include "framework/controls/CScrollPane.h"
#include "framework/controls/CSliderControl.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/CExpressView.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CContext.h"
#include "framework/views/CCursor.h"

namespace Tarvo {

namespace {

// Framework key numbers and the platform's virtual key codes.
constexpr unsigned long kComboBoxKeyHome = 132, kComboBoxKeyEnd = 133, kComboBoxKeyUp = 142, kComboBoxKeyDown = 143;
constexpr uint32_t kVirtualUp = 126, kVirtualDown = 125, kVirtualTab = 48;

// The assertion pins the combined value, so a change to one of the three kBind constants that
// alters the list's binding stops the build here.
constexpr uint32_t kSheetBinding = kBind_Sizeable | kBind_YScrollable | kBind_LimitTopLeft;
static_assert(kSheetBinding == 0xC203);

CFont ComboBoxLayoutFont(const CExpressView& layout) {
  return YvoControlFont(layout);
}

// Left and top edges count as inside, right and bottom do not: for a rectangle from 0 to 10, x = 9
// is in and x = 10 is out. Two rectangles that share an edge therefore never both claim a point,
// and an empty one claims none.
bool Inside(const CRectL& r, const CPointL& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

// CComboItem -------------------------------------------------------------------

CComboItem::CComboItem(const CString& text, unsigned long flags, void* data)
    : fFlags(flags), fText(text), fData(data) {}

CComboItem::~CComboItem() = default;

void CComboItem::SetText(const CString& text, bool) { fText = text; }

// Only the flag changes here and the redraw argument is ignored; CComboBox::SetItemEnabled follows
// this call with UpdateItem, which handles the display.
void CComboItem::SetEnabled(bool enabled, bool) {
  fFlags = enabled ? (fFlags & ~static_cast<unsigned long>(kDisabled)) : (fFlags | kDisabled);
}

void CComboItem::Draw(CComboBox& box, CContext*, const CRectL& cell, CRegion&, const CBrush& eraser,
                      CComboSheet* sheet, bool selected) {
  // In the list, the list's port and state: the box's window may be
  // inactive while its pop-down is in front.
  const CView& shown = sheet != nullptr ? static_cast<const CView&>(*sheet) : box;
  CSystemPort* port = shown.GetPort();
  if (port == nullptr)
    return;
  // An item that cannot be chosen, or a view that is disabled or inactive, loses the highlight as
  // well as the normal text flags, even when the item is the current station.
  const bool lit = shown.IsAble() && shown.IsActive() && IsSelectable();
  const bool highlighted = selected && lit;
  if (highlighted)
    port->FillRect(cell, CDrawTools::Brush(Brush_3DSelect));
  else
    port->EraseRect(cell, eraser);
  // Integer halves round down: a cell from 20 to 37 has its middle at 20 + 17 / 2 = 28. Both the
  // divider line and the text are placed by it, after the whole background has been painted.
  const int32_t middle = cell.top + (cell.bottom - cell.top) / 2;
  if (IsDivider()) {
    port->FillRect(CRectL(cell.left, middle, cell.right, middle + 1),
                   CDrawTools::Brush(Brush_DimBorder));
    return;
  }
  if (fText.IsEmpty())
    return;
  CFont font = box.GetFont();
  if (highlighted)
    font.SetForeground(*CDrawTools::Get(true)->Color(Color_3DTextInvert));
  port->DrawString(fText, CPointL(cell.left + 2, middle), font, kAlign_Left, kTextPos_Middle,
                   CTextFlags(lit ? 1 : 3));
}

// CComboEdit -------------------------------------------------------------------

CComboEdit::CComboEdit(CComboBox& box, const CRectL& frame, const CFont& font, long maxCharacters)
    : CEditString(box, frame, CRectL(1, 1, 1, 1), CFlags<unsigned long>(kView_TabStop),
                  CFlags<unsigned long>(kBind_Sizeable), kID_ComboBoxEdit.ID(),
                  CFlags<unsigned long>(kEdit_NoFrame), font, kAlign_Default, maxCharacters),
      fBox(box) {
  SetIgnoreYArrows(true);
}

CComboEdit::~CComboEdit() = default;

void CComboEdit::DoEditOn() { fBox.DoEditOn(); }

// The text is committed before the box hears that editing ended, so kValue_Entered goes out first.
// If focus is lost in the middle of a commit, the guard in Entered keeps this from committing
// twice.
void CComboEdit::DoEditOff() {
  Entered();
  fBox.DoEditOff();
}

void CComboEdit::Changed() {
  if (!(fEditFlags & kChangesMuted))
    fBox.Changed();
}

// The commit can come back here, for instance when the receiver of kValue_Entered moves the focus
// and DoEditOff runs. The nested call returns true without reporting again.
bool CComboEdit::Entered() {
  if (fEditFlags & kCommitting)
    return true;
  // kChangesMuted may already be set on entry, so its earlier state is remembered and put back
  // rather than simply cleared. While the commit runs, text set by the receiver does not reach
  // CComboBox::Changed.
  const uint32_t kept = fEditFlags & (kChangesMuted | kCommitting);
  fEditFlags |= kChangesMuted | kCommitting;
  struct Restore {
    uint32_t& flags;
    uint32_t kept;
    ~Restore() { flags = (flags & ~(kChangesMuted | kCommitting)) | kept; }
  } restore{fEditFlags, kept};
  // The result is computed first and the flags are restored afterwards by the destructor of
  // restore, also when the call throws.
  return fBox.Entered();
}

bool CComboEdit::SendEnteredCommand() { return fBox.SendEnteredCommand(); }

bool CComboEdit::IsValidKey(const CKeyboardMessage& message) { return fBox.IsValidKey(message); }

bool CComboEdit::PreprocessKey(const CKeyboardMessage& message, bool& passOn) {
  if (message.ID() == kMsg_KeyDown &&
      (message.Key().KeyCode() == kVirtualUp || message.Key().KeyCode() == kVirtualDown)) {
    // The box steps its station with them.
    passOn = true;
    return true;
  }
  return CEditString::PreprocessKey(message, passOn);
}

// CComboBox --------------------------------------------------------------------

CComboBox::CComboBox(CView& parent, CExpressView& layout)
    : CPane(parent, YvoFrame(layout, &parent), YvoViewOptions(layout) | kView_Target,
            YvoViewBinding(layout), YvoViewID(layout)),
      fFlags((YvoComboOptions(layout, kCombo_NoOptions) & (kCombo_Editable | kCombo_CustomItems)) |
             kCombo_PassTab),
      fMaxItems(YvoMaxItems(layout, 32)), fMaxCharacters(YvoMaxCharacters(layout, 0)),
      fFont(ComboBoxLayoutFont(layout)) {
  Construct();
}

CComboBox::CComboBox(CView& parent, const CRectL& frame, uint32_t viewOptions, uint32_t binding,
                     CObjID id, uint32_t comboOptions, long maxItems, long maxCharacters,
                     const CFont& font)
    : CPane(parent, frame, viewOptions | kView_Target, binding, id),
      fFlags((comboOptions & (kCombo_Editable | kCombo_CustomItems)) | kCombo_PassTab),
      fMaxItems(maxItems), fMaxCharacters(maxCharacters), fFont(font) {
  // Only kCombo_Editable and kCombo_CustomItems are taken from the caller's options; other bits
  // passed in are dropped and kCombo_PassTab is set regardless. The constructor that reads a
  // layout masks in the same way.
  Construct();
}

// Shared end of both constructors. It runs after the base pane and the fields are set, because the
// edit field takes its place from GetItemRect, which needs Bounds, and copies its settings from
// fFont and fMaxCharacters.
void CComboBox::Construct() {
  // Zero or a negative limit would give a list without rows in PopupSize, so it becomes 32.
  if (fMaxItems <= 0)
    fMaxItems = 32;
  if (fFlags & kCombo_Editable)
    fEdit = new CComboEdit(*this, GetItemRect(), fFont, fMaxCharacters);
  SetTargeting(IsTargetView(), IsBullseyeView(), false);
  SetNoFocusOnClick(true);
}

// DestructPane may already have run by the time the destructor is reached; fDestructed keeps the
// teardown from running a second time.
CComboBox::~CComboBox() {
  if (!fDestructed)
    CComboBox::DestructPane();
}

// The order matters. fPopdown is cleared before the delete, so a kMsg_PopupClosed sent while the
// list goes away no longer matches in HandleCommand. fEdit is cleared before the base deletes the
// children, so the focus methods stop offering it. The items go last, because the list's sheet and
// the station lookups read them until then.
void CComboBox::DestructPane() {
  fDestructed = true;
  CComboPopdown* popdown = fPopdown;
  fPopdown = nullptr;
  fPopupOpen = false;
  delete popdown;
  fEdit = nullptr; // a child: it goes with the others
  CPane::DestructPane();
  fItems.DeleteAndRemoveAll();
}

// Geometry -----------------------------------------------------------------------

int32_t CComboBox::DefaultHeight(const CFontMetrics& metrics, bool) {
  // With ascent 12, descent 3, leading 1 and frame insets of 2 above and below, the height is 16 +
  // 4 + 4 = 24. The unnamed argument has no influence: editable and plain boxes are equally high.
  const CRectL inset = ThemeFrameSize(kThemeFrame_EditText);
  return metrics.ascent + metrics.descent + metrics.leading + inset.top + inset.bottom + 4;
}

// This and GetItemFrame split Bounds at the same x, with the button's width taken from the box's
// height. A box 120 wide with a button of 20 gives an item frame from 0 to 100 and a button from
// 100 to 120. Change one and the other must follow, or they overlap or leave a gap.
CRectL CComboBox::GetPopupRect() const {
  const CRectL b = Bounds();
  return CRectL(b.right - DropDownButtonWidth(b.Height()), b.top, b.right, b.bottom);
}

CRectL CComboBox::GetItemFrame() const {
  const CRectL b = Bounds();
  return CRectL(b.left, b.top, b.right - DropDownButtonWidth(b.Height()), b.bottom);
}

// Besides placing the text, this rectangle sets the size of a row in the pop-down: CComboSheet
// uses it for its cells and CComboPopdown::PopupSize for its height. The extra unit is taken at
// the left and top only.
CRectL CComboBox::GetItemRect() const {
  const CRectL f = GetItemFrame(), i = ThemeFrameSize(kThemeFrame_EditText);
  return CRectL(f.left + i.left + 1, f.top + i.top + 1, f.right - i.right, f.bottom - i.bottom);
}

namespace {
CPointL SizeFor(const CComboBox& box, const char* sample) {
  // GetPort is asked for only once the box has a context. Without a port nothing can be measured
  // and the size is (0, 0), so a caller must be ready for that.
  CSystemPort* port = box.GetContext() != nullptr ? box.GetPort() : nullptr;
  if (port == nullptr)
    return CPointL(0, 0);
  CFontMetrics metrics;
  port->FontMetrics(box.GetFont(), metrics);
  const CRectL i = ThemeFrameSize(kThemeFrame_EditText);
  const int32_t text = port->StringWidth(CString(sample), box.GetFont(), CTextFlags());
  return CPointL(text + i.left + i.right + 23,
                 CComboBox::DefaultHeight(metrics, box.ComboFlags() & kCombo_Editable));
}
} // namespace

CPointL CComboBox::GetMinSize() const { return SizeFor(*this, "00"); }

CPointL CComboBox::GetDefaultSize() const { return SizeFor(*this, "To Do"); }

void CComboBox::AdjustView(const CRectL& delta) { CPane::AdjustView(delta); }

// Items --------------------------------------------------------------------------

CComboItem* CComboBox::GetItemByIndex(unsigned long index) const {
  // Indexes count from 0 and positions from 1. Position 0 means no item, so position 3 reads
  // fItems[2], and anything out of range yields null, which the accessors below turn into false,
  // an empty string or null.
  return index < fItems.Count() ? fItems[index] : nullptr;
}

CComboItem* CComboBox::GetItemByPosition(unsigned long position) const {
  return position > 0 ? GetItemByIndex(position - 1) : nullptr;
}

// Zero is the answer for the first item and also for a null or unknown one. Where the difference
// matters, use ItemToPosition, whose 0 can only mean not found.
unsigned long CComboBox::ItemToIndex(const CComboItem* item) const {
  for (unsigned long i = 0; item != nullptr && i < fItems.Count(); ++i)
    if (fItems[i] == item)
      return i;
  return 0;
}

unsigned long CComboBox::ItemToPosition(const CComboItem* item) const {
  for (unsigned long i = 0; item != nullptr && i < fItems.Count(); ++i)
    if (fItems[i] == item)
      return i + 1;
  return 0;
}

bool CComboBox::IsItemEnabled(unsigned long position) const {
  const CComboItem* item = GetItemByPosition(position);
  return item != nullptr && item->IsEnabled();
}

bool CComboBox::IsItemDivider(unsigned long position) const {
  const CComboItem* item = GetItemByPosition(position);
  return item != nullptr && item->IsDivider();
}

bool CComboBox::IsItemSelectable(unsigned long position) const {
  const CComboItem* item = GetItemByPosition(position);
  return item != nullptr && item->IsSelectable();
}

CString CComboBox::GetItemText(unsigned long position) const {
  const CComboItem* item = GetItemByPosition(position);
  return item != nullptr ? item->Text() : CString();
}

void* CComboBox::GetItemData(unsigned long position) const {
  const CComboItem* item = GetItemByPosition(position);
  return item != nullptr ? item->Data() : nullptr;
}

void CComboBox::SetItemText(unsigned long position, const CString& text, bool redrawNow) {
  if (CComboItem* item = GetItemByPosition(position)) {
    item->SetText(text, redrawNow);
    UpdateItem(position, redrawNow);
  }
}

void CComboBox::SetItemEnabled(unsigned long position, bool enabled, bool redrawNow) {
  if (CComboItem* item = GetItemByPosition(position)) {
    item->SetEnabled(enabled, redrawNow);
    UpdateItem(position, redrawNow);
  }
}

void CComboBox::SetItemData(unsigned long position, void* data) {
  if (CComboItem* item = GetItemByPosition(position))
    item->SetData(data);
}

// Finds the nearest selectable item at or beyond position, looking in one direction only. With a
// divider at 2 between selectable items 1 and 3, position 2 becomes 3 going down and 1 going up.
// On failure position keeps the caller's value, except that an empty list sets it to 0.
bool CComboBox::ConfirmNudgePosition(unsigned long& position, bool upward) const {
  const unsigned long count = ItemCount();
  if (count == 0) {
    position = 0;
    return false;
  }
  // Callers may pass one step too many: position 6 in a list of 5 starts at 5.
  unsigned long p = std::clamp<unsigned long>(position, 1, count);
  for (;;) {
    if (IsItemSelectable(p)) {
      position = p;
      return true;
    }
    // The end is tested before the step, so the unsigned p never drops to 0 or passes count, and
    // the loop must finish.
    if (upward ? p == 1 : p == count)
      return false;
    p = upward ? p - 1 : p + 1;
  }
}

// The box takes ownership: the item is later deleted by RemoveItem, RemoveAllItems or
// DestructPane. A caller adding many items can pass update as false until the last one.
void CComboBox::InsertItem(CComboItem* item, unsigned long position, bool update, bool redrawNow) {
  if (item == nullptr)
    return;
  const unsigned long count = ItemCount();
  // Position 0 inserts at the front, and anything past count + 1 appends.
  position = std::clamp<unsigned long>(position, 1, count + 1);
  fItems.InsertOrDelete(position - 1, item);
  // The station stays with its item. At station 3, an insertion at 2 makes it 4, while one at 4
  // leaves it. Station 0 is below every valid position, so no selection stays no selection.
  if (fStation >= position)
    ++fStation;
  if (update)
    UpdateItems(redrawNow);
}

void CComboBox::AppendItem(CComboItem* item, bool update, bool redrawNow) {
  InsertItem(item, ItemCount() + 1, update, redrawNow);
}

void CComboBox::PrependItem(CComboItem* item, bool update, bool redrawNow) {
  InsertItem(item, 1, update, redrawNow);
}

// The item is deleted, so pointers to it become invalid. A position outside the list is clamped,
// which means that a number that is too large removes the last item.
void CComboBox::RemoveItem(unsigned long position, bool update, bool redrawNow) {
  const unsigned long count = ItemCount();
  if (count == 0)
    return;
  position = std::clamp<unsigned long>(position, 1, count);
  fItems.DeleteAndRemove(position - 1);
  // Items after the removed one move up, and the station with them. Removing the station itself
  // selects the item before it: station 3 becomes 2, and station 1 becomes 0, meaning none. No
  // StationChanged message is sent for this.
  if (fStation >= position)
    --fStation;
  if (update)
    UpdateItems(redrawNow);
}

void CComboBox::RemoveAllItems(bool update, bool redrawNow) {
  fItems.DeleteAndRemoveAll();
  fStation = 0;
  if (update)
    UpdateItems(redrawNow);
}

// Outside the open list only the station's item is on display, so a change to another item needs
// no drawing here.
void CComboBox::UpdateItem(unsigned long position, bool redrawNow) {
  if (position == fStation)
    SetListSelection(fStation, redrawNow);
}

// Station ------------------------------------------------------------------------

void CComboBox::SetStation(unsigned long position, bool redrawNow) {
  // A position past the end selects the last item. The method sends no StationChanged itself;
  // callers acting for the user, such as HandleKeyboard and CComboSheet::ChangeStation, do so
  // afterwards.
  position = std::min(position, ItemCount());
  if (position == fStation)
    return;
  // The station is stored before the field's text is replaced, so a Changed raised by that
  // replacement would be compared with the new position and not the old one.
  fStation = position;
  SetListSelection(position, redrawNow);
}

void CComboBox::SetListSelection(unsigned long position, bool redrawNow) {
  if (!HasEditField()) {
    RedrawContent(redrawNow);
    return;
  }
  // At position 0 there is no item, and the text already in the field stays as it is.
  if (const CComboItem* item = GetItemByPosition(position))
    fEdit->SetString(item->Text(), false, redrawNow);
}

// With no item at position, the text of the edit field stands in for it.
CString CComboBox::PosToString(unsigned long position) const {
  if (const CComboItem* item = GetItemByPosition(position))
    return item->Text();
  return GetString();
}

unsigned long CComboBox::StringToPos(const CString& text) const {
  // The first pass respects case and the second ignores it, so an exact match wins wherever it
  // stands. With the items "ab" and "AB", the text "AB" gives 2, while "Ab" fails the first pass
  // and gives 1. Among equal texts the first item wins.
  for (bool caseSensitive : {true, false})
    for (unsigned long i = 0; i < fItems.Count(); ++i) {
      const CComboItem* item = fItems[i];
      // Dividers and disabled items are passed over, so typing the text of one counts as free
      // text.
      if (item == nullptr || !item->IsSelectable())
        continue;
      if (item->Text().Compare(text, caseSensitive, true, false) == 0)
        return i + 1;
    }
  return 0;
}

// Makes the station follow the typed text; text that matches no selectable item sets it to 0. The
// result tells whether it moved, and Changed and Entered use that to decide on a StationChanged
// message.
bool CComboBox::UpdateStringPos() {
  unsigned long position = StringToPos(GetString());
  if (!IsItemSelectable(position))
    position = 0;
  if (position == fStation)
    return false;
  fStation = position;
  return true;
}

// Text ---------------------------------------------------------------------------

bool CComboBox::IsEditable() const { return HasEditField() && fEdit->IsEditable(); }

void CComboBox::SetEditable(bool on) {
  if (HasEditField())
    fEdit->SetEditable(on);
}

// This and the text calls down to DoClear go to the edit field. Without one they do nothing, or
// give an empty string, false or an empty selection at 0.
CString CComboBox::GetString() const { return HasEditField() ? fEdit->GetString() : CString(); }

void CComboBox::SetString(const CString& text, bool localize, bool redrawNow) {
  if (HasEditField())
    fEdit->SetString(text, localize, redrawNow);
}

unsigned long CComboBox::StringLength() const { return GetString().Count(); }

bool CComboBox::CanFitMoreCharacters() { return HasEditField() && fEdit->CanFitMoreCharacters(); }

void CComboBox::GetSelection(long& start, long& end) const {
  start = end = 0;
  if (HasEditField())
    fEdit->GetSelection(start, end);
}

void CComboBox::SetSelection(long start, long end) {
  if (HasEditField())
    fEdit->SetSelection(start, end);
}

void CComboBox::SelectAll() {
  if (HasEditField())
    fEdit->SelectAll();
}

bool CComboBox::CanPaste() { return HasEditField() && fEdit->CanPaste(); }

void CComboBox::DoCut() {
  if (HasEditField())
    fEdit->DoCut();
}

void CComboBox::DoCopy() {
  if (HasEditField())
    fEdit->DoCopy();
}

void CComboBox::DoPaste() {
  if (HasEditField())
    fEdit->DoPaste();
}

void CComboBox::DoClear() {
  if (HasEditField())
    fEdit->DoClear();
}

// Focus --------------------------------------------------------------------------

CMessenger* CComboBox::GetDefaultBullseye() {
  // In an editable box the field takes the focus for the box; when it is absent or cannot take it,
  // the pane's own choice applies.
  if (fEdit != nullptr && fEdit->CanBullseye())
    return fEdit;
  return CPane::GetDefaultBullseye();
}

CMessenger* CComboBox::GetRetireBullseye() {
  if (fEdit != nullptr && fEdit->CanBullseye())
    return fEdit;
  return CPane::GetRetireBullseye();
}

void CComboBox::Bullseye_Activate() { CPane::Bullseye_Activate(); }

void CComboBox::Bullseye_Deactivate() { CPane::Bullseye_Deactivate(); }

bool CComboBox::HandleMenu(const CMenuMessage& message) { return CPane::HandleMenu(message); }

void CComboBox::DoActivate() { CPane::DoActivate(); }

void CComboBox::DoDeactivate() { CPane::DoDeactivate(); }

// Reports ------------------------------------------------------------------------

void CComboBox::DoEditOn() {
  if (ID() != kID_NULL)
    SendValue(CValueMessage(this, ID(), kValue_Default));
}

void CComboBox::Changed() {
  // The old station has to be read before UpdateStringPos overwrites it.
  const unsigned long old = fStation;
  const bool moved = UpdateStringPos();
  // The flag silences the messages only; the station has already been brought in line with the
  // text.
  if (fFlags & kCombo_NoChangedMessage)
    return;
  if (ID() != kID_NULL)
    SendValue(CValueMessage(this, ID(), kValue_Changed));
  // The receiver can get two messages with kValue_Changed: a plain one for the text, then one
  // carrying positions if the station moved. Typing the text of item 3 from station 0 sends the
  // second with current 3, previous 0 and opening 0.
  if (moved)
    StationChanged(old, old, fStation, false, false);
}

// Works like Changed but announces kValue_Entered first. It returns true on every path, so the OK
// key in PreprocessKey goes on to SendEnteredCommand.
bool CComboBox::Entered() {
  const unsigned long old = fStation;
  const bool moved = UpdateStringPos();
  if (fFlags & kCombo_NoEnteredMessage)
    return true;
  if (ID() != kID_NULL)
    SendValue(CValueMessage(this, ID(), kValue_Entered));
  if (moved)
    StationChanged(old, old, fStation, false, false);
  return true;
}

bool CComboBox::SendEnteredCommand() {
  if (ID() == kID_NULL)
    return false;
  return SendCommand(CCommandMessage(this, ID()));
}

// Opening is the station when the list opened, previous the one just left. Opened at 2 and dragged
// over 3 to 5, the list reports tracking 3 from 2 and 5 from 3, then on release a change to 5 from
// 2. Nothing is sent when previous equals current, or without a supervisor or an identifier.
void CComboBox::StationChanged(unsigned long opening, unsigned long previous, unsigned long current,
                               bool tracking, bool post) {
  if (Supervisor() == nullptr || previous == current || ID() == kID_NULL)
    return;
  // The message takes the positions in the reverse order of this method's parameters: current,
  // previous, opening.
  const CValMsg<unsigned long> message(this, ID(), tracking ? kValue_Tracking : kValue_Changed,
                                       current, previous, opening);
  // A posted message is queued for later delivery, so the list can finish its own handling before
  // the supervisor reacts.
  if (post)
    CMessageEvent::Post(message, Supervisor(), CMessageEvent::kRouteTarget, 1);
  else
    SendValue(message);
}

bool CComboBox::HandleCommand(const CCommandMessage& message) {
  if (message.ID() == kMsg_PopupClosed.ID() && fPopdown != nullptr &&
      message.Messenger() == static_cast<CMessenger*>(fPopdown)) {
    // ClosePopdown clears the flag before it closes the list, and its callers redraw. Only a close
    // that started elsewhere still finds the flag set and needs the button redrawn here.
    if (fPopupOpen) {
      fPopupOpen = false;
      RedrawArea(GetPopupRect());
    }
    return true;
  }
  return CPane::HandleCommand(message);
}

// Keys ---------------------------------------------------------------------------

bool CComboBox::IsValidKey(const CKeyboardMessage& message) { return message.ID() == kMsg_KeyChar; }

// Key-down messages are judged by key code and characters by their value, so each message kind has
// its own tests. A pass flag must hold for both kinds, or half of a key press would be treated
// differently from the other half.
bool CComboBox::IsPassKey(const CKeyboardMessage& message) {
  const CKeyboardKey& key = message.Key();
  const uint32_t f = fFlags;
  if (message.ID() == kMsg_KeyDown)
    return ((f & kCombo_PassTab) && key.KeyCode() == kVirtualTab) ||
           ((f & kCombo_PassXArrows) && key.IsHorizontalArrowKey()) ||
           ((f & kCombo_PassYArrows) && key.IsVerticalArrowKey());
  if (message.ID() == kMsg_KeyChar) {
    const uint32_t c = key.Character();
    return ((f & kCombo_PassTab) && c == 9) ||
           ((f & kCombo_PassEnter) && c == 3 && key.KeyCode() != 8) ||
           ((f & kCombo_PassReturn) && c == 13) ||
           ((f & kCombo_PassCancel) && key.IsCancelChar(message.Modifiers())) ||
           ((f & kCombo_PassXArrows) && key.IsHorizontalArrowKey()) ||
           ((f & kCombo_PassYArrows) && key.IsVerticalArrowKey()) ||
           ((f & kCombo_PassInvalid) && !IsValidKey(message));
  }
  return false;
}

bool CComboBox::PreprocessKey(const CKeyboardMessage& message, bool& handled) {
  // The flag and the return value are separate results: the cut, copy and paste keys return true
  // with the flag still false.
  handled = false;
  if (HandleEditCommandKey(message, *this))
    return true;
  const bool closed = !fPopupOpen;
  if (message.ID() == kMsg_KeyDown) {
    switch (message.Key().KeyCode()) {
    case 120: DoCut(); return true;
    case 99: DoCopy(); return true;
    case 118:
      // The key is used up even when there is nothing that can be pasted.
      if (CanPaste())
        DoPaste();
      return true;
    default: return false;
    }
  }
  if (message.ID() == kMsg_KeyChar) {
    if (message.IsOK()) {
      // The text is committed before the command goes out, so its receiver finds the station up to
      // date. The method then gives true only if nobody took the command. With the list open
      // neither step runs, as the OK key belongs to CComboSheet.
      if (closed && Entered())
        handled = !SendEnteredCommand();
      return handled;
    }
    if (message.IsCancel()) {
      handled = closed;
      return closed;
    }
  }
  return false;
}

bool CComboBox::HandleKeyboard(const CKeyboardMessage& message) {
  // While the list is open its sheet steps the station, so the box must not move it as well.
  if (!IsVisible() || !IsActive() || !IsAble() || fPopupOpen)
    return CPane::HandleKeyboard(message);
  const bool up = message.MatchesKey(kComboBoxKeyUp);
  if (!up && !message.MatchesKey(kComboBoxKeyDown))
    return CPane::HandleKeyboard(message);
  // From station 0 both keys aim at item 1. Down on the last of 5 items aims at 6, which
  // ConfirmNudgePosition brings back to 5; SetStation and StationChanged then see no change and
  // stay silent.
  unsigned long target = up ? (fStation > 1 ? fStation - 1 : 1) : fStation + 1;
  if (!ConfirmNudgePosition(target, up))
    return true;
  const unsigned long old = fStation;
  SetStation(target, true);
  StationChanged(old, old, target, false, false);
  return true;
}

// Drawing ------------------------------------------------------------------------

void CComboBox::Draw(const CRegion& region) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  const CRectL frame = GetItemFrame(), item = GetItemRect(), button = GetPopupRect();
  const CBrush eraser = CDrawTools::Brush(Brush_White);
  const uint32_t frameState = MakeThemeDrawState(IsActive(), IsAble(), false, false);
  const uint32_t buttonState = MakeThemeDrawState(IsActive(), IsAble(), fPopupOpen, false);
  const CRegion buttonPart(region, CRegion(button), CRegion::IntersectF);
  if (!buttonPart.IsEmpty())
    PaintBehind(buttonPart);
  // The button is drawn 1 unit narrower and 2 units lower in height than its area, so the
  // background painted just before shows along its right and bottom edges.
  PlotDropDownButton(*port, CRectL(button.left, button.top, button.right - 1, button.bottom - 2),
                     buttonState);
  // Only the band between frame and item is erased here; the item's own area is painted by one of
  // the branches below, so it is not painted twice.
  const CRegion ring(CRegion(frame), CRegion(item), CRegion::DifferenceF);
  if (!ring.IsEmpty())
    port->EraseRegion(ring, eraser);
  port->DrawThemeFrame(frame, kThemeFrame_EditText, frameState, false);
  CComboItem* current = GetStationItem();
  // The edit field is a child view that draws its own text, so an editable box only needs the area
  // cleared, just like a box without a station.
  if (HasEditField() || current == nullptr) {
    port->EraseRect(item, eraser);
    return;
  }
  CRegion clip(region, CRegion(item), CRegion::IntersectF);
  if (clip.IsEmpty())
    return;
  CRegion saved;
  port->GetClipRegion(saved);
  // The new clip is cut with the port's existing one, so drawing can only shrink, and long item
  // text cannot run over the button. The destructor of restore puts the old clip back, also when
  // the item's Draw throws.
  port->SetClipRegion(CRegion(saved, clip, CRegion::IntersectF));
  struct Restore {
    CSystemPort* port;
    const CRegion& saved;
    ~Restore() { port->SetClipRegion(saved); }
  } restore{port, saved};
  // A null sheet makes the item use the box's port and state, and the closed box shows its station
  // without a highlight.
  current->Draw(*this, GetContext(), item, clip, eraser, nullptr, false);
}

void CComboBox::SetCursor(const CMouseState& state) {
  if (HasEditField() && IsActive() && IsAble() && Inside(GetItemRect(), state.Where()))
    IBeamCursor().Set();
  else
    ArrowCursor().Set();
}

// Mouse --------------------------------------------------------------------------

void CComboBox::RedrawArea(const CRectL& area) {
  if (IsVisible())
    RedrawContent(CRegion(area), true);
}

// The flag is cleared first so that the kMsg_PopupClosed caused by the close does not redraw; the
// caller has to do that.
void CComboBox::ClosePopdown() {
  fPopupOpen = false;
  if (fPopdown != nullptr && fPopdown->IsOpen())
    CPopup::ClosePopupsTo(fPopdown, false);
}

void CComboBox::Click(const CMouseClick& click) {
  // With an edit field only the button opens the list, as clicks elsewhere belong to the text.
  // Without one the whole box acts as the button.
  const CRectL area = HasEditField() ? GetPopupRect() : Bounds();
  if (!IsAble() || !IsActive() || ItemCount() == 0 || !Inside(area, click.Where())) {
    CPopup::ClosePopupsAbove(dynamic_cast<CPopup*>(GetWindow()), false);
    return;
  }
  // The pop-down is made on the first click and kept for later ones until DestructPane deletes it.
  if (fPopdown == nullptr)
    fPopdown = new CComboPopdown(*this);
  if (fPopdown->IsOpen())
    ClosePopdown();
  else
    fPopupOpen = true;
  // The redraw comes before the pop-up call so that the button already looks pressed while the
  // mouse is being followed.
  RedrawArea(area);
  if (!fPopupOpen)
    return;
  const CRectL b = Bounds();
  // The list hangs one unit below the box's bottom edge. Both points are turned into global
  // coordinates because the list is a window of its own.
  CPointL where = click.Where(), anchor(b.left, b.bottom + 1);
  LocalToGlobal(where);
  LocalToGlobal(anchor);
  const CMouseClick global(where, click.Modifiers(), click.Time(), click.Button(), click.ID());
  bool released;
  try {
    released = fPopdown->PopupWithClick(global, anchor, 0.0, 0.0, NoRound);
  } catch (...) {
    // The button is drawn up again before the exception passes on.
    ClosePopdown();
    if (IsVisible())
      RedrawContent(CRegion(area), false);
    throw;
  }
  // If the call returns false the list stays open, and the button is reset later by HandleCommand
  // when kMsg_PopupClosed arrives.
  if (released && fPopdown != nullptr) {
    ClosePopdown();
    RedrawArea(area);
  }
}

// Builder ------------------------------------------------------------------------

template <> class CPaneBuilder<CComboBox> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    // A width or height given by the layout is kept; only an undefined one is worked out, before
    // the base class measures with the result.
    if (view.MeasuredWidth() == kUndefinedLong) {
      const CRectL i = ThemeFrameSize(kThemeFrame_EditText);
      view.MeasuredWidth() = i.left + i.right + YvoPadWidth(view, 0) + 55;
    }
    if (view.MeasuredHeight() == kUndefinedLong) {
      CFontMetrics metrics;
      if (CSystemPort* port = context.GetPort())
        port->FontMetrics(ComboBoxLayoutFont(view), metrics);
      view.MeasuredHeight() = CComboBox::DefaultHeight(metrics, false) + YvoPadHeight(view, 0);
    }
    CPaneBuilder<CPane>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CComboBox(parent, view); }
};

CViewBuilderBase* CComboBox::GetBuilder() {
  // One builder is created on the first call and lives until the program ends, so the returned
  // pointer stays valid and the caller must not delete it.
  static CPaneBuilder<CComboBox> builder("CComboBox");
  return &builder;
}

// CComboPopdown ----------------------------------------------------------------

CComboPopdown::CComboPopdown(CComboBox& box)
    : CPopup(box, CFlags<unsigned long>(kWin_CanBullseye), CWindowState(),
             kID_ComboBoxPopdown.ID()),
      fBox(box) {}

CComboPopdown::~CComboPopdown() { DestructWindow(); }

CPointL CComboPopdown::PopupSize() const {
  // The list is as high as its items up to the limit, and the rest is reached by scrolling. With
  // 40 items, a limit of 32 and rows of 19, the height is 32 * 19 = 608.
  const long rows = std::min<long>(fBox.MaxItems(), static_cast<long>(fBox.ItemCount()));
  return CPointL(fBox.Bounds().Width(), static_cast<int32_t>(rows) * fBox.GetItemRect().Height());
}

// Null before DoBuild and again from the start of DoDispose.
CView* CComboPopdown::PopupView() { return fSheet; }

void CComboPopdown::DoBuild() {
  CPopup::DoBuild();
  fScroller =
      new CScroller(*this, Bounds(), kView_Target, kBind_Sizeable, kID_ComboPopdownScroller.ID(),
                    CRectL(), kScroller_YBar, kFrameEmpty, kScrollbarStyle_Default);
  // The sheet is a child of the scroller and fills its interior, so the scroller has to exist
  // first.
  fSheet = new CComboSheet(*fScroller, fScroller->Interior(0), fBox, *this);
}

// The sheet is deleted before its parent, because the scroller would otherwise delete it as a
// child and the pointer here would dangle. Each field is cleared before its delete, so PopupView
// cannot return a view that is being destroyed.
void CComboPopdown::DoDispose() {
  CComboSheet* sheet = fSheet;
  fSheet = nullptr;
  delete sheet;
  CScroller* scroller = fScroller;
  fScroller = nullptr;
  delete scroller;
  CPopup::DoDispose();
}

// CComboSheet ------------------------------------------------------------------

CComboSheet::CComboSheet(CView& parent, const CRectL& frame, CComboBox& box, CComboPopdown& popdown)
    : CCellSheet(parent, frame, kView_Bullseye, kSheetBinding, kID_ComboPopdownSheet.ID(),
                 kCellSheet_OneDimension, CRectL(),
                 CPointL(box.GetItemRect().Width(), box.GetItemRect().Height()), CPointL(), 0),
      fBox(box), fPopdown(popdown), fOpening(box.GetStation()), fTrackStart(box.GetStation()),
      fCurrent(box.GetStation()) {}

CComboSheet::~CComboSheet() = default;

// Gives the count without calling SetCells: the rows have no CCellSheetItem and are drawn by
// DrawSheetCell. CCellSheet's selection plays no part; the box's station takes its place.
long CComboSheet::BuildCells() { return static_cast<long>(fBox.ItemCount()); }

void CComboSheet::InitializeView() {
  CCellSheet::InitializeView();
  // The base call above must come first, since scrolling to a row needs the cells laid out.
  // Station 5 is row 4; at station 0 the list stays at its start.
  if (const unsigned long station = fBox.GetStation(); station != 0)
    ScrollCellIntoView(static_cast<long>(station) - 1, true);
}

// No row ever counts as a rollover target, so moving the mouse without a press does not change the
// list.
bool CComboSheet::TestCellRollover(long, long, long, long& part) {
  part = 0;
  return false;
}

void CComboSheet::DrawSheetCell(long index, const CRectL& cell, const CRectL&, CRegion& remaining,
                                CRegion&, CRegion&) {
  const unsigned long position = static_cast<unsigned long>(index) + 1;
  const CBrush& eraser = GetEraser(nullptr);
  if (CComboItem* item = fBox.GetItemByPosition(position)) {
    CRegion clip(remaining, CRegion(cell), CRegion::IntersectF);
    // The highlight follows the box's station, not fCurrent, so the station must be set before a
    // row is redrawn.
    item->Draw(fBox, GetContext(), cell, clip, eraser, this, position == fBox.GetStation());
  } else if (CSystemPort* port = GetPort()) {
    port->EraseRect(cell, eraser);
  }
  // The row is taken out of the area still to be painted, whether or not it had an item, so that
  // later background drawing does not cover it.
  RgnDiff(remaining, CRegion(cell));
}

// The one way the open list moves the station. When the position is unchanged no message goes out,
// but a requested scroll still happens, so a key at the end of the list brings a row scrolled out
// of sight back into view.
void CComboSheet::ChangeStation(unsigned long position, bool tracking, bool post, bool scroll) {
  if (position == fCurrent) {
    if (scroll && position != 0)
      ScrollCellIntoView(static_cast<long>(position) - 1, true);
    return;
  }
  const unsigned long old = fCurrent;
  // The box is updated first because both row redraws read its station: the old row then loses the
  // highlight and the new one gains it. The message comes last, when box, rows and fCurrent agree.
  fBox.SetStation(position, true);
  if (old != 0)
    RedrawCell(static_cast<long>(old) - 1, true);
  if (position != 0)
    RedrawCell(static_cast<long>(position) - 1, true);
  fCurrent = position;
  if (scroll && position != 0)
    ScrollCellIntoView(static_cast<long>(position) - 1, true);
  fBox.StationChanged(fOpening, old, position, tracking, post);
}

void CComboSheet::Click(const CMouseClick& click) {
  if (!IsAble() || !IsActive())
    return;
  CViewTracker tracker(*this, kTracker_YAutoScroll, nullptr);
  tracker.TrackView(click, nullptr);
}

bool CComboSheet::TrackBegin(CViewTracker& tracker) {
  // fTrackStart belongs to this press, while fOpening keeps the station from when the sheet was
  // built, so several presses in one opening still report against the same starting point.
  fTrackStart = fCurrent = fBox.GetStation();
  // Must be cleared before TrackList, which sets it again at once if the press is already inside
  // the list.
  fEntered = false;
  TrackList(tracker.CurrentState());
  return true;
}

bool CComboSheet::TrackChange(CViewTracker& tracker, bool, bool) {
  TrackList(tracker.CurrentState());
  return true;
}

void CComboSheet::TrackList(const CMouseState& state) {
  // The station at the press is the fallback. With a press at 2, moving over item 4 selects 4, and
  // moving on to a divider or off the rows returns to 2. Until the pointer has been inside the
  // view once, nothing else can be chosen.
  unsigned long candidate = fTrackStart;
  CRectL view;
  GetView(view);
  const CPointL p = state.Where();
  if (Inside(view, p))
    fEntered = true;
  long index;
  if (fEntered && GetCellByLocation(p, index) &&
      fBox.IsItemSelectable(static_cast<unsigned long>(index) + 1))
    candidate = static_cast<unsigned long>(index) + 1;
  // No scrolling is asked for here, since during a drag the tracker's automatic scrolling moves
  // the list.
  ChangeStation(candidate, true, false, false);
}

bool CComboSheet::IsAutoScrollLocation(const CPointL& p, const CTracker*) const {
  CRectL view;
  GetView(view);
  // A drag that starts on the box's button is outside the list at first; requiring an earlier
  // entry keeps the list from scrolling before the pointer gets there.
  return fEntered && !Inside(view, p);
}

void CComboSheet::TrackEnd(CViewTracker&, bool) {
  // If the pointer never entered the list, releasing the button leaves it open for a second click
  // or the keys.
  if (fEntered)
    fPopdown.SetClosing(true);
  // The final report passes fOpening as previous too, so the supervisor sees one move over the
  // whole opening. It is posted, since the list is about to close.
  if (fCurrent != fOpening)
    fBox.StationChanged(fOpening, fOpening, fCurrent, false, true);
}

// The keyboard's counterpart of TrackEnd. It sends the same final message but closes in every
// case, since no pointer has to have entered.
void CComboSheet::Commit() {
  if (fCurrent != fOpening)
    fBox.StationChanged(fOpening, fOpening, fCurrent, false, true);
  fPopdown.SetClosing(true);
}

bool CComboSheet::HandleKeyboard(const CKeyboardMessage& message) {
  if (!IsVisible() || !IsActive() || !IsAble())
    return CCellSheet::HandleKeyboard(message);
  if (message.IsOK()) {
    Commit();
    return true;
  }
  if (message.IsCancel()) {
    // Cancel undoes the moves with a tracking message only: opened at 2 and now at 5, the
    // supervisor hears tracking 2 from 5, and no kValue_Changed follows.
    ChangeStation(fOpening, true, true, true);
    fPopdown.SetClosing(true);
    return true;
  }
  const unsigned long count = fBox.ItemCount();
  unsigned long target;
  bool upward;
  if (message.MatchesKey(kComboBoxKeyUp)) {
    target = fCurrent > 1 ? fCurrent - 1 : 1;
    upward = true;
  } else if (message.MatchesKey(kComboBoxKeyDown)) {
    target = fCurrent + 1;
    upward = false;
  } else if (message.MatchesKey(kComboBoxKeyHome)) {
    target = 1;
    upward = false;
  } else if (message.MatchesKey(kComboBoxKeyEnd)) {
    target = count;
    upward = true;
  } else {
    return CCellSheet::HandleKeyboard(message);
  }
  // The key is used up even if no item can be chosen, including in an empty list, where
  // ConfirmNudgePosition returns false.
  if (fBox.ConfirmNudgePosition(target, upward))
    ChangeStation(target, true, true, true);
  return true;
}

} // namespace Tarvo
