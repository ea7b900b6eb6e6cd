// Linked text in an inspector panel: script links run for the inspected
// node only when the panel's own template wrote their prefix, other links
// take the window to the node their URI names, and the text turns black on
// entering and blue on leaving.
#include "application/browser/tests/BrowserTestSupport.h"

#include "application/content/BrowserCell.h"
#include "application/content/tests/InspectorScriptRecorder.h"
#include "application/panels/LinkedText.h"
#include "framework/drawing/CFont.h"

namespace KelvraUI::testing {
namespace {

/// A panelette's stand-in: a pane that names the node it inspects.
struct InspectingPane : Tarvo::CPane, InspectedNodeSource {
  InspectingPane(Tarvo::CView& parent, KelvraNodeRef node)
      : Tarvo::CPane(parent, Tarvo::CRectL(0, 0, 200, 100), 0, 0, Tarvo::CObjID()),
        fNode(std::move(node)) {}
  KelvraNodeRef GetInspectedNode() const override { return fNode; }
  KelvraNodeRef fNode;
};

class LinkedTextTest : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    if (IsSkipped())
      return;
    document = Open(Folder("start"));
    inspected = Node(Folder("inspected"));
    pane = new InspectingPane(*document->GetWindow(), inspected);
    recorded.Clear();
    previousScripts = process->Services().SetScripts(&recorded);
  }
  void TearDown() override {
    if (!IsSkipped())
      process->Services().SetScripts(previousScripts);
    BrowserTest::TearDown();
  }
  LinkedText* Make(const std::string& link, bool fromTemplate) {
    return new LinkedText(*pane, Tarvo::CRectL(0, 0, 120, 16), Tarvo::CFont(), Tarvo::CColor(0x000000FF),
                          document, C(link), C("text"), fromTemplate);
  }
  void Drain() {
    for (int i = 0; i < 200 && process->Pending(); ++i)
      process->Execute(Tarvo::CProcess::kExecuteNoWait | Tarvo::CProcess::kExecuteNoIdlers);
  }

  BrowserDocument* document = nullptr;
  KelvraNodeRef inspected;
  InspectingPane* pane = nullptr;
  InspectorScriptRecorder recorded;
  ScriptServices* previousScripts = nullptr;
};

TEST_F(LinkedTextTest, ScriptLinksRunForTheInspectedNodeOnlyFromTheTemplatesOwnText) {
  const struct {
    const char* link;
    bool fromTemplate;
    bool runs;
    const char* script;
  } cases[] = {
      {"javascript://", true, true, ""},              // an empty script
      {"javascript://x = 1", true, true, "x = 1"},
      {"JavaScript://x", true, false, ""},            // a URI that names no node
      {"javascript://alert", false, false, ""},       // a file's value: never a script
      {"", true, false, ""},
  };
  for (const auto& c : cases) {
    recorded.Clear();
    LinkedText* text = Make(c.link, c.fromTemplate);
    text->Click(Tarvo::CMouseClick());
    Drain();
    ASSERT_EQ(recorded.scripts.size(), c.runs ? 1u : 0u) << c.link;
    if (c.runs) {
      EXPECT_EQ(recorded.scripts[0], c.script) << c.link;
      EXPECT_NE(recorded.preludes[0].find(ScriptStringLiteral(S(inspected->GetURI()))), std::string::npos)
          << c.link << ": for the inspected node";
    }
    EXPECT_EQ(LeafPath(document), root + "/start") << c.link << ": no navigation";
  }
}

TEST_F(LinkedTextTest, AUriLinkTakesTheWindowToItsNode) {
  const std::string target = Folder("target");
  LinkedText* text = Make(S(Node(target)->GetURI()), false);
  text->Click(Tarvo::CMouseClick());
  Drain();
  EXPECT_EQ(LeafPath(document), target);
  // Outside a panelette a script link has no node to run for.
  auto* loose = new LinkedText(*document->GetWindow(), Tarvo::CRectL(0, 0, 50, 16), Tarvo::CFont(),
                               Tarvo::CColor(0x000000FF), document, C("javascript://x"), C("t"),
                               true);
  loose->Click(Tarvo::CMouseClick());
  EXPECT_TRUE(recorded.scripts.empty());
}

TEST_F(LinkedTextTest, EnteringTurnsTheTextBlackAndLeavingBlue) {
  LinkedText* text = new LinkedText(*pane, Tarvo::CRectL(0, 0, 120, 16), Tarvo::CFont(),
                                    Tarvo::CColor(0x00FF0000), document, C("x"), C("text"), true);
  EXPECT_EQ(text->TextColour().Value(), 0x00FF0000u) << "the normal colour at first";
  EXPECT_TRUE(text->Font().GetStyle().Has(Tarvo::kStyle_Underline));
  text->MouseEnter(Tarvo::CMouseState());
  EXPECT_EQ(text->TextColour().Value(), 0xFF000000u);
  text->MouseLeave();
  EXPECT_EQ(text->TextColour().Value(), 0xFF0000FFu);
  text->MouseEnter(Tarvo::CMouseState());
  EXPECT_EQ(text->TextColour().Value(), 0xFF000000u);
}

} // namespace
} // namespace KelvraUI::testing
