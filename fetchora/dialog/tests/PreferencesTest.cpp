// PreferencesTest.cpp - the preference record's layout, its texts in pieces and the per-device
// download modes.
#include "fetchora/dialog/CPropAppPreferences.h"
#include "fetchora/dialog/PtDownloadModes.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads every piece of an enumerator with a fresh 200-byte capacity each time.
std::vector<std::size_t> Pieces(IEnumArbitraryData* e) {
  std::vector<std::size_t> sizes;
  char area[201];
  CPropArbitraryData r{};
  // The size identifies a buffer record; Next() refuses another value, as the 24 in the contract
  // test shows.
  r.size = 16;
  r.buffer = area;
  // An earlier reader may have left the enumerator at its end, so the walk starts by rewinding.
  e->Reset();
  for (;;) {
    // Capacity works both ways: the caller puts in the room available and Next() overwrites it
    // with the bytes still to come. Without this line the next call would offer the wrong room.
    r.capacity = 200;
    std::memset(area, 0, sizeof area);
    if (e->Next(reinterpret_cast<CProp*>(&r)) != kQuixOk)
      break;
    // strnlen does not count the terminating zero, so one is added for the piece that carries it,
    // known by nothing remaining. A text of 200 characters gives 200 with 1 byte left, then 0 + 1
    // = 1.
    sizes.push_back(strnlen(area, 200) + (r.capacity == 0 ? 1 : 0));
  }
  return sizes;
}

} // namespace

TEST(PreferencesTest, FixedPartKeepsItsByteLayout) {
  // Checked while compiling, so a changed record size stops the build before any test runs.
  static_assert(sizeof(CPropAppPreferences) == 5160);
  static_assert(sizeof(CPropAppPreferences2) == CPropAppPreferences2::kSize);
  static_assert(sizeof(CPropAppPreferences3) == CPropAppPreferences3::kSize);
  CPropAppPreferences3 p;
  const auto at = [&](const void* field) {
    return static_cast<const char*>(field) - reinterpret_cast<const char*>(&p);
  };
  EXPECT_EQ(at(&p.deviceId), 8);
  EXPECT_EQ(at(&p.targetFolder), 528);
  EXPECT_EQ(at(&p.dateFolder), 1048);
  EXPECT_EQ(at(&p.dontShowAgain), 1052);
  EXPECT_EQ(at(&p.sinkOption), 5152);
  // Equals the size of CPropAppPreferences, so the second record's fields begin directly where the
  // first record ends.
  EXPECT_EQ(at(&p.dateOrder), 5160);
  EXPECT_EQ(at(&p.subfolderPreset), 5684);
  EXPECT_EQ(at(&p.renamePreset), 5688);
  EXPECT_EQ(at(&p.metadataOn), 5692);
  EXPECT_EQ(at(&p.customOn), 5693);
  // The two flags before it take one byte each, at 5692 and 5693, and two unused bytes follow so
  // that this field starts on a multiple of 4.
  EXPECT_EQ(at(&p.dialogMode), 5696);
  EXPECT_EQ(at(&p.templateNameCount), 5720);
  // Pointers are 8 bytes at 8-byte offsets from here on.
  EXPECT_EQ(at(&p.templateName), 5728);
  EXPECT_EQ(at(&p.mobileFolder), 5792);
  EXPECT_EQ(at(&p.autoDownloadDelay), 5808);
  EXPECT_EQ(at(&p.skipDuplicates), 5820);
  EXPECT_EQ(at(&p.firstColour), 5824);
  EXPECT_EQ(at(&p.preserveFileName), 5836);
  EXPECT_EQ(at(&p.renameRules), 5840);
  EXPECT_EQ(at(&p.renameRulesCount), 5848);
  // Constructor defaults.
  EXPECT_EQ(p.dateFolder, 1);
  EXPECT_EQ(p.dontShowAgain, 0u);
  EXPECT_EQ(p.deviceId[0], 0);
  // From 528 up to 1048 there are 520 bytes, room for 260 two-byte units, so index 259 is the last
  // one.
  EXPECT_EQ(p.targetFolder[259], 0);
  EXPECT_EQ(p.templateName, nullptr);
  // No text has been set, and the getter answers an empty string instead of failing.
  EXPECT_EQ(p.getBatchRenamePreference(), "");
}

