// The host's start and stop with test plug-ins in private folders: folder
// choice, the host's own plug-in, the cache file, the crash journal, and
// the handlers of formats that plug-ins register.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "common/ZFileSpec.h"
#include "formats/handlers/GloamFormat.h"
#include "formats/handlers/PluginAdapterLock.h"
#include "formats/pixels/VLMInitParams.h"
#include "formats/pluginhost/HostSuites.h"
#include "formats/handlers/PluginFileFormat.h"
#include "formats/pluginhost/PluginHost.h"
#include "formats/pluginhost/QZHostErrors.h"
#include "formats/pluginhost/RaveloCache.h"
#include "formats/pluginruntime/RuntimeInternal.h"
#include "framework/runtime/CAlertPresenter.h"
#include "platform/fs/PlatFS.h"

using namespace Velmira;
namespace fs = std::filesystem;

namespace {

// The parameter type takes exactly four characters and the terminator, so a code of another length
// does not compile.
constexpr uint32_t K(const char (&s)[5]) { return uint32_t(QZ_FOURCC(s[0], s[1], s[2], s[3])); }

uint32_t gModifiers = 0;
uint32_t Modifiers() { return gModifiers; }

// Gives each test a private folder tree and starts and stops the process-wide host inside it. The
// two sums carry the state of one run to the next: Stop updates them, and a test passes them back
// through Params when the next start should accept the cache.
class HostTest : public testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/kelvra-host-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    fRoot = folder;
    for (const char* sub : {"bin", "lib/kelvra/plugins", "lib/kelvra/required", "cache", "data"})
      fs::create_directories(fRoot + "/" + sub);
    // Sends per-user data lookups into the private tree, so what is installed for the person
    // running the tests has no influence.
    setenv("XDG_DATA_HOME", (fRoot + "/data").c_str(), 1);
    gModifiers = 0;
    // The probe stands in for the real keyboard, so a key held during the run cannot change which
    // folders are loaded.
    SetQZModifierProbe(Modifiers);
    Params(0, 0);
  }
  void TearDown() override {
    // The host stops before the tree goes, because its shutdown can still write the cache there.
    Stop();
    fs::remove_all(fRoot);
  }

  // Sets what the next StartupQZ reads. The sums are those of an earlier shutdown; 0 and 0 stand
  // for a first run with no cache to accept.
  void Params(int32_t createSum, int32_t modSum, bool useCache = true) {
    VLMInitParams p;
    p.applicationFolder = VLMCopyString((fRoot + "/bin").c_str());
    p.applicationFolder2 = VLMCopyString((fRoot + "/bin").c_str());
    p.usePluginCache = useCache;
    p.cacheFile = VLMCopyString(CachePath().c_str());
    p.processName = VLMCopyString("host-tests");
    p.createSum = createSum;
    p.modSum = modSum;
    VLMTakeInitParams(p);
  }
  std::string CachePath() const { return fRoot + "/cache/Tovik Kelvra Plug-in Cache"; }
  std::string Plugins() const { return fRoot + "/lib/kelvra/plugins"; }
  std::string Required() const { return fRoot + "/lib/kelvra/required"; }

  std::string AddPlugin(const std::string& file, const std::string& folder,
                        const std::string& as = "") {
    const std::string to = folder + "/" + (as.empty() ? file : as);
    fs::copy_file(std::string(QZ_TEST_PLUGIN_DIR) + "/" + file, to,
                  fs::copy_options::overwrite_existing);
    // copy_file carries over the mode of the build folder's file; setting it here makes the copy's
    // mode independent of that.
    chmod(to.c_str(), 0755);
    return to;
  }
  // Null means that the host does not list the plug-in. The suite's error code is ignored because
  // the pointer starts as null and stays so when the name is not found.
  static QZPlugin* Named(const char* name) {
    QZPlugin* plugin = nullptr;
    qz::kPluginsSuite.GetNamedPlugin(name, &plugin);
    return plugin;
  }
  /// Starts and stops the host, keeping the sums as the core does.
  void Cycle() {
    StartupQZ();
    Stop();
  }
  void Stop() {
    // The check lets a test stop the host itself and TearDown call this again. ShutdownQZ takes
    // the sums by reference and leaves the new ones in the fixture.
    if (IsQZStarted())
      ShutdownQZ(fCreateSum, fModSum);
  }
  /// Runs fn in a child process; its status.
  template <class Fn> int InChild(Fn fn) {
    // The child works on a copy of the memory, so its host state and sums are lost to the parent;
    // the results that come back are the exit status and the files it left.
    const pid_t pid = fork();
    if (pid == 0) {
      fn();
      // _exit skips static destructors and the test framework's own exit work, which belong to the
      // parent. A callback that wants another status calls _exit itself.
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  std::string fRoot;
  int fCreateSum = 0, fModSum = 0;
};

} // namespace

