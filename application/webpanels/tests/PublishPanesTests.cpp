//===- application/webpanels/tests/PublishPanesTests.cpp ------------------===//
//
// The Export panel's and the progress window's program side against a
// movie pane that records the calls it is given.
//
//===----------------------------------------------------------------------===//

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "application/browser/ExportServices.h"
#include "application/webpanels/ExportPresetFiles.h"
#include "application/webpanels/PublishPanelMenu.h"
#include "application/webpanels/PublishPanes.h"
#include "framework/menus/CMenuItem.h"

namespace KelvraUI {
namespace {

// Stands in for the movie pane and for the player inside it, so one object sees both the loading
// and the calls. Nothing is parsed or drawn; a test checks what the pane under test sent by
// reading the fields afterwards.
class FakeMovie final : public PublishMovieHost, public MoviePlayer {
public:
  // The player exists only once a path is loaded, and it is this same object. Tests therefore
  // write any non-empty text into loaded to pretend a movie is there.
  MoviePlayer* GetPlayer() override { return loaded.empty() ? nullptr : this; }
  // Succeeds without looking at the disk, so a path recorded here says what was asked for, not
  // that it exists.
  bool LoadMovie(const std::string& path) override {
    loaded = path;
    return true;
  }
  void PlaceStageAndRedraw() override { ++redraws; }
  // Keeps the raw request text in call order. The response string stays untouched and the result
  // is 0, so no test can depend on a reply from the movie.
  int32_t CallExternalInterface(const std::string& request, std::string&) override {
    requests.push_back(request);
    return 0;
  }
  std::string loaded;
  int redraws = 0;
  std::vector<std::string> requests;
};

// Builds the XML a movie sends to the program, strings first and urls after them. The result also
// serves as a file list document: passed as one of the strings of an outer call it is escaped once
// more, and the pane has to parse it a second time.
std::string Call(const std::string& name, const std::vector<std::string>& strings = {},
                 const std::vector<std::string>& urls = {}) {
  std::string out = "<invoke name='" + name + "' returntype='xml'><arguments>";
  for (const std::string& s : strings)
    out += "<string>" + EscapeXmlText(s) + "</string>";
  for (const std::string& u : urls)
    out += "<url>" + EscapeXmlText(u) + "</url>";
  return out + "</arguments></invoke>";
}

// The calls into the movie as it reads them: every text written as XML
// text.
std::string ListRequest(const std::string& name, const std::vector<std::string>& values) {
  std::vector<std::string> escaped;
  for (const std::string& value : values)
    escaped.push_back(EscapeXmlText(value));
  return MovieCallRequest(name, MovieListArgument(escaped));
}

// The same for a call with a single string argument, such as a queued job or the finished file
// list.
std::string StringRequest(const std::string& name, const std::string& value) {
  return MovieCallRequest(name, MovieStringArgument(EscapeXmlText(value)));
}

// Gives each test a fresh folder of its own under /tmp, with an empty PublishPanel folder inside
// where the movie is looked for.
class Resources : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/kelvra-publish-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    ASSERT_EQ(::mkdir((root + "/PublishPanel").c_str(), 0700), 0);
  }
  // Removes the whole tree whatever the test left in it. Links are removed as links and not
  // followed, which matters because one test puts a link to root inside root.
  void TearDown() override { (void)std::system(("rm -rf '" + root + "'").c_str()); }
  std::string root;
};

