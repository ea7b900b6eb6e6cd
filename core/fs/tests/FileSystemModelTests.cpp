//===- core/fs/tests/FileSystemModelTests.cpp ------------------===//

#include <filesystem>
#include <sys/stat.h>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "FileSystemTestSupport.h"
#include "TestDrop.h"
#include "core/extensions/CorePreferences.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/fs/FileOperatorMakers.h"
#include "framework/docking/CDrag.h"
#include "framework/docking/CDrop.h"
#include "framework/support/CException.h"
#include "platform/dnd/PlatDnd.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using Tarvo::CString;

/// An operator a test maker made, with what it was made for; it never runs.
class MadeOperator final : public Operator {
public:
  // The target is kept as a std::string because the CString it is read from is local to this
  // constructor. The purpose goes into the inherited field, and the tests read it back through
  // GetPurpose.
  MadeOperator(const ZFileSpec& target, int32_t purpose, std::size_t nodes) : nodeCount(nodes) {
    fPurpose = purpose;
    CString path;
    target.GetFullPath(path, true, true, false);
    targetPath = path.UTF8String();
  }
  std::string targetPath;
  std::size_t nodeCount = 0;
};

// The cast is unchecked, so pass only operators made by the makers that the drop test installs.
// The result points into the operator and is good only while some reference keeps that operator
// alive; a temporary lasts to the end of the full expression.
const MadeOperator& Made(const OperatorRef& op) { return static_cast<const MadeOperator&>(*op); }
namespace stdfs = std::filesystem;

// The path need not name anything on disk: some tests build models for missing items and for paths
// that still hold "..".
boost::shared_ptr<FileSystemModel> FileSystemModelModelOf(const std::string& path) {
  return boost::make_shared<FileSystemModel>(ZFileSpec(C(path)), URL(), 0);
}

class FileSystemModelTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterFileSystemExtension(); }
  void TearDown() override { UnregisterFileSystemExtension(); }
  std::string UriOf(const std::string& path) { return S(MakeFileSystemUri(C(path))); }
  TempFolder folder;
};

TEST_F(FileSystemModelTest, NewFoldersTakeTheFirstFreeNumberedName) {
  folder.Make("N");
  folder.Make("N 2");
  auto model = FileSystemModelModelOf(folder.Path());
  // The bare name counts as the first, so numbering starts at 2. With "N" and "N 2" taken, the
  // next candidate is "N 3".
  EXPECT_EQ(S(model->CreateNewContainer(C("N"))), UriOf(folder.Path() + "/N 3"));
  EXPECT_TRUE(stdfs::is_directory(folder.Path() + "/N 3"));

  // A file takes a name as well as a folder does.
  folder.Touch("F");
  EXPECT_EQ(S(model->CreateNewContainer(C("F"))), UriOf(folder.Path() + "/F 2"));

  // "/" is stored as ":"; the answer names the leaf on disk.
  EXPECT_EQ(S(model->CreateNewContainer(C("a/b"))), UriOf(folder.Path() + "/a:b"));
  EXPECT_TRUE(stdfs::is_directory(folder.Path() + "/a:b"));
}

TEST_F(FileSystemModelTest, NamesThatCannotBeALeafMakeNothing) {
  auto model = FileSystemModelModelOf(folder.Path());
  const std::string tooLong(256, 'x');
  // The length 3 is needed for the name with a NUL inside; without it the string would end at "a",
  // a perfectly good name. Failures print the size, since some of these names print badly, and the
  // sizes 0, 1, 2, 3 and 256 tell the cases apart.
  for (const std::string& name :
       {std::string(), std::string("."), std::string(".."), std::string("a\0b", 3), tooLong})
    EXPECT_TRUE(model->CreateNewContainer(C(name)).IsEmpty()) << name.size();
  // "x" * 253 fits; with " 2" it no longer does.
  const std::string longest(255, 'y');
  // Making this folder shows that 255 bytes fit. It also takes the plain name, so the model has to
  // try a suffix, and " 2" would bring the name to 257 bytes.
  folder.Make(longest);
  EXPECT_TRUE(model->CreateNewContainer(C(longest)).IsEmpty());
  // The one entry is the folder this test made itself, so none of the refused names left anything
  // behind.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(folder.Path()), stdfs::directory_iterator()),
            1);
}

