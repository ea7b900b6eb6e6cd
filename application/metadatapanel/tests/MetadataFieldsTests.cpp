// The metadata field table: the fifteen fixed groups with their fields and
// defaults, the groups of the File Info library's custom panels (through a
// fake library), and building only on demand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/metadatapanel/FileInfoLibrary.h"
#include "application/metadatapanel/MetadataFields.h"
#include "application/metadatapanel/tests/MetadataTestSupport.h"
#include "application/shell/ShellLibraries.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;

using namespace KelvraUI::testing;

/// Hands out a scripted list of custom-panel items.
class FakeFileInfo final : public FileInfoLibrary {
public:
  // Handed out in this order, so a test fills it before the groups are built.
  std::vector<FileInfoPanelItem> items;
  bool panesExist = true;
  bool sessionMade = false, initCalled = false, termCalled = false, disposed = false;
  // Position of the next item to hand out. Nothing sets it back, so one fake lists its items only
  // once.
  size_t next = 0;

  // The answer travels through the reference and the returned 0 reports that the call itself
  // worked, so "no panels" is not an error.
  int32_t DoDynamicPanesExist(bool& exist) override {
    exist = panesExist;
    return 0;
  }
  // The fake serves as its own session, so there is nothing to allocate and Dispose has only to
  // note that it was called.
  FileInfoSession Make(const FileInfoSettings&) override {
    sessionMade = true;
    return this;
  }
  void Dispose(FileInfoSession) override { disposed = true; }
  int32_t SimulateDialogInit(FileInfoSession) override {
    initCalled = true;
    return 0;
  }
  int32_t SimulateDialogTerm(FileInfoSession) override {
    termCalled = true;
    return 0;
  }
  // With two items the calls set more to true, true and then false. On the last one the item is
  // left untouched, so a caller must look at more before using it.
  int32_t GetNextPanelItemRecord(FileInfoSession, FileInfoPanelItem& item, bool& more) override {
    more = next < items.size();
    if (more)
      item = items[next++];
    return 0;
  }
  // The preset calls all report failure, as the tests that install this fake look only at custom
  // panels. The template test leaves the fake out.
  int32_t GetPresetPath(CString&) override { return -1; }
  int32_t GetPresetList(std::vector<CString>&) override { return -1; }
  int32_t GetPresetXMP(const CString&, CString&) override { return -1; }
  int32_t DeletePreset(const CString&) override { return -1; }
  int32_t AddPreset(const CString&, const CString&) override { return -1; }
  void DefaultDialogInitRecord(FileInfoDialogRecord&) override {}
};

int32_t StartsFine(void*) { return 0; }
void Stops() {}

class FieldTable : public ::testing::Test {
protected:
  void SetUp() override { ClearMetadataGroups(); }
  // The library pointer is dropped here because the fake is a member of the fixture and dies with
  // it. The library is terminated while the test's start and stop entries are still set, and only
  // then are the entries emptied.
  void TearDown() override {
    ClearMetadataGroups();
    SetFileInfoLibrary(nullptr);
    TerminateFileInfoLibrary();
    SetFileInfoLibraryEntries(FileInfoLibraryEntries());
  }
  /// Installs the fake and a File Info library that starts.
  void UseFake() {
    SetFileInfoLibrary(&fake);
    FileInfoLibraryEntries entries;
    entries.start = &StartsFine;
    entries.stop = &Stops;
    SetFileInfoLibraryEntries(entries);
    // Ends any library state left from before, now that the new entries are in place, so an
    // earlier start cannot decide the outcome.
    TerminateFileInfoLibrary();
  }
  // Builds an editable text item unless told otherwise. All items share one namespace, so tests
  // tell them apart by panel, label and property.
  static FileInfoPanelItem Item(const char* panel, const char* label, const char* property,
                                bool readOnly = false, const char* type = "edit_text") {
    FileInfoPanelItem item;
    item.panelName = C(panel);
    item.label = C(label);
    item.namespaceURI = C("http://example.com/custom/");
    item.property = C(property);
    item.readOnly = readOnly;
    item.itemType = C(type);
    return item;
  }
  FakeFileInfo fake;
};

