// Tests of colour profiles, the colour state and the monitor transforms.
#include "formats/pixels/ColorProfile.h"
#include "formats/pixels/ColorTransform.h"
#include "formats/pixels/Pixels.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "framework/windows/CDesktop.h"
#include "platform/colour/PlatMonitors.h"
#include "platform/colour/PlatMonitorsTesting.h"
#include "platform/win/PlatWin.h"
#include "platform/win/PlatWinTesting.h"

using namespace Velmira;
using namespace plat::colour;
namespace fs = std::filesystem;

namespace {

// The parameter is a reference to five chars, so a literal must have four characters plus its
// terminator. Shorter names need their blank, as in "Lab "; "Lab" would not compile.
constexpr uint32_t C4(const char (&s)[5]) { return uint32_t(YCXCode(s)); }

/// One private folder for the run: an installed CMYK profile (not SWOP),
/// no presets, and the user's configuration folder.
class ColourEnvironment : public testing::Environment {
public:
  // Runs before the first test, so the profile and preset folders and the two environment
  // variables are in place by the time a test asks for a profile or a setting.
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "kelvra-colour-env-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the caller's buffer, which is why the path is built in a
    // modifiable string first.
    root = mkdtemp(t.data());
    fs::create_directories(root + "/icc");
    fs::create_directories(root + "/presets");
    ColorProfile cmyk = ColorProfile::GetBuiltInCMYK();
    ICCProfile icc = cmyk.AsICCProfile();
    // The stream is a temporary: it is flushed and closed at the end of this statement, so
    // press.icc is complete before its folder is registered below.
    std::ofstream(root + "/icc/press.icc", std::ios::binary)
        .write(static_cast<const char*>(icc.Data()), std::streamsize(icc.Size()));
    SetProfileFolders({root + "/icc"});
    SetPresetFolders({root + "/presets"});
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    // Keeps the tests off the display of the session they run in. The Xvfb class below sets
    // DISPLAY for its own lifetime and clears it again.
    unsetenv("DISPLAY");
  }
  void TearDown() override {
    // With an error code remove_all reports a failure instead of throwing, so a leftover file
    // cannot turn the teardown into an error.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // Static, so that WriteSettings and the tests reach it without the environment object. It is
  // empty until SetUp has run.
  static inline std::string root;
};

// Registered during static initialization, ahead of the test run. GoogleTest owns the object from
// here and deletes it, so nothing else may.
testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new ColourEnvironment);

// Call this from inside a test: before SetUp the root is empty and the path would start at "/".
// Writing a name again replaces the earlier file.
YCX_FileSpec WriteSettings(const std::string& name, const std::string& text) {
  const std::string path = ColourEnvironment::root + "/" + name;
  std::ofstream(path) << text;
  return YCX_FileSpec{path};
}

} // namespace

// Null profiles equal one another but no real profile, in either operand order, and they answer
// the queries with empty or zero results instead of throwing.
TEST(ColorProfile, NullProfilesBytesDescriptionsAndErrors) {
  ColorProfile none, other;
  ColorProfile srgb = ColorProfile::GetDefaultRGBProfile();
  EXPECT_TRUE(none == other);
  EXPECT_FALSE(none == srgb);
  EXPECT_FALSE(srgb == none);
  EXPECT_EQ(none.GetColorSpace(), 0u);
  EXPECT_FALSE(none.IsValid());
  EXPECT_TRUE(srgb.IsValid());
  EXPECT_TRUE(none.GetDescription().IsEmpty());
  EXPECT_EQ(none.RawByteCount(), 0u);
  EXPECT_EQ(none.AsICCProfile().Size(), 0u);
  EXPECT_TRUE(ColorProfile(ICCProfile{}).IsNullProfile());

  // The copy is rebuilt from the ICC bytes alone, so equality must hold for two separately
  // constructed profiles and not just for shared ones.
  ColorProfile copy(srgb.AsICCProfile());
  EXPECT_TRUE(copy == srgb);
  EXPECT_FALSE(copy == ColorProfile::GetTovikRGBProfile());
  EXPECT_EQ(srgb.GetDescription().UTF8String(), "sRGB IEC61966-2.1");
  EXPECT_EQ(ColorProfile::GetDefaultGrayProfile().GetColorSpace(), C4("GRAY"));
  EXPECT_EQ(ColorProfile::GetDefaultLabProfile().GetColorSpace(), C4("Lab "));
  EXPECT_EQ(ColorProfile::GetXYZProfile().GetColorSpace(), C4("XYZ "));
  EXPECT_EQ(ColorProfile::GetBuiltInCMYK().GetColorSpace(), C4("CMYK"));
  copy = copy; // self-assignment keeps the profile
  EXPECT_TRUE(copy == srgb);

  // 300 bytes is longer than the 128-byte ICC header, but with 1 in each byte the header's 'acsp'
  // signature is missing. The constructor has to throw rather than hold such data.
  ICCProfile junk;
  junk.block.reset(new Tarvo::CMemoryBlock(300));
  std::memset(junk.block->Data(), 1, 300);
  EXPECT_THROW(ColorProfile bad(junk), YCXException);

  // The message carries the code as a signed decimal number, and two spaces stand before "Error
  // code"; the comparison is exact.
  YCXException e(-50);
  Tarvo::CString text;
  e.GetError(text);
  EXPECT_EQ(text.UTF8String(), "A color management error has occurred.  Error code: -50");
}

