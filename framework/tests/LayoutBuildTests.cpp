//===- framework/tests/LayoutBuildTests.cpp -------------------------------===//
//
// Views, panes and windows built from layout descriptions: the named
// constants, the metrics a definition is measured and created with, the
// typed accessors, and the entry points over the built-in descriptions.
//
//===----------------------------------------------------------------------===//
#include "framework/tests/WindowTestSupport.h"

#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "framework/drawing/CImagePort.h"
#include "framework/layout/CExpressView.h"
#include "framework/layout/CYvoGenerator.h"
#include "framework/layout/YvoSetGlobals.h"
#include "framework/support/CBlock.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CFramePane.h"
#include "framework/windows/CWindowBuilder.h"

namespace Tarvo {
namespace {

using testing::WindowTest;

/// A pane builder that records what a definition sees while it is measured.
class ProbeBuilder : public CPaneBuilderBase {
public:
  ProbeBuilder() : CPaneBuilderBase("CLayoutProbe") {}
  void Measure(CContext&, CExpressView& view) override {
    sum = view.Get_num32("sum", 0);
    bind = view.Get_num32("bind", 0);
    same = view.Get_num32("same", 0);
    if (CYvoGenerator* g = view.Generator()) {
      // The constants alone, defined into a scope of their own.
      CExpressionScope* global = g->GlobalScope();
      CExpressionScope fresh;
      g->SetGlobalScope(&fresh);
      YvoSetGlobals(view);
      g->SetGlobalScope(global);
      const CYvoVariablePropertyList list = fresh.MakeVariableList();
      constants = list.GetSize();
      integers = 0;
      for (const CYvoVariableProperty* p = list.GetFirstItem(); p; p = list.GetNextItem(p))
        integers += *p->GetDataType() == Yvo::kInteger;
    }
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CPane(parent, view); }

