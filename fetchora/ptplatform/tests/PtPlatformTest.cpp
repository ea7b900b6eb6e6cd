//===- fetchora/ptplatform/tests/PtPlatformTest.cpp -----------------------===//
//
// Platform start and stop, the signal thread, system-log events and bundles.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/public/includes/PtPlatform.h"
#include "TestUtil.h"
#include "fetchora/ptplatform/public/includes/PtBundle.h"
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/ptplatform/public/includes/PtIoDevice.h"
#include "fetchora/ptplatform/public/includes/PtSignal.h"
#include "fetchora/ptplatform/public/includes/PtSysLog.h"
#include "fetchora/ptplatform/public/includes/PtUcs.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reports on the calling thread only. With a null set, pthread_sigmask ignores its first argument
// and just returns the current mask, so nothing is changed here.
bool blocked(int signal) {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

} // namespace

TEST(PtPlatform, Defaults) {
  PtConfig config;
  EXPECT_EQ(ToUtf8(config.sysLogTag), "Tovik");
  EXPECT_EQ(ToUtf8(config.platformMsgFile), "PtPlatformMsg.dll");
  EXPECT_EQ(config.fileCompletionThreads, 2);
  EXPECT_EQ(config.socketCompletionThreads, 2);
  EXPECT_EQ(config.socketAcceptRequests, 1);
  // The one switch among those checked here that starts switched on; the others have to be asked
  // for.
  EXPECT_TRUE(config.useDebugAbort);
  EXPECT_FALSE(config.useAsyncFileIo || config.useEventLogging || config.useAsyncNetworkIo ||
               config.isDetachedProcess || config.useTerminationHandler);
  EXPECT_EQ(PtOSType(), 4);
  EXPECT_EQ(PtProcessorCount(), 1);
}

TEST(PtPlatform, StartsAreCountedAndTheIoPoolIsAddedOnce) {
  PtConfig plain;
  PtPlatformInit(plain);
  EXPECT_NE(AppGlobalEx_, nullptr);
  EXPECT_TRUE(PtThread::IsThreadPrimary());
  EXPECT_EQ(PtIoFileThreadCount(), 0);

  PtConfig async;
  async.useAsyncFileIo = true;
  async.fileCompletionThreads = 5; // the first start's count is the one used
  // Adds the pool that the first start left out. Its size comes from plain, where the default is
  // 2, and not from the 5 set above.
  PtPlatformInit(async);
  EXPECT_EQ(PtIoFileThreadCount(), 2);
  EXPECT_TRUE(UseAsyncFileIo);
  PtPlatformInit(async);
  EXPECT_EQ(PtIoFileThreadCount(), 2);

  // Three starts need three stops: after two of them everything still runs, and the third one
  // takes it down.
  PtPlatformUninit();
  PtPlatformUninit();
  EXPECT_NE(AppGlobalEx_, nullptr) << "stopped while a start was outstanding";
  EXPECT_EQ(PtIoFileThreadCount(), 2);
  PtPlatformUninit();
  EXPECT_EQ(AppGlobalEx_, nullptr);
  EXPECT_EQ(PtIoFileThreadCount(), 0);
  EXPECT_FALSE(PtThread::IsThreadPrimary());
  EXPECT_FALSE(blocked(SIGHUP));
  EXPECT_FALSE(blocked(SIGUSR1));
  // SIGPIPE stays blocked in this thread after the last stop, unlike the signals that were blocked
  // for the signal thread.
  EXPECT_TRUE(blocked(SIGPIPE));
}