// Compares by position, so moving a group or adding a field to one means changing this table as
// well. The labels are the stored form, localisation key included.
TEST_F(FieldTable, TheFixedGroupsComeInOrderWithTheirDefaultsAndFieldCounts) {
  const struct {
    const char* id;
    const char* label;
    bool expanded;
    int32_t shownState;
    size_t fields;
  } expected[] = {
      {"fileRoot", "$$$/Kelvra/Metadata/Head/File=File Properties", true, 2, 19},
      {"iptcRoot", "$$$/Kelvra/Metadata/Head/IPTC=IPTC (IIM, legacy)", false, 0, 20},
      {"iptcCoreRoot", "$$$/Kelvra/Metadata/Head/IPTCCore=IPTC Core", false, 2, 31},
      {"iptcExtRoot", "$$$/Kelvra/Metadata/Head/IPTCExt=IPTC Extension", false, 2, 24},
      {"fontsRoot", "$$$/Kelvra/Metadata/Head/Fonts=Fonts", true, 2, 1},
      {"linkedFilesRoot", "$$$/Kelvra/Metadata/Head/LinkedFiles=Linked Files", true, 2, 1},
      {"platesRoot", "$$$/Kelvra/Metadata/Head/Plates=Plates", true, 2, 1},
      {"colorantsRoot", "$$$/Kelvra/Metadata/Head/DocumentSwatches=Document Swatches", true, 2, 1},
      {"exifRoot", "$$$/Kelvra/Metadata/Head/Exif=Camera Data (Exif)", true, 2, 41},
      {"gpsRoot", "$$$/Kelvra/Metadata/Head/GPS=GPS", true, 2, 21},
      {"rawRoot", "$$$/Kelvra/Metadata/Head/Gloam=Gloam", true, 2, 42},
      {"audioRoot", "$$$/Kelvra/Metadata/Head/Audio=Audio", true, 2, 19},
      {"videoRoot", "$$$/Kelvra/Metadata/Head/Video=Video", true, 2, 15},
      {"historyRoot", "$$$/Kelvra/Metadata/Head/History=Edit History", true, 2, 2},
      {"plimsyRoot", "$$$/Kelvra/Metadata/Head/Plimsy=Plimsy", true, 2, 1},
  };
  const MetadataGroupList& groups = GetMetadataGroups(true);
  // Stops the test on a wrong count, since the loop below indexes the groups up to 14.
  ASSERT_EQ(groups.size(), 15u) << "no custom panels on this system";
  for (size_t i = 0; i < 15; ++i) {
    EXPECT_EQ(S(groups[i].id), expected[i].id);
    EXPECT_EQ(S(groups[i].label), expected[i].label);
    EXPECT_EQ(groups[i].expanded, expected[i].expanded) << expected[i].id;
    EXPECT_EQ(groups[i].shownState, expected[i].shownState) << expected[i].id;
    EXPECT_EQ(groups[i].checkState, 0);
    ASSERT_EQ(groups[i].fields.size(), expected[i].fields) << expected[i].id;
    for (size_t j = 0; j < groups[i].fields.size(); ++j) {
      const MetadataField& f = groups[i].fields[j];
      // Each field records its own position within its group, counted from 0.
      EXPECT_EQ(f.row, j);
      EXPECT_FALSE(f.hasRow || f.editableNow || f.edited || f.multipleValues || f.checked);
      EXPECT_TRUE(f.value.IsEmpty());
    }
  }
}

