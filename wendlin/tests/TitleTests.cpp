// Titles beside, above and over controls: the title layout value, the
// natural size, sharing out room, truncation, and the title group.

#include <gtest/gtest.h>

#include "wendlin/drawing/UIGraphics.h"
#include "wendlin/layout/LayoutManager.h"
#include "wendlin/layout/TitleLayout.h"
#include "wendlin/properties/ComponentProperties.h"
#include "wendlin/properties/ControlProperties.h"
#include "wendlin/properties/TextProperties.h"
#include "wendlin/tests/TestElements.h"

using namespace WendlinTest;
using Wendlin::ElementBase;
using Wendlin::TitleLayout;
using Wendlin::TitleLayoutManager;

namespace {

// Recording widget that also hands out a graphics state, so the font Make puts on state is what
// getGState leads to.
class TitledWidget : public RecordingWidget {
public:
  explicit TitledWidget(ElementBase* e) : RecordingWidget(e) {}
  // Lives inside the widget, and getGState returns its address, so that pointer must not outlive
  // the widget.
  TestGState state{this};
  Wendlin::UIWidgetGState* getGState() override { return &state; }
};

// Property groups shared by the Titled elements of one test. The struct creates them with new and
// gives its own references back when it goes.
struct TitleGroups {
  Wendlin::ComponentProperties* component = new Wendlin::ComponentProperties;
  Wendlin::DisplayProperties* display = new Wendlin::DisplayProperties;
  Wendlin::TitleProperties* title = new Wendlin::TitleProperties;
  // Before and center read back as the codes 3,6. The default spacing reads back as 0, yet the
  // layout manager puts 10 units between title and control, or 5 in a palette.
  TitleLayout* layout = new TitleLayout(Wendlin::kAlignBefore, Wendlin::kAlignCenter, 0, 0, NbCore::Rect(),
                                        Wendlin::kDefaultTitleSpacing, 0);
  TitleGroups() {
    component->initDefaults(nullptr);
    display->initDefaults(nullptr);
    title->setupTitleLayout(nullptr, layout);
  }
  ~TitleGroups() {
    // The explicit list type converts four different pointer types to their common base, so one
    // loop can drop the references.
    for (LiveObject* g : std::initializer_list<LiveObject*>{component, display, title, layout}) {
      g->release();
    }
  }
};

// Element that carries the shared groups and makes its own TitledWidget, which Make relies on when
// it casts the widget.
class Titled : public ElementBase {
public:
  Titled(TitleGroups& groups, const char* className, ElementBase* parent)
      : ElementBase(String(className), String(className).toLower(), String(className), Wendlin::kKindDrawable, parent,
                    nullptr, nullptr) {
    for (NbCore::LiveComponent* g : std::initializer_list<NbCore::LiveComponent*>{groups.component, groups.display,
                                                                                  groups.title}) {
      addComponent(g);
    }
    // A root is not inserted anywhere, so whoever created it must release it.
    if (parent) {
      parent->insertChild(this, -1);
    }
    auto* widget = new TitledWidget(this);
    setWidget(widget);
  }
  ElementBase* createElement(ElementBase*, const String&, const Array&) override { return nullptr; }
};

// Gives each test its own toolkit, groups and Arial font. Members are destroyed in reverse order
// of declaration, so groups and toolkit outlast fontValue, and TearDown releases the root elements
// before any member goes.
class Titles : public ::testing::Test {
protected:
  void SetUp() override {
    Variant font;
    // A fatal failure in SetUp keeps the test body from running, so Make is not reached without a
    // font.
    ASSERT_EQ(CallByName(toolkit.wendlin, "newFont", Args({S("Arial")}), font), 0);
    fontValue = font;
  }
  void TearDown() override {
    for (ElementBase* e : made) {
      e->release();
    }
  }
  /// A titled element whose widget's font is Arial, and its manager.
  Titled* Make(ElementBase* parent = nullptr) {
    auto* e = new Titled(groups, "DropDownList", parent);
    static_cast<TitledWidget*>(e->widget())->state.setFont(fontValue.getLiveObject());
    // A child is left to its parent; recording it as well would release it from two sides.
    if (!parent) {
      made.push_back(e);
    }
    return e;
  }
  Toolkit toolkit;
  TitleGroups groups;
  Variant fontValue;
  std::vector<ElementBase*> made;
};

// The casts drop fractions toward zero, so 3.9 prints as 3 and a comparison through this text
// checks whole units.
std::string RectText(const NbCore::Rect& r) {
  return std::to_string(int(r.left)) + "," + std::to_string(int(r.top)) + "," + std::to_string(int(r.right)) + "," +
         std::to_string(int(r.bottom));
}

} // namespace

