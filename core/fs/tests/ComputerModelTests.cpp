//===- core/fs/tests/ComputerModelTests.cpp --------------------===//
//
// The computer node: its fixed infosets and cookies, its volume list, and
// mounts and unmounts followed through the mount monitor's events. The
// mount tests run in a child process inside a user and mount namespace of
// its own (unshare -rm), where a tmpfs can be mounted on /mnt.
//
//===----------------------------------------------------------------------===//
#include <sys/mount.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FileSystemTestSupport.h"
#include "core/fs/ComputerModel.h"
#include "core/fs/FileSystemExtension.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "framework/menus/CMenuItem.h"
#include "platform/fs/PlatFS.h"
#include "platform/fs/PlatMounts.h"
#include "platform/loop/PlatLoop.h"
#include "platform/theme/PlatIcons.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using Tarvo::CString;

// Set in the environment of the child that FollowsMountsAndUnmounts starts. Finding it there makes
// the child run the mount steps instead of starting yet another child.
constexpr const char* kInNamespace = "KELVRA_TEST_IN_MOUNT_NAMESPACE";

// Holds the model of well-known location 3 and one element registered with it. The extension is
// registered before either is made and unregistered after both references are dropped, so it is
// there for their whole life.
class ComputerModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterFileSystemExtension();
    model = boost::dynamic_pointer_cast<ComputerModel>(FileSystemModel::MakeWellKnownModel(3));
    ASSERT_TRUE(model);
    element = CacheElement::Create(FileSystemExtension::Instance(), C("kelvra:special:computer"),
                                   model);
    // Interest is switched on before the element is registered, because registering already
    // computes infosets, which FixedInfosetsAndCookies relies on.
    element->SetInterest(true);
    model->RegisterInterest(element);
  }
  void TearDown() override {
    model->Terminate();
    element.reset();
    model.reset();
    UnregisterFileSystemExtension();
  }

  // Gives 0 when there is no infoset yet, which differs from the 4 (good) and 2 (bad) that the
  // tests expect.
  int32_t ChildrenStatus() const {
    auto children = element->GetChildrenInfoset();
    return children ? children->GetStatus() : 0;
  }
  std::string ChildrenCookie() const {
    auto children = element->GetChildrenInfoset();
    return children ? S(children->GetCookie()) : std::string();
  }
  bool Listed(const std::string& uri) const {
    for (const auto& [childUri, childElement] : ListedChildren(element))
      if (S(childUri) == uri)
        return true;
    return false;
  }
  /// Waits for the monitor's next volume event and dispatches it as the
  /// main loop does; its kind and number, or 0 when none came.
  uint32_t DispatchNextVolumeEvent(int16_t& refNum) {
    // Kind 1 is a mount and kind 2 an unmount; other kinds do not end the wait.
    const plat::EventTypeSpec types[] = {{plat::fs::kEventClassVolume, 1},
                                         {plat::fs::kEventClassVolume, 2}};
    plat::EventPtr event;
    if (plat::ReceiveNextEvent(2, types, 5.0, true, event) != plat::noErr || !event)
      return 0;
    uint32_t value = 0;
    event->GetParameter(plat::kEventParamDirectObject, value);
    // The event carries the number widened to 32 bits, and the narrowing brings back negative
    // ones: -3 travels as 0xFFFFFFFD and becomes -3 again.
    refNum = static_cast<int16_t>(value);
    // The model's handler runs inside this call, so a test can check the children as soon as the
    // function returns.
    plat::SendEventToEventTarget(event.get(), plat::GetEventDispatcherTarget());
    return event->Kind();
  }

  boost::shared_ptr<ComputerModel> model;
  CacheElementRef element;
};

