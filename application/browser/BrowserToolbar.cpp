//===- application/browser/BrowserToolbar.cpp -----------------------------===//
#include "application/browser/BrowserToolbar.h"
#include "application/browser/FramePaneBuilder.h"

#include <iterator>

#include "framework/views/CBuilders.h"

namespace KelvraUI {

using Tarvo::CObjID;
using Tarvo::CRectL;

namespace {

// Places the movable parts of the tool bar from two tables, one for the full mode and one shared
// by the compact modes. SetMode hides what the new mode leaves out, sets the quick-search width
// and calls AdjustView, which first puts the recent frame at its distance from the divider and
// then searches for the lowest level whose parts fit. Parts are looked up by name at each layout.
// The switcher is recognised by comparing pointers, so the tables have to use these constants and
// not repeated literals.
constexpr const char* kDivider0 = "Kelvra/BrowserWindow/Divider0";
constexpr const char* kRecent = "Browser/RevealRecent/Frame";
constexpr const char* kReturn = "Kelvra/BrowserWindow/ReturnToApplicationFrame";
constexpr const char* kSpacer2 = "Kelvra/BrowserWindow/Spacer2";
constexpr const char* kWorkflow = "Kelvra/BrowserWindow/WorkflowTaskBorder";
constexpr const char* kSwitcher = "Browser/Switcher/Super";
constexpr const char* kDivider3 = "Kelvra/BrowserWindow/Divider3";
constexpr const char* kDivider4 = "Kelvra/BrowserWindow/Divider4";
constexpr const char* kQuickSearch = "Kelvra/BrowserWindow/QuickSearchFlyoutPopup";
constexpr const char* kCompact = "Kelvra/BrowserWindow/CompactButton";
constexpr const char* kUltraCompact = "Kelvra/BrowserWindow/UltraCompactButton";
constexpr const char* kFlyout = "Kelvra/BrowserWindow/CompactFlyout";

// The priority is the highest level at which the part still shows; right tells which end it is
// packed against.
struct Row {
  const char* part;
  int32_t priority;
  bool right;
};

// Rows are placed from last to first, each end filling inwards. On screen this reads kReturn,
// kSpacer2, kWorkflow, kSwitcher, kDivider3, kDivider4, kQuickSearch, kCompact.
constexpr Row kFullRows[] = {
    {kWorkflow, 2, false}, {kSpacer2, 2, false}, {kReturn, 3, false},     {kSwitcher, 1, true},
    {kDivider3, 1, true},  {kDivider4, 4, true}, {kQuickSearch, 4, true}, {kCompact, 6, true},
};
constexpr Row kCompactRows[] = {
    {kQuickSearch, 3, true},
    {kUltraCompact, 5, true},
    {kCompact, 5, true},
    {kFlyout, 5, true},
};
// At level 5 the full table is down to kCompact and the compact table to its three parts of
// priority 5, so no level empties a table.
constexpr int32_t kLevels = 5;

int32_t gNaturalOffset = 0;


} // namespace

BrowserToolbar::BrowserToolbar(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : Tarvo::CFramePane(parent, view) {}

BrowserToolbar::~BrowserToolbar() = default;

Tarvo::CViewBuilderBase* BrowserToolbar::GetBuilder() {
  static FramePaneBuilder<BrowserToolbar> builder("BrowserToolbar");
  return &builder;
}

int32_t BrowserToolbar::GetNaturalOffset() { return gNaturalOffset; }

Tarvo::CPane* BrowserToolbar::Part(const char* id) const { return FindChildPane(CObjID(id), false); }

void BrowserToolbar::AdjustView(const CRectL& delta) {
  Tarvo::CFramePane::AdjustView(delta);
  Tarvo::CPane* divider = FindChildPane(CObjID(kDivider0), true);
  Tarvo::CPane* recent = Part(kRecent);
  if (divider == nullptr || recent == nullptr)
    return;
  const CRectL bounds = Bounds();
  const CRectL dividerFrame = divider->EnclosureView();
  CRectL recentFrame = recent->EnclosureView();
  // Measured before the frame is moved below; a later reading could already contain the compact
  // shift.
  if (gNaturalOffset == 0)
    gNaturalOffset = recentFrame.left - dividerFrame.left;
  const int32_t offset = fMode == 0 ? gNaturalOffset : gNaturalOffset - kCompactRecentShift;
  // The shift is the distance from the present place to the wanted one, so repeated layouts do not
  // add up: divider at 100, offset 20 and frame at 115 give 5, the next time 0.
  const int32_t shift = dividerFrame.left + offset - recentFrame.left;
  if (shift != 0) {
    recentFrame.left += shift;
    recentFrame.right += shift;
    recent->SetEnclosureView(recentFrame);
  }

  int32_t left = recentFrame.right + kGap;
  int32_t right = bounds.right - (fMode == 2 ? kUltraCompactRightMargin : kRightMargin);
  const int32_t available = right - left;
  if (available <= 0)
    return;

  const Row* rows = fMode == 0 ? kFullRows : kCompactRows;
  const size_t count = fMode == 0 ? std::size(kFullRows) : std::size(kCompactRows);
  // Sized for the longer table; the compact modes fill the first four entries. A part that is not
  // found stays null and is passed over.
  Tarvo::CPane* parts[std::size(kFullRows)] = {};
  for (size_t i = 0; i < count; ++i)
    parts[i] = Part(rows[i].part);
  // The switcher counts with its minimum width, because its present width still holds the spare
  // room of the last layout and would keep it from shrinking.
  auto widthOf = [&](size_t i) {
    return rows[i].part == kSwitcher ? kSwitcherMinWidth : parts[i]->EnclosureView().Width();
  };

  for (int32_t level = 1; level <= kLevels; ++level) {
    int32_t sum = 0, placed = 0;
    for (size_t i = 0; i < count; ++i)
      if (parts[i] != nullptr && rows[i].priority >= level) {
        sum += widthOf(i) + (placed > 0 ? kGap : 0);
        ++placed;
      }
    // Nothing is moved or hidden until a level fits, so running out of levels leaves each of these
    // parts untouched.
    if (sum > available)
      continue;
    // With 700 available and a sum of 520 the spare is 180, and the switcher becomes 150 + 180 =
    // 330 wide.
    const int32_t spare = available - sum;
    for (size_t i = count; i-- > 0;) {
      Tarvo::CPane* part = parts[i];
      if (part == nullptr)
        continue;
      if (rows[i].priority < level) {
        part->Hide();
        continue;
      }
      CRectL frame = part->EnclosureView();
      const int32_t width = rows[i].part == kSwitcher ? kSwitcherMinWidth + spare : frame.Width();
      if (rows[i].right) {
        frame.right = right;
        frame.left = right - width;
        right = frame.left - kGap;
      } else {
        frame.left = left;
        frame.right = left + width;
        left = frame.right + kGap;
      }
      part->SetEnclosureView(frame);
      part->Show();
    }
    return;
  }
}

void BrowserToolbar::SetMode(int32_t mode) {
  if (mode == fMode)
    return;
  Tarvo::CPane* workflow = Part(kWorkflow);
  Tarvo::CPane* ultra = Part(kUltraCompact);
  Tarvo::CPane* flyout = Part(kFlyout);
  Tarvo::CPane* spacer = Part(kSpacer2);
  Tarvo::CPane* divider3 = Part(kDivider3);
  Tarvo::CPane* divider4 = Part(kDivider4);
  Tarvo::CPane* back = Part(kReturn);
  Tarvo::CPane* switcher = Part(kSwitcher);
  Tarvo::CPane* quick = Part(kQuickSearch);
  // All nine parts are needed before the mode is recorded; if one is absent, a later call with the
  // same mode tries again.
  for (Tarvo::CPane* part : {workflow, ultra, flyout, spacer, divider3, divider4, back, switcher, quick})
    if (part == nullptr)
      return;
  fMode = mode;
  int32_t width = kCompactQuickSearchWidth;
  if (mode == 1) {
    // These have no row in the compact table, so AdjustView would not hide them.
    for (Tarvo::CPane* part : {back, workflow, spacer, divider3, divider4, switcher})
      part->Hide();
  } else if (mode == 0) {
    ultra->Hide();
    flyout->Hide();
    width = kFullQuickSearchWidth;
  }
  // Only the right edge changes; AdjustView reads this width when it packs the parts, so it has to
  // be set first.
  CRectL frame = quick->EnclosureView();
  frame.right = frame.left + width;
  quick->SetEnclosureView(frame);
  AdjustView(CRectL());
}

} // namespace KelvraUI
