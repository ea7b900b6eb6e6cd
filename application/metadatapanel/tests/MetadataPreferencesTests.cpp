// The Metadata Preferences file: its bytes, what a saved file switches
// back on and off, entries that no longer fit the table, foreign and short
// files, and the file written at exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "application/metadatapanel/MetadataPreferences.h"
#include "application/shell/ShellHooks.h"
#include "framework/files/CContainer.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;

// The length is handed to the string explicitly because the body is full of zero bytes, where a
// plain C string would end.
std::string Body(const MetadataGroupList& groups) {
  Tarvo::CMemoryContainer stream(256);
  WriteMetadataPreferences(stream, groups);
  const auto* data = static_cast<const char*>(stream.Block().Data());
  return std::string(data, static_cast<size_t>(stream.GetLength()));
}

// Rewinds so that parsing starts at the first byte. The groups are changed in place and may hold
// applied entries even when the result is false.
bool Read(const std::string& bytes, MetadataGroupList& groups) {
  Tarvo::CMemoryContainer stream(256);
  stream.Put(bytes.data(), bytes.size());
  stream.SetReadPosition(0);
  return ReadMetadataPreferences(stream, groups);
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The group table is shared by the process and the preferences file outlives a test, so both are
// dropped before each test. TearDown drops only the table.
class PreferencesFile : public ::testing::Test {
protected:
  void SetUp() override {
    ClearMetadataGroups();
    std::filesystem::remove(MetadataPreferencesPath());
  }
  void TearDown() override { ClearMetadataGroups(); }
  MetadataGroupList fixed = MakeFixedMetadataGroups();
};

TEST_F(PreferencesFile, TheBodyBeginsWithItsMagicAndVersionAndNamesEveryGroupAndField) {
  MetadataGroupList groups(1);
  groups[0].id = CString("fileRoot");
  groups[0].shownState = 1;
  groups[0].expanded = true;
  AddMetadataField(0, groups[0], nullptr, "DisplayName", CString(), false, false, true, false,
                   false, 1, 0);
  const std::string bytes = Body(groups);
  // Integers take four bytes, low byte first. The group id has its length written twice:
  // "fileRoot" and its terminator make 9, so that piece is 4 + 4 + 9 = 17 bytes. The two bytes
  // after it are the shown state and the expansion. The field has no namespace, so its name starts
  // at the dot: 12 characters and a terminator make 13 (0x0d), and 4 + 4 + 13 = 21.
  const std::string expected = std::string("\x69\x75\x44\x4D", 4) + std::string("\x06\0\0\0", 4) +
                               std::string("\x01\0\0\0", 4) +
                               std::string("\x09\0\0\0\x09\0\0\0fileRoot\0", 17) + "\x01\x01" +
                               std::string("\x01\0\0\0", 4) +
                               std::string("\x0d\0\0\0\x0d\0\0\0.DisplayName\0", 21) + "\x01";
  EXPECT_EQ(bytes, expected);
}

TEST_F(PreferencesFile, SavedSwitchesReadBackAndAGroupSavedOnStaysFullyOn) {
  MetadataGroupList saved = fixed;
  saved[1].shownState = 2; // IPTC (IIM) on
  saved[1].expanded = true;
  saved[2].fields[3].shown = false; // some IPTC Core fields off
  saved[2].fields[7].shown = false;
  saved[0].shownState = 0;
  saved[8].fields[0].shown = true;
  MetadataGroupList groups = fixed;
  ASSERT_TRUE(Read(Body(saved), groups));
  EXPECT_EQ(groups[1].shownState, 2);
  EXPECT_TRUE(groups[1].expanded);
  // Reading field switches does not recompute the state of their group.
  EXPECT_EQ(groups[2].shownState, 2) << "not 1: the group itself was switched on";
  EXPECT_FALSE(groups[2].fields[3].shown);
  EXPECT_FALSE(groups[2].fields[7].shown);
  EXPECT_TRUE(groups[2].fields[4].shown);
  EXPECT_EQ(groups[0].shownState, 0);
  EXPECT_TRUE(groups[8].fields[0].shown);
}

TEST_F(PreferencesFile, ForeignOrOtherVersionFilesAreIgnored) {
  MetadataGroupList saved = fixed;
  saved[0].shownState = 0;
  std::string bytes = Body(saved);
  std::string version5 = bytes;
  // Offset 4 is the low byte of the version, right after the four magic bytes, so 6 becomes 5. The
  // three-byte file below ends inside the magic.
  version5[4] = 5;
  std::string foreign = bytes;
  foreign[0] = 'X';
  for (const std::string& file : {version5, foreign, std::string("iuD")}) {
    MetadataGroupList groups = fixed;
    EXPECT_FALSE(Read(file, groups));
    EXPECT_EQ(groups[0].shownState, 2);
  }
}

TEST_F(PreferencesFile, EntriesThatNoLongerMatchTheirPlaceKeepTheDefaults) {
  // A field inserted in the middle of a group: saved by the newer table,
  // read by the older one (and the other way round).
  MetadataGroupList newer = fixed;
  auto& fields = newer[0].fields;
  fields.insert(fields.begin() + 5, MetadataField());
  fields[5].namespaceURI = "";
  fields[5].property = "Inserted";
  // Every switch is flipped so that an applied entry can be told from a kept default.
  for (MetadataField& f : fields)
    f.shown = !f.shown;
  MetadataGroupList groups = fixed;
  ASSERT_TRUE(Read(Body(newer), groups));
  for (size_t j = 0; j < groups[0].fields.size(); ++j) {
    const bool defaultShown = fixed[0].fields[j].shown;
    // Entries must agree in both position and name. Positions 0 to 4 do and take the flipped
    // value; position 5 holds "Inserted" and position 6 the table's field 5, so from there on the
    // defaults stay.
    EXPECT_EQ(groups[0].fields[j].shown, j < 5 ? !defaultShown : defaultShown) << j;
  }

  // A custom group at position 15 applies only when the table has one there.
  MetadataGroupList withCustom = fixed;
  withCustom.push_back(MetadataGroup());
  withCustom[15].id = CString("fileinfoRoot");
  withCustom[15].shownState = 0;
  MetadataGroupList plain = fixed;
  ASSERT_TRUE(Read(Body(withCustom), plain));
  // The sixteenth entry is passed over without adding a group, and the read still succeeds.
  EXPECT_EQ(plain.size(), 15u);
  MetadataGroupList custom = withCustom;
  custom[15].shownState = 2;
  ASSERT_TRUE(Read(Body(withCustom), custom));
  EXPECT_EQ(custom[15].shownState, 0);
  MetadataGroupList otherId = withCustom;
  otherId[15].id = CString("elsewhere");
  otherId[15].shownState = 2;
  ASSERT_TRUE(Read(Body(withCustom), otherId));
  EXPECT_EQ(otherId[15].shownState, 2);
}

TEST_F(PreferencesFile, AShortOrDamagedFileKeepsWhatWasApplied) {
  MetadataGroupList saved = fixed;
  saved[0].shownState = 0;
  saved[9].shownState = 0;
  const std::string bytes = Body(saved);
  MetadataGroupList groups = fixed;
  // Entries are applied while reading and are not rolled back. Half the bytes cover group 0 but do
  // not reach group 9.
  EXPECT_FALSE(Read(bytes.substr(0, bytes.size() / 2), groups));
  EXPECT_EQ(groups[0].shownState, 0) << "applied before the end";
  EXPECT_EQ(groups[9].shownState, 2) << "past the end";

  // Offset 8 holds the group count, after magic and version, and offset 12 the first length of the
  // first group's id.
  const struct {
    size_t offset;
    uint32_t value;
  } damage[] = {{8, 0xFFFFFFFFu}, {12, 0x7FFFFFFFu}, {12, 20000u}};
  for (const auto& d : damage) {
    std::string bad = bytes;
    // Stored low byte first, like the file: 20000 is 0x4E20 and goes in as 20 4E 00 00.
    for (int i = 0; i < 4; ++i)
      bad[d.offset + i] = static_cast<char>((d.value >> (8 * i)) & 0xFF);
    MetadataGroupList copy = fixed;
    EXPECT_FALSE(Read(bad, copy)) << d.offset;
  }
}

TEST_F(PreferencesFile, TheFileIsWrittenAtExitOnlyWhenTheTableWasBuiltAndAppliedWhenBuilt) {
  const std::string path = MetadataPreferencesPath();
  ASSERT_FALSE(path.empty());
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call.
  std::ofstream(path, std::ios::binary) << "previous run";
  EXPECT_FALSE(WriteMetadataToDisk()) << "never built in this run";
  EXPECT_EQ(Slurp(path), "previous run");

  MetadataGroupList& groups = GetMetadataGroups(true);
  EXPECT_EQ(groups[0].shownState, 2) << "an unreadable file leaves the defaults";
  groups[0].expanded = false;
  groups[4].shownState = 0;
  groups[2].fields[0].shown = false;
  ASSERT_TRUE(WriteMetadataToDisk());
  EXPECT_EQ(Slurp(path).substr(0, 4), "iuDM");

  // Dropping the table makes the next call build it anew, so the values checked below come from
  // the file and not from memory.
  ClearMetadataGroups();
  const MetadataGroupList& again = GetMetadataGroups(true);
  EXPECT_FALSE(again[0].expanded);
  EXPECT_EQ(again[4].shownState, 0);
  EXPECT_FALSE(again[2].fields[0].shown);
  EXPECT_TRUE(again[2].fields[1].shown);

  // The application writes it through its exit hook.
  InstallMetadataPreferencesWriter();
  GetMetadataGroups(false)[0].expanded = true;
  GetShellSaver(ShellSave::kMetadataFieldChoices)();
  // The hook is shared by the process and would otherwise stay installed for later tests.
  SetShellSaver(ShellSave::kMetadataFieldChoices, nullptr);
  MetadataGroupList reread = fixed;
  // Set to false first, so that a true afterwards can only come from the file.
  reread[0].expanded = false;
  ASSERT_TRUE(Read(Slurp(path), reread));
  EXPECT_TRUE(reread[0].expanded);
}

} // namespace
} // namespace KelvraUI
