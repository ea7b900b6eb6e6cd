//===- core/cache/tests/RenameAndMoveTests.cpp ----------------------===//
//
// Renamed and moved items keep their rows, cached images and stored
// descendants under the new URI.
//
//===----------------------------------------------------------------------===//
#include "NodeModelTestSupport.h"

#include "core/cache/KelvraNode.h"
#include "formats/pixels/Pixels.h"

namespace KelvraCore::test {
namespace {

/// Stored folder rows: path, parent, display path and file URL.
class FolderRows : public RowSet {
public:
  // One stored row held in memory. The ID is what shows up as #7 or #8 in the expected writes.
  struct Folder {
    std::string path, parent, display, url;
    uint32_t id;
  };
  // The base takes path and ID pairs and this class keeps the rest. Bases are initialised before
  // members, so Pairs() reads the vector before it is moved into fFolders.
  explicit FolderRows(std::vector<Folder> folders)
      : RowSet(Pairs(folders)), fFolders(std::move(folders)) {}
  // The comma operator steps fAt before the base moves on, so both stand at the same row. After a
  // false answer fAt lies past the end and the getters below must not be called.
  bool Next() override { return ++fAt, RowSet::Next(); }
  void GetParentPath(Tarvo::CString& out) override { out = C(fFolders[fAt].parent); }
  void GetDisplayPath(Tarvo::CString& out) override { out = C(fFolders[fAt].display); }
  void GetFileUrl(Tarvo::CString& out) override { out = C(fFolders[fAt].url); }

private:
  // Static, because it runs for the base's constructor, before the members of this class exist.
  static std::vector<std::pair<std::string, uint32_t>> Pairs(const std::vector<Folder>& folders) {
    std::vector<std::pair<std::string, uint32_t>> out;
    for (const auto& f : folders)
      out.emplace_back(f.path, f.id);
    return out;
  }
  std::vector<Folder> fFolders;
  // Starts at the largest size_t, so the first Next() wraps it to 0, which is well defined for an
  // unsigned type.
  size_t fAt = static_cast<size_t>(-1);
};

/// Records the row writes of renames and moves.
class MoveStore : public MemoryStore {
public:
  // One line for each recorded call, in order and ending in the record ID, so one comparison
  // checks what was written and in which sequence.
  std::vector<std::string> writes;
  // Handed out by GetCachedFoldersUnder() whatever path it is asked for, so a test has to list
  // rows that fit its folder.
  std::vector<FolderRows::Folder> folders;

