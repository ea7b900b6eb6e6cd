// Tests of the display dispatch and its generic rules: field keys against
// namespaces, case rules of the property names, lists with their
// separators, language texts, dates and contact fields.
#include "core/metadata/MetadataDisplayStrings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "FakeNode.h"
#include "TestPackets.h"
#include "core/metadata/DateFormatting.h"
#include "core/metadata/FieldDisplayStrings.h"
#include "core/metadata/MetadataNamespaces.h"
#include "framework/files/CStringTable.h"

using namespace KelvraCore;
using namespace test_packets;

namespace {

// Passed to Make as its second argument by the tests whose packets use these prefixes, since an
// element with an undeclared prefix would not parse. The tests write tiff, dc, photoshop, exif,
// xmp and crs elements without declaring them here. Each piece but the last ends in a space
// because adjacent literals join with nothing between them.
const char* const kIptcExtNS = "xmlns:Iptc4xmpExt='http://iptc.org/std/Iptc4xmpExt/2008-02-29/' "
                               "xmlns:Iptc4xmpCore='http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/' "
                               "xmlns:plus='http://ns.useplus.org/ldf/xmp/1.0/' "
                               "xmlns:xmpRights='http://ns.adobe.com/xap/1.0/rights/' "
                               "xmlns:pdf='http://ns.adobe.com/pdf/1.3/'";

// The node is always null here, so the text can come only from the packet. Node values need a
// direct call of GetMetadataDisplayString.
std::string Show(const MetadataPtr& m, const char* ns, const char* property, uint32_t options = 0) {
  return S(GetMetadataDisplayString(nullptr, m, ns, property, options));
}

// Sets the date and time flags but not hasTimeZone, so the result is a time without a zone. A
// caller comparing with a stored "Z" time has to set that flag itself.
XMP_DateTime DisplayStringsDate(int y, int mo, int d, int h, int mi, int s) {
  XMP_DateTime date;
  date.year = y, date.month = mo, date.day = d, date.hour = h, date.minute = mi, date.second = s;
  date.hasDate = date.hasTime = true;
  return date;
}

// A null or empty namespace sends the name to the field keys. "Make" therefore shows nothing
// there, although the packet holds tiff:Make and the tiff namespace reads it as "Canon". A null
// property gives an empty text too.
TEST(DisplayDispatch, EmptyNamespaceIsAFieldKeyAndUnknownKeysShowNothing) {
  auto m = Make("<tiff:Make>Canon</tiff:Make>");
  EXPECT_EQ(Show(m, "", "NoSuchKey"), "");
  EXPECT_EQ(Show(m, nullptr, "Make"), ""); // a property name is not a key
  EXPECT_EQ(Show(m, kNS_TIFF, nullptr), "");
  EXPECT_EQ(Show(m, kNS_TIFF, "Make"), "Canon");
  EXPECT_EQ(S(GetMetadataDisplayStringForKey(nullptr, m, "NoSuchKey")), "");
}

TEST(DisplayDispatch, WithoutMetadataOnlyTheNodeValuesAnswer) {
  auto node = fake_node::MakeFakeNode();
  // The fake getters read these fields at call time, so they can be set after the node is made.
  // quickMetadataLoaded stays false: the getters hand over 3 and 6 but return false.
  node->rating = 3;
  node->rotation = 6;
  // Null metadata must give an empty text and no error. "Rating" is asked for under the dc
  // namespace, so the node's rating of 3 must not leak into the answer.
  EXPECT_EQ(S(GetMetadataDisplayString(node, nullptr, kNS_DC, "Rating", 0)), "");
  EXPECT_EQ(S(GetMetadataDisplayString(node, nullptr, kNS_TIFF, "Make", 0)), "");
  EXPECT_EQ(S(GetMetadataDisplayString(nullptr, nullptr, kNS_XMP, "CreateDate", 0)), "");
}

TEST(DisplayDispatch, ListSeparatorsAndNameCase) {
  // XMP names are case-sensitive, so each pair of spellings is stored as two separate properties.
  // The keyword lists hold equal items, which leaves the separator as the only difference; the two
  // person lists hold different names, which shows the spelling that was read.
  auto m = Make(
      Array("photoshop:Keywords", {"a", "b", "c"}) + Array("photoshop:keywords", {"a", "b", "c"}) +
          Array("dc:subject", {"a", "b", "c"}) +
          "<dc:title><rdf:Alt><rdf:li xml:lang='fr'>Titre</rdf:li>"
          "<rdf:li xml:lang='x-default'>Title</rdf:li></rdf:Alt></dc:title>" +
          Array("Iptc4xmpExt:personInImage", {"Ann", "Bo"}) +
          Array("Iptc4xmpExt:PersonInImage", {"X", "Y"}) + Array("xmp:Authors", {"P", "Q"}, "Seq"),
      kIptcExtNS);
  EXPECT_EQ(Show(m, kNS_Tessaline, "Keywords"), "a; b; c");
  EXPECT_EQ(Show(m, kNS_Tessaline, "keywords"), "a, b, c"); // case-sensitive: default list
  EXPECT_EQ(Show(m, kNS_DC, "subject"), "a, b, c");
  // The x-default item wins even though the French one is stored first.
  EXPECT_EQ(Show(m, kNS_DC, "title"), "Title");
  // Extension names match ignoring case and read the spelling asked for.
  EXPECT_EQ(Show(m, kNS_IPTCExt, "personInImage"), "Ann; Bo");
  // The rule for this name applies in any case, but the packet has no property spelt this way, so
  // the read finds nothing.
  EXPECT_EQ(Show(m, kNS_IPTCExt, "PERSONINIMAGE"), "");
  EXPECT_EQ(Show(m, kNS_IPTCExt, "PersonInImage"), "X; Y");
}

TEST(DisplayDispatch, UnlistedPropertiesShowStoredTextOrTheirList) {
  // Tint and ToneCurve share a namespace but differ in form, simple text against an array.
  // pdf:Producer is stored as an array to show that this namespace does join its items, with ", ".
  auto m = Make("<crs:Tint>+12</crs:Tint><dc:source>$$$/Kelvra/Metadata/Urgency/High=High"
                "</dc:source><pdf:Keywords>x, y</pdf:Keywords>" +
                    Array("pdf:Producer", {"p1", "p2"}) +
                    Array("crs:ToneCurve", {"0, 0", "255, 255"}, "Seq"),
                kIptcExtNS);
  EXPECT_EQ(Show(m, kNS_RawSettings, "Tint"), "+12");
  EXPECT_EQ(Show(m, kNS_RawSettings, "ToneCurve"), ""); // text only
  EXPECT_EQ(Show(m, kXMP_NS_PDF, "Keywords"), "x, y");
  EXPECT_EQ(Show(m, kXMP_NS_PDF, "Producer"), "p1, p2");
  // The text after "=" is the default, shown when the dictionary has no entry for the key before
  // it.
  EXPECT_EQ(Show(m, kNS_DC, "source"), "High"); // a stored key is localised
  // An unregistered namespace and the malformed path below both end as an empty text. Neither may
  // let an XMP_Error through.
  EXPECT_EQ(Show(m, "http://example.com/unregistered/", "x"), "");
  EXPECT_EQ(Show(m, kNS_TIFF, "Make["), ""); // a path the library refuses
}

TEST(DisplayDispatch, Dates) {
  auto m = Make("<exif:DateTimeOriginal>yesterday</exif:DateTimeOriginal>"
                "<xmp:CreateDate>2008-03-05T07:08:09Z</xmp:CreateDate>"
                "<tiff:DateTime>2007-01-02T03:04:05</tiff:DateTime>");
  // A value that is not a date is shown as stored instead of being dropped.
  EXPECT_EQ(Show(m, kNS_EXIF, "DateTimeOriginal"), "yesterday");
  // The expected texts are made by FormatDateTime itself, so these checks cover which date is read
  // and in which form, not the wording of the format.
  const XMP_DateTime created = DisplayStringsDate(2008, 3, 5, 7, 8, 9);
  XMP_DateTime utc = created;
  // With the zone flag set and the offset left at zero, this equals the stored "Z".
  utc.hasTimeZone = true;
  // The packet has no such exif property; the answer comes from xmp:CreateDate.
  EXPECT_EQ(Show(m, kNS_EXIF, "DateTimeDigitized"), S(FormatDateTime(utc, DateAndTime)));
  EXPECT_EQ(Show(m, kNS_XMP, "CreateDate", kDisplayDateOnly), S(FormatDateTime(utc, DateOnly)));
  EXPECT_EQ(Show(m, kNS_XMP, "CreateDate", kDisplayXMPDates), "2008-03-05T07:08:09Z");
  // The stored time has no zone, and none is added.
  EXPECT_EQ(Show(m, kNS_TIFF, "DateTime", kDisplayXMPDates), "2007-01-02T03:04:05");
}

TEST(DisplayDispatch, LanguageTextsContactFieldsAndHistory) {
  auto m = Make("<Iptc4xmpCore:CreatorContactInfo rdf:parseType='Resource'>"
                "<Iptc4xmpCore:CiAdrCity>Lyon</Iptc4xmpCore:CiAdrCity>"
                "</Iptc4xmpCore:CreatorContactInfo>"
                "<photoshop:History>\tcropped\tand toned  </photoshop:History>"
                "<xmpRights:UsageTerms><rdf:Alt><rdf:li xml:lang='fr'>Non</rdf:li>"
                "<rdf:li xml:lang='x-default'>No reuse</rdf:li></rdf:Alt></xmpRights:UsageTerms>"
                "<exif:UserComment>plain</exif:UserComment>" +
                    Array("Iptc4xmpCore:Scene", {"010100", "011000"}),
                kIptcExtNS);
  // The city is stored inside the CreatorContactInfo structure but is asked for by its field name
  // alone. A field missing from the structure, as in the next check, gives an empty text.
  EXPECT_EQ(Show(m, kNS_IPTCCore, "CiAdrCity"), "Lyon");
  EXPECT_EQ(Show(m, kNS_IPTCCore, "CiAdrCtry"), "");
  // Tabs become spaces and the blanks at both ends are trimmed.
  EXPECT_EQ(Show(m, kNS_Tessaline, "History"), "cropped and toned");
  EXPECT_EQ(Show(m, kNS_XMPRights, "UsageTerms"), "No reuse");
  // The language-text read of a value that is not a language alternative
  // is the XMP library's error, which reaches the caller.
  EXPECT_THROW(Show(m, kNS_EXIF, "UserComment"), XMP_Error);
  EXPECT_EQ(Show(m, kNS_IPTCCore, "Scene"), "010100; 011000");
}

} // namespace