TEST_F(Titles, TheLayoutValueReadsBackItsCodes) {
  Titled* e = Make();
  const Variant layout = GetByName(e, "titleLayout");
  ASSERT_NE(layout.getLiveObject(), nullptr);
  EXPECT_NE(layout.getLiveObject(), groups.layout); // each element gets its own copy
  EXPECT_EQ(GetByName(layout.getLiveObject(), "alignment").toString().encode(), "3,6");
  EXPECT_EQ(GetByName(layout.getLiveObject(), "spacing").toString().encode(), "0");
  // The words become codes, after 4 and center 6. The write goes to the object read earlier and
  // still shows up in a fresh read from the element.
  EXPECT_EQ(PutByName(layout.getLiveObject(), "alignment", Pair("after", "center")), 0);
  EXPECT_EQ(GetByName(GetByName(e, "titleLayout").getLiveObject(), "alignment").toString().encode(), "4,6");
  // One write: code is the expected result of the put, and reads is the text expected afterwards,
  // or null where the write is refused. A wrong shape or pair gives 19 and a negative or
  // fractional number 41, while an unknown word for justify or truncate is accepted and falls back
  // to left or none. One margin fills all four sides.
  struct Case {
    const char* member;
    Variant value;
    int32_t code;
    const char* reads;
  } cases[] = {
      {"alignment", Pair(N(5), N(6)), 19, nullptr},
      {"alignment", Pair("left", "left"), 19, nullptr},
      {"alignment", Pair("top", "center"), 19, nullptr},
      {"alignment", S("left"), 19, nullptr},
      {"alignment", Pair(N(3), N(1)), 0, "3,1"},
      {"characters", N(20), 0, "20"},
      {"characters", N(-1), 41, nullptr},
      {"spacing", N(0), 0, "0"},
      {"spacing", N(2.5), 41, nullptr},
      {"justify", S("RIGHT"), 0, "right"},
      {"justify", S("middle"), 0, "left"},
      {"truncate", S("middle"), 0, "middle"},
      {"truncate", S("start"), 0, "none"},
      {"margins", N(4), 0, "4,4,4,4"},
      {"margins", Numbers({1, 2, 3, 4}), 0, "1,2,3,4"},
      {"margins", Numbers({1, 2}), 19, nullptr},
      {"margins", S("wide"), 19, nullptr},
  };
  // The cases share one element, so accepted writes add up: characters stays 20 after the refused
  // -1 and is read again further down.
  for (const Case& c : cases) {
    const Variant current = GetByName(e, "titleLayout");
    EXPECT_EQ(PutByName(current.getLiveObject(), c.member, c.value), c.code) << c.member;
    if (c.reads) {
      EXPECT_EQ(GetByName(GetByName(e, "titleLayout").getLiveObject(), c.member).toString().encode(), c.reads)
          << c.member;
    }
  }
  // Built from a script object over the element's current layout.
  auto* spec = new LiveObject(String("Spec"), true);
  // Names alignment alone. That characters still reads 20 afterwards shows that members left out
  // come from the element's current layout, not from defaults.
  spec->createProperty(String("alignment"), Pair("center", "top"));
  ASSERT_EQ(PutByName(e, "titleLayout", Live(spec)), 0);
  const Variant built = GetByName(e, "titleLayout");
  EXPECT_EQ(GetByName(built.getLiveObject(), "alignment").toString().encode(), "6,1");
  EXPECT_EQ(GetByName(built.getLiveObject(), "characters").toString().encode(), "20");
  EXPECT_EQ(PutByName(e, "titleLayout", N(3)), 19);
  EXPECT_NE(GetByName(Make(), "titleLayout").getLiveObject(), built.getLiveObject());
}

