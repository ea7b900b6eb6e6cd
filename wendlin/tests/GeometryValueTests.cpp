// Bounds, Dimension, Margins and Point: entries by name and index, the unset
// edges, the script-value constructors and the write-back to their owner.
#include <cmath>

#include <gtest/gtest.h>

#include <memory>

#include "TestElements.h"
#include "wendlin/geometry/GeometryValues.h"

using namespace WendlinTest;
using Wendlin::Bounds;
using Wendlin::Dimension;
using Wendlin::Margins;
using Wendlin::Point;
using Wendlin::RuntimeError;

namespace {

using namespace Wendlin::GeometryMemberIDs;

// A failing get fails the test but does not stop it; the caller then goes on with an undefined
// value.
Variant Read(LiveObject* o, uint32_t id) {
  Variant v;
  EXPECT_EQ(o->get(id, v, nullptr), 0);
  return v;
}

// Reads the stored numbers directly, past the named members, so markers for unset edges would show
// up as they are.
std::vector<int32_t> Entries(const Wendlin::GeometryValue& v) {
  std::vector<int32_t> out;
  for (uint32_t i = 0; i < v.count(); ++i) {
    out.push_back(v.entry(i));
  }
  return out;
}

// Answers the code with which T refuses v, or 0 if it takes it. When the constructor throws, new
// frees the memory itself, so there is nothing to release.
template <typename T>
int32_t FailureOf(const Variant& v) {
  try {
    T* made = new T(v);
    made->release();
    return 0;
  } catch (const RuntimeError& e) {
    return e.getCode();
  }
}

Variant Text(const char* s) {
  return Variant(String(s));
}

} // namespace

TEST(GeometryValues, BoundsWidthAndHeightFollowTheEdges) {
  Bounds* b = new Bounds(Text("[0, 0, 100, 50]"));
  EXPECT_EQ(Read(b, kWidth).getInteger(), 100);
  EXPECT_EQ(Read(b, kHeight).getInteger(), 50);
  // The width is not stored: writing it moves the right edge to 0 + 200.
  EXPECT_EQ(b->put(kWidth, Variant(200.0), nullptr), 0);
  EXPECT_EQ(Read(b, kRight).getInteger(), 200);
  EXPECT_EQ(b->put(kX, Variant(10.0), nullptr), 0);
  EXPECT_EQ(Entries(*b), (std::vector<int32_t>{10, 0, 200, 50}));
  // Writing x moved the left edge alone and kept the right one, so the width shrinks to 200 - 10 =
  // 190.
  EXPECT_EQ(Read(b, kWidth).getInteger(), 190);
  uint32_t id = 0;
  int32_t kind = 0;
  ASSERT_EQ(b->getIDForName("height", id, kind, 0), 0); // the names come from the shared groups
  EXPECT_EQ(id, kHeight);
  EXPECT_EQ(b->put(Wendlin::kLengthID, Variant(3.0), nullptr), Wendlin::kErrReadOnlyMember);
  EXPECT_EQ(Read(b, Wendlin::kLengthID).getInteger(), 4);
  EXPECT_EQ(b->put(MemberID("zzzz"), Variant(1.0), nullptr), Wendlin::kErrNotAvailable);
  b->release();
}

TEST(GeometryValues, UnsetLeftKeepsTheWidthInTheRightEntry) {
  // Without a left edge there is nothing to add the width to, so the right entry holds the width
  // 120 itself. The bottom is unset, which leaves the height undefined.
  Bounds* b = new Bounds(Wendlin::kUnsetLeftTop, 0, 120, Wendlin::kUnsetRightBottom);
  EXPECT_FALSE(b->isComplete());
  EXPECT_TRUE(Read(b, kLeft).isUndefined());
  EXPECT_TRUE(Read(b, kHeight).isUndefined());
  EXPECT_EQ(Read(b, kWidth).getInteger(), 120);
  EXPECT_EQ(b->put(kWidth, Variant(80.0), nullptr), 0);
  EXPECT_EQ(b->entry(2), 80);
  EXPECT_EQ(b->put(kLeft, Variant(30.0), nullptr), 0);
  // Setting the left edge turns the stored width back into an edge, 30 + 80 = 110, and the width
  // still reads 80.
  EXPECT_EQ(b->entry(2), 110);
  EXPECT_EQ(Read(b, kWidth).getInteger(), 80);
  b->release();
}

