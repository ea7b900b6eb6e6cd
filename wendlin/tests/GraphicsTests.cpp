// The graphics object: colours inherited from containers and reset to theme
// brushes, the current path, measuring, and drawing inside "onDraw" only.

#include <gtest/gtest.h>

#include <cmath>

#include "wendlin/drawing/DrawingValues.h"
#include "wendlin/drawing/UIGraphics.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/properties/ComponentProperties.h"
#include "wendlin/properties/ControlProperties.h"
#include "wendlin/tests/TestElements.h"

using namespace WendlinTest;
using Wendlin::ElementBase;
using Wendlin::UIGraphics;

namespace {

/// Records what reaches the drawing interface.
class RecordingDrawing : public Wendlin::UIWidgetGraphicsInterface {
public:
  // Entries stand in call order. A path is recorded by its number of segments only, so its
  // geometry and colour cannot be checked here.
  std::vector<std::string> calls;
  bool failToBegin = false;
  void begin() override {
    if (failToBegin) {
      // The throw comes before the entry is recorded, so a pass that fails to begin leaves no
      // "begin" in the list.
      throw Wendlin::RuntimeError(Wendlin::kErrNotSupported);
    }
    calls.push_back("begin");
  }
  void end() override { calls.push_back("end"); }
  void saveState() override { calls.push_back("save"); }
  void restoreState() override { calls.push_back("restore"); }
  void clearRect(const NbCore::Rect&) override { calls.push_back("clear"); }
  void clipToRect(const NbCore::Rect&) override { calls.push_back("clip"); }
  void strokePath(const std::vector<Wendlin::PathSegment>& s, const Wendlin::ColorRecord&) override {
    calls.push_back("stroke " + std::to_string(s.size()));
  }
  void fillPath(const std::vector<Wendlin::PathSegment>& s, const Wendlin::ColorRecord&) override {
    calls.push_back("fill " + std::to_string(s.size()));
  }
  void drawImage(Wendlin::UIImage&, int32_t state, double, double, double w, double h) override {
    // The size is cut to whole numbers to keep the text short.
    calls.push_back("image " + std::to_string(state) + " " + std::to_string(int(w)) + "x" + std::to_string(int(h)));
  }
  void drawString(const String& text, const Wendlin::ColorRecord&, double, double, LiveObject* font) override {
    calls.push_back("string " + text.encode() + (font ? " with font" : ""));
  }
  void drawLabel(const String& text, const Wendlin::ColorRecord&, double, double, LiveObject*) override {
    calls.push_back("label " + text.encode());
  }
  void drawFocusRing(const NbCore::Rect&) override { calls.push_back("focus"); }
  void drawOSControl() override { calls.push_back("control"); }
};

// Gives an element a real graphics state and a drawing interface, so that the library's own
// drawing code runs. Other interface kinds are answered with null.
class DrawingWidget : public RecordingWidget {
public:
  explicit DrawingWidget(ElementBase* e) : RecordingWidget(e) {}
  TestGState state{this};
  RecordingDrawing drawing;
  bool hasNativeControl() override { return true; }
  Wendlin::UIWidgetGState* getGState() override { return &state; }
  Wendlin::UIWidgetInterface* getInterface(int32_t kind) override {
    return kind == Wendlin::kGraphicsInterface ? &drawing : nullptr;
  }
};

// Property groups shared by the elements of one test. They are counted objects, so the destructor
// drops the references from new instead of deleting them.
struct DrawableGroups {
  Wendlin::ComponentProperties* component = new Wendlin::ComponentProperties;
  Wendlin::DisplayProperties* display = new Wendlin::DisplayProperties;
  DrawableGroups() { component->initDefaults(nullptr); }
  ~DrawableGroups() {
    component->release();
    display->release();
  }
};

class Drawable : public ElementBase {
public:
  // The class name in lower case serves as the type, which is why a "Group" made here finds the
  // theme key "Group.group.background". A child also inserts itself into its parent.
  Drawable(DrawableGroups& groups, const char* className, uint32_t kind, ElementBase* parent)
      : ElementBase(String(className), String(className).toLower(), String(className), kind | Wendlin::kKindDrawable,
                    parent, "onClick", nullptr) {
    addComponent(groups.component);
    addComponent(groups.display);
    if (parent) {
      parent->insertChild(this, -1);
    }
    // Each element gets a widget of its own, so states and recorded calls do not mix between
    // elements.
    setWidget(new DrawingWidget(this));
  }
  ElementBase* createElement(ElementBase*, const String&, const Array&) override { return nullptr; }
};

// Answers null for an element without a graphics object. The pointer carries no reference of its
// own: it lasts as long as the element keeps the object, and callers must not release it.
UIGraphics* GraphicsOf(ElementBase* e) {
  Variant v;
  e->getPropertyValue(Wendlin::MemberIDs::kGraphics, v);
  return v.getLiveObject() ? static_cast<UIGraphics*>(v.getLiveObject()->getAs(Wendlin::kGraphicsID)) : nullptr;
}



class Graphics : public ::testing::Test {
protected:
  // Runs before the fixture's members are destroyed, so the toolkit and the property groups still
  // exist while the elements go.
  void TearDown() override {
    for (ElementBase* e : made) {
      e->release();
    }
  }
  Drawable* Make(const char* className, uint32_t kind = Wendlin::kKindBackground, ElementBase* parent = nullptr) {
    auto* e = new Drawable(groups, className, kind, parent);
    // Only elements without a parent are listed; a child belongs to its parent, and releasing it
    // here too would drop one reference too many.
    if (!parent) {
      made.push_back(e);
    }
    return e;
  }
  int32_t Call(UIGraphics* g, const char* name, const Array& arguments, Variant* result = nullptr) {
    Variant r;
    const int32_t code = CallByName(g, name, arguments, r);
    if (result) {
      *result = r;
    }
    return code;
  }
  // Borrows the graphics object of the first element made, so Make has to run before this is
  // called.
  Variant Brush(std::initializer_list<double> colour) {
    Variant b;
    EXPECT_EQ(Call(GraphicsOf(made[0]), "newBrush", Args({N(0), Numbers(colour)}), &b), 0);
    return b;
  }

