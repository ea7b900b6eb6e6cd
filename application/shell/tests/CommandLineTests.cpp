//===- application/shell/tests/CommandLineTests.cpp -----------------------===//
//
// The start-up options the application reads when it is made and the
// launch arguments it acts on once it has started.
//
//===----------------------------------------------------------------------===//
#include <filesystem>
#include <fstream>

#include "application/shell/tests/AppFixture.h"
#include "application/shell/SingleCopy.h"

namespace KelvraUI::testing {
namespace {

using Tarvo::CString;

// The start-up options are read in the constructor, so most of these tests need neither Initialize
// nor Main: making a PApplication is enough.
class CommandLine : public AppTest {};

CString LogFileName() {
  CString name;
  // The result is ignored: when the preference is absent the name is simply returned empty.
  GetPreferences()->GetString(CString("LogFileName"), name);
  return name;
}

// A later copy hands the running one the files and folders it was given,
// made absolute from its own folder; options and names of nothing stay
// behind, and without a path it only asks the running copy forward.
TEST(LaterCopy, HandsOverItsExistingPathsMadeAbsolute) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kelvra-later-copy";
  // The folder and the file are really created, since a path is handed over only if it exists.
  std::filesystem::create_directories(folder / "sub");
  std::ofstream(folder / "Trip.collection") << "x";
  const std::string f = folder.string();
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> paths;
  } cases[] = {
      {{}, {}},
      {{"-nostartupscripts"}, {}},
      {{"Trip.collection"}, {f + "/Trip.collection"}},
      {{f + "/sub", "missing.jpg", "-logfile", "Trip.collection"}, {f + "/sub"}},
      {{"sub", "Trip.collection"}, {f + "/sub", f + "/Trip.collection"}},
  };
  // In the fourth case -logfile takes the next argument as its value, so Trip.collection is left
  // out although it exists, and missing.jpg is dropped because it does not. Only the folder sub
  // remains.
  for (const auto& c : cases) {
    const std::string request = MakeCopyRequest(c.arguments, f);
    EXPECT_EQ(CopyRequestPaths(request), c.paths) << c.arguments.size();
    if (c.paths.empty())
      EXPECT_EQ(request, "activate");
  }
  EXPECT_TRUE(CopyRequestPaths("activate").empty());
  // A request holds zero bytes between its parts, so the length is given; without it the string
  // would end at the first one. Here it is 4 for the word, 1 for the zero and 8 for the path, 13
  // in all.
  EXPECT_TRUE(CopyRequestPaths(std::string("open\0relative", 13)).empty()) << "only absolute paths";
  // The leading word has to match as a whole: "opener" only begins like "open", so its absolute
  // path is not taken.
  EXPECT_TRUE(CopyRequestPaths(std::string("opener\0/x", 10)).empty());
  std::filesystem::remove_all(folder);
}

TEST_F(CommandLine, StartupOptions) {
  struct Case {
    std::vector<std::string> args;
    bool stealth, exitAfterLaunch, scripts;
    const char* logFile; // "LogFileName" afterwards
  };
  // Option names match in any letter case, but the value vmf: does not. An option that lacks its
  // value changes nothing, -exit brings stealth with it, and empty, unknown or plain arguments are
  // passed over.
  const Case cases[] = {
      {{"-LOGFILE", "mine.txt"}, false, false, true, "mine.txt"},
      {{"-logfile"}, false, false, true, kLogName},
      {{"-sender", "vmf:x"}, true, false, true, kLogName},
      {{"-sender", "VMF:x"}, false, false, true, kLogName},
      {{"-sender"}, false, false, true, kLogName},
      {{"-Stealth"}, true, false, true, kLogName},
      {{"-exit"}, true, true, true, kLogName},
      {{"", "-NoStartupScripts", "-unknown", "plain"}, false, false, false, kLogName},
      // The option's value is taken, never read as an option itself.
      {{"-logfile", "-stealth"}, false, false, true, "-stealth"},
  };
  for (const Case& c : cases) {
    // The preference outlives each application, so it is set back before every case; otherwise
    // mine.txt from the first would still be there in the second.
    Prefs().SetString(CString("LogFileName"), CString(kLogName));
    SetArgs(c.args);
    PApplication app(kAppDomain, {}, Faked());
    const std::string what = c.args.empty() ? "" : c.args[0];
    EXPECT_EQ(app.IsStealth(), c.stealth) << what;
    EXPECT_EQ(app.ExitsAfterLaunch(), c.exitAfterLaunch) << what;
    EXPECT_EQ(app.RunsStartupScripts(), c.scripts) << what;
    EXPECT_EQ(LogFileName().UTF8String(), c.logFile) << what;
  }
}

