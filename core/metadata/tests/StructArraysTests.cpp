// Tests of the structure-array family: the general and licensor readers,
// the artwork and licensor writers, whole-packet replacement, and packets
// exchanged with exiftool. data/exiftool-structures.xmp was written by
//   exiftool -o exiftool-structures.xmp -struct '-XMP-iptcExt:LocationShown+={...}' ...
// with the values the first test expects.
#include "core/metadata/StructArrays.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "LocaleScope.h"
#include "TestPackets.h"
#include "core/metadata/DocumentStructures.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/metadata/MutableMetadata.h"

using namespace KelvraCore;
using namespace test_packets;
using test_locale::LocaleScope;

namespace {

typedef std::vector<std::string> StructArraysStrings;

// Reads in binary mode so that the bytes reach the parser unchanged. A missing file gives an empty
// string.
std::string StructArraysReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Passes the length along with the pointer, so the text need not end in a null byte.
boost::shared_ptr<Metadata> FromText(const std::string& text) {
  return boost::make_shared<Metadata>(text.data(), text.size());
}

// Every field of every item as "name=value", items separated by "|".
std::string Fields(const IptcExtStructList& items) {
  // Empty values are left out, so this text does not show whether an empty field was present. The
  // list may not contain null pointers, since each item is dereferenced.
  std::string out;
  for (const IptcExtStructPtr& item : items) {
    if (!out.empty())
      out += "|";
    for (uint32_t i = 0; i < item->GetFieldCount(); ++i) {
      const Tarvo::CString name = item->GetFieldName(i);
      const std::string value = S(item->GetFieldValue(name));
      // The space depends on the field's index, not on whether something was printed before it. An
      // item whose first field is empty thus starts with a space: the second location has no
      // Sublocation and reads "| City=Paris", while "|LicensorName=Second" has none because the
      // name is field 0.
      if (!value.empty())
        out += (i ? " " : "") + S(name) + "=" + value;
    }
  }
  return out;
}

// Expected output of Fields for two locations, including the leading space of the second one.
const char kLocations[] = "Sublocation=Pier 39 City=San Francisco ProvinceState=CA "
                          "CountryName=USA CountryCode=US WorldRegion=North America| "
                          "City=Paris CountryCode=FR";

TEST(StructArrays, ReadsWhatExiftoolWrote) {
  // The artwork date is read as display text, and "3/5/2008" is the US order of month and day.
  // Under another locale the same packet would give other text.
  LocaleScope locale("en_US.UTF-8");
  auto m = FromText(StructArraysReadFile(CORE_METADATA_TEST_DATA "/exiftool-structures.xmp"));
  ASSERT_FALSE(m->ParseFailed());

  IptcExtStructList items;
  // One list serves all three readers in turn. Each call has to replace the former contents,
  // otherwise the locations would turn up among the artworks.
  EXPECT_TRUE(ReadStructArray(*m, kNS_IPTCExt, "LocationShown", items));
  EXPECT_EQ(Fields(items), kLocations);

  // Fields that are arrays or dates in the packet arrive as one display text: the two creators are
  // joined as "Ann; Bob".
  EXPECT_TRUE(ReadArtworkOrObjectDetails(*m, kNS_IPTCExt, "ArtworkOrObject", items));
  EXPECT_EQ(Fields(items), "AOTitle=Sunset AODateCreated=3/5/2008 AOCreator=Ann; Bob "
                           "AOSource=Museum AOSourceInvNo=7 AOCopyrightNotice=(c) Ann");

  // The telephone type stays the full vocabulary URI; no readable label is put in its place.
  EXPECT_TRUE(ReadLicensorDetails(*m, kNS_PLUS, "Licensor", items));
  EXPECT_EQ(Fields(items),
            "LicensorName=Pix Ltd LicensorID=L-1 "
            "LicensorTelephoneType1=http://ns.useplus.org/ldf/vocab/work "
            "LicensorTelephone1=555-1234 LicensorEmail=a@pix.example "
            "LicensorURL=http://pix.example|LicensorName=Second");
}

TEST(StructArrays, ReadEdges) {
  auto m = Make("");
  // Starts with an unrelated item, so that an empty list afterwards shows it was cleared rather
  // than left alone.
  IptcExtStructList items{CreateIptcExtStruct("Licensor")};
  // Absent array, and an array the factory does not know.
  EXPECT_TRUE(ReadStructArray(*m, kNS_IPTCExt, "LocationShown", items));
  EXPECT_TRUE(items.empty());
  // PersonInImage holds plain strings, not structs. The reader still reports success and gives an
  // empty list.
  auto people = Make(Array("Iptc4xmpExt:PersonInImage", {"Ann"}),
                     "xmlns:Iptc4xmpExt='http://iptc.org/std/Iptc4xmpExt/2008-02-29/'");
  items.push_back(CreateIptcExtStruct("Licensor"));
  EXPECT_TRUE(ReadStructArray(*people, kNS_IPTCExt, "PersonInImage", items));
  EXPECT_TRUE(items.empty());

  items.push_back(CreateIptcExtStruct("Licensor"));
  // A refused call returns false and leaves the caller's list alone, hence the size of 1 below.
  // The array name must match in case, and both the namespace and the name must fit.
  EXPECT_FALSE(ReadLicensorDetails(*m, kNS_PLUS, "licensor", items));
  EXPECT_FALSE(ReadLicensorDetails(*m, kNS_IPTCExt, "Licensor", items));
  EXPECT_FALSE(ReadLicensorDetails(*m, nullptr, "Licensor", items));
  EXPECT_EQ(items.size(), 1u);
  // The namespace, unlike the array name, is compared without regard to case. The array is absent
  // from this packet, so the accepted call empties the list.
  EXPECT_TRUE(ReadLicensorDetails(*m, "HTTP://ns.useplus.org/ldf/xmp/1.0/", "Licensor", items));
  EXPECT_TRUE(items.empty());
}

TEST(StructArrays, WriteArtworksAndLicensors) {
  LocaleScope locale("en_US.UTF-8");
  MutableMetadata m;
  IptcExtStructList artworks{CreateIptcExtStruct("ArtworkOrObject")};
  artworks[0]->SetFieldValue("AOCreator", "Ann; Bob");
  artworks[0]->SetFieldValue("AOTitle", "Sunset");
  // A two-digit year in US order. It has to be stored as an ISO 8601 date at midnight UTC:
  // "3/5/08" becomes "2008-03-05T00:00Z".
  artworks[0]->SetFieldValue("AODateCreated", "3/5/08");
  EXPECT_TRUE(m.WriteArtworkOrObjectDetails(kNS_IPTCExt, "ArtworkOrObject", artworks));
  unsigned options = 0;
  // ASSERT, because options is only meaningful when the property was found. The next check wants
  // the array bit without the ordered bit, which is a bag.
  ASSERT_TRUE(m.GetXMP().GetProperty(kNS_IPTCExt, "ArtworkOrObject", nullptr, &options));
  EXPECT_EQ(options & (kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered), kXMP_PropValueIsArray);
  // Prefix for paths into the first item; adding "AOCreator" gives
  // "ArtworkOrObject[1]/Iptc4xmpExt:AOCreator".
  const std::string item = "ArtworkOrObject[1]/Iptc4xmpExt:";
  StructArraysStrings creators;
  for (const Tarvo::CString& c : m.GetArrayValues(kNS_IPTCExt, (item + "AOCreator").c_str()))
    creators.push_back(S(c));
  // The single text "Ann; Bob" was split at the semicolon into an ordered array, the reverse of
  // the joining done by ReadArtworkOrObjectDetails.
  EXPECT_EQ(creators, (StructArraysStrings{"Ann", "Bob"}));
  ASSERT_TRUE(m.GetXMP().GetProperty(kNS_IPTCExt, (item + "AOCreator").c_str(), nullptr, &options));
  EXPECT_TRUE(options & kXMP_PropArrayIsOrdered);
  // Titles are language alternatives. Checking the returned language as well makes sure that the
  // text sits in the x-default item and was not picked from another one.
  std::string title, language;
  ASSERT_TRUE(m.GetXMP().GetLocalizedText(kNS_IPTCExt, (item + "AOTitle").c_str(), "",
                                          "x-default", &language, &title, nullptr));
  EXPECT_EQ(title, "Sunset");
  EXPECT_EQ(language, "x-default");
  EXPECT_EQ(S(m.GetProperty(kNS_IPTCExt, (item + "AODateCreated").c_str())), "2008-03-05T00:00Z");
  // Every field is written, empty ones too.
  EXPECT_TRUE(m.GetXMP().DoesPropertyExist(kNS_IPTCExt, (item + "AOSourceInvNo").c_str()));

  // A date read for display reads back as the same date, years before
  // 1970 included.
  auto old = boost::make_shared<MutableMetadata>();
  // The same list is input of the first write, output of the read and input of the second write.
  // If the display text had only a two-digit year, the second write could not bring back 1880.
  IptcExtStructList read{CreateIptcExtStruct("ArtworkOrObject")};
  read[0]->SetFieldValue("AODateCreated", "3/5/1880");
  EXPECT_TRUE(old->WriteArtworkOrObjectDetails(kNS_IPTCExt, "ArtworkOrObject", read));
  EXPECT_TRUE(ReadArtworkOrObjectDetails(*old, kNS_IPTCExt, "ArtworkOrObject", read));
  EXPECT_TRUE(old->WriteArtworkOrObjectDetails(kNS_IPTCExt, "ArtworkOrObject", read));
  EXPECT_EQ(S(old->GetProperty(kNS_IPTCExt, "ArtworkOrObject[1]/Iptc4xmpExt:AODateCreated")),
            "1880-03-05T00:00Z");

  // Empty lists: an empty array stays, where WriteStructArray removes it.
  EXPECT_TRUE(m.WriteArtworkOrObjectDetails(kNS_IPTCExt, "ArtworkOrObject", {}));
  EXPECT_EQ(m.GetXMP().CountArrayItems(kNS_IPTCExt, "ArtworkOrObject"), 0);
  EXPECT_TRUE(m.GetXMP().DoesPropertyExist(kNS_IPTCExt, "ArtworkOrObject"));
  EXPECT_TRUE(m.WriteStructArray(kNS_IPTCExt, "ArtworkOrObject", {}));
  EXPECT_FALSE(m.GetXMP().DoesPropertyExist(kNS_IPTCExt, "ArtworkOrObject"));

  // The leading null is skipped, so "Pix" becomes Licensor[1] and the licensor without any values
  // becomes Licensor[2].
  IptcExtStructList licensors{IptcExtStructPtr(), CreateIptcExtStruct("Licensor"),
                              CreateIptcExtStruct("Licensor")};
  licensors[1]->SetFieldValue("LicensorName", "Pix");
  EXPECT_TRUE(m.WriteLicensorDetails(kNS_PLUS, "Licensor", licensors));
  ASSERT_TRUE(m.GetXMP().GetProperty(kNS_PLUS, "Licensor", nullptr, &options));
  EXPECT_TRUE(options & kXMP_PropArrayIsOrdered);
  ASSERT_EQ(m.GetXMP().CountArrayItems(kNS_PLUS, "Licensor"), 2);
  // Looks at the item whose fields were left unset: all eight must exist there, though they are
  // empty.
  for (const char* field : {"LicensorName", "LicensorID", "LicensorTelephoneType1",
                            "LicensorTelephone1", "LicensorTelephoneType2", "LicensorTelephone2",
                            "LicensorEmail", "LicensorURL"})
    EXPECT_TRUE(m.GetXMP().DoesPropertyExist(kNS_PLUS,
                                             (std::string("Licensor[2]/plus:") + field).c_str()));
  EXPECT_EQ(S(m.GetProperty(kNS_PLUS, "Licensor[1]/plus:LicensorName")), "Pix");

  // Arrays the dedicated writers do not handle leave the packet alone.
  const std::string before = S(m.SerializeToString());
  EXPECT_FALSE(m.WriteLicensorDetails(kNS_IPTCExt, "Licensor", licensors));
  EXPECT_FALSE(m.WriteLicensorDetails(kNS_PLUS, "licensor", licensors));
  EXPECT_FALSE(m.WriteArtworkOrObjectDetails(kNS_PLUS, "ArtworkOrObject", artworks));
  EXPECT_FALSE(m.WriteArtworkOrObjectDetails(nullptr, "ArtworkOrObject", artworks));
  EXPECT_EQ(S(m.SerializeToString()), before);
}

TEST(StructArrays, ReplacePacketFromText) {
  auto m = boost::make_shared<MutableMetadata>(Make("<xmp:Label>old</xmp:Label>"));
  // Differs from the packet, which has no keywords, so the check after the replacement can only be
  // met by the cached list.
  m->SetKeywords({"kept"});
  // The new packet takes the place of the old one and is not merged into it: Label is gone
  // although the new text does not mention it.
  m->ReplacePacketFromText(Tarvo::CString::FromUTF8(Packet("<xmp:Rating>4</xmp:Rating>")));
  EXPECT_EQ(S(m->GetProperty(kNS_XMP, "Rating")), "4");
  EXPECT_EQ(S(m->GetProperty(kNS_XMP, "Label")), "");
  EXPECT_EQ(S(m->GetKeywords().front()), "kept"); // caches untouched

  // Text that does not parse throws and leaves the packet as it was.
  EXPECT_THROW(m->ReplacePacketFromText("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF"), XMP_Error);
  EXPECT_EQ(S(m->GetProperty(kNS_XMP, "Rating")), "4");
  // Empty text is accepted, unlike broken text, and leaves a packet without properties.
  m->ReplacePacketFromText(Tarvo::CString());
  EXPECT_EQ(S(m->GetProperty(kNS_XMP, "Rating")), "");
}

// What we write, exiftool reads back with the same values. Its -X -struct
// output is RDF, which the XMP core reads too.
TEST(StructArrays, ExiftoolReadsWhatWeWrite) {
  // A status other than 0 means that the shell could not run exiftool. The test is then skipped,
  // not failed, so the suite also runs on machines without it.
  if (std::system("exiftool -ver >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "exiftool is not installed";
  // Declared outside the block so that the packet outlives the locale, which ends with the block
  // before exiftool is started.
  MutableMetadata m;
  {
    // exiftool itself runs in the caller's locale.
    LocaleScope locale("en_US.UTF-8");
    // The values come from a file that exiftool wrote, so they pass through the readers and
    // writers here and back to exiftool.
    auto source = FromText(StructArraysReadFile(CORE_METADATA_TEST_DATA "/exiftool-structures.xmp"));
    IptcExtStructList locations, artworks, licensors;
    ASSERT_TRUE(ReadStructArray(*source, kNS_IPTCExt, "LocationShown", locations));
    ASSERT_TRUE(ReadArtworkOrObjectDetails(*source, kNS_IPTCExt, "ArtworkOrObject", artworks));
    ASSERT_TRUE(ReadLicensorDetails(*source, kNS_PLUS, "Licensor", licensors));
    ASSERT_TRUE(m.WriteStructArray(kNS_IPTCExt, "LocationShown", locations));
    ASSERT_TRUE(m.WriteArtworkOrObjectDetails(kNS_IPTCExt, "ArtworkOrObject", artworks));
    ASSERT_TRUE(m.WriteLicensorDetails(kNS_PLUS, "Licensor", licensors));
  }

  // Must be a writable array: mkdtemp replaces the six X characters in place with the name it
  // chose.
  char folder[] = "/tmp/kelvra-structures-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/written.xmp";
  {
    // The inner block closes the stream, which flushes the packet to disk before exiftool opens
    // the file.
    std::ofstream out(path, std::ios::binary);
    out << S(m.SerializeToString());
  }
  std::string printed;
  // If the pipe cannot be opened, printed stays empty and the checks below report it.
  if (FILE* pipe = popen(("exiftool -X -struct '" + path + "'").c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    // The buffer has no terminating null, so the number of bytes read is passed to append; 0 ends
    // the loop at the end of output.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
      printed.append(buffer, n);
    pclose(pipe);
  }
  // Cleans up before the ASSERT below, which would otherwise leave the file behind when it fails.
  // The file goes first, since rmdir removes only empty folders.
  std::remove(path.c_str());
  rmdir(folder);

  auto read = FromText(printed);
  ASSERT_FALSE(read->ParseFailed()) << printed;
  // In its RDF output exiftool puts the properties into namespaces of its own, named after its tag
  // groups, so the lookups use these and the matching XMP-iptcExt and XMP-plus prefixes instead of
  // the IPTC and PLUS ones.
  const char* ext = "http://ns.exiftool.org/XMP/XMP-iptcExt/1.0/";
  const char* plus = "http://ns.exiftool.org/XMP/XMP-plus/1.0/";
  // The parameter path hides the file path of the same name declared above.
  auto value = [&](const char* ns, const std::string& path) {
    return S(read->GetProperty(ns, path.c_str()));
  };
  EXPECT_EQ(value(ext, "LocationShown[1]/XMP-iptcExt:Sublocation"), "Pier 39");
  EXPECT_EQ(value(ext, "LocationShown[1]/XMP-iptcExt:WorldRegion"), "North America");
  EXPECT_EQ(value(ext, "LocationShown[2]/XMP-iptcExt:City"), "Paris");
  EXPECT_EQ(value(ext, "LocationShown[2]/XMP-iptcExt:CountryCode"), "FR");
  EXPECT_EQ(value(ext, "ArtworkOrObject[1]/XMP-iptcExt:AOTitle"), "Sunset");
  EXPECT_EQ(value(ext, "ArtworkOrObject[1]/XMP-iptcExt:AOCreator[1]"), "Ann");
  EXPECT_EQ(value(ext, "ArtworkOrObject[1]/XMP-iptcExt:AOCreator[2]"), "Bob");
  // rfind with position 0 can match only at the start, so this is a prefix test. The date is
  // written with colons by exiftool, and the time after it is left open.
  EXPECT_EQ(value(ext, "ArtworkOrObject[1]/XMP-iptcExt:AODateCreated").rfind("2008:03:05", 0), 0u);
  EXPECT_EQ(value(ext, "ArtworkOrObject[1]/XMP-iptcExt:AOSourceInvNo"), "7");
  EXPECT_EQ(value(ext, "ArtworkOrObject[1]/XMP-iptcExt:AOCopyrightNotice"), "(c) Ann");
  EXPECT_EQ(value(plus, "Licensor[1]/XMP-plus:LicensorName"), "Pix Ltd");
  // Here exiftool prints its readable label for the vocabulary URI that was written, so getting
  // "Work" shows that it recognized the value.
  EXPECT_EQ(value(plus, "Licensor[1]/XMP-plus:LicensorTelephoneType1"), "Work");
  EXPECT_EQ(value(plus, "Licensor[1]/XMP-plus:LicensorURL"), "http://pix.example");
  EXPECT_EQ(value(plus, "Licensor[2]/XMP-plus:LicensorName"), "Second");
}

} // namespace
