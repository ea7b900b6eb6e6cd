//===- application/shell/tests/CompanionLauncherTests.cpp -----------------===//
//
// Starting the download companion through its hook, the question asked
// before, and the hot-plug registration in the user's mimeapps.list.
//
//===----------------------------------------------------------------------===//
#include "application/shell/CompanionLauncher.h"
#include "application/shell/tests/AppFixture.h"
#include "platform/app/PlatDesktop.h"
#include "platform/app/PlatMimeApps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

namespace KelvraUI::testing {
namespace {

namespace fs = std::filesystem;
using Tarvo::CString;

// A list in which Kelvra is the default for camera media; tests write it to start out registered.
const char kRegistered[] = "[Default Applications]\nx-content/image-dcf=com.tovik.Kelvra.desktop;\n";

/// A companion that writes its session and process ids and what it reads
/// from its standard input into a pipe the test reads.
class Companion {
public:
  Companion() {
    fFolder = fs::temp_directory_path() / "companion";
    // Removes what an interrupted run may have left, since an old pipe would make mkfifo fail.
    fs::remove_all(fFolder);
    fs::create_directories(fFolder);
    fFifo = (fFolder / "started").string();
    ::mkfifo(fFifo.c_str(), 0600);
    const std::string script = (fFolder / "fetchora").string();
    // The script reads its input to the end before it reports. Field 6 of the process's stat entry
    // is its session id and $$ its process id. It finds the pipe through its own path, so it does
    // not depend on the folder it is started in.
    std::ofstream(script) << "#!/bin/sh\n"
                             "in=$(cat)\n"
                             "echo \"$(cut -d' ' -f6 /proc/$$/stat) $$ [$in]\" > \"$(dirname "
                             "\"$0\")/started\"\n";
    ::chmod(script.c_str(), 0755);
  }
  ~Companion() { fs::remove_all(fFolder); }
  std::string Folder() const { return fFolder.string(); }
  /// The companion's line; blocks until it writes it.
  std::string Line() const {
    // Opening a pipe for reading waits until the script opens it for writing, so no other waiting
    // is needed. If nothing was started, this does not return.
    std::ifstream in(fFifo);
    std::string line;
    std::getline(in, line);
    return line;
  }

private:
  fs::path fFolder;
  std::string fFifo;
};

// Gives the application a faked system whose devices, companion and answers the test chooses. The
// user's mimeapps.list is deleted before and after each test, so no registration carries over.
class Launcher : public AppTest {
protected:
  /// The devices and the companion's place the test gives; the question
  /// answered by Answer once a test asks for it.
  struct LauncherSystem : FakeSystem {
    size_t ImageDeviceCount() override { return gDevices; }
    CompanionLocation Companion() override { return location; }
    MessageAlertAnswer RunMessageAlert(const MessageAlertSpec& spec) override {
      // Without checkQuestion the base fake answers, and the checks in Answer are not made.
      return checkQuestion ? Answer(spec) : FakeSystem::RunMessageAlert(spec);
    }
    // Points nowhere by default, so a test that does not place a companion starts no program.
    CompanionLocation location{"/nowhere/qxfhook.so", "/nowhere"};
    bool checkQuestion = false;
  };

  void SetUp() override {
    AppTest::SetUp();
    ::unlink(plat::app::UserMimeAppsListPath().c_str());
    // These are static and keep the values of the previous test, so they are reset here.
    gDevices = 0;
    gChecked = false;
    fApp = std::make_unique<PApplication>(kAppDomain, DocumentHost(), Faked({}, nullptr, &fLauncher));
  }
  void TearDown() override {
    // The application goes first, while the fake system it was given and the base fixture are
    // still in place.
    fApp.reset();
    ::unlink(plat::app::UserMimeAppsListPath().c_str());
    AppTest::TearDown();
  }
  static MessageAlertAnswer Answer(const MessageAlertSpec& spec) {
    MessageAlertAnswer a = Fakes::Alert(spec);
    // The base fake decides between yes and no; only the state of the check box is added here.
    a.checked = gChecked;
    EXPECT_TRUE(spec.showCheckBox);
    EXPECT_EQ(spec.style, 2);
    EXPECT_FALSE(spec.defaultButton == Tarvo::kAlert_Yes.ID()); // neither answer is the default
    return a;
  }
  void PlaceCompanion(const CompanionLocation& location) { fLauncher.location = location; }

