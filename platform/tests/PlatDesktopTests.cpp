//===- platform/tests/PlatDesktopTests.cpp --------------------------------===//
//
// Tests of the desktop's applications: desktop entries and their Exec
// lines, mimeapps.list and mimeinfo.cache in their order under private XDG
// folders, and programs started with each document as one argument.
//
//===----------------------------------------------------------------------===//
#include "platform/app/PlatDesktop.h"
#include "platform/app/PlatLaunch.h"
#include "platform/fs/PlatFS.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

using namespace plat::app;

namespace {

// The temporary stream is closed at the end of its statement, so the bytes are on file before the
// mode changes. An existing file is replaced, and chmod sets the mode exactly, whatever the umask;
// leaving the mode out makes a file non-executable again.
void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), mode);
}

// The bytes come back unchanged, including the NULs that Recorded splits at. A file that cannot be
// opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Private XDG folders for one test; the environment comes back after it.
class DesktopFixture : public ::testing::Test {
protected:
  // The working folder is noted first because a test may change it, and TearDown has to return
  // there.
  void SetUp() override {
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    fCwd = cwd;
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/kelvra-desktop-XXXXXX";
    ASSERT_NE(::mkdtemp(path), nullptr);
    fRoot = path;
    // A folder comes before those inside it, since mkdir makes one level at a time.
    for (const char* sub :
         {"/config", "/sysconfig", "/data", "/data/applications", "/data/applications/vendor",
          "/sys", "/sys/applications", "/bin", "/out"})
      ::mkdir((fRoot + sub).c_str(), 0755);
    Set("XDG_CONFIG_HOME", fRoot + "/config");
    Set("XDG_CONFIG_DIRS", fRoot + "/sysconfig");
    Set("XDG_DATA_HOME", fRoot + "/data");
    // The shared MIME database stays reachable; its applications come last.
    Set("XDG_DATA_DIRS", fRoot + "/sys:/usr/share");
    // No current desktop means that only the plain mimeapps.list files count until a test names
    // one.
    Set("XDG_CURRENT_DESKTOP", "");
    // With the two LC variables empty, LANG alone decides the language, so a test changes it by
    // setting LANG.
    Set("LANG", "C");
    Set("LC_ALL", "");
    Set("LC_MESSAGES", "");
  }
  void TearDown() override {
    // The process leaves the private folder before that folder is removed.
    EXPECT_EQ(::chdir(fCwd.c_str()), 0);
    for (auto& [name, value] : fSaved) {
      // A variable that was not set before is removed again, not left behind as an empty one.
      if (value.first)
        ::setenv(name.c_str(), value.second.c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    std::system(("rm -rf '" + fRoot + "'").c_str());
  }
  void Set(const std::string& name, const std::string& value) {
    // Only the first call for a name saves the old value. A second one, such as LANG set in SetUp
    // and again in a test, would otherwise save the test's own value as the original. The text is
    // copied before setenv, which may invalidate the pointer from getenv.
    if (!fSaved.count(name)) {
      const char* old = std::getenv(name.c_str());
      fSaved[name] = {old != nullptr, old != nullptr ? old : ""};
    }
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  // Writes a minimal entry whose Name is its file name and returns its path. The extra lines
  // follow in the same group, so they can add keys such as Hidden or TryExec. The program is the
  // ordinary command true, which exists and does nothing.
  std::string App(const std::string& id, const std::string& extra = "",
                  const std::string& folder = "/data/applications") {
    const std::string path = fRoot + folder + "/" + id;
    WriteFile(path, "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=true %F\n" + extra);
    return path;
  }
  // A program that writes its arguments, each ended by a NUL, to out/<pid>.
  std::string Recorder() {
    const std::string path = fRoot + "/bin/record";
    // The script writes under a temporary name and then renames, so a file without the tmp. prefix
    // is complete. The process id in the name gives each run its own file, and the NUL endings
    // keep spaces, quotes and empty arguments apart.
    WriteFile(path,
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" + fRoot +
                  "/out/tmp.$$\"\nmv \"" + fRoot + "/out/tmp.$$\" \"" + fRoot + "/out/$$\"\n",
              0755);
    return path;
  }
  // The argument lists of the count recorder runs, once all have ended.
  std::vector<std::vector<std::string>> Recorded(std::size_t count) {
    std::vector<std::vector<std::string>> runs;
    // The programs run on their own, so the folder is polled every 10 ms, for about 20 seconds at
    // most. After that whatever was found is returned and the caller's comparison fails.
    for (int i = 0; i < 2000 && runs.size() < count; ++i) {
      // Each pass reads the folder from the start; keeping the earlier results would count the
      // same run twice.
      runs.clear();
      if (DIR* d = ::opendir((fRoot + "/out").c_str())) {
        while (dirent* e = ::readdir(d)) {
          const std::string name = e->d_name;
          if (name == "." || name == ".." || name.rfind("tmp.", 0) == 0)
            continue;
          std::vector<std::string> args;
          std::string bytes = ReadFile(fRoot + "/out/" + name);
          // Each NUL ends one argument: "-o", NUL, "/p1", NUL becomes {"-o", "/p1"}. Bytes after
          // the last NUL are not taken as an argument.
          for (std::size_t p = 0, z; (z = bytes.find('\0', p)) != std::string::npos; p = z + 1)
            args.push_back(bytes.substr(p, z - p));
          runs.push_back(args);
        }
        ::closedir(d);
      }
      if (runs.size() < count)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Neither the folder's order nor the order in which the programs end is fixed, so sorting
    // makes the result comparable.
    std::sort(runs.begin(), runs.end());
    return runs;
  }

  std::string fRoot;
  std::string fCwd;
  // Variable name to whether it was set at all and its old text.
  std::map<std::string, std::pair<bool, std::string>> fSaved;
};

TEST(PlatDesktop, DesktopEntryKeysAndLocalisedNames) {
  // The groups before and after hold a Name too, and neither may replace the one in [Desktop
  // Entry].
  const std::string text = "# comment\n[Other]\nName=wrong\n"
                           "[Desktop Entry]\nType=Application\nName=Plain\n"
                           "Name[de]=Deutsch\nName[de_DE]=Deutschland\nName[de@euro]=Euro\n"
                           "Exec = prog\\s%F\nTryExec=prog\nIcon=pic\nHidden=true\n"
                           "NoDisplay=true\nMimeType=image/jpeg;image/x\\;y;;\n"
                           "[Desktop Action new]\nName=also wrong\n";
  // The encoding is ignored, then language with country is tried, language with modifier, language
  // alone, and last the plain Name. So de_DE.UTF-8@euro finds de_DE before de@euro, while
  // de_AT@euro has no de_AT to find and gets de@euro.
  struct Case {
    const char* locale;
    const char* name;
  } cases[] = {{"de_DE.UTF-8@euro", "Deutschland"},
               {"de_AT@euro", "Euro"},
               {"de_CH", "Deutsch"},
               {"fr_FR.UTF-8", "Plain"},
               {"C", "Plain"},
               {"", "Plain"}};
  for (const Case& c : cases) {
    DesktopEntry e;
    ASSERT_TRUE(ParseDesktopEntry(text, c.locale, e));
    EXPECT_EQ(e.name, c.name) << c.locale;
  }
  DesktopEntry e;
  ASSERT_TRUE(ParseDesktopEntry(text, "C", e));
  EXPECT_EQ(e.type, "Application");
  // The spaces around the equals sign are dropped and the escape \s becomes a space.
  EXPECT_EQ(e.exec, "prog %F");
  EXPECT_EQ(e.tryExec, "prog");
  EXPECT_EQ(e.icon, "pic");
  EXPECT_TRUE(e.hidden);
  EXPECT_TRUE(e.noDisplay);
  // An escaped semicolon belongs to the value, while empty items between or after separators are
  // dropped.
  EXPECT_EQ(e.mimeTypes, (std::vector<std::string>{"image/jpeg", "image/x;y"}));
  EXPECT_FALSE(ParseDesktopEntry("[Other]\nName=x\n", "C", e));
}

TEST(PlatDesktop, ExecLines) {
  DesktopEntry entry;
  entry.name = "Viewer";
  entry.icon = "viewer";
  // The first path holds spaces, quotes and a command substitution, so any splitting or shell
  // expansion of it would change the argument list.
  const std::vector<std::string> docs = {"/a b/-x \"a\" $(b) c.jpg", "/two"};
  using V = std::vector<std::string>;
  // %F and %U give one argument per document, %f only the first, also inside a word as in
  // --file=%f. %i becomes two arguments, %c the name, %k the entry's path, and %% a percent sign.
  // The codes from %d to %m in the table vanish, as does a word that holds %F twice. A line fails
  // if it is empty, has an open quote, or has a document code in the program's own place.
  struct Case {
    const char* exec;
    bool ok;
    V argv;
  } cases[] = {
      {"prog %F", true, {"prog", docs[0], docs[1]}},
      {"prog %U --end", true, {"prog", docs[0], docs[1], "--end"}},
      {"prog %f", true, {"prog", docs[0]}},
      {"prog --file=%f", true, {"prog", "--file=" + docs[0]}},
      {"\"/opt/my prog\" \"a \\\"q\\\" \\$x \\\\\" ''",
       true,
       {"/opt/my prog", "a \"q\" $x \\", "''"}},
      {"prog \"\" 100%% %i %c %k %d %D %n %N %v %m",
       true,
       {"prog", "", "100%", "--icon", "viewer", "Viewer", "/e.desktop"}},
      {"prog %F%F", true, {"prog"}},
      {"prog \"unclosed", false, {}},
      {"", false, {}},
      {"%F", false, {}},
      {"%f --x", false, {}},
      {"pre%u", false, {}},
  };
  for (const Case& c : cases) {
    V argv;
    EXPECT_EQ(ExpandExec(c.exec, docs, entry, "/e.desktop", argv), c.ok) << c.exec;
    // After a failure the content of argv is not looked at.
    if (c.ok)
      EXPECT_EQ(argv, c.argv) << c.exec;
  }
  // No icon: %i gives nothing.
  V argv;
  ASSERT_TRUE(ExpandExec("prog %i x", {}, DesktopEntry(), "", argv));
  EXPECT_EQ(argv, (V{"prog", "x"}));
}

TEST(PlatDesktop, MimeAppsListGroups) {
  MimeAppsGroups g;
  // Spaces around keys and values are ignored, a line without an equals sign is skipped, and the
  // last line counts even without a line break.
  ParseMimeAppsList("[Default Applications]\nimage/jpeg=a.desktop;b.desktop;\n"
                    "junk line\n[Added Associations]\n image/png = c.desktop\n"
                    "image/jpeg=; \t;\n[MIME Cache]\ntext/plain=d.desktop",
                    g);
  EXPECT_EQ(g["Default Applications"]["image/jpeg"],
            (std::vector<std::string>{"a.desktop", "b.desktop"}));
  EXPECT_EQ(g["Added Associations"]["image/png"], (std::vector<std::string>{"c.desktop"}));
  EXPECT_TRUE(g["Added Associations"]["image/jpeg"].empty());
  EXPECT_EQ(g["MIME Cache"]["text/plain"], (std::vector<std::string>{"d.desktop"}));
}

TEST_F(DesktopFixture, AssociationsInXdgOrder) {
  const std::string a = App("a.desktop");
  const std::string b = App("b.desktop");
  const std::string c = App("c.desktop");
  App("d.desktop");
  App("hidden.desktop", "Hidden=true\n");
  const std::string nodisplay = App("nodisplay.desktop", "NoDisplay=true\n");
  App("notinstalled.desktop", "TryExec=/nonexistent/program\n");
  // An entry in a subfolder has the folder in its id, so the lists below call this one
  // vendor-e.desktop.
  const std::string vendor = App("e.desktop", "", "/data/applications/vendor");
  const std::string sys = App("sys.desktop", "", "/sys/applications");
  // A user's entry hides the system's entry of the same id.
  App("masked.desktop", "", "/sys/applications");
  App("masked.desktop", "Hidden=true\n");

  // The first default is not installed, so the next one, b, takes its place. The removal of d in
  // the user's list also outweighs the system list and the cache below, which both name it.
  WriteFile(fRoot + "/config/mimeapps.list",
            "[Default Applications]\nimage/jpeg=missing.desktop;b.desktop\n"
            "[Added Associations]\nimage/jpeg=c.desktop;a.desktop;vendor-e.desktop\n"
            "[Removed Associations]\nimage/jpeg=d.desktop;\n");
  WriteFile(fRoot + "/sysconfig/mimeapps.list",
            "[Added Associations]\nimage/jpeg=d.desktop;nodisplay.desktop;masked.desktop\n");
  // Here a is a repeat, d was removed, hidden is marked so, and the program of notinstalled does
  // not exist. That leaves only sys to be added from the cache.
  WriteFile(fRoot + "/data/applications/mimeinfo.cache",
            "[MIME Cache]\nimage/jpeg=a.desktop;d.desktop;hidden.desktop;notinstalled.desktop;"
            "sys.desktop;\n");

  const std::vector<std::string> listed = ApplicationsForMimeType("image/jpeg");
  // The default b comes first, then c, a and vendor-e as the user added them, then sys from the
  // cache.
  const std::vector<std::string> ours = {b, c, a, vendor, sys};
  ASSERT_GE(listed.size(), ours.size());
  // Only the first five are compared, since /usr/share may add applications of the machine the
  // test runs on.
  EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + 5), ours);
  EXPECT_EQ(DefaultApplicationForMimeType("image/jpeg"), b);
  EXPECT_TRUE(ApplicationsForMimeType("application/x-kelvra-none").empty());
  EXPECT_EQ(DefaultApplicationForMimeType("application/x-kelvra-none"), "");
  // NoDisplay keeps an entry out of the list for a type, but it can still be found by its id.
  EXPECT_EQ(FindDesktopEntry("nodisplay.desktop"), nodisplay) << "still an application";
  EXPECT_EQ(FindDesktopEntry("masked.desktop"), "");
  // An id is a name and not a path, so it cannot lead out of the applications folders.
  EXPECT_EQ(FindDesktopEntry("../a.desktop"), "");

  // The current desktop's own list comes before the plain one.
  Set("XDG_CURRENT_DESKTOP", "Test:Other");
  // The file name takes the first desktop in lower case: Test gives test-mimeapps.list. Its
  // default c now goes before b, and c also moves to the front of the list.
  WriteFile(fRoot + "/config/test-mimeapps.list", "[Default Applications]\nimage/jpeg=c.desktop\n");
  EXPECT_EQ(DefaultApplicationForMimeType("image/jpeg"), c);
  EXPECT_EQ(ApplicationsForMimeType("image/jpeg").front(), c);
}

TEST_F(DesktopFixture, NamesAndTypes) {
  const std::string path = App("named.desktop", "Name[de]=Betrachter\n");
  Set("LANG", "de_DE.UTF-8");
  // There is no Name[de_DE], so the one for the language alone is used.
  EXPECT_EQ(ApplicationDisplayName(path), "Betrachter");
  // A path that is not a desktop entry is named by its last part, without the ending .app.
  EXPECT_EQ(ApplicationDisplayName("/opt/tools/Thing.app"), "Thing");
  EXPECT_EQ(ApplicationDisplayName("/usr/bin/prog"), "prog");
  EXPECT_EQ(ApplicationDisplayName(""), "");

  // Different spellings of an ending must lead to the same types in the same order.
  EXPECT_EQ(MimeTypesOfExtension("jpg"), MimeTypesOfExtension("jpe"));
  EXPECT_EQ(MimeTypesOfExtension("tiff"), MimeTypesOfExtension("tif"));
  ASSERT_FALSE(MimeTypesOfExtension("jpeg").empty());
  EXPECT_EQ(MimeTypesOfExtension("jpeg").front(), "image/jpeg");
  EXPECT_TRUE(MimeTypesOfExtension("").empty());
}

TEST_F(DesktopFixture, DocumentsArriveAsOneArgumentEach) {
  const std::string recorder = Recorder();
  const std::string all = App("all.desktop", "", "/data/applications");
  // This replaces the entry App has just written, at the same path. The program's path is quoted
  // here and bare in the next entry, so both forms are used.
  WriteFile(all, "[Desktop Entry]\nType=Application\nName=All\nExec=\"" + recorder + "\" %F\n");
  const std::string one = fRoot + "/data/applications/one.desktop";
  WriteFile(one, "[Desktop Entry]\nType=Application\nName=One\nExec=" + recorder + " -o %f\n");

  // The relative document is completed from the working folder. It reaches the program as an
  // absolute path, so its leading "-x" cannot pass for an option; the empty document is dropped.
  ASSERT_EQ(::chdir(fRoot.c_str()), 0);
  const std::string odd = "-x \"a\" $(b) c.jpg";
  ASSERT_TRUE(LaunchApplication(all, {odd, "", "/abs/two"}));
  EXPECT_EQ(Recorded(1), (std::vector<std::vector<std::string>>{{fRoot + "/" + odd, "/abs/two"}}));

  // The record of the first launch has to go, or it would count as one of the two runs expected
  // next.
  std::system(("rm -f '" + fRoot + "'/out/*").c_str());
  ASSERT_TRUE(LaunchApplication(one, {"/p1", "/p2"}));
  // %f takes a single document, so two documents start the program twice.
  EXPECT_EQ(Recorded(2), (std::vector<std::vector<std::string>>{{"-o", "/p1"}, {"-o", "/p2"}}));

  EXPECT_FALSE(LaunchApplication(fRoot + "/data/applications/none.desktop", {"/p1"}));
  const std::string bad = App("bad.desktop", "", "/data/applications");
  WriteFile(bad, "[Desktop Entry]\nType=Application\nName=Bad\nExec=/nonexistent/prog %F\n");
  // Reading the entry succeeds here; the failure comes from starting its program, and the caller
  // must still hear of it.
  EXPECT_FALSE(LaunchApplication(bad, {"/p1"})) << "the program did not start";
}

TEST_F(DesktopFixture, ProgramsOutsideTheApplicationFoldersAreFilesThatStartNothing) {
  // The private bin folder is on the path, and the programs in it count as installed in the checks
  // below. The system folders stay because the recorder script needs mv.
  Set("PATH", fRoot + "/bin:/usr/bin:/bin");
  ::mkdir((fRoot + "/shared").c_str(), 0755);
  const std::string planted = fRoot + "/shared/Holiday.jpg.desktop";
  // The Name leaves out the real ending. Both this entry and the script below create out/ran when
  // run, and that file's absence is checked at the end.
  WriteFile(planted, "[Desktop Entry]\nType=Application\nName=Holiday.jpg\nExec=sh -c \"touch '" +
                         fRoot + "/out/ran'\"\n");
  const std::string script = fRoot + "/shared/Clip.jpg";
  WriteFile(script, "#!/bin/sh\ntouch '" + fRoot + "/out/ran'\n", 0755);
  const std::string photo = fRoot + "/shared/Photo.jpg";
  // Executable by its mode but without the first bytes of a program, so the mode alone must not
  // make it one.
  WriteFile(photo, "\xFF\xD8\xFF", 0755);
  const std::string installed = App("viewer.desktop");
  const std::string tool = fRoot + "/bin/tool";
  WriteFile(tool, "#!/bin/sh\n", 0755);
  ::symlink(planted.c_str(), (fRoot + "/data/applications/link.desktop").c_str());
  // Links planted in the shared folder to installed programs, and one that
  // the user made beside the program it leads to.
  const std::string beach = fRoot + "/shared/Beach.jpg", notes = fRoot + "/shared/Notes.jpg";
  ::symlink(tool.c_str(), beach.c_str());
  ::symlink(installed.c_str(), notes.c_str());
  ::symlink("tool", (fRoot + "/bin/tool-link").c_str());
  // An installed entry shows its name without the ending, but a foreign one keeps its full file
  // name: the planted entry calls itself Holiday.jpg and is still shown as Holiday.jpg.desktop.
  const struct {
    std::string path;
    bool foreign;
    uint32_t flag;
    const char* name;
    const char* kind;
  } cases[] = {
      {planted, true, kItemIsForeignProgram, "Holiday.jpg.desktop", "Application Launcher"},
      {script, true, kItemIsForeignProgram, "Clip.jpg", "Unix Executable File"},
      {photo, false, 0, "Photo.jpg", "JPG File"},
      {installed, false, kItemIsApplication, "viewer", "Application"},
      {tool, false, kItemIsApplication, "tool", "Unix Executable File"},
      // A link in an application folder is judged by where its file lies.
      {fRoot + "/data/applications/link.desktop", true, kItemIsForeignProgram,
       "Holiday.jpg.desktop", "Application Launcher"},
  };
  // A link counts where it lies itself: from a shared folder it leads to a
  // program that must not start unasked.
  const struct {
    std::string path;
    bool foreign;
  } links[] = {{beach, true}, {notes, true}, {fRoot + "/bin/tool-link", false}};
  for (const auto& c : links) {
    EXPECT_EQ(IsForeignProgram(c.path), c.foreign) << c.path;
    EXPECT_EQ(InApplicationFolder(c.path), !c.foreign) << c.path;
  }
  // Reached through a linked folder, a plain photo, the script and the
  // planted entry are what they are where the folder lies.
  WriteFile(fRoot + "/shared/Plain.jpg", "\xFF\xD8\xFF", 0644);
  ::symlink((fRoot + "/shared").c_str(), (fRoot + "/shared-link").c_str());
  for (const auto& [leaf, foreign] : {std::pair<const char*, bool>{"Plain.jpg", false},
                                      {"Photo.jpg", false},
                                      {"Clip.jpg", true},
                                      {"Holiday.jpg.desktop", true},
                                      {"Beach.jpg", true}})
    EXPECT_EQ(IsForeignProgram(fRoot + "/shared-link/" + leaf), foreign) << leaf;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsForeignProgram(c.path), c.foreign);
    plat::fs::Ref ref;
    ASSERT_EQ(plat::fs::MakeRef(c.path.c_str(), ref, nullptr), 0);
    uint32_t flags = 0;
    ASSERT_EQ(CopyItemInfo(ref, flags), 0);
    // Only these three flags are compared, and for link.desktop that means the foreign flag
    // without the alias flag.
    EXPECT_EQ(flags & (kItemIsForeignProgram | kItemIsApplication | kItemIsAlias), c.flag);
    std::string name, kind;
    ASSERT_EQ(CopyDisplayName(ref, name), 0);
    ASSERT_EQ(CopyKindString(ref, kind), 0);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(kind, c.kind);
  }
  std::vector<std::string> argv;
  ASSERT_TRUE(ProgramCommand(planted, argv));
  // ProgramCommand only tells what would be started. The quoted part of the Exec line is one
  // argument, as the shell's -c needs it.
  EXPECT_EQ(argv, (std::vector<std::string>{"sh", "-c", "touch '" + fRoot + "/out/ran'"}));
  ASSERT_TRUE(ProgramCommand(script, argv));
  EXPECT_EQ(argv, std::vector<std::string>{script});
  // A path that does not exist has no command.
  EXPECT_FALSE(ProgramCommand(photo + ".none", argv));
  // A link is named by the program it starts.
  ASSERT_TRUE(ProgramCommand(beach, argv));
  EXPECT_EQ(argv, std::vector<std::string>{tool});
  ASSERT_TRUE(ProgramCommand(notes, argv));
  // The link leads to the installed entry, whose line is "true %F"; with no document only the
  // program is left.
  EXPECT_EQ(argv, std::vector<std::string>{"true"});