  int32_t sum = 0, bind = 0, same = 0;
  int constants = 0, integers = 0;
};

/// A bitmap context to build panes in.
struct PaneRoot {
  CImage image{kRGBImage, 32, 400, 300};
  CContext context{nullptr, image, CRectL(0, 0, 400, 300), kView_NoOptions, CObjID()};
  /// A request that builds its root pane in the context.
  void Into(CExpressView& view) {
    view.SetParentView(&context);
    view.SetContext(&context);
  }
};

TEST(LayoutConstants, AreDefinedForEachEvaluationAndCombineArithmetically) {
  ProbeBuilder probe;
  PaneRoot root;
  const char* text = "CLayoutProbe(sum: kView_Target + kView_TabStop, bind: kBind_SizeRight,"
                     " same: (kWin_CanMaximize == kWin_CanZoom));";
  CExpressView view;
  root.Into(view);
  ASSERT_NE(view.Make(text), nullptr);
  EXPECT_EQ(probe.sum, 20);
  EXPECT_EQ(probe.bind, 65);
  EXPECT_EQ(probe.same, 1);
  // Every constant once, each an integer.
  EXPECT_EQ(probe.constants, kYvoGlobalCount);
  EXPECT_EQ(probe.constants, 311);
  EXPECT_EQ(probe.integers, 311);

  // A description that overwrites a constant changes it for itself alone.
  root.Into(view);
  ASSERT_NE(view.Make("kView_Target = 99; CLayoutProbe(sum: kView_Target + kView_TabStop);"),
            nullptr);
  EXPECT_EQ(probe.sum, 115);
  root.Into(view);
  ASSERT_NE(view.Make(text), nullptr);
  EXPECT_EQ(probe.sum, 20);
  EXPECT_EQ(view.Generator(), nullptr);
}

TEST(LayoutConstants, BuildersDefineTheirOwnConstantsForEveryEvaluation) {
  ProbeBuilder probe;
  PaneRoot root;
  CExpressView view;
  root.Into(view);
  ASSERT_NE(view.Make("CLayoutProbe(sum: kToolFrame_LDiv + kZoomPanel_DefaultWidth);"), nullptr);
  EXPECT_EQ(probe.sum, 1 + 112);
}

TEST(LayoutMetrics, OutsetsSpreadToTheSidesAndSidesOverrideThem) {
  struct Case {
    std::vector<std::pair<const char*, int32_t>> params;
    int32_t left, top, right, bottom;
  } cases[] = {
      {{{"outset", 3}}, 3, 3, 3, 3},
      {{{"outset", 3}, {"outset_left", 1}}, 1, 3, 3, 3},
      {{{"outset", 3}, {"left_outset", 2}, {"outset_left", 1}}, 1, 3, 3, 3},
      {{{"outset", 3}, {"width_outset", 5}}, 5, 3, 5, 3},
      {{{"outset_height", 6}, {"bottom_outset", 0}}, kUndefinedLong, 6, kUndefinedLong, 0},
  };
  for (const Case& c : cases) {
    CExpressView view;
    CYvoGenerator generator(view);
    CExpressionScope params, own;
    for (const auto& [name, value] : c.params)
      params.SetVariable(name, value);
    generator.Calculate("CNoBuilderForThis", &params, &own);
    int32_t got[4] = {kUndefinedLong, kUndefinedLong, kUndefinedLong, kUndefinedLong};
    const char* sides[4] = {"left_outset", "top_outset", "right_outset", "bottom_outset"};
    for (int i = 0; i < 4; ++i)
      own.GetVariable(sides[i], &got[i]);
    EXPECT_EQ(got[0], c.left) << c.params.size();
    EXPECT_EQ(got[1], c.top) << c.params.size();
    EXPECT_EQ(got[2], c.right) << c.params.size();
    EXPECT_EQ(got[3], c.bottom) << c.params.size();
  }
}

TEST(LayoutMetrics, EnumeratedFieldsConvertBothWaysAndOthersAreUnset) {
  struct Case {
    const char* name;
    int32_t language, field;
    int32_t CYvoMetrics::*member;
  } cases[] = {
      {"horizontal", 4, 1, &CYvoMetrics::horizontal},  {"horizontal", 5, 2, &CYvoMetrics::horizontal},
      {"vertical", 2, 3, &CYvoMetrics::vertical},      {"vertical", 1, 4, &CYvoMetrics::vertical},
      {"child_vertical", 3, 5, &CYvoMetrics::child_vertical},
      {"horizontal", 7, 0, &CYvoMetrics::horizontal},  {"horizontal", 0, 0, &CYvoMetrics::horizontal},
      {"placement", 0, 1, &CYvoMetrics::placement},    {"placement", 2, 3, &CYvoMetrics::placement},
      {"placement", 3, 0, &CYvoMetrics::placement},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.language));
    CExpressView view;
    CYvoGenerator generator(view);
    CExpressionScope params, own;
    params.SetVariable(c.name, c.language);
    generator.SetCurrentScope(&params);
    generator.GetMetrics();
    EXPECT_EQ(view.Metrics().*c.member, c.field);
    generator.SetOwnScope(&own);
    generator.SetMetrics();
    int32_t back = -1;
    EXPECT_EQ(own.GetVariable(c.name, &back), c.field != 0);
    if (c.field != 0) {
      EXPECT_EQ(back, c.language);
    }
  }
}

TEST(LayoutAccessors, ReadTextsNumbersAndIdentifiers) {
  CExpressView view;
  view.SetString("s12", CString("12"));
  view.SetString("frac", CString("0.75"));
  view.SetLong("i12", 12);
  view.SetLong("unset", kUndefinedLong);
  view.SetString("path", CString("Kelvra/BrowserWindow/ToolBar"));
  view.SetLong("one", 1);

  const struct {
    const char* name;
    double value;
  } floats[] = {{"s12", 12.0}, {"i12", 12.0}, {"unset", 0.0}, {"frac", 0.75}};
  for (const auto& f : floats) {
    double out = -1;
    EXPECT_TRUE(view.Find_floatT(f.name, out)) << f.name;
    EXPECT_EQ(out, f.value) << f.name;
  }
  double untouched = -1;
  EXPECT_FALSE(view.Find_floatT("absent", untouched));
  EXPECT_EQ(untouched, -1);
  EXPECT_EQ(view.Get_floatT("absent", 2.5), 2.5);

  CObjID id;
  ASSERT_TRUE(view.Find_TObjID("path", id));
  EXPECT_EQ(id, CObjID("Kelvra/BrowserWindow/ToolBar"));
  EXPECT_NE(id, CObjID());
  ASSERT_TRUE(view.Find_TObjID("one", id));
  EXPECT_EQ(id, CObjID(1));
  ASSERT_TRUE(view.Find_TObjID("unset", id));
  EXPECT_EQ(id, CObjID());

  // A number variable has the empty text; a text variable is undefined as
  // a number but true as a boolean.
  CString text("x");
  EXPECT_TRUE(view.Find_CString("i12", text));
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_FALSE(view.Find_CString("absent", text));
  EXPECT_EQ(view.Get_num32("s12", 0), kUndefinedLong);
  EXPECT_TRUE(view.Get_bool("s12", false));
}