TEST_F(HostTest, OptionAndShiftLoadOnlyTheRequiredFolder) {
  AddPlugin("qz-host-format.so", Required());
  AddPlugin("qz-failer.so", Plugins());
  struct Case {
    uint32_t modifiers;
    // Both 0x800 and 0x200 must be set and 0x100 clear to leave out the plug-ins folder: 0xA00
    // does so, while 0xB00 and 0x800 alone load it as usual.
    bool local;
  } cases[] = {{0x800 | 0x200, false}, {0x800 | 0x200 | 0x100, true}, {0, true}, {0x800, true}};
  for (const Case& c : cases) {
    gModifiers = c.modifiers;
    // Failer's start fails, which puts it on the skip list. Without this removal the next pass
    // would miss it for that reason and not because of the modifiers. Removing a list that does
    // not exist yet is no error.
    fs::remove(fRoot + "/cache/Tovik Kelvra Plug-in Cache Skip List");
    StartupQZ();
    EXPECT_NE(Named("Host Format"), nullptr) << c.modifiers;
    EXPECT_EQ(Named("Failer") != nullptr, c.local) << c.modifiers;
    Stop();
  }
}

TEST_F(HostTest, TildeFilesAreIgnoredAndNoFolderStartsNothing) {
  AddPlugin("qz-host-format.so", Plugins(), "~x.so");
  StartupQZ();
  ASSERT_TRUE(IsQZStarted());
  EXPECT_EQ(Named("Host Format"), nullptr);
  Stop();

  // An empty folder still lets the host start, as above; with both folders gone it stays stopped.
  fs::remove_all(Plugins());
  fs::remove_all(Required());
  StartupQZ();
  EXPECT_FALSE(IsQZStarted());
  // ShutdownQZ is called directly because Stop would return early here. The arbitrary 5 and 6 show
  // that a shutdown without a start leaves the caller's sums alone.
  int a = 5, b = 6;
  ShutdownQZ(a, b);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 6);
}

// Calls the entry point of the host's own plug-in directly, without starting the host.
TEST_F(HostTest, HostAnswersItsIdentityProperty) {
  QZPropertiesMessage m = {};
  m.vendorID = K("TOVK");
  m.propertyKey = K("expt");
  // A nonzero start value, so that the 0 expected below must have been written by the call.
  m.cacheable = 7;
  ASSERT_EQ(AppPluginMain("QZ Properties", "Acquire", &m), 0);
  ASSERT_NE(m.property, nullptr);
  const auto* words = reinterpret_cast<const uint32_t*>(m.property);
  EXPECT_EQ(words[0], K("TOVK"));
  EXPECT_EQ(words[1], K("expt"));
  EXPECT_EQ(words[3], 28u); // data length: 44 bytes in all
  EXPECT_EQ(words[4], 1u);
  EXPECT_EQ(words[5], 20u);
  // The text starts at byte 24. Its 12 characters and terminator take 13 bytes, padded to 16, so
  // the next word has index 10. Words 4 to 10 are the 28 data bytes, after a header of 16.
  EXPECT_STREQ(reinterpret_cast<const char*>(words + 6), "Tovik Kelvra");
  EXPECT_EQ(words[10], 1u);
  EXPECT_EQ(m.cacheable, 0);
  EXPECT_EQ(AppPluginMain("QZ Properties", "Release", &m), 0);
  EXPECT_EQ(m.property, nullptr);

  // A key the host does not have is answered with success and a null property, not with an error
  // code.
  QZPropertiesMessage other = {};
  other.vendorID = K("TOVK");
  other.propertyKey = K("pinm");
  EXPECT_EQ(AppPluginMain("QZ Properties", "Acquire", &other), 0);
  EXPECT_EQ(other.property, nullptr);
}