  // Declared first and therefore destroyed last, after the groups.
  Toolkit toolkit;
  DrawableGroups groups;
  std::vector<ElementBase*> made;
};


} // namespace

TEST_F(Graphics, ColoursComeFromTheNearestContainerAndThemes) {
  Drawable* outer = Make("Group", Wendlin::kKindContainer | Wendlin::kKindBackground);
  // The middle container stays without a brush, so the child's lookup has to go past it to the
  // outer one.
  Drawable* inner = Make("Group", Wendlin::kKindContainer | Wendlin::kKindBackground, outer);
  Drawable* child = Make("Button", Wendlin::kKindBackground, inner);
  ASSERT_NE(GraphicsOf(child), nullptr);
  EXPECT_TRUE(GetByName(GraphicsOf(child), "backgroundColor").isUndefined());
  const Variant red = Brush({1, 0, 0});
  ASSERT_EQ(PutByName(GraphicsOf(outer), "backgroundColor", red), 0);
  // The child answers the very same brush object, not a copy.
  EXPECT_EQ(GetByName(GraphicsOf(child), "backgroundColor").getLiveObject(), red.getLiveObject());
  // The disabled colour is a separate value; setting the normal one does not fill it.
  EXPECT_TRUE(GetByName(GraphicsOf(child), "disabledBackgroundColor").isUndefined());
  // A plain number is not a brush and is refused.
  EXPECT_EQ(PutByName(GraphicsOf(child), "backgroundColor", N(1)), 47);

  // Null resets to the theme brush of the class and type, else of the class.
  Variant none;
  none.setNull();
  toolkit.wendlin->registerNamedResource(String("brush"), String("Group.background"), N(7));
  ASSERT_EQ(PutByName(GraphicsOf(outer), "backgroundColor", none), 0);
  Variant theme;
  // Member 2 of the brush gives its theme name, which tells which registered key was picked.
  GraphicsOf(outer)->getBackgroundColor(true).getLiveObject()->get(2, theme, nullptr);
  EXPECT_EQ(theme.toString().encode(), "Group.background");
  toolkit.wendlin->registerNamedResource(String("brush"), String("Group.group.background"), N(49));
  // The key with class and type now exists, and setting null again prefers it to the one with the
  // class alone.
  ASSERT_EQ(PutByName(GraphicsOf(outer), "backgroundColor", none), 0);
  GraphicsOf(outer)->getBackgroundColor(true).getLiveObject()->get(2, theme, nullptr);
  EXPECT_EQ(theme.toString().encode(), "Group.group.background");
  ASSERT_EQ(PutByName(GraphicsOf(child), "backgroundColor", none), 0); // nothing registered: cleared
  // The child has lost its own brush and falls back to the outer one, so both answers are the same
  // object.
  EXPECT_EQ(GraphicsOf(child)->getBackgroundColor(true).getLiveObject(),
            GraphicsOf(outer)->getBackgroundColor(true).getLiveObject());

  // Kind 0 leaves out the background flag, so setting a background is refused, while the
  // foreground below is still accepted.
  Drawable* plain = Make("Image", 0);
  NbCore::Error error;
  uint32_t id = 0;
  int32_t kind = 0;
  // The put goes by id here because PutByName has no way to hand back the error object.
  GraphicsOf(plain)->getIDForName(String("backgroundColor"), id, kind, 0);
  EXPECT_EQ(GraphicsOf(plain)->put(id, none, &error), 515);
  EXPECT_EQ(error.getMessage().encode(), "Cannot set backgroundColor property for this element type");
  toolkit.wendlin->registerNamedResource(String("pen"), String("Image.foreground"), N(34));
  EXPECT_EQ(PutByName(GraphicsOf(plain), "foregroundColor", none), 0);
  EXPECT_FALSE(GetByName(GraphicsOf(plain), "foregroundColor").isUndefined());

  // Fonts: a font object, or what "newFont" makes of the value.
  ASSERT_EQ(PutByName(GraphicsOf(plain), "font", S("Courier:9")), 0);
  EXPECT_EQ(GetByName(GraphicsOf(plain), "font").toString().encode(), "Courier:9.0");
  // The property reports 19 for an unknown family, not the 510 that "newFont" answers.
  EXPECT_EQ(PutByName(GraphicsOf(plain), "font", S("Nowhere")), 19);
  LiveObject* kinds = nullptr;
  // Held in a variable so that the raw pointer stays valid for the comparison with "PenType"
  // below.
  const Variant brushType = GetByName(GraphicsOf(plain), "BrushType");
  kinds = brushType.getLiveObject();
  EXPECT_EQ(GetByName(kinds, "THEME_COLOR").getInteger(), 1);
  EXPECT_NE(GetByName(GraphicsOf(plain), "PenType").getLiveObject(), kinds);
}

