//===- formats/handlers/tests/HostSuiteTests.cpp - Suites for file-format plug-ins =//
#include <gtest/gtest.h>

#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/FormatHostSuites.h"
#include "formats/handlers/GloamFormat.h"
#include "formats/handlers/tests/PluginTestSupport.h"

using namespace Velmira;
using handlers_test::TestRuntime;

namespace {

// Ignores its arguments and reports success, which lets a test add a plug-in whose entry point has
// no effect.
QZErr Quiet(QZWord, QZWord, void*) { return 0; }

// Googletest builds a new fixture for each test, so each one gets its own TestRuntime, alive until
// the test body has ended.
class HostSuites : public ::testing::Test {
protected:
  // Startup has to come before AcquireSuite, which looks the table up by name and version. The
  // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  const FileFormatSuite& Suite() {
    EXPECT_EQ(StartupFileFormatSuite(), 0);
    const void* table = nullptr;
    EXPECT_EQ(qz::kBasicSuite.AcquireSuite(kFileFormatSuiteName, 6, &table), 0);
    return *static_cast<const FileFormatSuite*>(table);
  }
  TestRuntime runtime;
};

// Puts one length byte before the text: "Gloam" becomes the byte 5 and five letters. One byte
// limits the text to 255 characters.
std::string Pascal(const std::string& text) { return std::string(1, char(text.size())) + text; }

TEST_F(HostSuites, TypesCrossWithTheirWildcards) {
  const FileFormatSuite& s = Suite();
  QZPlugin* plugin = TestRuntime::AddPlugin("Reader", Quiet, {});
  // The record below keeps a pointer into this string, so the string must stay alive and unchanged
  // while the record is in use.
  const std::string name = Pascal("Fancy Reader");
  const uint32_t types[] = {kPluginWildcard, FourCharCode("ABCD"), FourCharCode("EFGH"),
                            FourCharCode("IJKL"), FourCharCode("MNOP")};
  FileFormatRecordEx record{5, types, reinterpret_cast<const unsigned char*>(name.data()), 0,
                            "abc, de"};
  FBFileFormat* format = nullptr;
  ASSERT_EQ(s.AddFileFormatEx(plugin, nullptr, &record, 7, &format), 0);
  ASSERT_NE(format, nullptr);
  // The suite swaps its own wildcard code for the internal one on the way in, and swaps it back
  // when the types are read out.
  EXPECT_EQ(format->GetTypes().front(), kWildcardCode);

  // The count goes in as the room in the array and comes back as the number written. With room for
  // 2 of the 5 types, out[2] keeps its zero.
  unsigned long room = 2, out[5] = {};
  EXPECT_EQ(s.GetFormatTypes(format, &room, out), 0);
  EXPECT_EQ(room, 2u);
  EXPECT_EQ(out[0], kPluginWildcard);
  EXPECT_EQ(out[1], FourCharCode("ABCD"));
  EXPECT_EQ(out[2], 0u);

  // Counts here are in pairs, not in array elements: one pair fills two entries, and room for 4
  // pairs needs the 8 entries below.
  const unsigned long pairs[] = {kPluginWildcard, FourCharCode("TEXT")};
  EXPECT_EQ(s.AddFormatCreatorTypes(format, 1, pairs, "xyz"), 0);
  EXPECT_EQ(format->GetCreatorTypePairs().front().first, kWildcardCode);
  unsigned long pairRoom = 4, pairsOut[8] = {};
  EXPECT_EQ(s.GetFormatCreatorTypes(format, &pairRoom, pairsOut), 0);
  EXPECT_EQ(pairRoom, 1u);
  EXPECT_EQ(pairsOut[0], kPluginWildcard);

  long options = 0;
  EXPECT_EQ(s.GetFormatOptions(format, &options), 0);
  // 7 is the options value handed to AddFileFormatEx above.
  EXPECT_EQ(options, 7);
  EXPECT_EQ(s.SetFormatOptions(format, 9), 0);
  EXPECT_EQ(s.GetFormatOptions(format, &options), 0);
  EXPECT_EQ(options, 9);
  char extension[8] = {};
  EXPECT_EQ(s.GetFormatExtension(format, extension), 0);
  // Of the list "abc, de" the first extension is returned, as a C string.
  EXPECT_STREQ(extension, "abc");
  unsigned char buffer[256];
  EXPECT_EQ(s.GetFormatName(format, buffer), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer + 1), buffer[0]), "Fancy Reader");

  long count = 0;
  EXPECT_EQ(s.CountFormats(&count), 0);
  FBFileFormat* last = nullptr;
  // Formats are numbered from zero, so count - 1 is the last one.
  EXPECT_EQ(s.GetNthFormat(count - 1, &last), 0);
  EXPECT_NE(last, nullptr);
  QZPlugin* owner = nullptr;
  EXPECT_EQ(s.GetFormatPlugin(format, &owner), 0);
  EXPECT_EQ(owner, plugin);
  // A format that is not a plug-in's gives an error code, not an exception.
  FBFileFormat* builtIn = FBNullFileFormat::Instance().get();
  EXPECT_EQ(s.GetFormatOptions(builtIn, &options), -1);
  // The manager is reached through a shared instance, so the test takes out the format it added
  // instead of leaving it for later tests.
  FileFormatManager::Instance()->RemoveFormat(format);
}

