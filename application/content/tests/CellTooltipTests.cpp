// The cells' tooltips: off unless "ShowToolTips", the composed lines, the
// rating line of the thumbnails-only view, the path line of assortments,
// a script's text in place of them all, and the end of asking for a cell
// that has nothing to show.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/PaneTips.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/tests/ScriptServicesFake.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/tests/NodeTestSupport.h"
#include "framework/drawing/CImagePort.h"
#include "framework/runtime/CMouseState.h"
#include "framework/views/CContext.h"
#include "framework/views/CTip.h"
#include "platform/loop/PlatLoop.h"

using namespace KelvraUI;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

struct TipListener : Tarvo::CMessenger {};

// Plays the script's side of a hover. The return value says whether a script handled the event,
// hasTipText whether it gave a text; the two are set apart so that tests can combine them. The
// call count lets a test prove that the host was not asked.
class TipHost : public NoWindowPaneHost {
public:
  BrowserNodeRef GetCurrentNode() override { return current; }
  bool DispatchHoverEvent(const BrowserNodeRef&, bool& hasTipText, CString& tipText) override {
    ++hovers;
    hasTipText = scriptAnswers;
    // The text is handed over even when scriptAnswers is false, so a caller that looked at the
    // text instead of the flags would be caught.
    tipText = scriptText;
    return scriptHandles;
  }
  BrowserNodeRef current;
  bool scriptHandles = false, scriptAnswers = false;
  CString scriptText;
  int hovers = 0;
};

class Tooltips : public KelvraCore::test::NodeTest {
protected:
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }
  void SetUp() override {
    NodeTest::SetUp();
    context.Activate();
    // Set before the pane is built, so the pane never meets a host without a current node.
    host.current = Folder("shown");
    pane = std::make_unique<BrowserPane>(context, CRectL(0, 0, 800, 600), &host);
    pane->Layout().SetViewMode(BrowserPane::kThumbnailView);
  }
  void TearDown() override {
    // The pane goes first, while the preferences, the host and the base fixture it was built on
    // still stand.
    pane.reset();
    PPreferences::Terminate();
    NodeTest::TearDown();
  }
  BrowserNodeRef Folder(const std::string& name) {
    const std::string path = folder.path + "/" + name;
    ::mkdir(path.c_str(), 0700);
    return KelvraCore::KelvraNode::GetNode(CString(path.c_str()));
  }
  BrowserNodeRef Node(const std::string& name) {
    return KelvraCore::KelvraNode::GetNode(CString(File(name).c_str()));
  }
  // Composes the text directly, past the "ShowToolTips" check that CalcTipText makes, so tests
  // using it need not switch the preference on.
  std::string Tip(const BrowserNodeRef& node) {
    CString text;
    pane->Tips().ComposeCellTooltip(node, text);
    return text.UTF8String();
  }
  static std::string LastLine(const std::string& text) {
    // Without a line break find_last_of gives npos, and npos + 1 wraps to 0, so a single line
    // comes back whole.
    return text.substr(text.find_last_of('\n') + 1);
  }

  PPreferences* prefs = new PPreferences("com.tovik.Kelvra.TooltipTests");
  TipHost host;
  TipListener listener;
  // The order of these members matters: the context is built from the listener and the image, so
  // both are declared before it. The image has the 800 by 600 size of the pane.
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 800, 600};
  Tarvo::CContext context{&listener, image, CRectL(0, 0, 800, 600), Tarvo::kView_NoOptions,
                          Tarvo::CObjID()};
  std::unique_ptr<BrowserPane> pane;
};