TEST(PtPlatform, SignalThreadIgnoresHangUpAndEndsWithOne) {
  // Set by hand, because this test calls PtSignalInit without passing a PtConfig. While it is off,
  // SIGTERM is left unblocked.
  UseTerminationHandler = false;
  PtSignalInit();
  // The block has to be in place before the signals are sent. The default action of SIGHUP and
  // SIGUSR1 ends the process, whereas a blocked signal stays pending until the signal thread takes
  // it.
  EXPECT_TRUE(blocked(SIGHUP));
  EXPECT_FALSE(blocked(SIGTERM));
  // Taken by the signal thread, so the process lives on.
  ::kill(::getpid(), SIGHUP);
  ::kill(::getpid(), SIGUSR1);
  // The first call ends the signal thread and returns its result, 1. With no such thread left, the
  // next call gives -1.
  EXPECT_EQ(PtSignalUninit(), 1);
  EXPECT_FALSE(blocked(SIGHUP));
  EXPECT_EQ(PtSignalUninit(), -1);
}

TEST(PtPlatformDeathTest, TerminationSignals) {
  // In this style the child runs the test program anew instead of going on from a bare fork, which
  // matters in a process that may have started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Not waited for by default: SIGTERM keeps its default action.
  EXPECT_EXIT(
      {
        PtPlatformInit(PtConfig());
        ::kill(::getpid(), SIGTERM);
        for (;;)
          ::pause();
      },
      ::testing::KilledBySignal(SIGTERM), "");
  // With the handler switched on, the same signal leads to an orderly exit with code 0. The
  // endless pause keeps the child alive until then, so no other way out can pass for success.
  EXPECT_EXIT(
      {
        PtConfig config;
        config.useTerminationHandler = true;
        PtPlatformInit(config);
        ::kill(::getpid(), SIGTERM);
        for (;;)
          ::pause();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(PtSysLog, EventsGoToStandardErrorByDefault) {
  int level = 0;
  EXPECT_STREQ(LookupMessage(static_cast<int>(PtEventIoNotifyException), &level),
               "Exception in I/O completion notification!\n %s \nIf the problem persists, contact "
               "Tovik technical support.");
  EXPECT_EQ(level, 3);
  // The level is set even when no text is found: it changes from 3 to 4 although the result is
  // null.
  EXPECT_EQ(LookupMessage(0x80000FA0, &level), nullptr); // warnings have no texts
  EXPECT_EQ(level, 4);

  StderrCapture capture;
  // The arguments fill the placeholders in order, the number first and then the text. The euro
  // sign goes in as 16-bit units and has to come out as the same three UTF-8 bytes.
  PtSysLogEvent(PtEventThreadException, 77u, U16("disk \xE2\x82\xAC full").data());
  EXPECT_EQ(capture.text(), "Thread 77 has terminated with exception:\n disk \xE2\x82\xAC full \n"
                            "If the problem persists, contact Tovik technical support.\n");
}

TEST(PtSysLog, LongEventsAreCutAtWholeCharacters) {
  StderrCapture capture;
  std::string text;
  for (int i = 0; i < 2000; ++i)
    text += "\xC3\xA9"; // two bytes each
  // The text makes 4000 bytes and the message around it another 102, so the event would need 4102
  // bytes and has to be cut.
  PtSysLogEvent(PtEventIoNotifyException, U16(text).data());
  const std::string out = capture.text();
  EXPECT_LE(out.size(), 4096u);
  // The lower bound leaves room for a character dropped because it did not fit whole, but a much
  // earlier cut fails.
  EXPECT_GE(out.size(), 4094u);
  // Cut after a whole character: what remains converts back without loss.
  const std::string body = out.substr(0, out.size() - 1);
  EXPECT_EQ(ToUtf8(U16(body).data()), body);
}

// Works on a private copy of the module with fixed modes, 0644 for the file and 0755 for its
// folder, so that the results do not depend on the umask or the build folder.
class BundleTest : public ::testing::Test {
protected:
  void SetUp() override {
    module = tmp.file("plugin.so");
    std::filesystem::copy_file(PT_TEST_PLUGIN, module);
    ::chmod(module.c_str(), 0644);
    ::chmod(tmp.path().c_str(), 0755);
  }
  TempFolder tmp;
  std::string module;
};

TEST_F(BundleTest, LoadsAndFindsFunctions) {
  EXPECT_EQ(PtGetModuleHandle(U16(module).data()), nullptr) << "not loaded yet";
  PtBundle* bundle = PtLoadLibrary(U16(module).data());
  ASSERT_NE(bundle, nullptr);
  // A looked-up symbol carries no type, so the cast has to match the function's real signature.
  auto answer =
      reinterpret_cast<int (*)()>(PtGetProcAddress(bundle, U16("PtTestPluginAnswer").data()));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(PtGetProcAddress(bundle, U16("NoSuchFunction").data()), nullptr);

  // Finds a module that is already loaded and does not load one, as the null result before the
  // load shows. The handle is given back with PtReleaseModuleRef, which leaves the module loaded.
  PtBundle* again = PtGetModuleHandle(U16(module).data());
  ASSERT_NE(again, nullptr);
  EXPECT_NE(PtGetProcAddress(again, U16("PtTestPluginAnswer").data()), nullptr);
  PtReleaseModuleRef(again);
  EXPECT_EQ(answer(), 42) << "releasing a handle unloaded the module";

  // From here on answer points into an unloaded module and must not be called.
  EXPECT_TRUE(PtUnloadLibrary(bundle));
  EXPECT_EQ(PtGetModuleHandle(U16(module).data()), nullptr);
  // Null counts as nothing to unload, which is a success.
  EXPECT_TRUE(PtUnloadLibrary(nullptr));
}

TEST(PtBundle, BareNamesAreLookedForInTheApplicationFolder) {
  const std::filesystem::path plugin(PT_TEST_PLUGIN);
  ASSERT_EQ(PtApplicationFolder(),
            std::filesystem::canonical("/proc/self/exe").parent_path().string());
  if (PtApplicationFolder() != plugin.parent_path().string())
    GTEST_SKIP() << "the test module is not beside the test program";
  struct stat st;
  ASSERT_EQ(::stat(PtApplicationFolder().c_str(), &st), 0);
  // A folder that its group or others can write to is refused by the loader, so the lookup could
  // not succeed there.
  if (st.st_mode & (S_IWGRP | S_IWOTH))
    GTEST_SKIP() << "the build folder is writable by others";
  PtBundle* bundle = PtLoadLibrary(U16(plugin.filename().string()).data());
  ASSERT_NE(bundle, nullptr);
  EXPECT_NE(PtGetProcAddress(bundle, U16("PtTestPluginAnswer").data()), nullptr);
  PtUnloadLibrary(bundle);
}

TEST_F(BundleTest, RefusesModulesOthersCouldHaveChanged) {
  const std::string other = tmp.file("plugin.dylib");
  std::filesystem::copy_file(module, other);
  const std::string link = tmp.file("link.so");
  std::filesystem::create_symlink(other, link);
  // A relative path with a folder in it would depend on the current folder.
  const std::string relative = std::filesystem::relative(module).string();
  // Without a slash the path would be taken as a bare name and searched for in the application
  // folder, which is a different case.
  ASSERT_NE(relative.find('/'), std::string::npos);
  // The .dylib is a copy of a module that loads, so its name is what rules it out; the link ends
  // in .so but leads to that copy. The last two are a missing file and a folder.
  for (const std::string& path : {relative, other, link, tmp.file("missing.so"), tmp.path()})
    EXPECT_EQ(PtCreateBundle(U16(path).data()), nullptr) << path;

  ::chmod(module.c_str(), 0664);
  // Each mode is put back after its check, so that only one condition is wrong at a time.
  EXPECT_EQ(PtLoadLibrary(U16(module).data()), nullptr) << "group-writable file";
  ::chmod(module.c_str(), 0644);
  ::chmod(tmp.path().c_str(), 0777);
  EXPECT_EQ(PtLoadLibrary(U16(module).data()), nullptr) << "folder writable by others";
  ::chmod(tmp.path().c_str(), 0755);
  // Creating a bundle does not load it: lookups give null until then, and it is given back by
  // releasing the reference, not by unloading.
  PtBundle* bundle = PtCreateBundle(U16(module).data());
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(PtGetProcAddress(bundle, U16("PtTestPluginAnswer").data()), nullptr) << "not loaded";
  PtReleaseModuleRef(bundle);
}
