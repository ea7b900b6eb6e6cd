// Brushes, pens and paths: colours and theme names, equality, line widths,
// and the segments and open flag of paths.

#include <gtest/gtest.h>

#include <limits>

#include "wendlin/drawing/DrawingValues.h"
#include "wendlin/tests/TestElements.h"

using namespace WendlinTest;

namespace {



/// The code of making a brush (or pen) from the arguments; made gets it.
int32_t Make(bool pen, const Array& arguments, Variant* made = nullptr) {
  // A RuntimeError becomes its code, so tables can list failures beside the 0 of success. Other
  // exceptions pass through and fail the test.
  try {
    LiveObject* object = pen ? Wendlin::Factory::get()->newPen(arguments) : Wendlin::Factory::get()->newBrush(arguments);
    // The new object belongs to this function until it is passed on through Live or released, so
    // callers that want just the code need not clean up. After an error made is untouched.
    if (made) {
      *made = Live(object);
    } else {
      object->release();
    }
    return 0;
  } catch (const Wendlin::RuntimeError& e) {
    return e.getCode();
  }
}

// Answers the code of the read, so a test can tell a missing member, code 2, from one with a
// value.
int32_t Read(LiveObject* o, uint32_t id, Variant& out) {
  return o->get(id, out, nullptr);
}

} // namespace

TEST(DrawingValues, BrushesFromColoursAndThemes) {
  Toolkit toolkit;
  // The three resources cover the forms a theme name can lead to: a theme number, a colour and a
  // text that is neither.
  toolkit.wendlin->registerNamedResource(String("brush"), String("Window.dialog.background"), N(49));
  toolkit.wendlin->registerNamedResource(String("brush"), String("appDialogBackground"), Numbers({0.5, 0.5, 0.5}));
  toolkit.wendlin->registerNamedResource(String("brush"), String("odd"), S("text"));
  // The first argument chooses the kind, 0 for a colour and 1 for a theme name; 2, -1 and 0.5 are
  // refused with 41. A colour needs at least three components, none above 1, while a fifth is
  // ignored. Missing arguments give 20, an unknown name 19 and a value of the wrong type 47.
  struct Case {
    Array arguments;
    int32_t code;
  } cases[] = {
      {Args({N(0), Numbers({1, 0, 0})}), 0},
      {Args({N(0), Numbers({1, 0, 0, 0.5, 7})}), 0},
      {Args({N(0), Numbers({1.5, 0, 0})}), 41},
      {Args({N(0), Numbers({0, 0})}), 20},
      {Args({N(0), S("red")}), 47},
      {Args({N(2), Numbers({1, 0, 0})}), 41},
      {Args({N(-1), Numbers({1, 0, 0})}), 41},
      {Args({N(0.5), Numbers({1, 0, 0})}), 41},
      {Args({N(0)}), 20},
      {Args({}), 20},
      {Args({N(1), S("nothing")}), 19},
      {Args({N(1), S("odd")}), 47},
      {Args({N(1), S("Window.dialog.background")}), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Make(false, c.arguments), c.code) << c.arguments[0].toString().encode() << " "
                                                << c.arguments[1].toString().encode();
  }
  Variant red;
  ASSERT_EQ(Make(false, Args({N(0), Numbers({1, 0, 0})}), &red), 0);
  Variant v;
  ASSERT_EQ(Read(red.getLiveObject(), 1, v), 0);
  // Three components were given; the fourth is filled in as 1.
  EXPECT_EQ(v.toString().encode(), "1,0,0,1");
  EXPECT_EQ(Read(red.getLiveObject(), 2, v), 2); // no theme name
  ASSERT_EQ(Read(red.getLiveObject(), 0, v), 0);
  EXPECT_EQ(v.getInteger(), 0);
  Variant half;
  ASSERT_EQ(Make(false, Args({N(0), Numbers({1, 0, 0, 0.5, 7})}), &half), 0);
  ASSERT_EQ(Read(half.getLiveObject(), 1, v), 0);
  EXPECT_EQ(v.toString().encode(), "1,0,0,0.5");

  Variant numbered;
  ASSERT_EQ(Make(false, Args({N(1), S("Window.dialog.background")}), &numbered), 0);
  ASSERT_EQ(Read(numbered.getLiveObject(), 2, v), 0);
  EXPECT_EQ(v.toString().encode(), "Window.dialog.background");
  // A theme known by number has a name but no colour to read.
  EXPECT_EQ(Read(numbered.getLiveObject(), 1, v), 2);
  auto* brush = static_cast<Wendlin::UIBrush*>(numbered.getLiveObject()->getAs(Wendlin::kBrushID));
  int32_t theme = 0;
  EXPECT_TRUE(brush->getThemeId(theme));
  EXPECT_EQ(theme, 49);
  Variant coloured;
  ASSERT_EQ(Make(false, Args({N(1), S("appDialogBackground")}), &coloured), 0);
  ASSERT_EQ(Read(coloured.getLiveObject(), 1, v), 0);
  // A theme registered as a colour is resolved when the brush is made: the colour reads back and
  // so does the name, but there is no theme number.
  EXPECT_EQ(v.toString().encode(), "0.5,0.5,0.5,1");
  ASSERT_EQ(Read(coloured.getLiveObject(), 2, v), 0);
  EXPECT_FALSE(static_cast<Wendlin::UIBrush*>(coloured.getLiveObject()->getAs(Wendlin::kBrushID))->getThemeId(theme));

  Variant red2;
  ASSERT_EQ(Make(false, Args({N(0), Numbers({1, 0, 0})}), &red2), 0);
  // Equality goes by content, as these are two separate objects. half differs from red only in its
  // fourth component.
  EXPECT_TRUE(*red.getLiveObject() == *red2.getLiveObject());
  EXPECT_FALSE(*red.getLiveObject() == *half.getLiveObject());
  EXPECT_FALSE(*red.getLiveObject() == *numbered.getLiveObject());
  EXPECT_EQ(red.getLiveObject()->put(0, N(1), nullptr), 2);
}