TEST(PreferencesTest, TextsArriveInPiecesAndReadBackUnchanged) {
  CPropAppPreferences3 p;
  struct Case {
    std::size_t chars;
    std::vector<std::size_t> pieces; // bytes, terminating zero included
  };
  for (const Case& c :
       {Case{0, {1}}, Case{199, {200}}, Case{200, {200, 1}}, Case{450, {200, 200, 51}}}) {
    std::string text;
    for (std::size_t i = 0; i < c.chars; ++i)
      text.push_back(static_cast<char>('a' + i % 26));
    p.setApplyMetadataAuthorName(text.c_str(), 0);
    // The count includes the terminating zero, so even an empty text counts 1.
    EXPECT_EQ(p.authorCount, static_cast<int32_t>(c.chars + 1));
    // For 450 characters, 451 bytes go out as 200, 200 and 51. With 200 characters the zero no
    // longer fits and arrives alone in a second piece.
    EXPECT_EQ(Pieces(p.author), c.pieces) << c.chars;
    // Pieces() has just walked the enumerator to its end, so the getter has to rewind before it
    // reads.
    EXPECT_EQ(p.getApplyMetadataAuthorName(), text);
    p.SetMobileFolderSetting(text.c_str(), 0);
    EXPECT_EQ(p.GetMobileFolderSetting(), text);
    p.setBatchRenamePreference(text.c_str(), 0);
    EXPECT_EQ(p.getBatchRenamePreference(), text);
  }
  // Every field reads its own enumerator.
  p.setApplyMetadataTemplateName("Basic Metadata", 0);
  p.setApplyMetadataCopyright("\xC2\xA9 2026", 0);
  p.SetAutoIngest("d|n|generic|2", 0);
  EXPECT_EQ(p.getApplyMetadataTemplateName(), "Basic Metadata");
  EXPECT_EQ(p.getApplyMetadataCopyright(), "\xC2\xA9 2026");
  EXPECT_EQ(p.GetAutoIngest(), "d|n|generic|2");
  // Still the 450 characters from the last round plus the zero: the setters called since then did
  // not touch this field.
  EXPECT_EQ(p.renameRulesCount, 451);
}

TEST(PreferencesTest, ByteEnumeratorContract) {
  const char text[] = "abc";
  // Four bytes, so the terminating zero belongs to the data and is handed out like the letters.
  auto* e = new CBuffEnumArbitraryData(text, 4);
  int32_t count = 0;
  EXPECT_EQ(e->GetCount(&count), kQuixOk);
  // The call succeeds but answers -1, since the number of pieces depends on the capacity offered
  // at each call.
  EXPECT_EQ(count, -1);
  void* out = nullptr;
  EXPECT_FALSE(e->QueryInterface(kIdEnum, &out));
  char area[8] = {};
  CPropArbitraryData r{};
  r.size = 24; // not a buffer record
  r.capacity = 8;
  r.buffer = area;
  // A refused call must not move the position: the next valid one still begins at "abc".
  EXPECT_EQ(e->Next(reinterpret_cast<CProp*>(&r)), kQuixErrInvalidArg);
  r.size = 16;
  r.capacity = 3;
  EXPECT_EQ(e->Next(reinterpret_cast<CProp*>(&r)), kQuixOk);
  EXPECT_EQ(std::string(area, 3), "abc");
  EXPECT_EQ(r.capacity, 1); // one byte remains
  EXPECT_EQ(e->Next(reinterpret_cast<CProp*>(&r)), kQuixOk);
  EXPECT_EQ(area[0], 0);
  EXPECT_EQ(r.capacity, 0);
  EXPECT_EQ(e->Next(reinterpret_cast<CProp*>(&r)), kQuixEnumEnd);
  EXPECT_EQ(e->Next(reinterpret_cast<CProp*>(&r)), kQuixEnumEnd);
  EXPECT_EQ(e->Reset(), kQuixOk);
  r.capacity = 0;
  // With no room a call could make no progress, so it is an error and not an empty piece.
  EXPECT_EQ(e->Next(reinterpret_cast<CProp*>(&r)), kQuixErrInvalidArg);
  r.capacity = 8;
  r.buffer = nullptr;
  EXPECT_EQ(e->Next(reinterpret_cast<CProp*>(&r)), kQuixErrFail);
  EXPECT_EQ(e->Next(nullptr), kQuixErrFail);
  EXPECT_EQ(e->AddRef(), 2);
  EXPECT_EQ(e->Release(), 1);
  EXPECT_EQ(e->Release(), 0);
}

// A sink's enumerator whose text has no terminator, handed out in pieces
// that shrink: every piece is read only as far as it reaches.
TEST(PreferencesTest, UnterminatedTextFromTheSinkReadsToItsEnd) {
  CPropAppPreferences2 p;
  std::string text(250, 'x');
  p.author = new CBuffEnumArbitraryData(text.data(), text.size()); // no zero
  // Counts 250 characters and no zero, unlike the counts written by the setters.
  p.authorCount = 250;
  EXPECT_EQ(p.getApplyMetadataAuthorName(), text);
  // This field never received an enumerator, which reads as an empty text.
  EXPECT_EQ(p.GetMobileFolderSetting(), "");
}

TEST(PreferencesTest, ReplacedTextIsReleased) {
  CPropAppPreferences2 p;
  p.SetAutoIngest("one", 0);
  IEnumArbitraryData* first = p.autoIngest;
  // Raises the count to 2 and keeps the object alive past its replacement. While it lives its
  // address cannot be reused, so comparing the pointers below is meaningful.
  first->AddRef(); // a sink still holding it
  p.SetAutoIngest("two", 0);
  EXPECT_NE(p.autoIngest, first);
  EXPECT_EQ(first->Release(), 0); // the record gave its reference back
  EXPECT_EQ(p.GetAutoIngest(), "two");
}