TEST_F(ComputerModelTest, FixedInfosetsAndCookies) {
  EXPECT_TRUE(model->Exists());
  EXPECT_TRUE(model->IsContainer());
  EXPECT_FALSE(model->PhysicalFileExists());
  EXPECT_EQ(S(model->GetParent()), "");
  EXPECT_EQ(S(model->GetPhysicalFileName()), "");
  // The computer cannot be renamed: the call answers with an empty string, and the next line shows
  // the old name still in place.
  EXPECT_EQ(S(model->SetName(C("Other"))), "");
  EXPECT_EQ(S(model->GetName()), "Computer");
  EXPECT_EQ(model->GetLocationId(), 3);

  // Registering computed Immediate, Item and ItemContent at once.
  EXPECT_EQ(element->GetImmediateDescriptors(), 0x4u);
  EXPECT_EQ(S(element->GetDisplayPath()), "Computer");
  EXPECT_EQ(S(element->GetName()), "Computer");
  EXPECT_EQ(element->GetSize(), 0u);
  EXPECT_EQ(S(element->GetFileUrl()), "");
  EXPECT_EQ(element->GetItemFlags(), 0x40000u);
  EXPECT_EQ(element->GetCapabilities(), 0u);
  EXPECT_EQ(S(element->GetImmediateCookie()), "ComputerModelCookie");
  ASSERT_TRUE(element->GetItemContentInfoset());
  EXPECT_EQ(element->GetItemContentInfoset()->GetStatus(), 4);

  // Icon, badges and link target are not among the infosets computed by registering, so they are
  // requested here by kind number before their status is read.
  for (int32_t kind : {4, 5, 11}) {
    model->RefreshInfoset(element, kind, CString(), CString(), 2, 4, 0, 0);
  }
  EXPECT_EQ(element->GetIconInfoset()->GetStatus(), 4);
  ASSERT_TRUE(element->GetIconInfoset()->GetIcon());
  // Compares the icon by theme name, since the reference is a mere handle whose number says
  // nothing about the picture.
  EXPECT_EQ(plat::IconRefThemeNames(static_cast<plat::IconRef>(
                element->GetIconInfoset()->GetIcon()->IconRef())),
            std::vector<std::string>{"computer"});
  EXPECT_EQ(element->GetBadgesInfoset()->GetStatus(), 4);
  EXPECT_EQ(element->GetLinkTargetInfoset()->GetStatus(), 4);
  EXPECT_EQ(S(element->GetLinkTargetPath()), "");

  // Kind 6 is the children. Their cookie is kept in the model's own record and differs from the
  // fixed one, so the same fixed cookie that is current for kind 1 is stale for kind 6 below.
  const CString childrenCookie = model->GetKindRecord(6).cookie;
  EXPECT_NE(S(childrenCookie), "ComputerModelCookie");
  // Kind 0 gives 0 here; for kinds 1 and 6 a matching cookie gives 4 and a different one 2.
  EXPECT_EQ(model->GetCacheStatus(0, CString(), CString(), C("x"), 4), 0);
  EXPECT_EQ(model->GetCacheStatus(1, CString(), CString(), C("ComputerModelCookie"), 4), 4);
  EXPECT_EQ(model->GetCacheStatus(1, CString(), CString(), C("1234"), 4), 2);
  EXPECT_EQ(model->GetCacheStatus(6, CString(), CString(), childrenCookie, 4), 4);
  EXPECT_EQ(model->GetCacheStatus(6, CString(), CString(), C("ComputerModelCookie"), 4), 2);
}

TEST_F(ComputerModelTest, ListsTheMountedVolumes) {
  // Read before the model lists, as the expected result: the model must show the same number of
  // volumes and begin with the same one. A mount made between the two readings would upset the
  // comparison.
  const std::vector<int16_t> refNums = plat::fs::ListVolumeRefNums();
  ASSERT_FALSE(refNums.empty());
  model->ComputeChildrenInfoset(element, 2);
  EXPECT_EQ(ChildrenStatus(), 4);
  EXPECT_EQ(ChildrenCookie(), S(model->GetKindRecord(6).cookie));
  // This is a copy, so it still names the first volume's old model after the later listing has put
  // a new one in the model's own list.
  const auto volumes = model->GetVolumes();
  ASSERT_EQ(volumes.size(), refNums.size());
  EXPECT_EQ(volumes[0].refNum, refNums[0]);
  EXPECT_EQ(S(volumes[0].model->GetFullPath()), "/");
  EXPECT_TRUE(Listed("kelvra:fs:file:///"));
  EXPECT_EQ(ListedChildren(element).size(), volumes.size());
  // A volume's parent is the computer.
  EXPECT_EQ(S(volumes[0].model->GetParent()), "kelvra:special:computer");
  // Listing the children is what leaves the handler installed; the mount test also lists first,
  // before it expects events.
  EXPECT_TRUE(model->HasVolumeEventHandler());

  // A terminated volume model is made again for the next listing.
  volumes[0].model->Terminate();
  model->ComputeChildrenInfoset(element, 2);
  EXPECT_NE(model->GetVolumes()[0].model, volumes[0].model);

  // Verifying turns good children bad, and only them.
  model->VerifyExternalChanges();
  EXPECT_EQ(ChildrenStatus(), 2);
  EXPECT_EQ(ChildrenCookie(), "verify-external-changes");
}