// Depends on the environment's folder: press.icc is the one CMYK profile there, and it is not the
// SWOP profile the default would otherwise be.
TEST(ColorProfile, DefaultCMYKIsTheFirstInstalledWhenSWOPIsMissing) {
  ColorProfile cmyk = ColorProfile::GetDefaultCMYKProfile();
  EXPECT_EQ(cmyk.GetColorSpace(), C4("CMYK"));
  EXPECT_EQ(cmyk.GetDescription().UTF8String(), "Calibrated CMYK"); // the one in the profile folder
  // A description that matches nothing gives the built-in CMYK profile, not a null profile, so a
  // caller cannot use null to detect a missing name.
  EXPECT_TRUE(ColorProfile::GetProfileByDescription(Tarvo::CString("No Such Profile")) ==
              ColorProfile::GetBuiltInCMYK());
  boost::shared_ptr<YCXProfileList> list = YCXProfileList::Make(C4("cSIn"));
  // One file is installed, so one entry is expected. The assertion stops the test here because the
  // next line reads item 0.
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->GetItemString(0).UTF8String(), "Calibrated CMYK");
}

// Needs a process in which no application has been registered yet. The next test registers one and
// does not undo it, so this test has to stay ahead of it.
TEST(ColorState, WithoutWorkflowOrPresetTheFallbacksHold) {
  // Drops a state left by an earlier test; Instance would otherwise hand back the old object and
  // the fallbacks would not be exercised.
  ColorState::Shutdown();
  boost::shared_ptr<ColorState> state = ColorState::Instance(); // no application registered, no preset
  EXPECT_TRUE(state->IsInitialized());
  EXPECT_TRUE(state->GetWorkingRGBProfile() == ColorProfile::GetDefaultRGBProfile());
  EXPECT_TRUE(state->GetWorkingCMYKProfile() == ColorProfile::GetDefaultCMYKProfile());
  EXPECT_TRUE(state->GetWorkingGrayProfile() == ColorProfile::GetDefaultGrayProfile());
  EXPECT_TRUE(state->GetWorkingLabProfile() == ColorProfile::GetDefaultLabProfile());
  const ColorState::Options o = state->GetOptions();
  EXPECT_EQ(o.renderingIntent, 1u);
  EXPECT_EQ(o.blackPointCompensation, 1u);
  EXPECT_EQ(o.dither, 1u);
  EXPECT_EQ(o.colorManagementSystem, 0u);
  EXPECT_EQ(o.colorMatchingModule, 0u);

  // A file without 'wGry' and 'cInt': gray 2.2 and intent 0.
  const YCX_FileSpec file = WriteSettings("partial.csf", "KelvraColorSettings 1\n'wRGB' profile code ZQ98\n");
  // The new settings do not build on the old ones: entries missing from the file fall to the file
  // defaults, so the intent goes from 1 to 0 and dither from 1 to 0 although the file mentions
  // neither.
  EXPECT_TRUE(state->UpdateColorStateFromCSF(file));
  EXPECT_TRUE(state->GetWorkingRGBProfile() == ColorProfile::GetTovikRGBProfile());
  EXPECT_TRUE(state->GetWorkingGrayProfile() == ColorProfile::GetDefaultGrayProfile());
  EXPECT_EQ(state->GetOptions().renderingIntent, 0u);
  EXPECT_EQ(state->GetOptions().dither, 0u);
  // Text that is not a settings file raises an exception; it is not reported through the false
  // result, which means "nothing changed" in the update calls below.
  EXPECT_THROW(state->UpdateColorStateFromCSF(WriteSettings("bad.csf", "nonsense")), YCXException);
  ColorState::Shutdown();
}