TEST(GeometryValues, ScriptValuesOfEveryKindBuildTheSameValue) {
  const std::vector<int32_t> expected{10, 20, 30, 40};
  // Surrounding blanks and a fifth number are ignored.
  for (const char* text : {"[10, 20, 30, 40]", "{left:10, top:20, right:30, bottom:40}", " [10,20,30,40,50] "}) {
    Bounds* b = new Bounds(Text(text));
    EXPECT_EQ(Entries(*b), expected) << text;
    b->release();
  }
  Bounds* fromXY = new Bounds(Text("{x:10, y:20, width:30, height:40}"));
  // The edges are derived from the sizes: right is 10 + 30 = 40, bottom is 20 + 40 = 60.
  EXPECT_EQ(Entries(*fromXY), (std::vector<int32_t>{10, 20, 40, 60}));
  // Another value (a collection) reads by index.
  Variant v;
  v.setLiveObject(fromXY);
  Bounds* copy = new Bounds(v);
  EXPECT_EQ(Entries(*copy), Entries(*fromXY));
  copy->release();
  fromXY->release();
  // A plain script object reads by name.
  auto object = std::make_shared<FakeObject>();
  object->props = {{String("x"), 1}, {String("y"), 2}, {String("width"), 3}, {String("height"), 4}};
  Variant plain;
  plain.setScriptObject(object);
  Bounds* fromScript = new Bounds(plain);
  EXPECT_EQ(Entries(*fromScript), (std::vector<int32_t>{1, 2, 4, 6}));
  fromScript->release();
  Margins* m = new Margins(Variant(5.0));
  // A single number fills all four margins; Bounds refuses the same value with kErrWrongKind in
  // the next test.
  EXPECT_EQ(Entries(*m), (std::vector<int32_t>{5, 5, 5, 5}));
  m->release();
  Dimension* d = new Dimension(Text("[300, 200, 7]"));
  // Entries beyond the second are dropped here too.
  EXPECT_EQ(Entries(*d), (std::vector<int32_t>{300, 200}));
  d->release();
  Array xy;
  xy[0] = Variant(3.0);
  xy[1] = Variant(4.0);
  Variant array;
  array.setArray(xy);
  Point* p = new Point(array);
  EXPECT_EQ(Entries(*p), (std::vector<int32_t>{3, 4}));
  p->release();
}

TEST(GeometryValues, ValuesThatCannotBeTakenFailWithTheirNumbers) {
  struct Case {
    int32_t code;
    int32_t got;
  };
  // A position without a size does not make bounds, whether it comes as text or as a script
  // object.
  auto object = std::make_shared<FakeObject>();
  object->props = {{String("x"), 1}, {String("y"), 2}};
  Variant xyOnly;
  xyOnly.setScriptObject(object);
  const Case cases[] = {
      {Wendlin::kErrBadValue, FailureOf<Bounds>(Text("{x:10, y:20}"))},
      {Wendlin::kErrBadValue, FailureOf<Bounds>(xyOnly)},
      {Wendlin::kErrWrongKind, FailureOf<Bounds>(Variant(5.0))},
      {Wendlin::kErrWrongKind, FailureOf<Point>(Variant(true))},
      {Wendlin::kErrBadValue, FailureOf<Dimension>(Text("[300]"))},
      {Wendlin::kErrBadValue, FailureOf<Margins>(Text("[1, 2, 3]"))},
      {NbCore::kErrSyntax, FailureOf<Point>(Text("10, 20"))},
      {Wendlin::kErrBadValue, FailureOf<Dimension>(Text("{w: 1}"))},
  };
  // The constructors already ran while the table was filled; a got of 0 means that a value was
  // accepted.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].got, cases[i].code) << "case " << i;
  }
}