TEST_F(FileSystemModelTest, WhenEveryNumberedNameIsTakenNothingIsMade) {
  folder.Make("N");
  // Together with the plain "N" this makes 90 folders, which uses up the numbers 2 to 90. The
  // model must then give up with an empty answer and not go on to "N 91".
  for (int n = 2; n <= 90; ++n)
    folder.Make("N " + std::to_string(n));
  auto model = FileSystemModelModelOf(folder.Path());
  EXPECT_TRUE(model->CreateNewContainer(C("N")).IsEmpty());
  EXPECT_FALSE(stdfs::exists(folder.Path() + "/N 91"));
  EXPECT_EQ(std::distance(stdfs::directory_iterator(folder.Path()), stdfs::directory_iterator()),
            90);
}

TEST_F(FileSystemModelTest, RenamesNeverReplaceAndRefuseBadNames) {
  const std::string old = folder.Touch("old.jpg");
  folder.Touch("taken.jpg");
  auto model = FileSystemModelModelOf(old);
  // A name already in use is refused with -48, and a name that cannot be a leaf with -37. Both
  // arrive as a thrown CSystemError, not as a return value.
  const std::pair<std::string, int32_t> refusals[] = {
      {"taken.jpg", -48}, {"", -37}, {"..", -37}, {".", -37}, {std::string(300, 'z'), -37}};
  for (const auto& [name, code] : refusals) {
    try {
      model->SetName(C(name));
      // Reached only when SetName returns without throwing.
      ADD_FAILURE() << name << " was accepted";
    } catch (const Tarvo::CSystemError& error) {
      EXPECT_EQ(error.Code(), code) << name;
    }
  }
  // A rename that replaced "taken.jpg" would have left that name in place, so it is the old name
  // still being there that shows nothing moved.
  EXPECT_TRUE(stdfs::exists(old));
  EXPECT_TRUE(stdfs::exists(folder.Path() + "/taken.jpg"));

  // The slash becomes ":" and is not read as a step into a folder "new", so the file stays in its
  // folder. The same model is used after five refusals, so a refused rename must leave it usable.
  EXPECT_EQ(S(model->SetName(C("new/one.jpg"))), UriOf(folder.Path() + "/new:one.jpg"));
  EXPECT_FALSE(stdfs::exists(old));
  EXPECT_TRUE(stdfs::exists(folder.Path() + "/new:one.jpg"));
}

TEST_F(FileSystemModelTest, ACachedPathWithParentStepsIsWorkedOutAgain) {
  // Only "a" is made; "new" never exists. The path must therefore be resolved without needing its
  // last part on disk.
  folder.Make("a");
  auto model = FileSystemModelModelOf(folder.Path() + "/a/../new");
  EXPECT_EQ(S(model->GetFullPath()), folder.Path() + "/new");
  EXPECT_EQ(S(model->GetURI()), UriOf(folder.Path() + "/new"));
  EXPECT_EQ(S(model->GetPhysicalFileName()), "new");
}

TEST_F(FileSystemModelTest, AMovedItemNoLongerExists) {
  const std::string path = folder.Touch("a.jpg");
  auto model = FileSystemModelModelOf(path);
  EXPECT_TRUE(model->Exists());
  EXPECT_EQ(S(model->GetParent()), UriOf(folder.Path()));
  // The file is renamed without telling the model, so Exists has to look at the disk again and not
  // repeat its earlier answer.
  stdfs::rename(path, folder.Path() + "/b.jpg");
  EXPECT_FALSE(model->Exists());
  // The root has no folder above it, so its parent is a special URI and not a file system one.
  EXPECT_EQ(S(FileSystemModelModelOf("/")->GetParent()), "kelvra:special:computer");
}

TEST_F(FileSystemModelTest, LockAndUnlockAnswerTrueOnSuccess) {
  const std::string path = folder.Touch("a.jpg");
  auto model = FileSystemModelModelOf(path);
  ASSERT_TRUE(model->Lock());
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Locking shows on disk as the owner's write bit being cleared, and unlocking sets it again. The
  // mode is read with stat, independently of the model.
  EXPECT_EQ(st.st_mode & S_IWUSR, 0u);
  EXPECT_TRUE(model->Unlock());
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  EXPECT_FALSE(FileSystemModelModelOf(folder.Path() + "/missing")->Lock());
}

