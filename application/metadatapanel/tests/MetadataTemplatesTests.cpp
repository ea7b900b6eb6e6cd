// Metadata templates outside the dialog: the template list state file, the
// date properties, template command ids, the template submenus, composing
// a packet from checked fields, and storing a template so that a failed
// write never loses the one it replaces.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "application/metadatapanel/FileInfoLibrary.h"
#include "application/metadatapanel/MetadataTemplates.h"
#include "application/metadatapanel/PMetadataMenu.h"
#include "application/metadatapanel/PMetadataPane.h"
#include "application/metadatapanel/TemplateStateFile.h"
#include "application/metadatapanel/tests/MetadataTestSupport.h"
#include "application/shell/ShellLibraries.h"
#include "core/metadata/Metadata.h"
#include "framework/menus/CMenu.h"
#include "framework/menus/CMenuItem.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;
using namespace KelvraUI::testing;

// Exercises how metadata templates are stored, named and offered in menus. The first tests pass a
// list of groups through the state file text and back, starting from a list of three groups in
// which only the middle one is expanded. The next ones turn template names into command ids and
// back, and the submenus are then filled from the presets on disk. Tests that touch those presets
// share one folder and one installed library, so their fixture empties the folder before and after
// each of them. The last test swaps in a library that refuses additions, then puts the former one
// back.
MetadataGroupList TwoGroups() {
  MetadataGroupList groups(3);
  groups[0].label = C("$$$/Kelvra/Metadata/Head/File=File Properties");
  groups[1].label = C("Camera & Lens <raw>");
  groups[1].expanded = true;
  groups[2].label = C("Studio");
  return groups;
}

TEST(TemplateStateFile, TheTextNamesEveryGroupInOrderWithItsEscapedLabelAndDisclosure) {
  // Labels are written as they are held, with the $$$ key still in front of the text, and only the
  // characters special to XML are escaped.
  EXPECT_EQ(S(TemplateStateFileText(TwoGroups())),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
            "<metadatatemplate version=\"1\">\n\n"
            "\t<set label=\"$$$/Kelvra/Metadata/Head/File=File Properties\" disclosure=\"no\" >\n"
            "\t</set>\n\n"
            "\t<set label=\"Camera &amp; Lens &lt;raw&gt;\" disclosure=\"yes\" >\n"
            "\t</set>\n\n"
            "\t<set label=\"Studio\" disclosure=\"no\" >\n"
            "\t</set>\n"
            "</metadatatemplate>");
  MetadataGroupList back = TwoGroups();
  // Closed by hand first, because TwoGroups already returns this group expanded and the check
  // below would pass even if nothing were applied.
  back[1].expanded = false;
  ASSERT_TRUE(ApplyTemplateStateFile(TemplateStateFileText(TwoGroups()).UTF8String(), back));
  EXPECT_TRUE(back[1].expanded) << "the label with & finds its group again";
}

// Studio starts closed, so a case that expects false shows that its element had no effect. The
// disclosure must come directly after the label: an attribute between the two spoils the match,
// one in front of the label does not. Element name and label are compared with their case, the
// value yes without it.
TEST(TemplateStateFile, OnlyALabelFollowedByItsDisclosureOpensOrClosesAGroup) {
  struct Case {
    const char* element;
    bool studioExpanded;
  } cases[] = {
      {"<set label=\"Studio\" disclosure=\"YES\"/>", true},
      {"<set label=\"Studio\" disclosure=\"yes\"/>", true},
      {"<set disclosure=\"yes\" label=\"Studio\"/>", false},
      {"<set label=\"Studio\" other=\"1\" disclosure=\"yes\"/>", false},
      {"<set label=\"studio\" disclosure=\"yes\"/>", false},
      {"<Set label=\"Studio\" disclosure=\"yes\"/>", false},
      {"<set label=\"Studio\"/>", false},
      {"<set x=\"1\" label=\"Studio\" disclosure=\"yes\"/>", true},
  };
  for (const Case& c : cases) {
    MetadataGroupList groups = TwoGroups();
    // The root element has an arbitrary name here, so a reader that insisted on the name the
    // writer uses would fail every case.
    ASSERT_TRUE(ApplyTemplateStateFile(std::string("<anything>") + c.element + "</anything>",
                                       groups))
        << c.element;
    EXPECT_EQ(groups[2].expanded, c.studioExpanded) << c.element;
    EXPECT_TRUE(groups[1].expanded) << "others untouched";
  }
  MetadataGroupList groups = TwoGroups();
  // Elements take effect as they are parsed. Both sets come before the broken tag, so Studio is
  // opened and the camera group closed although the call returns false. A caller can't take false
  // to mean that the list is unchanged.
  EXPECT_FALSE(ApplyTemplateStateFile(
      "<m><set label=\"Studio\" disclosure=\"yes\"/><set label=\"Camera &amp; Lens &lt;raw&gt;\" "
      "disclosure=\"no\"/><broken",
      groups));
  EXPECT_TRUE(groups[2].expanded) << "what was applied before the error stays";
  EXPECT_FALSE(groups[1].expanded);
}

