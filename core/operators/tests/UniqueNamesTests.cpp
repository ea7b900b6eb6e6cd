/*
 * Checks which path is chosen when a target name is taken, with a set of strings standing in for
 * the disk.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/operators/UniqueNames.h"

using KelvraCore::UniqueTargetPath;

TEST(UniqueNamesTest, ACopyTakesTheNextCounter) {
  struct Case {
    const char* target;
    // Decides where the counter goes: before a file's extension, but after a folder's whole name,
    // dot included.
    bool folder;
    std::set<std::string> taken;
    const char* expected;
  };
  // A number in brackets is counted on, so "beach (3)" gives "beach (4)", while other bracketed
  // text is replaced, so "Trip (final)" gives "Trip (1)".
  const Case cases[] = {
      {"/t/beach.jpg", false, {"/t/beach.jpg"}, "/t/beach (1).jpg"},
      {"/t/beach.jpg", false, {"/t/beach.jpg", "/t/beach (1).jpg"}, "/t/beach (2).jpg"},
      {"/t/beach (3).jpg", false, {"/t/beach (3).jpg"}, "/t/beach (4).jpg"},
      {"/t/Trip (final).jpg", false, {"/t/Trip (final).jpg"}, "/t/Trip (1).jpg"},
      {"/t/(2).jpg", false, {"/t/(2).jpg"}, "/t/(2) (1).jpg"},
      {"/t/Shoot.old", true, {"/t/Shoot.old"}, "/t/Shoot.old (1)"},
      {"/t/Shots", true, {"/t/Shots"}, "/t/Shots (1)"},
      {"/t/notes", false, {"/t/notes"}, "/t/notes (1)"},
      {"/t/free.jpg", false, {}, "/t/free.jpg"},
      // Only an extension: "Copy" with it, counted on when taken too.
      {"/t/.jpg", false, {"/t/.jpg"}, "/t/Copy.jpg"},
      {"/t/.jpg", false, {"/t/.jpg", "/t/Copy.jpg"}, "/t/Copy (1).jpg"},
  };
  for (const Case& c : cases) {
    const auto exists = [&](const std::string& path) { return c.taken.count(path) != 0; };
    EXPECT_EQ(UniqueTargetPath(c.target, c.folder, exists), c.expected) << c.target;
  }
}
