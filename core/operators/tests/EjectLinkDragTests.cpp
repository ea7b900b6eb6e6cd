//===- core/operators/tests/EjectLinkDragTests.cpp ------------------------===//
//
// The eject operator against a fake ejector (nothing real is ever
// ejected), the link operator that makes nothing, and the flavours a drag
// of nodes offers, its promises and what it says was delivered.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/nodes/Callback.h"
#include "core/operators/EjectOperator.h"
#include "core/operators/EjectOperatorTesting.h"
#include "core/operators/LinkOperator.h"
#include "core/operators/NodeDrag.h"
#include "platform/dnd/PlatDnd.h"
#include "platform/dnd/PlatDndTesting.h"
#include "platform/fs/PlatEject.h"
#include "platform/fs/PlatEjectTesting.h"

namespace KelvraCore {
namespace {

using Tarvo::CString;

// State shared between the test and the operator's messages. The test hands it over as the
// callback's user data, OnMessage fills it under the mutex, and RunToEnd sleeps on the condition
// until finals has an entry.
struct Ends {
  std::mutex mutex;
  std::condition_variable ended;
  std::vector<std::pair<int32_t, int32_t>> finals; // operation, processing
  int messages = 0;
};

// Both casts are unchecked, so this callback may be installed only with an Ends as its data and
// only on an operator whose notices are OperatorMessageData. Each message is counted, but only a
// completed one is recorded, which lets a test tell progress messages from the final one.
void OnMessage(int32_t, int32_t, const NoticeRef& notice, const UserDataRef& data) {
  auto* ends = static_cast<Ends*>(data.get());
  auto message = boost::static_pointer_cast<OperatorMessageData>(notice);
  std::lock_guard<std::mutex> hold(ends->mutex);
  ++ends->messages;
  if (message->GetProcessingStatus() == kProcessingCompleted)
    ends->finals.emplace_back(message->GetOperationStatus(), message->GetProcessingStatus());
  // Wakes the waiter for progress messages too; its predicate looks at finals again and goes back
  // to sleep if none has arrived.
  ends->ended.notify_all();
}

struct FakeVolume {
  int16_t answer = 0;
  int calls = 0;
  int16_t volume = 0;
};
// The ejector hook is a lambda without captures, so it reports through this global instead of
// through the fixture.
FakeVolume gVolume;
int gPauses = 0;
double gPaused = 0;
// Runs inside each faked pause, that is, between two tries of the operator. Null means that
// nothing happens there.
std::function<void()> gDuringPause;

class EjectTest : public ::testing::Test {
protected:
  // The globals outlive a test, so each one starts by resetting them. This matters most for
  // gDuringPause, which may still hold a raw pointer to an operator of the test before.
  void SetUp() override {
    gVolume = FakeVolume();
    gPauses = 0;
    gPaused = 0;
    gDuringPause = nullptr;
    plat::fs::SetVolumeEjectorForTesting(
        [](int16_t volume, void*) -> int16_t {
          ++gVolume.calls;
          gVolume.volume = volume;
          return gVolume.answer;
        },
        nullptr);
    // The fake only counts the pause and adds up its seconds, so the retry test checks the waiting
    // time without spending it.
    SetEjectPauseForTesting([](double seconds) {
      ++gPauses;
      gPaused += seconds;
      if (gDuringPause)
        gDuringPause();
    });
  }
  void TearDown() override {
    plat::fs::SetVolumeEjectorForTesting(nullptr, nullptr);
    SetEjectPauseForTesting(nullptr);
  }
  // The operator may have finished before the lock is taken. The predicate is tested before the
  // first sleep, so that early notification is not lost. The wait has no time limit and needs the
  // operator to send a completed message.
  void RunToEnd(const boost::shared_ptr<EjectOperator>& op) {
    op->Start();
    std::unique_lock<std::mutex> hold(ends->mutex);
    ends->ended.wait(hold, [&] { return !ends->finals.empty(); });
  }
  boost::shared_ptr<Ends> ends = boost::make_shared<Ends>();
};

TEST_F(EjectTest, AVolumeThatGoesAtOnceIsAskedOnceWithoutAWait) {
  auto op = EjectOperator::Create(ZFileSpec(CString("/")), MakeCallback(&OnMessage, ends), 0, true,
                                  CString());
  EXPECT_EQ(op->GetType(), kOperatorTypeBackground);
  RunToEnd(op);
  EXPECT_EQ(gVolume.calls, 1);
  // The expected number is worked out from the same path, because a volume's reference number
  // depends on the machine.
  EXPECT_EQ(gVolume.volume, ZFileSpec(CString("/")).GetVolRefNum());
  EXPECT_EQ(gPauses, 0);
  EXPECT_EQ(ends->finals, (std::vector<std::pair<int32_t, int32_t>>{
                              {kOperationSucceeded, kProcessingCompleted}}));
  EXPECT_EQ(ends->messages, 1) << "nothing but the final message";
}

TEST_F(EjectTest, ABusyVolumeIsTriedFiveTimesAndStillEndsSucceededWhateverStopSays) {
  // Nothing changes this answer during the run, so each eject fails and the operator uses up all
  // its tries.
  gVolume.answer = -47;
  boost::shared_ptr<EjectOperator> op = EjectOperator::Create(
      ZFileSpec(CString("/")), MakeCallback(&OnMessage, ends), 0, true, CString());
  // A raw pointer is captured because a shared one, kept in the global, would hold the operator
  // alive after the test. The local op outlives RunToEnd, so the pointer stays valid during the
  // pauses.
  EjectOperator* raw = op.get();
  gDuringPause = [raw] {
    raw->Stop();
    raw->ResolveConflict(kConflictCustomText, kResolutionAbort, kScopeApplyToAllConflicts);
  };
  RunToEnd(op);
  EXPECT_EQ(gVolume.calls, 5);
  EXPECT_EQ(gPauses, 5) << "the fifth failure is followed by its wait too";
  // Five pauses add up to 2.5 seconds, an average of 0.5 each.
  EXPECT_DOUBLE_EQ(gPaused, 2.5);
  EXPECT_EQ(ends->finals, (std::vector<std::pair<int32_t, int32_t>>{
                              {kOperationSucceeded, kProcessingCompleted}}));
  EXPECT_FALSE(op->Restart());
}

TEST(EjectVolume, AVolumeThatIsNotMountedIsNoVolume) {
  // Never a real eject: the reference number of no mounted volume.
  EXPECT_EQ(plat::fs::EjectVolume(-32000), -35);
}

TEST(LinkOperatorTest, ChangesNothingSendsNothingAndNeverCompletes) {
  auto op = LinkOperator::Create();
  op->Start();
  op->Stop();
  EXPECT_FALSE(op->Resume());
  EXPECT_FALSE(op->Restart());
  // Neither Start nor Stop has moved the two statuses. Code that waits for this operator to
  // complete, as RunToEnd does for the eject one, would never wake.
  EXPECT_EQ(op->GetOperationStatus(), kOperationIncomplete);
  EXPECT_EQ(op->GetProcessingStatus(), kProcessingNotStarted);
  EXPECT_EQ(op->GetPercentageComplete(), 0);
  EXPECT_EQ(op->GetTotalNodeCount(), 0u);
  EXPECT_FALSE(op->GetCallback());
}

// Drags of nodes -------------------------------------------------------------------

/// A drag whose end the test decides.
class TestNodeDrag : public NodeDrag {
public:
  TestNodeDrag() : NodeDrag(nullptr, Tarvo::CFlags<unsigned long>(0)) {}
  // AllItemsDelivered depends on this answer, so a test can play a finished or a cancelled drag by
  // setting the field, without running DoSystemDrag.
  bool WasDropped() const override { return dropped; }
  bool dropped = true;
};

// Joins two bytes into one character, low byte first: 6B 00 65 00 gives "ke". The cast keeps only
// the low eight bits, so this suits plain ASCII text, and an odd last byte is ignored.
std::string Utf16Text(const std::vector<uint8_t>& data) {
  std::string out;
  for (std::size_t i = 0; i + 1 < data.size(); i += 2)
    out.push_back(static_cast<char>(data[i] | (data[i + 1] << 8)));
  return out;
}

class NodeDragTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A writable array, since mkdtemp replaces the X characters in place. The folder and file made
    // below are real because an unreadable file gets no flavour.
    char templ[] = "/tmp/nodedrag-XXXXXX";
    ASSERT_TRUE(::mkdtemp(templ));
    root = templ;
    std::filesystem::create_directories(root + "/Shoot");
    std::ofstream(root + "/a.jpg") << "a";
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  NodeDragItem File(const std::string& path) {
    NodeDragItem item;
    item.SetFile(ZFileSpec(CString::FromUTF8(path)));
    return item;
  }
  NodeDragItem Promise(const std::string& uri) {
    NodeDragItem item;
    item.hasPromise = true;
    item.text = CString::FromUTF8(uri);
    return item;
  }
  // Items and flavours are both numbered from 1. The count starts at 0, so an item without
  // flavours gives an empty list.
  std::vector<uint32_t> Flavours(plat::DragRef drag, uint32_t item) {
    uint16_t count = 0;
    plat::CountDragItemFlavors(drag, item, &count);
    std::vector<uint32_t> out;
    for (uint16_t i = 1; i <= count; ++i) {
      uint32_t type = 0;
      plat::GetFlavorType(drag, item, i, &type);
      out.push_back(type);
    }
    return out;
  }
  std::string root;
};

TEST_F(NodeDragTest, FilesCarryOneUrlEachAndNoPromise) {
  TestNodeDrag drag;
  drag.AddItem(File(root + "/a.jpg"));
  drag.AddItem(File(root + "/Shoot"));
  drag.AddFlavours();
  plat::DragRef ref = drag.DragReference();
  ASSERT_EQ(plat::CountDragItems(ref), 2);
  EXPECT_EQ(Flavours(ref, 1), std::vector<uint32_t>{plat::kDragFlavorTypeHFS});
  EXPECT_EQ(Flavours(ref, 2), std::vector<uint32_t>{plat::kDragFlavorTypeHFS})
      << "a folder is just its URL";
  std::vector<uint8_t> data;
  ASSERT_EQ(plat::GetFlavorData(ref, 2, plat::kDragFlavorTypeHFS, &data), 0);
  EXPECT_EQ(std::string(data.begin(), data.end()), root + "/Shoot");
  EXPECT_EQ(drag.GetPromiseCount(), 0u);
  EXPECT_EQ(drag.GetFileFlavourCount(), 2u);
  // Without promises, the drop alone settles delivery: true here, and false as soon as dropped is
  // cleared.
  EXPECT_TRUE(drag.AllItemsDelivered());
  drag.dropped = false;
  EXPECT_FALSE(drag.AllItemsDelivered()) << "no drop, nothing delivered";
}

TEST_F(NodeDragTest, ItemsGoFilesFirstAndPromisesAreMadeOnlyWhenAsked) {
  TestNodeDrag drag;
  NodeDragItem text;
  text.textOnly = true;
  text.text = CString("/some/path");
  // The items are added in the reverse of their final order. AddFlavours leaves a.jpg as item 1,
  // gone.jpg as 2, the promise as 3 and the text as 4; files keep their order among themselves.
  drag.AddItem(text);
  drag.AddItem(Promise("kelvra:collection:/Best/x"));
  drag.AddItem(File(root + "/a.jpg"));
  drag.AddItem(File(root + "/gone.jpg")); // its file cannot be read
  NodeDragItem nothing;
  drag.AddItem(nothing); // ignored
  drag.AddFlavours();
  plat::DragRef ref = drag.DragReference();
  ASSERT_EQ(drag.GetAllItems().size(), 4u);
  EXPECT_EQ(Flavours(ref, 1), std::vector<uint32_t>{plat::kDragFlavorTypeHFS});
  EXPECT_TRUE(Flavours(ref, 2).empty()) << "an unreadable file gets no flavour";
  EXPECT_EQ(Flavours(ref, 3), std::vector<uint32_t>{plat::kDragFlavorTypeNodeURI});
  EXPECT_EQ(Flavours(ref, 4), std::vector<uint32_t>{kDragFlavorTypePath});
  EXPECT_EQ(drag.GetFileFlavourCount(), 2u) << "but it counts as attempted";
  EXPECT_EQ(drag.GetPromiseCount(), 1u);

  std::vector<uint8_t> data;
  ASSERT_EQ(plat::GetFlavorData(ref, 4, kDragFlavorTypePath, &data), 0);
  EXPECT_EQ(Utf16Text(data), "/some/path") << "given at once";
  EXPECT_FALSE(drag.WasPromiseDelivered());
  EXPECT_FALSE(drag.AllItemsDelivered()) << "a receiver that took only the files";
  // Asking for a flavour that is not the promised one is refused, even for the promise's own item
  // 3, and a refusal must not mark the promise as delivered.
  EXPECT_EQ(drag.HandleDragSendData(plat::kDragFlavorTypeHFS, 3), plat::badDragFlavorErr);
  EXPECT_EQ(drag.HandleDragSendData(kDragFlavorTypePath, 3), -1852);
  EXPECT_FALSE(drag.WasPromiseDelivered());

  // Fetching this flavour is what makes the promise's data, so the two delivery answers turn from
  // false to true across this call.
  ASSERT_EQ(plat::GetFlavorData(ref, 3, plat::kDragFlavorTypeNodeURI, &data), 0);
  EXPECT_EQ(Utf16Text(data), "kelvra:collection:/Best/x");
  // The URI has 25 characters of two bytes each, so 50 bytes in all.
  EXPECT_EQ(data.size(), 2u * 25) << "no byte-order mark, no terminating NUL";
  EXPECT_TRUE(drag.WasPromiseDelivered());
  EXPECT_TRUE(drag.AllItemsDelivered());
}

TEST_F(NodeDragTest, ADropOnTheTrashIsKeptForTheUserInterface) {
  // The plain class is used because here the drop must be learned from DoSystemDrag, not from a
  // test's field.
  NodeDrag drag(nullptr, Tarvo::CFlags<unsigned long>(0));
  drag.AddItem(File(root + "/a.jpg"));
  drag.AddFlavours();
  // Stands in for the user's part of the drag: DoSystemDrag calls it, and it marks the drag as
  // dropped on the trash.
  plat::SetTrackDragForTesting([](plat::DragRef ref, void*) { plat::SetDragDroppedOnTrashForTesting(ref); },
                               nullptr);
  drag.DoSystemDrag();
  plat::SetTrackDragForTesting(nullptr, nullptr);
  EXPECT_TRUE(drag.WasDropped());
  EXPECT_TRUE(drag.WasDroppedOnTrash());
  EXPECT_TRUE(drag.AllItemsDelivered());

  NodeDrag elsewhere(nullptr, Tarvo::CFlags<unsigned long>(0));
  plat::SetTrackDragForTesting([](plat::DragRef, void*) {}, nullptr);
  elsewhere.DoSystemDrag();
  plat::SetTrackDragForTesting(nullptr, nullptr);
  EXPECT_FALSE(elsewhere.WasDroppedOnTrash());
  EXPECT_FALSE(elsewhere.AllItemsDelivered()) << "not dropped";
  EXPECT_TRUE(drag.CanMove());
  EXPECT_TRUE(drag.CanCopy());
  EXPECT_FALSE(drag.CanLink()) << "linking only when asked for";
  NodeDrag withLink(nullptr, Tarvo::CFlags<unsigned long>(Tarvo::CDrag::kDrag_CanLink));
  EXPECT_TRUE(withLink.CanLink());
}


// A promise whose node has its file at hand, saved where a receiver says.
class PromisedFileDrag : public ::testing::Test {
protected:
  void SetUp() override {
    char templ[] = "/tmp/nodedrag-save-XXXXXX";
    ASSERT_TRUE(::mkdtemp(templ));
    root = templ;
    target = root + "/Desktop";
    std::filesystem::create_directories(target);
    // The stored name differs from the promised IMG_0001.JPG, so a test can tell which of the two
    // was offered to the receiver.
    photo = root + "/cache-IMG_0001";
    std::ofstream(photo) << "the photo's bytes";
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  static NodeDragItem Promise(const std::string& file, const std::string& name = "IMG_0001.JPG") {
    NodeDragItem item;
    item.hasPromise = true;
    item.text = CString::FromUTF8("kelvra:script:camera:/DCIM/" + name);
    item.promisedFile = CString::FromUTF8(file);
    item.promisedName = CString::FromUTF8(name);
    return item;
  }
  // A file that cannot be opened reads as empty, so tests that need a file to be absent ask exists
  // instead.
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string root, target, photo;
};

TEST_F(PromisedFileDrag, TheOnlyPromiseIsSavedOnceWhereTheReceiverSaysAndCountsAsKept) {
  TestNodeDrag drag;
  drag.AddItem(Promise(photo));
  drag.AddFlavours();
  plat::DragRef ref = drag.DragReference();
  EXPECT_EQ(plat::GetDragDirectSaveName(ref), "IMG_0001.JPG") << "the name the model gave";
  EXPECT_FALSE(drag.AllItemsDelivered()) << "nobody asked yet";

  // 'F' turns down a place that is not a file on this machine. It does not use up the promise: the
  // result is only "refused", and the good request below still succeeds.
  EXPECT_EQ(plat::DragDirectSaveTo(ref, "http://example.com/IMG_0001.JPG"), 'F');
  EXPECT_EQ(plat::DragDirectSaveTo(ref, "file://elsewhere.example.com/tmp/IMG_0001.JPG"), 'F')
      << "another machine's file";
  EXPECT_EQ(plat::GetDragItemSaveResult(ref, 1), plat::kDragSaveRefused);
  EXPECT_FALSE(drag.AllItemsDelivered());

  const std::string uri = "file://" + target + "/IMG%200001.JPG";
  // A receiver may send the URI with a NUL at its end. That NUL must not become part of the file
  // name, and %20 must arrive as a space.
  EXPECT_EQ(plat::DragDirectSaveTo(ref, uri + std::string(1, '\0')), 'S');
  EXPECT_EQ(Read(target + "/IMG 0001.JPG"), "the photo's bytes");
  // Removed so that a second save would show up as a new file.
  std::filesystem::remove(target + "/IMG 0001.JPG");
  EXPECT_EQ(plat::DragDirectSaveTo(ref, uri), 'S') << "asked again: the first answer";
  EXPECT_FALSE(std::filesystem::exists(target + "/IMG 0001.JPG")) << "saved only once";
  EXPECT_EQ(plat::GetDragItemSaveResult(ref, 1), plat::kDragSaveDone);
  EXPECT_TRUE(drag.AllItemsDelivered());
}

TEST_F(PromisedFileDrag, ASaveNeverReplacesAFileAndAFailedOneLeavesThePromiseUnkept) {
  TestNodeDrag drag;
  drag.AddItem(Promise(photo));
  drag.AddFlavours();
  plat::DragRef ref = drag.DragReference();
  std::ofstream(target + "/IMG_0001.JPG") << "the user's own";
  // The link dangles: its target does not exist. A check that follows links would find the place
  // free, and writing through it would create elsewhere.jpg.
  std::filesystem::create_symlink(target + "/elsewhere.jpg", target + "/link.jpg");
  EXPECT_EQ(plat::DragDirectSaveTo(ref, "file://" + target + "/IMG_0001.JPG"), 'E');
  EXPECT_EQ(Read(target + "/IMG_0001.JPG"), "the user's own");
  EXPECT_EQ(plat::GetDragItemSaveResult(ref, 1), plat::kDragSaveFailed);
  EXPECT_FALSE(drag.AllItemsDelivered()) << "the alert's case";
  EXPECT_EQ(plat::DragDirectSaveTo(ref, "file://" + target + "/link.jpg"), 'E') << "failed stays failed";
  EXPECT_FALSE(std::filesystem::exists(target + "/elsewhere.jpg"));

  // The first drag has already failed and would answer 'E' for any place, so only a fresh drag
  // shows that the link itself is refused. The localhost form counts as this machine, otherwise
  // the answer would be 'F'.
  TestNodeDrag throughLink;
  throughLink.AddItem(Promise(photo));
  throughLink.AddFlavours();
  EXPECT_EQ(plat::DragDirectSaveTo(throughLink.DragReference(), "file://localhost" + target + "/link.jpg"), 'E')
      << "a link at the place is not followed";
  EXPECT_FALSE(std::filesystem::exists(target + "/elsewhere.jpg"));
}

TEST_F(PromisedFileDrag, OnlyALonePromiseWithAFileAtHandIsOfferedAsAFile) {
  TestNodeDrag two;
  two.AddItem(Promise(photo));
  two.AddItem(Promise(photo, "IMG_0002.JPG"));
  two.AddFlavours();
  EXPECT_EQ(plat::GetDragDirectSaveName(two.DragReference()), "") << "one file per drag";
  EXPECT_EQ(plat::DragDirectSaveTo(two.DragReference(), "file://" + target + "/x.jpg"), 'E');

  // Three ways to have no file to save: no path, a path where nothing exists, and a folder.
  for (const std::string& file : {std::string(), root + "/gone", target}) {
    TestNodeDrag remote;
    remote.AddItem(Promise(file));
    remote.AddFlavours();
    EXPECT_EQ(plat::GetDragDirectSaveName(remote.DragReference()), "") << "no file at hand: " << file;
    EXPECT_FALSE(remote.AllItemsDelivered());
  }

  TestNodeDrag unnamed;
  unnamed.AddItem(Promise(photo, ""));
  unnamed.AddFlavours();
  EXPECT_EQ(plat::GetDragDirectSaveName(unnamed.DragReference()), "cache-IMG_0001") << "the file's own name";
}

} // namespace
} // namespace KelvraCore
