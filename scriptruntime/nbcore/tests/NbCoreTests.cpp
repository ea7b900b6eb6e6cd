// The script library's values, text, errors and live-object base.
#include <gtest/gtest.h>

#include <memory>

#include <map>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <stdlib.h>

#include <filesystem>

#include "scriptruntime/nbcore/Containers.h"
#include "scriptruntime/nbcore/FileSpec.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "scriptruntime/nbcore/RegExp.h"
#include "scriptruntime/nbcore/String.h"
#include "scriptruntime/nbcore/Variant.h"

using namespace NbCore;

// The two units follow from U+1F600: 0x1F600 - 0x10000 is 0xF600, whose upper ten bits (0x3D)
// added to 0xD800 give 0xD83D and whose lower ten (0x200) added to 0xDC00 give 0xDE00. With one
// unit each for a, é, € and z the length is 6, so length() counts units and not characters.
TEST(NbString, Utf8RoundTripKeepsCharactersBeyondTheBmpAsPairs) {
  const std::string bytes = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"; // a é € 😀 z
  const String s = Encoder::get("utf-8")->decode(bytes);
  ASSERT_EQ(s.length(), 6u);
  EXPECT_EQ(s[3], 0xD83D);
  EXPECT_EQ(s[4], 0xDE00);
  EXPECT_EQ(s.encode(), bytes);
  // The narrow argument is read as UTF-8, not as one unit per byte; otherwise the ten bytes could
  // not equal the six units.
  EXPECT_EQ(s.cmp(bytes.c_str()), 0);
  EXPECT_NE(s.cmp("a"), 0);
}

TEST(NbString, InvalidBytesAndLoneSurrogatesBecomeReplacementCharacters) {
  // 0xFF can start no UTF-8 sequence, and 0xC3 is a lead byte whose second byte is cut off by the
  // end of the text. Each gives one U+FFFD, and the valid x between them survives.
  const String s = Encoder::get("UTF-8")->decode(std::string("\xFFx\xC3", 3));
  EXPECT_EQ(s.units(), (std::u16string{0xFFFD, u'x', 0xFFFD}));
  EXPECT_EQ(String(std::u16string{0xD800}).encode(), "\xEF\xBF\xBD");
  // An unknown encoding name gives null, so a caller has to check before decoding. The names
  // "utf-8" and "UTF-8" are both accepted.
  EXPECT_EQ(Encoder::get("latin-1"), nullptr);
}

TEST(NbString, SplitCutsUpToTheCharacter) {
  String s("alpha/beta/gamma");
  // split returns the text before the separator and shortens the string itself to what follows it;
  // the separator lands in neither. Without a separator the whole text is returned and the string
  // is left empty, which is how a loop over the parts can end.
  EXPECT_EQ(s.split(u'/').encode(), "alpha");
  EXPECT_EQ(s.encode(), "beta/gamma");
  String t("plain");
  EXPECT_EQ(t.split(u'/').encode(), "plain");
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(String("HeLLo \xC3\x89").toLower().encode(), "hello \xC3\xA9");
  // A count past the end is cut to what is there, and a start past the end gives an empty string
  // instead of failing.
  EXPECT_EQ(String("abc").substr(1, 10).encode(), "bc");
  EXPECT_TRUE(String("abc").substr(5).empty());
}

TEST(NbString, ConvertLFMakesEveryLineEndALineFeedInBothModes) {
  // CR LF counts as one ending and a CR without a following LF as one of its own. So "\r\r\n" is a
  // CR and then a pair, giving two line feeds, and "\n\r" also gives two.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"", ""},           {"a\r\nb", "a\nb"},     {"a\rb", "a\nb"},   {"a\nb", "a\nb"},
               {"\r\r\n", "\n\n"}, {"\n\r", "\n\n"},     {"end\r", "end\n"}, {"\r\n\r\n", "\n\n"}};
  for (const auto& c : cases) {
    for (int mode : {0, 3}) {
      String s(c.in);
      EXPECT_EQ(s.convertLF(mode).encode(), c.out) << c.in << " mode " << mode;
      // convertLF rewrites the string it is called on besides returning the result, so a caller
      // that needs the original text must copy it first.
      EXPECT_EQ(s.encode(), c.out) << "in place";
    }
  }
}