// Follows one state object through a shared workflow record: first the program's own entry, then
// one written by a second program, and last one whose file does not exist.
TEST(ColorState, TheShippedSettingsBecomeTheWorkflowAndLaterUpdatesFollowIt) {
  ColorState::Shutdown();
  InitializeYCX(); // registers the program and its shipped settings
  ASSERT_NE(GetYCXApplication(), 0u);
  YCX_FileSpec shipped;
  ASSERT_TRUE(ColorState::LocateDefaultColorSettings(shipped));
  EXPECT_EQ(fs::path(shipped.path).filename(), "North America General Purpose.csf");

  boost::shared_ptr<ColorState> state = ColorState::Instance();
  EXPECT_TRUE(state->GetWorkingRGBProfile() == ColorProfile::GetDefaultRGBProfile());
  EXPECT_EQ(state->GetOptions().renderingIntent, 1u);
  // The path lies under the XDG_CONFIG_HOME set by the environment, so the test neither reads nor
  // changes the user's real workflow record.
  EXPECT_TRUE(fs::exists(ColourEnvironment::root + "/config/kelvra/ColorWorkflow"));

  // The program's own record: nothing new, nothing reloaded.
  ColorProfile before = state->GetWorkingRGBProfile();
  EXPECT_FALSE(state->UpdateColorState(false));
  EXPECT_TRUE(state->GetWorkingRGBProfile() == before);

  // Another program chooses other settings: the next update reads them.
  const YCX_FileSpec mine = WriteSettings("mine.csf", "KelvraColorSettings 1\n'wRGB' profile code ZQ98\n"
                                                      "'cInt' u32 3\n");
  // A second registration in the same process plays the other program. Its id is written to other
  // and makes the next workflow record differ from the program's own.
  YCX_Application other = 0;
  YCX_RegisterApplicationProc(&other, "other", 1);
  YCX_SetColorWorkflowProc(other, &mine, 0, 0);
  EXPECT_TRUE(state->UpdateColorState(false));
  EXPECT_TRUE(state->GetWorkingRGBProfile() == ColorProfile::GetTovikRGBProfile());
  EXPECT_EQ(state->GetOptions().renderingIntent, 3u);
  // A change is reported once: the update above has taken it in, so an unforced second call
  // answers false, while passing true below reloads the same settings.
  EXPECT_FALSE(state->UpdateColorState(false));
  EXPECT_TRUE(state->UpdateColorState(true));

  // A workflow file that cannot be read: the shipped settings instead.
  YCX_FileSpec gone{ColourEnvironment::root + "/gone.csf"};
  // gone.csf is never written. The update still answers true, because the working profiles change
  // from those of mine.csf back to the shipped ones.
  YCX_SetColorWorkflowProc(other, &gone, 0, 0);
  EXPECT_TRUE(state->UpdateColorState(false));
  EXPECT_TRUE(state->GetWorkingRGBProfile() == ColorProfile::GetDefaultRGBProfile());
  ColorState::Shutdown();
}

