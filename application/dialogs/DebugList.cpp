//===- application/dialogs/DebugList.cpp ----------------------------------===//
#include "application/dialogs/DebugList.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "application/content/Draw2DContext.h"
#include "application/dialogs/DiagnosticsPages.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/PPreferences.h"
#include "core/extensions/CorePreferences.h"
#include "framework/drawing/CIcon.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CTimer.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CCursor.h"

namespace KelvraUI {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Shows diagnostics pages as an outline and keeps their values current. The root creates a head
// for each page that the current page name selects, and each head asks its page for label and
// value rows; a refresh, run once or by the timer, renews the rows of open heads. The label width
// lives in the list: rows read it while drawing and the column tracker changes it during a drag.
// Width, period, page and open state are kept in the preferences, so they outlast the list.
constexpr char kLabelWidthKey[] = "DebugPaneLabelWidth";
constexpr char kPeriodKey[] = "debugTimerPeriod";
constexpr char kCurrentPageKey[] = "CurrentDebugPage";
constexpr int32_t kDefaultLabelWidth = 130;
// DraggedLabelWidth can return less than this, down to 16 for a drag far to the left;
// SetLabelWidth then keeps the width it has.
constexpr int32_t kLeastLabelWidth = 37;

// Both the root, which restores the open state, and ClickSlot, which saves it, build the key here.
// It contains the page name, so a renamed page starts without a saved state.
CString DisclosureKey(const DebugPage* page) {
  CString key = page->GetName();
  key.Append(CString("Disclosure"));
  return key;
}

/// One label/value row.
class DebugItem final : public Tarvo::CListSheetSlot {
public:
  DebugItem(Tarvo::CListSheetNode* parent, int32_t index, const CString& label, const CString& value)
      : Tarvo::CListSheetSlot(parent), fIndex(index), fLabel(label), fValue(value) {}

  bool RolloverTest(long, long, long& part) override {
    part = 0;
    return false;
  }
  CPointL CalculateSlotSize() override { return CPointL(256, 17); }
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect, long) override {
    auto* list = dynamic_cast<DebugList*>(&sheet);
    Tarvo::CSystemPort* port = sheet.GetPort();
    if (list == nullptr || port == nullptr)
      return;
    Draw2DContext context(*port, rect);
    TextStyle label = GetPanelBoldTextStyle();
    label.vAlign = 1;
    // A label wider than the column pushes its own value to the right instead of running into it.
    // With a width of 130 and a short label, the label spans x 6 to 136 and the value starts at
    // 146.
    const int32_t d = std::max(list->GetLabelWidth(), context.GetStyledTextWidth(fLabel, label) + 1);
    context.DrawBox(rect, fIndex % 2 == 1 ? GetPanelAlternateFill() : GetPanelBackgroundFill());
    context.DrawStyledText(fLabel, CRectL(6, rect.top + 2, d + 6, rect.bottom), label);
    TextStyle value = GetPanelSmallTextStyle();
    value.vAlign = 1;
    context.DrawStyledText(fValue, CRectL(d + 16, rect.top, rect.right, rect.bottom), value);
  }

private:
  int32_t fIndex;
  CString fLabel;
  CString fValue;
};

class DebugRoot final : public Tarvo::CListSheetRoot {
public:
  using Tarvo::CListSheetRoot::CListSheetRoot;
  ~DebugRoot() override { DisposeChildren(); }

  void BuildChildren() override {
    auto* list = dynamic_cast<DebugList*>(GetSheet());
    const std::vector<DebugPage*> pages = GetDebugPages();
    // Existing children mean that the heads are already built; going on would add each of them
    // twice.
    if (GetChildCount() > 0 || pages.empty() || list == nullptr)
      return;
    const CString current = list->GetCurrentPage();
    const bool all = current == CString("all");
    PPreferences* prefs = GetPreferences();
    int32_t index = 0;
    for (DebugPage* page : pages) {
      // A name that matches no page leaves the outline without heads.
      if (!all && !(page->GetName() == current))
        continue;
      auto* head = new DebugHead(this, page, index++);
      head->UpdateChildren();
      AppendChild(head, false, false);
      bool open = true;
      // A page without a saved state starts open. The flag is set again so that the result does
      // not depend on what a failed GetBool left in it.
      if (prefs == nullptr || !prefs->GetBool(DisclosureKey(page), open))
        open = true;
      head->SetOpen(open);
    }
    if (!IsOpen())
      SetOpen(true);
  }
};

class DebugListBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  DebugListBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("DebugList") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override { return new DebugList(parent, view); }
};

// The untyped argument must be the DebugList pointer that StartRefresh passes as this.
void OnRefreshTimer(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&, void* list) {
  static_cast<DebugList*>(list)->RefreshOpenPages();
}

} // namespace

void ToggleNodeCacheThreshold() {
  KelvraCore::SetNodeCacheThreshold(KelvraCore::GetNodeCacheThreshold() == 4000 ? 0 : 4000);
}

CString FormatRefreshPeriod(double seconds) {
  // Seconds of 2.346 become 234.6, then 235, and are written as "2.35". Anything under 0.005 is
  // written as zero, which a later list reads as a single refresh.
  const double rounded = std::round(seconds * 100.0) / 100.0;
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, rounded, std::chars_format::general, 13);
  return CString::FromUTF8(std::string_view(text, static_cast<size_t>(result.ptr - text)));
}

double ParseRefreshPeriod(const CString& text) {
  const std::string bytes = text.UTF8String();
  const size_t start = bytes.find_first_not_of(" \t");
  double value = 0;
  if (start == std::string::npos)
    return 0;
  // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by hand.
  // Text after the number is ignored: " +2.5 s" gives 2.5.
  const char* first = bytes.data() + start + (bytes[start] == '+' ? 1 : 0);
  if (std::from_chars(first, bytes.data() + bytes.size(), value).ec != std::errc())
    return 0;
  // from_chars also reads "inf" and "nan", which are no use as a timer period and become 0.
  return std::isfinite(value) ? value : 0;
}

// Heads ---------------------------------------------------------------------------------------

DebugHead::DebugHead(Tarvo::CListSheetNode* parent, DebugPage* page, int32_t index)
    : Tarvo::CListSheetNode(parent), fPage(page), fIndex(index) {}

// The page is asked anew on each call, so the rows show the values of that moment. Each row holds
// its own strings and does not depend on the local list. The index restarts at 0 under each head,
// which makes the second row the first one with the alternate fill.
void DebugHead::BuildChildren() {
  DebugRows rows;
  fPage->GetRows(rows);
  int32_t index = 0;
  for (const auto& [label, value] : rows)
    AppendChild(new DebugItem(this, index++, label, value), false, false);
}

bool DebugHead::RolloverTest(long, long, long& part) {
  part = 0;
  return false;
}

void DebugHead::ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick&, long, long) {
  if (!HasChildren())
    return;
  // The flag is set only around this redraw, during which DrawSlot picks the pressed image.
  fPressed = true;
  Redraw(true);
  fPressed = false;
  sheet.ToggleNode(*this, true);
  // The state is read after the toggle, so the new one is saved.
  if (PPreferences* prefs = GetPreferences())
    prefs->SetBool(DisclosureKey(fPage), IsOpen());
}

bool DebugHead::MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, unsigned long clicks, long x,
                               long y) {
  if (clicks < 2)
    return false;
  // Further clicks in quick succession each count as a click of their own and toggle the head
  // again.
  ClickSlot(sheet, click, x, y);
  return true;
}

void DebugHead::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect, long) {
  Tarvo::CSystemPort* port = sheet.GetPort();
  if (port == nullptr)
    return;
  Draw2DContext context(*port, rect);
  context.DrawBox(rect, GetPanelHeaderFill());
  context.DrawStyledText(fPage->GetName(), CRectL(rect.left + 23, rect.top, rect.right, rect.bottom),
                         GetPanelHeaderTextStyle());
  if (!HasChildren())
    return;
  // True for a light theme at rest and for a dark theme while pressed; the other two cases take
  // the bright image. Pressing thus swaps the image in either theme.
  const bool plain = IsUIDark() == fPressed;
  const char* image = IsOpen() ? (plain ? "DiscloseDownX.png" : "DiscloseDownXMacBright.png")
                               : (plain ? "DiscloseRightX.png" : "DiscloseRightXMacBright.png");
  const Tarvo::CIcon icon(Tarvo::kIconSetNormalType, image);
  // The image gets a 13 by 13 box around the middle: in a head 19 high with its top at 0, mid is 9
  // and the box runs from 2 to 15.
  const int32_t mid = rect.top + (rect.bottom - rect.top) / 2;
  if (!icon.IsEmpty())
    context.DrawIcon(icon, CRectL(rect.left + 4, mid - 7, rect.left + 17, mid + 6), 1.0f);
}