TEST(NbString, UcmpIgnoresCaseAsTheCaseTablesIgnoreIt) {
  // The comparison's sign is that of the lowered texts', ASCII or not.
  struct Case {
    const char* a;
    const char* b;
  };
  // Some pairs tell lowering from raising: "Z" against "_" is 0x5A below 0x5F as written, but 0x7A
  // above it once lowered. "[" (0x5B) lies below "a" (0x61), yet would lie above "A" (0x41).
  const Case cases[] = {
      {"item", "ITEM"},   {"Node", "node"},     {"item", "items"}, {"Separator", "node"},
      {"a", "B"},         {"", ""},             {"", "x"},         {"[", "a"},
      {"Z", "_"},         {"INFO", "info"},     {"Ínfo", "ínfo"},  {"ÄPFEL", "äpfel"},
      {"straße", "STRASSE"}, {"Δ", "δ"},        {"I", "i"},        {"Item", "item\xC3\xA9"},
  };
  // Comparisons promise a sign and not a size, so both results are reduced to -1, 0 or 1 before
  // they are compared.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    const String a(c.a), b(c.b);
    EXPECT_EQ(sign(a.ucmp(b)), sign(a.toLower().cmp(b.toLower()))) << c.a << " " << c.b;
    // Swapping the operands catches a comparison that lowers one side only.
    EXPECT_EQ(sign(b.ucmp(a)), sign(b.toLower().cmp(a.toLower()))) << c.b << " " << c.a;
  }
  EXPECT_EQ(String("ListBox").ucmp(String("listbox")), 0);
  EXPECT_NE(String("item").ucmp(String("node")), 0);
  // nucmp compares the first units only.
  EXPECT_EQ(String("Before item").nucmp(String("before "), 7), 0);
  // A text that ends before the count is reached is unequal, even though its five units all match.
  EXPECT_NE(String("Befor").nucmp(String("before "), 7), 0);
  EXPECT_NE(String("after item").nucmp(String("before "), 7), 0);
}

TEST(NbVariant, ConversionsFollowTheScriptLanguage) {
  struct Case {
    Variant value;
    int32_t integer;
    const char* text;
  };
  // Integers wrap modulo 2^32: 4278190080 - 4294967296 is -16777216, the signed reading of
  // 0xFF000000, and 1e21 is reduced the same way. Fractions are cut toward zero, so -5.7 gives -5.
  // Text is read as a number with outer blanks ignored and 0x understood; what is no number gives
  // 0.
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
  // Indexing a non-const array at its length makes the new element. Writing to index 4 while the
  // length is 2 therefore stretches the array to 5 and leaves 2 and 3 undefined.
  a[a.length()].setInteger(int32_t{1});
  a[a.length()].setString("two");
  a[4].setBool(true);
  EXPECT_EQ(a.length(), 5u);
  EXPECT_TRUE(a[2].isUndefined());
  // The const index reads past the end without lengthening the array, which the unchanged length
  // on the next line confirms. The non-const index could grow it here.
  EXPECT_TRUE(std::as_const(a)[99].isUndefined());
  EXPECT_EQ(a.length(), 5u);
  Variant v;
  v.setArray(a);
  // This write comes after setArray, so the variant must still give 1 for the first element.
  // Sharing the storage without separating it on a write would show 7.
  a[0].setInteger(int32_t{7});
  Array back;
  ASSERT_TRUE(v.getArray(back));
  EXPECT_EQ(back[0].getInteger(), 1);
  // Undefined elements join as empty text, hence the three commas in a row, although an undefined
  // value on its own converts to "undefined".
  EXPECT_EQ(v.toString().encode(), "1,two,,,true");
  EXPECT_FALSE(Variant(1.0).getArray(back));
}

namespace {

// The row with the null name ends the table; the manager is given no count. The "==" row can be
// looked up but is left out of enumeration.
const LivePropertyInfo kProbeTable[] = {
    {"value", MemberID("valu"), 0x10062, "Number"},
    {"fixed", MemberID("fixd"), 0x10061, "Number"},
    {"==", 0x1ff10112, 0x100e5, "Boolean,other:Probe"},
    {nullptr, 0, 0, nullptr},
};

class Probe : public LiveObject {
public:
  // fProperties is set in the body because fManager is a member and does not exist yet while the
  // base is being built.
  Probe() : LiveObject("Probe", true), fManager(kProbeTable) { fProperties = &fManager; }

private:
  LivePropertyManager fManager;
};

} // namespace

