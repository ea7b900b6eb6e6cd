//===- application/dialogs/tests/OpenerAssociationsTests.cpp --------------===//
//
// The file-type associations file: its exact form, what the reader takes
// and refuses, the one-time merge with the defaults, and saving.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "application/dialogs/InputDialog.h"
#include "application/dialogs/OpenerAssociations.h"
#include "application/dialogs/PPreferencesOpenersList.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "application/shell/PPreferences.h"
#include "framework/layout/CExpressView.h"

namespace KelvraUI {
namespace {

using namespace testing;
using Tarvo::CString;

// Checks the associations file at three levels: the text form and its parser, the saved file on
// disk, and the preferences panel that edits the list. Item, Extensions and Slurp build entries
// and reduce lists and files to strings that can be compared. All levels above the parser share
// the one list behind OpenerAssociations(), so tests clear it before a load to prove that the
// entries came from disk. OpenerFiles redirects the user's data folder, and OpenersPanel adds a
// default file that it must lock, replace and put back.
OpenerAssociation Item(const char* description, const char* extensions, const char* name = "",
                       const char* path = "") {
  OpenerAssociation a;
  a.description = a.displayDescription = CString::FromUTF8(description);
  a.extensions = CString::FromUTF8(extensions);
  a.appName = CString::FromUTF8(name);
  a.appPath = CString::FromUTF8(path);
  return a;
}

// Joins the extension sets in list order, so one comparison checks number, order and content:
// entries with "jpg jpeg" and "png" give "jpg jpeg|png".
std::string Extensions(const OpenerAssociationList& list) {
  std::string out;
  for (const OpenerAssociation& a : list)
    out += (out.empty() ? "" : "|") + a.extensions.UTF8String();
  return out;
}

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(OpenerFile, TheWrittenFormAndWhatTheReaderTakes) {
  const OpenerAssociationList list{Item("JPEG & <raw>", "jpg jpeg", "", "/usr/share/applications/a'b\".desktop"),
                                   Item("TIFF", "tif tiff", "gimp")};
  const std::string text = OpenerAssociationsText(list);
  EXPECT_EQ(text, "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<openers version='2'>\n"
                  "\t<item description=\"JPEG &amp; &lt;raw&gt;\" extensions=\"jpg jpeg\" "
                  "app_path=\"/usr/share/applications/a&apos;b&quot;.desktop\"/>\n"
                  "\t<item description=\"TIFF\" extensions=\"tif tiff\" app_name=\"gimp\"/>\n</openers>");
  OpenerAssociationList read;
  ASSERT_TRUE(ParseOpenerAssociations(text, read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].description.UTF8String(), "JPEG & <raw>");
  EXPECT_EQ(read[0].appPath.UTF8String(), "/usr/share/applications/a'b\".desktop");
  EXPECT_EQ(read[1].appName.UTF8String(), "gimp");

  // Each refused text must also leave the list empty. A missing version is refused like version 1,
  // while a higher one such as 7 is accepted. Input that merely stops early keeps the items read
  // so far, here two, but a repeated attribute or an entity declaration refuses the whole text.
  // The fifth case shows that items are taken even outside the openers element.
  const struct {
    const char* text;
    bool accepted;
    size_t items;
  } cases[] = {
      {"<openers version='1'><item extensions='jpg'/></openers>", false, 0},
      {"<openers><item extensions='jpg'/></openers>", false, 0},
      {"<openers version='7'><item extensions='jpg'><item extensions='png'>", true, 2}, // cut short
      {"<openers version='2' version='1'/>", false, 0},                                 // not well-formed
      {"<x><openers version='3'/><item extensions='a'/></x>", true, 1},
      {"<!DOCTYPE o [<!ENTITY e 'x'>]><openers version='2'><item extensions='&e;'/></openers>", false, 0},
  };
  for (const auto& c : cases) {
    OpenerAssociationList got;
    EXPECT_EQ(ParseOpenerAssociations(c.text, got), c.accepted) << c.text;
    EXPECT_EQ(got.size(), c.items) << c.text;
  }
}

TEST(OpenerFile, TheMergeInsertsTakesExtensionsAndAppends) {
  const OpenerAssociationList defaults{Item("JPEG", "jpg jpeg"), Item("PNG", "png"), Item("TIFF", "tif tiff"),
                                       Item("Raw", "cr2 nef")};
  const OpenerAssociationList user{Item("JPEG", "jpg jpeg", "", "/apps/viewer"), Item("TIFF", "tif")};
  // PNG is missing from the user's list and is inserted between its default neighbours, TIFF grows
  // from "tif" to "tif tiff", and Raw, which follows the last shared entry, is appended.
  const OpenerAssociationList merged = MergeOpenerAssociations(user, defaults);
  EXPECT_EQ(Extensions(merged), "jpg jpeg|png|tif tiff|cr2 nef");
  EXPECT_EQ(merged[0].appPath.UTF8String(), "/apps/viewer") << "the user's choice stays";
}

// Gives each test an empty shared list, its own data folder and no record of an earlier merge.
// Both SetUp and TearDown ask IsSkipped, because a skipped test has changed nothing here that
// would need undoing.
class OpenerFiles : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (IsSkipped())
      return;
    // An unset variable is kept as an empty string, which TearDown takes as the sign to unset it
    // again. The value has to be copied before setenv replaces it.
    oldDataHome = std::getenv("XDG_DATA_HOME") != nullptr ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", Folder("data").c_str(), 1);
    // This preference marks the merge with the defaults as done. Removing it lets a test start as
    // if no merge had happened; tests that want the user's list left alone set it to true.
    GetPreferences()->RemoveValue(CString("TK1CDA1"), true);
    OpenerAssociations().clear();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      OpenerAssociations().clear();
      if (oldDataHome.empty())
        ::unsetenv("XDG_DATA_HOME");
      else
        ::setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
    }
    DialogTest::TearDown();
  }
  std::string oldDataHome;
};

