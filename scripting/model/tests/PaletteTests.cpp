// The script classes "TabbedPalette" and "Navbar" over a browser window:
// palettes placed in its columns and docks, and the two navigation bars
// with their script-UI windows (fake script-UI objects stand in for the
// toolkit's).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/ScriptPanels.h"
#include "application/browser/tests/BrowserTestSupport.h"
#include "application/panels/SidePanels.h"
#include "framework/docking/CTabStack.h"
#include "application/shell/tests/ScriptServicesFake.h"
#include "scripting/host/KelvraDomDocument.h"
#include "scripting/host/Navbar.h"
#include "scripting/host/TabbedPalette.h"
#include "scripting/host/tests/FakeScriptUI.h"
#include "scripting/model/tests/ModelTestSupport.h"
#include "application/browser/WindowHangers.h"
#include "application/browser/WindowSidePanels.h"

namespace KelvraScripting {

using KelvraUI::BrowserDocument;

// Drives the palette and navigation bar classes from scripts against a real browser document, then
// checks the window's panels, docks and frame records from the C++ side. SetUp opens one document
// and stores it in the script global doc, which the tests build on. Globals made by one Eval stay
// for the next, so a test can change the window in between and ask the same script object again.
// The fake script UI and the navigation bar service must be in place before the document opens,
// and they outlive the engine.
class PaletteScripts : public KelvraUI::testing::BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be asked for here
    // before the process is used.
    if (IsSkipped()) {
      return;
    }
    KelvraUI::InstallSidePanels();
    fScriptUI = std::make_unique<testing::FakeScriptUI>();
    // The service is a member of this fixture, so the process must get its former one back before
    // the fixture goes.
    fPreviousScripts = process->Services().SetScripts(&fNavbars);
    fEngine = std::make_unique<testing::ScriptEngine>();
    // Registered after the engine exists, since its constructor covers only the model's classes.
    // Its destructor unregisters these as well.
    ScriptClass::Register<KelvraDomDocument>();
    ScriptClass::Register<TabbedPalette>();
    fDocument = Open(Folder("shown"));
    ASSERT_NE(fDocument, nullptr);
    // Assigning without var makes doc a global of the engine. The 0 is returned only to have a
    // plain text to compare.
    ASSERT_EQ(fEngine->Call("function (d) { doc = d; return 0; }", {testing::Hold(new KelvraDomDocument(fDocument))}),
              "0");
  }
  void TearDown() override {
    // Releases the script objects while the document and the process are still alive.
    fEngine.reset();
    // A test skipped for want of a window platform made no process.
    if (process)
      process->Services().SetScripts(fPreviousScripts);
    fScriptUI.reset();
    BrowserTest::TearDown();
  }
  std::string Eval(const std::string& text) { return fEngine->Eval(text); }
  KelvraUI::BrowserWindow* Window() const { return fDocument->GetWindow(); }
  KelvraUI::PBrowserTabPanel* Panel(const char* id) const {
    return Window()->GetTabHub()->FindPanel(Tarvo::CString(id));
  }
  /// The left column with exactly n docks.
  void LeftDocks(unsigned long n) {
    Tarvo::CTabStack* stack = Window()->GetLeftTabs()->GetStack();
    // Docks are only ever added, so a column that already has more than n fails the check below.
    // That check leaves this helper alone and not the calling test.
    while (stack->DockCount() < n) {
      stack->AppendDock();
    }
    ASSERT_EQ(stack->DockCount(), n);
  }
  // A window without a record for the frame counts as not showing it.
  bool TopFrameShown() const {
    const KelvraUI::HangerRecord* frame = Window()->Hangers().FindHanger(Tarvo::CObjID("Kelvra/BrowserWindow/TopThumbFrame"));
    return frame != nullptr && frame->shown;
  }

  /// The scripts' navigation bars, as the running scripting host makes
  /// them.
  struct NavbarScripts : KelvraUI::FakeScriptServices {
    NbCore::LiveObject* MakeNavbar(BrowserDocument& document, int32_t position) override {
      return Navbar::Make(document, position);
    }
  } fNavbars;
  KelvraUI::ScriptServices* fPreviousScripts = nullptr;
  std::unique_ptr<testing::FakeScriptUI> fScriptUI;
  std::unique_ptr<testing::ScriptEngine> fEngine;
  // Not owned here. The test that deletes the document early sets this to null.
  BrowserDocument* fDocument = nullptr;
};