TEST_F(Tooltips, NoTipUnlessShowToolTipsIsOnAndNoneForACellWithNothingToShow) {
  pane->AddCell(Node("a.jpg"), true);
  Tarvo::CTip tip(*pane, CString(), 0);
  // The cell is set by hand, in place of a mouse move, so that CalcTipText can be tested without a
  // pointer.
  pane->Tips().SetTipCell(0);
  prefs->SetShowToolTips(false, false);
  CString text;
  pane->CalcTipText(tip, text);
  EXPECT_TRUE(text.IsEmpty()) << "off by default";
  // A call with tips switched off leaves the tip cell alone, so the next call after switching them
  // on finds cell 0 without a new mouse move.
  EXPECT_EQ(pane->Tips().GetTipCell(), 0);
  prefs->SetShowToolTips(true, false);
  pane->CalcTipText(tip, text);
  EXPECT_EQ(text.UTF8String().substr(0, 5), "a.jpg");
  // A script that answers with an empty text: nothing to show, and no
  // more asking until the mouse enters another cell.
  host.scriptHandles = host.scriptAnswers = true;
  CString none;
  pane->CalcTipText(tip, none);
  EXPECT_TRUE(none.IsEmpty());
  // -1 stands for no cell. An empty result drops the cell, and with it the next call returns
  // before the host is asked, which the unchanged hover count below shows.
  EXPECT_EQ(pane->Tips().GetTipCell(), -1);
  const int asked = host.hovers;
  pane->CalcTipText(tip, none);
  EXPECT_EQ(host.hovers, asked);
}

TEST_F(Tooltips, ThePointerOverACellMakesItsTipCurrentUntilItLeavesOrTipsMayNotShow) {
  pane->AddCell(Node("a.jpg"), true);
  pane->AddCell(Node("b.jpg"), true);
  // The middle is worked out from the pane's own layout at each call, so the test holds no cell
  // sizes or positions.
  auto centre = [&](long index) {
    const CRectL r = pane->GetCellRect(pane->IndexToCell(index));
    return Tarvo::CMouseState(Tarvo::CPointL((r.left + r.right) / 2, (r.top + r.bottom) / 2),
                              Tarvo::CKeyboardMod(), Tarvo::CSystemTime(0.0));
  };
  // Both halves are needed: the pane must hold a tip, and that very tip must be the one current
  // for the whole application.
  auto shown = [&] {
    return pane->Tips().GetPaneTip() != nullptr &&
           Tarvo::CTip::CurrentTip() == pane->Tips().GetPaneTip();
  };
  prefs->SetShowToolTips(false, false);
  pane->SetTip(centre(0));
  EXPECT_EQ(pane->Tips().GetPaneTip(), nullptr) << "off by default";
  prefs->SetShowToolTips(true, false);
  pane->SetTip(centre(0));
  EXPECT_TRUE(shown());
  EXPECT_EQ(pane->Tips().GetTipCell(), 0);
  pane->SetTip(centre(1));
  EXPECT_TRUE(shown());
  EXPECT_EQ(pane->Tips().GetTipCell(), 1);
  // Over no cell, in list view, after the pointer left: no tip.
  pane->SetTip(Tarvo::CMouseState(Tarvo::CPointL(790, 590), Tarvo::CKeyboardMod(),
                                  Tarvo::CSystemTime(0.0)));
  EXPECT_EQ(pane->Tips().GetPaneTip(), nullptr);
  EXPECT_EQ(Tarvo::CTip::CurrentTip(), nullptr);
  EXPECT_EQ(pane->Tips().GetTipCell(), -1);
  // No tip is left from the step before, so this checks that the list view does not create one for
  // a pointer that gets a tip in thumbnail view.
  pane->Layout().SetViewMode(BrowserPane::kListView);
  pane->SetTip(centre(0));
  EXPECT_EQ(pane->Tips().GetPaneTip(), nullptr);
  pane->Layout().SetViewMode(BrowserPane::kThumbnailView);
  pane->SetTip(centre(0));
  // An assertion, since the checks after MouseLeave would prove nothing if there were no tip to
  // end.
  ASSERT_TRUE(shown());
  pane->MouseLeave();
  EXPECT_EQ(pane->Tips().GetPaneTip(), nullptr);
  EXPECT_EQ(Tarvo::CTip::CurrentTip(), nullptr);
  EXPECT_EQ(pane->Tips().GetTipRect(), CRectL());
}