  // The desktop's opener never gets them: it might start them itself.
  const std::string recorder = Recorder();
  // The recorder stands in for the opener, so a call to it would leave a file in out.
  ASSERT_EQ(::symlink(recorder.c_str(), (fRoot + "/bin/xdg-open").c_str()), 0);
  EXPECT_FALSE(OpenItem(planted));
  EXPECT_FALSE(OpenItem(script));
  // A program started by mistake would run beside the test, so it gets time to leave its trace
  // before the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_NE(::access((fRoot + "/out/ran").c_str(), F_OK), 0) << "nothing ran";
  EXPECT_TRUE(Recorded(0).empty());
}

TEST_F(DesktopFixture, AListedFilesFirstBytesAreReadOnceButAfreshBeforeOpening) {
  // Executable files, as every file of a card's file system is: their
  // first bytes say whether they start a program.
  const std::string folder = fRoot + "/shared";
  ::mkdir(folder.c_str(), 0755);
  const std::string script = folder + "/Clip.jpg", photo = folder + "/Photo.jpg";
  WriteFile(script, "#!/bin/sh\n", 0755);
  WriteFile(photo, "\xFF\xD8\xFF", 0755);
  // A new reference is made on each call, so an answer that stays the same was not kept in the
  // reference. Only the foreign flag is returned, which makes 0 the answer for a photo.
  auto flagsOf = [](const std::string& path) {
    plat::fs::Ref ref;
    EXPECT_EQ(plat::fs::MakeRef(path.c_str(), ref, nullptr), 0);
    uint32_t flags = 0;
    EXPECT_EQ(CopyItemInfo(ref, flags), 0);
    return flags & kItemIsForeignProgram;
  };
  plat::fs::Ref folderRef;
  ASSERT_EQ(plat::fs::MakeRef(folder.c_str(), folderRef, nullptr), 0);
  plat::fs::FolderIterator listing;
  // The listing is opened with read-ahead and stays open through the next checks; what was read
  // about its files is reused until Close.
  ASSERT_EQ(listing.Open(folderRef, plat::fs::FolderIterator::kReadAhead), 0);
  std::vector<plat::fs::DirEntry> entries;
  ASSERT_EQ(listing.Next(10, entries), 0);
  // These two calls read the first bytes, and their answers are the ones that must last while the
  // listing is open.
  EXPECT_EQ(flagsOf(script), kItemIsForeignProgram);
  EXPECT_EQ(flagsOf(photo), 0u);
  // Their contents trade places behind the listing's back.
  WriteFile(script, "\xFF\xD8\xFF", 0755);
  WriteFile(photo, "#!/bin/sh\n", 0755);
  // The script now holds the photo's bytes but is still reported as a program, and the photo the
  // other way round.
  EXPECT_EQ(flagsOf(script), kItemIsForeignProgram) << "read once while listed";
  EXPECT_EQ(flagsOf(photo), 0u) << "read once while listed";
  // IsForeignProgram does not use the kept answer, so a file changed since it was listed is judged
  // by its present content.
  EXPECT_TRUE(IsForeignProgram(photo)) << "the check before opening reads afresh";
  EXPECT_FALSE(IsForeignProgram(script));
  listing.Close();
  // Once the listing is closed the flags follow the files again, so both answers are reversed.
  EXPECT_EQ(flagsOf(script), 0u);
  EXPECT_EQ(flagsOf(photo), kItemIsForeignProgram);
}

TEST_F(DesktopFixture, ItemsOpenThroughTheDesktopOpener) {
  // A stand-in xdg-open first in PATH records what it was given.
  const std::string recorder = Recorder();
  ASSERT_EQ(::symlink(recorder.c_str(), (fRoot + "/bin/xdg-open").c_str()), 0);
  // Our bin folder must come first so that its xdg-open is found before an installed one; the
  // others provide mv for the recorder.
  Set("PATH", fRoot + "/bin:/usr/bin:/bin");
  const std::string doc = fRoot + "/-x \"a\" $(b) c.jpg";
  // The document is empty but has to exist, since a missing one is refused, as the last check
  // shows.
  WriteFile(doc, "");
  ASSERT_TRUE(OpenItem(doc));
  // The opener gets exactly one argument, the path as it is, with its spaces, quotes and dollar
  // sign untouched.
  EXPECT_EQ(Recorded(1), (std::vector<std::vector<std::string>>{{doc}}));
  EXPECT_FALSE(OpenItem(fRoot + "/missing.jpg"));
}

} // namespace