namespace {

/// The desktop's monitors become these (none: the system's again).
void UseMonitors(std::optional<std::vector<plat::MonitorInfo>> monitors) {
  plat::SetMonitorsForTesting(std::move(monitors));
  // The refresh has to follow the override; in the other order the desktop would read the previous
  // monitors again.
  Tarvo::CDesktop::Get(true)->UpdateMonitors();
}

// The parameters run left, top, right, bottom, but plat::Rect takes top, left, bottom, right.
// Monitor(100, 0, 200, 100, 1) therefore fills Rect{0, 100, 100, 200}. Id 0 marks the main
// monitor.
plat::MonitorInfo Monitor(int16_t left, int16_t top, int16_t right, int16_t bottom, uint32_t id) {
  plat::MonitorInfo m;
  m.bounds = m.work = plat::Rect{top, left, bottom, right};
  m.main = id == 0;
  m.displayID = id;
  return m;
}

// Gives a test two 100 × 100 monitors side by side, meeting at x = 100, with the left one as the
// main monitor.
class MonitorFixture : public testing::Test {
protected:
  void SetUp() override {
    UseMonitors(std::vector<plat::MonitorInfo>{Monitor(0, 0, 100, 100, 0), Monitor(100, 0, 200, 100, 1)});
    // The manager is a shared instance; releasing it makes the next Instance call build its
    // transforms from the two monitors just set.
    MonitorTransformMgr::Release();
  }
  void TearDown() override {
    MonitorTransformMgr::Release();
    UseMonitors(std::nullopt);
  }
};

} // namespace

TEST_F(MonitorFixture, LookupsFollowTheMonitorListAndTheLastHit) {
  boost::shared_ptr<MonitorTransformMgr> mgr = MonitorTransformMgr::Instance();
  ASSERT_TRUE(MonitorTransformMgr::IsInstanced());
  MonitorTransformPtr first = mgr->GetMonitorTransform({10, 10, 20, 20});
  MonitorTransformPtr second = mgr->GetMonitorTransform({150, 10, 160, 20});
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  // Straddling both: the last hit wins while it is met.
  EXPECT_EQ(mgr->GetMonitorTransform({90, 10, 110, 20}), second);
  // A rectangle wholly on the left monitor moves the last hit there, so the straddling rectangle
  // that gave second above gives first on the next line.
  EXPECT_EQ(mgr->GetMonitorTransform({10, 10, 20, 20}), first);
  EXPECT_EQ(mgr->GetMonitorTransform({90, 10, 110, 20}), first);
  // Off every monitor: the main monitor's.
  EXPECT_EQ(mgr->GetMonitorTransform({500, 500, 510, 510}), first);
  // This rectangle has no width. It lies on the second monitor's left edge but meets no monitor,
  // so the second one's transform is not chosen.
  EXPECT_EQ(mgr->GetMonitorTransform({100, 0, 100, 50}), first); // empty
  ColorTransformPtr xyzFirst = mgr->GetXYZtoMonitorTransform({10, 10, 20, 20});
  ColorTransformPtr xyzSecond = mgr->GetXYZtoMonitorTransform({150, 10, 160, 20});
  EXPECT_NE(xyzFirst, xyzSecond);
  // The last RGB lookups ended on the left monitor, yet the XYZ lookup answers the right one: the
  // two kinds of lookup remember their hits separately.
  EXPECT_EQ(mgr->GetXYZtoMonitorTransform({90, 0, 110, 5}), xyzSecond); // its own last hit

  // A lookup keeps its transform alive through a rebuild.
  mgr->UpdateMonitorProfiles();
  // first is still held here, so its address cannot have been reused and a different pointer
  // proves that a new transform was built.
  EXPECT_NE(mgr->GetMonitorTransform({10, 10, 20, 20}), first);
  EXPECT_TRUE(first->fWorkingRGBTransform);
  // After this purge a lookup answers null, even for a rectangle on a monitor, so callers must
  // test the pointer before using it.
  mgr->PurgeTransforms(true);
  EXPECT_FALSE(mgr->GetMonitorTransform({10, 10, 20, 20}));
}

