// Tests of the metadata object: construction, property, array and struct
// reads, keyword caches across threads, and serialisation.
#include "core/metadata/Metadata.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/metadata/MetadataNamespaces.h"
#include "TestPackets.h"

using KelvraCore::Metadata;
using namespace test_packets;

namespace {

// Checks the Metadata object from construction through reading, caching, copying and serialising.
// A packet is parsed once and then read through property, array and struct calls, while keyword
// lists are loaded into caches on first use and kept there. Changing or replacing the packet
// leaves those caches alone, so ClearCaches must be called before a new keyword list can be seen.
// Several tests write to the packet behind the object's back to prove this. V and S turn lists and
// strings into standard types, so that results can be compared with literals.
std::vector<std::string> V(const Metadata::ValueList& list) {
  std::vector<std::string> out;
  for (const Tarvo::CString& s : list)
    out.push_back(S(s));
  return out;
}

// Expected lists are written in an extra pair of parentheses, because the preprocessor would
// otherwise split them at the commas inside the braces.
typedef std::vector<std::string> MetadataStrings;

// Lets a test change the packet of a shared object, as a writer's copy would.
class WritableMetadata : public Metadata {
public:
  using Metadata::Metadata;
  // Writing through this reference bypasses the caches, so a keyword list that has already been
  // read goes stale until ClearCaches is called.
  SXMPMeta& Packet() { return fPacket; }
};

TEST(Metadata, EmptyObjectReadsNothingAndSerialisesAnEmptyPacket) {
  // Three ways to hold no data: no arguments, a length of zero, and a null pointer with a length.
  // The bytes "<x" would not parse, so the second case shows that a zero length means they are not
  // read.
  for (auto m : {boost::make_shared<Metadata>(), boost::make_shared<Metadata>("<x", 0),
                 boost::make_shared<Metadata>(nullptr, 10)}) {
    EXPECT_FALSE(m->ParseFailed());
    EXPECT_EQ(S(m->GetProperty(KelvraCore::kNS_XMP, "Rating")), "");
    EXPECT_TRUE(m->GetArrayValues(KelvraCore::kNS_DC, "subject").empty());
    EXPECT_TRUE(m->GetKeywords().empty());
    std::string text = S(m->SerializeToString());
    EXPECT_NE(text.find("<?xpacket begin="), std::string::npos);
    // What an empty object writes must be readable again without a parse failure.
    Metadata again(text.data(), text.size());
    EXPECT_FALSE(again.ParseFailed());
  }
}

TEST(Metadata, UnparsablePacketIsRememberedNotThrown) {
  // Cut off in the middle of the rdf:RDF tag, so the parser cannot finish it.
  const std::string bad = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF";
  auto m = boost::make_shared<Metadata>(bad.data(), bad.size());
  EXPECT_TRUE(m->ParseFailed());
  auto good = Make("<xmp:Rating>3</xmp:Rating>");
  EXPECT_FALSE(good->ParseFailed());

  // Assigning a readable packet clears it; copying from a failed object keeps it.
  auto copy = boost::make_shared<Metadata>();
  copy->AssignFrom(m);
  EXPECT_TRUE(copy->ParseFailed());
  copy->AssignFrom(good);
  EXPECT_FALSE(copy->ParseFailed());
  EXPECT_EQ(S(copy->GetProperty(KelvraCore::kNS_XMP, "Rating")), "3");
}

TEST(Metadata, PropertiesPathsAndForms) {
  // The label holds a UTF-8 encoded accent to check that text survives the round trip, and the
  // struct has a unit of one space for the blank value rule below.
  auto m = Make("<xmp:Label>Red \xC3\xA9</xmp:Label>"
                "<xmpDM:videoFrameSize rdf:parseType='Resource'><stDim:w>1920</stDim:w>"
                "<stDim:h>1080</stDim:h><stDim:unit> </stDim:unit></xmpDM:videoFrameSize>" +
                Array("dc:subject", {"one", "two"}));
  EXPECT_EQ(S(m->GetProperty(KelvraCore::kNS_XMP, "Label")), "Red \xC3\xA9");
  EXPECT_EQ(S(m->GetProperty(KelvraCore::kNS_XMPDM, "videoFrameSize/stDim:w")), "1920");
  // XMP counts array items from 1, so [2] is the second item.
  EXPECT_EQ(S(m->GetProperty(KelvraCore::kNS_DC, "subject[2]")), "two");
  EXPECT_EQ(S(m->GetProperty(KelvraCore::kNS_XMP, "Missing")), "");
  // With the form: only an array or a struct is composite.
  const struct {
    const char* ns;
    const char* path;
    bool composite;
  } forms[] = {{KelvraCore::kNS_XMP, "Label", false},
               {KelvraCore::kNS_XMP, "Missing", false},
               {KelvraCore::kNS_DC, "subject", true},
               {KelvraCore::kNS_XMPDM, "videoFrameSize", true},
               {KelvraCore::kNS_DC, "subject[1]", false}};
  for (const auto& f : forms) {
    // Starts with the opposite of the expected answer, so a call that leaves the flag untouched
    // fails, also for the missing property.
    bool composite = !f.composite;
    EXPECT_EQ(S(m->GetProperty(f.ns, f.path, &composite)), S(m->GetProperty(f.ns, f.path))) << f.path;
    EXPECT_EQ(composite, f.composite) << f.path;
  }

  EXPECT_EQ(V(m->GetPropertyValues(KelvraCore::kNS_DC, "subject")), (MetadataStrings{"one", "two"}));
  // Struct values in order, the blank unit left out.
  EXPECT_EQ(V(m->GetPropertyValues(KelvraCore::kNS_XMPDM, "videoFrameSize")),
            (MetadataStrings{"1920", "1080"}));
  // A simple property has no list of values: both it and a missing one give an empty list, not an
  // error.
  EXPECT_TRUE(m->GetPropertyValues(KelvraCore::kNS_XMP, "Label").empty());
  EXPECT_TRUE(m->GetPropertyValues(KelvraCore::kNS_XMP, "Missing").empty());
  // Library errors reach the caller.
  EXPECT_THROW(m->GetArrayValues("http://unregistered.example/", "x"), XMP_Error);
  // The path is malformed, unlike a missing property, so the error is thrown instead of giving an
  // empty list.
  EXPECT_THROW(m->GetPropertyValues(KelvraCore::kNS_DC, "subject[["), XMP_Error);
}

TEST(Metadata, BlankArrayItemsAreDroppedOthersKeptUntrimmed) {
  // One empty item, one of spaces and one with text inside spaces: the first two go, and the third
  // keeps its spaces.
  auto m = Make(Array("photoshop:Keywords", {"", "   ", " x "}));
  EXPECT_EQ(V(m->GetArrayValues(KelvraCore::kNS_Tessaline, "Keywords")), (MetadataStrings{" x "}));
  EXPECT_EQ(V(m->GetKeywords()), (MetadataStrings{" x "}));
  MetadataStrings visited;
  m->ForEachKeyword([&](const Tarvo::CString& keyword) { visited.push_back(S(keyword)); });
  EXPECT_EQ(visited, (MetadataStrings{" x "}));
}

TEST(Metadata, SortedKeywords) {
  // Sorting ignores case and is stable, then equal neighbours are removed. The first row sorts to
  // A, a, a, b, B and ends as A, a, b, B. In the second, "apple" stays ahead of "Apple" because it
  // was stored first.
  struct Case {
    MetadataStrings stored;
    MetadataStrings sorted;
  } cases[] = {
      {{"b", "A", "a", "B", "a"}, {"A", "a", "b", "B"}},
      {{"b", "apple", "Apple"}, {"apple", "Apple", "b"}},
      {{"ab", "a", "A"}, {"a", "A", "ab"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::string items;
    for (const std::string& k : c.stored)
      items += "<rdf:li>" + k + "</rdf:li>";
    auto m = Make("<photoshop:Keywords><rdf:Bag>" + items + "</rdf:Bag></photoshop:Keywords>");
    EXPECT_EQ(V(m->GetSortedKeywords()), c.sorted);
    EXPECT_EQ(V(m->GetKeywords()), c.sorted); // the cache itself is now sorted
  }
}

TEST(Metadata, SetKeywordsIsReturnedAsGivenUntilReset) {
  auto m = boost::make_shared<WritableMetadata>();
  m->Packet().AppendArrayItem(KelvraCore::kNS_Tessaline, "Keywords", kXMP_PropValueIsArray, "k");
  EXPECT_EQ(V(m->GetKeywords()), (MetadataStrings{"k"}));

  m->SetKeywords({Tarvo::CString("z"), Tarvo::CString("a")});
  // A list that was set counts as final: even the sorted call returns "z" before "a".
  EXPECT_EQ(V(m->GetSortedKeywords()), (MetadataStrings{"z", "a"}));

  // Writes do not touch the cache; a reset reads the packet again.
  m->Packet().AppendArrayItem(KelvraCore::kNS_Tessaline, "Keywords", kXMP_PropValueIsArray, "j");
  EXPECT_EQ(V(m->GetKeywords()), (MetadataStrings{"z", "a"}));
  m->ClearCaches();
  // After the reset the list that was set is gone, and the packet's "k" and "j" are read and
  // sorted.
  EXPECT_EQ(V(m->GetSortedKeywords()), (MetadataStrings{"j", "k"}));
}

// The keywords' texts follow the list through every change of it: read,
// given, sorted and read again after a reset, empty and non-ASCII ones too.
TEST(Metadata, KeywordTextsFollowTheKeywordList) {
  auto m = boost::make_shared<WritableMetadata>();
  const auto texts = [&] {
    MetadataStrings out;
    // Copies each view into a string, so the collected list does not depend on how long the views
    // stay valid.
    m->ForEachKeywordText([&](std::string_view text) { out.emplace_back(text); });
    return out;
  };
  // This read already caches an empty list, which is why the caches must be cleared after the
  // append below.
  EXPECT_EQ(texts(), MetadataStrings{});
  m->Packet().AppendArrayItem(KelvraCore::kNS_Tessaline, "Keywords", kXMP_PropValueIsArray, "k");
  m->ClearCaches();
  EXPECT_EQ(texts(), (MetadataStrings{"k"}));
  // An empty keyword given this way is kept, although blank items read from a packet are dropped.
  m->SetKeywords({Tarvo::CString("z"), Tarvo::CString(""), Tarvo::CString::FromUTF8("\xC3\xA9t\xC3\xA9")});
  EXPECT_EQ(texts(), (MetadataStrings{"z", "", "\xC3\xA9t\xC3\xA9"}));
  m->Packet().AppendArrayItem(KelvraCore::kNS_Tessaline, "Keywords", kXMP_PropValueIsArray, "b");
  m->ClearCaches();
  EXPECT_EQ(texts(), (MetadataStrings{"k", "b"}));
  EXPECT_EQ(V(m->GetSortedKeywords()), (MetadataStrings{"b", "k"}));
  EXPECT_EQ(texts(), (MetadataStrings{"b", "k"})) << "as ForEachKeyword, in the list's order now";
}

TEST(Metadata, HierarchicalKeywords) {
  auto m = boost::make_shared<WritableMetadata>();
  // The packet is parsed into a writable object, so the caches can be set and reset over a packet
  // that stays the same.
  std::string text = Packet(Array("lr:hierarchicalSubject", {"Places|Paris", "People"}));
  m->Packet().ParseFromBuffer(text.data(), static_cast<unsigned>(text.size()));
  // Hierarchical keywords come back in stored order, "Places|Paris" before "People", and are not
  // sorted.
  EXPECT_EQ(V(m->GetHierarchicalKeywords()), (MetadataStrings{"Places|Paris", "People"}));
  m->SetHierarchicalKeywords({Tarvo::CString("X")});
  EXPECT_EQ(V(m->GetHierarchicalKeywords()), (MetadataStrings{"X"}));
  m->ClearCaches();
  EXPECT_EQ(V(m->GetHierarchicalKeywords()), (MetadataStrings{"Places|Paris", "People"}));
}

TEST(Metadata, EightThreadsShareOneSortedKeywordList) {
  auto m = boost::make_shared<WritableMetadata>();
  // Words repeat, some exactly and some in another case. 50 rounds of 6 words give 300 items but
  // only 25 different strings, so sorting and removing duplicates both have work to do.
  const char* words[] = {"delta", "Alpha", "charlie", "alpha", "Bravo", "delta"};
  for (int round = 0; round < 50; ++round)
    for (const char* w : words)
      m->Packet().AppendArrayItem(KelvraCore::kNS_Tessaline, "Keywords", kXMP_PropValueIsArray,
                                  (std::string(w) + std::to_string(round % 5)).c_str());
  std::atomic<int> ready{0};
  // Sized before the threads start: each thread writes its own element and the vector never grows,
  // so no lock is needed around the results.
  std::vector<MetadataStrings> results(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      // The threads wait here until eight have arrived, so that they ask for the list at nearly
      // the same moment while it is still unloaded.
      ++ready;
      while (ready.load() < 8) {
      }
      results[i] = V(m->GetSortedKeywords());
    });
  for (std::thread& t : threads)
    t.join();
  // Case variants sort stably side by side, so only neighbouring exact
  // duplicates go: one thread's answer is the same as a lone caller's.
  auto lone = boost::make_shared<Metadata>();
  // The copy loads and sorts a keyword list of its own, which gives a single-threaded answer to
  // compare with.
  lone->AssignFrom(m);
  ASSERT_EQ(results[0], V(lone->GetSortedKeywords()));
  // "Alpha" is stored before "alpha" in every round, and the stable sort keeps it in front.
  EXPECT_EQ(results[0].front(), "Alpha0");
  for (const MetadataStrings& r : results)
    EXPECT_EQ(r, results[0]);
  // Loaded once: a later change of the packet is not seen.
  m->Packet().DeleteProperty(KelvraCore::kNS_Tessaline, "Keywords");
  EXPECT_EQ(V(m->GetSortedKeywords()), results[0]);
}

TEST(Metadata, AssignCopiesDeeplyAndKeepsCaches) {
  auto a = Make(Array("photoshop:Keywords", {"a"}) + "<xmp:Rating>2</xmp:Rating>");
  auto b = boost::make_shared<WritableMetadata>();
  // The cache is filled before assigning, so the test can tell whether AssignFrom replaces it with
  // the "a" of the source.
  b->SetKeywords({Tarvo::CString("cached")});
  b->AssignFrom(a);
  EXPECT_EQ(S(b->GetProperty(KelvraCore::kNS_XMP, "Rating")), "2");
  EXPECT_EQ(V(b->GetKeywords()), (MetadataStrings{"cached"}));
  // Changing the copy must leave the source's rating at 2, which holds only if the packet itself
  // was copied.
  b->Packet().SetProperty(KelvraCore::kNS_XMP, "Rating", "5");
  EXPECT_EQ(S(a->GetProperty(KelvraCore::kNS_XMP, "Rating")), "2");

  b->AssignFrom(b); // itself: harmless
  EXPECT_EQ(S(b->GetProperty(KelvraCore::kNS_XMP, "Rating")), "5");
  // A null source empties the packet, but the keyword cache still survives.
  b->AssignFrom(boost::shared_ptr<Metadata>());
  EXPECT_EQ(S(b->GetProperty(KelvraCore::kNS_XMP, "Rating")), "");
  EXPECT_EQ(V(b->GetKeywords()), (MetadataStrings{"cached"}));

  b->AssignPacket(a->GetXMP());
  EXPECT_EQ(S(b->GetProperty(KelvraCore::kNS_XMP, "Rating")), "2");
  // Assigning the object's own packet must not empty it before it is read.
  b->AssignPacket(b->GetXMP());
  EXPECT_EQ(S(b->GetProperty(KelvraCore::kNS_XMP, "Rating")), "2");
}

TEST(Metadata, SetPropertyDateAndCompactRoundTrip) {
  auto m = Make("<xmp:Label>Red</xmp:Label>" + Array("dc:subject", {"x &amp; y"}));
  // The time zone is marked as present but no offset is set, so the date is written in UTC with a
  // "Z".
  XMP_DateTime d;
  d.year = 2008;
  d.month = 5;
  d.day = 6;
  d.hour = 7;
  d.minute = 8;
  d.second = 9;
  d.hasDate = d.hasTime = d.hasTimeZone = true;
  m->SetPropertyDate(KelvraCore::kNS_XMP, "CreateDate", d);
  EXPECT_EQ(S(m->GetProperty(KelvraCore::kNS_XMP, "CreateDate")), "2008-05-06T07:08:09Z");

  std::string text = S(m->SerializeToString());
  EXPECT_NE(text.find("xmp:Label=\"Red\""), std::string::npos) << text; // compact: attributes
  // Reading the text back proves that both the date and the escaped ampersand survive the round
  // trip.
  Metadata again(text.data(), text.size());
  EXPECT_EQ(S(again.GetProperty(KelvraCore::kNS_XMP, "CreateDate")), "2008-05-06T07:08:09Z");
  EXPECT_EQ(S(again.GetProperty(KelvraCore::kNS_DC, "subject[1]")), "x & y");
}

TEST(Metadata, DisplayOperationsNeedASharedOwner) {
  // An object on the stack has no shared pointer to hand on, which the display call needs, so it
  // throws. The same call works on the shared object from Make.
  Metadata unowned;
  EXPECT_THROW(unowned.GetDisplayString(KelvraCore::kNS_XMP, "Label"), boost::bad_weak_ptr);
  auto m = Make("<xmp:Label>Red</xmp:Label>");
  EXPECT_EQ(S(m->GetDisplayString(KelvraCore::kNS_XMP, "Label")), "Red");
}

} // namespace
