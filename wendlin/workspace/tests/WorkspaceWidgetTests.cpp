// The tab, document and status-bar widgets over a fake table of the tab
// library: borrowing the table, the failures it turns into script errors,
// sizes and locations, closing, the close key and the palette colours.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/ctl/PlatCtl.h"
#include "platform/win/PlatWin.h"
#include "wendlin/carbon/OSWendlin.h"
#include "wendlin/carbon/ViewWidgetRegistry.h"
#include "wendlin/tests/TestElements.h"
#include "wendlin/workspace/WorkspaceTable.h"
#include "wendlin/views/ViewCreators.h"
#include "wendlin/workspace/WorkspaceWidgets.h"

using namespace WendlinTest;
using Wendlin::VYQPoint;

namespace {

/// What the fake library was asked, and what it answers.
struct FakeLibrary {
  // Keyed by the plain number each fake passes to Note. Reading calls[n] inserts a zero entry, so
  // a test that checks calls.empty() must not look up a slot first.
  std::map<int, int> calls;
  int lent = 0;
  int takenBack = 0;
  bool lend = true;
  bool floating = false;
  int32_t locationStatus = 0;
  int32_t titleStatus = 0;
  // The fractions matter: a floating tab must report 12 and 30 here, so the widget has to drop the
  // fraction. Rounding would give 13 for x.
  VYQPoint location{12.7f, 30.2f};
  plat::ControlRef view = nullptr;
  // The fakes only compare these two made-up handles and never read through them. Together with
  // view they form the parent chain that ParentGroup walks.
  plat::ControlRef group = reinterpret_cast<plat::ControlRef>(0x10);
  plat::ControlRef holder = reinterpret_cast<plat::ControlRef>(0x20);
  VYQPoint minimum, size, maximum;
  Wendlin::VYQColourRecord colour{1, 0.25f, 0.5f, 0.75f, 1.0f};
  // A slot that SetUp does not fill stays null, which is how a test meets a table entry without a
  // function behind it.
  void* slots[Wendlin::VYQ::kSlotCount] = {};
};

// The table holds bare function pointers with no context argument, so the fakes reach the current
// test's state through this pointer. SetUp sets it and TearDown clears it.
FakeLibrary* gLibrary = nullptr;

// Returns 0, the success status, so a fake can count its call and succeed in one statement. The
// number is written out in each fake and must match the one the tests look up in calls.
int32_t Note(int slot) {
  ++gLibrary->calls[slot];
  return 0;
}

int32_t ViewFlag(plat::ControlRef, uint8_t* flag) {
  *flag = 1;
  return Note(3);
}
int32_t Hidden(plat::ControlRef, uint8_t* flag) {
  *flag = 0;
  return Note(11);
}
// Installed in two slots, kSetHidden and kShowTab, so calls through either one are counted
// together under 4.
int32_t SetHidden(plat::ControlRef, int32_t) { return Note(4); }
// Only counts. The control itself stays alive until TearDown, which lets one test make and delete
// several widgets in turn over the same view.
int32_t DisposeView(plat::ControlRef) { return Note(5); }
// Answers one step up the chain: view gives group, group gives holder, and anything else gives
// null, so a climb through the parents ends.
int32_t ParentGroup(plat::ControlRef view, plat::ControlRef* out) {
  *out = view == gLibrary->view ? gLibrary->group : view == gLibrary->group ? gLibrary->holder : nullptr;
  return Note(6);
}
int32_t CreateTab(int32_t, int32_t, const char*, const VYQPoint*, const VYQPoint*, const VYQPoint*, const VYQPoint*,
                  const VYQPoint*, int32_t, int32_t, plat::ControlRef* out) {
  *out = gLibrary->view;
  return Note(16);
}
int32_t CreateDocument(int32_t, int32_t, plat::ControlRef* out) {
  *out = gLibrary->view;
  return Note(42);
}
int32_t SetTitle(plat::ControlRef, int32_t, const char*) {
  Note(18);
  return gLibrary->titleStatus;
}
// Copies the points so that a test can read them after the call has returned. The unnamed fourth
// argument is ignored.
int32_t SizeLimits(plat::ControlRef, const VYQPoint* minimum, const VYQPoint* size, const VYQPoint*,
                   const VYQPoint* maximum) {
  gLibrary->minimum = *minimum;
  gLibrary->size = *size;
  gLibrary->maximum = *maximum;
  return Note(19);
}
// True only for the holder, never for the group itself. The widget must therefore climb two steps
// from its view before a tab counts as floating.
bool IsFloating(plat::ControlRef group) {
  Note(36);
  return group == gLibrary->holder && gLibrary->floating;
}
int32_t SetLocation(plat::ControlRef, const VYQPoint*) {
  Note(38);
  return gLibrary->locationStatus;
}
// Fills in the location even when the status is a failure. A widget that then reports (0, 0) must
// have looked at the status and dropped 12.7, 30.2.
int32_t GetLocation(plat::ControlRef, VYQPoint* out) {
  *out = gLibrary->location;
  Note(39);
  return gLibrary->locationStatus;
}
// Gives the same colour for every name, as a pointer to the live record. A change to colour shows
// through pointers handed out earlier, so a cache can notice it only by comparing with its own
// copy.
int32_t BrushColour(const char*, const Wendlin::VYQColourRecord** out) {
  *out = &gLibrary->colour;
  return Note(41);
}

// A refused loan is not counted, so lent and takenBack stay equal only if the borrower does not
// give back a null table.
const void* Lend(void*) {
  if (!gLibrary->lend) {
    return nullptr;
  }
  ++gLibrary->lent;
  return gLibrary->slots;
}
void TakeBack(const void*, void*) { ++gLibrary->takenBack; }
int32_t InvokeNothing(void*, const Variant&, const char*, const Array&, Variant&, NbCore::Error*) { return 0; }

/// A script handler that answers a value, or fails.
class Answering : public NbCore::ScriptObject {
public:
  Answering(Variant answer, int32_t code) : fAnswer(std::move(answer)), fCode(code) {}
  NbCore::String toString() const override { return "function"; }
  bool isFunction() const override { return true; }
  void getPropertyNames(std::vector<String>&, uint32_t) const override {}
  // Stores the answer even when the code reports a failure. This lets a test tell whether the
  // caller looks at the code before it trusts the result.
  int32_t invoke(const Variant&, const Array&, Variant& result, NbCore::Error*) const override {
    result = fAnswer;
    return fCode;
  }
  const void* identity() const override { return this; }

private:
  Variant fAnswer;
  int32_t fCode;
};

class WorkspaceWidgets : public ::testing::Test {
protected:
  void SetUp() override {
    plat::InitEventLoop(0, nullptr, true);
    // Skipping returns before gLibrary, wendlin, window and element are set. TearDown still runs
    // after a skip, so it has to test for this itself.
    if (!plat::HaveWindows()) {
      GTEST_SKIP() << "no windows here";
    }
    gLibrary = &library;
    using namespace Wendlin::VYQ;
    // The cast erases the function's type, so the compiler cannot check a fake against its slot.
    // Its parameters must be kept in step with the slot's real signature by hand.
    auto put = [&](int slot, auto fn) { library.slots[slot] = reinterpret_cast<void*>(fn); };
    put(kGroupFlag, &ViewFlag);
    put(kSetHidden, &SetHidden);
    put(kDisposeView, &DisposeView);
    put(kParentGroup, &ParentGroup);
    put(kHiddenFlag, &Hidden);
    put(kCreateTab, &CreateTab);
    put(kSetTabString, &SetTitle);
    put(kSetTabSizeLimits, &SizeLimits);
    put(kShowTab, &SetHidden);
    put(kIsFloating, &IsFloating);
    put(kSetLocation, &SetLocation);
    put(kGetLocation, &GetLocation);
    put(kBrushColour, &BrushColour);
    put(kCreateDocument, &CreateDocument);
    callbacks.invokeScriptMethod = &InvokeNothing;
    callbacks.lendWorkspaceTable = &Lend;
    callbacks.takeBackWorkspaceTable = &TakeBack;
    wendlin = new Wendlin::OSWendlin(nullptr, &callbacks);
    ASSERT_EQ(wendlin->start(nullptr), 0);
    ASSERT_EQ(wendlin->defineApplicationFont(String("dialog"), String("DejaVu Sans:12"), nullptr), 0);
    plat::Rect content;
    content.top = 100, content.left = 100, content.bottom = 300, content.right = 400;
    ASSERT_EQ(plat::CreateNewWindow(6, 0, content, &window), 0);
    plat::CtlRect bounds;
    // The view covers x 10 to 110 and y 10 to 40 in the window. The drawing test picks its two
    // pixels from these numbers, so change them together.
    bounds.top = 10, bounds.left = 10, bounds.bottom = 40, bounds.right = 110;
    library.view = plat::NewControl(window, bounds, "", true, 0, 0, 1, plat::kControlUserPaneProc, 0);
    // The null parent puts this element outside any workspace, which the last part of the panel
    // widget test depends on.
    element = new TestElement("Panel", Wendlin::kElementID, "", Wendlin::kKindContainer, nullptr, "tab");
  }
  void TearDown() override {
    if (IsSkipped()) {
      return;
    }
    element->release();
    plat::DisposeWindowControls(window);
    plat::DisposeWindow(window);
    wendlin->terminate(nullptr);
    wendlin->release();
    // Cleared last, because the steps above may still call into the fakes, and those read gLibrary
    // without a null check.
    gLibrary = nullptr;
  }
  /// Gives the element the creation property name = value.
  void Create(const char* name, const char* value) {
    // The variant takes its own reference, so the one from new is released right after. Call this
    // before making the widget, which reads the creation properties while it is constructed.
    auto* properties = new LiveObject(String(), true);
    properties->createProperty(String(name), S(value));
    Variant v;
    v.setLiveObject(properties);
    properties->release();
    element->put(MemberID("cprp"), v, nullptr);
    element->initializeProperties();
  }
  void Handler(const char* name, Variant answer, int32_t code) {
    Variant v;
    v.setScriptObject(std::make_shared<Answering>(std::move(answer), code));
    element->createProperty(String(name), v);
  }

