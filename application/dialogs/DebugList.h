//===- application/dialogs/DebugList.h - The diagnostics outline -----------===//
//
// The list of the diagnostics panel: one collapsible head per page of the
// registry (DiagnosticsPages.h) that "CurrentDebugPage" names ("all" for
// every page), one label/value row per measured quantity, a label column
// the user widens by dragging, and a refresh that runs once or on a
// repeating timer.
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

  void InitializeView() override;
  void DrawSheetBackground(const Tarvo::CRegion& region) override;
  Tarvo::CListSheetRoot* MakeRoot() override;

private:
  Tarvo::CString fCurrentPage;
  int32_t fLabelWidth = 130;
  std::unique_ptr<Tarvo::CTimer> fTimer;
  double fPeriod = -1;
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