TEST(LayoutBuild, NullTextsAndFaultyDescriptionsLeaveNoGenerator) {
  CExpressView view;
  EXPECT_EQ(view.Make(nullptr), nullptr);
  EXPECT_EQ(view.Generator(), nullptr);
  const struct {
    const char* text;
    const char* what;
  } faults[] = {
      {"CPane(); CPane();", "Warning! (viewProxyList->size() == 1)"},
      {"x = 1;", "Warning! (viewProxyList->size() == 1)"},
      {"CPane() { CPane(); ", "Warning! (*definition == 0)"},
      {"CPane(); #", "Warning! (*definition == 0)"},
      {"CPane(width: nowhere);", "Warning! (variable != NULL)"},
  };
  for (const auto& f : faults) {
    PaneRoot root;
    root.Into(view);
    try {
      view.Make(f.text);
      ADD_FAILURE() << f.text << " did not throw";
    } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(), f.what) << f.text;
    }
    EXPECT_EQ(view.Generator(), nullptr) << f.text;
  }
}

TEST(LayoutBuild, PanesAreLaidOutInColumnsAndRowsAndCreatedParentsFirst) {
  PaneRoot root;
  CExpressView view;
  root.Into(view);
  CView* made = view.Make(
      "CPane(margin: 4, spacing: 5) {"
      "  CPane(height: 20, width: 30);"
      "  CPane(placement: place_row, spacing: 2) { CPane(width: 10, height: 30); CPane(width: 6, height: 8); }"
      "  CPane(height: 10, horizontal: align_fill);"
      "}");
  auto* pane = dynamic_cast<CPane*>(made);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->GetParent(), &root.context);
  EXPECT_EQ(pane->EnclosureView(), CRectL(0, 0, 38, 78));
  ASSERT_EQ(pane->ChildCount(), 3);
  EXPECT_EQ(pane->GetChild(0)->EnclosureView(), CRectL(4, 4, 34, 24));
  EXPECT_EQ(pane->GetChild(1)->EnclosureView(), CRectL(4, 29, 22, 59));
  EXPECT_EQ(pane->GetChild(2)->EnclosureView(), CRectL(4, 64, 34, 74));
  CPane* row = pane->GetChild(1);
  ASSERT_EQ(row->ChildCount(), 2);
  EXPECT_EQ(row->GetChild(0)->GetParent(), row);
  // Centred in the row's height by default.
  EXPECT_EQ(row->GetChild(0)->EnclosureView(), CRectL(0, 0, 10, 30));
  EXPECT_EQ(row->GetChild(1)->EnclosureView(), CRectL(12, 11, 18, 19));
}

TEST(LayoutBuild, ABlockWithoutATrailingZeroEvaluates) {
  const char text[] = {'C', 'P', 'a', 'n', 'e', '(', 'w', 'i', 'd', 't', 'h', ':', ' ', '9', ')', ';'};
  CMemoryBlock block;
  block.Assign(text, 0, sizeof text);
  PaneRoot root;
  CExpressView view;
  root.Into(view);
  auto* pane = dynamic_cast<CPane*>(view.MakeFromBlock(block));
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->EnclosureView().Width(), 9);
}

TEST(LayoutBuild, FrameInsertsTakeTheirSideFromTheAlignmentConstants) {
  const struct {
    const char* name;
    int32_t value;
    ESide side;
  } cases[] = {{"vertical", 4, kSide_Top},    {"vertical", 5, kSide_Bottom},
               {"horizontal", 4, kSide_Left}, {"horizontal", 5, kSide_Right},
               {"vertical", 2, kSide_Top},    {"horizontal", 1, kSide_Top}};
  for (const auto& c : cases) {
    CExpressView view;
    view.SetLong(c.name, c.value);
    EXPECT_EQ(CFrameInsert::LayoutSide(view), c.side) << c.name << " " << c.value;
  }
}

/// Counts the windows it builds and the windows it finishes.
class CountingWindows : public CWindowBuilder<CWindow> {
public:
  CountingWindows() : CWindowBuilder<CWindow>("CLayoutCountedWindow") {}
  CWindow* Build(CExecutable* owner, CExpressView& view) override {
    ++built;
    return CWindowBuilder<CWindow>::Build(owner, view);
  }
  void Finish(CWindow& window, CExpressView& view) override {
    finished.push_back(&window);
    CWindowBuilder<CWindow>::Finish(window, view);
  }
  int built = 0;
  std::vector<CWindow*> finished;
};

