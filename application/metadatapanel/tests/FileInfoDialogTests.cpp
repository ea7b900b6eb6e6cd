// Kelvra's File Info dialog: which of the field table's fields it shows,
// their texts from a packet, and the edits written back as the panel
// writes its own.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "application/metadatapanel/FileInfoDialog.h"
#include "application/metadatapanel/MetadataFields.h"
#include "platform/fileinfo/PlatFileInfo.h"
#include "platform/xmp/XMPClient.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;
using plat::fileinfo::Field;

// Holds one property of each form the tests read: a date as a plain attribute, a description as a
// language alternative and the keywords as a bag with a single item.
const char* const kPacket =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
    "xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/' photoshop:DateCreated='2021-05-04'>"
    "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Old harbour</rdf:li></rdf:Alt></dc:description>"
    "<dc:subject><rdf:Bag><rdf:li>sea</rdf:li></rdf:Bag></dc:subject>"
    "</rdf:Description></rdf:RDF></x:xmpmeta>";

class FileInfoDialogFields : public ::testing::Test {
protected:
  // The group table outlives a test, so it is emptied before and after each one. Otherwise groups
  // changed elsewhere could decide which fields the dialog list shows.
  void SetUp() override { ClearMetadataGroups(); }
  void TearDown() override { ClearMetadataGroups(); }

  // Gives the first field with the label, or null. The pointer goes into the caller's vector, so
  // it holds only while that vector is not resized.
  static Field* Find(std::vector<Field>& fields, const std::string& label) {
    for (Field& f : fields)
      if (f.label == label)
        return &f;
    return nullptr;
  }
  // Parses the packet afresh and reads one property. A missing property leaves the value empty, so
  // "" stands for both absent and empty. Array items in the path count from 1.
  static std::string Get(const CString& packet, const char* ns, const char* path) {
    const std::string text = packet.UTF8String();
    SXMPMeta meta(text.data(), unsigned(text.size()));
    std::string value;
    meta.GetProperty(ns, path, &value, nullptr);
    return value;
  }
};

TEST_F(FileInfoDialogFields, ShowTheSwitchedOnGroupsEditableTextFieldsOnce) {
  std::vector<Field> fields = FileInfoFields(CString::FromUTF8(kPacket));
  ASSERT_FALSE(fields.empty());
  EXPECT_EQ(fields.front().panel, "IPTC Core") << "the legacy IPTC group is switched off";
  std::set<std::pair<std::string, std::string>> seen;
  std::set<std::string> panels;
  for (const Field& f : fields) {
    // Identity is the namespace with the property, not the label, so one property offered under
    // two labels would fail here.
    EXPECT_TRUE(seen.emplace(f.ns, f.property).second) << f.label << " shows twice";
    panels.insert(f.panel);
  }
  EXPECT_FALSE(panels.count("File Properties")) << "no editable field there";
  EXPECT_FALSE(Find(fields, "Copyright Status")) << "a pick list stays the panel's";
  EXPECT_FALSE(Find(fields, "Location in which the image was created")) << "a structure stays the panel's";
  ASSERT_TRUE(Find(fields, "Description"));
  EXPECT_EQ(Find(fields, "Description")->text, "Old harbour");
  EXPECT_TRUE(Find(fields, "Description")->multiLine);
  ASSERT_TRUE(Find(fields, "Keywords"));
  EXPECT_EQ(Find(fields, "Keywords")->text, "sea");
}

TEST_F(FileInfoDialogFields, EditsLandInThePropertiesThePanelWrites) {
  const CString packet = CString::FromUTF8(kPacket);
  std::vector<Field> fields = FileInfoFields(packet);
  // The texts cover different cases: a line break, properties the packet lacks, a list typed with
  // a semicolon and a date that cannot be read.
  const std::map<std::string, std::string> typed = {{"Description", "New harbour\nat dawn"},
                                                    {"Copyright Notice", "(c) 2024 Ann"},
                                                    {"Title", "Harbour"},
                                                    {"Keywords", "sea; boat"},
                                                    {"Date Created", "not a date"}};
  for (const auto& [label, text] : typed) {
    Field* f = Find(fields, label);
    ASSERT_TRUE(f) << label;
    f->text = text;
    f->edited = true;
  }
  const CString out = ApplyFileInfoFields(packet, fields);
  EXPECT_EQ(Get(out, kXMP_NS_DC, "description[1]"), "New harbour\nat dawn");
  EXPECT_EQ(Get(out, kXMP_NS_DC, "rights[1]"), "(c) 2024 Ann");
  EXPECT_EQ(Get(out, kXMP_NS_DC, "title[1]"), "Harbour");
  // "sea; boat" is split at the semicolon into two bag items without the space, so the second item
  // is "boat".
  EXPECT_EQ(Get(out, kXMP_NS_DC, "subject[2]"), "boat");
  EXPECT_EQ(Get(out, kXMP_NS_Tessaline, "DateCreated"), "2021-05-04") << "a text that is no date changes nothing";

  // Emptying a field removes the property; an unreadable packet comes back as it was.
  Find(fields, "Description")->text.clear();
  // Starts again from the original packet, where the description is "Old harbour", so an empty
  // answer proves a removal. The other fields still carry their edits.
  EXPECT_EQ(Get(ApplyFileInfoFields(packet, fields), kXMP_NS_DC, "description[1]"), "");
  const CString broken = CString::FromUTF8("<x:xmpmeta");
  // The fields are still marked as edited here, yet the text must come back byte for byte.
  EXPECT_EQ(ApplyFileInfoFields(broken, fields).UTF8String(), "<x:xmpmeta");
}

} // namespace
} // namespace KelvraUI