namespace {

// Each row builds its own packet. Case rules differ by property: "TRUE" and "SOFTWAREIMAGE" are
// accepted in any case and "pr-non" is too, but "ag-a18" is not taken for "AG-A18". A code without
// its vocabulary address, such as the bare "print", counts as no selection. Urgency 3 has no word
// and shows its number.
TEST(RightsDisplayRules, CodesAsWords) {
  const std::string plusBase = "http://ns.useplus.org/ldf/vocab/";
  const std::string dstBase = "http://cv.iptc.org/newscodes/digitalsourcetype/";
  struct Case {
    const char* ns;
    const char* property;
    std::string element; // the property as stored, "" for none
    const char* text;
  } cases[] = {
      {kNS_Tessaline, "Urgency", "<photoshop:Urgency>1</photoshop:Urgency>", "High"},
      {kNS_Tessaline, "Urgency", "<photoshop:Urgency>3</photoshop:Urgency>", "3"},
      {kNS_Tessaline, "Urgency", "", "None"},
      {kNS_XMPRights, "Marked", "<xmpRights:Marked>TRUE</xmpRights:Marked>", "Copyrighted"},
      {kNS_XMPRights, "Marked", "<xmpRights:Marked>False</xmpRights:Marked>", "Public Domain"},
      {kNS_XMPRights, "Marked", "<xmpRights:Marked></xmpRights:Marked>", "Unknown"},
      {kNS_XMPRights, "Marked", "", "Unknown"},
      {kNS_IPTCExt, "DigitalSourceType",
       "<Iptc4xmpExt:DigitalSourceType>" + dstBase + "print</Iptc4xmpExt:DigitalSourceType>",
       "Digitised from a print on non-transparent medium"},
      {kNS_IPTCExt, "digitalsourcetype",
       "<Iptc4xmpExt:digitalsourcetype>" + dstBase +
           "SOFTWAREIMAGE</Iptc4xmpExt:digitalsourcetype>",
       "Created by software"},
      {kNS_IPTCExt, "DigitalSourceType",
       "<Iptc4xmpExt:DigitalSourceType>print</Iptc4xmpExt:DigitalSourceType>", "(Select Value)"},
      {kNS_PLUS, "MinorModelAgeDisclosure",
       "<plus:MinorModelAgeDisclosure>" + plusBase + "AG-A18</plus:MinorModelAgeDisclosure>",
       "Age 18"},
      {kNS_PLUS, "MinorModelAgeDisclosure",
       "<plus:MinorModelAgeDisclosure>" + plusBase + "ag-a18</plus:MinorModelAgeDisclosure>",
       "(Select Value)"},
      {kNS_PLUS, "PropertyReleaseStatus",
       "<plus:PropertyReleaseStatus>" + plusBase + "pr-non</plus:PropertyReleaseStatus>", "None"},
      {kNS_PLUS, "ModelReleaseStatus",
       "<plus:ModelReleaseStatus>" + plusBase + "MR-LMR</plus:ModelReleaseStatus>",
       "Limited or Incomplete Model Releases"},
      {kNS_PLUS, "MinorModelAgeDisclosure", "", "(Select Value)"},
      {kNS_PLUS, "PropertyReleaseStatus", "", "(Select Value)"},
      {kNS_PLUS, "ModelReleaseStatus", "", "(Select Value)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Show(Make(c.element, kIptcExtNS), c.ns, c.property), c.text)
        << c.property << " " << c.element;
}

// Under a German locale with a few translated keys: words, units and both
// decimal marks follow the dictionary. Messages go to stderr.
bool TranslatedTextsMatch() {
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  // The entries have to be in the table before the first display call below, because the texts are
  // read once per run.
  Tarvo::CStringTable* table = Tarvo::CStringTable::Get(true);
  auto add = [&](const char* key, const char* text) {
    table->Add(key, Tarvo::CString::FromUTF8(text), true);
  };
  add("/Kelvra/Decimal", ",");
  add("/Kelvra/Metadata/MeteringMode/Pattern", "Mehrfeld");
  add("/Kelvra/Metadata/FocalLengthTemplate", "^0 Millimeter");
  // Has no blank of its own; "a| b" shows that the code adds one after the separator.
  add("/Kelvra/Metadata/KeywordSeperator", "|");
  add("/Kelvra/Metadata/Label/Keywords", "Stichw\u00F6rter");
  add("/Kelvra/Metadata/LabelValuePair", "^0 : ^1");
  // The places take width, height and resolution: 2400 / 300 = 8 inches = 20.32 cm, shown as
  // "20,3", and 3000 / 300 = 10 inches = 25.4 cm.
  add("/Kelvra/Metadata/XYDPIDimensionCmResolutionTemplate", "^0 \u00D7 ^1 cm (^2 dpi)");
  auto m = Make("<exif:MeteringMode>5</exif:MeteringMode><exif:FocalLength>50/1"
                "</exif:FocalLength><exif:PixelXDimension>2400</exif:PixelXDimension>"
                "<exif:PixelYDimension>3000</exif:PixelYDimension>"
                "<tiff:XResolution>300/1</tiff:XResolution>" +
                Array("photoshop:Keywords", {"a", "b"}));
  // The calls run while this array is initialised, so after all the entries were added. The
  // keyword property uses the translated "|", while the tooltip of the keywords field still joins
  // with ", ".
  const struct {
    std::string got, want;
  } checks[] = {
      {Show(m, kNS_EXIF, "MeteringMode"), "Mehrfeld"},
      {Show(m, kNS_EXIF, "FocalLength"), "50,0 Millimeter"},
      {Show(m, kNS_Tessaline, "Keywords"), "a| b"},
      {S(GetFieldDisplayString(nullptr, m, Tarvo::CString("keywords"), FieldDisplayMode::Tooltip)),
       "Stichw\u00F6rter : a, b"},
      {S(GetFieldDisplayString(nullptr, m, Tarvo::CString("dimensions-in-cm"),
                               FieldDisplayMode::ValueOnly)),
       "20,3 \u00D7 25,4 cm (300 dpi)"},
  };
  // Goes on after a mismatch so that one run prints them all.
  bool ok = true;
  for (const auto& c : checks) {
    if (c.got != c.want) {
      std::fprintf(stderr, "got '%s', want '%s'\n", c.got.c_str(), c.want.c_str());
      ok = false;
    }
  }
  return ok;
}

TEST(DisplayDictionary, ATranslationChangesWordsUnitsAndDecimalMarks) {
  // Dictionaries and decimal marks are read once per run, so the check runs
  // in a fresh copy of this program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit status carries the result out of the child process. The locale and the dictionary
  // entries set there end with it and cannot reach other tests.
  EXPECT_EXIT(std::exit(TranslatedTextsMatch() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

} // namespace
