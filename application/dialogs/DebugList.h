//===- application/dialogs/DebugList.h - The diagnostics outline -----------===//
//
// The list of the diagnostics panel: one collapsible head per page of the
// registry (DiagnosticsPages.h) that "CurrentDebugPage" names ("all" for
// every page), one label/value row per measured quantity, a label column
// the user widens by dragging (DebugColumnTracker, from a press between
// x = 36 and 10 pixels past the column while the list is enabled and
// active), and a refresh that runs once or on a repeating timer.
//
// Preferences: "DebugPaneLabelWidth" (130), "debugTimerPeriod" (seconds as
// text, "0": each refresh runs once), "CurrentDebugPage" ("all") and, per
// page, "<name>Disclosure" (true). The period is written rounded to two
// places and read back in the C locale whatever the user's locale, so
// "2.35" never turns into 2; the list that was given a period keeps it as
// given while it lives.
//
// Main thread only; the timer is a main-loop timer.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_DEBUGLIST_H
#define APPLICATION_DIALOGS_DEBUGLIST_H

#include <memory>

#include "framework/controls/CListSheet.h"
#include "framework/text/CString.h"
#include "framework/views/CTracker.h"

namespace Tarvo {
class CExpressView;
class CTimer;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class DebugPage;

/// One page's head.
class DebugHead : public Tarvo::CListSheetNode {
public:
  DebugHead(Tarvo::CListSheetNode* parent, DebugPage* page, int32_t index);

  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  bool RolloverTest(long x, long y, long& part) override;
  /// Opens or closes a head that has rows, and remembers it.
  void ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x, long y) override;
  bool MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, unsigned long clicks, long x,
                      long y) override;
  Tarvo::CPointL CalculateSlotSize() override { return Tarvo::CPointL(256, 19); }
  void BuildChildren() override;

  DebugPage* Page() const { return fPage; }

private:
  bool fPressed = false;
  DebugPage* fPage;
  int32_t fIndex;
};

class DebugList : public Tarvo::CListSheet {
public:
  DebugList(Tarvo::CView& parent, Tarvo::CExpressView& view);
  DebugList(Tarvo::CView& parent, const Tarvo::CRectL& frame, Tarvo::CObjID id);
  ~DebugList() override;
  /// The pane builder registered under "DebugList".
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  /// Seconds; "debugTimerPeriod" on first use.
  double GetRefreshPeriod();
  /// Writes the rounded text and gives a ticking timer the new period.
  void SetRefreshPeriod(double seconds);
  /// Period 0: refreshes once and answers false; else starts (or
  /// restarts) the repeating refresh and answers true.
  bool StartRefresh();
  void StopRefresh();
  bool IsRefreshing() const;
  /// Rebuilds the rows of every open head.
  void RefreshOpenPages();
  /// Rebuilds the heads.
  void Rebuild();
  const Tarvo::CString& GetCurrentPage();
  void SetCurrentPage(const Tarvo::CString& name);
  int32_t GetLabelWidth() const { return fLabelWidth; }
  /// Widths equal to the current one or below 37 are ignored.
  void SetLabelWidth(int32_t width);
  /// The label width a drag gives: from the width at its start and the
  /// mouse's move, at least 36 - 20, at most the frame width - 44.
  static int32_t DraggedLabelWidth(int32_t startWidth, int32_t dx, int32_t frameWidth);
  /// The drag zone of the label column: x from max(left, 36) to the label
  /// width + 10, y from the top to the bottom - 1; never while the list is
  /// disabled or inactive.
  bool IsOnLabelColumn(const Tarvo::CPointL& where) const;
  /// The left-right bar over the drag zone.
  void SetCursor(const Tarvo::CMouseState& state) override;
  /// A press in the drag zone drags the label column.
  void Click(const Tarvo::CMouseClick& click) override;

  void InitializeView() override;
  void DrawSheetBackground(const Tarvo::CRegion& region) override;
  Tarvo::CListSheetRoot* MakeRoot() override;

private:
  Tarvo::CString fCurrentPage;
  int32_t fLabelWidth = 130;
  std::unique_ptr<Tarvo::CTimer> fTimer;
  double fPeriod = -1;
};

/// Drags the label column of a diagnostics list: the width follows the
/// mouse's horizontal move from the press (DebugList::DraggedLabelWidth
/// over the list's width), and the rows are laid out again.
class DebugColumnTracker : public Tarvo::CTracker {
public:
  explicit DebugColumnTracker(DebugList& list);

  bool TrackBegin() override;
  bool TrackChange(bool moved, bool modifiersChanged) override;
  void TrackEnd(bool) override {}

  /// Applies the width for a move of distance pixels from the press.
  void DragBy(long distance);

private:
  DebugList& fList;
  int32_t fStartWidth = 0;
};

/// The panel menu's threshold item: the node-cache threshold becomes 0 when
/// it is 4000, else 4000.
void ToggleNodeCacheThreshold();

/// A period as "debugTimerPeriod" holds it: rounded to two places, halves
/// away from zero, in "%.13g" form in the C locale.
Tarvo::CString FormatRefreshPeriod(double seconds);
/// The number at the start of the text in the C locale; 0 for none.
double ParseRefreshPeriod(const Tarvo::CString& text);

} // namespace KelvraUI

#endif