TEST_F(HostTest, TheBuiltInRawConverterMakesItsFormatAtEveryStart) {
  AddPlugin("qz-host-format.so", Plugins());
  // The first pass scans; the second gets the sums of the first shutdown, so the converter must
  // also appear when the start uses the cache.
  for (bool fromCache : {false, true}) {
    if (fromCache)
      Params(fCreateSum, fModSum);
    StartupQZ();
    // The pointer is good for one run and must be fetched again after each start.
    GloamFormat* raw = GloamFormat::Instance();
    ASSERT_NE(raw, nullptr) << fromCache;
    EXPECT_EQ(raw->GetName(), Tarvo::CString("Gloam"));
    EXPECT_EQ(raw->Plugin(), Named("Gloam"));
    EXPECT_TRUE(raw->HasMinimumRequiredVersion());
    EXPECT_TRUE(raw->AcceptExtension(Tarvo::CString("cr2")));
    // A message through the host's message info leaves nothing behind;
    // the converter's alert that it has no preferences is kept here.
    Tarvo::CRecordingPresenter alerts;
    {
      Tarvo::CScopedPresenter scope(alerts);
      EXPECT_TRUE(raw->DisplayPreferences());
    }
    EXPECT_EQ(MessageInfoEntryCount(), 0u);
    Stop();
    // The format goes with the runtime.
    EXPECT_EQ(GloamFormat::Instance(), nullptr);
  }
}

// Runs the host four times: scan and write, restore with an extra read-me, scan after a touch, and
// restore again. RaveloCache::fCreateDateCheck tells the two kinds apart: nonzero after a restore,
// 0 when the cache was not used.
TEST_F(HostTest, CacheIsRestoredUntilAPluginChanges) {
  const std::string plugin = AddPlugin("qz-host-format.so", Plugins());
  Cycle(); // scans and writes the cache
  ASSERT_TRUE(fs::exists(CachePath()));
  ASSERT_NE(fCreateSum, 0);

  // A new read-me keeps the cache valid.
  const std::string readMe = Plugins() + "/Read Me.txt";
  std::ofstream(readMe) << "read me";
  plat::fs::Ref ref;
  ASSERT_EQ(plat::fs::MakeRef(readMe.c_str(), ref, nullptr), 0);
  plat::fs::CatalogInfo info;
  // The type and creator codes are eight bytes together, copied without the literal's terminator.
  std::memcpy(info.finderInfo, "TEXTttxt", 8);
  ASSERT_EQ(plat::fs::SetCatalogInfo(ref, plat::fs::kCatInfoFinderInfo, info), 0);
  Params(fCreateSum, fModSum);
  // Taken before the start, so that a rewrite during either the start or the shutdown would show.
  const auto written = fs::last_write_time(CachePath());
  StartupQZ();
  EXPECT_NE(RaveloCache::fCreateDateCheck, 0); // valid and restored
  EXPECT_NE(Named("Host Format"), nullptr);
  const int keptCreate = fCreateSum;
  Stop();
  EXPECT_EQ(fCreateSum, keptCreate);
  EXPECT_EQ(fs::last_write_time(CachePath()), written); // not rewritten

  // Touching the plug-in invalidates it; the next shut-down rewrites it.
  struct timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) + 1000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, plugin.c_str(), times, 0), 0);
  Params(fCreateSum, fModSum);
  StartupQZ();
  EXPECT_EQ(RaveloCache::fCreateDateCheck, 0);
  EXPECT_NE(Named("Host Format"), nullptr);
  const int oldMod = fModSum;
  Stop();
  EXPECT_NE(fModSum, oldMod);

  // These are the sums of the shutdown that rewrote the cache; with the older ones the start would
  // scan again.
  Params(fCreateSum, fModSum);
  StartupQZ();
  EXPECT_NE(RaveloCache::fCreateDateCheck, 0);
  Stop();
}