TEST(NbLiveObject, OnlyTheRegisteredPrototypeOfAClassIsAFactory) {
  Probe* first = new Probe;
  Probe* second = new Probe;
  // Carrying a class name and a prototype's flag is not enough: isFactory depends on what is
  // registered under the name at that moment, so it changes for an object nobody has touched.
  EXPECT_FALSE(first->isFactory());
  LiveObject::addFactory(first, 0x10000);
  EXPECT_TRUE(first->isFactory());
  // A later prototype of the name takes its place.
  LiveObject::addFactory(second, 0x10000);
  EXPECT_FALSE(first->isFactory());
  EXPECT_TRUE(second->isFactory());
  EXPECT_EQ(LiveObject::getFactory(String("Probe")), second);
  LiveObject::removeFactory(String("Probe"));
  EXPECT_FALSE(second->isFactory());
  // The test keeps the references it got from new, so first could still be asked after second had
  // replaced it, and both after the removal.
  first->release();
  second->release();
}

TEST(NbLiveObject, BaseKeepsDynamicPropertiesAndRefusesReadOnlyWrites) {
  // The count taken here is the baseline for the last line of the test: the object must be gone
  // when its final reference is, or the counts differ.
  const std::size_t before = Heap::liveBlocks();
  Probe* p = new Probe;
  EXPECT_EQ(Heap::liveBlocks(), before + 1);
  uint32_t id = 0;
  int32_t kind = 0;
  ASSERT_EQ(p->getIDForName("fixed", id, kind, 0x10000), 0);
  EXPECT_EQ(kind, kReadOnly);
  EXPECT_EQ(p->put(id, Variant(1.0), nullptr), kErrReadOnly);
  // A refused write also leaves the id of the member on the object, so the caller can tell which
  // one failed.
  EXPECT_EQ(p->lastErrorID(), MemberID("fixd"));

  // A name outside the table gets an id made for this object. The value is then stored and read
  // under that id by the same put and get as a table member.
  ASSERT_EQ(p->createIDForName("mine", id), 0);
  EXPECT_EQ(p->put(id, Variant(String("x")), nullptr), 0);
  Variant out;
  EXPECT_EQ(p->get(id, out, nullptr), 0);
  EXPECT_EQ(out.toString().encode(), "x");
  // A stored value is not a method.
  EXPECT_NE(p->call(id, Array(), out, nullptr), 0);

  std::vector<String> names;
  p->enumerate(names);
  // The table's rows "value" and "fixed" come first and the object's own "mine" follows, which
  // puts it at index 2.
  ASSERT_EQ(names.size(), 3u); // "==" stays out
  EXPECT_EQ(names[2].encode(), "mine");

  Variant holder;
  holder.setLiveObject(p);
  // The variant takes a reference of its own. After the release below, it holds the last one, and
  // doErase destroys the object; p must not be used from then on.
  EXPECT_EQ(p->refCount(), 2);
  p->release();
  holder.doErase();
  EXPECT_EQ(Heap::liveBlocks(), before);
}

TEST(NbRegExp, CaptureGivesTheFirstGroup) {
  RegExp re("#include\\s+\"([^\"]+)\"", 0);
  ASSERT_TRUE(re.isValid());
  RegExp::Capture c;
  ASSERT_TRUE(re.match("  #include \"a.jsx\"", 0, &c));
  // In the searched text two blanks, the eight characters of #include, a blank and the quote fill
  // offsets 0 to 11. The group starts at 12 and, with five characters, ends before 17: the end is
  // exclusive, and the quotes are not part of it.
  EXPECT_EQ(c.start, 12);
  EXPECT_EQ(c.end, 17);
  EXPECT_FALSE(re.match("nothing", 0, &c));
  EXPECT_FALSE(RegExp("(", 0).isValid());
}

// Broadcasts, autostore, components, arrays and literals ---------------------------------