TEST_F(CommandLine, StartupOptionsAreLoggedOneALine) {
  // The log has to exist before the application is made, because the constructor is what writes
  // the arguments.
  KelvraCommon::CreateLog(kLogName);
  SetArgs({"-sender", "vmf:x", "", "%s%n"});
  { PApplication app(kAppDomain, {}, Faked()); }
  // The sender's value is its option's line; a text is never a format.
  const std::vector<std::string> lines = LogLines();
  // Stops the test here when the log is too short, since begin() + 5 below would otherwise run
  // past the end.
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
            (std::vector<std::string>{"CommandLineArgs:", "-sender", "vmf:x", "%s%n",
                                      "End CommandLineArgs:"}));
}

TEST_F(CommandLine, NoArgumentsWriteNoLines) {
  KelvraCommon::CreateLog(kLogName);
  { PApplication app(kAppDomain, {}, Faked()); }
  // Looks for the part common to the opening and the closing line, so neither may be written.
  for (const std::string& line : LogLines())
    EXPECT_EQ(line.find("CommandLineArgs"), std::string::npos) << line;
}

TEST_F(CommandLine, LaunchArgumentsOpenPathsAndNodeURLs) {
  const std::string folder = std::filesystem::temp_directory_path() / "launch-folder";
  std::filesystem::create_directories(folder);
  // Not initialized or opened: the launch arguments can be handled on the bare object.
  PApplication app(kAppDomain, {}, Faked());
  app.ParseLaunchArguments({CString("-instance"), CString("7"), CString::FromUTF8(folder),
                            CString("kelvra:favorites:"), CString("tovikkelvra:find?q=1"),
                            CString("KELVRA:nothing"), CString("/no/such/item"),
                            CString("-specifier"), CString("/no/such/item"),
                            CString("-logthumbnails")});
  // Of the ten arguments three open something. -instance takes the 7 as its value, the two paths
  // that do not exist are skipped, and KELVRA:nothing opens nothing. The windows come in the order
  // of the arguments.
  ASSERT_EQ(Fakes::opened.size(), 3u);
  EXPECT_EQ(Fakes::opened[0].kind, BrowserTarget::kPath);
  EXPECT_EQ(Fakes::opened[0].target, folder);
  EXPECT_EQ(Fakes::opened[1].kind, BrowserTarget::kNodeURL);
  EXPECT_EQ(Fakes::opened[1].target, "kelvra:favorites:");
  EXPECT_EQ(Fakes::opened[2].target, "tovikkelvra:find?q=1");
  EXPECT_TRUE(app.LogsThumbnails());
  EXPECT_EQ(app.BrowserDocumentCount(), 3u);

  // Nothing opens while application-modal interface is up.
  SetInAppModalUI(true);
  // The same folder and address opened windows above, so the unchanged count is due to the modal
  // state alone.
  app.ParseLaunchArguments({CString::FromUTF8(folder), CString("kelvra:favorites:")});
  EXPECT_EQ(Fakes::opened.size(), 3u);
}

TEST_F(CommandLine, ResetsKeepTheMigrationMark) {
  // Both values are tried, because a reset that simply wrote true, or dropped the mark, would pass
  // with one of them.
  for (const bool migrated : {true, false}) {
    PApplication app(kAppDomain, {}, Faked());
    PPreferences* prefs = GetPreferences();
    prefs->SetBool(CString("PreferencesMigrated"), migrated);
    prefs->SetString(CString("LastSearchSpec"), CString("kept until reset"));
    app.ParseLaunchArguments({CString("-resetall")});
    // Starts as the opposite of the expected value, so the comparison below holds only if GetBool
    // really wrote to it.
    bool read = !migrated;
    EXPECT_TRUE(prefs->GetBool(CString("PreferencesMigrated"), read));
    EXPECT_EQ(read, migrated);
    CString spec;
    // An ordinary preference set just before the reset must be gone; this shows that the reset
    // took place at all.
    EXPECT_FALSE(prefs->GetString(CString("LastSearchSpec"), spec)) << spec.UTF8String();
  }
}

} // namespace
} // namespace KelvraUI::testing