  // Static because Answer is a static function and the nested LauncherSystem has no fixture object
  // to read from.
  static inline size_t gDevices = 0;
  static inline bool gChecked = false;
  // Declared before fApp, which holds on to its address: members are destroyed in reverse order,
  // so the application would go first even without TearDown.
  LauncherSystem fLauncher;
  std::unique_ptr<PApplication> fApp;
};

TEST_F(Launcher, FreshUserIsAskedThenTheCompanionStartsAlone) {
  fLauncher.checkQuestion = true;
  Fakes::answerYes = false;
  Companion companion;
  PlaceCompanion({KELVRA_TEST_QXFHOOK, companion.Folder()});
  LaunchFetchora();
  ASSERT_EQ(Fakes::asked.size(), 1u);
  EXPECT_EQ(Fakes::asked[0], "Do you want Fetchora to automatically launch whenever a camera or card "
                             "reader is connected?");
  // Its own session (the session id is its own id), nothing on stdin.
  std::istringstream line(companion.Line());
  pid_t session = 0, pid = 0;
  std::string input;
  line >> session >> pid >> input;
  EXPECT_EQ(session, pid);
  EXPECT_EQ(input, "[]");
  // No with the box clear: asked again, nothing registered.
  EXPECT_FALSE(Prefs().GetDNSAQXFAutoplayMsg());
  EXPECT_FALSE(IsHotPlugApplication());
  // Asks and starts again, and the second script then waits at the pipe. Its line has to be read
  // so that it can finish before the companion's folder is removed.
  LaunchFetchora();
  (void)companion.Line();
  EXPECT_EQ(Fakes::asked.size(), 2u);
}

TEST_F(Launcher, AnswersDecideTheQuestionAndTheRegistration) {
  fLauncher.checkQuestion = true;
  struct Case {
    const char* name;
    bool yes, checked;
    std::string before;
    bool askedAgain, registered;
    std::vector<std::string> added;
  };
  // Either a Yes or a ticked box ends the questions, but only a Yes registers. Registering puts
  // Kelvra in front of an existing entry, so other.desktop moves to second place; if Kelvra is
  // already in the list, the order stays as it is.
  const Case cases[] = {
      {"No, box ticked", false, true, "", false, false, {}},
      {"Yes, no list", true, false, "", false, true, {"com.tovik.Kelvra.desktop"}},
      {"Yes, put first",
       true,
       false,
       "[Added Associations]\nx-content/image-dcf=other.desktop;\n",
       false,
       true,
       {"com.tovik.Kelvra.desktop", "other.desktop"}},
      {"Yes, already listed",
       true,
       false,
       "[Added Associations]\nx-content/image-dcf=other.desktop;com.tovik.Kelvra.desktop;\n",
       false,
       true,
       {"other.desktop", "com.tovik.Kelvra.desktop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the mark left by the previous case, without which no further question would be asked.
    Prefs().SetDNSAQXFAutoplayMsg(false, true);
    ASSERT_TRUE(c.before.empty() ? ::unlink(plat::app::UserMimeAppsListPath().c_str()) >= -1
                                 : plat::app::WriteUserMimeAppsList(c.before));
    Fakes::asked.clear();
    Fakes::answerYes = c.yes;
    gChecked = c.checked;
    // The companion's place is still the default one, so this exercises the question and the
    // registration without starting anything.
    LaunchFetchora();
    EXPECT_EQ(Fakes::asked.size(), 1u);
    EXPECT_TRUE(Prefs().GetDNSAQXFAutoplayMsg());
    EXPECT_EQ(IsHotPlugApplication(), c.registered);
    plat::app::MimeAppsGroups groups;
    plat::app::ParseMimeAppsList(plat::app::ReadUserMimeAppsList(), groups);
    EXPECT_EQ(groups["Added Associations"]["x-content/image-dcf"], c.added);
    // Launches a second time with the same state; the count must stay at one in every case, the
    // plain No with the box ticked included.
    LaunchFetchora();
    EXPECT_EQ(Fakes::asked.size(), 1u);
  }
}

// The preference that silences the question is not set here, so the registration alone has to do
// it.
TEST_F(Launcher, RegisteredInAnyLetterCaseAsksNothing) {
  ASSERT_TRUE(plat::app::WriteUserMimeAppsList(
      "[Default Applications]\nx-content/image-dcf=COM.Tovik.kelvra.DESKTOP;\n"));
  EXPECT_TRUE(IsHotPlugApplication());
  LaunchFetchora();
  EXPECT_TRUE(Fakes::asked.empty());
}

TEST_F(Launcher, UnregisteringRemovesOnlyOurDefault) {
  // The comment line and the foreign entry let the test see that the file is left exactly as it
  // was when the default is not ours.
  const std::string other = "# kept\n[Default Applications]\nx-content/image-dcf=other.desktop;\n";
  ASSERT_TRUE(plat::app::WriteUserMimeAppsList(other));
  SetHotPlugApplication(false);
  EXPECT_EQ(plat::app::ReadUserMimeAppsList(), other);

  ASSERT_TRUE(plat::app::WriteUserMimeAppsList(
      std::string(kRegistered) + "[Added Associations]\nx-content/image-dcf=com.tovik.Kelvra.desktop;\n"));
  // Takes out the default entry but leaves its group heading, now empty, and the entry under Added
  // Associations. Being listed there does not count as being registered.
  SetHotPlugApplication(false);
  EXPECT_FALSE(IsHotPlugApplication());
  EXPECT_EQ(plat::app::ReadUserMimeAppsList(),
            "[Default Applications]\n[Added Associations]\nx-content/image-dcf=com.tovik.Kelvra."
            "desktop;\n");
}

TEST_F(Launcher, RestoringTheDefaultsUnregisters) {
  ASSERT_TRUE(plat::app::WriteUserMimeAppsList(kRegistered));
  // Restoring reaches beyond the stored preferences: the registration lives in the user's
  // mimeapps.list and has to be taken back there.
  Prefs().RestoreDefaults();
  EXPECT_FALSE(IsHotPlugApplication());
}

// Tries a device without the registration, then the registration without a device, then both
// together.
TEST_F(Launcher, DeviceLaunchNeedsTheRegistrationAndADevice) {
  fLauncher.checkQuestion = true;
  Companion companion;
  PlaceCompanion({KELVRA_TEST_QXFHOOK, companion.Folder()});
  gDevices = 1;
  LaunchFetchoraIfDevicePresent(); // another application, or none, is registered
  ASSERT_TRUE(plat::app::WriteUserMimeAppsList(kRegistered));
  gDevices = 0;
  LaunchFetchoraIfDevicePresent();
  gDevices = 2;
  LaunchFetchoraIfDevicePresent(); // the only start
  // Waits for the script's line, which shows that the last call did start it.
  EXPECT_FALSE(companion.Line().empty());
  EXPECT_TRUE(Fakes::asked.empty());
}

TEST_F(Launcher, MissingOrUnfitCompanionStartsNothing) {
  // Silences the question beforehand, so the calls below go straight to the attempt to start.
  Prefs().SetDNSAQXFAutoplayMsg(true, true);
  const std::string longFolder = "/" + std::string(1020, 'x');
  // Three ways to be unfit: a hook that does not exist, a hook given by a relative path, and a
  // good hook with a folder name of 1021 characters, which is too long. Each call has to return
  // quietly.
  for (const CompanionLocation& where :
       {CompanionLocation{"/nowhere/qxfhook.so", "/tmp"}, CompanionLocation{"qxfhook.so", "/tmp"},
        CompanionLocation{KELVRA_TEST_QXFHOOK, longFolder}}) {
    PlaceCompanion(where);
    LaunchFetchora(); // returns without a start and without a question
  }
  EXPECT_TRUE(Fakes::asked.empty());
}

} // namespace
} // namespace KelvraUI::testing