  /// A tab of the element; null (and the error reported) when it fails.
  Wendlin::VYQ_TabWidget* MakeTab() {
    // Failures are reported with ADD_FAILURE because gtest's ASSERT macros cannot be used in a
    // function that returns a value. Callers must check for null before they go on.
    try {
      return new Wendlin::VYQ_TabWidget(element);
    } catch (const Wendlin::RuntimeError& e) {
      String text;
      e.getFullText(text);
      ADD_FAILURE() << "no tab: " << e.getCode() << " " << text.encode();
      return nullptr;
    }
  }

  FakeLibrary library;
  Wendlin::HostCallbacks callbacks;
  Wendlin::OSWendlin* wendlin = nullptr;
  plat::WindowRef window = nullptr;
  TestElement* element = nullptr;
};

} // namespace

TEST_F(WorkspaceWidgets, WithoutTheLibrarysTableTabsAndDocumentsAreNotSupported) {
  library.lend = false;
  for (const char* type : {"tab", "document"}) {
    try {
      if (std::string(type) == "tab") {
        // The constructor is expected to throw, so delete is reached only if a widget was made by
        // mistake, and then it frees it.
        delete new Wendlin::VYQ_TabWidget(element);
      } else {
        delete new Wendlin::VYQ_DocumentWidget(element);
      }
      ADD_FAILURE() << type << " was made";
    } catch (const Wendlin::RuntimeError& e) {
      EXPECT_EQ(e.getCode(), 512) << type;
      String text;
      e.getFullText(text);
      EXPECT_NE(text.encode().find(type), std::string::npos) << text.encode();
    }
  }
  EXPECT_TRUE(library.calls.empty());
}