// Cells re-sorted under a still pointer keep their count and places: the
// sheet tells the loop that what lies under the pointer changed, and the
// next walk ends the tag shown for the old item and shows the new one's.
TEST_F(Tooltips, ACellThatShowsAnotherItemAfterAReSortGetsATipOfItsOwn) {
  pane->AddCell(Node("a.jpg"), true);
  pane->AddCell(Node("b.jpg"), true);
  prefs->SetShowToolTips(true, false);
  const CRectL r = pane->GetCellRect(pane->IndexToCell(0));
  const Tarvo::CMouseState still(Tarvo::CPointL((r.left + r.right) / 2, (r.top + r.bottom) / 2),
                                 Tarvo::CKeyboardMod(), Tarvo::CSystemTime(0.0));
  auto tag = [] { return Tarvo::CTip::TagText().UTF8String().substr(0, 5); };
  pane->SetTip(still);
  Tarvo::CTip::HandleTimer(); // the delay is over
  ASSERT_TRUE(Tarvo::CTip::IsTagShown());
  EXPECT_EQ(tag(), "a.jpg");
  // Moving within the same item must not restart the tip: the tag is still up without another
  // timer call.
  pane->SetTip(still);
  EXPECT_EQ(tag(), "a.jpg") << "the same item keeps its tag";

  // Both cells are fetched before the list is emptied, then put back in reverse. Index 0 now holds
  // b.jpg while the pointer, the count of 2 and the cell rectangles stay as they were, so
  // comparing indexes alone would miss the change.
  BrowserCell* a = pane->GetShownCell(0);
  BrowserCell* b = pane->GetShownCell(1);
  // The scene number is compared just for being different; how far it moves is left open.
  const uint64_t scene = Tarvo::CMouse::Scene();
  pane->Cells()->RemoveAll();
  pane->Cells()->Append(b);
  pane->Cells()->Append(a);
  pane->SetCellCount(2, 0, true, false);
  EXPECT_NE(Tarvo::CMouse::Scene(), scene) << "the still pointer is walked again";
  pane->SetTip(still);
  EXPECT_EQ(pane->Tips().GetTipCell(), 0);
  // The new tag may come at once or after another delay; the test accepts either and runs the
  // timer by hand if one is pending.
  if (Tarvo::CTip::IsTagPending())
    Tarvo::CTip::HandleTimer();
  ASSERT_TRUE(Tarvo::CTip::IsTagShown());
  EXPECT_EQ(tag(), "b.jpg");

  const uint64_t before = Tarvo::CMouse::Scene();
  pane->CellsModified(2, 0, false);
  EXPECT_NE(Tarvo::CMouse::Scene(), before) << "cells changed in place";
  // The current tip and its tag are reached through static functions and so are not tied to this
  // fixture; they are ended here, before the pane goes.
  pane->Tips().ClearTip();
}

TEST_F(Tooltips, TheNameComesFirstAndOnlyFieldsWithValuesFollow) {
  const BrowserNodeRef node = Node("b.jpg");
  pane->AddCell(node, true);
  const std::string text = Tip(node);
  EXPECT_EQ(text.substr(0, text.find('\n')), "b.jpg");
  EXPECT_EQ(text.find("Label:"), std::string::npos);
  EXPECT_EQ(text.find("Rating:"), std::string::npos) << "an unrated item has no rating line";
  EXPECT_EQ(text.find("Path:"), std::string::npos) << "no path line in a folder";
  EXPECT_EQ(text.find("\n\n"), std::string::npos) << "no empty lines";
  // Node() makes a node but adds no cell for it, and a node without a cell in the pane gives an
  // empty text, not its bare name.
  EXPECT_TRUE(Tip(Node("not-shown.jpg")).empty()) << "a node the pane does not show";
}

