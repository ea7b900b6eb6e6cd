//===- framework/tests/FileTypeTests.cpp - Document kinds ------------------===//
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "framework/files/CFileType.h"

namespace Tarvo {
namespace {

// Packs four characters with the first in the high byte, so JPEG gives 0x4A504547. The array size
// of 5 makes the compiler reject other lengths. The casts to uint8_t keep bytes above 0x7F from
// being sign-extended into their neighbours.
constexpr uint32_t Code(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

TEST(FileType, MatchesByTypeCreatorAndExtension) {
  const CFileType text(CString("Text"), Code("TEXT"), CFileType::kAnyCreator, Code("txt "));
  // Type or extension alone is enough for a match. Extensions compare without regard to case and
  // with zero equal to space, but a fourth letter counts, so txtx fails.
  const struct {
    uint32_t type, creator, extension;
    bool matches;
  } cases[] = {
      {Code("JPEG"), Code("XXXX"), 0, false},
      {Code("TEXT"), Code("ttxt"), 0, true},
      {0, 0, Code("txt\0"), true},   // the entry side of "notes.txt"
      {0, 0, Code("TXT "), true},
      {0, 0, Code("txtx"), false},
      {0, 0, 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text.Matches(c.type, c.creator, c.extension), c.matches) << std::hex << c.type;

  // Every file, even one without type and creator.
  const CFileType all(CString("All"), CFileType::kAnyType, CFileType::kAnyCreator, Code("*   "));
  EXPECT_TRUE(all.Matches(0, 0, 0));
  EXPECT_TRUE(all.Matches(Code("JPEG"), Code("8BIM"), Code("JPG ")));

  // No types and no extensions: nothing.
  const CFileType none;
  EXPECT_FALSE(none.Matches(Code("TEXT"), 0, Code("TXT ")));
  // An empty creator list accepts every creator, while empty type and extension lists accept
  // nothing.
  EXPECT_TRUE(none.MatchesCreator(Code("abcd")));
  CFileType zeroCreator(CString(), Code("JPEG"), 0, 0);
  EXPECT_TRUE(zeroCreator.Creators().empty()); // the constructor keeps no 0
  // One real creator narrows the match to itself; adding 0 afterwards widens it to any creator
  // again. A type of 0 has no such meaning and does not even match itself.
  zeroCreator.AddCreator(Code("8BIM"));
  EXPECT_FALSE(zeroCreator.MatchesCreator(Code("ttxt")));
  zeroCreator.AddCreator(0);
  EXPECT_TRUE(zeroCreator.MatchesCreator(Code("ttxt")));
  CFileType zeroType;
  zeroType.AddType(0);
  EXPECT_FALSE(zeroType.MatchesType(0));

  // Folding: case, space against zero, all high bytes alike.
  CFileType high;
  high.AddExtension(0xE9414220); // 0xE9 'A' 'B' ' '
  // E9 and 80 count as the same high byte, 41 and 42 fold onto 61 and 62, and the final space
  // equals zero.
  EXPECT_TRUE(high.MatchesExtension(0x80616200));
}

TEST(FileType, AccessorsAndSharedRecords) {
  CFileType t(CString("Two"), Code("JPEG"), 0, 0);
  t.AddType(Code("JFIF"));
  EXPECT_EQ(t.CountTypes(), 2u);
  EXPECT_EQ(t.GetType(1), Code("JFIF"));
  // An index past the end gives 0 and does not fail. Creator 0 was dropped by the constructor, so
  // index 0 is already past the end below.
  EXPECT_EQ(t.GetType(5), 0u);
  EXPECT_EQ(t.GetCreator(0), 0u);
  EXPECT_EQ(t.GetPrimaryType(), Code("JPEG"));
  EXPECT_EQ(t.GetPrimaryCreator(), CFileType::kNoCreator);
  EXPECT_EQ(t.GetPrimaryExtension(), 0u);
  EXPECT_EQ(CFileType().GetPrimaryType(), CFileType::kNoType);

  CFileType copy(t);
  // Copies share one record, so an extension added through copy is visible in t.
  copy.AddExtension(CFileType::StringToExt(CString("jpg")));
  EXPECT_TRUE(t.MatchesExtension(Code("jpg\0")));
  CFileType assigned;
  assigned = copy;
  EXPECT_EQ(assigned.Name().UTF8String(), "Two");
}

TEST(FileType, ExtensionCodes) {
  // Codes are upper case, padded with spaces and cut to four characters.
  EXPECT_EQ(CFileType::StringToExt(CString("tiff2")), Code("TIFF"));
  EXPECT_EQ(CFileType::StringToExt(CString("")), 0x20202020u);
  EXPECT_EQ(CFileType::StringToExt(CString("txt")), Code("TXT "));
  EXPECT_EQ(CFileType::StringToExt(CString("jpeg")), Code("JPEG"));
  EXPECT_EQ(CFileType::ExtToString(Code("TXT ")).UTF8String(), "TXT");
  // Conversion back stops at the first space, so text after an inner space is lost and a leading
  // space gives an empty string.
  EXPECT_EQ(CFileType::ExtToString(Code("A B ")).UTF8String(), "A");
  EXPECT_EQ(CFileType::ExtToString(0).UTF8String(), "");
  EXPECT_EQ(CFileType::ExtToString(Code(" TXT")).UTF8String(), "");
}

TEST(FileType, CopiesOnManyThreadsReleaseTheRecordOnce) {
  // Copies are made wherever files are examined, on any thread; a raced
  // plain count would free the record twice or never.
  const CFileType shared(CString("JPEG"), Code("JPEG"), 0, Code("JPG "));
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&shared] {
      for (int n = 0; n < 20000; ++n) {
        CFileType copy(shared);
        CFileType other;
        // Assignment has to drop the record other already holds before sharing the new one, so
        // each pass exercises both ways of taking a reference.
        other = copy;
        if (!other.MatchesExtension(Code("jpg ")))
          std::abort();
      }
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_TRUE(shared.MatchesType(Code("JPEG")));
}

} // namespace
} // namespace Tarvo