// Samples fields by group and field index, so a field inserted earlier in a group shifts the cases
// after it. In the flags E is editable, X extensionKind, M multiLine, C choice, S structured and D
// shown.
TEST_F(FieldTable, FieldsCarryTheirPropertiesNamespacesAndFlags) {
  const MetadataGroupList& groups = GetMetadataGroups(true);
  struct Case {
    size_t group, field;
    const char* ns; // "null" for none
    const char* property;
    const char* flags; // E X M C S D
  } cases[] = {
      {0, 0, "null", "DisplayName", "MD"},
      {0, 12, "", "FileBitDepth", "D"},
      {0, 17, "http://ns.adobe.com/album/1.0/", "Notes", "MD"},
      {1, 1, kXMP_NS_Tessaline, "Headline", "EM"},
      {1, 10, kXMP_NS_Tessaline, "Category", ""},
      {2, 10, kXMP_NS_Tessaline, "Headline", "EMD"},
      {2, 11, kXMP_NS_Tessaline, "Caption", "EMD"},
      {2, 29, kXMP_NS_XMP_Rights, "Marked", "ECD"},
      {3, 2, kXMP_NS_IPTCExt, "LocationCreated", "EXSD"},
      {3, 10, kXMP_NS_PLUS, "MinorModelAgeDisclosure", "EXCD"},
      {3, 0, kXMP_NS_IPTCExt, "DigImageGUID", "XD"},
      {4, 0, kXMP_NS_XMP_TPg, "Fonts", "D"},
      {5, 0, kXMP_NS_XMP_MM, "Ingredients", "D"},
      {8, 35, kXMP_NS_Tessaline, "Caption", "M"},
      {8, 9, kXMP_NS_EXIF_Aux, "Lens", "D"},
      {12, 1, kXMP_NS_XMP_DM, "videoFrameSize/stDim:w", "D"},
      {13, 0, kXMP_NS_Tessaline, "History", "MD"},
      {14, 0, "", "PlimsyComment", "MD"},
  };
  for (const Case& c : cases) {
    const MetadataField& f = groups[c.group].fields[c.field];
    const std::string where = std::to_string(c.group) + "/" + std::to_string(c.field);
    // The word "null" stands for a null pointer, which the table keeps apart from an empty
    // namespace: DisplayName has none at all, FileBitDepth has "".
    if (std::string(c.ns) == "null")
      EXPECT_EQ(f.namespaceURI, nullptr) << where;
    else
      EXPECT_STREQ(f.namespaceURI, c.ns) << where;
    EXPECT_STREQ(f.property, c.property) << where;
    // A letter that is absent is checked too: the empty flags of Category demand that all six are
    // false.
    const std::string flags = c.flags;
    EXPECT_EQ(f.editable, flags.find('E') != std::string::npos) << where;
    EXPECT_EQ(f.extensionKind, flags.find('X') != std::string::npos) << where;
    EXPECT_EQ(f.multiLine, flags.find('M') != std::string::npos) << where;
    EXPECT_EQ(f.choice, flags.find('C') != std::string::npos) << where;
    EXPECT_EQ(f.structured, flags.find('S') != std::string::npos) << where;
    EXPECT_EQ(f.shown, flags.find('D') != std::string::npos) << where;
  }
  EXPECT_TRUE(groups[4].fields[0].label.IsEmpty());
  EXPECT_TRUE(groups[13].fields[1].label.IsEmpty());
  // The key is namespace, dot, property. A null namespace adds nothing, which leaves
  // ".DisplayName".
  EXPECT_EQ(S(groups[0].fields[0].Key()), ".DisplayName");
  EXPECT_EQ(S(groups[2].fields[11].Key()), std::string(kXMP_NS_Tessaline) + ".Caption");
}

TEST_F(FieldTable, NothingIsBuiltUntilAskedFor) {
  EXPECT_TRUE(GetMetadataGroups(false).empty());
  // Asked a second time to show that the first call did not set off a build either.
  EXPECT_TRUE(GetMetadataGroups(false).empty());
  EXPECT_EQ(GetMetadataGroups(true).size(), 15u);
  // One group is enough to tell the replaced list from a built one, which would have 15.
  MetadataGroupList replaced(1);
  replaced[0].id = C("fileRoot");
  SetMetadataGroups(replaced);
  EXPECT_EQ(GetMetadataGroups(true).size(), 1u) << "a filled list is not built again";
}

