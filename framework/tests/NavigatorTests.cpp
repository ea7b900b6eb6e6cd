//===- framework/tests/NavigatorTests.cpp - File dialogs ------------------===//
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/files/CNavigator.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/CAlertPresenter.h"
#include "platform/loop/PlatLoop.h"
#include "platform/nav/PlatNav.h"
#include "platform/nav/PlatNavTesting.h"

namespace Tarvo {
namespace {

// Packs four characters into one 32-bit code, first character in the top byte, so "JPEG" becomes
// 0x4A504547. The array reference of length five accepts four characters plus the terminator,
// which is why short codes such as "JPG " carry a trailing space.
constexpr uint32_t NavigatorCode(const char (&s)[5]) {
  // The cast through uint8_t comes first because char may be signed: a character above 0x7F would
  // otherwise sign-extend and overwrite the higher bytes in the OR.
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

// Gives each test its own temporary folder holding two JFIF files, one text file and one
// subfolder, so filter results can be compared with known contents.
class NavigatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char tmpl[] = "/tmp/h69navXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    static const char kJfif[] = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00"
                                "\x00\xFF\xD9";
    // The length is passed explicitly because the bytes contain zeros, at which a plain C-string
    // conversion would stop. The - 1 drops the literal's own terminator.
    const std::string jfif(kJfif, sizeof kJfif - 1);
    Write("a.JPG", jfif);
    // Same bytes as a.JPG but no suffix, so a filter can accept this file only by looking at its
    // content.
    Write("noext", jfif);
    Write("notes.txt", "hello\n");
    std::system(("mkdir " + dir + "/sub").c_str());
  }
  // Removes the folder with everything in it, including the config and home folders that the
  // dialog tests create inside it.
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
  void Write(const char* name, const std::string& bytes) {
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the file
    // is complete before anything reads it.
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  }
  // Asks the filter directly about one item in the test folder, with no dialog involved.
  bool Shows(CNavigator& nav, const char* name) {
    return nav.NavFilter(plat::nav::DescribeItem(dir + "/" + name));
  }
  // Absolute path without a trailing slash; users append "/" and a name.
  std::string dir;
};

TEST_F(NavigatorTest, OpenShowsOnlyFilesOfItsTypes) {
  // With no type added, folders still pass, so the user can browse, but every file tried here is
  // refused.
  COpenFile none(nullptr, CFlags<unsigned long>(0), NavigatorCode("OSig"));
  EXPECT_TRUE(Shows(none, "sub"));
  EXPECT_FALSE(Shows(none, "a.JPG"));
  EXPECT_FALSE(Shows(none, "notes.txt"));

  COpenFile jpeg(nullptr, CFlags<unsigned long>(0), NavigatorCode("OSig"));
  jpeg.AddType(CFileType(CString("JPEG"), NavigatorCode("JPEG"), CFileType::kAnyCreator, NavigatorCode("JPG ")));
  EXPECT_TRUE(Shows(jpeg, "sub"));
  EXPECT_TRUE(Shows(jpeg, "a.JPG"));
  EXPECT_TRUE(Shows(jpeg, "noext")); // by its content's MIME suffixes
  EXPECT_FALSE(Shows(jpeg, "notes.txt"));

  // A show-file routine decides last.
  jpeg.SetShowFileProc([](const CFile&, void*) { return false; }, nullptr);
  // a.JPG passed the type test just above, so this refusal can come only from the routine.
  EXPECT_FALSE(Shows(jpeg, "a.JPG"));
}

TEST_F(NavigatorTest, TextsAndTypeList) {
  CSaveFile save(nullptr, CFlags<unsigned long>(2), NavigatorCode("SSig"));
  save.SetTitle(CString("Save As"));
  ASSERT_TRUE(save.Title().has_value());
  save.SetTitle(CString(""));
  EXPECT_FALSE(save.Title().has_value());
  // One file type can carry several codes: this one ends up with JPEG and TIFF, so the two types
  // added below contribute three codes.
  CFileType two(CString("Two"), NavigatorCode("JPEG"), 0, 0);
  two.AddType(NavigatorCode("TIFF"));
  save.AddType(two);
  save.AddType(CFileType(CString("One"), NavigatorCode("PNGf"), 0, 0));
  const std::vector<uint8_t> list = save.MakeTypeList();
  // Eight header bytes, then four bytes for each of the three codes: 20 in all.
  ASSERT_EQ(list.size(), 8u + 4 * 3);
  EXPECT_EQ(list[0], '*');
  // The last header byte holds the number of codes. The codes follow in the order they were added:
  // JPEG at 8, TIFF at 12, PNGf at 16.
  EXPECT_EQ(list[7], 3);
  EXPECT_EQ(list[8], 'J');
  EXPECT_EQ(list[16], 'P');
}

TEST_F(NavigatorTest, ChooseFolderShowsFilesAndAsksAboutFolders) {
  CChooseFolder choose(nullptr, CFlags<unsigned long>(8), NavigatorCode("CSig"));
  EXPECT_TRUE(Shows(choose, "notes.txt"));
  EXPECT_TRUE(Shows(choose, "sub"));
  // The folder routine is asked about folders only: sub disappears while notes.txt stays.
  choose.SetShowFolderProc([](const CDirectory&, void*) { return false; }, nullptr);
  EXPECT_FALSE(Shows(choose, "sub"));
  EXPECT_TRUE(Shows(choose, "notes.txt"));
}

// The dialogs driven through their widgets ---------------------------------------------

/// Runs a script against the dialog once it shows.
class DialogScript {
public:
  // Must be constructed before the call that opens the dialog, since that call returns only after
  // the dialog has closed and the step is what closes it.
  explicit DialogScript(std::function<void(void*)> step) : fStep(std::move(step)) {
    // The hook is a plain function pointer, so the lambda captures nothing and finds its object
    // through the second argument. The registered address is this object's, so it has to stay in
    // place while the hook is set.
    plat::nav::SetShownHookForTesting(
        [](void* dialog, void* self) { static_cast<DialogScript*>(self)->fStep(dialog); }, this);
  }
  // Clears the hook instead of restoring an earlier one, so scripts cannot be nested. Tests that
  // need several put each in its own block.
  ~DialogScript() { plat::nav::SetShownHookForTesting(nullptr, nullptr); }

private:
  std::function<void(void*)> fStep;
};

// Adds to the folder fixture an event loop and settings locations inside the test folder, so sizes
// and folders kept by one test cannot reach the next.
class NavigatorDialogTest : public NavigatorTest {
protected:
  void SetUp() override {
    // Runs first because the config folder below is created inside dir.
    NavigatorTest::SetUp();
    plat::InitEventLoop(0, nullptr, true);
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string before setenv, which may invalidate the pointer from getenv. An unset
    // variable is kept apart from a set one so that TearDown can restore either state.
    oldConfig = config ? std::optional<std::string>(config) : std::nullopt;
    std::system(("mkdir " + dir + "/config").c_str());
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    // The toolkit's own dialog settings keep the folder they first found
    // for the whole process; point them at this test's folder too, so that
    // no dialog writes into a folder an earlier test removed.
    plat::nav::SetToolkitSettingsFolderForTesting(dir + "/config");
  }
  void TearDown() override {
    // The environment is put back before the base class deletes the folder it points to.
    if (oldConfig)
      setenv("XDG_CONFIG_HOME", oldConfig->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    NavigatorTest::TearDown();
  }
  static bool Has(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  std::optional<std::string> oldConfig;
};

TEST_F(NavigatorDialogTest, OpenListsMatchingFilesAndReturnsTheTypedOne) {
  COpenFile open(nullptr, CFlags<unsigned long>(0), NavigatorCode("OSig"));
  open.AddType(CFileType(CString("JPEG"), NavigatorCode("JPEG"), CFileType::kAnyCreator, NavigatorCode("JPG ")));
  open.SetDefaultDirectory(CDirectory(CString::FromUTF8(dir)));
  // Declared outside the block because the script fills it by reference and the checks read it
  // after the script is gone.
  std::vector<std::string> listed;
  CFile file;
  {
    DialogScript script([&](void* dialog) {
      // The names are read before typing and clicking, while the dialog is still open.
      listed = plat::nav::ListedNamesForTesting(dialog);
      plat::nav::TypeFileNameForTesting(dialog, "a.JPG");
      // true presses the accepting button, false the cancelling one.
      EXPECT_TRUE(plat::nav::ClickButtonForTesting(dialog, true));
    });
    // The script runs inside this call, so listed is filled by the time it returns.
    ASSERT_TRUE(open.SelectFile(file));
  }
  EXPECT_TRUE(Has(listed, "a.JPG"));
  EXPECT_TRUE(Has(listed, "noext"));
  EXPECT_TRUE(Has(listed, "sub"));
  EXPECT_FALSE(Has(listed, "notes.txt"));
  EXPECT_EQ(file.Path().UTF8String(), dir + "/a.JPG");

  // Cancelled: false, and the file is left alone.
  DialogScript cancel([](void* dialog) { plat::nav::ClickButtonForTesting(dialog, false); });
  EXPECT_FALSE(open.SelectFile(file));
  EXPECT_EQ(file.Path().UTF8String(), dir + "/a.JPG");
}

TEST_F(NavigatorDialogTest, OpenWithoutTypesListsFoldersOnly) {
  COpenFile open(nullptr, CFlags<unsigned long>(0), NavigatorCode("OSig"));
  open.SetDefaultDirectory(CDirectory(CString::FromUTF8(dir)));
  std::vector<std::string> listed;
  DialogScript script([&](void* dialog) {
    listed = plat::nav::ListedNamesForTesting(dialog);
    plat::nav::ClickButtonForTesting(dialog, false);
  });
  CFile file;
  EXPECT_FALSE(open.SelectFile(file));
  // Sorted so that the check does not depend on the dialog's listing order. "config" comes from
  // this fixture's SetUp and "sub" from the base fixture's.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"config", "sub"}));
}

TEST_F(NavigatorDialogTest, SaveReturnsTheNameAndWhetherTheUserAgreedToReplace) {
  CSaveFile save(nullptr, CFlags<unsigned long>(0), NavigatorCode("SSig"));
  save.SetDefaultDirectory(CDirectory(CString::FromUTF8(dir)));
  const CFileType text(CString("Text"), NavigatorCode("TEXT"), CFileType::kAnyCreator, NavigatorCode("TXT "));
  CDirectory folder;
  CString name;
  // Starts as true so that the later EXPECT_FALSE shows that SaveFile wrote the value.
  bool replacing = true;
  {
    DialogScript script([](void* dialog) {
      plat::nav::TypeFileNameForTesting(dialog, "new.txt");
      plat::nav::ClickButtonForTesting(dialog, true);
    });
    ASSERT_TRUE(save.SaveFile(text, folder, name, replacing));
  }
  EXPECT_EQ(folder.Path().UTF8String(), dir);
  EXPECT_EQ(name.UTF8String(), "new.txt");
  EXPECT_FALSE(replacing);
  std::ifstream notMade(dir + "/new.txt");
  EXPECT_FALSE(notMade.good()); // the file itself is not made

  // An existing name: replacing only when the user says yes to Qt's question.
  {
    DialogScript script([](void* dialog) {
      plat::nav::TypeFileNameForTesting(dialog, "notes.txt");
      // The answer is set up before the click, because the question appears while the click is
      // being handled.
      plat::nav::AnswerNextQuestionForTesting(true);
      plat::nav::ClickButtonForTesting(dialog, true);
    });
    ASSERT_TRUE(save.SaveFile(text, folder, name, replacing));
  }
  EXPECT_EQ(name.UTF8String(), "notes.txt");
  EXPECT_TRUE(replacing);
  {
    DialogScript script([](void* dialog) {
      plat::nav::TypeFileNameForTesting(dialog, "notes.txt");
      plat::nav::AnswerNextQuestionForTesting(false);
      plat::nav::ClickButtonForTesting(dialog, true); // stays open
      // After a "no" the dialog is still open, so this second click is needed for SaveFile to
      // return.
      plat::nav::ClickButtonForTesting(dialog, false);
    });
    // A marker value: a cancelled save must leave the caller's name untouched.
    name = CString("kept");
    EXPECT_FALSE(save.SaveFile(text, folder, name, replacing));
    EXPECT_EQ(name.UTF8String(), "kept");
  }
}

TEST_F(NavigatorDialogTest, ChooseFolderReturnsTheTypedFolder) {
  CChooseFolder choose(nullptr, CFlags<unsigned long>(0), NavigatorCode("CSig"));
  choose.SetDefaultDirectory(CDirectory(CString::FromUTF8(dir)));
  DialogScript script([](void* dialog) {
    // The name is relative and is resolved against the default folder set above.
    plat::nav::TypeFileNameForTesting(dialog, "sub");
    plat::nav::ClickButtonForTesting(dialog, true);
  });
  CDirectory folder;
  ASSERT_TRUE(choose.ChooseFolder(folder));
  EXPECT_EQ(folder.Path().UTF8String(), dir + "/sub");
}

TEST_F(NavigatorDialogTest, AChooserWithNoFolderNamedOrKeptOpensInTheHomeFolder) {
  const char* oldHome = std::getenv("HOME");
  // A copy, since the setenv below may invalidate the pointer.
  const std::string saved = oldHome ? oldHome : "";
  std::system(("mkdir " + dir + "/home").c_str());
  setenv("HOME", (dir + "/home").c_str(), 1);
  std::string folder;
  int width = 0, height = 0;
  {
    // No default folder is set, and the fresh config folder holds nothing kept under this key, so
    // the choice falls to the home folder.
    CChooseFolder choose(nullptr, CFlags<unsigned long>(0), NavigatorCode("HSig"));
    DialogScript script([&](void* dialog) {
      plat::nav::GetStateForTesting(dialog, &width, &height, &folder);
      plat::nav::ClickButtonForTesting(dialog, false);
    });
    CDirectory chosen;
    EXPECT_FALSE(choose.ChooseFolder(chosen));
  }
  // HOME is restored before the check below, and nothing between the change and this point can
  // leave the test early.
  if (oldHome)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");
  EXPECT_EQ(folder, dir + "/home") << "not the program's working folder";
}

TEST_F(NavigatorDialogTest, ChooseFolderMakesNewFoldersUnlessFlagEight) {
  for (unsigned long flags : {0ul, 8ul}) {
    CChooseFolder choose(nullptr, CFlags<unsigned long>(flags), NavigatorCode("CSig"));
    choose.SetDefaultDirectory(CDirectory(CString::FromUTF8(dir)));
    bool canMake = false;
    DialogScript script([&](void* dialog) {
      // Called for its effect only; the returned names are dropped.
      plat::nav::ListedNamesForTesting(dialog); // the folder has been read
      canMake = plat::nav::CanMakeNewFolderForTesting(dialog);
      plat::nav::ClickButtonForTesting(dialog, false);
    });
    CDirectory folder;
    EXPECT_FALSE(choose.ChooseFolder(folder));
    EXPECT_EQ(canMake, flags == 0) << flags;
  }
}

TEST_F(NavigatorDialogTest, AShowFileRoutineThatThrowsIsReportedAndTheFileShown) {
  CRecordingPresenter presenter;
  CScopedPresenter scoped(presenter);
  COpenFile open(nullptr, CFlags<unsigned long>(0), NavigatorCode("OSig"));
  open.AddType(CFileType(CString("JPEG"), NavigatorCode("JPEG"), CFileType::kAnyCreator, NavigatorCode("JPG ")));
  open.SetDefaultDirectory(CDirectory(CString::FromUTF8(dir)));
  open.SetShowFileProc(
      [](const CFile& file, void*) -> bool {
        // Throws for one of the two matching files, so a.JPG shows that the other items are still
        // handled normally.
        if (file.Name().UTF8String() == "noext")
          throw std::runtime_error("show-file routine failed");
        return true;
      },
      nullptr);
  std::vector<std::string> listed;
  DialogScript script([&](void* dialog) {
    listed = plat::nav::ListedNamesForTesting(dialog);
    plat::nav::ClickButtonForTesting(dialog, false);
  });
  CFile file;
  EXPECT_FALSE(open.SelectFile(file));
  EXPECT_TRUE(Has(listed, "noext"));
  EXPECT_TRUE(Has(listed, "a.JPG"));
  EXPECT_FALSE(Has(listed, "notes.txt"));
  int alerts = 0;
  // Counts only entries that are not beeps, so a beep does not disturb the expected total of one.
  for (const auto& e : presenter.Entries())
    alerts += e.beep ? 0 : 1;
  EXPECT_EQ(alerts, 1); // once for the one item
}

TEST_F(NavigatorDialogTest, ThePreferenceKeyKeepsSizeAndLastFolder) {
  {
    COpenFile first(nullptr, CFlags<unsigned long>(0), NavigatorCode("OSig"));
    DialogScript script([&](void* dialog) {
      // Size and folder are changed and the dialog is then cancelled: they are kept even though no
      // file was chosen.
      plat::nav::ResizeForTesting(dialog, 640, 480);
      plat::nav::SetDirectoryForTesting(dialog, dir + "/sub");
      plat::nav::ClickButtonForTesting(dialog, false);
    });
    CFile file;
    EXPECT_FALSE(first.SelectFile(file));
  }
  int width = 0, height = 0;
  std::string folder;
  // Shared by the three dialogs below. Each run overwrites width, height and folder, so every
  // check must follow its own dialog.
  auto look = [&](void* dialog) {
    plat::nav::GetStateForTesting(dialog, &width, &height, &folder);
    plat::nav::ClickButtonForTesting(dialog, false);
  };
  {
    COpenFile again(nullptr, CFlags<unsigned long>(0), NavigatorCode("OSig"));
    DialogScript script(look);
    CFile file;
    again.SelectFile(file);
  }
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_EQ(folder, dir + "/sub");
  {
    // A default folder comes first; another key starts afresh.
    COpenFile placed(nullptr, CFlags<unsigned long>(0), NavigatorCode("OSig"));
    // Overrides only the kept folder; the kept width of 640 still applies.
    placed.SetDefaultDirectory(CDirectory(CString::FromUTF8(dir)));
    DialogScript script(look);
    CFile file;
    placed.SelectFile(file);
    EXPECT_EQ(folder, dir);
    EXPECT_EQ(width, 640);
  }
  {
    // Same settings folder but another key, so the width of 640 must not carry over.
    COpenFile other(nullptr, CFlags<unsigned long>(0), NavigatorCode("XSig"));
    DialogScript script(look);
    CFile file;
    other.SelectFile(file);
    EXPECT_NE(width, 640);
  }
}

} // namespace
} // namespace Tarvo
