//===- platform/xmp/tests/XmpParseTest.cpp --------------------------------===//
//
// Reading the RDF/XML forms of XMP, refusing malformed packets, and writing
// packets that read back the same.
//
// tests/data holds packets written by other programs: exiftool-sidecar.xmp
// (exiftool 12.57) and exiv2-sidecar.xmp (exiv2 0.27.6, from the commands in
// exiv2-commands.txt).
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/xmp/XMPClient.h"
#include "platform/xmp/XmpMeta.h"

namespace {

// The bodies in the tests are fragments, and these two halves turn one into a whole packet. Only
// the x and rdf prefixes are bound here, so a body that uses another prefix has to declare it
// itself, usually by adding kNs to its rdf:Description.
const std::string kRdfOpen = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                             "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>";
const std::string kRdfClose = "</rdf:RDF></x:xmpmeta>";
// Begins with a space so that it can be joined straight onto an element name or a preceding
// attribute. A body that leaves it out has none of these prefixes bound, which the "unbound
// prefix" case relies on.
const std::string kNs =
    " xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:dc='http://purl.org/dc/elements/1.1/'"
    " xmlns:ex='http://example.org/ex/' xmlns:tiff='http://ns.adobe.com/tiff/1.0/'";

SXMPMeta Parse(const std::string& body) {
  std::string packet = kRdfOpen + body + kRdfClose;
  return SXMPMeta(packet.data(), static_cast<unsigned>(packet.size()));
}

// Read in binary so that the parser gets the bytes as they lie on disk. A file that cannot be
// opened gives an empty string and no error, and the paths used are relative, so the tests depend
// on the directory they are run from.
std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compares the parsed trees and not their text, so two packets that differ only in layout, or in
// attribute against element form, can still count as equal.
bool SameTree(const SXMPMeta& a, const SXMPMeta& b) {
  return plat::xmp::PacketsEqual(a.GetInternalRef()->meta.root(), b.GetInternalRef()->meta.root());
}

// Absence is reported as a marker text because an empty string is a legitimate value: the struct
// case below expects "" for S, and a missing S must not pass for it.
std::string Get(const SXMPMeta& meta, const char* ns, const char* path,
                unsigned* options = nullptr) {
  std::string v;
  if (!meta.GetProperty(ns, path, &v, options))
    return "<absent>";
  return v;
}

// One way of writing a property and where its value must turn up. The namespace and path name the
// node to look up, which may be a field, an array item or a qualifier and not only a top-level
// property.
struct FormCase {
  const char* name;
  std::string body;
  const char* ns;
  const char* path;
  const char* value;
  unsigned mustHave; // option bits the node must carry
};

TEST(XmpParse, EveryRdfFormReadsToTheDataModel) {
  // Paths follow the data model and not the XML: "S/ex:f" is a field, "A[2]" the second item
  // counted from 1, "Q/?ex:unit" a qualifier. In the language case the file lists fr before
  // x-default, yet title[1] must be "The", so the reader reorders the items. The Artist case is
  // looked up as dc creator[1], although the packet names only tiff:Artist.
  const FormCase cases[] = {
      {"attribute", "<rdf:Description rdf:about=''" + kNs + " xmp:Label='Red'/>", kXMP_NS_XMP,
       "Label", "Red", 0},
      {"literal element",
       "<rdf:Description" + kNs + "><xmp:Label> Red </xmp:Label></rdf:Description>", kXMP_NS_XMP,
       "Label", " Red ", 0},
      {"parseType Resource",
       "<rdf:Description" + kNs +
           "><ex:S rdf:parseType='Resource'><ex:f>1</ex:f></ex:S></rdf:Description>",
       "http://example.org/ex/", "S/ex:f", "1", 0},
      {"nested description",
       "<rdf:Description" + kNs +
           "><ex:S><rdf:Description "
           "ex:a='A'><ex:f>1</ex:f></rdf:Description></ex:S></rdf:Description>",
       "http://example.org/ex/", "S/ex:a", "A", 0},
      {"empty element with field attributes",
       "<rdf:Description" + kNs + "><ex:S ex:f='2' ex:g='3'/></rdf:Description>",
       "http://example.org/ex/", "S", "", kXMP_PropValueIsStruct},
      {"resource",
       "<rdf:Description" + kNs + "><ex:U rdf:resource='http://a/b'/></rdf:Description>",
       "http://example.org/ex/", "U", "http://a/b", kXMP_PropValueIsURI},
      {"qualified value",
       "<rdf:Description" + kNs +
           "><ex:Q rdf:parseType='Resource'><rdf:value>v</rdf:value><ex:unit>mm</ex:unit></ex:Q>"
           "</rdf:Description>",
       "http://example.org/ex/", "Q/?ex:unit", "mm", kXMP_PropIsQualifier},
      {"value attribute",
       "<rdf:Description" + kNs + "><ex:Q rdf:value='v' ex:unit='cm'/></rdf:Description>",
       "http://example.org/ex/", "Q", "v", kXMP_PropHasQualifiers},
      {"numbered items",
       "<rdf:Description" + kNs +
           "><ex:A><rdf:Seq><rdf:_1>a</rdf:_1><rdf:_2>b</rdf:_2></rdf:Seq></ex:A>"
           "</rdf:Description>",
       "http://example.org/ex/", "A[2]", "b", 0},
      {"language alternative, x-default moved first",
       "<rdf:Description" + kNs +
           "><dc:title><rdf:Alt><rdf:li xml:lang='fr'>Le</rdf:li><rdf:li xml:lang='x-default'>The"
           "</rdf:li></rdf:Alt></dc:title></rdf:Description>",
       kXMP_NS_DC, "title[1]", "The", 0},
      {"plain text subject becomes a bag", "<rdf:Description" + kNs + " dc:subject='one'/>",
       kXMP_NS_DC, "subject[1]", "one", 0},
      {"alias moves to its base", "<rdf:Description" + kNs + " tiff:Artist='Ana'/>", kXMP_NS_DC,
       "creator[1]", "Ana", 0},
      {"typed node",
       "<rdf:Description" + kNs + "><ex:S><ex:Kind ex:f='1'/></ex:S></rdf:Description>",
       "http://example.org/ex/", "S/rdf:type", "http://example.org/ex/Kind", kXMP_PropValueIsURI},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SXMPMeta meta = Parse(c.body);
    unsigned options = 0;
    EXPECT_EQ(Get(meta, c.ns, c.path, &options), c.value);
    // Only the bits asked for are compared, so a node may carry further options. A mustHave of 0
    // passes whatever the options are.
    EXPECT_EQ(options & c.mustHave, c.mustHave);
  }
}

TEST(XmpParse, SeveralDescriptionsAndWrapperlessPackets) {
  // Two descriptions with the same rdf:about join into one packet, so Rating and Label are both
  // found. Descriptions with differing abouts are refused, as the "mismatched about" case further
  // down checks.
  SXMPMeta meta = Parse("<rdf:Description rdf:about='uuid:1'" + kNs + " xmp:Label='Red'/>" +
                        "<rdf:Description rdf:about='uuid:1'" + kNs + " xmp:Rating='2'/>");
  EXPECT_EQ(Get(meta, kXMP_NS_XMP, "Rating"), "2");
  EXPECT_EQ(Get(meta, kXMP_NS_XMP, "Label"), "Red");
  std::string out;
  meta.SerializeToBuffer(&out, kXMP_UseCompactFormat | kXMP_OmitPacketWrapper);
  EXPECT_NE(out.find("rdf:about=\"uuid:1\""), std::string::npos);

  // Bare rdf:RDF without xmpmeta, with padding, NULs and junk after it.
  std::string bare =
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description" + kNs +
      " xmp:Label='Blue'/></rdf:RDF>      ";
  // The NULs are added through a counted string, and the length passed on comes from size(), so
  // the parser really sees them and the text after them. A plain literal would have ended at the
  // first NUL.
  bare += std::string(3, '\0') + "trailing bytes of the file";
  SXMPMeta m2(bare.data(), static_cast<unsigned>(bare.size()));
  EXPECT_EQ(Get(m2, kXMP_NS_XMP, "Label"), "Blue");

  // Empty input and XML without RDF give an empty packet.
  SXMPMeta empty("", 0);
  // An iterator whose first Next() is false has no node to visit, which is how these tests
  // recognise an empty packet.
  SXMPIterator it(empty, 0);
  EXPECT_FALSE(it.Next());
  // The length is given by hand and must match the literal: 3 bytes for the opening tag, 4 for the
  // empty element and 4 for the closing tag make 11.
  SXMPMeta other("<a><b/></a>", 11);
  EXPECT_FALSE(SXMPIterator(other, 0).Next());
}

TEST(XmpParse, StrayBytesFromOlderWritersReadAsWindows1252) {
  // None of the three high bytes is valid UTF-8 where it stands. Read as Windows-1252, E9 is
  // U+00E9 and becomes C3 A9, while 93 and 94 are the curly quotes U+201C and U+201D and become
  // three bytes each.
  std::string packet =
      kRdfOpen + "<rdf:Description" + kNs + " xmp:Label='Caf\xE9 \x93q\x94'/>" + kRdfClose;
  SXMPMeta meta(packet.data(), static_cast<unsigned>(packet.size()));
  EXPECT_EQ(Get(meta, kXMP_NS_XMP, "Label"), "Caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D");
}

// Clean packets are read as they are; one bad byte anywhere sends the whole
// packet through the mending, wherever it stands.
TEST(XmpParse, ControlCharactersBecomeSpacesAndGoodUtf8StaysAsItIs) {
  // The last two cases mix good and bad bytes. A valid C3 A9 pair must survive although the packet
  // is mended, while the lone C3 at the end, with no continuation byte after it, is read as U+00C3
  // and becomes C3 83. The literals are split after \x01 and \x1F because a following b or c would
  // be taken as another hex digit.
  const struct {
    std::string label, expected;
  } cases[] = {
      {"Caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D", "Caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D"},
      {"a\x01" "b\x1F" "c", "a b c"},
      {"\xC3\xA9\x02", "\xC3\xA9 "},
      {"\xC3\xA9\xC3", "\xC3\xA9\xC3\x83"},
  };
  for (const auto& c : cases) {
    std::string packet = kRdfOpen + "<rdf:Description" + kNs + " xmp:Label='" + c.label + "'/>" + kRdfClose;
    SXMPMeta meta(packet.data(), static_cast<unsigned>(packet.size()));
    EXPECT_EQ(Get(meta, kXMP_NS_XMP, "Label"), c.expected) << c.label;
  }
  // A bad byte is found wherever it stands among long runs of plain text.
  for (size_t at = 0; at < 24; ++at)
    for (const char* bad : {"\x01", "\x1F", "\xE9"}) {
      // The label has 32 characters and the bad byte moves from offset 0 to 23, so at least eight
      // plain ones still follow it.
      std::string label(32, 'x');
      label.replace(at, 1, bad);
      std::string packet = kRdfOpen + "<rdf:Description" + kNs + " xmp:Label='" + label + "'/>" + kRdfClose;
      SXMPMeta meta(packet.data(), static_cast<unsigned>(packet.size()));
      std::string expected = label;
      // A control character becomes one space and the label stays 32 bytes long; E9 becomes two
      // bytes, so the expected text grows to 33. The replacement still covers a single byte of the
      // original.
      expected.replace(at, 1, bad[0] == '\xE9' ? "\xC3\xA9" : " ");
      EXPECT_EQ(Get(meta, kXMP_NS_XMP, "Label"), expected) << at;
    }
}

TEST(XmpParse, Utf16PacketsRead) {
  // The tilde is a placeholder for U+00E9. It occurs nowhere else in the packet, so the loop can
  // swap it without touching any markup.
  std::string ascii = kRdfOpen + "<rdf:Description" + kNs + " xmp:Label='R~'/>" + kRdfClose;
  std::string wide = "\xFF\xFE"; // little-endian mark
  for (char c : ascii) {
    if (c == '~') {
      // The length of 2 is needed because the second byte of this little-endian unit is zero and
      // would otherwise end the string.
      wide += std::string("\xE9\0", 2);
    } else {
      // An ASCII character in little-endian UTF-16 is its own byte followed by a zero, so this
      // widening holds only while the source text is pure ASCII.
      wide += c;
      wide += '\0';
    }
  }
  SXMPMeta meta(wide.data(), static_cast<unsigned>(wide.size()));
  EXPECT_EQ(Get(meta, kXMP_NS_XMP, "Label"), "R\xC3\xA9");
}

TEST(XmpParse, MalformedPacketsAreErrorsNeverCrashes) {
  // Every opened element is closed again, so the XML is well formed and the 300 levels of nesting
  // are the reason for refusing it.
  const std::string deep = [] {
    std::string s = "<rdf:Description" + kNs + "><ex:S rdf:parseType='Resource'>";
    for (int i = 0; i < 300; ++i)
      s += "<ex:s rdf:parseType='Resource'>";
    for (int i = 0; i < 300; ++i)
      s += "</ex:s>";
    return s + "</ex:S></rdf:Description>";
  }();
  // Some entries are complete packets and others only bodies; the loop tells them apart by how
  // they start. The unclosed element has to be a complete one, since adding the closing half would
  // change what is being tested.
  const struct {
    const char* name;
    std::string packet;
  } cases[] = {
      {"unclosed element", kRdfOpen + "<rdf:Description" + kNs + "><xmp:Label>x"},
      {"doctype with entities",
       "<!DOCTYPE x [<!ENTITY a 'aaaa'><!ENTITY b '&a;&a;&a;'>]>" + kRdfOpen + kRdfClose},
      {"external entity", "<!DOCTYPE x [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><x>&e;</x>"},
      {"mismatched about", "<rdf:Description rdf:about='a'" + kNs +
                               " xmp:A='1'/><rdf:Description rdf:about='b'" + kNs + " xmp:B='1'/>"},
      {"parseType Literal", "<rdf:Description" + kNs +
                                "><ex:L rdf:parseType='Literal'><b>x</b></ex:L></rdf:Description>"},
      {"mixed content", "<rdf:Description" + kNs + "><ex:M>text<ex:x/></ex:M></rdf:Description>"},
      {"li outside an array",
       "<rdf:Description" + kNs +
           "><ex:S rdf:parseType='Resource'><rdf:li>a</rdf:li></ex:S></rdf:Description>"},
      {"duplicate property",
       "<rdf:Description" + kNs + " xmp:A='1'><xmp:A>2</xmp:A></rdf:Description>"},
      {"unbound prefix", "<rdf:Description><nope:A>1</nope:A></rdf:Description>"},
      {"element without namespace", "<rdf:Description><A>1</A></rdf:Description>"},
      {"nesting too deep", deep},
      {"type given twice",
       "<rdf:Description" + kNs +
           "><ex:S><ex:Kind><rdf:type>t</rdf:type></ex:Kind></ex:S></rdf:Description>"},
      {"unknown rdf attribute", "<rdf:Description rdf:ibout=''" + kNs + " xmp:A='1'/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // rfind with position 0 can match only at the start, so this is a prefix test. A packet that
    // starts with the common opening or with "<!" is parsed as it stands, and the rest, such as
    // the parseType Literal body, are wrapped first.
    bool whole = c.packet.rfind(kRdfOpen, 0) == 0 || c.packet.rfind("<!", 0) == 0;
    std::string packet = whole ? c.packet : kRdfOpen + c.packet + kRdfClose;
    SXMPMeta meta;
    // Gives the object some content before the parse, so that finding it empty afterwards proves
    // the old content was dropped and not merely that nothing was added.
    meta.SetProperty(kXMP_NS_XMP, "Kept", "no");
    EXPECT_THROW(meta.ParseFromBuffer(packet.data(), static_cast<unsigned>(packet.size())),
                 XMP_Error);
    EXPECT_FALSE(SXMPIterator(meta, 0).Next()) << "a failed parse leaves an empty packet";
  }
}

TEST(XmpParse, ParseMoreBuffersJoinsPieces) {
  std::string packet = kRdfOpen + "<rdf:Description" + kNs + " xmp:Label='Red'/>" + kRdfClose;
  SXMPMeta meta;
  // The cut falls inside the markup, so the first piece is not well-formed XML by itself. With the
  // flag that more will follow it must be accepted without an error, and the call with options 0
  // completes the packet.
  size_t half = packet.size() / 2;
  meta.ParseFromBuffer(packet.data(), static_cast<unsigned>(half), kXMP_ParseMoreBuffers);
  meta.ParseFromBuffer(packet.data() + half, static_cast<unsigned>(packet.size() - half), 0);
  EXPECT_EQ(Get(meta, kXMP_NS_XMP, "Label"), "Red");
}

// Values that both other programs' packets carry, as they wrote them.
void ExpectCommonValues(const SXMPMeta& meta) {
  // The ASSERT macros return from this helper alone, which is why it returns void; after a failure
  // here the calling test still goes on to its next statement.
  std::string lang, value;
  ASSERT_TRUE(meta.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", &lang, &value));
  EXPECT_EQ(value, "Sunset & <Sea> \"quoted\"");
  // Asks for the generic language de and the specific de-DE; the language of the item actually
  // chosen comes back in lang and is checked as well.
  ASSERT_TRUE(meta.GetLocalizedText(kXMP_NS_DC, "title", "de", "de-DE", &lang, &value));
  EXPECT_EQ(lang, "de-DE");
  // The literal is split after \xBC because the b of "ber" is a hex digit and would be read as
  // part of the escape.
  EXPECT_EQ(value, "Sonnenuntergang \xC3\xBC"
                   "ber dem Meer");
  EXPECT_EQ(Get(meta, kXMP_NS_DC, "creator[1]"), "Ana Lima");
  EXPECT_EQ(Get(meta, kXMP_NS_DC, "subject[1]"), "beach");
  // The semicolon belongs to the keyword: it must stay one item and not be split in two.
  EXPECT_EQ(Get(meta, kXMP_NS_DC, "subject[2]"), "sun; set");
  // The selector in brackets picks the item by its language qualifier, so the check does not
  // depend on the item's position.
  EXPECT_EQ(Get(meta, kXMP_NS_DC, "rights[?xml:lang=\"x-default\"]"), "\xC2\xA9 2024 Ana");
  EXPECT_EQ(Get(meta, kXMP_NS_XMP, "Rating"), "4");
  EXPECT_EQ(Get(meta, kXMP_NS_XMP, "Label"), "Red");
  EXPECT_EQ(Get(meta, kXMP_NS_Tessaline, "City"), "Lisboa");
  EXPECT_EQ(Get(meta, kXMP_NS_IPTCCore, "CreatorContactInfo/Iptc4xmpCore:CiAdrCity"), "Porto");
  EXPECT_EQ(Get(meta, kXMP_NS_IPTCExt, "LocationShown[1]/Iptc4xmpExt:City"), "Faro");
  EXPECT_EQ(Get(meta, kXMP_NS_TIFF, "Orientation"), "6");
  EXPECT_EQ(Get(meta, kXMP_NS_XMP_MM, "DocumentID"), "xmp.did:1234");
  EXPECT_EQ(Get(meta, kXMP_NS_XMP_MM, "History[1]/stEvt:action"), "saved");
  EXPECT_EQ(Get(meta, kXMP_NS_XMP_MM, "History[1]/stEvt:when"), "2024-05-06T10:00:00");
}

TEST(XmpParse, PacketsOfOtherProgramsKeepEveryValue) {
  for (const char* file : {"tests/data/exiftool-sidecar.xmp", "tests/data/exiv2-sidecar.xmp"}) {
    SCOPED_TRACE(file);
    std::string text = ReadFile(file);
    // Stops here if the file could not be read, since the checks that follow would otherwise fail
    // one after another with nothing pointing to the cause.
    ASSERT_FALSE(text.empty());
    SXMPMeta meta(text.data(), static_cast<unsigned>(text.size()));
    ExpectCommonValues(meta);
  }
  std::string text = ReadFile("tests/data/exiftool-sidecar.xmp");
  SXMPMeta meta(text.data(), static_cast<unsigned>(text.size()));
  // The second name contains a comma, so a count of 2 shows that names are not split at commas.
  EXPECT_EQ(meta.CountArrayItems(kXMP_NS_DC, "creator"), 2);
  EXPECT_EQ(Get(meta, kXMP_NS_DC, "creator[2]"), "Bo, Jr.");
  EXPECT_EQ(Get(meta, kXMP_NS_DC, "subject[3]"), "Z\xC3\xBCrich");
  EXPECT_EQ(Get(meta, kXMP_NS_XMP, "CreateDate"), "2024-05-06T07:08:09.123+02:00");
  EXPECT_EQ(Get(meta, kXMP_NS_Tessaline, "DateCreated"), "2024-05-06");
  EXPECT_EQ(Get(meta, kXMP_NS_EXIF, "GPSLatitude"), "38,43.338N");
  EXPECT_EQ(Get(meta, kXMP_NS_XMP_MM, "History[2]/stEvt:action"), "converted");
  EXPECT_EQ(Get(meta, kXMP_NS_IPTCExt, "LocationShown[1]/Iptc4xmpExt:CountryName"), "Portugal");
}

TEST(XmpParse, ParseSerialiseParseGivesAnEqualTree) {
  // Gathers forms that are easily lost in writing: a qualified value with a language, an empty
  // element beside an empty struct and an empty bag, a value of blanks only, and an array item
  // whose value is itself an array with a qualifier. The carriage return matters because an XML
  // parser turns a raw one into a newline, so it survives only if it is written as a character
  // reference; the same holds for a tab or newline inside an attribute.
  std::string odd =
      kRdfOpen + "<rdf:Description rdf:about='x&amp;y'" + kNs +
      "><ex:Q rdf:parseType='Resource'><rdf:value xml:lang='en'>v</rdf:value>"
      "<ex:unit>mm</ex:unit></ex:Q><ex:E/><ex:ES rdf:parseType='Resource'/>"
      "<ex:W>  </ex:W><ex:T>a&#xD;b&#x9;c\nd \"&lt;&gt;</ex:T>"
      "<ex:A><rdf:Bag/></ex:A><ex:U rdf:resource='u'/>"
      "<ex:Arr><rdf:Seq><rdf:li rdf:parseType='Resource'><rdf:value>"
      "<rdf:Bag><rdf:li>1</rdf:li></rdf:Bag></rdf:value><ex:q>z</ex:q></rdf:li></rdf:Seq></ex:Arr>"
      "</rdf:Description>" +
      kRdfClose;
  const std::string packets[] = {ReadFile("tests/data/exiftool-sidecar.xmp"),
                                 ReadFile("tests/data/exiv2-sidecar.xmp"), odd};
  const unsigned optionSets[] = {0, kXMP_UseCompactFormat | kXMP_OmitPacketWrapper,
                                 kXMP_UseCompactFormat, kXMP_OmitAllFormatting,
                                 kXMP_ReadOnlyPacket};
  for (const auto& packet : packets) {
    // Parsed once and then written under every option set, so each result is compared with the
    // same starting tree and not with the previous round's output.
    SXMPMeta first(packet.data(), static_cast<unsigned>(packet.size()));
    for (unsigned options : optionSets) {
      SCOPED_TRACE(options);
      std::string text;
      first.SerializeToBuffer(&text, options, 0);
      SXMPMeta second(text.data(), static_cast<unsigned>(text.size()));
      EXPECT_TRUE(SameTree(first, second)) << text;
    }
    std::string text;
    // CR LF line ends, tab indents and a deeper base indent are layout only. None of it may leak
    // into a value, or the trees would differ.
    first.SerializeToBuffer(&text, 0, 0, "\r\n", "\t", 2);
    SXMPMeta third(text.data(), static_cast<unsigned>(text.size()));
    EXPECT_TRUE(SameTree(first, third)) << text;
  }
}

TEST(XmpParse, PacketWrapperAndPadding) {
  SXMPMeta meta;
  meta.SetProperty(kXMP_NS_XMP, "Label", "Red");
  std::string text;
  meta.SerializeToBuffer(&text, 0, 0);
  EXPECT_EQ(text.rfind("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>", 0),
            0u);
  // Although the padding argument is 0, the default output is still padded: this looks for a line
  // of at least 99 spaces, 100 bytes with its newline.
  EXPECT_NE(text.find(std::string(99, ' ') + "\n"), std::string::npos);
  // The closing instruction is 19 characters long, so this also checks that nothing is written
  // after it, not even a newline.
  EXPECT_EQ(text.substr(text.size() - 19), "<?xpacket end=\"w\"?>");
  std::string exact;
  // With this option the number is the size of the whole packet and not the amount of padding, so
  // the result must be 4096 bytes however short its content is.
  meta.SerializeToBuffer(&exact, kXMP_ExactPacketLength, 4096);
  EXPECT_EQ(exact.size(), 4096u);
  // 100 bytes cannot hold the packet. The opening instruction takes 53 and the closing one 19,
  // which leaves 28, fewer than the 43 characters of the RDF namespace name alone. It must throw
  // and not cut the packet short.
  EXPECT_THROW(meta.SerializeToBuffer(&exact, kXMP_ExactPacketLength, 100), XMP_Error);

  std::string compact;
  // The options are passed as a bare number here; the two checks below pin down its effect, which
  // is no wrapper and simple properties written as attributes.
  meta.SerializeToBuffer(&compact, 0x50, 0);
  EXPECT_EQ(compact.find("<?xpacket"), std::string::npos);
  EXPECT_NE(compact.find("xmp:Label=\"Red\""), std::string::npos);
  std::string canonical;
  meta.SerializeToBuffer(&canonical, kXMP_OmitPacketWrapper, 0);
  EXPECT_NE(canonical.find("<xmp:Label>Red</xmp:Label>"), std::string::npos);
}

} // namespace

namespace {

// Whether TEXT, a written packet, holds NAME with VALUE, as an attribute
// or as an element.
bool Holds(const std::string& text, const std::string& name, const std::string& value) {
  // A plain text search: the value is compared in its written form, so it must hold no character
  // that the writer would escape, and an element form that carries attributes is not matched.
  return text.find(name + "=\"" + value + "\"") != std::string::npos ||
         text.find("<" + name + ">" + value + "</" + name + ">") != std::string::npos;
}

} // namespace

// A packet's own alias properties (as other programs write them, beside
// the property they stand for or in its place) are written back as they
// were by a write that sets neither; a write that sets the property they
// stand for gives them its new value, and one that deletes it takes them
// away. A clone carries them too.
TEST(XmpParse, AliasesOfAPacketStayAsTheyWereUnlessTheirPropertyIsWritten) {
  // The exif prefix is not among those in kNs, so the bodies here need it declared in addition.
  const std::string ns = kNs + " xmlns:exif='http://ns.adobe.com/exif/1.0/'";
  // Names listed as absent may not occur anywhere in the written text. For an alias alone this
  // means that the property it stands for, such as xmp:CreateDate, is not added beside it.
  const struct {
    const char* name;
    std::string body;
    std::vector<std::pair<std::string, std::string>> kept; // name, value
    std::vector<std::string> absent;
  } cases[] = {
      {"an alias alone", "exif:DateTimeDigitized='2003-12-14T12:01:44'",
       {{"exif:DateTimeDigitized", "2003-12-14T12:01:44"}}, {"xmp:CreateDate"}},
      {"an alias beside its property, another value",
       "exif:DateTimeDigitized='2003-12-14T12:01:44' xmp:CreateDate='2003-12-14T16:01:44Z'",
       {{"exif:DateTimeDigitized", "2003-12-14T12:01:44"}, {"xmp:CreateDate", "2003-12-14T16:01:44Z"}},
       {}},
      {"an alias of an alternative's default item", "tiff:ImageDescription='Harbour'",
       {{"tiff:ImageDescription", "Harbour"}}, {"dc:description"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SXMPMeta read = Parse("<rdf:Description rdf:about=''" + ns + " " + c.body + "/>");
    // The edit and the write are done on the clone, so a clone that dropped the aliases would fail
    // the checks on the kept names.
    SXMPMeta meta = read.Clone();
    // Rating is neither an alias nor the target of one in any case, so this is a change that must
    // leave the aliases alone.
    meta.SetProperty(kXMP_NS_XMP, "Rating", "3");
    std::string text;
    meta.SerializeToBuffer(&text, kXMP_OmitPacketWrapper);
    for (const auto& [name, value] : c.kept) EXPECT_TRUE(Holds(text, name, value)) << name << "\n" << text;
    for (const std::string& name : c.absent) EXPECT_EQ(text.find(name), std::string::npos) << text;
    EXPECT_TRUE(Holds(text, "xmp:Rating", "3")) << text;
    // Written and read again, it is the same packet to its readers.
    SXMPMeta again(text.data(), static_cast<unsigned>(text.size()));
    std::string reread;
    again.SerializeToBuffer(&reread, kXMP_OmitPacketWrapper);
    // Compares the text and not the trees, so the names under which the values are written have to
    // match as well, byte for byte.
    EXPECT_EQ(reread, text);
  }

  SXMPMeta meta = Parse("<rdf:Description rdf:about=''" + ns +
                        " exif:DateTimeDigitized='2003-12-14T12:01:44' tiff:ImageDescription='Harbour'/>");
  // Each alias meets a different fate: the property behind DateTimeDigitized is set, so the alias
  // must show 2020-01-02T03:04:05 in place of its 2003 value, and the one behind ImageDescription
  // is deleted.
  meta.SetProperty(kXMP_NS_XMP, "CreateDate", "2020-01-02T03:04:05");
  meta.DeleteProperty(kXMP_NS_DC, "description");
  std::string text;
  meta.SerializeToBuffer(&text, kXMP_OmitPacketWrapper);
  EXPECT_TRUE(Holds(text, "xmp:CreateDate", "2020-01-02T03:04:05")) << text;
  EXPECT_TRUE(Holds(text, "exif:DateTimeDigitized", "2020-01-02T03:04:05")) << text;
  EXPECT_EQ(text.find("ImageDescription"), std::string::npos) << text;
  // Searching for the value as well as the name makes sure that the deleted text does not remain
  // under another name, such as dc:description.
  EXPECT_EQ(text.find("Harbour"), std::string::npos) << text;
}