namespace {

struct Recorder : NbCore::Listener {
  // The senders are kept as bare addresses. After a deletion message the address is dangling and
  // may be compared but not followed.
  std::vector<std::pair<uint32_t, NbCore::Broadcaster*>> seen;
  bool dropOnNotify = false;
  bool notify(const NbCore::Message& m) override {
    seen.emplace_back(m.id, m.sender);
    if (dropOnNotify) {
      // Leaving from inside notify changes the sender's listeners while it is still sending, so
      // the broadcast has to tolerate that.
      stopListening(m.sender);
    }
    return true;
  }
};

/// A component that serves 'valu' on behalf of its owner, keeping one value
/// per owner.
struct PerOwnerComponent : LiveComponent {
  inline static const LivePropertyInfo kRows[] = {{"value", MemberID("valu"), 0x00FF0042, "number"},
                                                  {nullptr, 0, 0, nullptr}};
  LivePropertyManager manager{kRows};
  // The owners are plain addresses and hold nothing alive, but a stored live object is held by its
  // variant. An entry stays until it is erased here, even after its owner has gone.
  std::map<LiveObject*, Variant> values;
  PerOwnerComponent() : LiveComponent("Values") { fProperties = &manager; }
  int32_t get(LiveObject* owner, uint32_t, Variant& result, Error*) override {
    // Indexing the map gives an owner without a value an undefined entry, so a first read succeeds
    // with undefined. The id is ignored because the table has one member.
    result = values[owner];
    return 0;
  }
  int32_t put(LiveObject* owner, uint32_t, const Variant& value, Error*) override {
    values[owner] = value;
    return 0;
  }
};

} // namespace

TEST(NbLiveObject, AManagerFindsTheFirstRowOfANameOrIdAmongRowsInAnyOrder) {
  LivePropertyManager m(nullptr);
  struct Row {
    const char* name;
    uint32_t id;
    uint32_t flags;
  };
  // Names and ids out of order; "b" and id 'dddd' come twice.
  const Row rows[] = {{"m", MemberID("zzzz"), 0x41}, {"b", MemberID("dddd"), 0x42}, {"a", MemberID("aaaa"), 0x41},
                      {"b", MemberID("eeee"), 0x44}, {"z", MemberID("dddd"), 0x44}, {"", MemberID("bbbb"), 0x42}};
  EXPECT_EQ(m.findByName(String("m")), nullptr);
  EXPECT_EQ(m.findByID(MemberID("zzzz")), nullptr);
  for (const Row& r : rows) {
    m.registerProperty(r.name, r.id, r.flags, nullptr);
  }
  struct Case {
    const char* name;
    uint32_t flags; // 0: none
  };
  // "b" answers with its first row, 0x42, not the later 0x44. The empty name is a name like
  // others, while "B" and "bb" check that case and length count.
  for (const Case& c : {Case{"m", 0x41}, Case{"b", 0x42}, Case{"a", 0x41}, Case{"z", 0x44}, Case{"", 0x42},
                        Case{"B", 0}, Case{"bb", 0}, Case{"0", 0}}) {
    const LivePropertyInfo* row = m.findByName(String(c.name));
    EXPECT_EQ(row ? row->flags : 0, c.flags) << c.name;
  }
  for (const Row& r : rows) {
    const LivePropertyInfo* row = m.findByID(r.id);
    ASSERT_NE(row, nullptr);
    // Both "b" and "z" were registered under 'dddd', and the id finds the earlier one. So the row
    // of "z", with 0x44, can be reached by name but not by id, and the second "b" by its id 'eeee'
    // but not by name.
    EXPECT_EQ(row->flags, r.id == MemberID("dddd") ? 0x42u : r.flags) << r.name;
  }
  EXPECT_EQ(m.findByID(MemberID("cccc")), nullptr);
  EXPECT_EQ(m.findByID(0), nullptr);
  EXPECT_EQ(m.findByID(0xFFFFFFFF), nullptr);
}