TEST_F(Titles, NaturalSizeBaselinesAndSpareRoom) {
  Titled* e = Make();
  TitleLayoutManager manager(1);
  manager.attach(e->widget(), 0);
  manager.setTitle(String("Name:"));
  manager.setControlSize(100, 20);
  double w = 0;
  double h = 0;
  // Besides the size, this places the title and control rectangles that the getters report below,
  // so it runs before they are read.
  manager.getNaturalSize(w, h);
  const double title = 5 * kCharWidth;
  // 35 for the title, 10 for spacing and 100 for the control make 145. The height is that of the
  // taller part, the control's 20 against the title's 14.
  EXPECT_EQ(w, title + 10 + 100);
  EXPECT_EQ(h, 20);
  EXPECT_EQ(RectText(manager.getTitleRect()), "0,3,35,17"); // centred: (20 - 14) / 2
  EXPECT_EQ(RectText(manager.getControlRect()), "45,0,145,20");

  // Both baselines known: they line up.
  manager.setControlBaseline(15);
  manager.getNaturalSize(w, h);
  // The text's baseline lies 11 below its top, so the title moves to 4 instead of the centred 3.
  EXPECT_EQ(manager.getTitleRect().top, 15 - 11);

  // 30 spare units go to the control in mode 1 and to the title in mode 0.
  manager.layoutInFrame({0, 0, w + 30, h});
  EXPECT_EQ(manager.getControlRect().width(), 130);
  EXPECT_EQ(manager.getTitleRect().width(), title);
  TitleLayoutManager titleOnly(0);
  titleOnly.attach(e->widget(), 0);
  titleOnly.setTitle(String("Name:"));
  titleOnly.setControlSize(100, 20);
  titleOnly.getNaturalSize(w, h);
  EXPECT_EQ(w, title); // mode 0 shows the title only
  titleOnly.layoutInFrame({0, 0, w + 30, h});
  EXPECT_EQ(titleOnly.getTitleRect().width(), title + 30);

  // In a palette the platform spacing is 5.
  TestWindow* palette = new TestWindow("p", "palette");
  // Make records the roots it creates itself, so this window has to be added by hand to be
  // released in TearDown.
  made.push_back(palette);
  Titled* inPalette = Make(palette);
  TitleLayoutManager paletteManager(1);
  paletteManager.attach(inPalette->widget(), 0);
  paletteManager.setTitle(String("Name:"));
  paletteManager.setControlSize(100, 20);
  paletteManager.getNaturalSize(w, h);
  // Same title and control as before, so the spacing alone makes the difference: 140 instead of
  // 145.
  EXPECT_EQ(w, title + 5 + 100);
}

TEST_F(Titles, CharactersWidenAndTruncationShortens) {
  Titled* e = Make();
  const Variant layout = GetByName(e, "titleLayout");
  ASSERT_EQ(PutByName(layout.getLiveObject(), "characters", N(20)), 0);
  // Writing the layout back keeps the platform spacing.
  EXPECT_EQ(GetByName(GetByName(e, "titleLayout").getLiveObject(), "spacing").toString().encode(), "0");
  TitleLayoutManager manager(1);
  manager.attach(e->widget(), 0);
  manager.setTitle(String("Name:"));
  manager.setControlSize(100, 20);
  double w = 0;
  double h = 0;
  manager.getNaturalSize(w, h);
  // With characters set, the title takes 20 x 7 = 140 units although its text needs 35, which
  // makes 250 in all.
  EXPECT_EQ(w, 20 * kCharWidth + 10 + 100);

  // Zero characters hands the title's width back to its text, which the arithmetic below depends
  // on.
  ASSERT_EQ(PutByName(GetByName(e, "titleLayout").getLiveObject(), "characters", N(0)), 0);
  ASSERT_EQ(PutByName(GetByName(e, "titleLayout").getLiveObject(), "truncate", S("middle")), 0);
  TitleLayoutManager narrow(1);
  narrow.attach(e->widget(), 0);
  narrow.setTitle(String("abcdefghij"));
  narrow.setControlSize(100, 20);
  narrow.getNaturalSize(w, h);
  // Natural width is 70 + 10 + 100 = 180. In a frame of 145 the control and spacing keep their
  // 110, which leaves 35 for the title.
  narrow.layoutInFrame({0, 0, w - 35, h}); // the title loses 5 characters
  EXPECT_EQ(narrow.getTitleRect().width(), 5 * kCharWidth);
  narrow.drawTitle(0, 0, true);
  // The fixed-width test font makes ".." wider than U+2026: "..." it is.
  EXPECT_EQ(narrow.drawnTitle().encode(), "a...j");

  String out;
  EXPECT_TRUE(Wendlin::truncateText(String("abcdefghij"), 5 * kCharWidth, *e, fontValue.getLiveObject(), 2, out));
  // Six characters need 42 units where 35 were offered, so a true result does not promise that the
  // text fits.
  EXPECT_EQ(out.encode(), "abc..."); // the last candidate once the ellipsis fills the rest
  EXPECT_TRUE(Wendlin::truncateText(String("abcdefghij"), 5 * kCharWidth, *e, fontValue.getLiveObject(), 1, out));
  // Mode 1 cuts without an ellipsis, so all five places go to letters.
  EXPECT_EQ(out.encode(), "abcde");
  EXPECT_TRUE(Wendlin::truncateText(String("abc"), 5 * kCharWidth, *e, fontValue.getLiveObject(), 2, out));
  // 21 units fit into 35, so the text comes back whole and the call still answers true.
  EXPECT_EQ(out.encode(), "abc");
  // No room at all is the case reported by false.
  EXPECT_FALSE(Wendlin::truncateText(String("abc"), 0, *e, fontValue.getLiveObject(), 2, out));
}