TEST_F(FileSystemModelTest, DropsFromAnotherVolumeCopyAndFromTheSameVolumeMove) {
  if (::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no /dev/shm here";
  TempFolder shm("/dev/shm");
  const std::string far = shm.Touch("far.jpg");
  const std::string near = folder.Touch("near.jpg");
  const std::string target = folder.Make("target");
  struct stat a, b;
  ASSERT_EQ(::stat(far.c_str(), &a), 0);
  ASSERT_EQ(::stat(target.c_str(), &b), 0);
  // Copy or move depends on the two items being on different volumes, which the device numbers
  // tell. If they match, the expectations below would not hold.
  if (a.st_dev == b.st_dev)
    GTEST_SKIP() << "/dev/shm and the build tree share a volume here";
  auto model = FileSystemModelModelOf(target);

  TestDrop fromFar({far});
  // Starting from 1, a move, makes the 2 read afterwards the model's own choice of a copy.
  fromFar.drop.SetDropAction(1);
  EXPECT_TRUE(model->WouldAcceptDrop(fromFar.drop));
  EXPECT_EQ(fromFar.drop.GetDropAction(), 2);

  TestDrop fromNear({near});
  EXPECT_TRUE(model->WouldAcceptDrop(fromNear.drop));
  // Drop actions number move as 1 and copy as 2, the reverse of the operator purposes further
  // down.
  EXPECT_EQ(fromNear.drop.GetDropAction(), 1);
  // With Option held the move the model proposes becomes a copy when the
  // drag may copy.
  TestDrop withOption({near}, 0x4 | 0x8, 0x0800);
  EXPECT_TRUE(model->WouldAcceptDrop(withOption.drop));
  EXPECT_EQ(withOption.drop.GetDropAction(), 2);
  // With 0x8 alone the drag permits copying but not moving, so an item on the same volume is
  // copied even without a modifier key.
  TestDrop unmovable({near}, 0x8);
  EXPECT_TRUE(model->WouldAcceptDrop(unmovable.drop));
  EXPECT_EQ(unmovable.drop.GetDropAction(), 2);

  // A dragged volume is accepted with the action cleared; no file items:
  // refused; a node-URI item: copied.
  TestDrop withVolume({"/"});
  // The odd starting value makes the cleared action visible; a 0 read back must have been written
  // by the model.
  withVolume.drop.SetDropAction(7);
  EXPECT_TRUE(model->WouldAcceptDrop(withVolume.drop));
  EXPECT_EQ(withVolume.drop.GetDropAction(), 0);
  TestDrop noFiles;
  noFiles.drag.AddDataItem(1, 0x54455854 /* 'TEXT' */, "x", 1, 0);
  // The items go into the drag first, then Make is called, and only then is the drop used.
  noFiles.Make();
  EXPECT_FALSE(model->WouldAcceptDrop(noFiles.drop));
  TestDrop flagged;
  flagged.drag.AddDataItem(1, 0x51727A6D /* 'Qrzm' */, "x\0", 2, 0);
  flagged.Make();
  EXPECT_TRUE(model->WouldAcceptDrop(flagged.drop));
  EXPECT_EQ(flagged.drop.GetDropAction(), 2);

  // Files and locked folders take no drops.
  EXPECT_FALSE(FileSystemModelModelOf(near)->WouldAcceptDrop(fromNear.drop));
  ASSERT_TRUE(model->Lock());
  // The same drop on the same folder was accepted before the lock.
  EXPECT_FALSE(model->WouldAcceptDrop(fromNear.drop));
  ASSERT_TRUE(model->Unlock());

  // Drops, copies and moves come from the installed makers, with the
  // folder as their target; without one there is no operator. The drop's
  // action picks the purpose: copy 1, move 2.
  EXPECT_FALSE(model->MoveFrom(NodeList(), CallbackRef(), 0, false, CString(), {}));
  // This must run before any makers are installed, since it expects an empty operator reference.
  EXPECT_FALSE(model->Drop(fromNear.drop, CallbackRef(), 0, false, CString()));
  FileOperatorMakers makers;
  // One maker serves both MoveFrom and CopyFrom; the last argument tells them apart.
  makers.moveCopy = [](const ZFileSpec& to, const NodeList& nodes, const CallbackRef&, int32_t,
                       bool, const CString&, const std::vector<CString>&, int32_t purpose) {
    return OperatorRef(boost::make_shared<MadeOperator>(to, purpose, nodes.size()));
  };
  // This maker is handed the drop and no node list, so the node count is recorded as 0.
  makers.drop = [](const ZFileSpec& to, Tarvo::CDrop*, const CallbackRef&, int32_t, bool,
                   const CString&, int32_t purpose) {
    return OperatorRef(boost::make_shared<MadeOperator>(to, purpose, 0));
  };
  SetFileOperatorMakers(makers);
  fromNear.drop.SetDropAction(2);
  EXPECT_EQ(model->Drop(fromNear.drop, CallbackRef(), 0, false, CString())->GetPurpose(), 1);
  fromNear.drop.SetDropAction(1);
  EXPECT_EQ(model->Drop(fromNear.drop, CallbackRef(), 0, false, CString())->GetPurpose(), 2);
  fromNear.drop.SetDropAction(3);
  EXPECT_EQ(model->Drop(fromNear.drop, CallbackRef(), 0, false, CString())->GetPurpose(), 0)
      << "a link copies from other volumes and leaves what is on this one";
  EXPECT_EQ(Made(model->MoveFrom(NodeList(), CallbackRef(), 0, false, CString(), {})).targetPath,
            target);
  EXPECT_EQ(model->CopyFrom(NodeList(), CallbackRef(), 0, false, CString(), {})->GetPurpose(), 1);
  // The makers are set through a free function and outlive the model, so they are emptied here to
  // keep them out of later tests.
  SetFileOperatorMakers(FileOperatorMakers());
}

TEST_F(FileSystemModelTest, CancellingStopsRunningKindsAndTheirExtractionTasks) {
  auto model = FileSystemModelModelOf(folder.Path());
  RCPtr<NewExtractor> job(new NewExtractor(boost::static_pointer_cast<ExtractionModel>(model)));
  for (int32_t task = 0; task < kExtractionTaskCount; ++task)
    job->RequestTask(task, 1);
  model->SetExtractionJob(job);

  // Not running: nothing changes. Metadata running: its task (2) goes,
  // the format task (4) stays.
  model->CancelRefresh(CacheElementRef(), 10, CString(), CString());
  // The mask has one bit per requested task: 1 + 2 + 4 + 8 + 16 = 31. The task numbers in the note
  // above are these bit values, not the indexes passed to RequestTask.
  EXPECT_EQ(job->GetRequestedTasks(), 31u);
  model->SetKindState(10, FileSystemModel::kRunning);
  model->CancelRefresh(CacheElementRef(), 10, CString(), CString());
  EXPECT_EQ(job->GetRequestedTasks(), 1u | 4 | 8 | 16);
  // Cancelling only marks the kind as asked to stop; it does not put it straight back to a resting
  // state.
  EXPECT_EQ(model->GetKindRecord(10).state, FileSystemModel::kCancelRequested);
  model->SetKindState(8, FileSystemModel::kRunning);
  model->CancelRefresh(CacheElementRef(), 8, CString(), CString());
  // Kind 8 takes away bit 8, just as kind 10 took away bit 2, leaving 1 + 4 + 16 = 21. The job
  // stays with the model because it still has tasks.
  EXPECT_EQ(job->GetRequestedTasks(), 1u | 4 | 16);

  // Kind 0 acts only for "all".
  model->SetKindState(7, FileSystemModel::kRunning);
  // The word is matched by case, so "ALL" leaves both the running kind and the job alone.
  model->CancelRefresh(CacheElementRef(), 0, CString("ALL"), CString());
  EXPECT_EQ(model->GetKindRecord(7).state, FileSystemModel::kRunning);
  EXPECT_EQ(model->GetExtractionJob().get(), job.get());
  model->CancelRefresh(CacheElementRef(), 0, CString("all"), CString());
  EXPECT_EQ(model->GetKindRecord(7).state, FileSystemModel::kCancelRequested);
  // Cancelling everything stops the job as a whole, clears its tasks and makes the model let go of
  // it. The local reference keeps the job alive so that it can still be looked at here.
  EXPECT_TRUE(job->IsCancelled());
  EXPECT_EQ(job->GetRequestedTasks(), 0u);
  EXPECT_FALSE(model->GetExtractionJob().get());

  // A job with nothing left to do is dropped.
  RCPtr<NewExtractor> idle(new NewExtractor(boost::static_pointer_cast<ExtractionModel>(model)));
  model->SetExtractionJob(idle);
  // Kind 9 was never set running and the job has no requested tasks, yet the call still removes
  // it. The first cancel in this test was also for a kind not running, but there the pending tasks
  // kept the job.
  model->CancelRefresh(CacheElementRef(), 9, CString(), CString());
  EXPECT_FALSE(model->GetExtractionJob().get());
}

TEST_F(FileSystemModelTest, FoldersOfferTheFilterListAndASortOrder) {
  FilterDescription label;
  label.name = C("label");
  SetFilterCriteria({label});
  auto model = FileSystemModelModelOf(folder.Path());
  std::vector<FilterDescription> filters = model->GetFilterCriteria();
  // The filter list is shared by all models, so it is emptied as soon as the answer is in hand,
  // before an ASSERT can leave the test early.
  SetFilterCriteria({});
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(S(filters[0].name), "label");
  EXPECT_TRUE(model->SupportsUserSortOrder());
  EXPECT_TRUE(model->SupportsFlatView());
  EXPECT_TRUE(model->IsContainer());
  auto file = FileSystemModelModelOf(folder.Touch("a.jpg"));
  EXPECT_FALSE(file->SupportsUserSortOrder());
  EXPECT_FALSE(file->IsContainer());
  EXPECT_FALSE(file->SupportsLosslessRotate(90));
  TestDrop dragged;
  EXPECT_TRUE(file->AddToDrag(dragged.drag));
  EXPECT_TRUE(file->AddToDrag(dragged.drag)); // a second item
  // Adding the same file twice gives two entries; duplicates are not merged.
  EXPECT_EQ(plat::GetDragFilePaths(dragged.drag.DragReference()),
            (std::vector<std::string>{folder.Path() + "/a.jpg", folder.Path() + "/a.jpg"}));
}

TEST_F(FileSystemModelTest, AStoredCookieThatIsCurrentIsKeptOnceByTheModel) {
  // Items, and the children of a folder: the model's cookie and an equal
  // stored one end as one text; another text is stale and changes nothing.
  const std::string file = folder.Touch("a.jpg"), sub = folder.Make("sub");
  for (const auto& [path, kind] : {std::pair{file, 1}, std::pair{file, 2}, std::pair{sub, 6}}) {
    SCOPED_TRACE(path + " " + std::to_string(kind));
    auto model = FileSystemModelModelOf(path);
    // The stale text is refused, but after this call the kind's record holds the model's own
    // cookie, which the next line reads.
    EXPECT_EQ(model->GetCacheStatus(kind, CString(), CString(), C("stale"), 4), kStatusBad);
    const CString own = model->GetKindRecord(kind).cookie;
    ASSERT_FALSE(own.IsEmpty());
    const CString stored = C(S(own)); // equal text, a record of its own
    // The pointer comparison below proves something only if the two texts start out in different
    // buffers.
    ASSERT_NE(stored.UTF8Bytes(), own.UTF8Bytes());
    EXPECT_EQ(model->GetCacheStatus(kind, CString(), CString(), stored, 4), kStatusGood);
    // Equal addresses, not just equal text, show that the record now shares the stored cookie's
    // buffer in place of its own.
    EXPECT_EQ(model->GetKindRecord(kind).cookie.UTF8Bytes(), stored.UTF8Bytes());
    // Asking again must give the same answer now that both sides share one text.
    EXPECT_EQ(model->GetCacheStatus(kind, CString(), CString(), stored, 4), kStatusGood);
  }
}

} // namespace
} // namespace KelvraCore
