// The sheet under the cell and list sheets: its in-place editor.
#include "framework/tests/WindowTestSupport.h"

#include "framework/controls/CEditString.h"
#include "framework/controls/CSheet.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/menus/CMenu.h"

namespace Tarvo {
namespace {

using testing::WindowTest;

class SheetWindow : public CWindow {
public:
  // Builds the window in its own constructor, so a test only has to declare one and then call Show
  // and Activate.
  SheetWindow()
      : CWindow(nullptr, kWin_Dialog, CFlags<unsigned long>(kWin_CanMove | kWin_CanTarget),
                CWindowState(kWinState_Normal, CRectL(100, 100, 500, 400)), CObjID(), false) {
    BuildWindow();
  }
  // Runs here, while the object is still a complete SheetWindow, and pairs with BuildWindow in the
  // constructor.
  ~SheetWindow() override { DestructWindow(); }
};

const CFont& UIFont() { return *CDrawTools::Get(true)->GetFont(kFont_UI); }

CKeyboardMessage Return() {
  return CKeyboardMessage(kMsg_KeyChar.ID(), CKeyboardKey(36, 13), CKeyboardMod(), false);
}

} // namespace

// The frame grows first and is clamped second: 90, 40, 130, 60 becomes 89, 39, 131, 61 and is then
// cut to 89, 39, 100, 50. Each edge is clamped by itself, so a request wholly outside collapses
// onto the view's border with zero width or height, never inverted.
TEST(Sheet, TheEditorsFrameIsGrownByAPixelAndClampedIntoTheView) {
  const CRectL view(0, 0, 100, 50);
  struct Case {
    const char* what;
    CRectL requested, frame;
  } cases[] = {
      {"inside", {10, 10, 30, 20}, {9, 9, 31, 21}},
      {"partly outside", {90, 40, 130, 60}, {89, 39, 100, 50}},
      {"right of the view", {150, 10, 170, 20}, {100, 9, 100, 21}},
      {"above the view", {10, -40, 30, -20}, {9, 0, 31, 0}},
      {"left and below", {-30, 70, -10, 80}, {0, 50, 0, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CSheet::ClampEditFrame(c.requested, view), c.frame);
  }
  static_assert(CSheet::kDefaultBinding == 0xC303);
  // The options are filtered, not passed through: kView_DrawParts is dropped, kView_ContextClick
  // survives, and the other two are added unasked.
  static_assert(CSheet::SheetOptions(kView_DrawParts | kView_ContextClick) ==
                (kView_ContextClick | kView_InvalidOnActivate | kView_BigCoordinates));
}

class SheetTest : public WindowTest {};

TEST_F(SheetTest, OpeningTheEditorReplacesTheOldOneAndOutsideEventsCloseIt) {
  SheetWindow w;
  auto* sheet = new CSheet(w, CRectL(10, 10, 210, 110), kView_NoOptions,
                           kBind_Scrollable | kBind_LimitTopLeft, 400, 400, CObjID(0x5348));
  w.Show();
  w.Activate();
  CEditString* first = sheet->OpenEditField(CRectL(20, 20, 120, 40), UIFont(), CString("old name"),
                                            kAlign_Left, false);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(sheet->IsEditFieldOpen());
  EXPECT_EQ(sheet->GetEditField(), first);
  EXPECT_EQ(first->GetString().UTF8String(), "old name");
  // The frame is in the sheet's own coordinates: the sheet's offset of 10, 10 in the window does
  // not show in it.
  EXPECT_EQ(first->EnclosureView(), CRectL(19, 19, 121, 41));
  EXPECT_EQ(first->ID(), kID_SheetEditField.ID());

  sheet->OpenEditField(CRectL(20, 20, 120, 40), UIFont(), CString("new"), kAlign_Left, false);
  // Still one child after a second opening, so the old editor was replaced; the pointer in first
  // must not be used from here on.
  EXPECT_EQ(sheet->ChildCount(), 1);
  EXPECT_EQ(sheet->GetEditField()->GetString().UTF8String(), "new");

  sheet->ScrollTo(CPointL(0, 30), false, false);
  EXPECT_FALSE(sheet->IsEditFieldOpen());
  // GetEditField answers only for an open editor, while EditFieldObject still returns the closed
  // one.
  EXPECT_EQ(sheet->GetEditField(), nullptr);
  ASSERT_NE(sheet->EditFieldObject(), nullptr); // kept for the next use

  // Reopened before each further trigger; otherwise the check for a closed editor would pass
  // without testing anything.
  sheet->OpenEditField(CRectL(20, 40, 120, 60), UIFont(), CString("x"), kAlign_Left, false);
  sheet->ChangeEnclosureView(CRectL(0, 0, 20, 0));
  EXPECT_FALSE(sheet->IsEditFieldOpen());

  sheet->OpenEditField(CRectL(20, 40, 120, 60), UIFont(), CString("x"), kAlign_Left, false);
  w.Deactivate();
  EXPECT_FALSE(sheet->IsEditFieldOpen());
}

TEST_F(SheetTest, TheOKKeyClosesTheEditorOnlyWhileItIsTheTarget) {
  SheetWindow w;
  auto* sheet = new CSheet(w, CRectL(10, 10, 210, 110), kView_Target | kView_Bullseye,
                           kBind_Scrollable | kBind_LimitTopLeft, 400, 400, CObjID(0x5348));
  w.Show();
  w.Activate();
  // The last argument decides whether the new editor becomes the target; with false the key below
  // is reported as not handled.
  sheet->OpenEditField(CRectL(20, 20, 120, 40), UIFont(), CString("name"), kAlign_Left, false);
  EXPECT_FALSE(sheet->GetEditField()->IsTarget());
  EXPECT_FALSE(sheet->HandleSheetKeyboard(Return()));
  EXPECT_TRUE(sheet->IsEditFieldOpen());

  CEditString* field =
      sheet->OpenEditField(CRectL(20, 20, 120, 40), UIFont(), CString("name"), kAlign_Left, true);
  ASSERT_TRUE(field->IsTarget());
  // Starting at -1 makes a GetSelection that writes nothing fail; the whole four-letter text is
  // expected to be selected, 0 to 4.
  long start = -1, end = -1;
  field->GetSelection(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 4);
  EXPECT_TRUE(sheet->HandleSheetKeyboard(Return()));
  EXPECT_FALSE(sheet->IsEditFieldOpen());
  // Reading field after the close relies on the sheet keeping the closed editor object.
  EXPECT_FALSE(field->IsTarget());
  EXPECT_TRUE(sheet->IsBullseye());
}

TEST_F(SheetTest, LosingTheTargetClosesTheEditorAndTheContextMenuIsNeverFreed) {
  SheetWindow w;
  auto* sheet = new CSheet(w, CRectL(10, 10, 210, 110), kView_NoOptions,
                           kBind_Scrollable | kBind_LimitTopLeft, 400, 400, CObjID(0x5348));
  auto* other =
      new CEditString(w, CRectL(10, 150, 110, 170), CEditString::DefaultWhiteSpace(),
                      kView_NoOptions, kBind_Fixed, CObjID(7), 0, UIFont(), kAlign_Default, 0);
  w.Show();
  w.Activate();
  // The sheet was created without target options, so targeting is turned on here before the editor
  // asks for it.
  sheet->SetTargeting(true, false, false);
  CEditString* field =
      sheet->OpenEditField(CRectL(20, 20, 120, 40), UIFont(), CString("name"), kAlign_Left, true);
  ASSERT_TRUE(field->IsTarget());
  ASSERT_TRUE(sheet->IsTarget());
  // The new bullseye is a sibling outside the sheet, so the target leaves both the editor and the
  // sheet.
  other->BecomeBullseye(false);
  EXPECT_FALSE(sheet->IsEditFieldOpen());

  CMenu menu(CString("Sheet"), CMenuID(16310), CItemFlags(kOn));
  sheet->SetSheetContextMenu(&menu);
  // Deleted by hand while menu is still alive: menu is declared after w and would be destroyed
  // before it. As menu lives on the stack, a sheet that freed it would fail here.
  delete sheet;
}

} // namespace Tarvo