TEST(GeometryValues, RoundingAndEqualityFollowTheirRules) {
  Point* p = new Point(9.5, -9.5);
  // The results match adding a half and cutting off the fraction: -9.5 becomes -9, and below -2.7
  // + 0.5 = -2.2 becomes -2.
  EXPECT_EQ(Entries(*p), (std::vector<int32_t>{10, -9}));
  Point* q = new Point(-2.7, 2.5);
  EXPECT_EQ(Entries(*q), (std::vector<int32_t>{-2, 3}));
  // A number too large for the type stops at its limit, and one that is not a number becomes 0.
  EXPECT_EQ(Wendlin::roundGeometry(1e300), INT32_MAX);
  EXPECT_EQ(Wendlin::roundGeometry(NAN), 0);
  Bounds* a = new Bounds(1, 2, 3, 4);
  Bounds* b = new Bounds(1, 2, 3, 4);
  EXPECT_TRUE(*a == *b);
  // Equal edges are not enough: the object id is compared as well, and so is the class, as the
  // margins below show.
  b->setObjectID(a->getObjectID() + 1);
  EXPECT_FALSE(*a == *b);
  Margins* m = new Margins(1, 2, 3, 4);
  EXPECT_FALSE(*a == *m);
  for (LiveObject* o : std::initializer_list<LiveObject*>{p, q, a, b, m}) {
    o->release();
  }
}

TEST(GeometryValues, DimensionLimitsAndRaisesEachEntry) {
  Dimension* d = new Dimension(500, 10);
  Dimension* max = new Dimension(400, 400);
  Dimension* min = new Dimension(0, 20);
  // The result tells whether an entry changed: 500 drops to 400 and 10 stays, so a second call has
  // nothing left to do.
  EXPECT_TRUE(d->limitTo(*max));
  EXPECT_FALSE(d->limitTo(*max));
  EXPECT_TRUE(d->raiseTo(*min));
  EXPECT_EQ(Entries(*d), (std::vector<int32_t>{400, 20}));
  // A width of -1 counts as unset.
  Dimension* unset = new Dimension(-1, 5);
  EXPECT_FALSE(unset->hasWidth());
  EXPECT_TRUE(unset->hasHeight());
  for (LiveObject* o : std::initializer_list<LiveObject*>{d, max, min, unset}) {
    o->release();
  }
}

TEST(GeometryValues, ANamedWriteGoesBackIntoTheOwnersMember) {
  // The event list is shared between tests, so earlier entries have to go first.
  Events().clear();
  TestElement* e = Add(nullptr, "Button", Wendlin::kButtonElementID, "e", Wendlin::kKindBoundsObject);
  GiveWidgets(e);
  Bounds* b = new Bounds(0, 0, 100, 50);
  Variant v;
  v.setLiveObject(b);
  ASSERT_EQ(e->put(MemberID("bnds"), v, nullptr), 0);
  // From here on, a named write to b is also put into the "bnds" member of e.
  b->setAutostore(e, MemberID("bnds"));
  Events().clear();
  // Storing the very value again changes nothing; a copy with a new id does.
  EXPECT_EQ(b->put(kWidth, Variant(300.0), nullptr), 0);
  EXPECT_TRUE(Events().empty());
  Bounds* copy = new Bounds(v);
  // v still refers to b, so the copy starts as 0,0,300,50. The new id makes it unequal to the
  // stored value, and the write below reaches the widget.
  copy->setObjectID(b->getObjectID() + 1);
  copy->setAutostore(e, MemberID("bnds"));
  EXPECT_EQ(copy->put(kHeight, Variant(70.0), nullptr), 0);
  EXPECT_EQ(Events(), (std::vector<std::string>{"push bnds 0,0,300,70 e"}));
  // An indexed write stores only.
  Events().clear();
  EXPECT_EQ(copy->putByIndex(0, Variant(5.0)), 0);
  // Four entries end at index 3.
  EXPECT_EQ(copy->putByIndex(4, Variant(5.0)), NbCore::kErrRange);
  EXPECT_TRUE(Events().empty());
  v.doErase();
  e->release();
  // The copy must forget its owner when the element goes, or the next named write would go to a
  // destroyed object.
  EXPECT_EQ(copy->getAutostoreOwner(), nullptr);
  EXPECT_EQ(copy->put(kTop, Variant(1.0), nullptr), 0);
  copy->release();
  b->release();
}