  bool UpdateRecord(const PersistentRecord& e) override { return Note("Record", e); }
  bool UpdateImmediate(const PersistentRecord& e) override {
    return Note("Immediate " + S(e.GetPath()), e);
  }
  bool UpdatePaths(const PersistentRecord& e) override {
    // Each hash is compared with the path it is stored beside. A hash left over from the old path
    // adds BADHASH to the line and fails the test's comparison.
    const bool hashes = e.GetPathHash() == PathHashOf(e.GetPath()) &&
                        e.GetParentPathHash() == PathHashOf(e.GetParentPath());
    return Note("Paths " + S(e.GetPath()) + " " + S(e.GetParentPath()) + " " +
                    S(e.GetDisplayPath()) + " " + S(e.GetFileUrl()) + (hashes ? "" : " BADHASH"),
                e);
  }
  // Written as old>new: "Children /a/x/y>/b/y #7" says that the rows below /a/x/y now belong below
  // /b/y.
  bool MoveChildRows(const PersistentRecord& e, const Tarvo::CString& old) override {
    return Note("Children " + S(old) + ">" + S(e.GetPath()), e);
  }
  int pathConflicts = 0;  // UpdateRecordPath refuses this many times
  uint32_t rowAtPath = 0; // the row LoadRecord finds at any path
  bool UpdateRecordPath(const PersistentRecord& e) override {
    Note("RecordPath " + S(e.GetPath()) + " " + S(e.GetParentPath()), e);
    // Counts down on each call: with pathConflicts at 1 the first call fails and the second
    // succeeds. Values below zero still mean success, and the attempt is noted either way.
    return pathConflicts-- <= 0;
  }
  BasicResultSetRef LoadRecord(const Tarvo::CString&, uint32_t,
                               const Tarvo::CString& path) override {
    // 0 stands for no row and is answered by an empty set, not by a null reference.
    if (rowAtPath == 0)
      return BasicResultSetRef(new RowSet({}));
    return BasicResultSetRef(new RowSet({{S(path), rowAtPath}}));
  }
  bool DeleteRecord(const Tarvo::CString& ext, uint32_t id) override {
    // Noted first and then passed on, so the row also goes from the memory store.
    writes.push_back("Delete #" + std::to_string(id));
    return MemoryStore::DeleteRecord(ext, id);
  }
  BasicResultSetRef GetCachedFoldersUnder(const Tarvo::CString&, const Tarvo::CString&) override {
    return BasicResultSetRef(new FolderRows(folders));
  }
  // Path and ID of the children reported for any folder; there are none unless a test fills this
  // in.
  std::vector<std::pair<std::string, uint32_t>> childrenWithThumbnails;
  BasicResultSetRef GetChildrenWithThumbnails(const PersistentRecord&,
                                              const Tarvo::CString&) override {
    return BasicResultSetRef(new RowSet(childrenWithThumbnails));
  }

private:
  bool Note(const std::string& what, const PersistentRecord& e) {
    writes.push_back(what + " #" + std::to_string(e.GetRecordId()));
    return true;
  }
};

/// A model whose rename answers the sibling URI of the new name.
class RenamingModel : public RecordingModel {
public:
  explicit RenamingModel(std::string folder) : fFolder(std::move(folder)) {}
  Tarvo::CString SetName(const Tarvo::CString& name) override {
    if (fails)
      throw std::runtime_error("rename failed");
    return C(fFolder + "/" + S(name));
  }
  bool fails = false;

private:
  std::string fFolder;
};

/// Keeps the element it is told of until told to let go, as the
/// file-system model does: the two then hold each other.
class HoldingModel : public RenamingModel {
public:
  HoldingModel(std::string folder, ExtensionHandlerRef handler)
      : RenamingModel(std::move(folder)), fHandler(std::move(handler)) {}
  ExtensionHandlerRef GetHandler() override { return fHandler; }
  // Only one element is kept; a second registration lets go of the first.
  void RegisterInterest(const CacheElementRef& element) override {
    RenamingModel::RegisterInterest(element);
    held = element;
  }
  void UnregisterInterest(const CacheElementRef& element) override {
    RenamingModel::UnregisterInterest(element);
    // A null element releases whatever is held, while a different element leaves the held one
    // alone.
    if (!element || element == held)
      held.reset();
  }
  CacheElementRef held;

private:
  ExtensionHandlerRef fHandler;
};

// Neither override calls its base, so renames and moves are written down and no image file is
// touched.
class ImageMoves : public FolderImagePaths {
public:
  ImageMoves() : FolderImagePaths("/nonexistent") {}
  void RenameCachedImages(const CacheElement&, const Tarvo::CString& name) override {
    moves.push_back("rename " + S(name));
  }
  // The arguments come as new and then old, while the line is written as old>new.
  void MoveCachedImageFolders(const Tarvo::CString& to, const Tarvo::CString& from) override {
    moves.push_back("folders " + S(from) + ">" + S(to));
  }
  std::vector<std::string> moves;
};

struct CancelAtOnce {
  int calls = 0;
  // Static, because the callback takes a plain function; the object itself comes back through the
  // user data.
  static void Receive(int32_t code, int32_t, const NoticeRef& notice, const UserDataRef& data) {
    auto* self = static_cast<CancelAtOnce*>(data.get());
    ++self->calls;
    // Only a notice with code 2 is taken to carry a byte shared with the sender. Setting it to 1
    // asks the sender to stop.
    if (code == 2)
      *boost::static_pointer_cast<uint8_t>(notice->GetData()) = 1;
  }
};

class RenameAndMoveTest : public CacheTest {
protected:
  // The base runs first, so the store and the image paths set here are the ones in force during
  // the test.
  void SetUp() override {
    CacheTest::SetUp();
    SetNodeStore(&moves);
    SetCachedImagePaths(&images);
    SetImageStore(&images);
  }
  CacheElementRef Item(const std::string& path, uint32_t descriptors = 0) {
    auto model = boost::make_shared<RenamingModel>("kelvra:fs:file:///a");
    CacheElementRef element = MakeElement(path, model);
    element->SetRecordId(4);
    if (descriptors)
      element->AddDescriptors(descriptors);
    element->AddContentCapabilities(0x400);
    return element;
  }

