// The script library's values, text, errors and live-object base.
#include <gtest/gtest.h>

#include <utility>

#include "scripting/nbcore/LiveObject.h"
#include "scripting/nbcore/RegExp.h"
#include "scripting/nbcore/String.h"
#include "scripting/nbcore/Variant.h"

using namespace NbCore;

// Checks the library's text, values, live objects and regular expressions through their public
// calls. The text tests go from bytes to UTF-16 units and back, the value tests compare
// conversions with fixed results, and the object test follows one Probe from creation to its last
// release, using the heap's block count to show that nothing is left.
TEST(NbString, Utf8RoundTripKeepsCharactersBeyondTheBmpAsPairs) {
  const std::string bytes = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"; // a é € 😀 z
  const String s = Encoder::get("utf-8")->decode(bytes);
  // One unit each for a, é, € and z, and two for the character beyond U+FFFF: 4 + 2 = 6.
  ASSERT_EQ(s.length(), 6u);
  EXPECT_EQ(s[3], 0xD83D);
  EXPECT_EQ(s[4], 0xDE00);
  EXPECT_EQ(s.encode(), bytes);
  EXPECT_EQ(s.cmp(bytes.c_str()), 0);
  EXPECT_NE(s.cmp("a"), 0);
}

TEST(NbString, InvalidBytesAndLoneSurrogatesBecomeReplacementCharacters) {
  // 0xFF cannot start a sequence and the final 0xC3 lacks its second byte, so each becomes one
  // U+FFFD while the x between them survives.
  const String s = Encoder::get("UTF-8")->decode(std::string("\xFFx\xC3", 3));
  EXPECT_EQ(s.units(), (std::u16string{0xFFFD, u'x', 0xFFFD}));
  EXPECT_EQ(String(std::u16string{0xD800}).encode(), "\xEF\xBF\xBD");
  EXPECT_EQ(Encoder::get("latin-1"), nullptr);
}

TEST(NbString, SplitCutsUpToTheCharacter) {
  String s("alpha/beta/gamma");
  EXPECT_EQ(s.split(u'/').encode(), "alpha");
  EXPECT_EQ(s.encode(), "beta/gamma");
  String t("plain");
  EXPECT_EQ(t.split(u'/').encode(), "plain");
  // Without the separator, split hands out the whole text and leaves the source empty, so a loop
  // that splits until empty ends.
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(String("HeLLo \xC3\x89").toLower().encode(), "hello \xC3\xA9");
  EXPECT_EQ(String("abc").substr(1, 10).encode(), "bc");
  EXPECT_TRUE(String("abc").substr(5).empty());
}

TEST(NbVariant, ConversionsFollowTheScriptLanguage) {
  struct Case {
    Variant value;
    int32_t integer;
    const char* text;
  };
  // Integers wrap modulo 2^32 as in the script language: 4278190080 is 0xFF000000, which reads as
  // -16777216 when signed. Fractions are cut towards zero, so -5.7 gives -5.
  const Case cases[] = {
      {Variant(4278190080.0), static_cast<int32_t>(0xFF000000u), "4278190080"},
      {Variant(-5.7), -5, "-5.7"},
      {Variant(0.1), 0, "0.1"},
      {Variant(1e21), -559939584, "1e+21"},
      {Variant(String(" 12 ")), 12, " 12 "},
      {Variant(String("0x1F")), 31, "0x1F"},
      {Variant(String("abc")), 0, "abc"},
      {Variant(true), 1, "true"},
      {Variant(), 0, "undefined"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.getInteger(), c.integer) << c.text;
    EXPECT_EQ(c.value.toString().encode(), c.text);
  }
}