TEST_F(HostSuites, TheRawConverterNeedsAllItsProperties) {
  const FileFormatSuite& s = Suite();
  const std::string gloam = Pascal("Gloam");
  FileFormatRecordEx record{0, nullptr, reinterpret_cast<const unsigned char*>(gloam.data()), 0,
                            "nef"};
  // Two of the three properties are present here, and the result is an ordinary format. With
  // "rscp" added below, the same record makes a GloamFormat.
  QZPlugin* partial = TestRuntime::AddPlugin("Gloam", Quiet, {"piPF", "ffbs"});
  FBFileFormat* plain = nullptr;
  ASSERT_EQ(s.AddFileFormatEx(partial, nullptr, &record, 0, &plain), 0);
  EXPECT_EQ(dynamic_cast<GloamFormat*>(plain), nullptr);
  FileFormatManager::Instance()->RemoveFormat(plain);

  QZPlugin* full = TestRuntime::AddPlugin("Gloam 2", Quiet, {"piPF", "ffbs", "rscp"});
  FBFileFormat* raw = nullptr;
  ASSERT_EQ(s.AddFileFormatEx(full, nullptr, &record, 0, &raw), 0);
  EXPECT_NE(dynamic_cast<GloamFormat*>(raw), nullptr);
  // Adding the raw converter also makes it the shared instance.
  EXPECT_EQ(GloamFormat::Instance(), raw);
  // The name decides too, case and all.
  const std::string lower = Pascal("gloam");
  FileFormatRecordEx other{0, nullptr, reinterpret_cast<const unsigned char*>(lower.data()), 0,
                           "nef"};
  FBFileFormat* notRaw = nullptr;
  ASSERT_EQ(s.AddFileFormatEx(full, nullptr, &other, 0, &notRaw), 0);
  EXPECT_EQ(dynamic_cast<GloamFormat*>(notRaw), nullptr);
  FileFormatManager::Instance()->RemoveFormat(notRaw);
  FileFormatManager::Instance()->RemoveFormat(raw);
  // Clears the shared pointer as well, since Instance() would otherwise go on naming a format that
  // was removed from the manager.
  GloamFormat::SetInstance(nullptr);

  // Long names come back cut to 255 bytes.
  const std::string longName = std::string(1, char(255)) + std::string(255, 'n');
  // The short record carries a single type code in place of a count and an array.
  FileFormatRecord simple{FourCharCode("LONG"),
                          reinterpret_cast<const unsigned char*>(longName.data()), 0, "lng"};
  PluginFileFormat* format = nullptr;
  ASSERT_EQ(s.AddFileFormat(partial, nullptr, &simple, 0, &format), 0);
  // 256 bytes are one length byte and the 255 characters it can count.
  unsigned char buffer[256];
  EXPECT_EQ(s.GetFormatName(format, buffer), 0);
  EXPECT_EQ(buffer[0], 255);
  FileFormatManager::Instance()->RemoveFormat(format);

  std::string text;
  // The length argument decides, not the terminating zero: 2 of the 3 characters are copied.
  EXPECT_EQ(s.AssignClientString(&text, "abc", 2), 0);
  EXPECT_EQ(text, "ab");
  void* word = nullptr;
  EXPECT_EQ(s.GetFileFormatSuiteWord(nullptr, &word), 0);
  EXPECT_EQ(*static_cast<uint32_t*>(word), 0u);

  EXPECT_EQ(StartupExpressViewSuite(), 0);
  for (int32_t version : {2, 3, 4}) {
    const void* table = nullptr;
    EXPECT_EQ(qz::kBasicSuite.AcquireSuite(kExpressViewSuiteName, version, &table), 0)
        << version;
    // The first pointer in the table is null for each of the three versions.
    EXPECT_EQ(*static_cast<void* const*>(table), nullptr);
  }
}

} // namespace