TEST_F(Tooltips, AssortmentsEndWithThePathLine) {
  const BrowserNodeRef node = Node("c.jpg");
  pane->AddCell(node, true);
  // The path line depends on the folder being shown, not on the item: the descriptor goes on the
  // host's current node, while c.jpg stays an ordinary file.
  host.current->GetCacheElement()->AddDescriptors(KelvraCore::kDescAssortment);
  ASSERT_TRUE(host.current->IsAssortment());
  EXPECT_EQ(LastLine(Tip(node)), "Path: " + node->GetFilePath().UTF8String());
}

TEST_F(Tooltips, AHandledTipTextReplacesTheWholeTextEvenWhenEmpty) {
  const BrowserNodeRef node = Node("d.jpg");
  pane->AddCell(node, true);
  struct Case {
    bool handles, answers;
    const char* text;
    bool composed;
  } cases[] = {{true, true, "From a script", false},
               {true, true, "", false},
               {true, false, "ignored", true},
               {false, true, "ignored", true}};
  for (const Case& c : cases) {
    host.scriptHandles = c.handles;
    host.scriptAnswers = c.answers;
    host.scriptText = CString(c.text);
    const std::string text = Tip(node);
    if (c.composed)
      EXPECT_EQ(text.substr(0, 5), "d.jpg") << c.handles << c.answers;
    else
      EXPECT_EQ(text, c.text);
  }
}

TEST_F(Tooltips, ARejectShowsOnlyWithThumbnailsWithoutText) {
  const BrowserNodeRef node = Node("r.jpg");
  // The infoset is requested first because the next statement dereferences what GetInfoset
  // returns. A rating of -1 marks a reject.
  node->RequestInfoset(KelvraCore::kQuickMetadataInfoset, KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited);
  node->SetInfosetProperty(*node->GetInfoset(KelvraCore::kQuickMetadataInfoset), CString("rating"),
                           int64_t{-1});
  pane->AddCell(node, true);
  EXPECT_EQ(Tip(node).find("Reject"), std::string::npos) << "names shown: no rating line";
  pane->Layout().SetThumbnailsOnly(true);
  const std::string text = Tip(node);
  // The leading line break proves that the rating is a line of its own after the name. The same
  // node gave no such line before, so the thumbnails-only setting alone makes the difference.
  EXPECT_NE(text.find("\nRating: Reject"), std::string::npos) << text;
}