TEST_F(OpenerFiles, SavingReplacesTheFileWholeAndAnEmptyListRemovesIt) {
  OpenerAssociations() = {Item("JPEG", "jpg jpeg", "viewer")};
  ASSERT_TRUE(SaveOpenerAssociations());
  const std::string path = UserOpenerAssociationsPath();
  EXPECT_EQ(Slurp(path), OpenerAssociationsText(OpenerAssociations()));
  // Clearing the list first means the entries found after the load can only have come from the
  // file.
  OpenerAssociations().clear();
  ASSERT_TRUE(LoadOpenerAssociations(0));
  EXPECT_EQ(Extensions(OpenerAssociations()), "jpg jpeg");
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
    EXPECT_EQ(entry.path().filename().string(), "Tovik Kelvra Opener Preferences.xml") << "no temporary left";
  // With nothing to save, SaveOpenerAssociations answers false and takes the existing file away,
  // so false here does not mean that the old file is still there.
  OpenerAssociations().clear();
  EXPECT_FALSE(SaveOpenerAssociations());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(OpenerFiles, ASaveKilledMidwayLeavesAWholeFile) {
  // Two lists large enough that a save takes a while; a child saves them in
  // turn until it is killed, at a different moment each round.
  OpenerAssociationList first, second;
  for (int i = 0; i < 4000; ++i) {
    first.push_back(Item(("Kind " + std::to_string(i)).c_str(), "aaa bbb", "viewer"));
    second.push_back(Item(("Other kind " + std::to_string(i)).c_str(), "ccc", "", "/usr/share/applications/x.desktop"));
  }
  const std::string path = UserOpenerAssociationsPath();
  const std::string firstText = OpenerAssociationsText(first), secondText = OpenerAssociationsText(second);
  OpenerAssociations() = first;
  ASSERT_TRUE(SaveOpenerAssociations());
  // The wait grows by 1700 microseconds a round, from 3 ms in round 0 to 21.7 ms in round 11, so
  // the kills fall at different points of a save.
  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The loop has no exit: the child ends only by SIGKILL and so never reaches the checks below
      // or runs the remaining tests a second time.
      for (int n = 0;; ++n) {
        // The second list goes first, because the file already holds the first one when round 0
        // begins.
        OpenerAssociations() = n % 2 == 0 ? second : first;
        SaveOpenerAssociations();
      }
    }
    ::usleep(static_cast<useconds_t>(3000 + round * 1700));
    ::kill(child, SIGKILL);
    // The child is reaped before the file is read, so no save can still be under way when Slurp
    // looks.
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string text = Slurp(path);
    EXPECT_TRUE(text == firstText || text == secondText) << "round " << round << ": " << text.size() << " bytes";
  }
  OpenerAssociations() = first;
}

