//===- platform/xmp/tests/XmpScanTest.cpp ---------------------------------===//
//
// The tree-less reading of a packet's top-level properties: its own packet
// tokeniser and the XML library's parser give the same answers, for the
// serializer's packets, for forms only the library reads, and for packets
// mutated at random.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/xmp/XMPClient.h"
#include "platform/xmp/XmpScan.h"

namespace xmp_scan_tests {
namespace {

using plat::xmp::ScannedProperty;
using plat::xmp::ScanTarget;

// Both readers get this one list, so a form tests how a value is read only when it lands on a
// listed name. That is why most cases below use tiff:Model. The vector is built on the first call
// and shared by reference after that.
const std::vector<ScanTarget>& Targets() {
  static const std::vector<ScanTarget> targets = {
      {kXMP_NS_EXIF, "ISOSpeedRatings"},
      {kXMP_NS_EXIF, "ExposureTime"},
      {kXMP_NS_EXIF, "FNumber"},
      {kXMP_NS_EXIF, "FocalLength"},
      {kXMP_NS_TIFF, "Model"},
      {kXMP_NS_DC, "subject"},
      {kXMP_NS_DC, "title"},
      {kXMP_NS_DC, "creator"},
      {kXMP_NS_XMP, "Rating"},
      {"http://example.org/ex/", "Note"},
  };
  return targets;
}

// Flattens an answer into one string, so a single comparison covers the result, the order of the
// properties, their forms, values and items, and a failure prints both sides in full. A refused
// packet gives "not read" whatever the vector holds, so leftovers of a failed read are not
// compared.
std::string Describe(bool read, const std::vector<ScannedProperty>& out) {
  if (!read)
    return "not read";
  std::string text = "read";
  for (const ScannedProperty& p : out) {
    text += "\n  form " + std::to_string(p.form) + " [" + p.value + "]";
    for (const std::string& item : p.items)
      text += " <" + item + ">";
  }
  return text;
}

// The packet read both ways; the tokeniser's answer, after checking that
// it is the parser's.
bool ReadsAsTheParser(const std::string& packet, const std::string& what) {
  // Each reader fills a vector of its own, so neither can pass on what the other found.
  std::vector<ScannedProperty> fast, parsed;
  const bool fastRead = plat::xmp::ScanTopProperties(packet.data(), packet.size(), Targets(), fast);
  const bool parsedRead =
      plat::xmp::ScanTopPropertiesByParser(packet.data(), packet.size(), Targets(), parsed);
  const std::string a = Describe(fastRead, fast), b = Describe(parsedRead, parsed);
  EXPECT_EQ(a, b) << what << "\npacket:\n" << packet;
  // False means the tokeniser did not read the packet, which is no failure here as long as the
  // parser refused it too. A caller that needs the packet to be read must check the result itself.
  return fastRead;
}

// Opened as binary so that carriage returns and stray bytes reach the readers unchanged. A file
// that can't be opened gives an empty string, which SerializerPackets() takes as a reason to skip
// it.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Serialized(const SXMPMeta& meta, unsigned options) {
  std::string out;
  meta.SerializeToBuffer(&out, options, 0);
  return out;
}

// Packets as the serializer writes them, in its forms, with values that
// need escaping and text that is not ASCII.
std::vector<std::string> SerializerPackets() {
  SXMPMeta meta;
  // Done before the first property in this namespace is set, since the serializer needs a prefix
  // to write such names with.
  SXMPMeta::RegisterNamespace("http://example.org/ex/", "ex", nullptr);
  // Holds both kinds of quote besides the ampersand and angle brackets, so whichever quote
  // delimits an attribute, something in the value has to be escaped.
  meta.SetProperty(kXMP_NS_TIFF, "Model", "Cam & Co <\"7\"> 'x'");
  meta.SetProperty(kXMP_NS_EXIF, "FNumber", "28/10");
  // An XML parser turns a raw tab or line break in an attribute into a space, and a raw carriage
  // return in text into a line feed. These three characters therefore survive only if they are
  // written as character references.
  meta.SetProperty(kXMP_NS_EXIF, "FocalLength", "line\none\ttab\rreturn");
  meta.AppendArrayItem(kXMP_NS_EXIF, "ISOSpeedRatings", kXMP_PropArrayIsOrdered, "200");
  meta.AppendArrayItem(kXMP_NS_EXIF, "ISOSpeedRatings", kXMP_PropArrayIsOrdered, "400");
  // Covers UTF-8 sequences of two, three and four bytes, an item that needs escaping, and an item
  // that is a single blank, which must not be taken for white space between tags.
  for (const char* keyword :
       {"beach", "Caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x8C\x8A", "a&b", " "})
    meta.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, keyword);
  meta.SetLocalizedText(kXMP_NS_DC, "title", "", "de", "Strand");
  meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Beach");
  meta.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Ann");
  meta.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Bo");
  // Items is not among the targets, so its nested struct is something the readers have to step
  // over without losing their place. The item is appended empty first, because the next call
  // addresses it as Items[1].
  meta.AppendArrayItem("http://example.org/ex/", "Items", kXMP_PropArrayIsOrdered, nullptr,
                       kXMP_PropValueIsStruct);
  meta.SetStructField("http://example.org/ex/", "Items[1]", "http://example.org/ex/", "name", "x");
  meta.SetProperty(kXMP_NS_XMP, "Rating", "3");
  // U+00A0 is not white space to XML, and U+FFFD is the last character allowed before the
  // forbidden U+FFFE, so both have to come through as ordinary text.
  meta.SetProperty("http://example.org/ex/", "Note", "n\xC2\xA0o\xEF\xBF\xBD");
  meta.SetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, "Fired", "False");
  std::vector<std::string> out;
  // One set of properties in four layouts: the default, the compact one, one without the packet
  // wrapper, and a compact one marked read-only.
  for (unsigned options : {0u, unsigned(kXMP_UseCompactFormat), unsigned(kXMP_OmitPacketWrapper),
                           unsigned(kXMP_UseCompactFormat | kXMP_ReadOnlyPacket)})
    out.push_back(Serialized(meta, options));
  SXMPMeta plain;
  plain.SetProperty(kXMP_NS_TIFF, "Model", "One");
  plain.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "k");
  out.push_back(Serialized(plain, kXMP_UseCompactFormat));
  // A packet without properties. It is the sixth, so six packets exist even when neither sidecar
  // file is found.
  out.push_back(Serialized(SXMPMeta(), kXMP_UseCompactFormat));
  // The path is relative to the working directory. Each file found adds three packets, the file as
  // it stands and two that the serializer writes from its parse, so the result holds 6, 9 or 12.
  for (const char* name : {"exiftool-sidecar.xmp", "exiv2-sidecar.xmp"}) {
    const std::string file = ReadFile(std::string("tests/data/") + name);
    if (file.empty())
      continue;
    out.push_back(file);
    const SXMPMeta parsed(file.data(), static_cast<unsigned>(file.size()));
    out.push_back(Serialized(parsed, kXMP_UseCompactFormat));
    out.push_back(Serialized(parsed, 0));
  }
  return out;
}