TEST_F(Tooltips, TheRatingLineShowsStarsOrReject) {
  struct Case {
    int32_t rating;
    const char* line;
  } cases[] = {{0, ""}, {-1, "Rating: Reject"}, {2, "Rating: ^*^*"}, {6, ""}, {-2, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(PaneTips::TooltipRatingLine(c.rating).UTF8String(), c.line) << c.rating;
  CString stars = PaneTips::TooltipRatingLine(3);
  // The escapes become real characters here, as a separate step: three times "^*" turns into three
  // U+2605 stars.
  stars.ConvertEscapeSequences();
  EXPECT_EQ(stars.UTF8String(), "Rating: \u2605\u2605\u2605");
}

} // namespace

namespace {

// The scripts' part of the application's services, recording what reaches it.
struct Seen {
  KelvraUI::BrowserWindow* window = nullptr;
  std::string event, key, value;
  BrowserNodeRef node;
};
struct RecordingScripts final : FakeScriptServices {
  bool SendPaneDocumentEvent(KelvraUI::BrowserWindow* window, const char* event, const char* key,
                             const char* value) override {
    // The whole record is replaced, so nothing from an earlier event can satisfy a later check.
    // Null pointers become "(none)", because a std::string cannot be built from null and an empty
    // text must stay distinguishable from a missing one.
    seen = {window, event, key != nullptr ? key : "(none)", value != nullptr ? value : "(none)", {}};
    return handles;
  }
  bool SendPaneThumbnailEvent(KelvraUI::BrowserWindow* window, const BrowserNodeRef& node, const char* event,
                              std::map<CString, CString>& result) override {
    seen = {window, event, "", "", node};
    if (answersTip)
      result[CString("tipText")] = CString("from the script");
    return handles;
  }
  Seen seen;
  bool handles = true, answersTip = true;
};

// A host of a window, which the script services receive; it hands its
// pane the running application's services, as a window's host does.
struct WindowHost : NoWindowPaneHost {
  KelvraUI::BrowserWindow* GetWindow() override { return window; }
  const ApplicationServices& GetServices() override {
    // The application is looked up at each call, so a host made before the application picks up
    // its services once it runs. The test below relies on this, as it creates the host first.
    PApplication* app = PApplication::Hosting();
    return app != nullptr ? app->Services() : BrowserPaneHost::GetServices();
  }
  KelvraUI::BrowserWindow* window = nullptr;
};

TEST_F(Tooltips, TheWindowsScriptEventsGoThroughTheApplicationsScriptServices) {
  WindowHost windowHost;
  const BrowserNodeRef node = Node("hovered.jpg");
  // Starts as true so that the check after the hover shows the host resetting it, not merely
  // leaving it alone.
  bool hasTip = true;
  CString tip;
  EXPECT_FALSE(windowHost.DispatchDocumentEvent("selectionsChanged", nullptr, nullptr))
      << "no application: the scripts' own bodies";
  EXPECT_FALSE(windowHost.DispatchHoverEvent(node, hasTip, tip));
  EXPECT_FALSE(hasTip);

  // Declared before the application, which is given its address, so that it is destroyed after it.
  RecordingScripts scripts;
  PApplication app("com.tovik.Kelvra.TooltipTests", DocumentHost(), ApplicationServices(&scripts, nullptr, nullptr));
  // A reference, so each later check reads the latest recorded event.
  const Seen& seen = scripts.seen;
  // The fake would answer true, so the false result and the empty record together show that the
  // call stopped at the host.
  EXPECT_FALSE(windowHost.DispatchDocumentEvent("selectionsChanged", nullptr, nullptr));
  EXPECT_TRUE(seen.event.empty()) << "a host without a window has no document";

  int marker = 0;
  // The address of a local variable serves as a recognisable window. It is passed on and compared
  // but must not be dereferenced, as no BrowserWindow lies behind it.
  windowHost.window = reinterpret_cast<KelvraUI::BrowserWindow*>(&marker);
  EXPECT_TRUE(windowHost.DispatchDocumentEvent("selectionsChanging", "isContext", "false"));
  EXPECT_EQ(seen.window, windowHost.window);
  EXPECT_EQ(seen.event + " " + seen.key + "=" + seen.value, "selectionsChanging isContext=false");
  EXPECT_TRUE(windowHost.DispatchDocumentEvent("selectionsChanged", nullptr, nullptr));
  EXPECT_EQ(seen.key, "(none)");

  EXPECT_TRUE(windowHost.DispatchHoverEvent(node, hasTip, tip));
  EXPECT_EQ(seen.event, "hover");
  EXPECT_EQ(seen.node, node);
  EXPECT_TRUE(hasTip);
  EXPECT_EQ(tip.UTF8String(), "from the script");
  // From here the script handles the hover but gives no text. hasTip is still true from the
  // previous call, so the host has to clear it.
  scripts.answersTip = false;
  EXPECT_TRUE(windowHost.DispatchHoverEvent(node, hasTip, tip));
  EXPECT_FALSE(hasTip) << "handled without a tip text";
  // With the application and the window both in place, the result of either dispatch is now the
  // script's own answer.
  scripts.handles = false;
  EXPECT_FALSE(windowHost.DispatchHoverEvent(node, hasTip, tip));
  EXPECT_FALSE(windowHost.DispatchDocumentEvent("selectionsChanged", nullptr, nullptr));
}

} // namespace
