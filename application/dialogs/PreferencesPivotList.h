//===- application/dialogs/PreferencesPivotList.h - Inspector panels -------===//
//
// The Inspector panel's list in the preferences dialog: one row with a
// check box per panel of the inspector registry, in the registry's order.
// A click anywhere in a row shows or hides that panel in the inspector at
// once (the registry replaces its panel of that name, ignoring ASCII
// case, and tells its listeners); the dialog's Cancel restores the
// registry from its snapshot.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_PREFERENCESPIVOTLIST_H
#define APPLICATION_DIALOGS_PREFERENCESPIVOTLIST_H

#include "application/panels/PanelRegistry.h"
#include "framework/controls/CListSheet.h"

namespace Tarvo {
class CExpressView;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class PreferencesPivotList : public Tarvo::CListSheet {
public:
  PreferencesPivotList(Tarvo::CView& parent, Tarvo::CExpressView& view);
  PreferencesPivotList(Tarvo::CView& parent, const Tarvo::CRectL& frame);
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  void InitializeView() override;
  void DrawSheetBackground(const Tarvo::CRegion& region) override;
  Tarvo::CListSheetRoot* MakeRoot() override;
};

class PreferencesPivotItem : public Tarvo::CListSheetNode {
public:
  PreferencesPivotItem(Tarvo::CListSheetNode* parent, const PanelModelRef& panel);
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  bool RolloverTest(long x, long y, long& part) override;
  void ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x, long y) override;
  bool MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, unsigned long clicks, long x,
                      long y) override;
  Tarvo::CPointL CalculateSlotSize() override { return Tarvo::CPointL(427, 20); }

  PanelModelRef panel;
};

} // namespace KelvraUI

#endif
