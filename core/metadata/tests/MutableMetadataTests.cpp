// Tests of the writable metadata object: the forms SetProperty writes,
// its special properties, a refused write leaving the packet as it was,
// copies and line breaks.
#include "core/metadata/MutableMetadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestPackets.h"
#include "core/metadata/IptcExtStruct.h"
#include "core/metadata/MetadataNamespaces.h"

using namespace KelvraCore;
using namespace test_packets;

namespace {

typedef std::vector<std::string> MutableMetadataStrings;

// Handed to Make as its second argument so that test bodies may use these four prefixes. XML with
// namespaces refuses an undeclared prefix, so a body that uses a further one needs its declaration
// added here or inside the body.
const std::string kIptcAttributes =
    "xmlns:xmpRights='http://ns.adobe.com/xap/1.0/rights/' "
    "xmlns:Iptc4xmpCore='http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/' "
    "xmlns:Iptc4xmpExt='http://iptc.org/std/Iptc4xmpExt/2008-02-29/' "
    "xmlns:plus='http://ns.useplus.org/ldf/xmp/1.0/'";

// Builds a new packet per call, so what one test or loop turn writes cannot show up in another.
boost::shared_ptr<MutableMetadata> Writable(const std::string& body = "") {
  return boost::make_shared<MutableMetadata>(Make(body, kIptcAttributes));
}

// The property's form bits; -1 when absent.
long Form(const MutableMetadata& m, const char* ns, const char* name) {
  // The value pointer is null because only the option bits are wanted; GetProperty's result alone
  // tells present from absent.
  unsigned options = 0;
  if (!m.GetXMP().GetProperty(ns, name, nullptr, &options))
    return -1;
  // The mask drops unrelated bits, so results can be compared with ==. A present simple property
  // gives 0 even when its value is empty, which is how the tests tell "written but empty" from the
  // -1 of a property that is gone.
  return options & (kXMP_PropValueIsStruct | kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered |
                    kXMP_PropArrayIsAlternate);
}

// Keeps the order and any repeats that GetArrayValues delivers, so a comparison with a literal
// list also checks item order.
MutableMetadataStrings Items(const MutableMetadata& m, const char* ns, const char* name) {
  MutableMetadataStrings out;
  for (const Tarvo::CString& s : m.GetArrayValues(ns, name))
    out.push_back(S(s));
  return out;
}

std::string Default(const MutableMetadata& m, const char* ns, const char* name) {
  std::string value, lang;
  if (!m.GetXMP().GetLocalizedText(ns, name, "", "x-default", &lang, &value, nullptr))
    return "<none>";
  return value;
}

// XMP array flags build on one another: an ordered array also carries the plain array bit, and an
// alternative carries both of those plus its own. A check against kBag by equality therefore fails
// for a Seq. Form does not mask in the alt-text bit, so language alternatives are confirmed
// through Default.
constexpr long kBag = kXMP_PropValueIsArray;
constexpr long kSeq = kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered;
constexpr long kAlt = kSeq | kXMP_PropArrayIsAlternate;

TEST(MutableMetadata, RightsMarked) {
  struct Case {
    const char* value;
    const char* stored; // nullptr: absent
  } cases[] = {{"true", "True"}, {"FALSE", "False"}, {"yes", nullptr}, {"", nullptr}};
  // Marked starts as True in each turn, so a null expectation shows that the old value was
  // removed, not merely that nothing was written. "FALSE" becoming "False" shows that case is
  // ignored on input and one spelling is stored.
  for (const Case& c : cases) {
    auto m = Writable("<xmpRights:Marked>True</xmpRights:Marked>");
    m->SetProperty(kNS_XMPRights, "Marked", c.value, false);
    EXPECT_EQ(Form(*m, kNS_XMPRights, "Marked"), c.stored ? 0 : -1) << c.value;
    if (c.stored) {
      EXPECT_EQ(S(m->GetProperty(kNS_XMPRights, "Marked")), c.stored) << c.value;
    }
  }
  // With no earlier value and the last argument true, an unrecognized word must still not create
  // the property.
  auto m = Writable();
  m->SetProperty(kNS_XMPRights, "Marked", "yes", true);
  EXPECT_EQ(Form(*m, kNS_XMPRights, "Marked"), -1);
}

TEST(MutableMetadata, CopyrightLandsInRights) {
  auto m = Writable("<xmpDM:Copyright>old</xmpDM:Copyright><dc:rights>plain</dc:rights>");
  m->SetProperty(kNS_XMPDM, "Copyright", Tarvo::CString::FromUTF8("\xC2\xA9 2008 Ann"), true);
  EXPECT_EQ(Form(*m, kNS_XMPDM, "Copyright"), -1);
  EXPECT_EQ(Form(*m, kNS_DC, "rights"), kAlt);
  EXPECT_EQ(Default(*m, kNS_DC, "rights"), "\xC2\xA9 2008 Ann");

  // The last argument decides what an empty value does here: false keeps dc:rights with an empty
  // text, true further down deletes it.
  m->SetProperty(kNS_DC, "rights", "", false); // an empty x-default item
  EXPECT_EQ(Default(*m, kNS_DC, "rights"), "");
  m->SetProperty(kNS_XMPDM, "Copyright", "again", false);
  m->SetProperty(kNS_DC, "rights", "", true); // both go
  EXPECT_EQ(Form(*m, kNS_DC, "rights"), -1);
  EXPECT_EQ(Form(*m, kNS_XMPDM, "Copyright"), -1);
}

TEST(MutableMetadata, ContactInfoIsAStruct) {
  // The two starting points are no contact info at all and a simple text under the struct's name.
  // The second must give way to a struct, since a simple value cannot hold fields.
  for (const char* body :
       {"", "<Iptc4xmpCore:CreatorContactInfo>text</Iptc4xmpCore:CreatorContactInfo>"}) {
    auto m = Writable(body);
    // The caller passes the bare field name; the write puts it inside CreatorContactInfo, so
    // reading it back takes the full path with the field's prefix.
    m->SetProperty(kNS_IPTCCore, "CiEmailWork", "ann@example.com", true);
    m->SetProperty(kNS_IPTCCore, "CiAdrCity", "", true); // written even when empty
    EXPECT_EQ(Form(*m, kNS_IPTCCore, "CreatorContactInfo"), kXMP_PropValueIsStruct) << body;
    EXPECT_EQ(S(m->GetProperty(kNS_IPTCCore, "CreatorContactInfo/Iptc4xmpCore:CiEmailWork")),
              "ann@example.com");
    EXPECT_EQ(Form(*m, kNS_IPTCCore, "CreatorContactInfo/Iptc4xmpCore:CiAdrCity"), 0);
  }
}

TEST(MutableMetadata, FormsByProperty) {
  // These four properties hold an old "x" as Seq, bag, alternative and simple value, for the rows
  // further down whose form follows what is already there. The remaining names are absent at
  // first, so their form comes from the name, or is simple as for Nickname.
  auto m = Writable(Array("dc:creator", {"x"}, "Seq") + Array("dc:type", {"x"}) +
                    "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>x</rdf:li>"
                    "</rdf:Alt></dc:description><xmp:Label>x</xmp:Label>");
  // Rows share one packet and run in order. XMP names are case-sensitive, so personinimage and
  // PersonInImage are two properties, yet both become bags. Lists split at the semicolon only, so
  // "a|b; c" gives "a|b" and "c", and the repeated Ann in "Ann; Ann; Cy" is stored once.
  struct Case {
    const char* ns;
    const char* name;
    const char* value;
    long form;
    MutableMetadataStrings items; // for arrays other than alternatives
  } cases[] = {
      {kNS_IPTCExt, "personinimage", "Ann; Bob", kBag, {"Ann", "Bob"}},
      {kNS_IPTCExt, "PersonInImage", "Ann; Ann; Cy", kBag, {"Ann", "Cy"}},
      {kNS_IPTCExt, "Event", "Race", kAlt, {}},
      {kNS_IPTCExt, "Sublocation", "Pier", 0, {}},
      {kNS_PLUS, "ModelReleaseID", "a; b", kBag, {"a", "b"}},
      {kNS_PLUS, "ModelReleaseStatus", "none", 0, {}},
      {kNS_IPTCCore, "Scene", "011900; 011200", kBag, {"011900", "011200"}},
      {kNS_Tessaline, "Keywords", "sea; sky", kBag, {"sea", "sky"}},
      {kNS_HierarchicalKeywords, "hierarchicalSubject", "a|b; c", kBag, {"a|b", "c"}},
      {kNS_XMP, "Authors", "Cy; Ann", kSeq, {"Cy", "Ann"}},
      {kNS_DC, "title", "Sunset", kAlt, {}},
      {kNS_XMPRights, "UsageTerms", "Ask", kAlt, {}},
      // By the present form.
      {kNS_DC, "creator", "Bo; Al", kSeq, {"Bo", "Al"}},
      {kNS_DC, "type", "b; a", kBag, {"b", "a"}},
      {kNS_DC, "description", "Text", kAlt, {}},
      {kNS_XMP, "Label", "Red", 0, {}},
      {kNS_XMP, "Nickname", "new", 0, {}},
  };
  for (const Case& c : cases) {
    m->SetProperty(c.ns, c.name, c.value, true);
    EXPECT_EQ(Form(*m, c.ns, c.name), c.form) << c.name;
    // Alternatives and simple values are compared with the whole unsplit text; the item list
    // matters just for bags and sequences.
    if (c.form == kAlt)
      EXPECT_EQ(Default(*m, c.ns, c.name), c.value) << c.name;
    else if (c.form == 0)
      EXPECT_EQ(S(m->GetProperty(c.ns, c.name)), c.value) << c.name;
    else
      EXPECT_EQ(Items(*m, c.ns, c.name), c.items) << c.name;
  }
  // The IPTC Extension and PLUS names are written even when empty.
  m->SetProperty(kNS_IPTCExt, "Sublocation", "", true);
  EXPECT_EQ(Form(*m, kNS_IPTCExt, "Sublocation"), 0);
  // The same call that kept an empty Sublocation removes Label, so the exception for IPTC
  // Extension names does not spread to ordinary properties.
  m->SetProperty(kNS_XMP, "Label", "", true);
  EXPECT_EQ(Form(*m, kNS_XMP, "Label"), -1);
  m->SetProperty(nullptr, "Label", "x", false); // nothing happens
  // Goes through the CString overload. Label was deleted just above, so reading "again" also shows
  // that the null-namespace call left nothing behind that blocks a new write.
  m->SetProperty(Tarvo::CString(kNS_XMP), Tarvo::CString("Label"), "again", false);
  EXPECT_EQ(S(m->GetProperty(kNS_XMP, "Label")), "again");
}

TEST(MutableMetadata, RefusedWriteLeavesThePacketAsItWas) {
  // dc:rights is an alternative whose item is a struct: the library will
  // not put an "x-default" text into it, after the write had deleted
  // xmpDM:Copyright.
  auto m = Writable("<xmpDM:Copyright>old</xmpDM:Copyright>"
                    "<dc:rights><rdf:Alt><rdf:li rdf:parseType='Resource'>"
                    "<xmp:Label>in</xmp:Label></rdf:li></rdf:Alt></dc:rights>");
  EXPECT_THROW(m->SetProperty(kNS_XMPDM, "Copyright", "new", true), XMP_Error);
  EXPECT_EQ(S(m->GetProperty(kNS_XMPDM, "Copyright")), "old");
  EXPECT_EQ(m->GetXMP().CountArrayItems(kNS_DC, "rights"), 1);
  EXPECT_EQ(S(m->GetProperty(kNS_DC, "rights[1]/xmp:Label")), "in");

  // A struct cannot take a simple value; nothing had to be deleted first.
  auto s = Writable("<xmpDM:videoFrameSize rdf:parseType='Resource'><stDim:w>1</stDim:w>"
                    "</xmpDM:videoFrameSize>");
  EXPECT_THROW(s->SetProperty(kNS_XMPDM, "videoFrameSize", "2", false), XMP_Error);
  EXPECT_EQ(S(s->GetProperty(kNS_XMPDM, "videoFrameSize/stDim:w")), "1");
}

TEST(MutableMetadata, CopiesAreDeepAndStartWithoutCaches) {
  auto source = Make(Array("photoshop:Keywords", {"one"}) + "<xmp:Label>x</xmp:Label>");
  // Sets a keyword list on the source object that differs from its packet. The copy answering
  // "one" shows that it read the packet and did not take over the cached list.
  source->SetKeywords({"cached"});
  MutableMetadata copy(source);
  EXPECT_FALSE(copy.IsChanged());
  EXPECT_EQ(S(copy.GetKeywords().front()), "one");
  // A write to the copy must not reach the source, whose Label stays "x"; the two may not share
  // one packet.
  copy.SetProperty(kNS_XMP, "Label", "y", false);
  EXPECT_EQ(S(source->GetProperty(kNS_XMP, "Label")), "x");
  copy.SetChanged(true);
  EXPECT_TRUE(copy.IsChanged());

  // The extra parentheses are needed: without them C++ reads the line as the declaration of a
  // function called empty. A null source must give a usable object with an empty packet.
  MutableMetadata empty((boost::shared_ptr<Metadata>()));
  EXPECT_TRUE(empty.GetKeywords().empty());
  empty.DeletePropertyQuietly(kNS_XMP, "Label");
  empty.DeletePropertyQuietly("http://not.registered/", "x"); // swallowed
}

TEST(MutableMetadata, WriteStructArray) {
  auto m = Writable(Array("Iptc4xmpExt:LocationShown", {"old"}));
  IptcExtStructList items;
  items.push_back(CreateIptcExtStruct("LocationShown"));
  // A null entry between two real ones. It is skipped without leaving a gap, so items[2] is stored
  // as LocationShown[2]; XMP counts from 1.
  items.push_back(IptcExtStructPtr());
  items.push_back(CreateIptcExtStruct("LocationShown"));
  items[0]->SetFieldValue("City", "Paris");
  items[2]->SetFieldValue("CountryCode", "FR");
  EXPECT_TRUE(m->WriteStructArray(kNS_IPTCExt, "LocationShown", items));
  EXPECT_EQ(Form(*m, kNS_IPTCExt, "LocationShown"), kBag);
  // ASSERT, since the paths below name items 1 and 2. The count also shows that the old text item
  // was replaced rather than kept in front.
  ASSERT_EQ(m->GetXMP().CountArrayItems(kNS_IPTCExt, "LocationShown"), 2);
  EXPECT_EQ(S(m->GetProperty(kNS_IPTCExt, "LocationShown[1]/Iptc4xmpExt:City")), "Paris");
  EXPECT_EQ(S(m->GetProperty(kNS_IPTCExt, "LocationShown[2]/Iptc4xmpExt:CountryCode")), "FR");
  // Empty fields are written too.
  EXPECT_EQ(Form(*m, kNS_IPTCExt, "LocationShown[2]/Iptc4xmpExt:City"), 0);

  IptcExtStructList owners{CreateIptcExtStruct("CopyrightOwner")};
  owners[0]->SetFieldValue("CopyrightOwnerName", "Ann");
  EXPECT_TRUE(m->WriteStructArray(kNS_PLUS, "CopyrightOwner", owners));
  EXPECT_EQ(Form(*m, kNS_PLUS, "CopyrightOwner"), kSeq);
  EXPECT_EQ(S(m->GetProperty(kNS_PLUS, "CopyrightOwner[1]/plus:CopyrightOwnerName")), "Ann");

  // A list holding nothing but null pointers counts as empty, and an empty list removes the
  // property instead of leaving an empty array.
  EXPECT_TRUE(m->WriteStructArray(kNS_IPTCExt, "LocationShown", {IptcExtStructPtr()}));
  EXPECT_EQ(Form(*m, kNS_IPTCExt, "LocationShown"), -1);
  EXPECT_TRUE(m->WriteStructArray(kNS_PLUS, "CopyrightOwner", {}));
  EXPECT_EQ(Form(*m, kNS_PLUS, "CopyrightOwner"), -1);
  EXPECT_FALSE(m->WriteStructArray(nullptr, "CopyrightOwner", owners));
}

TEST(MutableMetadata, LineBreaks) {
  auto m = Writable();
  // Carriage returns are stored as line feeds, and ToDisplayLineBreaks turns them back, so the
  // text survives the round trip.
  m->SetProperty(kNS_XMP, "Label", Tarvo::CString::FromUTF8("a\rb\rc"), false);
  EXPECT_EQ(S(m->GetProperty(kNS_XMP, "Label")), "a\nb\nc");
  EXPECT_EQ(S(MutableMetadata::ToDisplayLineBreaks(m->GetProperty(kNS_XMP, "Label"))), "a\rb\rc");
  // The pair \r\n becomes one \r, a lone \n becomes \r and an existing \r stays, so "a\r\nb\rc\n"
  // ends as "a\rb\rc\r".
  EXPECT_EQ(S(MutableMetadata::ToDisplayLineBreaks(Tarvo::CString::FromUTF8("a\r\nb\rc\n"))),
            "a\rb\rc\r");
  // The other direction replaces single characters and does not join pairs: the \r of \r\n turns
  // into \n and the \n beside it stays, giving two line breaks.
  EXPECT_EQ(S(MutableMetadata::ToXMPLineBreaks(Tarvo::CString::FromUTF8("a\r\nb"))), "a\n\nb");
}

} // namespace