// Packet() starts with this string, so an offset found in it also holds in a whole packet. Two
// cases below rely on that to cut off the root's start tag and put another in its place.
const std::string kOpen = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                          "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>";
const std::string kClose = "</rdf:RDF></x:xmpmeta>";
const std::string kNs =
    " xmlns:tiff='http://ns.adobe.com/tiff/1.0/' xmlns:dc='http://purl.org/dc/elements/1.1/'";

// The attrs text goes into the start tag as it is, so it must bring its own leading white space. A
// property can be given either way: as an element in body, or as an attribute in attrs.
std::string Packet(const std::string& body, const std::string& attrs = std::string()) {
  return kOpen + "<rdf:Description rdf:about=''" + kNs + attrs + ">" + body + "</rdf:Description>" +
         kClose;
}

TEST(XmpScan, TheSerializersPacketsReadAsTheParser) {
  const std::vector<std::string> packets = SerializerPackets();
  // Keeps the loop from passing with nothing to check.
  ASSERT_GE(packets.size(), 6u);
  // Agreement alone would also hold if both readers refused, so these packets must be read as
  // well.
  for (size_t i = 0; i < packets.size(); ++i)
    EXPECT_TRUE(ReadsAsTheParser(packets[i], "packet " + std::to_string(i))) << packets[i];
}