// The list ------------------------------------------------------------------------------------

DebugList::DebugList(Tarvo::CView& parent, Tarvo::CExpressView& view) : Tarvo::CListSheet(parent, view) {}

DebugList::DebugList(Tarvo::CView& parent, const CRectL& frame, Tarvo::CObjID id)
    : Tarvo::CListSheet(parent, frame, 0, 0, id) {}

// Defined here because the header only declares CTimer, and the unique_ptr needs the full type to
// delete it.
DebugList::~DebugList() = default;

Tarvo::CViewBuilderBase* DebugList::GetPaneBuilder() {
  static DebugListBuilder builder;
  return &builder;
}

void DebugList::InitializeView() {
  // The saved width is read before the base class sets up the view and the root opens, so the rows
  // do not first appear with the default.
  if (PPreferences* prefs = GetPreferences()) {
    int32_t width = kDefaultLabelWidth;
    if (prefs->GetLong(CString(kLabelWidthKey), width))
      fLabelWidth = width;
  }
  Tarvo::CListSheet::InitializeView();
  if (Tarvo::CListSheetRoot* root = GetRoot())
    OpenNode(*root, false);
}

double DebugList::GetRefreshPeriod() {
  // A negative period means not read yet. Once a period of 0 or more is held, later changes to the
  // preference from elsewhere go unnoticed by this list.
  if (fPeriod < 0) {
    CString text("0");
    if (PPreferences* prefs = GetPreferences())
      prefs->GetString(CString(kPeriodKey), text);
    fPeriod = ParseRefreshPeriod(text);
  }
  return fPeriod;
}

void DebugList::SetRefreshPeriod(double seconds) {
  fPeriod = seconds;
  if (PPreferences* prefs = GetPreferences())
    prefs->SetString(CString(kPeriodKey), FormatRefreshPeriod(seconds));
  // A stopped timer needs nothing here, since StartRefresh hands it the current period.
  if (fTimer && fTimer->IsTicking() && seconds > 0) {
    fTimer->SetPeriod(Tarvo::CSystemTime(seconds));
    fTimer->ResetTime();
  }
}

bool DebugList::StartRefresh() {
  const double period = GetRefreshPeriod();
  if (period <= 0) {
    RefreshOpenPages();
    return false;
  }
  // The timer is made on the first repeating refresh and then reused. It holds a bare pointer to
  // this list, which owns it.
  if (!fTimer)
    fTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(period), &OnRefreshTimer, this);
  else
    fTimer->SetPeriod(Tarvo::CSystemTime(period));
  // A timer that already runs only has its time reset; StartTicking is kept for a stopped one.
  if (fTimer->IsTicking())
    fTimer->ResetTime();
  else
    fTimer->StartTicking();
  return true;
}

void DebugList::StopRefresh() {
  if (fTimer)
    fTimer->StopTicking();
}

bool DebugList::IsRefreshing() const { return fTimer && fTimer->IsTicking(); }

void DebugList::RefreshOpenPages() {
  Tarvo::CListSheetRoot* root = GetRoot();
  for (unsigned long i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
    Tarvo::CListSheetNode* head = root->GetChildByIndex(i)->AsNode();
    // Closed heads are passed over, so their pages are not asked for values nobody sees.
    if (head != nullptr && head->IsOpen())
      RefreshNodeChildren(*head, false);
  }
  // A page may return a different number of rows than before, so the sheet is measured again after
  // the loop.
  UpdateSheetSize(false);
}

void DebugList::Rebuild() {
  if (Tarvo::CListSheetRoot* root = GetRoot())
    RefreshNodeChildren(*root, false);
}

const CString& DebugList::GetCurrentPage() {
  if (fCurrentPage.IsEmpty()) {
    PPreferences* prefs = GetPreferences();
    if (prefs != nullptr)
      prefs->GetString(CString(kCurrentPageKey), fCurrentPage);
    // An empty or absent preference becomes "all" and is written back. An empty name given to
    // SetCurrentPage ends up here too.
    if (fCurrentPage.IsEmpty()) {
      fCurrentPage = CString("all");
      if (prefs != nullptr)
        prefs->SetString(CString(kCurrentPageKey), fCurrentPage);
    }
  }
  return fCurrentPage;
}