TEST(NbVariant, ArraysAppendAtTheirLengthAndCopyAsValues) {
  Array a;
  a[a.length()].setInteger(int32_t{1});
  a[a.length()].setString("two");
  // Writing index 4 of a two-entry array extends it to five, with entries 2 and 3 undefined.
  a[4].setBool(true);
  EXPECT_EQ(a.length(), 5u);
  EXPECT_TRUE(a[2].isUndefined());
  // The const operator reads past the end without growing the array, which the unchanged length
  // confirms.
  EXPECT_TRUE(std::as_const(a)[99].isUndefined());
  EXPECT_EQ(a.length(), 5u);
  Variant v;
  v.setArray(a);
  // The value must keep its own entries: this later write may not show in what getArray returns.
  a[0].setInteger(int32_t{7});
  Array back;
  ASSERT_TRUE(v.getArray(back));
  EXPECT_EQ(back[0].getInteger(), 1);
  EXPECT_EQ(v.toString().encode(), "1,two,,,true");
  EXPECT_FALSE(Variant(1.0).getArray(back));
}

namespace {

// The low three flag bits give the kind: 0x62 ends in 2 (read-write), 0x61 in 1 (read-only) and
// 0xe5 in 5 (method). 0xe5 also has bit 0x80, which hides the row from enumeration.
const LivePropertyInfo kProbeTable[] = {
    {"value", MemberID("valu"), 0x10062, "Number"},
    {"fixed", MemberID("fixd"), 0x10061, "Number"},
    {"==", 0x1ff10112, 0x100e5, "Boolean,other:Probe"},
    {nullptr, 0, 0, nullptr},
};

class Probe : public LiveObject {
public:
  Probe() : LiveObject("Probe", true), fManager(kProbeTable) { fProperties = &fManager; }

private:
  LivePropertyManager fManager;
};

} // namespace

TEST(NbLiveObject, BaseKeepsDynamicPropertiesAndRefusesReadOnlyWrites) {
  const std::size_t before = Heap::liveBlocks();
  Probe* p = new Probe;
  EXPECT_EQ(Heap::liveBlocks(), before + 1);
  uint32_t id = 0;
  int32_t kind = 0;
  ASSERT_EQ(p->getIDForName("fixed", id, kind, 0x10000), 0);
  EXPECT_EQ(kind, kReadOnly);
  EXPECT_EQ(p->put(id, Variant(1.0), nullptr), kErrReadOnly);
  EXPECT_EQ(p->lastErrorID(), MemberID("fixd"));

  ASSERT_EQ(p->createIDForName("mine", id), 0);
  EXPECT_EQ(p->put(id, Variant(String("x")), nullptr), 0);
  Variant out;
  EXPECT_EQ(p->get(id, out, nullptr), 0);
  EXPECT_EQ(out.toString().encode(), "x");
  // A stored value is not a method.
  EXPECT_NE(p->call(id, Array(), out, nullptr), 0);

  std::vector<String> names;
  p->enumerate(names);
  ASSERT_EQ(names.size(), 3u); // "==" stays out
  EXPECT_EQ(names[2].encode(), "mine");

  Variant holder;
  holder.setLiveObject(p);
  EXPECT_EQ(p->refCount(), 2);
  // The maker's reference goes first, so the object lives on in holder until doErase drops the
  // last one.
  p->release();
  holder.doErase();
  EXPECT_EQ(Heap::liveBlocks(), before);
}

TEST(NbRegExp, CaptureGivesTheFirstGroup) {
  RegExp re("#include\\s+\"([^\"]+)\"", 0);
  ASSERT_TRUE(re.isValid());
  RegExp::Capture c;
  ASSERT_TRUE(re.match("  #include \"a.jsx\"", 0, &c));
  // Two spaces, eight characters of #include, a space and the quote put the group at 12; a.jsx has
  // five characters, so it ends at 17, one past its last.
  EXPECT_EQ(c.start, 12);
  EXPECT_EQ(c.end, 17);
  EXPECT_FALSE(re.match("nothing", 0, &c));
  EXPECT_FALSE(RegExp("(", 0).isValid());
}