TEST_F(WorkspaceWidgets, EveryCallBorrowsTheTableAndGivesItBackAlsoWhenItFails) {
  auto* tab = MakeTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(library.calls[16], 1);
  EXPECT_EQ(library.calls[4], 1) << "a new tab starts hidden";
  EXPECT_EQ(library.lent, library.takenBack);

  // The status becomes part of the message, not the error code: 5 from the library arrives as code
  // 1 with "[5]" in the text.
  library.titleStatus = 5;
  try {
    tab->setTitle(String("Notes"));
    ADD_FAILURE() << "a failing call is thrown";
  } catch (const Wendlin::RuntimeError& e) {
    EXPECT_EQ(e.getCode(), 1);
    EXPECT_EQ(e.getMessage().encode(), "Internal error: [5] ");
  }
  EXPECT_EQ(library.lent, library.takenBack) << "given back after the failure";
  try {
    tab->getHelpTip();
    ADD_FAILURE() << "an empty slot is thrown";
  } catch (const Wendlin::RuntimeError& e) {
    EXPECT_EQ(e.getCode(), -33);
  }
  EXPECT_EQ(library.lent, library.takenBack);
  // Starting from 9 shows that both values are really written, not just left at zero.
  uint32_t width = 9, height = 9;
  tab->getPreferredSize(width, height);
  EXPECT_EQ(width, 0u) << "the library sizes its views";
  EXPECT_EQ(height, 0u);
  delete tab;
  EXPECT_EQ(library.calls[5], 1) << "the view goes with its widget";
}