TEST_F(OpenerFiles, AnOldUserFileCountsAsEmpty) {
  const std::string path = UserOpenerAssociationsPath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << "<openers version='1'><item extensions='jpg'/></openers>";
  EXPECT_FALSE(LoadOpenerAssociations(0)) << "version 1 counts as empty";
  EXPECT_TRUE(OpenerAssociations().empty());
  // The same path now holds the current form, which shows that the version caused the refusal and
  // not the place of the file.
  std::ofstream(path, std::ios::trunc) << OpenerAssociationsText({Item("JPEG", "jpg jpeg")});
  ASSERT_TRUE(LoadOpenerAssociations(0));
  EXPECT_EQ(Extensions(OpenerAssociations()), "jpg jpeg");
}

/// The panel's list over a default file shipped beside the program.
class OpenersPanel : public OpenerFiles {
protected:
  void SetUp() override {
    OpenerFiles::SetUp();
    if (IsSkipped())
      return;
    defaultPath = DefaultOpenerAssociationsPath();
    std::filesystem::create_directories(std::filesystem::path(defaultPath).parent_path());
    // The default file lies beside the program, shared by every test
    // process: one test at a time uses it, and the shipped file is put
    // back afterwards.
    lockFd = ::open((defaultPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The lock is taken before the shipped file is looked at. Otherwise this test could save
    // another process's test content as the shipped one and later put that back.
    ASSERT_GE(lockFd, 0);
    ASSERT_EQ(::flock(lockFd, LOCK_EX), 0);
    // Kept apart from the content, so that an empty shipped file is written back as empty while a
    // file that was never there is removed.
    hadShipped = std::filesystem::exists(defaultPath);
    if (hadShipped)
      shipped = Slurp(defaultPath);
    std::ofstream(defaultPath, std::ios::trunc)
        << OpenerAssociationsText({Item("JPEG", "jpg jpeg"), Item("TIFF", "tif tiff"), Item("PDF", "pdf")});
    InputDialog::GetBuilder();
    host.reset(Tarvo::MakeWindowFromResourceName("InputDialog.yvo", nullptr));
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // The order matters: the host window goes first, the shipped file is restored while the lock
      // is still held, and only then is the lock released and the base fixture taken down.
      host.reset();
      if (hadShipped)
        std::ofstream(defaultPath, std::ios::trunc) << shipped;
      else
        std::filesystem::remove(defaultPath);
    }
    if (lockFd >= 0)
      ::close(lockFd); // lets the next test process have the file
    OpenerFiles::TearDown();
  }
  // The panel is built on the host window, so it must be destroyed before TearDown resets host.
  // Tests keep it in a local variable, which sees to that.
  std::unique_ptr<PPreferencesOpenersList> Panel() {
    auto list = std::make_unique<PPreferencesOpenersList>(*host, Tarvo::CRectL(0, 0, 427, 300));
    list->InitializeView();
    return list;
  }
  static void WriteUser(const std::string& text) {
    const std::string path = UserOpenerAssociationsPath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::trunc) << text;
  }
  // A missing preference counts as not merged, the same as a stored false.
  static bool Merged() {
    bool merged = false;
    return GetPreferences()->GetBool(CString("TK1CDA1"), merged) && merged;
  }
  std::string defaultPath;
  int lockFd = -1;
  bool hadShipped = false;
  std::string shipped;
  std::unique_ptr<Tarvo::CWindow> host;
};