TEST_F(Graphics, TheCurrentPathAndMeasuring) {
  UIGraphics* g = GraphicsOf(Make("Custom"));
  Variant point;
  EXPECT_EQ(Call(g, "moveTo", Args({N(10), N(10)}), &point), 0);
  EXPECT_EQ(point.toString().encode(), "10,10");
  // Taken after one move, this value is compared further down with the path that has grown since.
  const Variant before = GetByName(g, "currentPath");
  EXPECT_EQ(Call(g, "rectPath", Args({N(0), N(0), N(5), N(5)})), 0);
  // A rectangle leaves no current point, so there is nothing to draw a line from.
  EXPECT_EQ(Call(g, "lineTo", Args({N(20), N(20)})), 32);
  // The current point is a member to be read, not a method, so calling it fails with a code of its
  // own.
  EXPECT_EQ(Call(g, "currentPoint", Args({})), 24);
  uint32_t id = 0;
  int32_t kind = 0;
  g->getIDForName(String("currentPoint"), id, kind, 0);
  Variant v;
  // Reading it without a current point answers 2 rather than a default point.
  EXPECT_EQ(g->get(id, v, nullptr), 2);
  auto* snapshot = static_cast<Wendlin::UIPath*>(before.getLiveObject()->getAs(Wendlin::kPathID));
  // Later calls must not change a path that a script has already taken, so the snapshot keeps its
  // single move.
  EXPECT_EQ(snapshot->segments().size(), 1u); // the first snapshot is unchanged
  EXPECT_EQ(g->currentPath()->segments().size(), 3u); // move, close, rectangle

  EXPECT_EQ(Call(g, "moveTo", Args({N(3), N(4)})), 0);
  EXPECT_EQ(Call(g, "closePath", Args({})), 0);
  // After closing, the current point is 0,0 and not the 3,4 of the last move.
  EXPECT_EQ(GetByName(g, "currentPoint").toString().encode(), "0,0");
  // Too few arguments give 20; something that is no usable number, NaN included, gives 19.
  EXPECT_EQ(Call(g, "moveTo", Args({N(1)})), 20);
  EXPECT_EQ(Call(g, "moveTo", Args({N(std::nan("")), N(1)})), 19);
  EXPECT_EQ(Call(g, "moveTo", Args({S("x"), N(1)})), 19);
  // Three segments from before plus the move and the close make five; the refused calls add none.
  EXPECT_EQ(g->currentPath()->segments().size(), 5u); // failed calls leave the path alone

  Variant size;
  ASSERT_EQ(PutByName(g, "font", S("Arial")), 0);
  EXPECT_EQ(Call(g, "measureString", Args({S("abc")}), &size), 0);
  // The test state measures by fixed numbers: three characters times kCharWidth, and the height of
  // one line.
  EXPECT_EQ(size.toString().encode(), std::to_string(int(3 * kCharWidth)) + "," + std::to_string(int(kLineHeight)));
  EXPECT_EQ(Call(g, "measureString", Args({S("abc"), Variant(), N(-1)})), 41);
  EXPECT_EQ(Call(g, "measureString", Args({S("abc"), N(3)})), 47);
  // No "onDraw" is running, so drawing is refused, whereas the measuring above worked.
  EXPECT_EQ(Call(g, "drawString", Args({S("abc"), Variant(), N(0), N(0)})), 32);
}