TEST_F(PaletteScripts, TheConformanceTablesHold) {
  // The paths are relative, so the test depends on the directory it is run from. Both tables share
  // one engine, and the prelude is evaluated anew for each.
  testing::ExpectConformance(fEngine->Get(), "../tests/conformance/program/TabbedPalette.js");
  testing::ExpectConformance(fEngine->Get(), "../tests/conformance/program/Navbar.js");
}

TEST_F(PaletteScripts, DockPositionsAreClampedToTheColumnsDocks) {
  EXPECT_EQ(TabbedPalette::DockIndexFromValue(NbCore::Variant(NbCore::String("bottom")), 3), 2u);
  EXPECT_EQ(TabbedPalette::DockIndexFromValue(NbCore::Variant(NbCore::String("middle")), 3), 1u);
  LeftDocks(3);
  // The position is pasted into the script as source, which is why the words bring their own
  // quotes and the numbers have none. Docks count from 0, so with three docks 7 is cut to 2. The
  // value -1 also gives 2, the last dock and not the first.
  struct Case {
    const char* id;
    const char* position;
    unsigned long dock;
  } const cases[] = {{"p7", "7", 2}, {"pneg", "-1", 2}, {"pmid", "'middle'", 1}, {"pbot", "'bottom'", 2}, {"p0", "0", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Eval(std::string("new TabbedPalette(doc, 'T', '") + c.id + "', 'web', '', 'left', " + c.position +
                   ").type"),
              "web");
    ASSERT_NE(Panel(c.id), nullptr) << c.id;
    // Enclosure 0 is the left column, the one each script names.
    EXPECT_EQ(Panel(c.id)->Enclosure(), 0u) << c.id;
    EXPECT_EQ(Panel(c.id)->Dock(), c.dock) << c.id;
  }
}

TEST_F(PaletteScripts, AFileAddressLoadsItsPathAndAClosedColumnStaysClosed) {
  // The column is opened first, because an address is loaded at once only while its column is
  // open.
  Window()->SidePanels().SetSideColumnOpen(true, false, false);
  EXPECT_EQ(Eval("p = new TabbedPalette(doc, 'Web', 'web1', 'web', 'file:///x/a.html', 'left'); p.url"),
            "file:///x/a.html");
  auto* web = dynamic_cast<KelvraUI::HTMLTabPanel*>(Panel("web1"));
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->GetLoadedURL().UTF8String(), "/x/a.html");
  EXPECT_EQ(Eval("p.url = 'file:///y/b.html'; p.url"), "file:///y/b.html");
  EXPECT_EQ(web->GetLoadedURL().UTF8String(), "/y/b.html");

  // On a closed column: made there, the column left closed, and a new
  // address only stored.
  Window()->SidePanels().SetSideColumnOpen(false, false, false);
  ASSERT_FALSE(Window()->IsLeftSideOpen());
  EXPECT_EQ(Eval("q = new TabbedPalette(doc, 'Closed', 'web2', 'web', '', 'left'); q.id"), "web2");
  EXPECT_FALSE(Window()->IsLeftSideOpen());
  ASSERT_NE(Panel("web2"), nullptr);
  EXPECT_EQ(Panel("web2")->Enclosure(), 0u);
  EXPECT_EQ(Eval("p.url = 'file:///z/c.html'; p.url"), "file:///z/c.html");
  // The script already reads back c.html, but the panel still has the page from before the column
  // closed.
  EXPECT_EQ(web->GetLoadedURL().UTF8String(), "/y/b.html");
}