  MoveStore moves;
  ImageMoves images;
};

TEST_F(RenameAndMoveTest, RenamingDropsPendingImageWork) {
  CacheElementRef element = Item("kelvra:fs:file:///a/b.jpg");
  element->MarkDirty(kDirtyRecord | kDirtyThumbnail | kDirtyPreview);
  KelvraNodeRef node = element->Rename(C("c.jpg"), CallbackRef());
  ASSERT_TRUE(node);
  EXPECT_EQ(S(node->GetURI()), "kelvra:fs:file:///a/c.jpg");
  // No "Record #4" line comes first although the record was marked dirty as well. The next test,
  // which marks the record alone and renames through a node, does expect one.
  EXPECT_EQ(moves.writes, std::vector<std::string>{"Immediate kelvra:fs:file:///a/c.jpg #4"});
  EXPECT_EQ(images.moves, std::vector<std::string>{"rename c.jpg"});
  // All marks are gone, the update job is released and no preview counts as pending, so no queued
  // image work is left for the old element.
  EXPECT_EQ(element->GetDirtyFlags(), 0u);
  EXPECT_FALSE(element->GetStoreUpdateJob());
  EXPECT_EQ(controller.GetStoreUpdateManager()->GetPendingPreviewCount(), 0);
  // The item lives on in the returned node. The old element stops being live and gives up its
  // interest in the model.
  EXPECT_FALSE(element->IsLive());
  EXPECT_FALSE(element->HasInterest());
}

TEST_F(RenameAndMoveTest, RenamingWritesAPendingRecordUpdateFirst) {
  CacheElementRef element = Item("kelvra:fs:file:///a/b.jpg");
  // The existing element is wrapped in a node here, and the rename goes through that node instead
  // of straight to the element.
  KelvraNodeRef node =
      KelvraNode::MakeNodeForElement(element->GetPath(), handler, 2, element, element->GetModel());
  ASSERT_TRUE(node);
  element->MarkDirty(kDirtyRecord);
  ASSERT_TRUE(node->Rename(C("c.jpg"), CallbackRef()));
  // The order is the point: the pending update reaches row 4 before that row gets its new path.
  EXPECT_EQ(moves.writes,
            (std::vector<std::string>{"Record #4", "Immediate kelvra:fs:file:///a/c.jpg #4"}));
}

TEST_F(RenameAndMoveTest, TheSameUriOnlyChangesTheName) {
  CacheElementRef element = Item("kelvra:fs:file:///a/b.jpg");
  // The model answers with the URI that the element already has, so this is no move: no row is
  // written and the element stays live.
  KelvraNodeRef node = element->Rename(C("b.jpg"), CallbackRef());
  ASSERT_TRUE(node);
  EXPECT_EQ(S(node->GetURI()), "kelvra:fs:file:///a/b.jpg");
  EXPECT_TRUE(moves.writes.empty());
  EXPECT_TRUE(element->IsLive());
}

TEST_F(RenameAndMoveTest, AFailedRenameChangesNothing) {
  // Item() keeps its model to itself, so this test builds its own in order to set fails.
  auto model = boost::make_shared<RenamingModel>("kelvra:fs:file:///a");
  model->fails = true;
  CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg", model);
  element->SetRecordId(4);
  element->MarkDirty(kDirtyRecord);
  EXPECT_THROW(element->Rename(C("c.jpg"), CallbackRef()), std::runtime_error);
  EXPECT_TRUE(element->IsLive());
  // The mark has to survive, or the pending record update would be lost together with the failed
  // rename.
  EXPECT_EQ(element->GetDirtyFlags(), static_cast<uint32_t>(kDirtyRecord));
  EXPECT_TRUE(moves.writes.empty());
}

// An element and the model that holds it go once their node and the
// test let go: after a rename of the item itself, and for a stored child of
// a renamed folder, whose node leaves the relay with the rename.
TEST_F(RenameAndMoveTest, ARenameLeavesNoElementHeldByItsOldModel) {
  auto itemModel = boost::make_shared<HoldingModel>("kelvra:fs:file:///a", handler);
  // No element is passed in, so the call makes one and registers it with the model, as the check
  // of held below shows.
  KelvraNodeRef item = KelvraNode::MakeNodeForElement(C("kelvra:fs:file:///a/b.jpg"), handler, 2,
                                                     {}, itemModel);
  ASSERT_TRUE(item);
  CacheElementRef element = item->GetCacheElement();
  ASSERT_EQ(itemModel->held, element);
  element->SetRecordId(4);
  element->AddContentCapabilities(0x400);
  KelvraNodeRef renamed = item->Rename(C("c.jpg"), CallbackRef());
  ASSERT_TRUE(renamed);
  // Watches the element without keeping it alive. The test's own references have to go before the
  // check, or expired() would be false whatever the model does.
  boost::weak_ptr<CacheElement> old = element;
  element.reset();
  item.reset();
  // The test still owns the model, so an element held there would stay alive; both checks would
  // then fail.
  EXPECT_FALSE(itemModel->held);
  EXPECT_TRUE(old.expired());

  auto folderModel = boost::make_shared<HoldingModel>("kelvra:fs:file:///a", handler);
  auto childModel = boost::make_shared<HoldingModel>("kelvra:fs:file:///a/x", handler);
  KelvraNodeRef folder =
      KelvraNode::MakeNodeForElement(C("kelvra:fs:file:///a/x"), handler, 2, {}, folderModel);
  KelvraNodeRef child = KelvraNode::MakeNodeForElement(C("kelvra:fs:file:///a/x/c.jpg"), handler,
                                                      2, {}, childModel);
  ASSERT_TRUE(folder && child);
  folder->GetCacheElement()->SetRecordId(5);
  folder->GetCacheElement()->AddDescriptors(kDescContainer);
  // The stored row has the URI of the live child node, so the rename can get from the row to that
  // node.
  moves.childrenWithThumbnails = {{"kelvra:fs:file:///a/x/c.jpg", 9}};
  // The test handler canonicalises no folder URI, so no new node comes back.
  folder->Rename(C("y"), CallbackRef());
  // The test still holds the child here, so null means that the relay gave the node up, not that
  // the node died.
  EXPECT_EQ(KelvraNode::FindNode(C("kelvra:fs:file:///a/x/c.jpg")), nullptr);
  boost::weak_ptr<CacheElement> oldChild = child->GetCacheElement();
  child.reset();
  folder.reset();
  EXPECT_FALSE(childModel->held);
  EXPECT_FALSE(folderModel->held);
  EXPECT_TRUE(oldChild.expired());
}

TEST_F(RenameAndMoveTest, AFolderTakesItsStoredDescendantsAlong) {
  CacheElementRef folder = Item("/a/x", kDescContainer);
  folder->SetDisplayPath(C("/a/x"));
  folder->SetFileUrl(C("file:///a/x"));
  // The second row's parent, /a/x/y/a, has no row of its own. Each row carries its full paths and
  // has to be rewritten from those alone.
  moves.folders = {{"/a/x/y", "/a/x", "/a/x/y", "file:///a/x/y", 7},
                   // A later "/a/x" in a name is not the moved path.
                   {"/a/x/y/a/x", "/a/x/y/a", "/a/x/y/a/x", "file:///a/x/y/a/x", 8}};
  auto carrier = CacheElement::CreateEmpty();
  carrier->CopyIdentityFrom(*folder);
  // Stands for the folder at its new place: the leading "/a/x" of each descendant is to become
  // "/b".
  auto target = CacheElement::Create(handler, C("/b"), boost::make_shared<RecordingModel>());
  target->SetDisplayPath(C("/b"));
  target->SetFileUrl(C("file:///b"));
  target->SetRecordId(4);
  // Row 8 goes from /a/x/y/a/x to /b/y/a/x: only the leading /a/x is replaced and the one at the
  // end stays. Its parent, display path and file URL change in the same way.
  folder->MoveDescendants(C("/a/x"), *target, CallbackRef());
  // Each folder gives two lines, first the move of its child rows and then its own paths. The
  // record IDs stay the same.
  EXPECT_EQ(moves.writes, (std::vector<std::string>{
                              "Children /a/x/y>/b/y #7", "Paths /b/y /b /b/y file:///b/y #7",
                              "Children /a/x/y/a/x>/b/y/a/x #8",
                              "Paths /b/y/a/x /b/y/a /b/y/a/x file:///b/y/a/x #8"}));
  EXPECT_EQ(images.moves,
            (std::vector<std::string>{"folders /a/x/y>/b/y", "folders /a/x/y/a/x>/b/y/a/x"}));

  // A progress callback that cancels at once: nothing is rewritten.
  moves.writes.clear();
  auto cancel = boost::make_shared<CancelAtOnce>();
  // The rows are still in moves.folders, so without the cancel the same four writes would appear
  // again.
  folder->MoveDescendants(C("/a/x"), *target, MakeCallback(&CancelAtOnce::Receive, cancel));
  EXPECT_EQ(cancel->calls, 1);
  EXPECT_TRUE(moves.writes.empty());
}

TEST_F(RenameAndMoveTest, AMovedFileReplacesTheRowAtItsNewPathAndLeavesAnEmptyElement) {
  CacheElementRef element = Item("/a/b.jpg");
  // Some pixels have to be present at the start, so that finding none at the end means the move
  // dropped them.
  element->GetThumbnailInfoset()->SetPixels(
      Velmira::Pixels::Make(2, 2, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 3, true));
  // The first path update is refused, and LoadRecord() then reports row 9 at the new path as the
  // one in the way.
  moves.pathConflicts = 1;
  moves.rowAtPath = 9;
  element->MoveTo(C("/c/b.jpg"), boost::make_shared<RecordingModel>());
  // Refused once, then row 9 is deleted and the update is tried again. Row 4, that of the moved
  // file, is the one that stays.
  EXPECT_EQ(moves.writes, (std::vector<std::string>{"RecordPath /c/b.jpg /c #4", "Delete #9",
                                                    "RecordPath /c/b.jpg /c #4"}));
  // Row 4 belongs to the new path now. With the ID at 0 the old element no longer refers to it.
  EXPECT_EQ(element->GetRecordId(), 0);
  EXPECT_TRUE(element->WasMoved());
  EXPECT_FALSE(element->GetThumbnailInfoset()->GetPixels());
  // Empty yet looked up: the absent thumbnail counts as an answer, not as something still to be
  // fetched.
  EXPECT_TRUE(element->GetThumbnailInfoset()->IsLookedUp());
}

} // namespace
} // namespace KelvraCore::test
