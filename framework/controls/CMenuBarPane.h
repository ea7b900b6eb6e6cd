//===- framework/controls/CMenuBarPane.h - A menu bar drawn in a window ---===//
//
// One row of menu titles from a menu bar the pane does not own. Titles are
// two spacings (the width of "0") apart starting two spacings in, and
// each title's frame is widened by one spacing on both sides, so frames
// touch. A click on a title opens its menu just below the title, drawn
// with the 3D-select fill and white text while it is open. Inactive or
// disabled panes draw every title disabled and ignore clicks.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CMENUBARPANE_H
#define FRAMEWORK_CONTROLS_CMENUBARPANE_H

#include <vector>

#include "framework/drawing/CFont.h"
#include "framework/views/CPane.h"

namespace Tarvo {

class CMenuBar;
class CMenu;

class CMenuBarPane : public CPane {
public:
  struct TState {
    long rollover = -1;
    long open = -1;
  };

  CMenuBarPane(CView& parent, CExpressView& layout);
  CMenuBarPane(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id);
  static CViewBuilderBase* GetBuilder();

  const CBrush& GetEraser(CPointL* alignment) const override;
  void Draw(const CRegion& region) override;
  void MouseEnter(const CMouseState& state) override;
  void MouseMove(const CMouseState& state) override { MouseEnter(state); }
  void MouseMoveContextual(const CMouseState& state) override { MouseEnter(state); }
  void MouseLeave() override;
  void SetCursor(const CMouseState& state) override;
  void SetContextualCursor(const CMouseState& state) override { SetCursor(state); }
  void Click(const CMouseClick& click) override;
  void ClickContextual(const CMouseClick& click) override { Click(click); }

  virtual void SetMenuBar(CMenuBar* bar, bool redraw);
  virtual void InvalidateMenuBar(bool redraw);
  /// The receiver of opened menus; null: the current bullseye.
  virtual CMessenger* GetMenuReceiver() const { return nullptr; }
  virtual CRectL GetItemBox(long index) const;
  virtual CRectL GetItemFrame(long index) const;
  virtual void RedrawItem(long index, bool redraw);
  virtual void GetState(TState& state) const { state = fState; }
  virtual void SetState(const TState& state, bool redraw);
  virtual long HitTestItem(const CPointL& point) const;
  virtual void ClearRollover();
  virtual void CheckRollover(const CMouseState&) { ClearRollover(); }
  virtual void UpdateLayout(bool force) const;

  CMenuBar* MenuBar() const { return fMenuBar; }
  long ItemCount() const {
    UpdateLayout(false);
    return static_cast<long>(fItems.size());
  }
  int32_t Spacing() const {
    UpdateLayout(false);
    return fSpacing;
  }

private:
  struct TItem {
    int32_t x = 0;
    int32_t width = 0;
  };
  CMenuBar* fMenuBar = nullptr;
  CFont fMenuBarFont;
  CFont fMenuFont;
  mutable std::vector<TItem> fItems;
  mutable int32_t fSpacing = 0;
  mutable int32_t fInset = 0;
  mutable int32_t fTextHeight = 0;
  mutable bool fLayoutValid = false;
  TState fState;
};

} // namespace Tarvo

#endif