TEST_F(MonitorFixture, ChunkyAndPlanarPixelsLandInBytesOneToThree) {
  boost::shared_ptr<MonitorTransformMgr> mgr = MonitorTransformMgr::Instance();
  MonitorTransformPtr t = mgr->GetMonitorTransform({0, 0, 10, 10});
  PixelsPtr chunky = Pixels::Make(4, 2, false, kRGB, Pixels::kChunky, true, -1, true);
  // The bytes rise from 20 by 9; the last of the 24 is 20 + 23 × 9 = 227, so no value wraps and
  // neighbouring samples stay distinct.
  for (uint32_t i = 0; i < chunky->ByteCount(); ++i)
    chunky->Base()[i] = uint8_t(20 + i * 9);
  EXPECT_TRUE(MonitorTransform::NeedToTransformPixels(*chunky));
  std::vector<uint8_t> out(4 * 4 * 2, 0xAB);
  t->TransformThumbImage(*chunky, out.data(), {0, 0, 4, 2}, 16);
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 4; ++x) {
      // The output has four bytes per pixel and byte 0 is left as the caller set it. The 0xAB fill
      // would show a write there.
      EXPECT_EQ(out[y * 16 + x * 4], 0xAB);
      for (int k = 0; k < 3; ++k) // sRGB to an sRGB monitor
        EXPECT_NEAR(out[y * 16 + x * 4 + 1 + k], chunky->Base()[y * chunky->rowBytes + x * 3 + k], 1);
    }

  // Four planes: the first (alpha) plane is skipped.
  PixelsPtr planar = Pixels::Make(2, 1, true, kRGB, Pixels::kPlanar, true, -1, true);
  // Rows of two samples are padded to four bytes, so each group of four is one plane. Pixel 0 is
  // 1, 200, 100, 50, and the 1 must not reach the output.
  const uint8_t planes[16] = {1, 2, 0, 0, 200, 10, 0, 0, 100, 20, 0, 0, 50, 30, 0, 0};
  std::memcpy(planar->Base(), planes, 16);
  std::vector<uint8_t> two(8, 0xAB);
  t->TransformThumbImage(*planar, two.data(), {0, 0, 2, 1}, 8);
  EXPECT_EQ(two[0], 0xAB);
  EXPECT_NEAR(two[1], 200, 1);
  EXPECT_NEAR(two[2], 100, 1);
  EXPECT_NEAR(two[3], 50, 1);
  EXPECT_NEAR(two[5], 10, 1);

  // Outside the buffer: nothing converted.
  std::fill(out.begin(), out.end(), 0xAB);
  // Columns 2 to 5 are asked for but the image ends at column 3. The request is refused as a
  // whole, not clipped, so even the two existing columns stay unwritten.
  t->TransformThumbImage(*chunky, out.data(), {2, 0, 6, 2}, 16);
  EXPECT_EQ(out, std::vector<uint8_t>(32, 0xAB));
  PixelsPtr lab = Pixels::Make(2, 2, false, kLab, Pixels::kChunky, false, -1, true);
  EXPECT_FALSE(MonitorTransform::NeedToTransformPixels(*lab));
  EXPECT_TRUE(CanColorCompensate());
}

namespace {

/// A private X server for one test; DISPLAY points at it while it runs.
class Xvfb {
public:
  // When the server is not installed or does not start, running_ stays false; a test must ask
  // Running() before relying on a display.
  Xvfb() {
    if (access("/usr/bin/Xvfb", X_OK) != 0)
      return;
    int fds[2];
    if (pipe(fds) != 0)
      return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      // With -displayfd the server picks a free display and writes its number to the pipe.
      // -noreset keeps the root properties after the last client leaves; without it
      // SetRootProperty's disconnect would wipe the profile it set.
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
            "-noreset", static_cast<char*>(nullptr));
      // Reached only when exec fails. _exit skips the exit handlers and stream buffers copied from
      // the test process, which must not run a second time in the child.
      _exit(127);
    }
    // The parent has to give up its write end, or the read below would wait forever for an end of
    // file if the child died.
    close(fds[1]);
    char buffer[32] = {};
    ssize_t n = 0, got;
    // The number may arrive in pieces, so reading goes on until the newline. "99\n" gives n = 3,
    // and dropping the newline makes DISPLAY ":99".
    while (n < 31 && (got = read(fds[0], buffer + n, size_t(31 - n))) > 0) {
      n += got;
      if (buffer[n - 1] == '\n')
        break;
    }
    close(fds[0]);
    if (n > 0) {
      setenv("DISPLAY", (":" + std::string(buffer, size_t(n - 1))).c_str(), 1);
      running_ = true;
    }
  }
  ~Xvfb() {
    // pid_ is -1 when no child was started, and kill with -1 would signal every process it may
    // reach. The wait reaps the child so that no zombie remains.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    unsetenv("DISPLAY");
  }
  bool Running() const { return running_; }
  void SetRootProperty(const std::string& name, const ICCProfile& icc) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str()), nullptr);
    // Format 8 means the length counts bytes, which is what the profile's size gives.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom->atom, XCB_ATOM_CARDINAL, 8,
                        uint32_t(icc.Size()), icc.Data());
    free(atom);
    // Changing a property has no reply of its own. Waiting for the answer to this later request
    // makes sure the server has handled the change before the connection closes.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
  }

