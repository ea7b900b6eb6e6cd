//===- application/shell/tests/PreferencesTests.cpp - The preference store ===//

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "application/shell/PPreferences.h"
#include "core/extensions/CorePreferences.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/CMessenger.h"
#include "platform/app/PlatPreferences.h"

namespace KelvraUI {
namespace {

using plat::app::PrefValue;
using Tarvo::CString;
using Tarvo::CSystemTime;

// SetUp deletes this domain's file before each test, so it must never name a domain that holds
// real settings.
constexpr const char kDomain[] = "com.tovik.KelvraTest";

// Keeps the IDs of the preference messages in the order they arrive, so a test can check both how
// many were sent and which. Other messages are answered but not recorded.
class Listener : public Tarvo::CMessenger {
public:
  bool HandleOther(const Tarvo::CMessage& msg) override {
    if (dynamic_cast<const PrefMessage*>(&msg))
      ids.push_back(msg.ID());
    return true;
  }
  std::vector<Tarvo::CObjID> ids;
};

/// A store over a domain of its own, with the domain's file forgotten and
/// a listener registered.
class Preferences : public ::testing::Test {
protected:
  void SetUp() override {
    // Comes before the file is removed; values still held in memory would otherwise be read
    // although their file is gone.
    plat::app::ForgetPreferences();
    std::filesystem::remove(plat::app::PreferenceDomainFile(kDomain));
    // The constructor also makes this the store that GetPreferences() returns, which is how
    // Terminate finds it in TearDown.
    fPrefs = new PPreferences(kDomain);
    PPreferences::AddListener(&fListener);
  }
  void TearDown() override {
    // Goes first, so that nothing sent while the store shuts down reaches the listener, and no
    // address stays registered once the fixture is gone.
    PPreferences::RemoveListener(&fListener);
    PPreferences::Terminate();
    // Comes last, because Terminate writes pending changes that would otherwise stay in memory for
    // the next test.
    plat::app::ForgetPreferences();
  }
  /// Puts a value into the store as another program would have left it.
  static void Stored(const char* key, const PrefValue& value) {
    plat::app::SetPreference(kDomain, key, &value);
  }
  /// Whether the domain's file holds key, read afresh.
  static std::optional<PrefValue> OnDisk(const char* key) {
    // Forgetting first forces a read of the file. Values not yet flushed would be lost by it, so
    // callers flush or terminate beforehand.
    plat::app::ForgetPreferences();
    return plat::app::CopyPreference(kDomain, key);
  }
  // As a member it exists before SetUp creates the store. Time passes for the flush timer only
  // through Advance.
  Tarvo::CManualClock fClock;
  PPreferences* fPrefs = nullptr;
  Listener fListener;
};

TEST_F(Preferences, TypedReadsAcceptValuesStoredWithAnotherType) {
  Stored("a", PrefValue::String("TRUE"));
  Stored("b", PrefValue::String("yes"));
  Stored("c", PrefValue::Integer(2));
  Stored("d", PrefValue::Integer(0));
  Stored("e", PrefValue::MakeArray());
  // Here read is what GetBool returns and value is what its argument holds afterwards.
  const struct {
    const char* key;
    bool read;
    bool value;
  } bools[] = {{"a", true, true}, {"b", true, false}, {"c", true, true}, {"d", true, false},
               {"e", false, true}, {"missing", false, true}};
  for (const auto& c : bools) {
    // Starts as true so that the two outcomes differ: "yes" is read and turns it false, while an
    // array or a missing key leaves it true.
    bool v = true;
    EXPECT_EQ(fPrefs->GetBool(CString(c.key), v), c.read) << c.key;
    EXPECT_EQ(v, c.value) << c.key;
  }

  Stored("FileSize", PrefValue::String("42"));
  EXPECT_EQ(fPrefs->GetFileSize(), 42);
  // The boolean is not taken as 1; the getter falls back to its default of 100.
  Stored("DynamicMediaVolumeSlider", PrefValue::Boolean(true));
  EXPECT_EQ(fPrefs->GetDynamicMediaVolumeSlider(), 100) << "a boolean is no integer";
  Stored("CacheSize", PrefValue::String("250000"));
  EXPECT_EQ(fPrefs->GetCacheSize(), 250000u);

  CString s("kept");
  // Numbers are not turned into text: the read fails and the caller's string stays as it was.
  Stored("n", PrefValue::Integer(3));
  EXPECT_FALSE(fPrefs->GetString(CString("n"), s));
  EXPECT_EQ(s, CString("kept"));

  // An array whose items are not all strings keeps its strings; a string
  // under an array key reads as an empty array that exists.
  Stored("arr", PrefValue::MakeArray({PrefValue::String("x"), PrefValue::Integer(1), PrefValue::String("y")}));
  Stored("notarr", PrefValue::String("z"));
  // The old item shows that a successful read replaces the list and does not append to it.
  std::vector<CString> items{CString("old")};
  EXPECT_TRUE(fPrefs->GetStringArray(CString("arr"), items));
  EXPECT_EQ(items, (std::vector<CString>{CString("x"), CString("y")}));
  EXPECT_TRUE(fPrefs->GetStringArray(CString("notarr"), items));
  EXPECT_TRUE(items.empty());
  EXPECT_FALSE(fPrefs->GetStringArray(CString("none"), items));

  // The kinds are 0 for a string, 1 for a number, 2 for a boolean and 3 for an array.
  int32_t kind = -1, size = -1;
  // The size counts UTF-16 units, not bytes or characters: one for the first character and a
  // surrogate pair for the second make 3, although the text has six bytes.
  Stored("u", PrefValue::String("\xC3\xA9\xF0\x9F\x98\x80")); // one BMP, one astral character
  EXPECT_TRUE(fPrefs->GetValueInfo(CString("u"), kind, size));
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(size, 3);
  EXPECT_TRUE(fPrefs->GetValueInfo(CString("a"), kind, size));
  EXPECT_TRUE(fPrefs->GetValueInfo(CString("c"), kind, size));
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(size, 4);
  Stored("t", PrefValue::Boolean(true));
  EXPECT_TRUE(fPrefs->GetValueInfo(CString("t"), kind, size));
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(size, 1);
  EXPECT_TRUE(fPrefs->GetValueInfo(CString("e"), kind, size));
  EXPECT_EQ(kind, 3);
  // For an array the size is that of its items, and this one has none.
  EXPECT_EQ(size, 0);
  EXPECT_FALSE(fPrefs->GetValueInfo(CString("missing"), kind, size));
}

TEST_F(Preferences, KeywordLookupTypeMatchesItsNamesExactly) {
  const struct {
    const char* stored;
    int32_t type;
  } cases[] = {{"equal", 1}, {"startswith", 2}, {"contains", 0}, {"Equal", 0}, {"other", 0}};
  for (const auto& c : cases) {
    Stored("KeywordLookupType", PrefValue::String(c.stored));
    // A new store for each case reads the key from the domain, where fPrefs could answer from a
    // value it has kept.
    PPreferences fresh(kDomain);
    EXPECT_EQ(fresh.GetKeywordLookupType(), c.type) << c.stored;
  }
  delete fPrefs; // the fresh ones took over the global pointer
  fPrefs = new PPreferences(kDomain);
  // 7 is no known type and is written as "contains", just as an unknown name reads back as 0.
  for (int32_t type : {1, 2, 0, 7}) {
    fPrefs->SetKeywordLookupType(type, true);
    CString text;
    ASSERT_TRUE(fPrefs->GetString(CString("KeywordLookupType"), text));
    EXPECT_EQ(text, CString(type == 1 ? "equal" : type == 2 ? "startswith" : "contains"));
  }
}

TEST_F(Preferences, RectanglesAreFourNumbersTopRightBottomLeft) {
  // The constructor takes left, top, right, bottom, while the text starts at the top: left 10
  // moves from the first place to the last.
  ASSERT_TRUE(fPrefs->SetRect(CString("bounds"), Tarvo::CRectL(10, 20, 300, 400)));
  CString text;
  ASSERT_TRUE(fPrefs->GetString(CString("bounds"), text));
  EXPECT_EQ(text, CString("20,300,400,10"));
  Tarvo::CRectL r;
  ASSERT_TRUE(fPrefs->GetRect(CString("bounds"), r));
  EXPECT_EQ(r, Tarvo::CRectL(10, 20, 300, 400));

  for (const char* bad : {"1,2,3", "1,2,3,4,5", ""}) {
    Stored("bad", PrefValue::String(bad));
    // A refused text must leave the caller's rectangle whole, so it starts with values that none
    // of the bad texts would give.
    Tarvo::CRectL kept(1, 2, 3, 4);
    EXPECT_FALSE(fPrefs->GetRect(CString("bad"), kept)) << bad;
    EXPECT_EQ(kept, Tarvo::CRectL(1, 2, 3, 4)) << bad;
  }
}

TEST_F(Preferences, SettersBroadcastOnlyChangesAndWriteOnlyWhenAsked) {
  EXPECT_TRUE(fPrefs->GetShowLabels());
  // Labels are shown by default, so this is no change: nothing is sent and nothing waits to be
  // written.
  fPrefs->SetShowLabels(true, false);
  EXPECT_TRUE(fListener.ids.empty());
  EXPECT_FALSE(fPrefs->IsDirty());

  fPrefs->SetShowLabels(false, false);
  ASSERT_EQ(fListener.ids.size(), 1u);
  EXPECT_EQ(fListener.ids[0], PrefIDs::ShowLabelsChanged());
  EXPECT_FALSE(fPrefs->GetShowLabels());
  EXPECT_FALSE(fPrefs->IsDirty());
  // GetBool looks in the store and not at the cached value, which GetShowLabels has just reported
  // as false.
  bool stored = true;
  EXPECT_FALSE(fPrefs->GetBool(CString("ShowLabels"), stored)) << "the next start shows labels again";

  // An unchanged extra line still writes and still broadcasts when asked to.
  fListener.ids.clear();
  // The same call twice, differing only in the write flag: unchanged and unwritten sends nothing,
  // while unchanged but written sends one message.
  fPrefs->SetShowExtraMetadataLine(false, 2, false);
  EXPECT_TRUE(fListener.ids.empty());
  fPrefs->SetShowExtraMetadataLine(false, 2, true);
  ASSERT_EQ(fListener.ids.size(), 1u);
  EXPECT_EQ(fListener.ids[0], PrefIDs::LineCountChanged());
  // Line number 2 is stored under the key for the third line.
  EXPECT_TRUE(fPrefs->GetBool(CString("ShowThirdLineMetadata"), stored));
  EXPECT_FALSE(stored);

  // Unchanged-but-written plain keys write; changed thumbnail quality tells the core.
  fListener.ids.clear();
  // The name is put into lower case, and the core is told even though nothing is written.
  fPrefs->SetThumbnailQuality(CString("DRAFT"), false);
  EXPECT_EQ(fPrefs->GetThumbnailQuality(), CString("draft"));
  EXPECT_FALSE(KelvraCore::GetHighQualityThumbnails());
  fPrefs->SetThumbnailQuality(CString("Proof"), true);
  EXPECT_TRUE(KelvraCore::GetHighQualityThumbnails());
  // Each of the two calls changed the quality, so each sent one message.
  EXPECT_EQ(fListener.ids.size(), 2u);
  CString text;
  EXPECT_TRUE(fPrefs->GetString(CString("ThumbnailQuality"), text));
  EXPECT_EQ(text, CString("proof"));

  fPrefs->SetFileSize(3000, false);
  // 3000 x 1048576 is 3145728000, more than 32 signed bits can hold, so the product has to be made
  // in 64 bits.
  EXPECT_EQ(KelvraCore::GetProcessingSizeLimit(), int64_t(3000) * 1048576);

  // The cache size and the local-cache switch reach the core's own settings.
  fPrefs->SetCacheSize(2500, false);
  EXPECT_EQ(KelvraCore::GetCacheSizeLimit(), 2500u);
  fPrefs->SetUseLocalCaches(true, false);
  EXPECT_TRUE(KelvraCore::GetUseLocalCaches());
  fPrefs->SetUseLocalCaches(false, false);
  EXPECT_FALSE(KelvraCore::GetUseLocalCaches());
}

// The first write is due at 10 seconds, but the second one at 8 moves that to 18. At 17.9 nothing
// has been written, and at 18.1 the flush runs. A timer that was not restarted would have fired
// within the 9.9 second step.
TEST_F(Preferences, WritesAreFlushedTenSecondsAfterTheLast) {
  const std::string file = plat::app::PreferenceDomainFile(kDomain);
  fPrefs->SetLong(CString("a"), 1);
  EXPECT_TRUE(fPrefs->IsDirty());
  EXPECT_EQ(fClock.Advance(CSystemTime(8.0)), 0);
  fPrefs->SetLong(CString("b"), 2);
  EXPECT_EQ(fClock.Advance(CSystemTime(9.9)), 0);
  EXPECT_FALSE(std::filesystem::exists(file));
  // Advance answers how many timers fired.
  EXPECT_EQ(fClock.Advance(CSystemTime(0.2)), 1);
  EXPECT_FALSE(fPrefs->IsDirty());
  EXPECT_TRUE(std::filesystem::exists(file));
  // The timer stopped after its flush.
  EXPECT_EQ(fClock.Advance(CSystemTime(60.0)), 0);
  // Both values are in the file, so the one flush covered both writes.
  EXPECT_EQ(OnDisk("a"), PrefValue::Integer(1));
  EXPECT_EQ(OnDisk("b"), PrefValue::Integer(2));
}

TEST_F(Preferences, RemovingWithTheResetFlagBringsBackTheDefault) {
  fPrefs->SetShowName(false, true);
  // Without the reset flag only the stored key goes; the store object still answers false until it
  // is told to reset.
  fPrefs->RemoveValue(CString("ShowName"), false);
  EXPECT_FALSE(fPrefs->GetShowName()) << "the cached value stays";
  fPrefs->SetShowName(false, true);
  fPrefs->RemoveValue(CString("ShowName"), true);
  EXPECT_TRUE(fPrefs->GetShowName());

  // Both recent-item count keys reset the count; other keys only leave the store.
  fPrefs->SetMRUCount(20, false);
  fPrefs->RemoveValue(CString("MRUCount-2.0"), true);
  EXPECT_EQ(fPrefs->GetMRUCount(), 10);
  // The flag has no effect on this key, and the value in memory stays 3.
  fPrefs->SetLastButtonUsed(3, false);
  fPrefs->RemoveValue(CString("LastButtonUsed"), true);
  EXPECT_EQ(fPrefs->GetLastButtonUsed(), 3);
}

TEST_F(Preferences, LabelsAndExtraLinesOutsideTheirRangesAreEmpty) {
  // Labels are numbered from 1 to 5, so 0 and 6 fall just outside on either side.
  EXPECT_EQ(fPrefs->GetLabelName(1), CString("Select"));
  EXPECT_EQ(fPrefs->GetLabelName(5), CString("To Do"));
  EXPECT_EQ(fPrefs->GetLabelName(6), CString());
  EXPECT_EQ(fPrefs->GetLabelName(0), CString());
  EXPECT_EQ(fPrefs->GetExtraMetadataLineType(0), CString());
  // The extra lines end at 4; number 5 answers false and number 0 has no type.
  EXPECT_EQ(fPrefs->GetExtraMetadataLineType(4), CString("file-size"));
  EXPECT_FALSE(fPrefs->GetShowExtraMetadataLine(5));
  EXPECT_EQ(fPrefs->FindLabelIndex(CString("Approved")), 3);
  // Names are compared with case. The answer 0 means not found, which cannot be mistaken for a
  // label since those start at 1.
  EXPECT_EQ(fPrefs->FindLabelIndex(CString("approved")), 0);

  Stored("Label2", PrefValue::String("Mine"));
  // The label names were already read above, so a new store is needed to see the stored one.
  PPreferences::Terminate();
  fPrefs = new PPreferences(kDomain);
  EXPECT_EQ(fPrefs->GetLabelName(2), CString("Mine")) << "a stored label wins";
  EXPECT_TRUE(fPrefs->HasStoredLabel(2));
  // Label 1 has a name, but only as a default, which does not count as stored.
  EXPECT_FALSE(fPrefs->HasStoredLabel(1));
  // Writes the defaults as well, so label 1 now counts as stored.
  fPrefs->WriteAllLabels();
  EXPECT_TRUE(fPrefs->HasStoredLabel(1));
}

TEST_F(Preferences, ResettingWarningsRemovesEveryDoNotShowAgainKey) {
  // The keys share their first four letters and nothing else, and ShowName below stands for keys
  // without them.
  for (const char* key : {"DNSAQXFAutoplayMsg", "DNSASystemRequirements", "DNSADeleteExportPreset"})
    fPrefs->SetBool(CString(key), true);
  fPrefs->SetBool(CString("ShowName"), false);
  EXPECT_TRUE(fPrefs->ResetWarningDialogs());
  bool v = false;
  // The return value tells whether the key still exists; what v holds does not matter here.
  EXPECT_FALSE(fPrefs->GetBool(CString("DNSAQXFAutoplayMsg"), v));
  EXPECT_FALSE(fPrefs->GetBool(CString("DNSASystemRequirements"), v));
  EXPECT_FALSE(fPrefs->GetBool(CString("DNSADeleteExportPreset"), v));
  EXPECT_TRUE(fPrefs->GetBool(CString("ShowName"), v));
}

TEST_F(Preferences, TerminateWritesPendingChangesAndClearsTheStore) {
  // Leaves a change waiting for the ten-second timer. The clock is never advanced, so only
  // Terminate can have written it.
  fPrefs->SetString(CString("LogFileName"), CString("log.txt"));
  EXPECT_EQ(GetPreferences(), fPrefs);
  PPreferences::Terminate();
  EXPECT_EQ(GetPreferences(), nullptr);
  EXPECT_EQ(OnDisk("LogFileName"), PrefValue::String("log.txt"));
  // The old pointer must not be used after Terminate; TearDown gets a new store to end.
  fPrefs = new PPreferences(kDomain);
}

TEST_F(Preferences, SlideShowSpeedIsStoredInTenths) {
  EXPECT_FLOAT_EQ(fPrefs->GetSlideShowTransitionSpeed(), 0.6f);
  // 1.29 seconds is 12.9 tenths. The fraction is cut off, giving 12 where rounding would give 13.
  fPrefs->SetSlideShowTransitionSpeed(1.29f);
  int32_t tenths = 0;
  EXPECT_TRUE(fPrefs->GetLong(CString("SlideShowTransitionSpeed"), tenths));
  EXPECT_EQ(tenths, 12);
  fPrefs->SetSlideShowDisplayMode(int32_t(1));
  CString text;
  EXPECT_TRUE(fPrefs->GetString(CString("SlideShowDisplayMode"), text));
  EXPECT_EQ(text, CString("Window"));
  // 5 is no known mode and is stored as full screen.
  fPrefs->SetSlideShowDisplayMode(int32_t(5));
  EXPECT_TRUE(fPrefs->GetString(CString("SlideShowDisplayMode"), text));
  EXPECT_EQ(text, CString("FullScreen"));
}

} // namespace
} // namespace KelvraUI