TEST(NbLiveObject, ManagersOverAConstantTableShareItsRowsAndKeepTheirOwnApart) {
  // The rows are static because managers over a constant table point into it instead of copying
  // it, so it has to outlive them.
  static const LivePropertyInfo kRows[] = {{"first", MemberID("frst"), 0x42, "number"},
                                           {"second", MemberID("scnd"), 0x42, "string"},
                                           {nullptr, 0, 0, nullptr}};
  LivePropertyManager a(kRows, LivePropertyManager::ConstantTable{});
  LivePropertyManager b(kRows, LivePropertyManager::ConstantTable{});
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(&a.row(0), &b.row(0)); // one copy of the rows
  EXPECT_EQ(a.findByName(String("second"))->id, MemberID("scnd"));

  // A row of its own leaves the other managers as they were.
  a.registerProperty("third", MemberID("thrd"), 0x42, "any");
  EXPECT_EQ(a.size(), 3u);
  EXPECT_EQ(&a.row(0), &b.row(0)); // the table's rows are not copied for it
  EXPECT_STREQ(a.row(2).name, "third");
  EXPECT_EQ(a.rowName(2), String("third"));
  // A name of the table added again: the table's row still answers.
  a.registerProperty("first", MemberID("frs2"), 0x41, "any");
  EXPECT_EQ(a.findByName(String("first"))->id, MemberID("frst"));
  // Own rows are numbered after the table's two: "third" is row 2 and this one is row 3. Although
  // the name "first" leads to the table's row, the added row is still found by its own id.
  EXPECT_EQ(a.findByID(MemberID("frs2")), &a.row(3));
  ASSERT_NE(a.findNameByID(MemberID("thrd")), nullptr);
  EXPECT_EQ(*a.findNameByID(MemberID("thrd")), String("third"));
  EXPECT_EQ(*a.findNameByID(MemberID("scnd")), String("second"));
  EXPECT_EQ(a.findNameByID(MemberID("none")), nullptr);
  EXPECT_EQ(b.size(), 2u);
  EXPECT_EQ(b.findByName(String("third")), nullptr);
  LivePropertyManager c(kRows, LivePropertyManager::ConstantTable{});
  EXPECT_EQ(c.size(), 2u);
  EXPECT_EQ(&c.row(0), &b.row(0));

  // A copy shares too, and a row added to it stays its own.
  LivePropertyManager d = b;
  d.registerProperty("fourth", MemberID("frth"), 0x42, "any");
  EXPECT_EQ(b.size(), 2u);
  EXPECT_EQ(d.findByName(String("fourth"))->id, MemberID("frth"));
  EXPECT_EQ(d.findByName(String("first"))->id, MemberID("frst"));
  // By id the same.
  EXPECT_NE(a.findByID(MemberID("thrd")), nullptr);
  EXPECT_EQ(b.findByID(MemberID("thrd")), nullptr);
  EXPECT_EQ(b.findByID(MemberID("frth")), nullptr);
  EXPECT_EQ(d.findByID(MemberID("frth")), &d.row(2));
  EXPECT_EQ(d.findByID(MemberID("scnd")), &d.row(1));
}

TEST(NbLiveObject, BroadcastsInvalidationOnceAndDestructionToItsListeners) {
  Recorder r;
  LiveObject* o = new LiveObject("Thing", true);
  r.listenTo(o);
  r.listenTo(o); // twice is once
  o->invalidate();
  o->invalidate();
  // Listening takes no reference, so this release is the last one and sends the deletion message.
  // The second invalidate sent nothing, which leaves two messages in all.
  o->release();
  ASSERT_EQ(r.seen.size(), 2u);
  EXPECT_EQ(r.seen[0].first, kMsgInvalidated);
  EXPECT_EQ(r.seen[1].first, kMsgDeleted);
  EXPECT_FALSE(r.isListeningTo(r.seen[1].second)); // the gone sender left the listener
}

TEST(NbLiveObject, AListenerThatStopsOrIsDestroyedIsNotCalledAgain) {
  LiveObject* o = new LiveObject("Thing", true);
  Recorder first;
  first.dropOnNotify = true;
  first.listenTo(o);
  {
    Recorder gone;
    gone.listenTo(o);
  }
  o->invalidate();
  // The inner recorder left when its scope ended, and the first one during the broadcast. The
  // deletion message then finds no listener, so first has seen one message and not two.
  EXPECT_EQ(o->listenerCount(), 0u);
  o->release();
  EXPECT_EQ(first.seen.size(), 1u);
}

TEST(NbLiveObject, ListeningIsTheSameSeenFromEitherSideWhicheverHoldsMore) {
  // One listener to many senders (a list and its rows), and many
  // listeners to one sender.
  Recorder list;
  std::vector<LiveObject*> rows;
  for (int i = 0; i < 5; ++i) {
    rows.push_back(new LiveObject("Row", true));
    list.listenTo(rows.back());
  }
  std::vector<std::unique_ptr<Recorder>> others(5);
  for (auto& other : others) {
    other = std::make_unique<Recorder>();
    other->listenTo(rows[0]);
  }
  list.listenTo(rows[0]); // twice is once, from either side
  // The list and the five others make six; the repeated listenTo adds nothing.
  EXPECT_EQ(rows[0]->listenerCount(), 6u);
  for (LiveObject* row : rows) {
    EXPECT_TRUE(list.isListeningTo(row));
  }
  list.stopListening(rows[2]);
  EXPECT_FALSE(list.isListeningTo(rows[2]));
  EXPECT_EQ(rows[2]->listenerCount(), 0u);
  others[3]->stopListening(rows[0]);
  EXPECT_FALSE(others[3]->isListeningTo(rows[0]));
  EXPECT_TRUE(others[4]->isListeningTo(rows[0]));
  EXPECT_FALSE(others[4]->isListeningTo(rows[1]));
  EXPECT_FALSE(list.isListeningTo(nullptr));
  rows[0]->invalidate();
  EXPECT_EQ(list.seen.size(), 1u);
  EXPECT_TRUE(others[3]->seen.empty());
  EXPECT_EQ(others[4]->seen.size(), 1u);
  const LiveObject* gone = rows[0];
  for (LiveObject* row : rows) {
    row->release();
  }
  EXPECT_FALSE(list.isListeningTo(gone)); // asked without reading the gone sender
}