private:
  pid_t pid_ = -1;
  bool running_ = false;
};

} // namespace

// The server is declared before the manager pointer, so it is destroyed after it and the display
// outlives the transforms made from it.
TEST(MonitorTransforms, TheForceFlagLeadsMonitorsToSRGBButXYZToTheirOwnProfiles) {
  Xvfb server;
  if (!server.Running())
    GTEST_SKIP() << "no Xvfb";
  MonitorTransformMgr::Release();
  ColorProfile zq = ColorProfile::GetTovikRGBProfile();
  // The profile must be on the root window before Instance is called, since the first lookup is
  // expected to find it without an update.
  server.SetRootProperty("_ICC_PROFILE", zq.AsICCProfile());
  boost::shared_ptr<MonitorTransformMgr> mgr = MonitorTransformMgr::Instance();
  const Tarvo::CRectL where{10, 10, 20, 20};
  EXPECT_TRUE(mgr->GetMonitorTransform(where)->fMonitorProfile == zq);

  // The call just records the wish. Transforms already built keep the monitor's profile until
  // UpdateMonitorProfiles rebuilds them.
  mgr->ForceDefaultRGBProfile(true);
  EXPECT_TRUE(mgr->GetMonitorTransform(where)->fMonitorProfile == zq); // until the next update
  mgr->UpdateMonitorProfiles();
  EXPECT_TRUE(mgr->GetMonitorTransform(where)->fMonitorProfile == ColorProfile::GetDefaultRGBProfile());
  ColorTransformPtr xyz = mgr->GetXYZtoMonitorTransform(where);
  ASSERT_TRUE(xyz);
  EXPECT_EQ(xyz->DestinationSpace(), C4("RGB "));
  // The XYZ transform's answer for a saturated colour is that of the
  // monitor's own profile, not of sRGB.
  auto convert = [](YCX_Transform t) {
    uint16_t green[3] = {0x2000, 0x5000, 0x1000};
    uint8_t rgb[4] = {};
    YCX_PackingSpec in{};
    in.space = C4("XYZ ");
    in.channels = 3;
    in.bytesPerSample = 2;
    // The three samples sit side by side, two bytes apart, and both steps are 6, the size of a
    // whole pixel. With a 1 × 1 image neither step is used to move on.
    for (int k = 0; k < 3; ++k)
      in.channel[k] = {reinterpret_cast<uint8_t*>(green + k), 6, 6, 0};
    YCX_PackingSpec out;
    MakeChunkySpec(out, C4("RGB "), rgb, 4, 8, 4, 0);
    YCX_ApplyGeneralProc2(t, &in, &out, 1, 1, nullptr);
    // The result is in bytes 1 to 3, as in the monitor buffers; byte 0 is left out of the
    // comparison.
    return std::vector<uint8_t>(rgb + 1, rgb + 4);
  };
  ColorTransform toZQ(ColorProfile::GetXYZProfile(), zq, 1, true, 0, 0, false);
  ColorTransform toSRGB(ColorProfile::GetXYZProfile(), ColorProfile::GetDefaultRGBProfile(), 1, true, 0, 0, false);
  EXPECT_EQ(convert(xyz->Handle()), convert(toZQ.Handle()));
  // Shows that the sample colour tells the two profiles apart; if both gave the same bytes, the
  // equality above would prove nothing.
  EXPECT_NE(convert(toZQ.Handle()), convert(toSRGB.Handle()));
  MonitorTransformMgr::Release();
}