TEST_F(Graphics, DrawingHappensInsideOnDrawOnly) {
  Drawable* e = Make("Custom");
  UIGraphics* g = GraphicsOf(e);
  // The cast holds because Drawable's constructor installs a DrawingWidget.
  auto* widget = static_cast<DrawingWidget*>(e->widget());
  Variant pen;
  ASSERT_EQ(Call(g, "newPen", Args({N(0), Numbers({0, 0, 0}), N(1)}), &pen), 0);
  Variant image;
  Array imageArgs;
  imageArgs[0] = Live(new LiveObject(String("Picture"), true));
  ASSERT_EQ(CallByName(toolkit.wendlin, "newImage", imageArgs, image), 0);
  // A click handler may measure but not draw.
  e->createProperty(String("onClick"), Function([&](const Variant&, const Array&) {
                      EXPECT_EQ(Call(g, "measureString", Args({S("x")})), 0);
                      // The code of the refused call is returned from the handler, which is how
                      // the 32 arrives at callHandler below.
                      return Call(g, "drawString", Args({S("x"), pen, N(0), N(0)}));
                    }));
  Variant result;
  EXPECT_EQ(e->callHandler(String("onClick"), Array(), result, nullptr), 32);

  ASSERT_EQ(Call(g, "moveTo", Args({N(1), N(1)})), 0); // gone when the pass starts
  std::vector<std::string> seen;
  // The handler holds the locals by reference, so it must not run once this test function has
  // returned. The element is released before that.
  e->createProperty(String("onDraw"), Function([&](const Variant&, const Array& arguments) {
                      LiveObject* state = arguments[0].getLiveObject();
                      // The option key alone sets both optKeyPressed and altKeyPressed, hence two
                      // of the three "true" entries.
                      seen.push_back(GetByName(state, "optKeyPressed").toString().encode() +
                                     GetByName(state, "altKeyPressed").toString().encode() +
                                     GetByName(state, "hasFocus").toString().encode());
                      // Expected to be 0: the move made before the pass must not show up in it.
                      seen.push_back(std::to_string(g->currentPath()->segments().size()));
                      Call(g, "rectPath", Args({N(0), N(0), N(4), N(4)}));
                      EXPECT_EQ(Call(g, "strokePath", Args({pen})), 0);
                      // A pen is refused for filling, and the image call after the next line's
                      // width without a height is refused too; neither leaves an entry among the
                      // recorded calls.
                      EXPECT_EQ(Call(g, "fillPath", Args({pen})), 47);
                      EXPECT_EQ(Call(g, "drawImage", Args({image, N(0), N(0), N(10)})), 20);
                      // Without a size the image is drawn in its own, recorded as 16x12.
                      EXPECT_EQ(Call(g, "drawImage", Args({image, N(0), N(0)})), 0);
                      EXPECT_EQ(Call(g, "drawString", Args({S("hi"), pen, N(1), N(2)})), 0);
                      EXPECT_EQ(Call(g, "drawFocusRing", Args({N(0), N(0), N(4), N(4)})), 0);
                      return Call(g, "drawOSControl", Args({}));
                    }));
  EXPECT_EQ(g->callOnDraw(false, true, false, false, true, Wendlin::KeyModifierState(Wendlin::kModOption),
                          Wendlin::KeyModeState()),
            0);
  EXPECT_EQ(seen, (std::vector<std::string>{"truetruetrue", "0"}));
  // The pass is framed by "begin" and "end". The rectangle is the path's one segment, as the path
  // was empty and no close was put before it.
  EXPECT_EQ(widget->drawing.calls,
            (std::vector<std::string>{"begin", "stroke 1", "image 0 16x12", "string hi", "focus", "control", "end"}));
  // The path drawn by the handler does not survive the pass either.
  EXPECT_EQ(g->currentPath()->segments().size(), 0u);
  EXPECT_EQ(g->drawDepth(), 0);

  // A pass the widget cannot begin leaves no drawing state behind.
  widget->drawing.failToBegin = true;
  ASSERT_EQ(Call(g, "moveTo", Args({N(1), N(1)})), 0);
  // The throw from begin reaches the caller as -36. The depth and path checks below hold only if
  // the pass is undone on this way out as well.
  EXPECT_EQ(CodeOf([&] { g->callOnDraw(false, false, false, false, false, {}, {}); }), -36);
  EXPECT_EQ(g->drawDepth(), 0);
  EXPECT_EQ(g->currentPath()->segments().size(), 0u);
  // Were the depth left raised, this call would pass as if a handler were still running.
  EXPECT_EQ(Call(g, "drawOSControl", Args({})), 32);

  // A graphics object a script keeps outlives its element safely.
  const Variant kept = Live((g->addRef(), g));
  // The element is released by hand below, so TearDown must not find it in the list and release it
  // again.
  made.clear();
  e->release();
  // The kept object is still alive but knows that its element is gone, and says so with an error
  // code.
  EXPECT_EQ(Call(g, "measureString", Args({S("x")})), -33);
}