TEST(DrawingValues, PensKeepAValidLineWidth) {
  Toolkit toolkit;
  toolkit.wendlin->registerNamedResource(String("pen"), String("foreground"), N(34));
  EXPECT_EQ(Make(true, Args({N(0), Numbers({0, 0, 1})})), 20); // the width is required
  EXPECT_EQ(Make(true, Args({N(1), S("foreground")})), 20);
  EXPECT_EQ(Make(true, Args({N(0), Numbers({0, 0, 1}), N(-2)})), 41);
  Variant pen;
  ASSERT_EQ(Make(true, Args({N(0), Numbers({0, 0, 1}), N(2)}), &pen), 0);
  LiveObject* p = pen.getLiveObject();
  // A refused width must leave the old one in place, so the read below still gives 2.
  EXPECT_EQ(p->put(1, N(-1), nullptr), 41);
  Variant v;
  ASSERT_EQ(Read(p, 1, v), 0);
  EXPECT_EQ(v.toString().encode(), "2");
  // Zero is the lowest width accepted; negative ones give 41, and infinity gives 19.
  EXPECT_EQ(p->put(1, N(0), nullptr), 0);
  ASSERT_EQ(Read(p, 1, v), 0);
  EXPECT_EQ(v.toString().encode(), "0");
  EXPECT_EQ(p->put(1, Variant(std::numeric_limits<double>::infinity()), nullptr), 19);
  EXPECT_EQ(p->put(2, N(0), nullptr), 2);
  // Pen members are numbered one higher than a brush's from 1 on, as the width takes 1: the colour
  // is 2 and the theme name 3.
  ASSERT_EQ(Read(p, 2, v), 0);
  EXPECT_EQ(v.toString().encode(), "0,0,1,1");
  Variant themed;
  ASSERT_EQ(Make(true, Args({N(1), S("foreground"), N(1)}), &themed), 0);
  ASSERT_EQ(Read(themed.getLiveObject(), 3, v), 0);
  EXPECT_EQ(v.toString().encode(), "foreground");
  Variant wide;
  ASSERT_EQ(Make(true, Args({N(0), Numbers({0, 0, 1}), N(3)}), &wide), 0);
  // The colours match; p has a width of 0 by now, and wide has 3.
  EXPECT_FALSE(*p == *wide.getLiveObject()); // the line width counts
}

TEST(DrawingValues, PathsTrackTheirOpenSubpath) {
  auto* path = new Wendlin::UIPath;
  // Keeps the path alive to the end of the test, since the calls below use the plain pointer.
  const Variant hold = Live(path);
  double x = 0;
  double y = 0;
  // An empty path has no current point, and a line needs an open subpath to continue.
  EXPECT_EQ(CodeOf([&] { path->currentPoint(x, y); }), 2);
  EXPECT_EQ(CodeOf([&] { path->addLine(1, 1); }), 32);
  path->addMove(3, 4);
  path->currentPoint(x, y);
  EXPECT_EQ(x, 3);
  path->addLine(7, 8);
  path->currentPoint(x, y);
  EXPECT_EQ(y, 8);
  path->close();
  // Closing adds a segment but leaves the path open, with the current point at 0,0.
  EXPECT_TRUE(path->isOpen());
  path->currentPoint(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  auto* copy = new Wendlin::UIPath(*path);
  const Variant holdCopy = Live(copy);
  copy->addLine(1, 2); // the copy continues the open subpath
  // Move, line and close make three segments. The copy adds its fourth without changing the
  // original, so the two do not share their list.
  EXPECT_EQ(copy->segments().size(), 4u);
  EXPECT_EQ(path->segments().size(), 3u);
  path->addRectangle(0, 0, 5, 6);
  // A rectangle ends the open state, so a line after it is refused just as on an empty path.
  EXPECT_FALSE(path->isOpen());
  EXPECT_EQ(path->segments().back().width, 5);
  EXPECT_EQ(path->segments().back().height, 6);
  EXPECT_EQ(CodeOf([&] { path->addLine(1, 1); }), 32);
  path->close(); // nothing when not open
  EXPECT_EQ(path->segments().size(), 4u);

  Wendlin::PathSegment odd;
  odd.kind = 9;
  // appendSegment takes an unknown kind as it is; the copy constructor is what refuses it.
  path->appendSegment(odd);
  // release runs only if the copy succeeds. When the constructor throws, the new expression frees
  // the memory itself.
  EXPECT_EQ(CodeOf([&] { (new Wendlin::UIPath(*path))->release(); }), -36);
}
