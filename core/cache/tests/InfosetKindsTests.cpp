//===- core/cache/tests/InfosetKindsTests.cpp -----------------------===//
//
// Tests of the standard kinds: defaults, member lookup by name, bit
// accessors, custom infosets, the metadata loaded on demand and let go of,
// and the sort name's kept key.
//
//===----------------------------------------------------------------------===//
#include "CacheTestSupport.h"

#include "core/metadata/Metadata.h"

#include <sstream>

#include <boost/variant/get.hpp>

namespace KelvraCore::test {
namespace {

// The fixture adds nothing of its own, so the store and handler that the tests below use are those
// of the shared test support.
class InfosetKindsTest : public CacheTest {};

// Reads the value through a pointer, so a wrong alternative fails the test and gives 0 instead of
// throwing. The check is an EXPECT because an ASSERT cannot stand in a function that returns a
// value.
int64_t Integer(const InfosetValue& value) {
  EXPECT_EQ(value.which(), kValueInteger);
  const int64_t* number = boost::get<int64_t>(&value);
  return number ? *number : 0;
}

// A wrong alternative answers false here, which alone would satisfy an EXPECT_FALSE in a caller;
// the check of which() is what makes such a test fail.
bool Boolean(const InfosetValue& value) {
  EXPECT_EQ(value.which(), kValueBool);
  const bool* flag = boost::get<bool>(&value);
  return flag && *flag;
}

TEST_F(InfosetKindsTest, FreshInfosetsAnswerTheirDefaults) {
  ItemContentInfoset content;
  QuickMetadataInfoset quick;
  EXPECT_EQ(Integer(content.GetPropertyValue(C("pageCount"))), 1);
  EXPECT_EQ(Integer(quick.GetPropertyValue(C("rotation"))), 1);
  EXPECT_EQ(Integer(quick.GetPropertyValue(C("colorMode"))), -1);
  // The rating and the resolution below are set to the same 32 bits. The rating must widen with
  // its sign to -1, the resolution without one to 4294967295, so mixing up the two conversions
  // fails one of the checks.
  quick.SetRating(-1);
  quick.SetXResolution(0xFFFFFFFFu);
  EXPECT_EQ(Integer(quick.GetPropertyValue(C("rating"))), int64_t(-1));
  EXPECT_EQ(Integer(quick.GetPropertyValue(C("xResolution"))), int64_t(0xFFFFFFFFu));
  EXPECT_EQ(content.GetStatus(), kStatusUnknown);
  EXPECT_TRUE(content.GetCookie().IsEmpty());
}

TEST_F(InfosetKindsTest, UnknownNamesAnswerFalse) {
  ImmediateInfoset immediate;
  immediate.SetName(C("b.jpg"));
  // This form of boost::get throws when the value is not a string, so a name answered as a bool
  // ends the test here.
  EXPECT_EQ(S(boost::get<Tarvo::CString>(immediate.GetPropertyValue(C("name")))), "b.jpg");
  // The names cover a wrong letter case, an empty name and members the immediate kind does not
  // answer. All give a false bool, so a caller cannot tell an unknown name from a flag that is
  // off.
  for (const char* name : {"Name", "", "canDelete", "pageCount"})
    EXPECT_FALSE(Boolean(immediate.GetPropertyValue(C(name)))) << name;
}

TEST_F(InfosetKindsTest, DescriptorBitsAnswerByNameAndAccessor) {
  ItemInfoset item;
  // One descriptor bit must answer to one name only: with 0x80000 set the write permission flag is
  // on and the external edit flag stays off. Further down, 0x10 gives the reverse.
  item.AddDescriptors(0x80000);
  EXPECT_TRUE(Boolean(item.GetPropertyValue(C("noWritePermission"))));
  EXPECT_FALSE(Boolean(item.GetPropertyValue(C("isExternalEditInProgress"))));
  // The accessor has to answer exactly 1 and not the masked bit 0x80000, because the comparison is
  // with the number.
  EXPECT_EQ(item.HasNoWritePermission(), 1);
  item.RemoveDescriptors(0x80000);
  item.AddDescriptors(0x10);
  EXPECT_FALSE(Boolean(item.GetPropertyValue(C("noWritePermission"))));
  EXPECT_TRUE(Boolean(item.GetPropertyValue(C("isExternalEditInProgress"))));
  EXPECT_EQ(item.IsExternalEditInProgress(), 1);
  // The item kind does not store "canPublish"; the content kind does.
  item.AddCapabilities(0xFFFFFFFF);
  // Even with all 32 capability bits set the answer is false, so it comes from the kind not
  // knowing the name and not from a bit that is off.
  EXPECT_FALSE(Boolean(item.GetPropertyValue(C("canPublish"))));
  ItemContentInfoset content;
  content.AddCapabilities(0x200000);
  EXPECT_TRUE(Boolean(content.GetPropertyValue(C("canPublish"))));

  ImmediateInfoset immediate;
  immediate.AddDescriptors(kDescContainer | kDescAssortment);
  EXPECT_TRUE(Boolean(immediate.GetPropertyValue(C("isContainer"))));
  EXPECT_TRUE(Boolean(immediate.GetPropertyValue(C("isAssortment"))));
  EXPECT_FALSE(Boolean(immediate.GetPropertyValue(C("isLink"))));
  // The two flags set above make up the whole value, 0x4004, so a fresh infoset starts with no
  // other descriptor bit on.
  EXPECT_EQ(Integer(immediate.GetPropertyValue(C("descriptors"))), 0x4004);
}

TEST_F(InfosetKindsTest, CustomInfosetAnswersStoredMembersOnly) {
  auto types = boost::make_shared<MemberTypeTable>();
  (*types)[C("score")] = C("Integer");
  (*types)[C("tag")] = C("String");
  // The prototype carries the extension's name and the member types. A custom infoset is built
  // from it and takes both over, as the next checks show.
  InfosetRef prototype = Infoset::CreateCustom(C("myExt"), C("extra"), types);
  CustomInfoset custom(prototype);
  EXPECT_EQ(S(custom.GetExtensionName()), "myExt");
  // Shared pointers compare by address, so this holds only if the infoset shares the prototype's
  // table instead of copying it.
  EXPECT_EQ(custom.GetMemberTypes(), types);
  custom.SetMemberValue(C("score"), InfosetValue(int64_t(7)));
  EXPECT_EQ(Integer(custom.GetPropertyValue(C("score"))), 7);
  // The table declares "tag" but no value was set. A declared type gives no default: the answer is
  // a false bool, not an empty string.
  EXPECT_FALSE(Boolean(custom.GetPropertyValue(C("tag"))));
}

TEST_F(InfosetKindsTest, MetadataIsLoadedOnce) {
  // The infosets below are given this object's address, so it has to be declared before them and
  // outlive them.
  ElementIdentity identity;
  MetadataInfoset metadata(&identity);
  EXPECT_FALSE(metadata.IsLoaded());
  // Asking for the member is what triggers the load; the checks around this line see the loaded
  // flag go from off to on.
  auto value = metadata.GetPropertyValue(C("metadata"));
  EXPECT_EQ(value.which(), kValueMetadata);
  // The value is of the metadata alternative but holds a null pointer. Finding nothing still
  // counts as loaded, which is what stops a second try.
  EXPECT_FALSE(boost::get<boost::shared_ptr<Metadata>>(value));
  EXPECT_TRUE(metadata.IsLoaded());
  metadata.GetPropertyValue(C("metadata"));
  // No handler in the identity: no row to ask for, and no second try.
  EXPECT_EQ(store.xmpLoads, 0);

  identity.handler = handler;
  identity.recordId = 5;
  // A new infoset is needed after the identity gets its handler and row, since the first one
  // already counts as loaded and would not ask the store.
  MetadataInfoset stored(&identity);
  stored.GetMetadata();
  // The second call must be answered from the infoset, so the store sees one load for the two
  // calls.
  stored.GetMetadata();
  EXPECT_EQ(store.xmpLoads, 1);
  // Its flags come and go without touching the row it reads.
  stored.SetLoaded(false);
  EXPECT_FALSE(stored.IsLoaded());
  stored.GetMetadata();
  // Clearing the loaded flag alone is enough to send the next reader back to the store, so the
  // count goes from 1 to 2.
  EXPECT_EQ(store.xmpLoads, 2);
  // The order inside the condition matters. Letting go is tried first, and only if it answers
  // false must the infoset turn out to hold nothing, so the check accepts a load that found no
  // metadata.
  EXPECT_TRUE(stored.LetGoOfStoredMetadata() || !stored.PeekMetadata());
  stored.ResetToNew();
  EXPECT_FALSE(stored.IsLoaded());
  // Reading many together takes shared pointers, so this infoset is made on the heap, unlike the
  // ones above. A batch of one must mark it loaded too.
  std::vector<boost::shared_ptr<MetadataInfoset>> many{boost::make_shared<MetadataInfoset>(&identity)};
  MetadataInfoset::LoadAllFromStore(many);
  EXPECT_TRUE(many[0]->IsLoaded());
  stored.GetMetadata();
  EXPECT_TRUE(stored.IsLoaded());
}

TEST_F(InfosetKindsTest, BestCreationDateIsSecondsSince1904) {
  QuickMetadataInfoset quick;
  // An infoset without a date answers 0, the same number as the very start of 1904.
  EXPECT_EQ(Integer(quick.GetPropertyValue(C("bestCreationDate"))), 0);
  XMP_DateTime date;
  date.year = 1904;
  date.month = 1;
  date.day = 2;
  date.hour = 1;
  date.hasDate = date.hasTime = date.hasTimeZone = true;
  quick.SetBestCreationDate(date);
  // The second of January at one o'clock is one whole day and one hour after the start of 1904:
  // 86400 + 3600 = 90000 seconds.
  EXPECT_EQ(Integer(quick.GetPropertyValue(C("bestCreationDate"))), 86400 + 3600);
}

namespace {
// Builds a date from all its fields. The single flags argument sets the date and zone marks and,
// inverted, the time mark, so true gives 1 0 1 and false gives 0 1 0; between them each mark is
// seen both on and off.
XMP_DateTime Date(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                  int32_t second, int8_t tzSign, int32_t tzHour, int32_t tzMinute,
                  int32_t nanoSecond, bool flags) {
  XMP_DateTime date;
  date.year = year;
  date.month = month;
  date.day = day;
  date.hour = hour;
  date.minute = minute;
  date.second = second;
  date.hasDate = flags;
  date.hasTime = !flags;
  date.hasTimeZone = flags;
  date.tzSign = tzSign;
  date.tzHour = tzHour;
  date.tzMinute = tzMinute;
  date.nanoSecond = nanoSecond;
  return date;
}
// Writes all the fields as text, so that two dates compare field by field and a failure prints
// both. The zone sign is turned into an int because an 8-bit integer would be written as a
// character.
std::string Fields(const XMP_DateTime& d) {
  std::ostringstream out;
  out << d.year << ' ' << d.month << ' ' << d.day << ' ' << d.hour << ' ' << d.minute << ' '
      << d.second << ' ' << d.hasDate << d.hasTime << d.hasTimeZone << ' ' << int(d.tzSign)
      << ' ' << d.tzHour << ' ' << d.tzMinute << ' ' << d.nanoSecond;
  return out.str();
}
} // namespace

TEST_F(InfosetKindsTest, BestCreationDateKeepsEveryField) {
  // The rows are also used by index further down, so their order matters. They hold a leap day
  // with a 45-minute zone offset, a negative year, negative nanoseconds, and two rows with fields
  // out of range.
  const XMP_DateTime dates[] = {
      Date(2024, 2, 29, 23, 59, 58, -1, 11, 45, 999999999, true),
      Date(-4000, 12, 31, 0, 0, 0, 1, 14, 0, 0, false),
      Date(1999, 1, 1, 12, 30, 0, 0, 0, 0, -5, true),
      // Fields beyond what any reader gives are kept as they were too.
      Date(2001, 300, -129, 128, 60, 61, 3, -200, 1000, 7, true),
      Date(2001, 5, 5, 5, 5, 5, -2, 0, 0, 0, false),
  };
  QuickMetadataInfoset quick;
  // One infoset takes all the dates in turn, so each has to replace every field of the one before
  // it; a field left over would show in the comparison.
  for (const XMP_DateTime& date : dates) {
    SCOPED_TRACE(Fields(date));
    quick.SetBestCreationDate(date);
    EXPECT_EQ(Fields(quick.GetBestCreationDate()), Fields(date));
  }
  // A kept whole date is replaced by a packed one, and another infoset's
  // stays its own.
  QuickMetadataInfoset other;
  other.SetBestCreationDate(dates[3]);
  // After the loop this infoset still holds the last row, so this call is the replacement. The
  // other infoset is checked only afterwards, to show that writing one leaves the other's date
  // alone.
  quick.SetBestCreationDate(dates[0]);
  EXPECT_EQ(Fields(quick.GetBestCreationDate()), Fields(dates[0]));
  EXPECT_EQ(Fields(other.GetBestCreationDate()), Fields(dates[3]));
  // A reset must also drop a date whose fields are out of range and bring back the default one.
  other.ResetToNew();
  EXPECT_EQ(Fields(other.GetBestCreationDate()), Fields(XMP_DateTime()));
  {
    // This infoset is destroyed while it holds a date. The one made after the block may get the
    // same address, so a date left behind under that address would show up in it.
    QuickMetadataInfoset gone;
    gone.SetBestCreationDate(dates[4]);
  }
  QuickMetadataInfoset fresh;
  EXPECT_EQ(Fields(fresh.GetBestCreationDate()), Fields(XMP_DateTime()));
}

TEST_F(InfosetKindsTest, ResetPutsAKindBackInPlace) {
  QuickMetadataInfoset quick;
  // The values set here belong partly to this kind, such as rotation and label, and partly to what
  // infosets have in common: cookie, status and request. One reset has to clear both groups.
  quick.SetRotation(6);
  quick.SetLabel(C("Red"));
  quick.SetCookie(C("1:2"));
  quick.SetStatus(kStatusGood);
  quick.SetRequest(4, 2);
  quick.ResetToNew();
  // Rotation goes back to 1, the default of a fresh infoset, and not to 0.
  EXPECT_EQ(quick.GetRotation(), 1);
  EXPECT_TRUE(quick.GetLabel().IsEmpty());
  EXPECT_TRUE(quick.GetCookie().IsEmpty());
  EXPECT_EQ(quick.GetStatus(), kStatusUnknown);
  EXPECT_FALSE(quick.IsRequestPending());
}

TEST_F(InfosetKindsTest, TheSortNameKeyIsKeptUntilTheSortNameChanges) {
  ImmediateInfoset immediate;
  immediate.SetSortName(C("IMG_2.jpg"));
  // Setting a sort name makes no key by itself; a caller has to make one and hand it in.
  EXPECT_FALSE(immediate.GetSortNameKey());
  // The caller passes the name its key was made from. It differs from the current one, so the key
  // is refused; otherwise sorting would go by a name that has been replaced.
  immediate.KeepSortNameKey(C("IMG_1.jpg"), SharedKey("stale"));
  EXPECT_FALSE(immediate.GetSortNameKey()) << "made from a name the infoset no longer has";
  immediate.KeepSortNameKey(C("IMG_2.jpg"), SharedKey("key2"));
  ASSERT_TRUE(immediate.GetSortNameKey());
  EXPECT_EQ(immediate.GetSortNameKey().View(), "key2");
  // Setting an equal name must not drop the key, or setting the same name again would cost a new
  // key each time.
  immediate.SetSortName(C("IMG_2.jpg"));
  ASSERT_TRUE(immediate.GetSortNameKey()) << "the same name keeps its key";
  immediate.SetSortName(C("IMG_3.jpg"));
  EXPECT_FALSE(immediate.GetSortNameKey());
  // Whether a key is kept and whether it has text are separate questions: a kept empty key still
  // tests true, so nobody needs to try again.
  immediate.KeepSortNameKey(C("IMG_3.jpg"), SharedKey(""));
  ASSERT_TRUE(immediate.GetSortNameKey()) << "an empty key records that none was made";
  immediate.ResetToNew();
  EXPECT_FALSE(immediate.GetSortNameKey());
}

/// A store that answers packets by record, many at a time.
class PacketStore : public MemoryStore {
public:
  // A record without a packet is left out of the answer instead of being paired with null, so the
  // loader has to match answers by id and not by position.
  void LoadXMPs(const Tarvo::CString&, const std::vector<uint32_t>& ids,
                std::vector<std::pair<uint32_t, boost::shared_ptr<Metadata>>>& out) override {
    ++batches;
    for (uint32_t id : ids)
      if (auto found = packets.find(id); found != packets.end())
        out.emplace_back(id, boost::make_shared<Metadata>(found->second.data(), found->second.size()));
  }
  // The base class is called only for its count in xmpLoads and its result is dropped; the answer
  // comes from the packets below.
  boost::shared_ptr<Metadata> LoadXMP(const Tarvo::CString& extension, uint32_t id) override {
    MemoryStore::LoadXMP(extension, id);
    auto found = packets.find(id);
    return found == packets.end() ? boost::shared_ptr<Metadata>()
                                  : boost::make_shared<Metadata>(found->second.data(), found->second.size());
  }
  bool LoadXMPPackets(const Tarvo::CString&, const std::vector<uint32_t>& ids,
                      std::vector<std::pair<uint32_t, std::string>>& out) override {
    // Refusing comes before the count, so when the caller falls back to LoadXMPs the whole read
    // still counts as one batch.
    if (!raw)
      return false;
    ++batches;
    for (uint32_t id : ids)
      if (auto found = packets.find(id); found != packets.end())
        out.emplace_back(id, found->second);
    return true;
  }
  // Stored packets by record id. A test may change one after it was read, to see whether the store
  // is asked again.
  std::map<uint32_t, std::string> packets;
  // Counts the reads of many records in either form, while xmpLoads counts the reads of single
  // ones.
  int batches = 0;
  bool raw = true; // gives its packets as stored
};

// Makes a packet whose rating is a plain attribute, for example xmp:Rating="3" for 3. This is a
// form that can be read without parsing the whole tree.
std::string RatingPacket(int rating) {
  return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"" +
         std::to_string(rating) + "\"/></rdf:RDF></x:xmpmeta>";
}

// Read together, each element gets its own row's packet (none where its row
// has none); one that holds metadata already keeps it, and none is read
// again on its own.
TEST_F(InfosetKindsTest, StoredMetadataOfManyElementsIsReadTogether) {
  PacketStore packets;
  // The store is registered by address and lives in this test, so the last line puts the fixture's
  // store back before this one is destroyed.
  SetNodeStore(&packets);
  std::vector<CacheElementRef> elements;
  for (int i = 0; i < 4; ++i) {
    elements.push_back(MakeElement("kelvra:fs:file:///m/" + std::to_string(i) + ".jpg"));
    elements.back()->SetRecordId(10 + i);
    // As an element from its row: its metadata stays in the store until asked.
    elements.back()->GetMetadataInfoset()->SetLoaded(false);
  }
  // The rows are 10 to 13. Row 11 gets no packet, and row 13 gets one that must be ignored because
  // its element is given metadata of its own just below.
  packets.packets[10] = RatingPacket(1);
  packets.packets[12] = RatingPacket(3);
  packets.packets[13] = RatingPacket(5);
  const auto held = boost::make_shared<Metadata>();
  elements[3]->GetMetadataInfoset()->SetMetadata(held);
  std::vector<boost::shared_ptr<MetadataInfoset>> infosets;
  for (const CacheElementRef& element : elements)
    infosets.push_back(element->GetMetadataInfoset());
  MetadataInfoset::LoadAllFromStore(infosets);
  EXPECT_EQ(packets.batches, 1);
  auto rating = [](const boost::shared_ptr<Metadata>& m) {
    return m ? S(m->GetProperty("http://ns.adobe.com/xap/1.0/", "Rating")) : std::string("none");
  };
  EXPECT_EQ(rating(infosets[0]->GetMetadata()), "1");
  EXPECT_EQ(rating(infosets[1]->GetMetadata()), "none");
  EXPECT_EQ(rating(infosets[2]->GetMetadata()), "3");
  // Compares the pointers: the element must keep the very object it was given and not take the
  // rating of 5 from its row.
  EXPECT_EQ(infosets[3]->GetMetadata(), held);
  // The four calls above made no single load, not even for the element without a packet, because
  // the batch marked that one loaded as well.
  EXPECT_EQ(packets.xmpLoads, 0);
  SetNodeStore(&store);
}

// The properties asked for are read from each packet without its tree, and
// the infoset stays unloaded; a packet in a form only the whole parse reads,
// and a row without one, load as they would when read together; metadata
// held already is kept. A store that gives its packets only parsed loads them all.
TEST_F(InfosetKindsTest, StoredPropertiesOfManyElementsAreReadWithoutTheirTrees) {
  // The first round gives packets as stored and the second only parsed ones, so both paths through
  // the store run on the same four elements.
  for (const bool raw : {true, false}) {
    PacketStore packets;
    packets.raw = raw;
    SetNodeStore(&packets);
    std::vector<CacheElementRef> elements;
    for (int i = 0; i < 4; ++i) {
      elements.push_back(MakeElement("kelvra:fs:file:///p/" + std::to_string(i) + ".jpg"));
      elements.back()->SetRecordId(20 + i);
      elements.back()->GetMetadataInfoset()->SetLoaded(false);
    }
    packets.packets[20] = RatingPacket(4);
    // Here the rating is a structure with an rdf:value inside, not a plain attribute, so the quick
    // reading has to leave it to the whole parse.
    packets.packets[21] =
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
        "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"><xmp:Rating rdf:parseType=\"Resource\"><rdf:value>2</rdf:value>"
        "</xmp:Rating></rdf:Description></rdf:RDF>";
    const auto held = boost::make_shared<Metadata>();
    elements[3]->GetMetadataInfoset()->SetMetadata(held);
    std::vector<boost::shared_ptr<MetadataInfoset>> infosets;
    for (const CacheElementRef& element : elements)
      infosets.push_back(element->GetMetadataInfoset());
    const KelvraCore::PacketReading reading({{"http://ns.adobe.com/xap/1.0/", "Rating"}}, false);
    // The result has one entry for each infoset, in the same order. A null entry means the answer,
    // if there is one, is to be found in the infoset itself.
    const auto read = MetadataInfoset::ReadAllFromStore(infosets, reading);
    ASSERT_EQ(read.size(), 4u);
    // In the raw round the packet that needs a whole parse is parsed from the text already
    // fetched, without a second request. In the other round only the fallback is counted.
    EXPECT_EQ(packets.batches, 1);
    if (raw) {
      ASSERT_TRUE(read[0]);
      EXPECT_EQ(S(read[0]->GetProperty("http://ns.adobe.com/xap/1.0/", "Rating")), "4");
      // The quick reading leaves no trace in the infoset, which must not pass for loaded when it
      // holds no metadata.
      EXPECT_FALSE(infosets[0]->IsLoaded());
    } else {
      EXPECT_FALSE(read[0]);
      EXPECT_TRUE(infosets[0]->IsLoaded());
    }
    EXPECT_FALSE(read[1]) << "a qualified value is the whole parse's";
    EXPECT_TRUE(infosets[1]->IsLoaded());
    ASSERT_TRUE(infosets[1]->GetMetadata());
    EXPECT_EQ(S(infosets[1]->GetMetadata()->GetProperty("http://ns.adobe.com/xap/1.0/", "Rating")), "2");
    EXPECT_FALSE(read[2]) << "no packet";
    EXPECT_TRUE(infosets[2]->IsLoaded());
    // Loaded and yet null: the missing row is remembered, so this call does not go to the store.
    EXPECT_FALSE(infosets[2]->GetMetadata());
    EXPECT_FALSE(read[3]);
    EXPECT_EQ(infosets[3]->GetMetadata(), held);
    EXPECT_EQ(packets.xmpLoads, 0);
    SetNodeStore(&store);
  }
}

// Metadata read from the row that nobody else holds is let go and read from
// the row again when next asked for; metadata held elsewhere, given by a
// model, stale, or still to be written is kept.
TEST_F(InfosetKindsTest, StoredMetadataNobodyHoldsIsReadFromTheStoreAgain) {
  PacketStore packets;
  SetNodeStore(&packets);
  auto rating = [](const boost::shared_ptr<Metadata>& m) {
    return m ? S(m->GetProperty("http://ns.adobe.com/xap/1.0/", "Rating")) : std::string("none");
  };
  // Makes an element whose metadata came from its row. The status is set to good and the loaded
  // flag cleared before the batch read, since an infoset that counts as loaded would be passed
  // over.
  auto fromRow = [&](uint32_t id, int stars) {
    CacheElementRef element = MakeElement("kelvra:fs:file:///m/" + std::to_string(id) + ".jpg");
    element->SetRecordId(static_cast<int32_t>(id));
    element->GetMetadataInfoset()->SetStatus(kStatusGood);
    element->GetMetadataInfoset()->SetLoaded(false);
    packets.packets[id] = RatingPacket(stars);
    MetadataInfoset::LoadAllFromStore({element->GetMetadataInfoset()});
    return element;
  };

  CacheElementRef element = fromRow(20, 2);
  // This second reference is what makes the first attempt to let go fail; once it is reset, the
  // infoset is the only holder and letting go succeeds.
  boost::shared_ptr<Metadata> held = element->GetMetadata();
  EXPECT_FALSE(element->LetGoOfStoredMetadata()) << "held by a reader";
  EXPECT_EQ(element->GetMetadata(), held);
  held.reset();
  EXPECT_TRUE(element->LetGoOfStoredMetadata());
  EXPECT_FALSE(element->GetMetadataInfoset()->IsLoaded());
  EXPECT_FALSE(element->LetGoOfStoredMetadata()) << "nothing left to let go of";
  // The row, not a copy kept aside, answers the next reader.
  packets.packets[20] = RatingPacket(4);
  // The row now says 4 where 2 was read before, so the answer shows which source was used. The
  // second call is answered from the infoset, which leaves xmpLoads at 1.
  EXPECT_EQ(rating(element->GetMetadata()), "4");
  EXPECT_EQ(rating(element->GetMetadata()), "4");
  EXPECT_EQ(packets.xmpLoads, 1);

  // Pairs a change to an element with the words printed when its case fails.
  struct Kept {
    const char* why;
    std::function<void(CacheElement&)> make;
  };
  const std::vector<Kept> kept = {
      {"given by the model", [](CacheElement& e) { e.SetMetadata(boost::make_shared<Metadata>()); }},
      {"stale", [](CacheElement& e) { e.GetMetadataInfoset()->SetStatus(kStatusBad); }},
      {"to be written", [](CacheElement& e) { e.MarkDirty(kDirtyMetadata); }},
  };
  // The ids start at 30, apart from row 20 used above, and go up by one, so each case has an
  // element and a row of its own.
  uint32_t id = 30;
  for (const Kept& k : kept) {
    CacheElementRef other = fromRow(id++, 5);
    k.make(*other);
    const boost::shared_ptr<Metadata> before = other->GetMetadataInfoset()->PeekMetadata();
    EXPECT_FALSE(other->LetGoOfStoredMetadata()) << k.why;
    EXPECT_TRUE(other->GetMetadataInfoset()->IsLoaded()) << k.why;
    EXPECT_EQ(other->GetMetadataInfoset()->PeekMetadata(), before) << k.why;
  }
  // Still the one load from the first half: none of the three elements was read from its row
  // again.
  EXPECT_EQ(packets.xmpLoads, 1);
  SetNodeStore(&store);
}

} // namespace
} // namespace KelvraCore::test