TEST_F(ComputerModelTest, EventsThatCannotBeReadChangeNothing) {
  model->ComputeChildrenInfoset(element, 2);
  const std::size_t before = model->GetVolumes().size();
  plat::EventPtr event;
  // The event is made without a direct object, so the handler finds no volume number in it. It
  // must still answer noErr and leave the list alone.
  ASSERT_EQ(plat::CreateEvent(plat::fs::kEventClassVolume, 1, 0, event), plat::noErr);
  EXPECT_EQ(model->HandleVolumeEvent(event.get()), plat::noErr); // no number
  // 0x7FF0 is 32752, which fits a positive int16_t, so the number arrives unchanged and fails only
  // because no volume has it.
  event->SetParameter(plat::kEventParamDirectObject, uint32_t(0x7FF0));
  EXPECT_EQ(model->HandleVolumeEvent(event.get()), plat::noErr); // no such volume
  // A mount event for a volume already listed.
  event->SetParameter(plat::kEventParamDirectObject,
                      static_cast<uint32_t>(static_cast<int32_t>(model->GetVolumes()[0].refNum)));
  EXPECT_EQ(model->HandleVolumeEvent(event.get()), plat::noErr);
  // The count shows that the repeated mount added no second entry, and the good status below shows
  // that it did not ask for a new listing either.
  EXPECT_EQ(model->GetVolumes().size(), before);
  EXPECT_EQ(ChildrenStatus(), 4);
}

// Volume events on the main thread while workers list and verify the
// children: the volume mutex is taken before the element's everywhere.
TEST_F(ComputerModelTest, VolumeEventsWhileWorkersList) {
  // Passes when nothing deadlocks and the list ends up right. The first listing gives the events a
  // volume to remove and add while the workers run.
  model->ComputeChildrenInfoset(element, 2);
  const auto volumes = model->GetVolumes();
  ASSERT_FALSE(volumes.empty());
  const int16_t refNum = volumes.back().refNum;
  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;
  for (int i = 0; i < 3; ++i)
    workers.emplace_back([&, i] {
      while (!stop.load()) {
        model->ComputeChildrenInfoset(element, 2);
        // The workers share the listing but differ in what they mix in: worker 0 verifies, worker
        // 1 registers structural interest, and worker 2 just lists and reads the volumes.
        if (i == 0)
          model->VerifyExternalChanges();
        else if (i == 1)
          model->RegisterStructuralInterest(element);
        model->GetVolumes();
      }
    });
  // Even rounds send an unmount and odd rounds a mount. The last round is 399, a mount, so the
  // volume must be present at the end.
  for (int round = 0; round < 400; ++round) {
    plat::EventPtr event;
    ASSERT_EQ(plat::CreateEvent(plat::fs::kEventClassVolume, round % 2 == 0 ? 2 : 1, 0, event),
              plat::noErr);
    event->SetParameter(plat::kEventParamDirectObject,
                        static_cast<uint32_t>(static_cast<int32_t>(refNum)));
    plat::SendEventToEventTarget(event.get(), plat::GetApplicationEventTarget());
  }
  // Must come before the joins, because the workers loop until they see the flag.
  stop.store(true);
  for (std::thread& worker : workers)
    worker.join();
  // The lock is held across FindVolume, as in the mount test, so that the entry cannot change
  // while it is looked at.
  Tarvo::CMutexLocker hold(model->GetVolumeMutex());
  EXPECT_TRUE(model->FindVolume(refNum));
}