// A new group starts whenever the panel name differs from the item before. Studio three times,
// Archive, then Studio again gives three groups, not two, and 15 + 3 makes 18.
TEST_F(FieldTable, CustomPanelsBecomeGroupsByRunsOfEqualNames) {
  UseFake();
  // The first label has blanks on both sides and a colon, the second two colons. They come out as
  // "Client" and "Job:", so blanks are trimmed and a single colon is taken off.
  fake.items = {Item("Studio", "  Client:  ", "client"),
                Item("Studio", "Job::", "job", true),
                Item("Studio", "Notes", "notes", false, "cat_container_edit_text"),
                Item("Archive", "Box", "box"),
                Item("Studio", "Shelf", "shelf")};
  const MetadataGroupList& groups = GetMetadataGroups(true);
  ASSERT_EQ(groups.size(), 18u);
  // By the time the groups are returned the session has been begun, ended and disposed of.
  EXPECT_TRUE(fake.initCalled && fake.termCalled && fake.disposed);
  const char* labels[] = {"Studio", "Archive", "Studio"};
  const size_t counts[] = {3, 1, 1};
  // The custom groups follow the fixed ones, so the first is at index 15.
  for (size_t i = 0; i < 3; ++i) {
    const MetadataGroup& g = groups[15 + i];
    EXPECT_EQ(S(g.label), labels[i]);
    EXPECT_EQ(S(g.id), "fileinfoRoot");
    EXPECT_TRUE(g.expanded);
    EXPECT_EQ(g.shownState, 2);
    ASSERT_EQ(g.fields.size(), counts[i]);
    EXPECT_EQ(g.fields[0].row, 0u) << "positions start again in each group";
  }
  const std::vector<MetadataField>& studio = groups[15].fields;
  EXPECT_EQ(S(studio[0].label), "Client");
  EXPECT_EQ(S(studio[1].label), "Job:") << "one trailing colon goes";
  EXPECT_STREQ(studio[0].namespaceURI, "http://example.com/custom/");
  EXPECT_STREQ(studio[2].property, "notes");
  EXPECT_TRUE(studio[0].editable);
  EXPECT_FALSE(studio[1].editable) << "read-only";
  EXPECT_FALSE(studio[2].editable) << "container";
  // The item type "cat_container_edit_text" makes the field a container, which also keeps it from
  // being editable although the item is not read-only.
  EXPECT_EQ(studio[2].containerKind, 1);
  EXPECT_EQ(studio[0].containerKind, 0);
  for (const MetadataField& f : studio)
    EXPECT_TRUE(f.multiLine && f.shown);
}

TEST_F(FieldTable, WithoutCustomPanelsOrALibraryOnlyTheFixedGroupsExist) {
  UseFake();
  fake.panesExist = false;
  // An item is on offer all the same, so 15 groups and no session show that the answer about the
  // panels alone stops the listing.
  fake.items = {Item("Studio", "Client", "client")};
  EXPECT_EQ(GetMetadataGroups(true).size(), 15u);
  EXPECT_FALSE(fake.sessionMade);

  // Without this the filled list from above would be returned again and the second half would test
  // nothing.
  ClearMetadataGroups();
  SetFileInfoLibraryEntries(FileInfoLibraryEntries()); // the library does not start
  TerminateFileInfoLibrary();
  // Panels exist again, so only the library that does not start can keep the session from being
  // made.
  fake.panesExist = true;
  EXPECT_EQ(GetMetadataGroups(true).size(), 15u);
  EXPECT_FALSE(fake.sessionMade);
}

// Runs without the fake, on the library's own template files. The list is expected to hold exactly
// one name, so the template folder has to be empty at the start.
TEST_F(FieldTable, OwnLibraryKeepsTemplatesAsFilesAndRefusesNamesThatLeaveTheFolder) {
  const CString packet = C("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
  ASSERT_EQ(FileInfoAddPreset(C("Studio"), packet), 0);
  std::vector<CString> names;
  ASSERT_EQ(FileInfoGetPresetList(names), 0);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(S(names[0]), "Studio");
  CString read;
  ASSERT_EQ(FileInfoGetPresetXMP_Internal(C("Studio"), read), 0);
  EXPECT_EQ(read, packet);
  CString folder;
  ASSERT_EQ(FileInfoGetPresetPath_Internal(folder), 0);
  EXPECT_NE(S(folder).find("/Tovik/XMP/Metadata Templates"), std::string::npos);
  // Covers the empty name, the two directory names and names with a slash. Any result but 0 counts
  // as a refusal, the exact code being left open.
  for (const char* bad : {"", ".", "..", "../escape", "a/b"})
    EXPECT_NE(FileInfoAddPreset(C(bad), packet), 0) << bad;
  FileInfoDeletePreset(C("Studio"));
  // The vector still holds "Studio" from the first listing, so an empty result shows that the call
  // replaces old content. It also shows that none of the refused names left a template in the
  // list.
  ASSERT_EQ(FileInfoGetPresetList(names), 0);
  EXPECT_TRUE(names.empty());
}

} // namespace
} // namespace KelvraUI