TEST(NbLiveObject, AutostoreWritesTheValueBackUntilTheOwnerGoes) {
  auto* group = new PerOwnerComponent;
  LiveObject* owner = new LiveObject("Owner", true);
  owner->addComponent(group);
  // addComponent took its own reference, so the owner now keeps the component alive. The bare
  // pointer stays good until the owner is released.
  group->release();
  LiveObject* value = new LiveObject("Value", true);
  value->setAutostore(owner, MemberID("valu"));
  // Invoking the autostore puts the value into the owner under the bound id, where the get below
  // finds the same object.
  EXPECT_EQ(value->invokeAutostore(nullptr), 0);
  Variant read;
  ASSERT_EQ(owner->get(MemberID("valu"), read, nullptr), 0);
  EXPECT_EQ(read.getLiveObject(), value);
  read.doErase();
  group->values.clear(); // the owner's store let go of the value

  owner->release(); // the binding goes with the owner
  EXPECT_EQ(value->getAutostoreOwner(), nullptr);
  EXPECT_EQ(value->invokeAutostore(nullptr), 0);
  value->release();
}

namespace {

/// A component with a member table of its own rows.
struct MemberTable : LiveComponent {
  LivePropertyManager manager{nullptr};
  MemberTable() : LiveComponent("Members") { fProperties = &manager; }
  void add(uint32_t id, uint32_t flags) {
    // The string has to be in its final place before its c_str is handed to the row. A deque
    // leaves its elements where they are when it grows at the end; a vector would move them and
    // leave earlier rows with dangling names.
    names.push_back("m" + std::to_string(id));
    manager.registerProperty(names.back().c_str(), id, flags, nullptr);
  }
  std::deque<std::string> names; // the rows point at their names
};

} // namespace

TEST(NbLiveObject, EnumeratedIdsComeOnceEachWhereTheyFirstCame) {
  constexpr uint32_t kMethodId = 900000;
  for (uint32_t count : {3u, 40u, 700u}) {
    SCOPED_TRACE(count);
    auto* first = new MemberTable;
    auto* second = new MemberTable;
    for (uint32_t id = 1; id <= count; ++id) {
      first->add(id, 0x42);
    }
    // Half of its rows the first table has already; 0 and a method are its own.
    for (uint32_t id = count / 2; id <= count + count / 2; ++id) {
      second->add(id, 0x42);
    }
    second->add(0, 0x42);
    second->add(kMethodId, 0x44);
    LiveObject* owner = new LiveObject("Owner", true);
    owner->addComponent(first);
    owner->addComponent(second);
    first->release();
    second->release();
    // For a count of 3 the first table has 1 to 3 and the second 1 to 4, then 0 and the method.
    // Starting from a list that holds 2, the result is 2, 1, 3, 4, 0, with 900000 at the end when
    // methods are wanted. Id 0 is an ordinary id here, not a mark for none.
    std::vector<uint32_t> expected{2}; // given before: not added again
    for (uint32_t id = 1; id <= count + count / 2; ++id) {
      if (id != 2) {
        expected.push_back(id);
      }
    }
    expected.push_back(0);
    for (const bool methods : {false, true}) {
      std::vector<uint32_t> ids{2};
      // The list is added to and not cleared. The filter value leaves out the method row and keeps
      // the property rows.
      owner->enumerateIDs(ids, methods ? 0 : 0x01000000);
      std::vector<uint32_t> wanted = expected;
      if (methods) {
        wanted.push_back(kMethodId);
      }
      EXPECT_EQ(ids, wanted);
    }
    owner->release();
  }
}

