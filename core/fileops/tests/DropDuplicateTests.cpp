//===- core/fileops/tests/DropDuplicateTests.cpp ------------------===//
//
// Drops of dragged files and node-URI texts onto a folder (the notice of a
// large drop, the link action, items that are passed over, nodes of another
// source acquired before they are copied) and duplicates
// under " copy" names, companions included.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionModel.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/cache/InfosetStatus.h"
#include "core/fileops/DropOperator.h"
#include "core/fileops/DuplicateOperator.h"
#include "core/fileops/MoveCopyOperator.h"
#include "core/fileops/TransferPaths.h"
#include "core/fileops/tests/FileOperatorTestSupport.h"
#include "framework/docking/CDrag.h"
#include "framework/docking/CDrop.h"
#include "platform/dnd/PlatDnd.h"

namespace KelvraCore {
namespace {

using namespace fileops_test;
using Tarvo::CString;

using DropListener = OperatorListener<DropOperator>;
using CopyListener = OperatorListener<MoveCopyOperator>;

/// A drag of this process, and the drop a folder receives of it.
struct Dragged {
  Dragged() : drag(nullptr, Tarvo::CFlags<unsigned long>(0x4 | 0x8)) {}
  void AddFile(const std::string& path) {
    // Items are numbered from 1 by the pre-increment. AddText draws on the same counter, so a drag
    // that mixes files and texts never uses a number twice.
    drag.AddDataItem(++items, plat::kDragFlavorTypeHFS, path.data(),
                     static_cast<long>(path.size()), 0);
  }
  // Widens each byte to two, low byte first, which is UTF-16LE as long as the text is ASCII; a
  // multi-byte UTF-8 character would come out as several wrong units. "kelvra:nowhere:x" has 16
  // characters and becomes 34 bytes, the closing NUL included.
  void AddText(const std::string& text) {
    std::vector<uint8_t> data;
    for (char c : text) {
      data.push_back(static_cast<uint8_t>(c));
      data.push_back(0);
    }
    data.push_back(0); // a trailing NUL is dropped
    data.push_back(0);
    drag.AddDataItem(++items, plat::kDragFlavorTypeNodeURI, data.data(),
                     static_cast<long>(data.size()), 0);
  }
  // Returns a pointer to the member, so this object has to outlive any use of the drop, and a
  // second call assigns over the drop handed out before.
  Tarvo::CDrop* Drop(long action) {
    // The global tracker points at this drag only while the CDrop is constructed. It is reset at
    // once, so no pointer to a drag on a test's stack stays behind.
    Tarvo::CTracker::gTracker = &drag;
    drop = Tarvo::CDrop(drag.DragReference(), 0);
    Tarvo::CTracker::gTracker = nullptr;
    drop.SetDropAction(action);
    return &drop;
  }
  Tarvo::CDrag drag;
  Tarvo::CDrop drop;
  unsigned long items = 0;
};

// Any action but 1 and 2 gives 0. The link test passes 3 and expects the operator to report
// kPurposeInvalid for it.
int32_t PurposeOf(long action) { return action == 2 ? kPurposeCopy : action == 1 ? kPurposeMove : 0; }

class DropTest : public FileOperatorTest {
protected:
  // An empty target stands for fTarget, which can't be the default argument itself because it is a
  // non-static member. The caller keeps both the drag and the listener alive until the run is
  // over, as the operator's callback holds the listener by plain pointer.
  boost::shared_ptr<DropOperator> Make(Dragged& dragged, long action, DropListener* listener,
                                       const std::string& target = std::string()) {
    auto op = DropOperator::Create(ZFileSpec(C(target.empty() ? fTarget : target)),
                                   dragged.Drop(action), ListenerCallback(listener), 0, false,
                                   CString(), PurposeOf(action));
    // Run waits until the count in fEnding goes up, and OnEnd is what raises it. Without this
    // callback the wait would not end.
    op->SetCompletionCallback(MakeCallback(&OnEnd, fEnding));
    return op;
  }
};

TEST_F(DropTest, FilesDroppedAsACopyOrAMoveAndAFileNoLongerThereIsPassedOver) {
  Write(fSource + "/a.jpg", "a");
  Write(fSource + "/F/b.txt", "b");
  // The copy comes first because it leaves the sources in place for the second pass. After a move
  // there would be nothing left to copy.
  for (long action : {2L, 1L}) {
    // Empties what the first pass left, so that the move meets no files of the same name and the
    // listing below shows this pass alone.
    stdfs::remove_all(fTarget);
    stdfs::create_directories(fTarget);
    Dragged dragged;
    dragged.AddFile(fSource + "/a.jpg");
    dragged.AddFile(fSource + "/gone.jpg");
    dragged.AddFile(fSource + "/F");
    DropListener listener;
    auto op = Make(dragged, action, &listener);
    Run(op);
    EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded) << action;
    EXPECT_EQ(op->GetDroppedItems().size(), 2u) << "a dragged file that is gone is skipped";
    EXPECT_FALSE(op->HasNodeUriItems());
    // The listing is recursive and sorted by byte value, so the upper-case "F" and its content
    // come before "a.jpg".
    EXPECT_EQ(Names(fTarget), (std::vector<std::string>{"F", "F/b.txt", "a.jpg"})) << action;
    EXPECT_EQ(stdfs::exists(fSource + "/a.jpg"), action == 2) << "a move takes its source along";
    // A move tells its client once that items moved (for the undo).
    EXPECT_EQ(listener.conflicts, action == 1 ? std::vector<int32_t>{kConflictMessageCustom}
                                              : std::vector<int32_t>{});
  }
}

TEST_F(DropTest, TwentySixItemsRaiseTheLargeDropNoticeOnceTwentyFiveNone) {
  // Tests both sides of the limit: 25 items pass without a word, 26 raise the notice. Target, drag
  // and listener are new for each count, so nothing from the first pass counts in the second.
  for (int count : {25, 26}) {
    stdfs::remove_all(fTarget);
    stdfs::create_directories(fTarget);
    Dragged dragged;
    for (int i = 0; i < count; ++i) {
      Write(fSource + "/f" + std::to_string(i), "x");
      dragged.AddFile(fSource + "/f" + std::to_string(i));
    }
    // This listener has no answer of its own, so the notice gets the default override for one
    // conflict, after which all 26 files are still expected to arrive.
    DropListener listener;
    auto op = Make(dragged, 2, &listener);
    Run(op);
    EXPECT_EQ(listener.conflicts,
              count == 26 ? std::vector<int32_t>{kConflictCustomText} : std::vector<int32_t>{})
        << count;
    EXPECT_EQ(Names(fTarget).size(), static_cast<std::size_t>(count));
    EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  }
}

TEST_F(DropTest, TheLinkActionCopiesFromOtherVolumesAndLeavesWhatIsOnTheTargetsVolume) {
  Write(fSource + "/near.jpg", "near");
  Dragged dragged;
  dragged.AddFile(fSource + "/near.jpg");
  std::string far;
  struct stat shm, tmp;
  // The device numbers are compared only after both stat calls succeeded, since the two structures
  // are not filled in before that. Without a second writable volume, `far` stays empty and only
  // the near file is dropped.
  if (::stat("/dev/shm", &shm) == 0 && ::stat(fRoot.c_str(), &tmp) == 0 &&
      shm.st_dev != tmp.st_dev && ::access("/dev/shm", W_OK) == 0) {
    far = MakeTemp("/dev/shm");
    // This folder lies outside fRoot, so TearDown removes it only because it is listed here.
    fExtraFolders.push_back(far);
    Write(far + "/far.jpg", "far");
    dragged.AddFile(far + "/far.jpg");
  }
  DropListener listener;
  auto op = Make(dragged, 3, &listener);
  EXPECT_EQ(op->GetPurpose(), kPurposeInvalid);
  Run(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(Read(fSource + "/near.jpg"), "near") << "left where it is";
  EXPECT_FALSE(stdfs::exists(fTarget + "/near.jpg")) << "and no link made";
  if (far.empty()) {
    std::cout << "[ note ] /dev/shm is no second file system here: the copy half is not run\n";
    return;
  }
  EXPECT_EQ(Read(fTarget + "/far.jpg"), "far") << "another volume's item is copied";
  EXPECT_EQ(Read(far + "/far.jpg"), "far");
  // The full listing also rules out a link to the near file under some other name.
  EXPECT_EQ(Names(fTarget), std::vector<std::string>{"far.jpg"});
}

TEST_F(DropTest, NodeUriTextsAreReadAndPreparedOnTheDroppingThread) {
  Write(fSource + "/a.jpg", "a");
  Write(fSource + "/b.jpg", "b");
  Dragged dragged;
  dragged.AddText(S(MakeFileSystemUri(C(fSource + "/a.jpg"))));
  dragged.AddFile(fSource + "/b.jpg");
  dragged.AddText("kelvra:nowhere:x"); // no node: skipped in silence
  DropListener listener;
  auto op = Make(dragged, 2, &listener);
  Run(op);
  EXPECT_TRUE(op->HasNodeUriItems());
  // The text that leads to no node still counts as a dropped item, so the number is 3 although two
  // files arrive. The missing file in the first drop test is not counted.
  EXPECT_EQ(op->GetDroppedItems().size(), 3u);
  EXPECT_FALSE(op->IsAcquisition()) << "the first node found is a file-system node";
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(Names(fTarget), (std::vector<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_TRUE(listener.errors.empty());
}

TEST_F(DropTest, ADropOntoTheFolderThatHoldsTheFilesOrWithNothingUsableEndsSucceeded) {
  Write(fTarget + "/a.jpg", "a");
  Dragged here;
  here.AddFile(fTarget + "/a.jpg");
  DropListener listener;
  auto op = Make(here, 1, &listener);
  Run(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(Names(fTarget), std::vector<std::string>{"a.jpg"});
  // A move that really moves something raises one conflict notice, as the first drop test shows.
  // Here nothing moves, so even that one must not come.
  EXPECT_TRUE(listener.conflicts.empty() && listener.errors.empty());

  Dragged nothing;
  nothing.AddText("kelvra:nowhere:y");
  // The second operator shares fEnding with the first. That works because Run notes the count
  // before it starts and waits for a higher one.
  auto none = Make(nothing, 2, &listener);
  Run(none);
  EXPECT_EQ(none->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(Names(fTarget), std::vector<std::string>{"a.jpg"});
}

TEST_F(DropTest, AFolderDroppedIntoItselfEndsInErrorWithAFinalMessage) {
  Write(fSource + "/F/b.txt", "b");
  Dragged dragged;
  dragged.AddText(fSource + "/F"); // a path as text: prepared on this thread
  DropListener listener;
  auto op = Make(dragged, 2, &listener, fSource + "/F/");
  Run(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationInError);
  EXPECT_EQ(op->GetProcessingStatus(), kProcessingCompleted);
  // ListenToOperator looks at the processing status first, so the completed message counts as a
  // final one and is not entered in `errors`, even though the operation ended in error.
  EXPECT_EQ(listener.finals, 1);
  // Nothing was written before the drop was refused: there is no "F" inside "F".
  EXPECT_EQ(Names(fSource + "/F"), std::vector<std::string>{"b.txt"});
}

/// Items of a source that lives elsewhere: each is a node of its own prefix
/// that can give a file URL and becomes a file of the test's folder only
/// when acquired.
class RemoteHandler;

class RemoteModel : public ExtensionModel {
public:
  RemoteModel(const boost::shared_ptr<RemoteHandler>& handler, std::string path)
      : fHandler(handler), fPath(std::move(path)) {}
  ExtensionHandlerRef GetHandler() override;
  // The node counts as existing from the start, while PhysicalFileExists asks the disk. The gap
  // between the two is what makes an acquisition necessary.
  bool Exists() override { return true; }
  bool PhysicalFileExists() override { return stdfs::exists(fPath); }
  // Fills in only the kind of infoset asked for and marks it good at the level requested; other
  // kinds are ignored. The file URL is given out even while there is no file behind it yet.
  void RefreshInfoset(const CacheElementRef& element, int32_t kind, const CString&, const CString&,
                      int32_t, int32_t level, int32_t, int32_t) override {
    if (kind == kImmediateInfoset) {
      element->SetName(C(stdfs::path(fPath).filename().string()));
      element->SetFileUrl(C("file://" + fPath));
      element->SetImmediateStatus(InfosetStatus(CString(), kStatusGood, level));
    } else if (kind == kItemInfoset) {
      element->AddCapabilities(0x100); // can give a file URL
      element->SetItemStatus(InfosetStatus(CString(), kStatusGood, level));
    } else if (kind == kItemContentInfoset) {
      element->SetItemContentStatus(InfosetStatus(CString(), kStatusGood, level));
    }
  }

private:
  // Weak, so a model doesn't keep its handler alive. Once the handler is gone, GetHandler returns
  // null.
  boost::weak_ptr<RemoteHandler> fHandler;
  std::string fPath;
};

/// Acquiring makes every asked item's file and is complete at once.
class AcquireAtOnce : public Operator {
public:
  explicit AcquireAtOnce(std::vector<std::string> paths) : fPaths(std::move(paths)) {}
  // Does all its work inside the call, so the files are on disk when Start returns. The text
  // written names the file, which lets the test tell fetched content apart.
  void Start() override {
    for (const std::string& path : fPaths)
      Write(path, "fetched " + stdfs::path(path).filename().string());
    // The result is set before the processing status, so whoever sees the operator completed finds
    // the success already in place.
    SetOperationStatus(kOperationSucceeded);
    SetProcessingStatus(kProcessingCompleted);
  }

private:
  std::vector<std::string> fPaths;
};

class RemoteHandler : public ExtensionHandler {
public:
  explicit RemoteHandler(std::string folder) : fFolder(std::move(folder)) {
    SetName(C("remoteTest"));
  }
  static constexpr const char* kPrefix = "kelvra:remotetest:";
  // A URI with this handler's prefix is returned unchanged; anything else gives an empty string.
  CString GetKelvraUriForPath(const CString& uri) override {
    return uri.StartsWithASCII(kPrefix, true) ? uri : CString();
  }
  // Cuts the 18 characters of the prefix and puts the rest below the folder:
  // "kelvra:remotetest:IMG_0001.JPG" becomes "IMG_0001.JPG" in it. The text must be at least as
  // long as the prefix, or substr throws. The handler must be owned by a shared pointer for
  // shared_from_this to work.
  ExtensionModelRef MakeModel(const CString& uri) override {
    const std::string text = S(uri);
    return boost::make_shared<RemoteModel>(
        boost::static_pointer_cast<RemoteHandler>(shared_from_this()),
        fFolder + "/" + text.substr(std::string(kPrefix).size()));
  }
  // Returns an operator that has not been started; the files appear only when its Start runs.
  // `acquired` grows by the number of nodes, so a list of two adds 2.
  OperatorRef AcquirePhysicalFiles(const NodeList& nodes, const CallbackRef&, int32_t, bool,
                                   const CString&, bool) override {
    std::vector<std::string> paths;
    for (const KelvraNodeRef& node : nodes)
      paths.push_back(transfer::PathOf(node->GetFileSpec()));
    acquired += static_cast<int>(nodes.size());
    return OperatorRef(new AcquireAtOnce(paths));
  }
  int acquired = 0;

private:
  std::string fFolder;
};

// Defined down here because converting the handler pointer to its base type needs the complete
// RemoteHandler.
ExtensionHandlerRef RemoteModel::GetHandler() { return fHandler.lock(); }

/// The progress message of every notice.
struct MessageLog {
  std::mutex mutex;
  std::vector<std::string> messages;
  static void Receive(int32_t, int32_t, const NoticeRef& notice, const UserDataRef& data) {
    auto* log = static_cast<MessageLog*>(data.get());
    auto message = boost::static_pointer_cast<OperatorMessageData>(notice);
    auto op = boost::static_pointer_cast<DropOperator>(message->GetOperator());
    {
      // The lock ends with this block, before ResolveConflict. Should the answer bring another
      // notice on the same thread, Receive would otherwise lock a non-recursive mutex twice.
      std::lock_guard<std::mutex> hold(log->mutex);
      CString text = op->GetProgressMessage();
      log->messages.push_back(S(text.ConvertZString()));
    }
    // Only an operator that is still processing gets an answer, the same override for one conflict
    // that ListenToOperator gives by default.
    if (message->GetProcessingStatus() != kProcessingCompleted &&
        message->GetOperationStatus() == kOperationInConflict)
      op->ResolveConflict(op->GetConflictInfo().conflictType, kResolutionOverride,
                          kScopeApplyForOneConflictOnly);
  }
};

TEST_F(DropTest, NodesOfAnotherSourceAreAcquiredUnderANamelessDownloadingMessageThenCopied) {
  const std::string remote = fRoot + "/remote";
  stdfs::create_directories(remote);
  auto handler = boost::make_shared<RemoteHandler>(remote);
  RegisterExtensionHandler(handler);
  RegisterExtensionPrefix(C(RemoteHandler::kPrefix), handler);
  // Undoes the registration on every way out, a failed ASSERT included. It is declared outside the
  // inner block, so the nodes, the drag and the operator reference there go first.
  struct Unregister {
    ExtensionHandlerRef handler;
    ~Unregister() {
      UnregisterExtensionPrefix(C(RemoteHandler::kPrefix));
      UnregisterExtensionHandler(handler);
    }
  } unregister{handler};
  {
    // The dragged nodes are live in the window they come from, their
    // capabilities known.
    Dragged dragged;
    std::vector<KelvraNodeRef> shown;
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG"}) {
      const std::string uri = std::string(RemoteHandler::kPrefix) + name;
      KelvraNodeRef node = KelvraNode::GetNode(C(uri));
      ASSERT_TRUE(node) << uri;
      node->RequestInfoset(kItemInfoset, kPriorityNormal, kLevelUnlimited);
      // The test proves something only if the files are not on disk yet; otherwise there would be
      // nothing to fetch.
      ASSERT_FALSE(node->PhysicalFileExists());
      shown.push_back(node);
      dragged.AddText(uri);
    }
    MessageLog log;
    // Calls Create directly because Make takes a DropListener, whereas this run needs the log. The
    // log is on the stack, hence the deleter that does nothing.
    auto op =
        DropOperator::Create(ZFileSpec(C(fTarget)), dragged.Drop(2),
                             MakeCallback(&MessageLog::Receive, UserDataRef(&log, [](void*) {})), 0,
                             false, CString(), kPurposeCopy);
    op->SetCompletionCallback(MakeCallback(&OnEnd, fEnding));
    Run(op);
    EXPECT_TRUE(op->IsAcquisition()) << "the first node found is not a file-system node";
    EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
    EXPECT_EQ(handler->acquired, 2) << "both asked for in one acquisition";
    EXPECT_EQ(Read(fTarget + "/IMG_0001.JPG"), "fetched IMG_0001.JPG");
    EXPECT_EQ(Read(fTarget + "/IMG_0002.JPG"), "fetched IMG_0002.JPG");

    const std::string downloading = "Downloading ";
    std::lock_guard<std::mutex> hold(log.mutex);
    // The search compares whole strings, so one message must be exactly "Downloading " with its
    // trailing blank and nothing after it.
    EXPECT_NE(std::find(log.messages.begin(), log.messages.end(), downloading), log.messages.end())
        << "a notice while acquiring says \"Downloading \" and names nothing";
    for (const std::string& message : log.messages)
      EXPECT_EQ(message.find("Downloading IMG"), std::string::npos) << message;
  }
}

// Duplicates --------------------------------------------------------------------------

TEST(DuplicateNames, CopyGoesBeforeTheLastExtensionOrAtTheEnd) {
  struct Case {
    const char* name;
    bool container;
    const char* copy;
  };
  // For a container the dot is part of the name, so "Shoot.2008" gets its suffix at the end. For a
  // file only the last dot counts: "a.b.c" splits into "a.b" and ".c".
  const Case cases[] = {
      {"IMG_0001.JPG", false, "IMG_0001 copy.JPG"},
      {"Shoot.2008", true, "Shoot.2008 copy"},
      {"README", false, "README copy"},
      {"a.b.c", false, "a.b copy.c"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(S(DuplicateOperator::CopyName(C(c.name), c.container)), c.copy) << c.name;
}

class DuplicateTest : public FileOperatorTest {};

TEST_F(DuplicateTest, FilesAndFoldersAreCopiedBesideThemselvesWithTheirCompanions) {
  Write(fSource + "/IMG_0001.JPG", "jpeg");
  Write(fSource + "/Shoot.2008/a.txt", "a");
  Write(fSource + "/IMG_1.CR2", std::string(4000, 'r'));
  // The sidecar is not among the nodes passed to Create. It has to be found through the CR2 file
  // of the same base name and copied along as "IMG_1 copy.xmp".
  Write(fSource + "/IMG_1.xmp", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
  CopyListener listener;
  auto op = DuplicateOperator::Create(
      Nodes({fSource + "/IMG_0001.JPG", fSource + "/Shoot.2008", fSource + "/IMG_1.CR2"}),
      ListenerCallback(&listener), 0, false, CString());
  // Create can return null, as the last test shows, so the test stops here instead of using an
  // empty pointer.
  ASSERT_TRUE(op);
  EXPECT_EQ(op->GetPurpose(), kPurposeCopy);
  op->SetCompletionCallback(MakeCallback(&OnEnd, fEnding));
  Run(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  // The order is by byte: a blank sorts before a dot and a dot before a slash. That puts "IMG_0001
  // copy.JPG" ahead of its original and "Shoot.2008/a.txt" behind everything in the copied folder.
  EXPECT_EQ(Names(fSource),
            (std::vector<std::string>{"IMG_0001 copy.JPG", "IMG_0001.JPG", "IMG_1 copy.CR2",
                                      "IMG_1 copy.xmp", "IMG_1.CR2", "IMG_1.xmp",
                                      "Shoot.2008", "Shoot.2008 copy", "Shoot.2008 copy/a.txt",
                                      "Shoot.2008/a.txt"}));
  EXPECT_EQ(Read(fSource + "/IMG_0001 copy.JPG"), "jpeg");

  // Once more: the names are taken, so the copies are numbered.
  auto again = DuplicateOperator::Create(Nodes({fSource + "/IMG_0001.JPG"}), CallbackRef(), 0,
                                         false, CString());
  // This run has no listener, so nobody could answer a conflict; a free name has to be found
  // without asking.
  again->SetCompletionCallback(MakeCallback(&OnEnd, fEnding));
  Run(again);
  EXPECT_EQ(Read(fSource + "/IMG_0001 copy.JPG"), "jpeg");
  EXPECT_TRUE(stdfs::exists(fSource + "/IMG_0001 copy (1).JPG"));
}

TEST_F(DuplicateTest, NodesOfTwoFoldersOrNoNodesGiveNoOperator) {
  Write(fSource + "/a.jpg", "a");
  Write(fTarget + "/b.jpg", "b");
  // The two files have different parent folders, and this alone makes Create return null; either
  // file by itself would be an ordinary node.
  EXPECT_FALSE(DuplicateOperator::Create(Nodes({fSource + "/a.jpg", fTarget + "/b.jpg"}),
                                         CallbackRef(), 0, false, CString()));
  EXPECT_FALSE(DuplicateOperator::Create(NodeList(), CallbackRef(), 0, false, CString()));
}

} // namespace
} // namespace KelvraCore