TEST_F(HostTest, TooLargeListsMakeTheNextStartScan) {
  AddPlugin("qz-host-format.so", Plugins());
  StartupQZ();
  QZPlugin* plugin = Named("Host Format");
  ASSERT_NE(plugin, nullptr);
  // Four header words and 41000 / 4 = 10250 data words make 10254 words, or 41016 bytes. Word 3
  // holds the data length without the header.
  std::vector<uint32_t> big(4 + 41000 / 4, 0);
  big[3] = 41000;
  ASSERT_EQ(qz::AddProperty(plugin->chain, K("HWKN"), K("huge"), 0,
                            reinterpret_cast<PIProperty*>(big.data()), nullptr, 0, nullptr),
            0);
  Stop();
  // A nonzero sum shows that the shutdown did record a cache, so the scan below comes from the
  // failed restore and not from missing sums.
  ASSERT_NE(fCreateSum, 0);
  Params(fCreateSum, fModSum);
  StartupQZ();
  EXPECT_EQ(RaveloCache::fCreateDateCheck,
            0);                             // the restore failed: cleared so the cache is rewritten
  EXPECT_NE(Named("Host Format"), nullptr); // found by the scan
  Stop();
}

TEST_F(HostTest, AnInterruptedWriteLeavesTheOldCacheWhole) {
  const std::string path = CachePath();
  ASSERT_TRUE(ReplaceFileAtomically(path, "old cache"));
  // The lowered hard limit cannot be raised again by an ordinary process, so the write is tried in
  // a child.
  const int status = InChild([&] {
    // With the signal ignored, writing past the limit fails with an error; by default it would
    // kill the process before the function could clean up.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit = {16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    // The status is inverted: 0 means that the replacement reported failure, as it must when 4096
    // bytes meet a limit of 16.
    _exit(ReplaceFileAtomically(path, std::string(4096, 'n')) ? 1 : 0);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "old cache");
  // Counts temporary files, whose names begin with the prefix; a failed replacement must remove
  // its own.
  int left = 0;
  for (auto& e : fs::directory_iterator(fRoot + "/cache"))
    left += e.path().filename().string().rfind(".kelvra-tmp", 0) == 0;
  EXPECT_EQ(left, 0);
}

TEST_F(HostTest, APluginThatCrashesWhileStartingIsSkippedUntilItChanges) {
  const std::string killer = AddPlugin("qz-killer.so", Plugins());
  AddPlugin("qz-host-format.so", Plugins());
  // Exit codes tell the outcomes apart: 3 when the good plug-in is missing, 4 when the killer was
  // loaded, 0 when it was skipped. The killer ends its whole process, so each start needs a child.
  auto start = [&] {
    StartupQZ();
    if (!Named("Host Format"))
      _exit(3);
    _exit(Named("Killer") ? 4 : 0);
  };
  int status = InChild(start);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  // The journal outlives the killed process; that is how the next start learns which plug-in was
  // being started.
  EXPECT_TRUE(fs::exists(CachePath() + " Journal"));

  // This start turns the leftover journal into a skip-list entry and removes the journal.
  status = InChild(start); // skipped
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(CachePath() + " Journal"));
  ASSERT_TRUE(fs::exists(CachePath() + " Skip List"));
  const auto list = PluginJournal::Parse([&] {
    std::ifstream in(CachePath() + " Skip List");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(fs::path(list[0].path).filename(), "qz-killer.so");

  // A skip entry holds for the file as it was. A new modification time makes the host try the
  // plug-in again, and it kills the child again.
  struct timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) + 500, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, killer.c_str(), times, 0), 0);
  status = InChild(start); // changed: tried again
  ASSERT_TRUE(WIFSIGNALED(status));
}

TEST_F(HostTest, APluginWhoseStartFailsIsSkippedNextTime) {
  AddPlugin("qz-failer.so", Plugins());
  Cycle();
  // The first run listed the plug-in although its start failed; the second must not list it at
  // all.
  StartupQZ();
  EXPECT_EQ(Named("Failer"), nullptr);
  Stop();
}