TEST(NbLiveObject, ComponentsServeTheirMembersOnBehalfOfEachOwner) {
  auto* group = new PerOwnerComponent;
  LiveObject* a = new LiveObject("A", true);
  LiveObject* b = new LiveObject("B", true);
  a->addComponent(group);
  b->addComponent(group);
  group->release();
  uint32_t id = 0;
  int32_t kind = 0;
  ASSERT_EQ(a->getIDForName("value", id, kind, 0), 0);
  EXPECT_EQ(id, MemberID("valu"));
  EXPECT_EQ(kind, kReadWrite);
  EXPECT_EQ(a->lookupComponent(id), group);
  // Both owners share one component, so the owner passed along with the call is what keeps 1 and 2
  // apart.
  a->put(id, Variant(1.0), nullptr);
  b->put(id, Variant(2.0), nullptr);
  Variant va, vb;
  a->get(id, va, nullptr);
  b->get(id, vb, nullptr);
  EXPECT_EQ(va.doGetDouble(), 1.0);
  EXPECT_EQ(vb.doGetDouble(), 2.0);
  std::vector<String> names;
  a->enumerate(names);
  EXPECT_EQ(names, std::vector<String>{String("value")});
  a->release();
  b->release();
}

TEST(NbError, DefinedTextsTakeTheArgumentAndCanBeTakenBack) {
  Error::defineError(515, "Cannot set %1 property for this element type");
  Error e;
  const Variant arg(String("bounds"));
  e.push(515, &arg);
  EXPECT_EQ(e.getCode(), 515);
  EXPECT_EQ(e.getMessage().encode(), "Cannot set bounds property for this element type");
  EXPECT_EQ(e.getArgument().getString().encode(), "bounds");
  // Defined texts are shared by all Error objects, so the test takes its own back; the message is
  // read before that.
  Error::undefineError(515);
  EXPECT_TRUE(Error::textOfCode(515).empty());
  Error plain;
  plain.push(kErrBadArgument, nullptr);
  EXPECT_EQ(plain.getMessage().encode(), "Bad argument");
}

TEST(NbSimpleArray, CopiesShareUntilOneIsWritten) {
  SimpleArray<int32_t> a;
  a.append(1);
  a.append(2);
  SimpleArray<int32_t> b = a;
  EXPECT_TRUE(b.sharesStorageWith(a));
  // The first write gives b storage of its own; a keeps its two elements and its 1.
  b.append(3);
  b.set(0, 9);
  EXPECT_FALSE(b.sharesStorageWith(a));
  EXPECT_EQ(a.size(), 2);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(b.size(), 3);
  EXPECT_EQ(b[0], 9);
  EXPECT_EQ(b.indexOf(3), 2);
  EXPECT_EQ(b.indexOf(7), -1);
  b.insertAt(0, 5);
  // Index -1 appends. From 9, 2, 3 the two inserts make 5, 9, 2, 3, 6. remove looks for a value,
  // not an index, and reports whether it found one.
  b.insertAt(-1, 6);
  EXPECT_EQ(b[0], 5);
  EXPECT_EQ(b[b.size() - 1], 6);
  EXPECT_TRUE(b.remove(9));
  EXPECT_FALSE(b.remove(9));
}

TEST(NbLiveArray, LengthIsAMemberAndIndexedWritesAppendAtTheEnd) {
  LiveArray* a = new LiveArray("Collection", MemberID("lnth"), true);
  EXPECT_EQ(a->getAs(kCollectionID), a);
  EXPECT_EQ(a->putByIndex(0, Variant(1.0)), 0);
  EXPECT_EQ(a->putByIndex(1, Variant(2.0)), 0);
  // The length is 2, so index 2 would append, but 5 would leave a gap and is refused, unlike in
  // Array.
  EXPECT_EQ(a->putByIndex(5, Variant(3.0)), kErrRange);
  uint32_t id = 0;
  int32_t kind = 0;
  ASSERT_EQ(a->getIDForName("length", id, kind, 0), 0);
  EXPECT_EQ(id, MemberID("lnth"));
  Variant n;
  a->get(id, n, nullptr);
  EXPECT_EQ(n.getInteger(), 2);
  EXPECT_EQ(a->putLength(1), 0);
  Variant v;
  EXPECT_EQ(a->getByIndex(1, v), kErrRange);
  // An absurd length must come back as a range error before any attempt to make that many
  // elements.
  EXPECT_EQ(a->putLength(0xFFFFFFFFu), kErrRange);
  a->release();
}