TEST_F(WorkspaceWidgets, ADockedTabIsAtTheOriginAndAFloatingOneWhereTheLibrarySays) {
  auto* tab = MakeTab();
  ASSERT_NE(tab, nullptr);
  int32_t x = 5, y = 5;
  tab->getLocation(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  tab->setLocation(40, 50);
  EXPECT_EQ(library.calls[38] + library.calls[39], 0) << "a docked tab asks nothing of its location";
  EXPECT_EQ(tab->storedBounds().left, 40) << "it only stores the location";

  // From here the climb from view to group to holder ends in a true answer, so the same calls as
  // above now go to the library.
  library.floating = true;
  tab->getLocation(x, y);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 30);
  tab->setLocation(70, 80);
  EXPECT_EQ(library.calls[38], 1);
  EXPECT_EQ(tab->storedBounds().left, 70);
  // The stored left was 70 before this. Reading 0 afterwards shows that a failure resets the
  // location and keeps neither the old value nor the requested 90.
  library.locationStatus = -50;
  tab->setLocation(90, 95);
  EXPECT_EQ(tab->storedBounds().left, 0) << "a failing call stores the origin";
  EXPECT_EQ(tab->storedBounds().top, 0);
  tab->getLocation(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  delete tab;
}

TEST_F(WorkspaceWidgets, SizesOfNothingAskTheLibraryForOne) {
  auto* tab = MakeTab();
  ASSERT_NE(tab, nullptr);
  tab->setSize(0, 0);
  EXPECT_EQ(library.size.x, 1);
  EXPECT_EQ(library.size.y, 1);
  EXPECT_GE(library.minimum.x, 1);
  EXPECT_GE(library.minimum.y, 1);
  // Each axis is corrected on its own: 200 passes through unchanged while the 0 beside it becomes
  // 1.
  tab->setSize(200, 0);
  EXPECT_EQ(library.size.x, 200);
  EXPECT_EQ(library.size.y, 1);
  delete tab;
}

TEST_F(WorkspaceWidgets, OnlyAnOnCloseThatAnswersFalseStopsTheClose) {
  auto* tab = MakeTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(tab->canClose()) << "no handler";
  struct Case {
    Variant answer;
    int32_t code;
    bool closes;
  } cases[] = {{Variant(false), 0, false}, {Variant(true), 0, true}, {Variant(), 0, true}, {Variant(false), 5, true}};
  // The last case answers false but with code 5, and the close goes ahead: a failed handler has no
  // say, whatever it left in the result.
  for (const Case& c : cases) {
    Handler("onClose", c.answer, c.code);
    EXPECT_EQ(tab->canClose(), c.closes) << c.answer.toString().encode() << " code " << c.code;
  }
  delete tab;
}

TEST_F(WorkspaceWidgets, TheCloseKeyFiresOnlyWithExactlyItsModifiers) {
  Create("closeOnKey", "cmd+w");
  auto* tab = MakeTab();
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(tab->closeKey().hasKey());
  Wendlin::KeyState commandW = tab->closeKey();
  // Uses the close key's own key code, so only the modifiers can make the match fail: one too many
  // here, none at all in the next state.
  Wendlin::KeyState withShift(commandW.getKeyCode(), 'W', Wendlin::kModCommand | Wendlin::kModShift, 0, 0, 0);
  Wendlin::KeyState plain(commandW.getKeyCode(), 'w', 0, 0, 0, 0);
  EXPECT_FALSE(tab->handleCloseKey(withShift));
  EXPECT_FALSE(tab->handleCloseKey(plain));
  EXPECT_FALSE(tab->handleCloseKey(Wendlin::KeyState()));
  EXPECT_TRUE(tab->handleCloseKey(Wendlin::KeyState(commandW.getKeyCode(), 'w', Wendlin::kModCommand, 0, 0, 0)));
  delete tab;
}

TEST_F(WorkspaceWidgets, AStatusBarsOwnActiveBrushServesTheActiveStateOnly) {
  auto* bar = new Wendlin::StatusbarUIWidget(element);
  Wendlin::UIWidgetGState* state = bar->getGState();
  LiveObject* palette = state->getBackgroundBrush(false);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(state->getBackgroundBrush(false), palette) << "the same colour gives the same brush";
  auto* own = new LiveObject(String("Brush"), true);
  state->setBackgroundBrush(own, true);
  EXPECT_EQ(state->getBackgroundBrush(true), own);
  EXPECT_EQ(state->getBackgroundBrush(false), palette);
  // Changes the live record from 0.25 to 0.9, so the cached colour no longer matches and palette
  // must not be taken for the current brush. The brush set for the active state is unaffected.
  library.colour.red = 0.9f;
  LiveObject* changed = state->getBackgroundBrush(false);
  EXPECT_NE(changed, nullptr);
  EXPECT_EQ(state->getBackgroundBrush(true), own);
  own->release();
  delete bar;
  EXPECT_EQ(library.lent, library.takenBack);
}

TEST_F(WorkspaceWidgets, ThePanelWidgetsMakeTabsAndDocumentsOnlyInsideAWorkspace) {
  // Installs a maker that outlives this test. It is reset to null at the end so that later tests
  // do not inherit it.
  Wendlin::installWorkspaceWidgets();
  auto* workspace = new TestElement("Workspace", Wendlin::kElementID, "", Wendlin::kKindContainer, nullptr, "");
  auto* tab = new TestElement("Panel", Wendlin::kElementID, "", Wendlin::kKindContainer, workspace, "tab");
  auto* document = new TestElement("Panel", Wendlin::kElementID, "", Wendlin::kKindContainer, workspace, "document");
  Wendlin::UIWidget* made = Wendlin::makePanelWidget(tab, nullptr);
  EXPECT_NE(dynamic_cast<Wendlin::VYQ_TabWidget*>(made), nullptr);
  delete made;
  made = Wendlin::makePanelWidget(document, nullptr);
  EXPECT_NE(dynamic_cast<Wendlin::VYQ_DocumentWidget*>(made), nullptr);
  delete made;
  // Without the library's table, as in this program: not supported.
  library.lend = false;
  try {
    delete Wendlin::makePanelWidget(tab, nullptr);
    ADD_FAILURE() << "a tab was made without the library";
  } catch (const Wendlin::RuntimeError& e) {
    EXPECT_EQ(e.getCode(), 512);
  }
  // A tab outside a workspace gets no widget here.
  EXPECT_EQ(Wendlin::makePanelWidget(element, nullptr), nullptr);
  Wendlin::setWorkspaceWidgetMaker(nullptr);
  document->release();
  tab->release();
  workspace->release();
}

TEST_F(WorkspaceWidgets, ADocumentFillsItsViewWithItsStatesBackgroundWhenDrawn) {
  library.colour = Wendlin::VYQColourRecord{1, 1.0f, 0.0f, 0.0f, 1.0f};
  auto* document = new Wendlin::VYQ_DocumentWidget(element);
  plat::EventPtr draw;
  ASSERT_EQ(plat::CreateEvent(plat::kEventClassControl, plat::kEventControlDraw, 0, draw), 0);
  Wendlin::CarbonUIEvent event(true, nullptr, draw.get(), library.view);
  // Starts at -1 so that the 0 checked below can only come from the handler.
  int32_t status = -1;
  EXPECT_TRUE(document->handleEvent(event, status));
  EXPECT_EQ(status, 0);
  // The point (60, 25) lies inside the view's 10 to 110 by 10 to 40, while (150, 25) is to its
  // right. The mask drops the top byte and leaves red, green and blue.
  EXPECT_EQ(plat::GetWindowBackingPixel(window, 60, 25) & 0xFFFFFF, 0xFF0000u) << "inside the view";
  EXPECT_NE(plat::GetWindowBackingPixel(window, 150, 25) & 0xFFFFFF, 0xFF0000u) << "outside it";
  delete document;
  EXPECT_EQ(library.lent, library.takenBack);
}