TEST_F(Resources, TheMovieIsFoundInItsOrderOfPreference) {
  EXPECT_EQ(LocatePublishMovie(root), root + "/PublishPanel") << "the folder";
  // The link file is preferred to the folder, but only if it leads somewhere. Its target here does
  // not exist, so the folder must still win.
  ASSERT_EQ(::symlink("/nowhere", (root + "/publishpanel.lnk").c_str()), 0);
  EXPECT_EQ(LocatePublishMovie(root), root + "/PublishPanel") << "a dangling link is no file";
  ::unlink((root + "/publishpanel.lnk").c_str());
  // The dangling link had to be unlinked first: opening it for writing would follow it and try to
  // create its target. Now a plain empty file has the preferred name.
  FILE* f = std::fopen((root + "/publishpanel.lnk").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(LocatePublishMovie(root), root + "/publishpanel.lnk");
  EXPECT_EQ(LocatePublishMovie(root + "/missing"), "");
  EXPECT_EQ(LocatePublishMovie(""), "");
}

TEST(PublishInitValues, NineValuesInTheirOrder) {
  PublishInitInputs in;
  in.uiLanguageCode = "de_DE";
  in.uiLocale = "de_DE";
  in.appSupportFolder = "/home/u/.local/share/Tovik/Kelvra ZS5";
  in.suiteDefaultLanguage = "fr_FR\n";
  // Expected as the unsigned decimal of all 32 bits: 0xff0064a7 is 4278190080 + 25767 =
  // 4278215847. A signed conversion would give a negative number.
  in.accentColor = 0xff0064a7;
  in.uiFontName = "Sans";
  // The brightness is left at its default, and the sixth value shows it as a grey: 214 in each of
  // the three colour bytes is 0xD6D6D6, or 14079702. The newline after the suite language is
  // trimmed off, and the online value defaults to "1".
  EXPECT_EQ(BuildApplicationInitValues("panel", in),
            (std::vector<std::string>{"panel", "de_DE", "de_DE", in.appSupportFolder, "fr_FR",
                                      "14079702", "4278215847", "1", "Sans"}));
  // A set preference replaces the interface language in the second value, which was de_DE above.
  in.languagePreference = "ja_JP";
  // Without a suite language the fifth value falls back to en_US.
  in.suiteDefaultLanguage.clear();
  in.onlineDefault = "0";
  // 0x1FF keeps 0xFF, so the grey becomes 0xFFFFFF, which is 16777215.
  in.brightness = 0x1FF; // only the low 8 bits count
  const std::vector<std::string> values = BuildApplicationInitValues("window", in);
  EXPECT_EQ(values[0], "window");
  EXPECT_EQ(values[1], "ja_JP");
  EXPECT_EQ(values[4], "en_US");
  EXPECT_EQ(values[5], "16777215");
  EXPECT_EQ(values[7], "0");
  EXPECT_EQ(PublishBackgroundGrey(214), "14079702");
  EXPECT_EQ(PublishBackgroundGrey(0), "0");
}

// An Export panel pane wired to the fake movie, with callbacks that record what they are given or
// answer from the fields. They read those fields when called, so a test can change answerYes or
// templates between two calls.
struct PanelFixture {
  FakeMovie movie;
  std::vector<std::string> jobs;
  std::vector<std::string> revealed;
  bool answerYes = false;
  // Unset means the library gave no answer, which the pane must treat differently from a list of
  // names.
  std::optional<std::vector<std::string>> templates;
  // Declared last on purpose: the callbacks capture this and the pane holds the movie, so the
  // fields they use are built before the pane and destroyed after it.
  PublishVimblePane pane{movie, [this] {
                           PublishPanelServices s;
                           s.initInputs = [] { return PublishInitInputs(); };
                           s.resourcesFolder = [] { return std::string("/tmp"); };
                           s.batchRenamePresetNames = [] {
                             return std::vector<std::string>{"Last Used", "Mine"};
                           };
                           s.metadataTemplateNames = [this] { return templates; };
                           s.revealFile = [this](const std::string& p) {
                             revealed.push_back(p);
                             return true;
                           };
                           s.askDeletePreset = [this](const std::string&) { return answerYes; };
                           s.sendJobToProgressWindow = [this](const std::string& j) {
                             jobs.push_back(j);
                           };
                           return s;
                         }()};
};

TEST(PublishPanel, FilesAddedBeforeTheMovieStartedAreSentOnceAfter) {
  PanelFixture f;
  // One addition lacks its first text and the other has no files. Both are dropped whole, leaving
  // nothing waiting.
  f.pane.AddFilesToPublish("", "svc", "preset", {"/a"});
  f.pane.AddFilesToPublish("Dest", "svc", "preset", {});
  EXPECT_FALSE(f.pane.HasPendingJobs()) << "an incomplete addition changes nothing";
  // The locator finds no "PublishPanel" in /tmp; a loaded movie comes from
  // LoadMovie in the other tests, so load through the host by hand here.
  f.movie.loaded = "/tmp/PublishPanel";
  // A loaded movie is not yet ready to be called; it must first report that its creation is
  // complete. Until then only one addition is held, so "Dest" replaces "First" and "First" is
  // never sent.
  f.pane.AddFilesToPublish("First", "svc", "preset", {"/a.jpg"});
  f.pane.AddFilesToPublish("Dest", "svc", "service", {"/b.jpg", "/c <&>.jpg"});
  EXPECT_TRUE(f.pane.HasPendingJobs());
  EXPECT_TRUE(f.movie.requests.empty());
  f.pane.HandleExternalCall(0, Call("PublishPanelCreationComplete"));
  // The three texts and the paths travel as one flat list, so the movie has to take everything
  // from the fourth entry on as a file.
  const std::vector<std::string> sent = {
      ListRequest("addFilesToPublish", {"Dest", "svc", "service", "/b.jpg", "/c <&>.jpg"})};
  EXPECT_EQ(f.movie.requests, sent);
  // The expected request above is built with the same helpers the test file shares with the pane's
  // format, so the escaped text is also checked literally here.
  EXPECT_NE(f.movie.requests[0].find("<string>/c &lt;&amp;&gt;.jpg</string>"), std::string::npos)
      << "a path's markup cannot end its argument";
  EXPECT_EQ(f.movie.redraws, 1);
  // A repeated creation report must find the slot empty, or the files would be added twice.
  f.pane.HandleExternalCall(0, Call("PublishPanelCreationComplete"));
  EXPECT_EQ(f.movie.requests, sent) << "the waiting request goes once";
  // From now on nothing is held: the addition reaches the movie at once.
  f.pane.AddFilesToPublish("Now", "svc", "preset", {"/d.jpg"});
  EXPECT_EQ(f.movie.requests.back(), ListRequest("addFilesToPublish", {"Now", "svc", "preset", "/d.jpg"}));
}

TEST(PublishPanel, CallsOfTheMovieAreAnswered) {
  PanelFixture f;
  f.movie.loaded = "x";
  f.pane.HandleExternalCall(0, Call("onPublishInitApp"));
  // The first value tells the movie which of its two faces to show; this pane says "panel" and the
  // progress pane says "window".
  EXPECT_EQ(f.movie.requests.back(),
            ListRequest("setApplicationInitValues",
                        BuildApplicationInitValues("panel", PublishInitInputs())));
  f.pane.HandleExternalCall(0, Call("PublishDialogGetBatchRenamePresetList"));
  EXPECT_EQ(f.movie.requests.back(), ListRequest("setBatchRenamePresetList", {"Last Used", "Mine"}));

  const size_t before = f.movie.requests.size();
  f.pane.HandleExternalCall(0, Call("PublishDialogGetMetadataTemplateList"));
  EXPECT_EQ(f.movie.requests.size(), before) << "no library answer: nothing sent";
  // The empty name in the middle is left out of the list, and the others keep their order.
  f.templates = std::vector<std::string>{"A", "", "B"};
  f.pane.HandleExternalCall(0, Call("PublishDialogGetMetadataTemplateList"));
  EXPECT_EQ(f.movie.requests.back(), ListRequest("setMetadataTemplateList", {"A", "B"}));

  // The string is the question put to the user. The answer goes back as a separate call into the
  // movie, with the text "true" or "false".
  f.pane.HandleExternalCall(0, Call("PublishPanelDeletePreset", {"Delete it?"}));
  EXPECT_EQ(f.movie.requests.back(), StringRequest("handleDeletePreset", "false"));
  f.answerYes = true;
  f.pane.HandleExternalCall(0, Call("PublishPanelDeletePreset", {"Delete it?"}));
  EXPECT_EQ(f.movie.requests.back(), StringRequest("handleDeletePreset", "true"));

  // The call with two paths is ignored entirely instead of revealing its first one, so revealed
  // ends up with the single entry of the second call.
  f.pane.HandleExternalCall(0, Call("PublishPanelRevealFile", {"/a", "/b"}));
  f.pane.HandleExternalCall(0, Call("PublishPanelRevealFile", {"/a"}));
  EXPECT_EQ(f.revealed, std::vector<std::string>{"/a"}) << "exactly one path";

  // None of the next three calls may reach the movie, a callback or the pending state: two lack
  // their string, and the third has a small p where the real name has a capital.
  const size_t calls = f.movie.requests.size();
  f.pane.HandleExternalCall(0, Call("PublishPanelSendJobToPublishWindow"));
  f.pane.HandleExternalCall(0, Call("PublishPanelDeletePreset"));
  f.pane.HandleExternalCall(0, Call("publishpanelJobsPending"));
  EXPECT_TRUE(f.jobs.empty()) << "a call without its string is ignored";
  EXPECT_EQ(f.movie.requests.size(), calls);
  EXPECT_FALSE(f.pane.HasPendingJobs()) << "names differing in case are ignored";
  f.pane.HandleExternalCall(0, Call("PublishPanelSendJobToPublishWindow", {"<job/>"}));
  EXPECT_EQ(f.jobs, std::vector<std::string>{"<job/>"});
  f.pane.HandleExternalCall(0, Call("PublishPanelJobsPending"));
  EXPECT_TRUE(f.pane.HasPendingJobs());
  f.pane.HandleExternalCall(0, Call("PublishPanelNoJobsPending"));
  EXPECT_FALSE(f.pane.HasPendingJobs());
  // Text that is not well-formed XML is an error for the caller, unlike a well-formed call with an
  // unknown name or missing arguments, which is passed over quietly.
  EXPECT_THROW(f.pane.HandleExternalCall(0, "<invoke"), PublishCallbackError);

  // The background call reuses the sixth and seventh initial values, the grey and the accent
  // colour, so both calls must go on agreeing about them.
  f.pane.SendPanelBackground();
  const std::vector<std::string> init = BuildApplicationInitValues("panel", PublishInitInputs());
  EXPECT_EQ(f.movie.requests.back(), ListRequest("setPanelBackground", {init[5], init[6]}));
}

// A preset the page saves is a file of the presets folder named by its
// name and service, read back with its settings; no name writes outside
// the folder. The modules turned off are written where the service list
// reads them.
TEST_F(Resources, PresetsAndTheModulesTurnedOffAreKeptInTheirFiles) {
  const std::string presets = root + "/Export Presets";
  const std::string prefs = root + "/Export Panel/Preferences";
  FakeMovie movie;
  PublishPanelServices services;
  // Only the two folder callbacks are needed here. The movie is never loaded, because these calls
  // are answered through the return value and not by a call back into the movie.
  services.presetsFolder = [&] { return presets; };
  services.modulesFolder = [&] { return prefs; };
  PublishVimblePane pane(movie, services);
  // Turns a call without an answer into "(none)", so a missing answer cannot be mistaken for an
  // empty one.
  const auto answer = [&](const std::string& name, const std::vector<std::string>& strings = {}) {
    return pane.HandleExternalCall(0, Call(name, strings)).value_or("(none)");
  };
  EXPECT_EQ(answer("PublishPanelGetPresets"), "<presets></presets>") << "no folder yet";
  // The presets folder does not exist yet, so the first save has to create it.
  EXPECT_EQ(answer("PublishPanelSavePreset", {"Web", "Computer", "{\"a\":\"<&>\"}"}), "true");
  EXPECT_EQ(answer("PublishPanelSavePreset", {"Web", "Computer", "{\"a\":\"2\"}"}), "true") << "replaced";
  // The file name joins name and service with "[&]". A name may contain that mark and must still
  // be read back whole, as the check on read[0] shows.
  EXPECT_EQ(answer("PublishPanelSavePreset", {"A[&]B", "Computer", "x"}), "true");
  EXPECT_EQ(answer("PublishPanelSavePreset", {"Web", "Computer"}), "false");
  struct Refused {
    std::string name, service;
  };
  // Refused are path steps, slashes, empty parts, a line break and a name longer than the 255
  // bytes file systems commonly allow. The mark "[&]" is refused in a service, because
  // "Web[&]x[&]y" could then also mean the name "Web[&]x" with the service "y".
  for (const Refused& r : {Refused{"../up", "Computer"}, Refused{"a/b", "Computer"}, Refused{"", "Computer"},
                           Refused{".", "Computer"}, Refused{"Web", ".."}, Refused{"Web", "x[&]y"},
                           Refused{"Web", ""}, Refused{"line\nbreak", "Computer"},
                           Refused{std::string(300, 'n'), "Computer"}})
    EXPECT_EQ(answer("PublishPanelSavePreset", {r.name, r.service, "x"}), "false") << r.name << " " << r.service;
  std::vector<ExportPresetFile> read = ReadExportPresetFiles(presets);
  // A folder is listed in no fixed order, so the presets are sorted before they are compared by
  // position.
  std::sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  // Web was saved twice under the same name and service, which is one file holding the later
  // settings.
  ASSERT_EQ(read.size(), 2u) << "only the presets named well, once each";
  EXPECT_EQ(read[0].name, "A[&]B");
  EXPECT_EQ(read[1].name, "Web");
  EXPECT_EQ(read[1].service, "Computer");
  EXPECT_EQ(read[1].settings, "{\"a\":\"2\"}");
  struct stat info {};
  EXPECT_EQ(::stat((presets + "/Web[&]Computer.preset").c_str(), &info), 0);
  // This is where "../up" would have landed, one level above the presets folder, had it been
  // joined to the path unchecked.
  EXPECT_NE(::stat((root + "/up[&]Computer.preset").c_str(), &info), 0);
  EXPECT_EQ(answer("PublishPanelRemovePreset", {"A[&]B", "Computer"}), "true");
  // The settings are kept as they were given and escaped only in the answer, so the quotes appear
  // here as &quot; but not in read[1].settings above.
  EXPECT_EQ(answer("PublishPanelGetPresets"), "<presets><preset><name>Web</name><service>Computer</service>"
                                              "<settings>{&quot;a&quot;:&quot;2&quot;}</settings></preset></presets>")
      << "texts written as XML text";
  EXPECT_EQ(answer("PublishPanelRemovePreset", {"Web", "Computer"}), "true");
  EXPECT_EQ(answer("PublishPanelRemovePreset", {"Web", "Computer"}), "false") << "gone already";

  EXPECT_EQ(answer("PublishPanelGetDisabledModules"), "<modules></modules>");
  // One bad name is dropped without failing the call, and the good ones are stored in their order.
  // The preferences folder, two levels deep, is created on the way.
  EXPECT_EQ(answer("PublishPanelSetDisabledModules", {"Computer_Upload", "bad,name", "Mail_Upload"}), "true");
  EXPECT_EQ(answer("PublishPanelGetDisabledModules"),
            "<modules><module>Computer_Upload</module><module>Mail_Upload</module></modules>");
  FILE* file = std::fopen((prefs + "/Export Panel.xml").c_str(), "r");
  ASSERT_NE(file, nullptr);
  char text[512] = {};
  // At most 511 of the 512 bytes are read, which leaves room for the zero written right after the
  // last byte.
  text[std::fread(text, 1, sizeof text - 1, file)] = 0;
  std::fclose(file);
  // The file is read with the service list's own parser, so the test fails if the writer and that
  // reader ever disagree about the format.
  const std::vector<std::string> off = ParseDisabledExportServices(text);
  EXPECT_EQ(ExportServiceName("Computer_Upload", off), "") << "the service list leaves it out";
  EXPECT_EQ(ExportServiceName("Web_Upload", off), "Web");
  // A call with no strings is valid here and means an empty list, unlike saving a preset, where a
  // missing string is refused.
  EXPECT_EQ(answer("PublishPanelSetDisabledModules"), "true");
  EXPECT_EQ(answer("PublishPanelGetDisabledModules"), "<modules></modules>") << "all on again";
}

// The progress window ---------------------------------------------------------------------------

struct ProgressFixture {
  FakeMovie movie;
  std::vector<std::string> looked;
  std::vector<std::vector<std::string>> started;
  KelvraCore::PublishOptions options;
  std::vector<std::string> events;
  std::vector<std::string> revealed;
  std::vector<std::string> renamedFiles;
  // The completion the pane handed to the renamer, kept so that the test decides when the rename
  // ends. It also shows whether a rename was asked for at all.
  std::function<void(const std::vector<std::pair<std::string, std::string>>&)> renameDone;
  bool renamerRuns = true;
  std::string resources;
  std::vector<std::vector<std::string>> delivered;
  std::vector<std::string> removed;
  // Last for the same reason as in PanelFixture: the callbacks reach into the fields above.
  PublishProgressVimblePane pane{movie, [this] {
                                   PublishProgressServices s;
                                   s.initInputs = [] { return PublishInitInputs(); };
                                   s.resourcesFolder = [this] { return resources; };
                                   s.lookupLiveFile = [this](const std::string& url) {
                                     looked.push_back(url);
                                     return url.find("gone") == std::string::npos ? url.substr(7)
                                                                                  : std::string();
                                   };
                                   s.startPublish = [this](const std::vector<std::string>& files,
                                                           const KelvraCore::PublishOptions& o) {
                                     started.push_back(files);
                                     options = o;
                                     return true;
                                   };
                                   s.isUsableTempFolder = [](const std::string& p) {
                                     return p == "/tmp/ours";
                                   };
                                   s.findRenamePreset = [](const std::string& p) { return p == "Mine"; };
                                   // Returning false says the renamer could not start; in that
                                   // case nobody will call done, and the pane must not wait for
                                   // it.
                                   s.runRenamePreset = [this](const std::string&,
                                                              const std::vector<std::string>& files,
                                                              auto done) {
                                     renamedFiles = files;
                                     renameDone = done;
                                     return renamerRuns;
                                   };
                                   s.broadcastJobEvent = [this](const std::string& e) {
                                     events.push_back(e);
                                   };
                                   s.revealPath = [this](const std::string& p) {
                                     revealed.push_back(p);
                                   };
                                   s.makeTempFolder = [] { return std::string("/tmp/ours"); };
                                   // Pretends to move each file by putting its last path part
                                   // behind the folder: "/tmp/ours/a.jpg" sent to "/home/u/out"
                                   // becomes "/home/u/out/a.jpg".
                                   s.deliverRenditions = [this](const std::string& folder,
                                                                const std::vector<std::string>& r) {
                                     delivered.push_back(r);
                                     std::vector<PublishAsset> moved;
                                     for (const std::string& path : r)
                                       moved.emplace_back(path, folder + path.substr(path.rfind('/')));
                                     return moved;
                                   };
                                   s.removeTempFolder = [this](const std::string& folder) {
                                     removed.push_back(folder);
                                   };
                                   return s;
                                 }()};
};

// Writes the options document of a prepare call. The flag is "TRUE" in capitals one way and
// "false" in small letters the other, so the reader has to accept either case.
std::string Options(bool rename, const std::string& temp = "/tmp/ours") {
  return "<options><tempPath>" + temp + "</tempPath><applyBatchRenamePreset>" +
         (rename ? "TRUE" : "false") +
         "</applyBatchRenamePreset><batchRenamePresetName>Mine</batchRenamePresetName></options>";
}

TEST_F(Resources, AJobQueuedBeforeTheProgressMovieIsReadyIsSentTwice) {
  ProgressFixture f;
  // A real folder is needed because the pane looks for the movie there before loading it into the
  // fake.
  f.resources = root;
  f.pane.AddPublishJobToQueue("<job>1</job>");
  f.pane.AddPublishJobToQueue("<job>2</job>");
  EXPECT_TRUE(f.pane.HasPendingJobs()) << "a waiting job is pending before the movie says so";
  f.pane.HandleExternalCall(0, Call("PublishWindowCreationComplete"));
  // Each job goes to the loaded movie as it is added, and the creation report then repeats the one
  // job still held. With a single slot that gives 1, 2, 2.
  EXPECT_EQ(f.movie.requests, (std::vector<std::string>{
                                  StringRequest("addPublishJobToQueue", "<job>1</job>"),
                                  StringRequest("addPublishJobToQueue", "<job>2</job>"),
                                  StringRequest("addPublishJobToQueue", "<job>2</job>")}))
      << "the second job replaced the first as the one sent again";
  EXPECT_EQ(f.movie.loaded, root + "/PublishPanel");
  EXPECT_EQ(f.movie.redraws, 1);
  EXPECT_TRUE(f.pane.HasPendingJobs());
  // Pending ends when the movie reports everything published, not when the jobs are handed over.
  f.pane.HandleExternalCall(0, Call("PublishWindowAllJobsPublished"));
  EXPECT_FALSE(f.pane.HasPendingJobs());
  f.pane.HandleExternalCall(0, Call("onPublishInitApp"));
  EXPECT_EQ(f.movie.requests.back(),
            ListRequest("setApplicationInitValues",
                        BuildApplicationInitValues("window", PublishInitInputs())));
}

TEST(PublishProgress, FilesArePreparedAndListedBack) {
  ProgressFixture f;
  f.movie.loaded = "movie";
  const std::string files =
      Call("files", {}, {"file:////srv/a.jpg", "file:///gone.jpg", "file:///b.jpg"});
  f.pane.HandleExternalCall(0, Call("PublishWindowPrepareFiles", {Options(false)}));
  EXPECT_TRUE(f.started.empty()) << "two strings are needed";
  // The url with four slashes is looked up with five, while those with three stay as they are. The
  // stub then cuts seven characters, which leaves "///srv/a.jpg" for the operator; the missing
  // file is left out.
  f.pane.HandleExternalCall(0, Call("PublishWindowPrepareFiles", {Options(false), files}));
  EXPECT_EQ(f.looked, (std::vector<std::string>{"file://///srv/a.jpg", "file:///gone.jpg",
                                                "file:///b.jpg"}));
  ASSERT_EQ(f.started.size(), 1u);
  EXPECT_EQ(f.started[0], (std::vector<std::string>{"///srv/a.jpg", "/b.jpg"}));
  f.pane.OnOperatorFinished(3, {{"/s", "/r"}});
  EXPECT_TRUE(f.movie.requests.empty()) << "only a completed operator lists its files";
  // Each pair is a source and its rendition, in that order. The list is forgotten once it is sent,
  // so a later finish cannot send it again.
  f.pane.OnOperatorFinished(kPublishOperatorCompleted, {{"/s/a.jpg", "/t/a.jpg"}});
  EXPECT_EQ(f.movie.requests.back(),
            StringRequest("filePrepComplete",
                          "<publish><asset><source>/s/a.jpg</source><rendition>/t/a.jpg"
                          "</rendition></asset></publish>"));
  EXPECT_TRUE(f.pane.GetAssets().empty());

  f.pane.HandleExternalCall(0, Call("PublishWindowPrepareFiles",
                                    {Options(false), Call("files", {}, {"file:///gone"})}));
  EXPECT_EQ(f.started.size(), 1u) << "no live file: no operator";
}

TEST(PublishProgress, RenditionsRenamedByAPresetAreListedUnderTheirNewPaths) {
  ProgressFixture f;
  f.movie.loaded = "movie";
  f.pane.HandleExternalCall(
      0, Call("PublishWindowPrepareFiles", {Options(true), Call("f", {}, {"file:///a.jpg"})}));
  EXPECT_TRUE(f.options.applyBatchRenamePreset) << "\"TRUE\" reads true";
  // Two sources share the rendition path /t/a.jpg, so the path alone does not tell which asset a
  // renamed file belongs to.
  f.pane.OnOperatorFinished(kPublishOperatorCompleted,
                            {{"/s/a.jpg", "/t/a.jpg"}, {"/s/b.jpg", "/t/a.jpg"}, {"/s/c", "/t/c"}});
  EXPECT_TRUE(f.movie.requests.empty()) << "the list waits for the rename";
  EXPECT_EQ(f.renamedFiles, (std::vector<std::string>{"/t/a.jpg", "/t/a.jpg", "/t/c"}));
  ASSERT_TRUE(f.renameDone);
  // Equal old paths are matched in order: the first pair goes to the first asset and the second to
  // the next. Nothing is reported for /t/c, which therefore keeps its path.
  f.renameDone({{"/t/a.jpg", "/t/x1.jpg"}, {"/t/a.jpg", "/t/x2.jpg"}});
  EXPECT_EQ(f.movie.requests.back(),
            StringRequest("filePrepComplete",
                          "<publish><asset><source>/s/a.jpg</source><rendition>/t/x1.jpg</rendition>"
                          "</asset><asset><source>/s/b.jpg</source><rendition>/t/x2.jpg</rendition>"
                          "</asset><asset><source>/s/c</source><rendition>/t/c</rendition></asset>"
                          "</publish>"));

  // Job events reach the panels; the finish releases the renamer.
  f.pane.HandleExternalCall(0, Call("PublishWindowJobStart", {"s"}));
  // Without a string there is no event to pass on, so only the start and the finish arrive.
  f.pane.HandleExternalCall(0, Call("PublishWindowJobUpdate"));
  f.pane.HandleExternalCall(0, Call("PublishWindowJobFinish", {"f"}));
  EXPECT_EQ(f.events, (std::vector<std::string>{"s", "f"}));
  // Cleared so that the check below can tell whether the next job asked for a rename.
  f.renameDone = nullptr;
  f.pane.HandleExternalCall(
      0, Call("PublishWindowPrepareFiles", {Options(false), Call("f", {}, {"file:///a.jpg"})}));
  f.pane.OnOperatorFinished(kPublishOperatorCompleted, {{"/s/a.jpg", "/t/a.jpg"}});
  EXPECT_FALSE(f.renameDone) << "without a preset the list follows the operator";

  // A renamer that cannot run still hands the renditions back.
  f.renamerRuns = false;
  f.pane.HandleExternalCall(
      0, Call("PublishWindowPrepareFiles", {Options(true), Call("f", {}, {"file:///a.jpg"})}));
  const size_t before = f.movie.requests.size();
  // The list must go out right away with the paths unchanged, since no completion will ever
  // follow.
  f.pane.OnOperatorFinished(kPublishOperatorCompleted, {{"/s/a.jpg", "/t/a.jpg"}});
  EXPECT_EQ(f.movie.requests.size(), before + 1);
}

TEST(PublishProgress, AJobWritesOnlyIntoAFolderOfOursAndRevealsWithoutOpening) {
  ProgressFixture f;
  f.movie.loaded = "movie";
  // The stub accepts only /tmp/ours, and a job naming another folder must be turned away before an
  // operator starts.
  for (const char* temp : {"/etc", "", "relative"})
    f.pane.HandleExternalCall(
        0, Call("PublishWindowPrepareFiles", {Options(false, temp), Call("f", {}, {"file:///a"})}));
  EXPECT_TRUE(f.started.empty());
  // A broken options document throws, whereas a folder that is merely refused ends the call
  // quietly.
  EXPECT_THROW(f.pane.HandleExternalCall(0, Call("PublishWindowPrepareFiles", {"<o>", "<f/>"})),
               PublishCallbackError);
  f.pane.HandleExternalCall(0, Call("PublishWindowRevealJob", {"/t/a.jpg"}));
  EXPECT_EQ(f.revealed, std::vector<std::string>{"/t/a.jpg"});
}

TEST(PublishProgress, OnlyTheRenditionsListedGoToTheChosenFolderAndTheirPrivateFolderGoes) {
  ProgressFixture f;
  f.movie.loaded = "movie";
  EXPECT_EQ(f.pane.HandleExternalCall(0, Call("PublishWindowMakeTempFolder")), "/tmp/ours");
  EXPECT_EQ(f.pane.HandleExternalCall(
                0, Call("PublishWindowPrepareFiles", {Options(false), Call("f", {}, {"file:///a.jpg"})})),
            "true");
  EXPECT_EQ(f.pane.HandleExternalCall(
                0, Call("PublishWindowPrepareFiles", {Options(false), Call("f", {}, {"file:///gone"})})),
            "false")
      << "the movie hears that no list will come";
  // This finish is what makes the two paths known to the pane; the copy call below is checked
  // against them.
  f.pane.OnOperatorFinished(kPublishOperatorCompleted,
                            {{"/s/a.jpg", "/tmp/ours/a.jpg"}, {"/s/b.jpg", "/tmp/ours/b.jpg"}});
  // The middle path was never listed as a rendition, so it is dropped while the two around it go
  // through.
  const std::string answer = *f.pane.HandleExternalCall(
      0, Call("PublishWindowCopyFiles",
              {"/home/u/out", Call("f", {}, {"/tmp/ours/a.jpg", "/home/u/.ssh/id_rsa", "/tmp/ours/b.jpg"})}));
  EXPECT_EQ(f.delivered, (std::vector<std::vector<std::string>>{{"/tmp/ours/a.jpg", "/tmp/ours/b.jpg"}}))
      << "a file the pane did not list is never moved";
  // In the answer the old temporary path takes the place of the source and the delivered path that
  // of the rendition.
  EXPECT_EQ(answer, BuildPublishAssetList({{"/tmp/ours/a.jpg", "/home/u/out/a.jpg"},
                                           {"/tmp/ours/b.jpg", "/home/u/out/b.jpg"}}));
  // Nothing is left to deliver, so the job's temporary folder is removed, exactly once.
  EXPECT_EQ(f.removed, std::vector<std::string>{"/tmp/ours"});
  // The first delivery used up the listed paths. With none left the delivery callback is not even
  // called.
  f.pane.HandleExternalCall(0, Call("PublishWindowCopyFiles", {"/home/u/out", Call("f", {}, {"/tmp/ours/a.jpg"})}));
  EXPECT_EQ(f.delivered.size(), 1u) << "a rendition is handed in once";
  f.pane.HandleExternalCall(0, Call("PublishWindowCopyFiles", {"/home/u/out"}));
  EXPECT_EQ(f.delivered.size(), 1u);
}

TEST_F(Resources, DeliveredRenditionsNeverReplaceAFile) {
  const std::string temp = root + "/temp", out = root + "/out";
  ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
  const auto write = [](const std::string& path, const char* text) {
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(text, file);
    std::fclose(file);
  };
  write(temp + "/a.jpg", "new a");
  write(temp + "/b.jpg", "new b");
  write(out + "/a.jpg", "old a");
  ASSERT_EQ(::mkdir((temp + "/folder.jpg").c_str(), 0700), 0);
  // Both refused calls must leave b.jpg where it is, because the delivery below still has to move
  // it.
  EXPECT_TRUE(DeliverPublishRenditions(root + "/missing", {temp + "/b.jpg"}).empty());
  EXPECT_TRUE(DeliverPublishRenditions("out", {temp + "/b.jpg"}).empty()) << "a relative folder";
  // The missing file and the folder are skipped without stopping the rest, so four paths give two
  // moves, in the order given. The name a.jpg is taken in the target, and the number goes before
  // the extension.
  const auto moved = DeliverPublishRenditions(
      out, {temp + "/a.jpg", temp + "/gone.jpg", temp + "/folder.jpg", temp + "/b.jpg"});
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0].second, out + "/a (1).jpg");
  EXPECT_EQ(moved[1].second, out + "/b.jpg");
  // Reads up to 16 bytes, enough for the short texts written above. It returns a value, so it
  // cannot use ASSERT_NE as write does and gives back an empty text on failure.
  const auto read = [](const std::string& path) {
    std::string text(16, '\0');
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
      return std::string();
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
  };
  EXPECT_EQ(read(out + "/a.jpg"), "old a");
  EXPECT_EQ(read(out + "/a (1).jpg"), "new a");
  EXPECT_EQ(::access((temp + "/a.jpg").c_str(), F_OK), -1) << "moved, not copied";
  // The temporary folder still contains folder.jpg, so removing it has to take its contents along.
  RemovePublishTempFolder(temp);
  EXPECT_EQ(::access(temp.c_str(), F_OK), -1);
}