TEST(NbLiterals, ObjectAndArrayTextsParseAndFailuresSayWhere) {
  LiveObject* o = new LiveObject(String(), true);
  ASSERT_EQ(o->parse("{x: 10, 'y': -2.5e1, name: \"a\\u0041\", on: true, list: [1, [2]], sub: {z: 0x1F}}", 0), 0);
  // Gives an undefined value when the name is missing, so a failed lookup shows up in the
  // expectation that uses it.
  auto member = [&](LiveObject* obj, const char* name) {
    uint32_t id = 0;
    int32_t kind = 0;
    Variant v;
    if (obj->getIDForName(name, id, kind, 0) == 0) {
      obj->get(id, v, nullptr);
    }
    return v;
  };
  EXPECT_EQ(member(o, "x").doGetDouble(), 10);
  EXPECT_EQ(member(o, "y").doGetDouble(), -25);
  EXPECT_EQ(member(o, "name").getString().encode(), "aA");
  EXPECT_TRUE(member(o, "on").getBool());
  Array list;
  ASSERT_TRUE(member(o, "list").getArray(list));
  EXPECT_EQ(list.length(), 2u);
  ASSERT_NE(member(o, "sub").getLiveObject(), nullptr);
  EXPECT_EQ(member(member(o, "sub").getLiveObject(), "z").doGetDouble(), 31);
  o->release();

  Array a;
  EXPECT_EQ(a.parse(" [10, 20 ,30] ", 0), 0);
  EXPECT_EQ(a.length(), 3u);
  int32_t line = -1, offset = -1;
  EXPECT_EQ(a.parse("[1,\n 2 3]", 0, &line, &offset), kErrSyntax);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(offset, 7);
  EXPECT_EQ(a.length(), 3u); // a failed parse leaves the array

  // Nesting this deep has to end in a syntax error and not in an exhausted stack.
  const std::string deep(100000, '[');
  EXPECT_EQ(a.parse(deep.c_str(), 0), kErrSyntax);
  LiveObject* bad = new LiveObject(String(), true);
  for (const char* text : {"", "{", "{x}", "{x:}", "{x:1,}", "{x:'a}", "{x:1} y", "{1e:2}", "[1] [2]"}) {
    EXPECT_EQ(bad->parse(text, 0), kErrSyntax) << text;
  }
  bad->release();
}

TEST(NbFile, WritesAppendAtTheEndAndBinaryReadsKeepEveryByte) {
  std::string folder = std::filesystem::temp_directory_path().string() + "/nbfile-XXXXXX";
  // mkdtemp writes the final name over the six X in place, so it needs the string's own writable
  // buffer, and folder holds the real path afterwards.
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const FileSpec spec(String((folder + "/log.txt").c_str()), false);
  {
    File file(spec);
    EXPECT_EQ(file.open("e", 0, 0), kErrIO); // "e" wants an existing file
    ASSERT_EQ(file.open("w", 0, 0), 0);
    EXPECT_EQ(file.write(String("one\n")), 0);
  }
  {
    File file(spec);
    ASSERT_EQ(file.open("e", 0, 0), 0);
    // Origin 2 is the end of the file. Without this seek the write would start at the beginning
    // and overwrite "one".
    ASSERT_EQ(file.seek(0, 2), 0);
    EXPECT_EQ(file.write(String("two \xC3\xA9\n")), 0);
    // Four bytes were there and seven are added, since é takes two in UTF-8.
    EXPECT_EQ(file.length(), 11);
    ASSERT_EQ(file.seek(0, 0), 0);
    String bytes;
    ASSERT_EQ(file.readBinary(6, bytes), 0);
    EXPECT_EQ(bytes.units(), (std::u16string{u'o', u'n', u'e', u'\n', u't', u'w'}));
    // A count of -1 reads from the current position, here 6, to the end. Each byte becomes one
    // unit, so é stays as 0xC3 and 0xA9 and is not decoded.
    ASSERT_EQ(file.readBinary(-1, bytes), 0);
    EXPECT_EQ(bytes.units(), (std::u16string{u'o', u' ', 0xC3, 0xA9, u'\n'}));
  }
  EXPECT_EQ(File(FileSpec(String(folder.c_str()), false)).open("w", 0, 0), kErrIO); // a folder
  EXPECT_EQ(FileSpec(String(folder.c_str()), false).remove(), kErrIO);
  EXPECT_EQ(spec.remove(), 0);
  EXPECT_EQ(spec.getAttributes(), 0u);
  std::filesystem::remove_all(folder);
}
