//===- application/browser/BrowserToolbar.h - The browser's tool bar ------===//
//
// The frame pane "Kelvra/BrowserWindow/ToolBar" of a browser window. Its
// buttons and pop-ups are ordinary views of the window's layout; the tool
// bar decides where its movable parts go. Each layout packs the parts of the
// mode's table against the left and right ends of the room after the fixed
// left section, gives the workspace switcher all spare width and hides the
// parts of lowest priority, level by level, until the rest fit. When even
// the last level does not fit, every part stays where and as it was.
//
// Modes: 0 full, 1 compact, 2 ultra-compact. The natural offset of the
// recent-items frame from the divider that ends the fixed section is taken
// from the first tool bar the process lays out and serves every window.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_BROWSERTOOLBAR_H
#define APPLICATION_BROWSER_BROWSERTOOLBAR_H

#include <cstdint>

#include "framework/views/CFramePane.h"

namespace Tarvo {
class CViewBuilderBase;
}

namespace KelvraUI {

class BrowserToolbar : public Tarvo::CFramePane {
public:
  static constexpr int32_t kGap = 4;
  static constexpr int32_t kRightMargin = 6;
  static constexpr int32_t kUltraCompactRightMargin = 21;
  static constexpr int32_t kSwitcherMinWidth = 150;
  /// How much closer to the divider the recent frame sits in the compact
  /// modes.
  static constexpr int32_t kCompactRecentShift = 9;
  static constexpr int32_t kFullQuickSearchWidth = 200;
  static constexpr int32_t kCompactQuickSearchWidth = 160;

  BrowserToolbar(Tarvo::CView& parent, Tarvo::CExpressView& view);
  ~BrowserToolbar() override;

  /// The builder registered under "BrowserToolbar": measures like a frame
  /// pane.
  static Tarvo::CViewBuilderBase* GetBuilder();

  /// The framework's adjustment, then the priority layout.
  void AdjustView(const Tarvo::CRectL& delta) override;
  /// 0, 1 or 2; the same mode changes nothing. Hides the parts the mode
  /// leaves out, sizes the quick-search pop-up and lays the bar out again.
  void SetMode(int32_t mode);
  int32_t GetMode() const { return fMode; }

  /// The recent frame's distance from the divider, 0 before the first
  /// layout of the process.
  static int32_t GetNaturalOffset();

private:
  Tarvo::CPane* Part(const char* id) const;

  int32_t fMode = 0;
};

} // namespace KelvraUI

#endif