TEST(PluginImageModes, MapToColourModes) {
  // Modes 0, 9 and -1 map to themselves, and 10 to 13 and 17 have their own targets. Unknown
  // values fall back to 3, on both sides of the range: 200 and -7.
  const int32_t cases[][2] = {{0, 0},  {9, 9},  {10, 1},  {11, 3},  {12, 9},
                              {13, 4}, {17, 1}, {-1, -1}, {200, 3}, {-7, 3}};
  for (const auto& c : cases)
    EXPECT_EQ(MapPluginImageMode(c[0]), c[1]) << c[0];
}

namespace {

struct TestFormat : PluginFileFormat {
  TestFormat(QZPlugin* plugin, const char* name, long options)
      : PluginFileFormat(plugin, name, options) {}
};

TestFormat* gReentered = nullptr;
ZFileSpec* gReenterSpec = nullptr;
// -1 means that no nested read ran, 0 that it returned pixels, 1 that it came back empty.
std::atomic<int> gNestedEmpty{-1};

// Called through the test suite while an outer read is in progress, and reads the same file on the
// same thread. With gReentered null it does nothing, so the suite can stay registered in the other
// tests.
void Reenter() {
  if (!gReentered)
    return;
  ThumbnailMetaInfo meta;
  gNestedEmpty = gReentered->ReadFile(*gReenterSpec, 256, meta) ? 0 : 1;
}
const HostProc kReentrySuite[1] = {reinterpret_cast<HostProc>(Reenter)};

class FormatTest : public HostTest {
protected:
  // The plug-in must be in place before StartupQZ, which scans the folder, and the suite is added
  // once the host runs. fPlugin belongs to the host and is good until Stop.
  void SetUp() override {
    HostTest::SetUp();
    fPluginPath = AddPlugin("qz-host-format.so", Plugins());
    std::ofstream(fRoot + "/picture.tst") << "picture";
    fSpec = ZFileSpec(Tarvo::CString::FromUTF8(fRoot + "/picture.tst"));
    StartupQZ();
    fPlugin = Named("Host Format");
    ASSERT_NE(fPlugin, nullptr);
    QZSuite* ref = nullptr;
    qz::kSuitesSuite.AddSuite(nullptr, nullptr, "Test Reentry Suite", 1, 1, kReentrySuite, &ref);
  }
  void AddHWKN(const char* key) {
    const uint32_t code = uint32_t(QZ_FOURCC(key[0], key[1], key[2], key[3]));
    // A property is a header of vendor, key, identifier and data length, then the data: here 4
    // bytes holding 1.
    uint32_t data[5] = {K("HWKN"), code, 0, 4, 1};
    ASSERT_EQ(qz::AddProperty(fPlugin->chain, K("HWKN"), data[1], 0,
                              reinterpret_cast<PIProperty*>(data), nullptr, 0, nullptr),
              0);
  }
  int32_t Reads() {
    // RTLD_NOLOAD finds the image the host has loaded and does not load one itself, so the counter
    // is the live one; -1 means that it is not loaded. The dlclose below gives back the reference
    // taken here, which would otherwise keep the image in memory.
    void* handle = dlopen(fPluginPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
      return -1;
    const int32_t n = *static_cast<int32_t*>(dlsym(handle, "gHostFormatReads"));
    dlclose(handle);
    return n;
  }

  std::string fPluginPath;
  ZFileSpec fSpec;
  QZPlugin* fPlugin = nullptr;
};

} // namespace

TEST_F(FormatTest, ReadDeliversPlanarRGBThroughTheImageSuite) {
  TestFormat format(fPlugin, "Test Format", 1);
  ThumbnailMetaInfo meta;
  meta.wantMetadata = false;
  PixelsPtr pixels = format.ReadFile(fSpec, 1024, meta);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->format, Pixels::kPlanar);
  EXPECT_EQ(pixels->width, 600u);
  EXPECT_EQ(pixels->height, 400u);
  EXPECT_EQ(pixels->channels, 3u);
  EXPECT_EQ(pixels->colorSpace, 3);
  EXPECT_TRUE(pixels->colorManaged);
  EXPECT_EQ(meta.imageWidth, 600);
  EXPECT_EQ(meta.imageHeight, 400);
  EXPECT_EQ(meta.colorMode, 3); // image mode 11
  EXPECT_EQ(meta.metadataState, 1);
  const uint8_t* base = static_cast<const uint8_t*>(pixels->Base());
  EXPECT_EQ(base[0], 60);
  // Planes follow one another, so two planes of 400 rows are skipped to reach the third. With rows
  // of 600 bytes that would be offset 480000.
  EXPECT_EQ(base[std::size_t(pixels->rowBytes) * 400 * 2], 180);
  EXPECT_EQ(MessageInfoEntryCount(), 0u);
  EXPECT_FALSE(format.GetReadType().Types().empty() && format.GetWriteType().Types().size() != 0);
}

