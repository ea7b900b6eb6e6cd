// Tests of the tree-less reading of a packet's top-level properties: what
// it reads answers as a Metadata made from the same packet, and the forms
// it does not follow are left to that Metadata.
#include "core/metadata/Metadata.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/metadata/MetadataNamespaces.h"
#include "TestPackets.h"

using KelvraCore::Metadata;
using KelvraCore::PacketProperties;
using KelvraCore::PacketReading;
using namespace test_packets;

namespace packet_properties_tests {
namespace {

// Turns the values into plain strings so that gtest can compare the lists and print them on a
// failure.
std::vector<std::string> V(const Metadata::ValueList& list) {
  std::vector<std::string> out;
  for (const Tarvo::CString& s : list)
    out.push_back(test_packets::S(s));
  return out;
}

// The Filter panel's properties, and a few of other forms.
const std::vector<std::pair<std::string, std::string>>& AskedProperties() {
  // Built once and handed out by reference. The keywords are not in this list; they are asked for
  // by the second argument of the PacketReading constructor.
  static const std::vector<std::pair<std::string, std::string>> asked = {
      {KelvraCore::kNS_EXIF, "ISOSpeedRatings"}, {KelvraCore::kNS_EXIF, "ExposureTime"},
      {KelvraCore::kNS_EXIF, "FNumber"},         {KelvraCore::kNS_EXIF, "FocalLength"},
      {KelvraCore::kNS_TIFF, "Model"},           {KelvraCore::kNS_DC, "title"},
      {KelvraCore::kNS_DC, "creator"},           {KelvraCore::kNS_XMP, "Rating"},
  };
  return asked;
}

// Reads the packet both ways; true when the reading read it, after checking
// that every answer is the Metadata's.
bool ReadsAsMetadata(const std::string& packet) {
  // Asks for the listed properties and, through true, the keywords as well.
  const PacketReading reading(AskedProperties(), true);
  EXPECT_TRUE(reading.IsUsable());
  const std::unique_ptr<PacketProperties> read = reading.Read(packet.data(), packet.size());
  // Null is not an error: it means the packet is left to the full Metadata. The caller compares
  // this false with what it expects for the packet.
  if (!read)
    return false;
  const Metadata whole(packet.data(), packet.size());
  // The short way may not accept more than the full parser does; a packet that Metadata refuses
  // must have come back null above.
  EXPECT_FALSE(whole.ParseFailed()) << "a packet the parse refuses is read";
  for (const auto& [ns, name] : AskedProperties()) {
    // Absent properties are compared too, so an asked name that the packet lacks must give the
    // same answer from both objects.
    EXPECT_EQ(test_packets::S(read->GetProperty(ns.c_str(), name.c_str())), test_packets::S(whole.GetProperty(ns.c_str(), name.c_str())))
        << name;
    EXPECT_EQ(V(read->GetPropertyValues(ns.c_str(), name.c_str())),
              V(whole.GetPropertyValues(ns.c_str(), name.c_str())))
        << name;
    // Asked with the form: the same value, and a property that is neither
    // an array nor a struct holds no values.
    bool readComposite = true, wholeComposite = true;
    // The third argument reports whether the property is an array or struct. Value and flag must
    // both agree with Metadata, since a caller may choose between GetProperty and
    // GetPropertyValues by it.
    EXPECT_EQ(test_packets::S(read->GetProperty(ns.c_str(), name.c_str(), &readComposite)),
              test_packets::S(whole.GetProperty(ns.c_str(), name.c_str(), &wholeComposite)))
        << name;
    EXPECT_EQ(readComposite, wholeComposite) << name;
    if (!wholeComposite)
      EXPECT_TRUE(whole.GetPropertyValues(ns.c_str(), name.c_str()).empty()) << name;
  }
  EXPECT_EQ(V(read->GetKeywords()), V(whole.GetKeywords()));
  // ForEachKeyword has to deliver the same keywords in the same order as GetKeywords, for the full
  // object and for the short reading. The list is cleared between the two because the callback
  // appends to it.
  Metadata::ValueList visited;
  whole.ForEachKeyword([&](const Tarvo::CString& keyword) { visited.push_back(keyword); });
  EXPECT_EQ(V(visited), V(whole.GetKeywords()));
  visited.clear();
  read->ForEachKeyword([&](const Tarvo::CString& keyword) { visited.push_back(keyword); });
  EXPECT_EQ(V(visited), V(read->GetKeywords()));
  return true;
}

// A file that cannot be opened gives an empty string and no error, so the test that loops over the
// data files asserts that the text is not empty.
std::string DataFile(const char* name) {
  std::ifstream in(std::string(CORE_METADATA_TEST_DATA) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Parses and serializes again, which gives the packet in the XMP library's own layout, the form
// called "as stored" in the tests below.
std::string Serialized(const std::string& packet) {
  return test_packets::S(Metadata(packet.data(), packet.size()).SerializeToString());
}

// read is the expected result of ReadsAsMetadata: true when the short reading must handle the
// packet, false when it must hand it over.
struct Case {
  const char* what;
  std::string packet;
  bool read;
};

TEST(PacketProperties, TheFormsItFollowsReadAsTheWholeParse) {
  // Mixes asked properties with things to step over: an escaped ampersand, blank, empty and
  // repeated keywords, a struct written as attributes, and a struct with an array inside. Skipping
  // the structs must not disturb the properties that follow or precede them.
  const std::string camera =
      "<tiff:Model>Cam &amp; Co</tiff:Model>" + Array("exif:ISOSpeedRatings", {"200", "400"}, "Seq") +
      Array("dc:subject", {"beach", " ", "", "sea", "beach"}) + "<exif:Flash exif:Fired='False' exif:Mode='2'/>" +
      "<exif:Custom rdf:parseType='Resource'><exif:Inner>1</exif:Inner>" + Array("exif:List", {"a"}) +
      "</exif:Custom>";
  // An alias matters only when its target was asked for: photoshop:Keywords stands for dc:subject
  // and xmp:Author for an item of dc:creator, so both are handed over, while
  // exif:DateTimeDigitized is not on the list and passes. A field given twice is handed over even
  // inside a struct nobody asked for, because the full parser judges the whole packet.
  const std::vector<Case> cases = {
      {"attributes and arrays beside structs", Packet(camera, "exif:FNumber='28/5' exif:FocalLength='50/1'"), true},
      {"an empty element and a resource",
       Packet("<tiff:Model/><exif:ExposureTime rdf:resource='http://example.com/t'/>"), true},
      {"a language alternative, x-default last",
       Packet("<dc:title><rdf:Alt><rdf:li xml:lang='de'>Strand</rdf:li><rdf:li xml:lang='en'>Beach</rdf:li>"
              "<rdf:li xml:lang='X-Default'>Shore</rdf:li></rdf:Alt></dc:title>"),
       true},
      {"an alternative not all of whose items have a language",
       Packet("<dc:title><rdf:Alt><rdf:li>one</rdf:li><rdf:li xml:lang='x-default'>two</rdf:li></rdf:Alt></dc:title>"),
       true},
      {"an empty array and whitespace between elements",
       Packet("\n  <dc:creator>\n   <rdf:Seq/>\n  </dc:creator>\n  <tiff:Model>  </tiff:Model>\n"), true},
      {"blanks only", "  \n\t ", true},
      {"bytes the parse mends", Packet("<tiff:Model>Caf\xE9\x01 \x93q\x94</tiff:Model>"), true},
      {"no rdf:RDF", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>", true},
      {"the serializer's own packet", Serialized(Packet(camera, "xmp:Rating='3'")), true},
      {"a camera's packet as stored", Serialized(DataFile("exiftool-camera.xmp")), true},
      {"another tool's packet as stored", Serialized(DataFile("exiv2-camera.xmp")), true},
      {"an alias of a property not asked for",
       Packet("<exif:DateTimeDigitized>2021-05-04T10:00:00</exif:DateTimeDigitized>"), true},
      // Left to the whole parse.
      {"an alias of the keywords", Packet(Array("photoshop:Keywords", {"a"})), false},
      {"an alias of a property asked for", Packet("<xmp:Author>a</xmp:Author>"), false},
      {"keywords as a simple value", Packet("<dc:subject>one</dc:subject>"), false},
      {"a property given twice", Packet("<tiff:Model>b</tiff:Model>", "tiff:Model='a'"), false},
      {"a field given twice",
       Packet("<exif:S rdf:parseType='Resource'><exif:F>1</exif:F><exif:F>2</exif:F></exif:S>"), false},
      {"a struct asked for", Packet("<tiff:Model tiff:Make='x'/>"), false},
      {"a struct item asked for",
       Packet("<dc:creator><rdf:Seq><rdf:li rdf:parseType='Resource'><exif:N>x</exif:N></rdf:li></rdf:Seq>"
              "</dc:creator>"),
       false},
      {"a nested description", Packet("<exif:S><rdf:Description exif:F='1'/></exif:S>"), false},
      {"a qualified value", Packet("<tiff:Model rdf:parseType='Resource'><rdf:value>v</rdf:value></tiff:Model>"),
       false},
      {"text in an array", Packet("<dc:creator><rdf:Seq>x<rdf:li>a</rdf:li></rdf:Seq></dc:creator>"), false},
      {"two values", Packet("<dc:creator><rdf:Seq/><rdf:Bag/></dc:creator>"), false},
      {"a namespace not registered", Packet("<zq:Odd xmlns:zq='http://example.com/not-registered/'>1</zq:Odd>"),
       false},
      {"other about names",
       "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='a'/>"
       "<rdf:Description rdf:about='b'/></rdf:RDF>",
       false},
      {"a packet cut short", Packet("<tiff:Model>x</tiff:Model>").substr(0, 200), false},
      {"a DOCTYPE", "<!DOCTYPE x [<!ENTITY e 'v'>]>" + Packet("<tiff:Model>&e;</tiff:Model>"), false},
  };
  // The comparison works both ways: a packet that should be handed over but is suddenly read fails
  // as well, even if its values happen to agree.
  for (const Case& c : cases)
    EXPECT_EQ(ReadsAsMetadata(c.packet), c.read) << c.what;
}

// Packets of other writers, as they come: where they are read, they read
// as the whole parse.
TEST(PacketProperties, OtherWritersPacketsReadAsTheWholeParseWhereRead) {
  for (const char* name : {"exiftool-apex.xmp", "exiftool-camera.xmp", "exiftool-codes.xmp", "exiftool-long.xmp",
                           "exiftool-structures.xmp", "exiv2-camera.xmp", "exiv2-rotated.xmp"}) {
    const std::string packet = DataFile(name);
    ASSERT_FALSE(packet.empty()) << name;
    // The result is ignored on purpose, since a packet in its writer's own layout may or may not
    // be read. The comparisons inside still count when it is.
    ReadsAsMetadata(packet);
    // After serialization there is no such freedom: these packets must be read, so a layout of the
    // library's serializer that the reading cannot follow shows up here.
    EXPECT_TRUE(ReadsAsMetadata(Serialized(packet))) << name << " as stored";
  }
}

TEST(PacketProperties, NamesItCannotReadLeaveEveryPacketToTheWholeParse) {
  // Whether the names can be handled is settled in the constructor, before any packet is seen. A
  // path into a struct, an unregistered namespace, and tiff:Artist, which stands for the first
  // item of dc:creator, each make the object unusable.
  EXPECT_FALSE(PacketReading({{KelvraCore::kNS_EXIF, "Flash/exif:Fired"}}, false).IsUsable()) << "a path";
  EXPECT_FALSE(PacketReading({{"http://example.com/never-registered/", "X"}}, false).IsUsable());
  EXPECT_FALSE(PacketReading({{KelvraCore::kNS_TIFF, "Artist"}}, false).IsUsable()) << "an alias of an item";
  // An empty name list is fine as long as the keywords are asked for.
  const PacketReading keywords({}, true);
  ASSERT_TRUE(keywords.IsUsable());
  const std::string packet = Packet(Array("dc:subject", {"k"}));
  const std::unique_ptr<PacketProperties> read = keywords.Read(packet.data(), packet.size());
  // ASSERT, because the next line dereferences the pointer.
  ASSERT_TRUE(read);
  EXPECT_EQ(V(read->GetKeywords()), std::vector<std::string>{"k"});
}

} // namespace
} // namespace packet_properties_tests