TEST_F(Graphics, ADialogResetsToItsOwnThemeBrush) {
  auto* dialog = new TestWindow("d", "dialog");
  // Listed for TearDown, which releases it like the elements from Make.
  made.push_back(dialog);
  // A window made here lacks these two flags; with them it takes a background as a Drawable does.
  dialog->setKindFlags(dialog->getKindFlags() | Wendlin::kKindDrawable | Wendlin::kKindBackground);
  dialog->setWidget(new DrawingWidget(dialog));
  UIGraphics* g = GraphicsOf(dialog);
  ASSERT_NE(g, nullptr);
  Variant none;
  none.setNull();
  ASSERT_EQ(PutByName(g, "backgroundColor", none), 0); // nothing registered: no brush
  // A window has no container to inherit from, so a reset that finds no theme brush leaves the
  // value undefined.
  EXPECT_TRUE(g->getBackgroundColor(true).isUndefined());
  toolkit.wendlin->registerNamedResource(String("brush"), String("Window.background"), N(5));
  ASSERT_EQ(PutByName(g, "backgroundColor", none), 0);
  Variant theme;
  g->getBackgroundColor(true).getLiveObject()->get(2, theme, nullptr);
  EXPECT_EQ(theme.toString().encode(), "Window.background");
  // The type given to the constructor, "dialog", is the middle part of this key, and the key is
  // preferred to "Window.background".
  toolkit.wendlin->registerNamedResource(String("brush"), String("Window.dialog.background"), N(49));
  ASSERT_EQ(PutByName(g, "backgroundColor", none), 0);
  g->getBackgroundColor(true).getLiveObject()->get(2, theme, nullptr);
  EXPECT_EQ(theme.toString().encode(), "Window.dialog.background");
}