void DebugList::SetCurrentPage(const CString& name) {
  // Set before Rebuild, because the root reads the current page to choose its heads.
  fCurrentPage = name;
  if (PPreferences* prefs = GetPreferences())
    prefs->SetString(CString(kCurrentPageKey), name);
  Rebuild();
}

void DebugList::SetLabelWidth(int32_t width) {
  // A drag calls this for each mouse move; leaving early on an equal width spares a preference
  // write and a redraw.
  if (width == fLabelWidth || width < kLeastLabelWidth)
    return;
  fLabelWidth = width;
  if (PPreferences* prefs = GetPreferences())
    prefs->SetLong(CString(kLabelWidthKey), width);
  InvalidateView();
}

int32_t DebugList::DraggedLabelWidth(int32_t startWidth, int32_t dx, int32_t frameWidth) {
  // The limits apply to a value 20 above the label width. From 130, a move of 40 in a frame of 400
  // gives 190 and returns 170; a move of 300 gives 450, is cut to 376 and returns 356.
  int32_t w = startWidth + dx + 20;
  if (w <= 35)
    w = 36;
  else
    w = std::min(w, frameWidth - 24);
  return w - 20;
}

bool DebugList::IsOnLabelColumn(const CPointL& where) const {
  if (!IsEnabled() || !IsActive())
    return false;
  CRectL bounds;
  GetBounds(bounds);
  // With the left edge at 0 and a width of 130, the zone runs from x 36 to 140. The triangles of
  // the heads, at 4 to 17, stay outside it and can still be clicked.
  return where.x >= std::max<long>(bounds.left, 36) && where.x <= fLabelWidth + 10 &&
         where.y >= bounds.top && where.y <= bounds.bottom - 1;
}

void DebugList::SetCursor(const Tarvo::CMouseState& state) {
  if (IsOnLabelColumn(state.Where()))
    Tarvo::BarLtoRCursor().Set();
  else
    Tarvo::CListSheet::SetCursor(state);
}

void DebugList::Click(const Tarvo::CMouseClick& click) {
  // The zone also crosses the heads, so a press on a head from x 36 on drags the column instead of
  // toggling the page.
  if (!IsOnLabelColumn(click.Where())) {
    Tarvo::CListSheet::Click(click);
    return;
  }
  DebugColumnTracker tracker(*this);
  tracker.Track(click);
}

DebugColumnTracker::DebugColumnTracker(DebugList& list)
    : Tarvo::CTracker(&list, Tarvo::kTracker_XAutoScroll | Tarvo::kTracker_YAutoScroll), fList(list),
      fStartWidth(list.GetLabelWidth()) {}

bool DebugColumnTracker::TrackBegin() {
  fStartWidth = fList.GetLabelWidth();
  return true;
}

bool DebugColumnTracker::TrackChange(bool, bool) {
  // The distance is taken from the press, not from the last move, and is added to the width at the
  // start. Moving back to the press therefore restores that width.
  DragBy(fCurrent.Where().x - fStart.Where().x);
  return true;
}

void DebugColumnTracker::DragBy(long distance) {
  CRectL bounds;
  fList.GetBounds(bounds);
  fList.SetLabelWidth(DebugList::DraggedLabelWidth(fStartWidth, static_cast<int32_t>(distance),
                                                   static_cast<int32_t>(bounds.Width())));
  // The rows place their text by the label width, so they are invalidated before UpdateView runs.
  if (fList.HasRoot())
    fList.GetRoot()->InvalidateChildren();
  fList.InvalidateSheetSize();
  fList.UpdateView();
}

void DebugList::DrawSheetBackground(const Tarvo::CRegion& region) {
  if (Tarvo::CSystemPort* port = GetPort()) {
    Draw2DContext context(*port);
    context.DrawBox(region.GetBounds(), GetPanelBackgroundFill());
  }
}

// The root and its rows cast their sheet to DebugList and do nothing in any other kind of sheet.
Tarvo::CListSheetRoot* DebugList::MakeRoot() { return new DebugRoot(*this); }

} // namespace KelvraUI
