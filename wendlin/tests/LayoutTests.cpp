// Automatic layout: rows, columns and stacks of children with alignment,
// margins, spacing and fill; the levels of a pass; the "layout" property's
// kinds; the alignment parser and the Alignment object.

#include <gtest/gtest.h>

#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/layout/LayoutManager.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/tests/TestElements.h"

using namespace WendlinTest;
using Wendlin::AutoLayoutManager;
using Wendlin::Dimension;
using Wendlin::ElementBase;
using Wendlin::Margins;

namespace {

constexpr uint32_t kLayout = MemberID("laot");

void Set(ElementBase* e, const char* four, const Variant& v) {
  char id[5] = {four[0], four[1], four[2], four[3], 0};
  ASSERT_EQ(e->put(MemberID(id), v, nullptr), 0) << four;
}

/// x, y, width, height of an element after a pass.
std::vector<int32_t> Box(ElementBase* e) {
  Variant location, size;
  e->get(MemberID("locn"), location, nullptr);
  e->get(MemberID("size"), size, nullptr);
  int32_t x = -1, y = -1, w = -1, h = -1;
  if (auto* p = location.getLiveObject() ? static_cast<Wendlin::Point*>(location.getLiveObject()->getAs(Wendlin::kPointID)) : nullptr) {
    p->getXY(x, y);
  }
  if (auto* d = size.getLiveObject() ? static_cast<Dimension*>(size.getLiveObject()->getAs(Wendlin::kDimensionID)) : nullptr) {
    d->getWidthHeight(w, h);
  }
  return {x, y, w, h};
}

std::vector<int32_t> Preferred(ElementBase* e) {
  Variant size;
  e->get(MemberID("psiz"), size, nullptr);
  int32_t w = -1, h = -1;
  if (auto* d = size.getLiveObject() ? static_cast<Dimension*>(size.getLiveObject()->getAs(Wendlin::kDimensionID)) : nullptr) {
    d->getWidthHeight(w, h);
  }
  return {w, h};
}

class Layout : public ::testing::Test {
protected:
  void SetUp() override {
    window = new TestWindow("w");
    Wendlin::UIElementProperties* group = SharedGroup();
    group->setDefault(MemberID("mnsz"), Live(new Dimension(0, 0)));
    group->setDefault(MemberID("mxsz"), Live(new Dimension(100000, 100000)));
    group->setDefault(MemberID("alch"), S("center"));
    group->setDefault(MemberID("ornt"), S("column"));
    group->setDefault(MemberID("spcg"), Variant(0.0));
    group->setDefault(MemberID("mrgn"), Live(new Margins(0, 0, 0, 0)));
  }
  void TearDown() override {
    window->invalidate();
    window->release();
    EXPECT_EQ(ElementCount(), 0);
  }

  /// A container of the given class and orientation with its own manager.
  TestElement* Container(ElementBase* parent, const char* orientation, int32_t spacing, int32_t margin) {
    TestElement* c = AddGroup(parent, "");
    Manage(c);
    Set(c, "ornt", S(orientation));
    Set(c, "spcg", Variant(double(spacing)));
    Set(c, "mrgn", Live(new Margins(margin, margin, margin, margin)));
    return c;
  }
  void Manage(ElementBase* c) { Set(c, "laot", Live(new AutoLayoutManager(c))); }
  TestElement* Leaf(ElementBase* parent, int32_t w, int32_t h) {
    TestElement* leaf = AddButton(parent, "");
    Set(leaf, "psiz", Live(new Dimension(w, h)));
    return leaf;
  }
  /// The manager's "layout" with the arguments; its code.
  int32_t Run(ElementBase* c, std::initializer_list<Variant> arguments, NbCore::Error* error = nullptr) {
    Array args;
    for (const Variant& v : arguments) {
      args.append(v);
    }
    Variant manager, result;
    c->get(kLayout, manager, nullptr);
    return manager.getLiveObject()->call(kLayout, args, result, error);
  }

  TestWindow* window;
};

} // namespace

TEST_F(Layout, ARowPlacesChildrenBetweenItsMarginsWithSpacing) {
  TestElement* row = Container(window, "row", 10, 15);
  Set(row, "alch", S("center"));
  TestElement* a = Leaf(row, 50, 20);
  TestElement* b = Leaf(row, 50, 10);
  TestElement* c = Leaf(row, 50, 20);
  ASSERT_EQ(Run(row, {Variant(1.0)}), 0);
  EXPECT_EQ(Box(a), (std::vector<int32_t>{15, 15, 50, 20}));
  EXPECT_EQ(Box(b), (std::vector<int32_t>{75, 20, 50, 10})); // centred in the band
  EXPECT_EQ(Box(c), (std::vector<int32_t>{135, 15, 50, 20}));
  EXPECT_EQ(Preferred(row), (std::vector<int32_t>{200, 50}));
}

