// The script classes "KelvraDomStack" and "StackProperties" over the stacks
// of a browser window's content pane.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/tests/BrowserTestSupport.h"
#include "application/content/BrowserCell.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/BrowserPane.h"
#include "application/content/XmlStack.h"
#include "application/panels/SidePanels.h"
#include "scripting/host/KelvraDomDocument.h"
#include "scripting/host/Stacks.h"
#include "scripting/model/tests/ModelTestSupport.h"

namespace KelvraScripting {

// Puts stacks into the content pane of a real browser window and lets scripts work on them. Stack
// builds a record together with its cells, Stacks wraps the document's stacks as a script value,
// and Call passes that value to a script function. A script object may outlive the stack it was
// made for, because the pane can rebuild its cells or the document can close; it then reports
// itself invalid, and reading its thumbnails or properties throws error 45.
class StackScripts : public KelvraUI::testing::BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    KelvraUI::InstallSidePanels();
    fEngine = std::make_unique<testing::ScriptEngine>();
    ScriptClass::Register<KelvraDomDocument>();
    fDocument = Open(Folder("shown"));
    fPane = testing::UseWindowContentPane(fDocument);
    // A fatal failure in SetUp keeps the test body from running, so tests use fPane without
    // checking it.
    ASSERT_NE(fPane, nullptr);
  }
  void TearDown() override {
    // The engine goes before the base class tears down the browser that its script objects refer
    // to.
    fEngine.reset();
    BrowserTest::TearDown();
  }
  std::string Eval(const std::string& text) { return fEngine->Eval(text); }

  /// A stack of the files, its first file on top, expanded or collapsed.
  KelvraUI::KelvraStack* Stack(const std::vector<std::string>& files, bool expanded) {
    KelvraUI::XmlStack& stacks = fPane->GetStacks();
    // The number ties everything together: the record is found by it, each cell carries it, and
    // the stack list files the cell under it. The member count is raised by hand for each file, so
    // these steps have to stay in one loop.
    const int32_t number = stacks.NewStack();
    KelvraUI::KelvraStack* record = stacks.GetRecord(number);
    record->expanded = expanded;
    for (std::size_t i = 0; i < files.size(); ++i) {
      // In a collapsed stack only the first file passes true here: of x.jpg, y.jpg and z.jpg that
      // is x.jpg.
      KelvraUI::BrowserCell* cell = fPane->AddCell(Node(File(files[i])), expanded || i == 0);
      cell->SetStackNumber(number);
      stacks.AddCell(*cell, number);
      record->AddMembers(1);
      if (i == 0) {
        record->topCell = cell;
      }
    }
    return record;
  }
  /// The script value of the document's stacks.
  NbCore::Variant Stacks() {
    NbCore::Variant stacks;
    KelvraDomStack::StacksOf(fDocument, stacks);
    return stacks;
  }
  std::string Call(const std::string& function) { return fEngine->Call(function, {Stacks()}); }

  std::unique_ptr<testing::ScriptEngine> fEngine;
  KelvraUI::BrowserDocument* fDocument = nullptr;
  KelvraUI::BrowserPane* fPane = nullptr;
};

TEST_F(StackScripts, TheConformanceTableHolds) {
  // A file that is in no stack must not show up in the count of two below.
  File("loose.jpg");
  KelvraUI::KelvraStack* record = Stack({"a.jpg", "b.jpg", "c.jpg"}, true);
  // Set from the program's side before the script runs, so that the script meets a property it did
  // not write itself.
  record->SetProperty(Tarvo::CString("fromFile"), Tarvo::CString("7"), KelvraUI::kStackPropertyInteger);
  Stack({"x.jpg", "y.jpg", "z.jpg"}, false);
  // The function also stores the stacks in a global variable, where the conformance script can
  // reach them.
  ASSERT_EQ(Call("function (s) { stacks = s; return s.length; }"), "2");
  testing::ExpectConformance(fEngine->Get(), "../tests/conformance/program/Stacks.js");
  // The script worked on this very record, so its writes show here, each with its kind and its
  // value as text.
  EXPECT_EQ(record->GetProperties().at("flag").first, KelvraUI::kStackPropertyBoolean);
  EXPECT_EQ(record->GetProperties().at("count").second.UTF8String(), "12");
  EXPECT_EQ(record->GetProperties().count("note"), 0u);
}

TEST_F(StackScripts, TheDocumentHandsOutItsStacksAndAChangeableFavouritesRoot) {
  Stack({"a.jpg", "b.jpg"}, true);
  const NbCore::Variant document = testing::Hold(new KelvraDomDocument(fDocument));
  EXPECT_EQ(fEngine->Call("function (d) { return d.stacks.length + ' ' + d.stacks[0].thumbnails.length; }", {document}),
            "1 2");
  EXPECT_EQ(fEngine->Call("function (d) { var r = d.root; r.section = 'standard'; return r.section; }", {document}),
            "standard");
}

TEST_F(StackScripts, AStackOfAnEarlierFolderIsGone) {
  Stack({"a.jpg", "b.jpg"}, true);
  // Declared globally so that the object survives from one call to the next; the closing 'ok'
  // gives Eval a value to compare.
  ASSERT_EQ(Eval("var kept = null; 'ok'"), "ok");
  ASSERT_EQ(Call("function (s) { kept = s[0]; return kept.isValid(); }"), "true");
  ASSERT_EQ(Eval("var props = kept.properties; props.x = 1; 'ok'"), "ok");
  // Another folder: the pane builds its stacks anew, here with a stack at
  // the same number.
  fPane->RebuildCells(false);
  Stack({"a.jpg", "b.jpg"}, true);
  // The kept object does not take the new stack for its own, although a stack is there again.
  EXPECT_EQ(Eval("kept.isValid()"), "false");
  EXPECT_EQ(Eval("try { kept.thumbnails; 'no' } catch (e) { e.number }"), "45");
  EXPECT_EQ(Eval("try { kept.properties; 'no' } catch (e) { e.number }"), "45");
  // The properties object was fetched while the stack was valid, and it still fails, for reads as
  // well as for writes.
  EXPECT_EQ(Eval("try { props.x; 'no' } catch (e) { e.number }"), "45");
  EXPECT_EQ(Eval("try { props.x = 2; 'no' } catch (e) { e.number }"), "45");
  // A closed document leaves its stacks gone too.
  EXPECT_EQ(Call("function (s) { kept = s[0]; return kept.isValid(); }"), "true");
  // The document leaves the fixture's list before it is deleted, so the list keeps no pointer to a
  // deleted document.
  std::erase(documents, fDocument);
  delete fDocument;
  EXPECT_EQ(Eval("kept.isValid()"), "false");
  EXPECT_EQ(Eval("try { kept.thumbnails; 'no' } catch (e) { e.number }"), "45");
}

} // namespace KelvraScripting