TEST_F(Resources, TemporaryFoldersMustBeRealFoldersOfTheUser) {
  // The target is a folder that passes the check by itself, so being a link is the only reason
  // left for the refusal.
  ASSERT_EQ(::symlink(root.c_str(), (root + "/link").c_str()), 0);
  EXPECT_TRUE(IsUsablePublishTempFolder(root));
  EXPECT_TRUE(IsUsablePublishTempFolder(root + "/PublishPanel"));
  EXPECT_FALSE(IsUsablePublishTempFolder(root + "/link")) << "a link";
  EXPECT_FALSE(IsUsablePublishTempFolder(root + "/missing"));
  EXPECT_FALSE(IsUsablePublishTempFolder("tmp"));
  EXPECT_FALSE(IsUsablePublishTempFolder(""));
  // The root user owns "/", so this check only means something for other users.
  if (::geteuid() != 0) {
    EXPECT_FALSE(IsUsablePublishTempFolder("/")) << "not the user's";
  }
}

TEST(PublishPanelMenuTest, OneMenuLivesFromTheFirstPanelToTheLast) {
  // The menu is shared by the whole process, so this relies on every other test having released
  // what it acquired.
  EXPECT_EQ(GetPublishPanelMenu(), nullptr);
  PublishPanelMenu* menu = AcquirePublishPanelMenu();
  ASSERT_NE(menu, nullptr);
  // This call also counts as a holder, and from here on two releases are needed.
  EXPECT_EQ(AcquirePublishPanelMenu(), menu) << "a second panel shares it";
  ASSERT_EQ(menu->ItemCount(), 3u);
  EXPECT_EQ(menu->GetItem(0)->GetText().UTF8String(), "Export Progress");
  EXPECT_NE(dynamic_cast<Tarvo::CSeparatorItem*>(menu->GetItem(1)), nullptr);
  EXPECT_EQ(menu->GetItem(2)->GetText().UTF8String(), "Manage Modules...");
  EXPECT_EQ(menu->GetItem(0)->ID(), ExportProgressCommand());
  EXPECT_EQ(menu->GetItem(2)->ID(), ManageModulesCommand());
  EXPECT_NE(ExportProgressCommand(), ManageModulesCommand());
  ReleasePublishPanelMenu();
  EXPECT_EQ(GetPublishPanelMenu(), menu);
  ReleasePublishPanelMenu();
  EXPECT_EQ(GetPublishPanelMenu(), nullptr) << "the last panel deletes it";
  // A release with no menu alive changes nothing. If it took the count below zero, the next panel
  // would not get a menu that lives as it should.
  ReleasePublishPanelMenu();
  EXPECT_NE(AcquirePublishPanelMenu(), nullptr) << "made again for a new panel";
  // Balances the acquire inside the check above, so that no menu outlives the test.
  ReleasePublishPanelMenu();
}

} // namespace
} // namespace KelvraUI