TEST_F(OpenersPanel, AnOldUserFileGivesWayToTheDefaultsSavedOverIt) {
  WriteUser("<openers version='1'><item extensions='raw'/></openers>");
  auto panel = Panel();
  EXPECT_EQ(Extensions(panel->Entries()), "jpg jpeg|tif tiff|pdf");
  // The two files are compared as bytes: the defaults were written out in full over the version 1
  // file, and nothing of its "raw" entry remains.
  EXPECT_EQ(Slurp(UserOpenerAssociationsPath()), Slurp(defaultPath));
}

TEST_F(OpenersPanel, LongerDefaultsMergeOnce) {
  WriteUser(OpenerAssociationsText({Item("JPEG", "jpg jpeg", "viewer"), Item("PDF", "pdf")}));
  auto panel = Panel();
  EXPECT_EQ(Extensions(panel->Entries()), "jpg jpeg|tif tiff|pdf");
  EXPECT_TRUE(Merged());
  EXPECT_EQ(panel->Entries()[0].appName.UTF8String(), "viewer") << "the user's choice stays";
  // Later default changes are not merged again.
  std::ofstream(defaultPath, std::ios::trunc)
      << OpenerAssociationsText({Item("JPEG", "jpg jpeg"), Item("TIFF", "tif tiff"), Item("PDF", "pdf"),
                                 Item("PNG", "png")});
  // The shared list still holds the first panel's entries. Emptying it makes the second panel read
  // the files again, where the new PNG default would show up if a second merge took place.
  OpenerAssociations().clear();
  auto again = Panel();
  EXPECT_EQ(Extensions(again->Entries()), "jpg jpeg|tif tiff|pdf");
}

TEST_F(OpenersPanel, ResetThenOKLeavesTheDefaultsInForce) {
  // With the merge marked as done, the user's single "jpg" entry is shown as it stands, although
  // the defaults are longer.
  GetPreferences()->SetBool(CString("TK1CDA1"), true);
  WriteUser(OpenerAssociationsText({Item("Pictures", "jpg", "", "/usr/share/applications/gone.desktop")}));
  auto panel = Panel();
  EXPECT_EQ(Extensions(panel->Entries()), "jpg");
  panel->ResetAssociations();
  panel->CommitChanges();
  EXPECT_EQ(Extensions(panel->Entries()), "jpg jpeg|tif tiff|pdf");
  EXPECT_EQ(Extensions(OpenerAssociations()), "jpg jpeg|tif tiff|pdf");
  EXPECT_FALSE(std::filesystem::exists(UserOpenerAssociationsPath())) << "the user's file is gone";
  EXPECT_FALSE(panel->IsDirty());
  // Emptied to stand for a new start. The user's file is gone by now, so the three entries that
  // come back are those of the default file.
  OpenerAssociations().clear();
  ASSERT_TRUE(LoadOpenerAssociations(2)) << "the next start falls back on the defaults";
  EXPECT_EQ(Extensions(OpenerAssociations()), "jpg jpeg|tif tiff|pdf");
}

TEST_F(OpenersPanel, AChoiceStaysInThePanelUntilCommitted) {
  GetPreferences()->SetBool(CString("TK1CDA1"), true);
  WriteUser(OpenerAssociationsText({Item("JPEG", "jpg jpeg")}));
  auto panel = Panel();
  // Read after the panel is built, so that anything written while it opens is not taken for a
  // write by CommitChanges.
  const std::string before = Slurp(UserOpenerAssociationsPath());
  EXPECT_FALSE(panel->ChooseApplication(CString("/nowhere/nothing.desktop"))) << "no row selected, no application";
  EXPECT_FALSE(panel->IsDirty());
  panel->CommitChanges();
  EXPECT_EQ(Slurp(UserOpenerAssociationsPath()), before) << "nothing changed, nothing written";
}

} // namespace
} // namespace KelvraUI
