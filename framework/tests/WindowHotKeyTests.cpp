//===- framework/tests/WindowHotKeyTests.cpp - Panes' hot keys in windows --===//
#include "framework/tests/WindowTestSupport.h"

#include <algorithm>

#include "framework/drawing/CImagePort.h"
#include "framework/views/CContext.h"
#include "framework/layout/CExpressView.h"
#include "framework/views/CTip.h"

namespace Tarvo {
namespace {

using testing::RecordingWindow;
using testing::WindowTest;

/// A window that shows its hot keys.
class HotKeyWindow : public RecordingWindow {
public:
  using RecordingWindow::RecordingWindow;
  bool AreHotKeysShown() const override { return shown; }
  bool shown = true;
};

CKeyboardMessage WindowHotKeyChar(uint32_t ch, uint32_t mods = 0) {
  return CKeyboardMessage(kMsg_KeyChar, CKeyboardKey(0, ch), CKeyboardMod(mods), false);
}

size_t Registered(const CWindow& w, const CPane* pane) {
  return static_cast<size_t>(std::count(w.HotKeyPanes().begin(), w.HotKeyPanes().end(), pane));
}

TEST_F(WindowTest, APaneIsOnTheWindowsListExactlyWhileItHasAKeyAndTheWindow) {
  HotKeyWindow w(kWin_Document, 0, CRectL(10, 40, 210, 240));
  HotKeyWindow other(kWin_Document, 0, CRectL(20, 50, 220, 250));
  w.BuildWindow();
  other.BuildWindow();
  auto* pane = new CPane(w, CRectL(0, 0, 20, 20), kView_TabStop, kBind_Fixed, CObjID());
  EXPECT_EQ(Registered(w, pane), 0u);
  pane->SetHotKey('n');
  EXPECT_EQ(Registered(w, pane), 1u);
  pane->SetHotKey('m'); // another key only replaces the stored one
  pane->SetHotKey('m');
  EXPECT_EQ(Registered(w, pane), 1u);
  EXPECT_EQ(pane->GetHotKey(), uint32_t('m'));
  pane->SetHotKey(0);
  EXPECT_EQ(Registered(w, pane), 0u);
  EXPECT_FALSE(pane->HasHotKey());

  // Taken out of the window it leaves the list; a key set meanwhile is
  // registered with the window it is put in.
  pane->SetHotKey('n');
  w.RemoveChild(pane);
  EXPECT_EQ(Registered(w, pane), 0u);
  EXPECT_EQ(pane->GetWindow(), nullptr);
  pane->SetHotKey('x');
  other.AppendChild(pane);
  EXPECT_EQ(Registered(other, pane), 1u);
  EXPECT_EQ(Registered(w, pane), 0u);
  // Its children keep their own registration with the window.
  auto* child = new CPane(*pane, CRectL(0, 0, 5, 5), kView_TabStop, kBind_Fixed, CObjID());
  child->SetHotKey('c');
  EXPECT_EQ(Registered(other, child), 1u);
  delete pane;
  EXPECT_TRUE(other.HotKeyPanes().empty());

  // A tree that is no window keeps the key without a list.
  CImage image(kRGBImage, 32, 50, 50);
  CContext context(nullptr, image, CRectL(0, 0, 50, 50), kView_NoOptions, CObjID());
  CPane offscreen(context, CRectL(0, 0, 10, 10), kView_NoOptions, kBind_Fixed, CObjID());
  offscreen.SetHotKey('k');
  EXPECT_EQ(offscreen.GetHotKey(), uint32_t('k'));
}

TEST_F(WindowTest, AHotKeyFocusesTheFirstUsablePaneThatMatchesIt) {
  HotKeyWindow w(kWin_Dialog, kWin_CanMove | kWin_CanTarget, CRectL(100, 100, 400, 300));
  w.BuildWindow();
  auto* a = new CPane(w, CRectL(10, 10, 60, 30), kView_TabStop, kBind_Fixed, CObjID());
  auto* b = new CPane(w, CRectL(10, 40, 60, 60), kView_TabStop, kBind_Fixed, CObjID());
  auto* c = new CPane(w, CRectL(10, 70, 60, 90), kView_TabStop, kBind_Fixed, CObjID());
  auto* label = new CPane(w, CRectL(70, 10, 120, 30), kView_NoOptions, kBind_Fixed, CObjID());
  a->SetHotKey('n');
  b->SetHotKey('m');
  c->SetHotKey('n');
  label->SetHotKey('q');
  w.Open();
  ASSERT_TRUE(w.IsActive());

  EXPECT_TRUE(w.HandleKeyboard(WindowHotKeyChar('M')));
  EXPECT_TRUE(b->IsBullseye());
  EXPECT_TRUE(w.HandleKeyboard(WindowHotKeyChar('n')));
  EXPECT_TRUE(a->IsBullseye());
  // The first pane of a key that cannot take it leaves it to the next.
  a->Disable();
  EXPECT_TRUE(w.HandleKeyboard(WindowHotKeyChar('n')));
  EXPECT_TRUE(c->IsBullseye());
  // A pane that cannot hold the focus takes the key and leaves the focus.
  EXPECT_TRUE(w.HandleKeyboard(WindowHotKeyChar('q')));
  EXPECT_TRUE(c->IsBullseye());

  // Not handled: a hidden pane, a key with Command, a window that does not
  // show its hot keys.
  b->Hide();
  EXPECT_FALSE(w.HandleKeyboard(WindowHotKeyChar('m')));
  EXPECT_FALSE(w.HandleKeyboard(WindowHotKeyChar('n', CKeyboardMod::kCommand)));
  a->Enable();
  w.shown = false;
  EXPECT_FALSE(w.HandleKeyboard(WindowHotKeyChar('n')));
  EXPECT_TRUE(c->IsBullseye());
}

TEST_F(WindowTest, AWindowFromALayoutTakesItsTips) {
  CExpressView d;
  d.SetString("view_tip", CString("window tip"));
  d.SetString("view_help_disabled", CString("window help"));
  CWindow w(nullptr, d);
  EXPECT_EQ(w.FindTip(0, 0)->Text().UTF8String(), "window tip");
  EXPECT_EQ(w.FindTip(12, 0)->Text().UTF8String(), "window help");
}

} // namespace
} // namespace Tarvo