// The mounts, in a namespace of their own.
TEST_F(ComputerModelTest, FollowsMountsAndUnmounts) {
  if (std::getenv(kInNamespace) == nullptr) {
    // A trial run with a command that does nothing tells a system without user namespaces, where
    // the test is skipped, from a real failure of the child.
    if (std::system("unshare -rm true > /dev/null 2>&1") != 0)
      GTEST_SKIP() << "user namespaces are not available here (unshare -rm failed): the mount "
                      "test cannot mount a tmpfs";
    // The link gives the running binary's full path, whatever the working directory or the name it
    // was started by.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The shell puts the variable into the child's environment, and the filter limits the child to
    // this one test. Its exit code comes back through unshare, so 0 means that the steps below
    // passed there.
    const std::string command = std::string(kInNamespace) + "=1 unshare -rm '" + self +
                                "' --gtest_filter=ComputerModelTest.FollowsMountsAndUnmounts";
    EXPECT_EQ(std::system((command + " > /dev/null 2>&1").c_str()), 0) << command;
    return;
  }
  // Makes the whole mount tree private, so that the mounts below do not spread to another
  // namespace.
  ASSERT_EQ(::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
  model->ComputeChildrenInfoset(element, 2);
  ASSERT_EQ(ChildrenStatus(), 4);
  const std::size_t before = model->GetVolumes().size();
  // The monitor must run before the first mount, or no event would report it.
  ASSERT_TRUE(plat::fs::IsMountMonitorRunning());

  ASSERT_EQ(::mount("tmpfs", "/mnt", "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
  int16_t refNum = 0;
  ASSERT_EQ(DispatchNextVolumeEvent(refNum), plat::fs::kEventVolumeMounted);
  // Handling the event adds the volume to the model's list at once, as FindVolume shows below, but
  // the children merely turn bad. They list the new volume after the next computation.
  EXPECT_EQ(ChildrenStatus(), 2);
  EXPECT_EQ(ChildrenCookie(), "Outofdate");
  {
    // The inner block lets go of the mutex before the children are listed again.
    Tarvo::CMutexLocker hold(model->GetVolumeMutex());
    ASSERT_TRUE(model->FindVolume(refNum));
    EXPECT_EQ(S(model->FindVolume(refNum)->model->GetFullPath()), "/mnt");
  }
  model->ComputeChildrenInfoset(element, 2);
  EXPECT_EQ(ChildrenStatus(), 4);
  EXPECT_TRUE(Listed("kelvra:fs:file:///mnt"));
  EXPECT_EQ(model->GetVolumes().size(), before + 1);

  // The same event again changes nothing.
  plat::EventPtr again;
  ASSERT_EQ(plat::CreateEvent(plat::fs::kEventClassVolume, 1, 0, again), plat::noErr);
  again->SetParameter(plat::kEventParamDirectObject,
                      static_cast<uint32_t>(static_cast<int32_t>(refNum)));
  plat::SendEventToEventTarget(again.get(), plat::GetApplicationEventTarget());
  EXPECT_EQ(ChildrenStatus(), 4);
  EXPECT_EQ(model->GetVolumes().size(), before + 1);

  // An "automount/" volume is never listed.
  ASSERT_EQ(::mkdir("/mnt/automount:disk", 0755), 0);
  ASSERT_EQ(::mount("tmpfs", "/mnt/automount:disk", "tmpfs", 0, "size=1m"), 0);
  int16_t automount = 0;
  ASSERT_EQ(DispatchNextVolumeEvent(automount), plat::fs::kEventVolumeMounted);
  // Ignoring the volume includes not marking the children: they stay good after its mount and
  // again after its unmount.
  EXPECT_EQ(ChildrenStatus(), 4);
  model->ComputeChildrenInfoset(element, 2);
  EXPECT_EQ(model->GetVolumes().size(), before + 1);
  // A detaching unmount succeeds even if something still has the file system open. The inner mount
  // goes first, since it lies on top of /mnt.
  ASSERT_EQ(::umount2("/mnt/automount:disk", MNT_DETACH), 0);
  ASSERT_EQ(DispatchNextVolumeEvent(automount), plat::fs::kEventVolumeUnmounted);
  EXPECT_EQ(ChildrenStatus(), 4);

  ASSERT_EQ(::umount2("/mnt", MNT_DETACH), 0);
  int16_t gone = 0;
  ASSERT_EQ(DispatchNextVolumeEvent(gone), plat::fs::kEventVolumeUnmounted);
  // The unmount event carries the number that the mount event gave, which is how the model finds
  // the entry to drop.
  EXPECT_EQ(gone, refNum);
  EXPECT_EQ(ChildrenStatus(), 2);
  EXPECT_EQ(ChildrenCookie(), "Outofdate");
  model->ComputeChildrenInfoset(element, 2);
  EXPECT_EQ(model->GetVolumes().size(), before);
  // Ends the process-wide monitor, which would otherwise outlive the model of this test.
  plat::fs::StopMountMonitor();
}

} // namespace
} // namespace KelvraCore