TEST(XmpScan, FormsReadAsTheParser) {
  // The packet is a std::string and not a C string because one case has NUL bytes after the root,
  // which would end a C string early.
  struct Case {
    const char* what;
    std::string packet;
  };
  const std::string model = "<tiff:Model>m</tiff:Model>";
  // Many forms come in pairs that XML treats differently: a raw tab in an attribute reads as a
  // space, while &#x9; stays a tab. "cut short" keeps 150 bytes, which ends the packet inside the
  // URI bound to tiff, in the middle of an attribute value.
  const std::vector<Case> cases = {
      {"references",
       Packet(
           "<tiff:Model>&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#x00e9;&#x1F30A;&#xD;</tiff:Model>")},
      {"references in an attribute", Packet("", " tiff:Model='&#x9;a&#xA;b&#xD;c&amp;&lt;'")},
      {"white space in an attribute", Packet("", " tiff:Model='a\tb\nc  d'")},
      {"a default namespace", Packet("<Model xmlns='http://ns.adobe.com/tiff/1.0/'>d</Model>")},
      {"a default namespace undone", Packet("<Model xmlns=''>d</Model>")},
      {"a prefix bound again inside",
       Packet("<tiff:Model xmlns:tiff='http://purl.org/dc/elements/1.1/'>d</tiff:Model>")},
      {"white space in tags", Packet("<tiff:Model >x</tiff:Model >", " \n\t")},
      {"an unbound prefix", Packet("<zz:Model>x</zz:Model>")},
      {"an unbound attribute prefix", Packet("", " zz:Model='x'")},
      {"an attribute twice", Packet("", " tiff:Model='a' tiff:Model='b'")},
      {"one expanded name twice",
       Packet("", " xmlns:t2='http://ns.adobe.com/tiff/1.0/' tiff:Model='a' t2:Model='b'")},
      {"one expanded name twice outside the description",
       "<x:xmpmeta xmlns:x='adobe:ns:meta/' xmlns:y='adobe:ns:meta/' x:a='1' y:a='2'>" +
           Packet("<tiff:Model>m</tiff:Model>").substr(kOpen.find("<rdf:RDF"))},
      {"an end tag that does not match", Packet("<tiff:Model>x</tiff:Modell>")},
      {"an undefined entity", Packet("<tiff:Model>&nbsp;</tiff:Model>")},
      {"a reference to no character", Packet("<tiff:Model>&#0;</tiff:Model>")},
      {"a hex reference with a capital X", Packet("<tiff:Model>&#X41;</tiff:Model>")},
      {"a comment", Packet("<!-- c -->" + model)},
      {"a comment in text", Packet("<tiff:Model>a<!-- c -->b</tiff:Model>")},
      {"CDATA", Packet("<tiff:Model><![CDATA[<a & b>]]></tiff:Model>")},
      {"]]> in text", Packet("<tiff:Model>a]]>b</tiff:Model>")},
      {"an XML declaration", "<?xml version='1.0' encoding='UTF-8'?>" + Packet(model)},
      {"another encoding",
       "<?xml version='1.0' encoding='ISO-8859-1'?>" + Packet("<tiff:Model>Caf\xE9</tiff:Model>")},
      {"a byte order mark", "\xEF\xBB\xBF" + Packet(model)},
      {"carriage returns", Packet("<tiff:Model>a\r\nb\rc</tiff:Model>", "\r\n")},
      {"a DOCTYPE", "<!DOCTYPE x [<!ENTITY e 'v'>]>" + Packet("<tiff:Model>&e;</tiff:Model>")},
      {"stray bytes the parse mends", Packet("<tiff:Model>Caf\xE9\x01 \x93q\x94</tiff:Model>")},
      {"noncharacters and the last character",
       Packet("<tiff:Model>\xEF\xB7\x90 \xF0\x9F\xBF\xBE \xF4\x8F\xBF\xBF \x7F</tiff:Model>",
              " dc:format='\xEF\xB7\x90\x7F'")},
      {"U+FFFE", Packet("<tiff:Model>a\xEF\xBF\xBE</tiff:Model>")},
      {"a name that is not ASCII", Packet("<tiff:Mod\xC3\xA9l>x</tiff:Mod\xC3\xA9l>")},
      {"a name with two colons", Packet("<tiff:Mo:del>x</tiff:Mo:del>")},
      {"another instruction", Packet("<?other data?>" + model)},
      {"an xpacket instruction inside", Packet("<tiff:Model>a<?xpacket x?>b</tiff:Model>")},
      {"junk after the root", Packet(model) + "<junk>&bad;\x01\xFF"},
      {"NULs after the root", Packet(model) + std::string(8, '\0')},
      {"cut short", Packet(model).substr(0, 150)},
      {"no white space between attributes",
       "<x:xmpmeta xmlns:x='adobe:ns:meta/' x:a='1'x:b='2'>" +
           Packet("<tiff:Model>m</tiff:Model>").substr(kOpen.find("<rdf:RDF"))},
      {"the xml prefix bound", Packet(model, " xmlns:xml='http://www.w3.org/XML/1998/namespace'")},
      {"a prefix unbound", Packet(model, " xmlns:q=''")},
      {"blanks only", " \n\t "},
      {"empty", ""},
      {"text before the root", "x" + Packet(model)},
      {"a root alone", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>"},
      {"a lang of an item", Packet("<dc:title><rdf:Alt><rdf:li xml:lang='de'>a</rdf:li>"
                                   "<rdf:li xml:lang='x-default'>b</rdf:li></rdf:Alt></dc:title>")},
  };
  // The result is ignored on purpose: several of these packets are malformed, and there the
  // agreement consists in both readers refusing.
  for (const Case& c : cases)
    ReadsAsTheParser(c.packet, c.what);
}

// Mutations of the serializer's packets: bytes changed, removed, repeated
// and tokens put in that the tokeniser must read exactly or leave to the
// parser.
TEST(XmpScan, MutatedPacketsReadAsTheParser) {
  const std::vector<std::string> seeds = SerializerPackets();
  // What a token does depends on where it lands. An attribute put inside a start tag may bind a
  // prefix again or repeat a name, while the same text between tags is plain character data.
  static const char* const kTokens[] = {"&amp;",
                                        "&lt;",
                                        "&#xD;",
                                        "&#10;",
                                        "&#x1F30A;",
                                        "&bogus;",
                                        "&#0;",
                                        "&#xFFFE;",
                                        "&",
                                        "]]>",
                                        "<!-- c -->",
                                        "<![CDATA[x]]>",
                                        "<?xpacket x?>",
                                        "<?pi?>",
                                        " xmlns:tiff='http://ns.adobe.com/tiff/1.0/'",
                                        " xmlns=''",
                                        " xmlns='http://ns.adobe.com/tiff/1.0/'",
                                        " xmlns:q=''",
                                        " tiff:Model='m'",
                                        " rdf:about='q'",
                                        " rdf:parseType='Resource'",
                                        " xml:lang='x-default'",
                                        "<rdf:li>i</rdf:li>",
                                        "</rdf:Seq>",
                                        "<rdf:Bag>",
                                        "<tiff:Model>v</tiff:Model>",
                                        "<dc:subject>s</dc:subject>",
                                        "\xEF\xBB\xBF",
                                        "\r\n",
                                        "\xE9",
                                        "\xC3\xA9",
                                        "<?xml version='1.0'?>",
                                        "\t",
                                        "\n",
                                        "'",
                                        "\"",
                                        "<",
                                        ">",
                                        "/",
                                        ":",
                                        "="};
  // Mostly characters that markup is made of, plus one control character that XML 1.0 forbids. The
  // bracket after \x01 also ends that escape; a hex digit in its place would become part of it.
  static const char kBytes[] = "<>&;\"'=/:?! \t\n\r\x01]xX#_-.";
  // The fixed seed makes a failing round repeatable, but only with the same seeds and tables: a
  // sidecar file more or less, or a new token, changes what the later draws select.
  std::mt19937 random(20270102);
  // Gives 0 to n - 1, and 0 for an empty range, where the remainder would divide by zero.
  const auto below = [&random](size_t n) { return n == 0 ? size_t(0) : size_t(random() % n); };
  int read = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string packet = seeds[below(seeds.size())];
    const int edits = 1 + static_cast<int>(below(3));
    // An erase or a cut can leave nothing, and then there is no byte left to edit, so the
    // remaining edits are dropped. Otherwise the offset drawn is below the size, which keeps the
    // indexing in range.
    for (int e = 0; e < edits && !packet.empty(); ++e) {
      const size_t at = below(packet.size());
      switch (below(6)) {
      case 0: packet[at] = static_cast<char>(random()); break;
      // The size less one leaves out the literal's terminating NUL.
      case 1: packet[at] = kBytes[below(sizeof kBytes - 1)]; break;
      case 2: packet.insert(at, kTokens[below(std::size(kTokens))]); break;
      case 3: packet.erase(at, 1 + below(16)); break;
      // Repeats 1 to 40 bytes in place, which can double an attribute, a tag or half a character.
      // substr() makes a copy first, so the insert does not read from the string it is moving.
      case 4: packet.insert(at, packet.substr(at, 1 + below(40))); break;
      case 5: packet.resize(at); break;
      }
    }
    if (ReadsAsTheParser(packet, "round " + std::to_string(round)))
      ++read;
    // Stops at the first mismatch, so the log ends with the one packet to look at.
    if (testing::Test::HasFailure())
      break;
  }
  // Two readers that refuse nearly everything would agree without proving much, so more than 1000
  // of the 20000 rounds must give a readable packet. After an early stop this may fail as well,
  // and the mismatch above it is then the one that counts.
  EXPECT_GT(read, 1000) << "the mutations leave few packets that read";
}

} // namespace
} // namespace xmp_scan_tests