TEST(TemplateStateFile, TheFileIsReplacedWholeAndAMissingOneChangesNothing) {
  const std::string path = TemplateStateFilePath();
  ASSERT_FALSE(path.empty());
  // Starts without a file, whatever an earlier run left, so that the read below meets a missing
  // one.
  std::filesystem::remove(path);
  MetadataGroupList groups = TwoGroups();
  ReadTemplateStateFile(groups);
  EXPECT_TRUE(groups[1].expanded);
  EXPECT_TRUE(WriteTemplateStateFile({}));
  EXPECT_FALSE(std::filesystem::exists(path)) << "an empty list writes nothing";
  // Makes the stored state differ from what TwoGroups returns; otherwise the read into the fresh
  // list below would prove nothing.
  groups[2].expanded = true;
  ASSERT_TRUE(WriteTemplateStateFile(groups));
  MetadataGroupList again = TwoGroups();
  ReadTemplateStateFile(again);
  EXPECT_TRUE(again[2].expanded);
  std::filesystem::remove(path);
}

// Both halves must match: DateTime counts as a date in the TIFF namespace but not in the EXIF one.
// Case is ignored in the property name and in the namespace URI alike, and an empty or null
// namespace is accepted and gives false.
TEST(MetadataTemplates, DatePropertiesAreKnownByNamespaceAndNameInAnyCase) {
  struct Case {
    const char* ns;
    const char* property;
    bool date;
  } cases[] = {
      {kXMP_NS_XMP, "CreateDate", true},
      {kXMP_NS_XMP, "metadatadate", true},
      {"HTTP://NS.ADOBE.COM/PHOTOSHOP/1.0/", "DateCreated", true},
      {kXMP_NS_EXIF, "GPSTimeStamp", true},
      {kXMP_NS_TIFF, "DateTime", true},
      {kXMP_NS_EXIF, "DateTime", false},
      {kXMP_NS_Tessaline, "Headline", false},
      {"", "CreateDate", false},
      {nullptr, "CreateDate", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsDateProperty(c.property, c.ns), c.date) << c.property;
}

TEST(MetadataTemplates, ATemplateNameWithQuestionMarksAndAmpersandsRoundTripsThroughItsCommand) {
  // The third name already looks escaped. It comes back unchanged only if its ampersand is escaped
  // once more on the way in. The empty name must survive too.
  for (const char* name : {"Studio", "What? & why?", "a&amp;b", ""}) {
    const Tarvo::CItemID id = TemplateCommandID("AppendMetadata", C(name));
    CString back;
    ASSERT_TRUE(TemplateNameOfCommand(Tarvo::CObjID(id.Value()), "AppendMetadata", back)) << name;
    EXPECT_EQ(S(back), name);
    // The id holds a valid template name, but decoding must still fail when asked for another
    // base, since that is what tells an append command from a replace command.
    EXPECT_FALSE(TemplateNameOfCommand(Tarvo::CObjID(id.Value()), "ReplaceMetadata", back));
  }
  // A question mark separates the parts of an id, so one inside the template name has to be
  // escaped, and the ampersand with it, or the name would be cut short when read back.
  EXPECT_EQ(S(Tarvo::CObjID(TemplateCommandID("EditMetadata", C("a?b&c")).Value()).GetNameString()),
            "EditMetadata?MetadataTemplateName?a&#63;b&amp;c");
}

TEST(MetadataTemplates, TheWindowsTemplateCommandsAreTakenByTheirBasesOnly) {
  // Without a window nothing is queued or opened, but the command is taken.
  for (const char* base : {"AppendMetadata", "ReplaceMetadata", "EditMetadata"})
    EXPECT_TRUE(HandleMetadataTemplateCommand(
        nullptr, Tarvo::CObjID(TemplateCommandID(base, C("Studio")).Value())))
        << base;
  // The id begins with a known base but goes on after it, so matching by prefix alone would
  // wrongly take it.
  EXPECT_FALSE(HandleMetadataTemplateCommand(nullptr, Tarvo::CObjID("AppendMetadataX")));
  EXPECT_FALSE(HandleMetadataTemplateCommand(nullptr, Tarvo::CObjID("Duplicate")));
}

/// The own library's template folder, emptied.
class StoredTemplates : public ::testing::Test {
protected:
  void SetUp() override {
    folder = ReadyTemplatesFolder();
    ASSERT_FALSE(folder.empty());
    // Needs the folder set above. Templates left from an earlier run would otherwise turn up in
    // the exact lists the tests compare.
    Empty();
    InitializeZIBLibs();
    InstallOwnFileInfoLibrary();
  }
  void TearDown() override {
    Empty();
    TerminateFileInfoLibrary();
    SetFileInfoLibraryEntries(FileInfoLibraryEntries());
  }
  // Removes whole trees and not just files, because one test leaves a folder with a child where a
  // template file would stand.
  void Empty() {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      std::filesystem::remove_all(entry.path());
  }
  std::vector<std::string> Names() {
    std::vector<CString> names;
    EXPECT_EQ(FileInfoGetPresetList(names), 0);
    std::vector<std::string> out;
    for (const CString& name : names)
      out.push_back(S(name));
    return out;
  }
  /// The texts and enabled states of a submenu.
  static std::vector<std::pair<std::string, bool>> Items(Tarvo::CMenu* menu) {
    // A missing submenu gives an empty list, so the comparison in the test fails with a readable
    // difference instead of a crash. Entries that are not text items are left out.
    std::vector<std::pair<std::string, bool>> out;
    if (menu == nullptr)
      return out;
    for (unsigned long i = 0; i < menu->ItemCount(); ++i)
      if (auto* item = dynamic_cast<Tarvo::CTextItem*>(menu->GetItem(i)))
        out.emplace_back(S(item->GetText()), item->IsEnabled());
    return out;
  }
  std::string folder;
};

TEST_F(StoredTemplates, WithoutTemplatesEachSubmenuHoldsOneDisabledNoTemplates) {
  PMetadataMenu menu;
  FillTemplateSubmenus(menu, nullptr);
  const std::vector<std::pair<std::string, bool>> none = {{"No Templates", false}};
  for (const char* id : {"submenu/AppendMetadata", "submenu/ReplaceMetadata", "submenu/EditMetadata"})
    EXPECT_EQ(Items(menu.LocateMenu(Tarvo::CMenuID(id))), none) << id;

  // Templates added later show up the next time; no selection disables
  // Append and Replace but not Edit.
  ASSERT_EQ(FileInfoAddPreset(C("B & W?"), C("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>")), 0);
  ASSERT_EQ(FileInfoAddPreset(C("Agency"), C("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>")), 0);
  // Fills the same menu a second time. The expected lists no longer hold the No Templates entry,
  // so filling has to replace the old items and not add to them. Agency was added last but is
  // listed first.
  FillTemplateSubmenus(menu, nullptr);
  EXPECT_EQ(Items(menu.LocateMenu(Tarvo::CMenuID("submenu/AppendMetadata"))),
            (std::vector<std::pair<std::string, bool>>{{"Agency", false}, {"B & W?", false}}));
  EXPECT_EQ(Items(menu.LocateMenu(Tarvo::CMenuID("submenu/EditMetadata"))),
            (std::vector<std::pair<std::string, bool>>{{"Agency", true}, {"B & W?", true}}));
  Tarvo::CMenu* append = menu.LocateMenu(Tarvo::CMenuID("submenu/AppendMetadata"));
  CString name;
  // Items count from zero, so this is the second one, whose name has both characters that need
  // escaping in a command id.
  ASSERT_TRUE(TemplateNameOfCommand(Tarvo::CObjID(append->GetItem(1)->ID().Value()),
                                    "AppendMetadata", name));
  EXPECT_EQ(S(name), "B & W?");
}

TEST_F(StoredTemplates, SavingUnderAnExistingNameReplacesItWholeAndAFailedWriteKeepsTheOld) {
  MetadataGroupList groups(1);
  AddMetadataField(0, groups[0], kXMP_NS_Tessaline, "Headline", C("Headline"), true, false, false,
                   false, false, 1, 0);
  AddMetadataField(1, groups[0], kXMP_NS_Tessaline, "City", C("City"), true, false, false, false,
                   false, 1, 0);
  groups[0].fields[0].value = C("Harbour");
  groups[0].fields[0].checked = true;
  groups[0].fields[1].value = C("Hull");
  groups[0].fields[1].checked = true;
  // The second argument names the template being replaced; it is empty here because nothing is
  // stored yet.
  ASSERT_EQ(StoreMetadataTemplate(C("untitled"), CString(), ComposeMetadataTemplate(groups)), 0);

  // "Untitled" replaces "untitled": only the checked field remains.
  groups[0].fields[1].checked = false;
  groups[0].fields[0].value = C("Quay");
  // The old and new names differ only in case, so exactly one template must be left, under the new
  // spelling.
  ASSERT_EQ(StoreMetadataTemplate(C("Untitled"), C("untitled"), ComposeMetadataTemplate(groups)),
            0);
  EXPECT_EQ(Names(), std::vector<std::string>{"Untitled"});
  CString packet;
  ASSERT_EQ(FileInfoGetPresetXMP_Internal(C("Untitled"), packet), 0);
  const std::string text = packet.UTF8String();
  KelvraCore::Metadata stored(text.data(), text.size());
  EXPECT_EQ(S(stored.GetProperty(kXMP_NS_Tessaline, "Headline")), "Quay");
  // City was unchecked before the second store. An empty value here shows that the old packet was
  // replaced and not merged with the new one.
  EXPECT_EQ(S(stored.GetProperty(kXMP_NS_Tessaline, "City")), "");

  // A write that fails (a folder stands where the new file would go) loses
  // the old template nothing.
  std::filesystem::create_directories(folder + "/untitled.xmp/in the way");
  EXPECT_NE(StoreMetadataTemplate(C("untitled"), C("Untitled"), ComposeMetadataTemplate(groups)), 0);
  // The blocking folder ends in .xmp but is not listed as a template, and the old entry keeps its
  // spelling.
  EXPECT_EQ(Names(), std::vector<std::string>{"Untitled"});
  ASSERT_EQ(FileInfoGetPresetXMP_Internal(C("Untitled"), packet), 0);
  EXPECT_NE(S(packet).find("Quay"), std::string::npos);
}

/// A library that refuses every new template and records deletions.
class RefusingLibrary final : public FileInfoLibrary {
public:
  std::vector<std::string> deleted;
  // The comma expression first sets the flag to false, then returns 0.
  int32_t DoDynamicPanesExist(bool& exist) override { return exist = false, 0; }
  FileInfoSession Make(const FileInfoSettings&) override { return nullptr; }
  void Dispose(FileInfoSession) override {}
  int32_t SimulateDialogInit(FileInfoSession) override { return -1; }
  int32_t SimulateDialogTerm(FileInfoSession) override { return -1; }
  int32_t GetNextPanelItemRecord(FileInfoSession, FileInfoPanelItem&, bool& more) override {
    return more = false, -1;
  }
  int32_t GetPresetPath(CString&) override { return -1; }
  // Reports the template that is to be replaced, so that there is something a premature delete
  // could hit.
  int32_t GetPresetList(std::vector<CString>& names) override {
    names = {C("untitled")};
    return 0;
  }
  int32_t GetPresetXMP(const CString&, CString&) override { return -1; }
  int32_t DeletePreset(const CString& name) override {
    deleted.push_back(S(name));
    return 0;
  }
  // The test expects this same code back from StoreMetadataTemplate, so the library's error has to
  // be passed on unchanged.
  int32_t AddPreset(const CString&, const CString&) override { return -36; }
  void DefaultDialogInitRecord(FileInfoDialogRecord&) override {}
};

TEST(MetadataTemplates, ARefusedTemplateNeverDeletesTheOneItWouldReplace) {
  RefusingLibrary library;
  // The library lives on this stack frame, so the previous one must be set again before the test
  // returns. The checks in between use EXPECT, which carries on after a failure and so still
  // reaches that line.
  FileInfoLibrary* previous = SetFileInfoLibrary(&library);
  EXPECT_EQ(StoreMetadataTemplate(C("Untitled"), C("untitled"), C("<x:xmpmeta/>")), -36);
  EXPECT_TRUE(library.deleted.empty());
  SetFileInfoLibrary(previous);
}

} // namespace
} // namespace KelvraUI