//===-- Download modes -----------------------------------------------------------------===//

namespace {

void SetModes(CPropAppPreferences2& p, const char* text) { p.SetAutoIngest(text, 0); }

} // namespace

TEST(PreferencesTest, FirstGenericEntryDecidesForEveryDevice) {
  CPropAppPreferences2 p;
  // The stored mode answers when no entry decides.
  p.dialogMode = kModeStandard;
  SetModes(p, "camA|Camera A|generic|3?camB|Camera B|generic|1");
  for (const char* device : {"camA", "camB", "other"})
    EXPECT_EQ(PtDownloadModes::modeForDevice(p, device, false), kModeAdvanced) << device;
  // With the last argument true the entries are passed over and the stored mode answers.
  EXPECT_EQ(PtDownloadModes::modeForDevice(p, "camA", true), kModeStandard);
  // Writing Standard replaces the first generic entry with one at the end.
  PtDownloadModes::storeMode(p, "camC", "Camera C", kModeStandard, false);
  EXPECT_EQ(p.GetAutoIngest(), "camB|Camera B|generic|1?camC|Camera C|generic|2");
  // With camA's entry gone, camB's is the first generic one, and its code 1 decides even for camA;
  // the new code 2 stands behind it.
  EXPECT_EQ(PtDownloadModes::modeForDevice(p, "camA", false), kModeAutoDownload);
}

TEST(PreferencesTest, CodesMapToModes) {
  struct Case {
    const char* text;
    const char* device;
    QuickViewerMode expected;
  };
  // An empty code and "00" both mean no dialog, while 7 and x fall back to the stored mode. An
  // entry needs four fields to count, so the short one is passed over and e's code 3 decides for
  // d.
  const Case cases[] = {
      {"d|n|generic|1", "d", kModeAutoDownload},
      {"d|n|generic|2", "d", kModeStandard},
      {"d|n|generic|3", "d", kModeAdvanced},
      {"d|n|generic|", "d", kModeNoDialog},
      {"d|n|generic|00", "d", kModeNoDialog},
      {"d|n|generic|7", "d", kModeStandard}, // stored mode
      {"d|n|generic|x", "d", kModeStandard}, // stored mode
      {"d|n|other|1", "d", kModeStandard},   // no generic entry
      {"d|n|generic", "d", kModeStandard},   // three fields: ignored
      {"d|n|generic?e|m|generic|3", "d", kModeAdvanced},
      {"d|n|generic|1|extra", "d", kModeAutoDownload},
      {"d|n|generic|1", "", kModeStandard}, // no device: stored mode
      {"d|n|generic|1", "_", kModeStandard},
      {"", "d", kModeStandard},
  };
  for (const Case& c : cases) {
    CPropAppPreferences2 p;
    p.dialogMode = kModeStandard;
    SetModes(p, c.text);
    EXPECT_EQ(PtDownloadModes::modeForDevice(p, c.device, false), c.expected)
        << c.text << " / " << c.device;
  }
  CPropAppPreferences2 none;
  // A different stored mode from the table's, so the answer can be seen to come from this field.
  none.dialogMode = kModeAdvanced;
  EXPECT_EQ(PtDownloadModes::modeForDevice(none, "d", false), kModeAdvanced); // no text at all
}

TEST(PreferencesTest, WritingKeepsShortEntriesAndDropsEmptyOnes) {
  struct Case {
    QuickViewerMode mode;
    bool autoChecked;
    const char* code;
  };
  // Standard with the automatic box checked is written as 1, the same code as automatic download.
  // No dialog is written as an empty code, which reads back as no dialog.
  for (const Case& c : {Case{kModeAutoDownload, false, "1"}, Case{kModeStandard, true, "1"},
                        Case{kModeStandard, false, "2"}, Case{kModeAdvanced, false, "3"},
                        Case{kModeNoDialog, false, ""}}) {
    CPropAppPreferences2 p;
    // The two-field entry stays, the empty ones between and after question marks go, and the old
    // generic entry gives way to the new one at the end.
    SetModes(p, "short|entry??old|Old|generic|2?");
    PtDownloadModes::storeMode(p, "dev", "Dev", c.mode, c.autoChecked);
    EXPECT_EQ(p.GetAutoIngest(), std::string("short|entry?dev|Dev|generic|") + c.code);
  }
  CPropAppPreferences2 empty;
  PtDownloadModes::storeMode(empty, "dev", "Dev", kModeAdvanced, false);
  // With no earlier text the entry stands alone, without a leading question mark.
  EXPECT_EQ(empty.GetAutoIngest(), "dev|Dev|generic|3");
}