TEST_F(PaletteScripts, AScriptPaletteHostsAScriptUIGroupInItsPane) {
  // A script palette takes no address, so the column follows the type directly.
  EXPECT_EQ(Eval("s = new TabbedPalette(doc, 'Tools', 'tools', 'script', 'right'); s.type"), "script");
  auto* panel = dynamic_cast<KelvraUI::ScriptTabPanel*>(Panel("tools"));
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->GetScriptTabPane(), nullptr);
  EXPECT_NE(panel->GetScriptTabPane()->GetScriptContent().getLiveObject(), nullptr);
  // The fake logs what it is told, and the last entry shows that the group was attached when the
  // palette was made.
  EXPECT_EQ(testing::FakeLog().heard.back(), "attach 11");
  EXPECT_EQ(Eval("s.content.toString()"), "[object Group]");
  EXPECT_EQ(Eval("s.content.add()"), "1");
  // The same object comes back in the document's palettes.
  EXPECT_EQ(Eval("var found = false; for (var i = 0; i < doc.palettes.length; i++) {"
                 " if (doc.palettes[i].id == 'tools') found = doc.palettes[i] == s; } found"),
            "true");
}

TEST_F(PaletteScripts, APaletteKeptAfterItsWindowClosedAnswersTwo) {
  // Both objects are kept in globals so that they outlive the document they were made for.
  EXPECT_EQ(Eval("kept = new TabbedPalette(doc, 'Web', 'web3', 'web', '', 'left'); keptBar = doc.topNavbar; 0"), "0");
  // Taken off the fixture's list before it is deleted, so that no dangling pointer stays there.
  documents.erase(std::find(documents.begin(), documents.end(), fDocument));
  delete fDocument;
  fDocument = nullptr;
  EXPECT_EQ(Eval("try { kept.title } catch (e) { e.number }"), "2");
  // The text 'no' would come back only if the assignment did not throw, so writes are refused like
  // reads.
  EXPECT_EQ(Eval("try { kept.visible = true; 'no' } catch (e) { e.number }"), "2");
  // The bar takes its no-document branches: nothing is remembered.
  EXPECT_EQ(Eval("keptBar.height = 60; keptBar.visible = true; keptBar.height + ' ' + keptBar.visible"), "40 false");
  // Unlike the palette, the bar does not throw. It drops the new type just as it dropped the
  // height of 60.
  EXPECT_EQ(Eval("keptBar.type = 'html'; keptBar.type"), "wendlin");
}

TEST_F(PaletteScripts, ANavbarShowsItsFrameOnlyInTheBrowserMode) {
  EXPECT_EQ(Eval("bar = doc.topNavbar; bar.visible = true; bar.visible"), "true");
  EXPECT_TRUE(TopFrameShown());
  KelvraUI::PNavbarPane* pane = dynamic_cast<Navbar*>(fDocument->GetNavbar(1))->GetPane();
  ASSERT_NE(pane, nullptr);
  auto* content = dynamic_cast<testing::FakeGroup*>(pane->GetContent().getLiveObject());
  ASSERT_NE(content, nullptr);
  // Showing the bar has to reach two places, the frame in the window and the script UI group
  // inside it.
  EXPECT_TRUE(content->visible) << "the window's own visible follows";
  EXPECT_EQ(Eval("bar.height = 55; bar.height"), "55");
  // The height is also written to the frame's record, not just remembered by the bar.
  EXPECT_EQ(Window()->Hangers().FindHanger(Tarvo::CObjID("Kelvra/BrowserWindow/TopThumbFrame"))->height, 55);

  // In the web presentation mode the bar remembers and the window stays.
  EXPECT_EQ(Eval("bar.visible = false; 0"), "0");
  // The bar was hidden just before, so a frame that is still hidden after visible = true shows
  // that the write did not reach the window.
  Window()->SetContentMode(KelvraUI::kContentWeb);
  EXPECT_EQ(Eval("bar.visible = true; bar.visible"), "true");
  EXPECT_FALSE(TopFrameShown());
  Window()->SetContentMode(KelvraUI::kContentThumbnails);
  // Only the height is written here, yet the frame appears, because a change in this mode applies
  // the remembered visibility too.
  EXPECT_EQ(Eval("bar.height = 45; bar.height"), "45");
  EXPECT_TRUE(TopFrameShown()) << "the next change applies the remembered state";
}

} // namespace KelvraScripting