namespace {

// The element must have a widget; those made by this fixture do.
Wendlin::UIWidgetGState* StateOf(ElementBase* e) {
  return e->widget()->getGState();
}

// Turns the thrown error into its code, so that refusals can be compared as numbers; 0 means the
// text was measured.
int32_t MeasureCode(Wendlin::UIWidgetGState* state) {
  double w = 0, h = 0;
  try {
    state->measureText(String("x"), w, h, false);
    return 0;
  } catch (const Wendlin::RuntimeError& e) {
    return e.getCode();
  }
}

} // namespace

TEST_F(Graphics, AGraphicsStateWithoutValuesAsksItsContainer) {
  Drawable* window = Make("Window", Wendlin::kKindContainer | Wendlin::kKindBackground);
  Drawable* button = Make("Button", Wendlin::kKindBackground, window);
  Wendlin::UIWidgetGState* state = StateOf(button);
  EXPECT_EQ(state->getFontName().encode(), "");
  EXPECT_EQ(state->getFontStyle().encode(), "");
  EXPECT_EQ(state->getFontSize(), 0);
  // Without a font there is nothing to measure with. The shared dummy state refuses in the same
  // way.
  EXPECT_EQ(MeasureCode(state), -36);
  EXPECT_EQ(MeasureCode(Wendlin::DummyWidgetGState::get()), -36);

  // The brush of state true leaves state false to the container.
  const Variant red = Brush({1, 0, 0});
  const Variant blue = Brush({0, 0, 1});
  state->setBackgroundBrush(red.getLiveObject(), true);
  EXPECT_EQ(state->getBackgroundBrush(true), red.getLiveObject());
  // Each state has its own slot: red was set for true, so false is still empty here, and the
  // window has none to lend yet.
  EXPECT_EQ(state->getBackgroundBrush(false), nullptr);
  StateOf(window)->setBackgroundBrush(blue.getLiveObject(), false);
  EXPECT_EQ(state->getBackgroundBrush(false), blue.getLiveObject());
  Wendlin::ColorRecord record;
  // The result tells whether the brush is the state's own. The record is filled either way: the
  // blue is the window's, and the theme number is the unset colour.
  EXPECT_FALSE(state->getBackground(false, record)); // inherited, not its own
  EXPECT_EQ(record.blue, 1);
  EXPECT_EQ(record.themeId, int32_t(state->getUnsetColour()));
  EXPECT_TRUE(state->getBackground(true, record));
  EXPECT_EQ(record.red, 1);
  // This asks the container about its own brush, so the answer is true although the button itself
  // has none for this state.
  EXPECT_TRUE(state->getContainerBackground(false, record));
  EXPECT_EQ(record.blue, 1);
  EXPECT_FALSE(StateOf(window)->getContainerBackground(false, record)); // no container

  // Colour ids: an unset id asks the container; the window without one answers 0.
  StateOf(window)->setBackgroundColours(51, 102);
  // The first of the two ids belongs to state true and the second to false, so the button gets 51
  // from the window.
  EXPECT_EQ(state->getBackgroundColour(true), 51u);
  state->setForegroundColours(0, 255);
  EXPECT_EQ(state->getForegroundColour(false), 255u);
  EXPECT_EQ(state->getForegroundColour(true), 0u);

  // Inheritance off: no brush, the record comes from the own colour id.
  state->setInheritance(false, false);
  state->setBackgroundColours(0, 204);
  // The window still has its blue brush for this state, but it is no longer asked.
  EXPECT_EQ(state->getBackgroundBrush(false), nullptr);
  Wendlin::ColorRecord own;
  // There is still no brush, so the answer is false, yet the record takes its colour from the id:
  // 204 / 255 = 0.8 in green.
  EXPECT_FALSE(state->getBackground(false, own));
  EXPECT_TRUE(own.hasColor);
  EXPECT_EQ(own.themeId, 204);
  EXPECT_FLOAT_EQ(own.green, 0.8f);
  EXPECT_EQ(state->getSecondBackgroundColour(true), 0u);
}