TEST_F(Layout, MainAxisAlignmentsMustRunInOrder) {
  TestElement* row = Container(window, "row", 10, 0);
  Set(row, "size", Live(new Dimension(300, 20)));
  TestElement* left = Leaf(row, 50, 20);
  TestElement* center = Leaf(row, 50, 20);
  TestElement* right = Leaf(row, 50, 20);
  Set(left, "alin", Pair("left", "top"));
  Set(center, "alin", Pair("center", "top"));
  Set(right, "alin", Pair("right", "top"));
  ASSERT_EQ(Run(row, {Variant(2.0)}), 0);
  // The center run is centred in the room between the left and right runs.
  EXPECT_EQ(Box(left)[0], 0);
  EXPECT_EQ(Box(center)[0], 125);
  EXPECT_EQ(Box(right)[0], 250);

  // Right then left: the left child takes the right alignment, or a strict
  // pass fails naming LEFT.
  TestElement* row2 = Container(window, "row", 0, 0);
  Set(row2, "size", Live(new Dimension(100, 20)));
  TestElement* first = Leaf(row2, 20, 20);
  TestElement* second = Leaf(row2, 20, 20);
  Set(first, "alin", Pair("right", "top"));
  Set(second, "alin", Pair("left", "top"));
  ASSERT_EQ(Run(row2, {Variant(2.0)}), 0);
  EXPECT_EQ(Box(first)[0], 60);
  EXPECT_EQ(Box(second)[0], 80);
  NbCore::Error error;
  EXPECT_EQ(Run(row2, {Variant(2.0), Variant(true)}, &error), 514);
  EXPECT_EQ(error.getCode(), 1); // "Group layout failed" follows the thrown error
  // A center child right after a fill child is invalid too.
  Set(first, "alin", Pair("fill", "top"));
  Set(second, "alin", Pair("center", "top"));
  EXPECT_EQ(Run(row2, {Variant(2.0), Variant(true)}, &error), 514);
}

TEST_F(Layout, AlignmentValuesAndTheirParser) {
  TestElement* stack = Container(window, "stack", 0, 0);
  Set(stack, "size", Live(new Dimension(100, 100)));
  TestElement* child = Leaf(stack, 20, 10);
  // ["top", "left"] is wrong on both entries: center/center, or 514 "top".
  Set(child, "alin", Pair("top", "left"));
  ASSERT_EQ(Run(stack, {Variant(2.0)}), 0);
  EXPECT_EQ(Box(child), (std::vector<int32_t>{40, 45, 20, 10}));
  NbCore::Error error;
  EXPECT_EQ(Run(stack, {Variant(2.0), Variant(true)}, &error), 514);
  // Unknown names: center, or 513 when strict.
  Set(child, "alin", S("sideways"));
  EXPECT_EQ(Run(stack, {Variant(2.0)}), 0);
  EXPECT_EQ(Run(stack, {Variant(2.0), Variant(true)}, &error), 513);
  // In a stack single names place on one axis: "bottom" is center/bottom,
  // "fill" fills both.
  Set(child, "alin", S("bottom"));
  ASSERT_EQ(Run(stack, {Variant(2.0)}), 0);
  EXPECT_EQ(Box(child), (std::vector<int32_t>{40, 90, 20, 10}));
  Set(child, "alin", S("fill"));
  ASSERT_EQ(Run(stack, {Variant(2.0)}), 0);
  EXPECT_EQ(Box(child), (std::vector<int32_t>{0, 0, 100, 100}));

  // The Alignment object.
  auto* group = new Wendlin::WendlinLayoutProperties;
  Variant alignment;
  ASSERT_EQ(group->get(nullptr, 0x4000, alignment, nullptr), 0);
  EXPECT_EQ(GetByName(alignment.getLiveObject(), "FILL").getInteger(), 5);
  uint32_t id = 0;
  int32_t kind = 0;
  ASSERT_EQ(alignment.getLiveObject()->getIDForName(String("BEFORE"), id, kind, 0), 0);
  Variant before;
  EXPECT_EQ(alignment.getLiveObject()->get(id, before, nullptr), 2);
  Variant code;
  EXPECT_EQ(Wendlin::AlignmentValues::findCode(String("after"), code), 0);
  EXPECT_EQ(code.getInteger(), 8);
  group->release();
}