TEST_F(FormatTest, MessagesAreOneAtATime) {
  TestFormat format(fPlugin, "Test Format", 1);
  std::atomic<int> empty{0};
  // Each thread has its own meta, and the shared counter is atomic. A read that meets one from
  // another thread must wait its turn and not come back empty.
  auto read = [&] {
    ThumbnailMetaInfo meta;
    if (!format.ReadFile(fSpec, 256, meta))
      ++empty;
  };
  std::thread a(read), b(read);
  a.join();
  b.join();
  EXPECT_EQ(empty.load(), 0);

  // Arms Reenter for the next read. On the thread that already holds the lock, waiting would never
  // end, so the nested read has to be refused.
  gReentered = &format;
  gReenterSpec = &fSpec;
  gNestedEmpty = -1;
  ThumbnailMetaInfo meta;
  EXPECT_TRUE(format.ReadFile(fSpec, 256, meta));
  // Disarmed at once, so that the later reads in this test do not nest.
  gReentered = nullptr;
  EXPECT_EQ(gNestedEmpty.load(), 1); // the nested read answered empty at once

  // The raw converter's messages hold the same lock: one in progress refuses the read.
  const int32_t before = Reads();
  {
    // Holds the lock until the end of this block; the same read succeeds right after it.
    StPluginAdapterCall converterMessage;
    ASSERT_TRUE(converterMessage.Entered());
    EXPECT_FALSE(format.ReadFile(fSpec, 256, meta));
  }
  // An unchanged count shows that the refused read never reached the plug-in.
  EXPECT_EQ(Reads(), before);
  EXPECT_TRUE(format.ReadFile(fSpec, 256, meta));
}

TEST_F(FormatTest, PropertiesDecideDraftsAndPersistence) {
  {
    TestFormat format(fPlugin, "Test Format", 1);
    EXPECT_FALSE(format.CanGenerateDraftThumbnail());
    const int32_t before = Reads();
    ThumbnailMetaInfo meta;
    EXPECT_FALSE(format.ReadDraftThumbnail(fSpec, meta));
    EXPECT_EQ(Reads(), before); // no message without 'qthm'
    // Without settings of its own the format hands back the checksum it was given.
    EXPECT_EQ(format.GetSettingsChecksum(fSpec, 42), 42);
  }
  // The properties are added before the second format is made, so it sees them whether it looks at
  // construction or at each call.
  AddHWKN("qthm");
  AddHWKN("piLU");
  TestFormat drafts(fPlugin, "Test Format", 1);
  EXPECT_TRUE(drafts.CanGenerateDraftThumbnail());
  EXPECT_TRUE(drafts.IsPersistent());
  const int32_t before = Reads();
  ThumbnailMetaInfo meta;
  EXPECT_TRUE(drafts.ReadDraftThumbnail(fSpec, meta));
  EXPECT_EQ(Reads(), before + 1);
  // A persistent format keeps its plug-in loaded after a read, until UnloadIfPersistent.
  EXPECT_TRUE(drafts.IsLoaded());
  drafts.UnloadIfPersistent();
  EXPECT_FALSE(drafts.IsLoaded());
  // These names are refused persistence although the plug-in now carries the properties that made
  // the format above persistent.
  for (const char* name : {"DICOM", "Dicom", "dicom"})
    EXPECT_FALSE(TestFormat(fPlugin, name, 1).IsPersistent()) << name;
}