TEST_F(WindowTest, AWindowDescriptionMakesOneWindowWithItsPanes) {
  CountingWindows counting;
  CExpressView view;
  std::unique_ptr<CView> made(view.Make(
      "CLayoutCountedWindow(margin: 4, spacing: 5) {"
      "  CPane(height: 20, width: 50);"
      "  CLayoutCountedWindow(width: 500) { CPane(height: 30); }"
      "}"));
  auto* window = dynamic_cast<CWindow*>(made.get());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(counting.built, 1);
  ASSERT_EQ(counting.finished.size(), 2u);
  EXPECT_EQ(counting.finished[0], window);
  EXPECT_EQ(counting.finished[1], window);
  // The inner window definition made no view: its pane went to the window.
  ASSERT_EQ(window->ChildCount(), 2);
  EXPECT_EQ(window->GetChild(0)->EnclosureView(), CRectL(4, 4, 54, 24));
  // Placed in the inner definition's frame, which is the window's own.
  EXPECT_EQ(window->GetChild(1)->EnclosureView(), CRectL(0, 0, 0, 30));
}

TEST_F(WindowTest, AnUnbuiltWindowIsFilledFromADescriptionWhenItOpens) {
  const CWindowState unsized(kMonitor_Main, CPointL(0, 0), CPointL(40, 40));
  CWindow window(nullptr, kWin_Document, CFlags<unsigned long>(kWin_CanClose), unsized, CObjID(),
                 false);
  window.OpenFromDefinition("CWindow(margin: 4) { CPane(width: 30, height: 20); }");
  EXPECT_TRUE(window.IsOpen());
  EXPECT_TRUE(window.IsInitialized());
  ASSERT_EQ(window.ChildCount(), 1);
  EXPECT_EQ(window.GetChild(0)->EnclosureView(), CRectL(4, 4, 34, 24));
  EXPECT_EQ(window.GetBoundsSize(), CPointL(38, 28));
  // Once it has its system window, a description changes nothing.
  window.OpenFromDefinition("CWindow() { CPane(width: 5, height: 5); }");
  EXPECT_EQ(window.ChildCount(), 1);

  // A description whose root is no window leaves the window empty.
  CWindow empty(nullptr, kWin_Document, CFlags<unsigned long>(0), unsized, CObjID(), false);
  empty.OpenFromResourceName("DemoSettingsPane.yvo");
  EXPECT_TRUE(empty.IsOpen());
  EXPECT_EQ(empty.ChildCount(), 0);
  window.Close();
  empty.Close();
}

TEST_F(WindowTest, TheEntryPointsBuildFromTheBuiltInDescriptions) {
  // A pane description is no window, and a missing one is silently null.
  EXPECT_EQ(MakeWindowFromResourceName("DemoSettingsPane.yvo", nullptr), nullptr);
  EXPECT_EQ(MakeWindowFromResourceName("NoSuchDescription.yvo", nullptr), nullptr);
  RunWindowFromResourceName("NoSuchDescription.yvo", nullptr);

  std::unique_ptr<CWindow> window(MakeWindowFromResourceName("DemoColumnWindow.yvo", nullptr));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Kind(), kWin_Dialog);
  EXPECT_TRUE(window->IsInitialized());
  ASSERT_EQ(window->ChildCount(), 6);
  // A column: each control below the one before, inside the margins.
  for (int32_t i = 1; i < window->ChildCount(); ++i)
    EXPECT_GE(window->GetChild(i)->EnclosureView().top, window->GetChild(i - 1)->EnclosureView().bottom)
        << i;
  const CRectL buttons = window->GetChild(5)->EnclosureView();
  EXPECT_EQ(window->GetChild(5)->ChildCount(), 2);
  EXPECT_EQ(buttons.right, window->GetBoundsSize().x - 14); // right-aligned row
  EXPECT_EQ(window->GetChild(0)->EnclosureView().left, 14);

  PaneRoot root;
  int client = 0;
  EXPECT_EQ(MakeYvoPaneFromResourceName("DemoColumnWindow.yvo", root.context, &client), nullptr);
  EXPECT_EQ(MakeYvoPaneFromResourceName("NoSuchDescription.yvo", root.context, &client), nullptr);
  CPane* pane = MakeYvoPaneFromResourceName("DemoSettingsPane.yvo", root.context, &client);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->GetParent(), &root.context);
  EXPECT_EQ(pane->ChildCount(), 4);
}

} // namespace
} // namespace Tarvo