TEST_F(Graphics, AGraphicsStateHoldsOneReferencePerValueAndForwardsWhenLinked) {
  Drawable* button = Make("Button");
  Wendlin::UIWidgetGState* state = StateOf(button);
  const Variant red = Brush({1, 0, 0});
  // Counted before the brush is stored, so the checks below measure only what the state adds.
  const int32_t before = red.getLiveObject()->refCount();
  state->setBackgroundBrush(red.getLiveObject(), true);
  state->setBackgroundBrush(red.getLiveObject(), true);
  // Storing the same brush twice must not add a second reference, since a single null has to bring
  // the count back.
  EXPECT_EQ(red.getLiveObject()->refCount(), before + 1);
  state->setBackgroundBrush(nullptr, true);
  EXPECT_EQ(red.getLiveObject()->refCount(), before);

  // A theme brush gives its theme number to the record.
  toolkit.wendlin->registerNamedResource(String("brush"), String("Button.face"), N(49));
  Variant themed;
  // Kind 1 is THEME_COLOR, so the brush is named by the key registered above instead of by colour
  // numbers.
  ASSERT_EQ(Call(GraphicsOf(button), "newBrush", Args({N(1), S("Button.face")}), &themed), 0);
  state->setBackgroundBrush(themed.getLiveObject(), false);
  Wendlin::ColorRecord record;
  EXPECT_TRUE(state->getBackground(false, record));
  EXPECT_EQ(record.themeId, 49);
  // The registered number also gives the colour, 49 / 255 for red.
  EXPECT_FLOAT_EQ(record.red, 49.0f / 255);

  // An outer state linked to this one answers with this one's values.
  TestGState outer(nullptr);
  state->linkTo(&outer);
  EXPECT_TRUE(state->hasOwner());
  // The link runs from the outer state to this one: the outer forwards, and this one knows that it
  // has an owner.
  EXPECT_EQ(outer.getDelegate(), state);
  // This is a brush object, and the pen slot takes it as it is.
  const Variant pen = Brush({0, 1, 0});
  outer.setForegroundPen(pen.getLiveObject(), true);
  // A value written through the outer state lands in the linked one, and reading through the outer
  // finds the theme brush set earlier.
  EXPECT_EQ(state->getForegroundPen(true), pen.getLiveObject());
  EXPECT_EQ(outer.getBackgroundBrush(false), themed.getLiveObject());
  state->setBackgroundBrush(nullptr, false);
  state->setForegroundPen(nullptr, true);
  // The outer state is a local and ends with this function, while the button lives until TearDown,
  // so the link has to be cut here.
  state->linkTo(nullptr);
}

TEST(WidgetGState, TheSharedStateKeepsNothing) {
  Wendlin::DummyWidgetGState* dummy = Wendlin::DummyWidgetGState::get();
  EXPECT_EQ(dummy, Wendlin::DummyWidgetGState::get());
  // Factory::get() below needs the factory that comes with the toolkit.
  Toolkit toolkit;
  Variant brush;
  brush.setLiveObject(Wendlin::Factory::get()->newBrush(Args({N(0), Numbers({1, 0, 0})})));
  // newBrush returns a reference of its own; the variant holds another, so this one can go.
  brush.getLiveObject()->release();
  dummy->setBackgroundBrush(brush.getLiveObject(), true);
  // One dummy serves every caller, so a brush kept here would leak from one element into the next.
  EXPECT_EQ(dummy->getBackgroundBrush(true), nullptr);
}