TEST_F(Layout, FillSharesTheFreeSpaceEvenly) {
  TestElement* row = Container(window, "row", 0, 0);
  Set(row, "size", Live(new Dimension(100, 20)));
  TestElement* a = Leaf(row, 10, 20);
  TestElement* b = Leaf(row, 10, 20);
  TestElement* c = Leaf(row, 10, 20);
  Set(b, "mxsz", Live(new Dimension(20, 100)));
  for (ElementBase* e : {a, b, c}) {
    Set(e, "alin", Pair("fill", "top"));
  }
  ASSERT_EQ(Run(row, {}), 0);
  // 70 free / 3 = 23 each; b stops at 20 and the 13 it cannot take stay at
  // the end.
  EXPECT_EQ(Box(a), (std::vector<int32_t>{0, 0, 33, 20}));
  EXPECT_EQ(Box(b), (std::vector<int32_t>{33, 0, 20, 20}));
  EXPECT_EQ(Box(c), (std::vector<int32_t>{53, 0, 33, 20}));
}

TEST_F(Layout, LevelsAndTheLayoutProperty) {
  Manage(window);
  Set(window, "ornt", S("column"));
  Set(window, "spcg", Variant(5.0));
  Set(window, "mrgn", Live(new Margins(10, 10, 10, 10)));
  TestElement* a = Leaf(window, 40, 20);
  TestElement* b = Leaf(window, 60, 20);
  Set(window, "locn", Live(new Wendlin::Point(0, 0)));
  Set(window, "size", Live(new Dimension(300, 300)));
  // Explicit bounds: level 0 does nothing; levels 5 and -1 count as 0.
  for (double level : {0.0, 5.0, -1.0}) {
    ASSERT_EQ(Run(window, {Variant(level)}), 0);
    EXPECT_EQ(Box(a)[0], -1) << level;
  }
  ASSERT_EQ(Run(window, {}), 0);
  EXPECT_EQ(Box(a)[0], -1);
  // Level 1 recomputes and resizes the window to its preferred size.
  ASSERT_EQ(Run(window, {Variant(1.0)}), 0);
  EXPECT_EQ(Box(a), (std::vector<int32_t>{20, 10, 40, 20}));
  EXPECT_EQ(Box(b), (std::vector<int32_t>{10, 35, 60, 20}));
  EXPECT_EQ(Preferred(window), (std::vector<int32_t>{80, 65}));
  EXPECT_EQ(Box(window), (std::vector<int32_t>{0, 0, 80, 65}));

  // A nested container whose "layout" is null keeps its children's bounds;
  // one whose "layout" is a number fails its parent's pass with 55.
  TestElement* column = Container(window, "column", 0, 0);
  TestElement* inner = Leaf(column, 10, 10);
  Variant none;
  none.setNull();
  Set(column, "laot", none);
  Set(column, "psiz", Live(new Dimension(10, 10)));
  ASSERT_EQ(Run(window, {Variant(1.0)}), 0);
  EXPECT_EQ(Box(inner)[0], -1);
  Set(column, "laot", Variant(3.0));
  NbCore::Error error;
  EXPECT_EQ(Run(window, {Variant(1.0)}, &error), 55);
}

TEST_F(Layout, NestedContainersAreMeasuredFirstAndInsetsMoveChildrenApart) {
  TestElement* row = Container(window, "row", 0, 0);
  TestElement* inner = Container(row, "column", 2, 0);
  Leaf(inner, 30, 10);
  Leaf(inner, 20, 10);
  TestElement* leaf = Leaf(row, 10, 10);
  ASSERT_EQ(Run(row, {Variant(1.0)}), 0);
  EXPECT_EQ(Preferred(inner), (std::vector<int32_t>{30, 22}));
  EXPECT_EQ(Box(inner), (std::vector<int32_t>{0, 0, 30, 22}));
  EXPECT_EQ(Box(leaf), (std::vector<int32_t>{30, 6, 10, 10}));
  EXPECT_EQ(Preferred(row), (std::vector<int32_t>{40, 22}));
}

TEST_F(Layout, AScriptLayoutGetsOnlyTheLevelAndAManagerOutlivesItsContainerSafely) {
  TestElement* row = Container(window, "row", 0, 0);
  TestElement* custom = AddGroup(row, "custom");
  Set(custom, "psiz", Live(new Dimension(10, 10)));
  Variant script;
  script.setScriptObject(std::make_shared<FakeObject>());
  Set(custom, "laot", script);
  static std::vector<std::string> calls;
  calls.clear();
  Wendlin::setScriptMethodHook(
      [](void*, const Variant&, const char* name, const Array& arguments, Variant&, NbCore::Error*) {
        calls.push_back(std::string(name) + "/" + std::to_string(arguments.length()) + "/" +
                        arguments[0].toString().encode());
        return 0;
      },
      nullptr);
  ASSERT_EQ(Run(row, {Variant(1.0), Variant(true)}), 0);
  Wendlin::setScriptMethodHook(nullptr, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"layout/1/1"}));

  // A script keeps the manager; the container goes; the manager answers -33.
  Variant manager;
  row->get(kLayout, manager, nullptr);
  window->removeChild(row);
  Variant result;
  EXPECT_EQ(manager.getLiveObject()->call(kLayout, Array(), result, nullptr), Wendlin::kErrNoObject);
}
