//===- core/services/tests/FileOpenersTests.cpp ---------------------------===//
//
// Tests of the file openers over private XDG folders: the suite's
// applications from the extension table first, then the desktop's
// associations; shared and cached lists; documents handed over whole.
//
//===----------------------------------------------------------------------===//
#include "core/services/FileOpeners.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

using namespace KelvraCore;
using Tarvo::CString;

namespace {

CString S(const std::string& s) { return CString::FromUTF8(s); }

// The temporary stream is destroyed at the end of its statement, so the text is flushed and the
// file closed before chmod. Setting the mode separately makes it exact whatever the umask; the
// recorder script needs its execute bits.
void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), mode);
}

// The environment and the openers' cached records belong to the process, not to a test, so the
// fixture swaps both on entry and puts them back on exit.
class FileOpeners : public ::testing::Test {
protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place.
    char path[] = "/tmp/kelvra-openers-XXXXXX";
    ASSERT_NE(::mkdtemp(path), nullptr);
    fRoot = path;
    // Parents stand before their children, since mkdir makes one level only.
    for (const char* sub : {"/config", "/data", "/data/applications", "/bin", "/out"})
      ::mkdir((fRoot + sub).c_str(), 0755);
    Set("XDG_CONFIG_HOME", fRoot + "/config");
    // This folder is not created, so no association files are found through it.
    Set("XDG_CONFIG_DIRS", fRoot + "/config-dirs");
    Set("XDG_DATA_HOME", fRoot + "/data");
    Set("XDG_DATA_DIRS", "/usr/share"); // the MIME database; its applications come last
    Set("XDG_CURRENT_DESKTOP", "");
    Set("LANG", "C");
    Set("LC_ALL", "");
    // Comes after the variables are set, so that lists and records are built afresh from the
    // private folders.
    DisposeOpeners();
  }
  void TearDown() override {
    DisposeOpeners();
    // A variable that was unset before is unset again, not left as an empty string, which programs
    // may treat differently.
    for (auto& [name, value] : fSaved) {
      if (value.first)
        ::setenv(name.c_str(), value.second.c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    std::system(("rm -rf '" + fRoot + "'").c_str());
  }
  void Set(const std::string& name, const std::string& value) {
    // Only the first call for a name saves its value. DocumentsOpenWhole sets PATH twice, and
    // saving again would make TearDown restore the test's own path.
    if (!fSaved.count(name)) {
      const char* old = std::getenv(name.c_str());
      // The old value is copied into a string here because the setenv below may invalidate the
      // pointer getenv returned.
      fSaved[name] = {old != nullptr, old != nullptr ? old : ""};
    }
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  // The entry's Name is the id itself, which is what display names are compared with; the returned
  // path is what GetPath should report.
  std::string App(const std::string& id, const std::string& exec = "true %F") {
    const std::string path = fRoot + "/data/applications/" + id;
    WriteFile(path, "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + exec + "\n");
    return path;
  }
  // A program that writes its arguments, each ended by a NUL, to out/<pid>.
  std::string Recorder() {
    const std::string path = fRoot + "/bin/record";
    // The script writes under a tmp. name and then renames, so a reader sees a finished record or
    // none. NUL can end each argument because no argument can contain one; spaces, quotes and line
    // breaks survive.
    WriteFile(path,
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" + fRoot +
                  "/out/tmp.$$\"\nmv \"" + fRoot + "/out/tmp.$$\" \"" + fRoot + "/out/$$\"\n",
              0755);
    return path;
  }
  // The launched program runs on its own, so this polls for its record up to 2000 times, 10 ms
  // apart, about 20 seconds in all. Callers clear the out folder between launches, because an
  // earlier record would be taken for the new one.
  std::vector<std::string> RecordedOnce() {
    for (int i = 0; i < 2000; ++i) {
      if (DIR* d = ::opendir((fRoot + "/out").c_str())) {
        std::string found;
        while (dirent* e = ::readdir(d)) {
          const std::string name = e->d_name;
          if (name != "." && name != ".." && name.rfind("tmp.", 0) != 0)
            found = name;
        }
        ::closedir(d);
        if (!found.empty()) {
          std::ifstream in(fRoot + "/out/" + found, std::ios::binary);
          std::stringstream s;
          s << in.rdbuf();
          const std::string bytes = s.str();
          std::vector<std::string> args;
          // For the bytes "a\0b\0", p=0 and z=1 give "a", p=2 and z=3 give "b", and at p=4 no NUL
          // is left. A record without arguments is an empty file and gives an empty list.
          for (std::size_t p = 0, z; (z = bytes.find('\0', p)) != std::string::npos; p = z + 1)
            args.push_back(bytes.substr(p, z - p));
          return args;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }

  std::string fRoot;
  std::map<std::string, std::pair<bool, std::string>> fSaved;
};

std::vector<std::string> Paths(const OpenerList* list) {
  std::vector<std::string> out;
  if (list != nullptr)
    for (Opener* o : *list)
      out.push_back(o->GetPath().UTF8String());
  return out;
}

TEST_F(FileOpeners, SuiteApplicationsFirstThenTheDesktops) {
  const std::string editor = App("com.tovik.ImageEditor.desktop");
  const std::string home = App("com.tovik.ImageEditorHome.desktop");
  const std::string vector = App("com.tovik.Vector.desktop");
  const std::string viewer = App("viewer.desktop");
  const std::string painter = App("painter.desktop");
  // The vector application is also named here, between the other two, but keeps its earlier place
  // from the suite's table.
  WriteFile(fRoot + "/config/mimeapps.list",
            "[Added Associations]\nimage/jpeg=viewer.desktop;com.tovik.Vector.desktop;"
            "painter.desktop\nimage/tiff=painter.desktop\n");

  OpenerList* jpg = GetOpenersForExtension(S("jpg"));
  ASSERT_NE(jpg, nullptr);
  const std::vector<std::string> paths = Paths(jpg);
  const std::vector<std::string> ours = {editor, home, vector, viewer, painter};
  // A minimum, because applications under /usr/share may follow the five.
  ASSERT_GE(paths.size(), ours.size());
  EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.begin() + 5), ours)
      << "the suite's vector application is listed once";
  EXPECT_TRUE((*jpg)[0]->IsSuiteApplication());
  // The name comes from the suite's table, not from the desktop file, whose Name is the whole id.
  EXPECT_EQ((*jpg)[0]->GetName().UTF8String(), "imageeditor");
  EXPECT_FALSE((*jpg)[3]->IsSuiteApplication());
  EXPECT_EQ((*jpg)[3]->GetCreator(), 0u);

  // One list for the three spellings, in any case; "tiff" has the "tif" list.
  EXPECT_EQ(GetOpenersForExtension(S("jpe")), jpg);
  // These compare pointers: the same list object must come back, not merely an equal one.
  EXPECT_EQ(GetOpenersForExtension(S("JPEG")), jpg);
  EXPECT_EQ(GetOpenersForExtension(S("jpg")), jpg);
  OpenerList* tiff = GetOpenersForExtension(S("tiff"));
  EXPECT_EQ(GetOpenersForExtension(S("tif")), tiff);
  const std::vector<std::string> tiffPaths = Paths(tiff);
  ASSERT_GE(tiffPaths.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(tiffPaths.begin(), tiffPaths.begin() + 4),
            (std::vector<std::string>{editor, home, vector, painter}));

  // An extension outside the table and without associations has nothing.
  EXPECT_TRUE(GetOpenersForExtension(S("kelvra-none"))->empty());
}

TEST_F(FileOpeners, SuiteListAndRecords) {
  const std::string editor = App("com.tovik.ImageEditor.desktop");
  App("com.tovik.Kelvra.desktop");
  const std::string pdf = App("com.tovik.Pallix.desktop");

  EXPECT_EQ(FindKnownOpener(S("kelvra")), nullptr) << "never this program itself";
  ASSERT_NE(GetSuiteApplication(1), nullptr);
  EXPECT_EQ(GetSuiteApplication(0), nullptr);
  EXPECT_EQ(GetSuiteApplication(23), nullptr);
  EXPECT_EQ(GetSuiteApplication(3), nullptr) << "not installed";
  Opener* found = FindKnownOpener(S("ImageEditor"));
  ASSERT_NE(found, nullptr);
  // Lookup by name, by number and by path must all lead to one record, so openers can be compared
  // by pointer.
  EXPECT_EQ(found, GetSuiteApplication(4));
  EXPECT_EQ(GetOpenerForPath(S(editor)), found);
  ASSERT_NE(GetSuiteApplication(7), nullptr);
  EXPECT_EQ(GetSuiteApplication(7)->GetPath().UTF8String(), pdf) << "the last desktop id tried";
  EXPECT_EQ(SuiteApplicationDisplayName(S("IMAGEEDITOR 2")).UTF8String(), "Tovik Image Editor");
  EXPECT_EQ(SuiteApplicationDisplayName(S("nothing")).Bytes(), 0u);

  // Records of the path cache; nested applications are never made.
  Opener* viewer = GetOpenerForPath(S(App("viewer.desktop")));
  ASSERT_NE(viewer, nullptr);
  // App rewrites the same file, yet the path still leads to the record made before.
  EXPECT_EQ(GetOpenerForPath(S(App("viewer.desktop"))), viewer);
  EXPECT_EQ(viewer->GetDisplayName().UTF8String(), "viewer.desktop");
  EXPECT_EQ(viewer->GetVersion().UTF8String(), " ");
  EXPECT_FALSE(viewer->IsClassic());
  EXPECT_EQ(GetOpenerForPath(S("/Apps/Outer.app/Contents/Inner.APP")), nullptr);
  EXPECT_EQ(GetOpenerForPath(S("")), nullptr);
  EXPECT_EQ(GetApplicationDisplayName(S("/opt/Thing.app")).UTF8String(), "Thing");

  // Lists: adding, uniting and intersecting.
  OpenerList list;
  AddUniqueOpener(&list, viewer);
  AddUniqueOpener(&list, viewer);
  Opener copy = *viewer;
  // The copy has another address but describes the same application, so comparing pointers alone
  // would let it in twice.
  AddUniqueOpener(&list, &copy);
  Opener empty;
  AddUniqueOpener(&list, &empty);
  AddUniqueOpener(&list, nullptr);
  EXPECT_EQ(list, OpenerList{viewer});
  OpenerList other{found, viewer};
  // The first list keeps its order and the second adds only what is new: {viewer} with {found,
  // viewer} gives {viewer, found}.
  EXPECT_EQ(*MergeOpenerLists(&list, &other), (OpenerList{viewer, found}));
  EXPECT_EQ(*MergeOpenerLists(nullptr, &other), other);
  EXPECT_EQ(*IntersectOpenerLists(&other, &list), OpenerList{viewer});
  // A null list gives null here, not an empty list, whereas merging treats it as having no
  // entries.
  EXPECT_EQ(IntersectOpenerLists(&other, nullptr), nullptr);
}

TEST_F(FileOpeners, DefaultsAndAssociations) {
  const std::string viewer = App("viewer.desktop");
  const std::string painter = App("painter.desktop");
  WriteFile(fRoot + "/config/mimeapps.list", "[Default Applications]\nimage/jpeg=viewer.desktop\n");
  const std::string photo = fRoot + "/photo.jpg";
  WriteFile(photo, "\xFF\xD8\xFF\xE0");

  ASSERT_NE(GetDefaultOpenerForFile(S(photo)), nullptr);
  EXPECT_EQ(GetDefaultOpenerForFile(S(photo))->GetPath().UTF8String(), viewer);
  // The file need not exist; its extension is enough to find the default.
  EXPECT_EQ(GetDefaultOpenerForFile(S(fRoot + "/missing.jpg"))->GetPath().UTF8String(), viewer);
  EXPECT_EQ(GetSystemOpenerForExtension(S("JPG"))->GetPath().UTF8String(), viewer);

  Opener* chosen = GetOpenerForPath(S(painter));
  // The doubled space between the extensions must not disturb the split: both jpg and png get the
  // opener.
  SetOpenerAssociation(S("jpg  png"), chosen);
  EXPECT_EQ(FindAssociatedOpener(S("png")), chosen);
  // An association set in the program outranks the desktop's default, which is still the viewer.
  EXPECT_EQ(GetDefaultOpenerForFile(S(photo)), chosen);
  SetOpenerAssociation(S("png"), nullptr);
  EXPECT_EQ(FindAssociatedOpener(S("png")), nullptr);
  ClearOpenerAssociations();
  EXPECT_EQ(FindAssociatedOpener(S("jpg")), nullptr);

  OpenerList offered;
  CollectOpenersForItem(S("photo.jpg"), S(photo), offered);
  ASSERT_FALSE(offered.empty());
  EXPECT_NE(std::find(offered.begin(), offered.end(), GetOpenerForPath(S(viewer))), offered.end());
}

TEST_F(FileOpeners, DocumentsOpenWhole) {
  const std::string recorder = Recorder();
  const std::string app = App("recorder.desktop", recorder + " %U");
  Opener* opener = GetOpenerForPath(S(app));
  ASSERT_NE(opener, nullptr);
  // A shell would split this name at its spaces, drop the quotes and run b, so getting it back
  // unchanged shows that it was passed as one argument.
  const std::string odd = fRoot + "/-x \"a\" $(b) c.jpg";
  ASSERT_TRUE(opener->OpenDocument(S(odd)));
  EXPECT_EQ(RecordedOnce(), std::vector<std::string>{odd});

  std::system(("rm -f '" + fRoot + "'/out/*").c_str());
  ASSERT_TRUE(opener->OpenDocuments({})) << "the application alone";
  EXPECT_EQ(RecordedOnce(), std::vector<std::string>{});

  EXPECT_FALSE(Opener().OpenDocument(S(odd)));
  EXPECT_FALSE(OpenWithApplication(S(fRoot + "/data/applications/none.desktop"), {S(odd)}));

  // Items go to the desktop's opener; the answer is whether it started.
  std::system(("rm -f '" + fRoot + "'/out/*").c_str());
  // The recorder poses as xdg-open. Its folder goes first in PATH, and the usual ones stay because
  // the script itself needs mv.
  ASSERT_EQ(::symlink(recorder.c_str(), (fRoot + "/bin/xdg-open").c_str()), 0);
  Set("PATH", fRoot + "/bin:/usr/bin:/bin");
  // LaunchItem is expected to refuse a missing item, so the file is made now; OpenDocument above
  // took the path without it.
  WriteFile(odd, "");
  EXPECT_TRUE(LaunchItem(S(odd)));
  EXPECT_EQ(RecordedOnce(), std::vector<std::string>{odd});
  EXPECT_FALSE(LaunchItem(S(fRoot + "/missing")));
  // This folder does not exist, so the search for xdg-open finds nothing.
  Set("PATH", fRoot + "/empty");
  EXPECT_FALSE(LaunchItem(S(odd))) << "no opener to start";
}

} // namespace
