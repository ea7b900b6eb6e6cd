// Tests of record moves and deletes: records follow renamed folders and go
// with their keyword links, metadata rows and swatches.
#include "StoreTestSupport.h"

namespace KelvraCore::test {
namespace {

// Runs folder renames, path changes and deletes through the store, then reads the tables back with
// plain SQL to see which rows moved, stayed or went. Each test first builds records and hangs
// dependent rows on their ids, calls the store, and compares paths and row counts by those same
// ids. Ids are the fixed point throughout, since a path may change or pass to another record.
const char kMoveRoot[] = "kelvra:fs:file:///";

class MoveTest : public StoreTest {
protected:
  /// A record under parent; a cached child when thumbnail is set.
  FakeRecord Child(const std::string& parent, const std::string& name, bool thumbnail) {
    FakeRecord r(parent + "/" + name, parent);
    r.name = name;
    r.fileUrl = "file:///old/" + name;
    // These two fields are all that tells a cached child from a plain one, and MoveChildRows acts
    // on that difference.
    if (thumbnail) {
      r.contentCapabilities = 0x400;
      r.thumbnailCookie = "thumb";
    }
    r.recordId = Insert(r);
    r.itemContentCookie = "c";
    EXPECT_TRUE(store->UpdateItemContent(r));
    if (thumbnail) {
      EXPECT_TRUE(store->UpdateThumbnail(r));
    }
    return r;
  }
  /// A keyword link, a metadata row and a swatch for the record.
  void AddDependents(uint32_t id, const std::string& family = "FileSystem") {
    std::string n = std::to_string(id);
    // IGNORE lets a link that already exists pass without an error. Every record gets the same
    // keyword, 7, so links differ by record id alone.
    store->ExecuteQuery(("INSERT IGNORE INTO " + family + "_NodesKeywords VALUES (" + n + ", 7)").c_str());
    // The metadata and swatch tables below belong to the FileSystem family by name, so a record of
    // another family gets just its link.
    if (family != "FileSystem")
      return;
    store->ExecuteQuery(("INSERT INTO FileSystem_NodesMeta (id, title) VALUES (" + n + ", 't')").c_str());
    store->ExecuteQuery(("INSERT INTO FileSystem_NodesSwatches VALUES (" + n + ", 'g', 's')").c_str());
  }
  /// Rows of the record in links, metadata and swatches: "LMS" counts.
  std::string Dependents(uint32_t id) {
    // The three counts are joined as text, not added: "111" is one row in each table, "000" none,
    // and a second keyword link would give "211".
    std::string n = std::to_string(id);
    return Value("SELECT COUNT(*) FROM FileSystem_NodesKeywords WHERE nodeId = " + n) +
           Value("SELECT COUNT(*) FROM FileSystem_NodesMeta WHERE id = " + n) +
           Value("SELECT COUNT(*) FROM FileSystem_NodesSwatches WHERE id = " + n);
  }
  std::string PathOf(uint32_t id) { return Value("SELECT path FROM FileSystem_Nodes WHERE id = " + std::to_string(id)); }
};

TEST_F(MoveTest, RenamedFolderTakesItsCachedChildren) {
  std::string oldPath = std::string(kMoveRoot) + "pics/old";
  std::string newPath = std::string(kMoveRoot) + "pics/new";
  FakeRecord folder(oldPath, std::string(kMoveRoot) + "pics");
  folder.immediateDescriptors = 4;
  folder.recordId = Insert(folder);
  FakeRecord a = Child(oldPath, "a.jpg", true);
  FakeRecord b = Child(oldPath, "b.jpg", true);
  FakeRecord plain = Child(oldPath, "c.txt", false);
  AddDependents(a.recordId);

  // The record now describes the new place while its row still holds the old path, which is why
  // the old path is passed separately.
  folder.path = newPath;
  folder.fileUrl = "file:///pics/new";
  folder.displayPath = "/pics/new";
  ASSERT_TRUE(store->MoveChildRows(folder, C(oldPath)));
  ASSERT_TRUE(store->UpdatePaths(folder));

  EXPECT_EQ(PathOf(folder.recordId), newPath);
  for (const FakeRecord* child : {&a, &b}) {
    std::string id = std::to_string(child->recordId);
    EXPECT_EQ(PathOf(child->recordId), newPath + "/" + child->name);
    EXPECT_EQ(Value("SELECT parentPath FROM FileSystem_Nodes WHERE id = " + id), newPath);
    // The hash columns must change together with the paths they are computed from, so both are
    // checked against a CRC of the new text.
    EXPECT_EQ(Value("SELECT parentPathHash FROM FileSystem_Nodes WHERE id = " + id), std::to_string(Crc(newPath)));
    EXPECT_EQ(Value("SELECT pathHash FROM FileSystem_Nodes WHERE id = " + id),
              std::to_string(Crc(newPath + "/" + child->name)));
    EXPECT_EQ(Value("SELECT fileUrl FROM FileSystem_Nodes WHERE id = " + id), "file:///pics/new/" + child->name);
    EXPECT_EQ(Value("SELECT displayPath FROM FileSystem_Nodes WHERE id = " + id), "/pics/new/" + child->name);
  }
  // A moved record keeps its rows; children without a thumbnail stay.
  EXPECT_EQ(Dependents(a.recordId), "111");
  EXPECT_EQ(PathOf(plain.recordId), oldPath + "/c.txt");
  BasicResultSetRef children = store->LoadChildren(C("fileSystem"), C(newPath));
  int count = 0;
  while (children->Next())
    ++count;
  // The two are a.jpg and b.jpg; c.txt is still under the old path and isn't listed here.
  EXPECT_EQ(count, 2);
}

TEST_F(MoveTest, ChildWhoseNewPathIsTakenLosesItsRecordOthersMove) {
  std::string oldPath = std::string(kMoveRoot) + "old";
  std::string newPath = std::string(kMoveRoot) + "new";
  FakeRecord a = Child(oldPath, "a.jpg", true);
  FakeRecord b = Child(oldPath, "b.jpg", true);
  // Holds new/a.jpg before the move, so a.jpg has nowhere to go while b.jpg finds its new path
  // free.
  FakeRecord squatter = Child(newPath, "a.jpg", false);
  AddDependents(a.recordId);
  AddDependents(squatter.recordId);
  // This folder is never inserted: the move of the children needs the record's new path and the
  // old path, not a row for the folder.
  FakeRecord folder(newPath, kMoveRoot);
  ASSERT_TRUE(store->MoveChildRows(folder, C(oldPath)));
  EXPECT_EQ(PathOf(a.recordId), "<none>");
  EXPECT_EQ(Dependents(a.recordId), "000");
  EXPECT_EQ(PathOf(squatter.recordId), newPath + "/a.jpg");
  EXPECT_EQ(Dependents(squatter.recordId), "111");
  // One taken path doesn't stop the move or make it fail; the remaining children still get their
  // new paths.
  EXPECT_EQ(PathOf(b.recordId), newPath + "/b.jpg");
}

TEST_F(MoveTest, UpdatePathsSparesTheElementsOwnRecord) {
  FakeRecord r(std::string(kMoveRoot) + "x.jpg", kMoveRoot);
  r.recordId = Insert(r);
  AddDependents(r.recordId);
  // The path did not change: the record and its rows stay.
  ASSERT_TRUE(store->UpdatePaths(r));
  EXPECT_EQ(PathOf(r.recordId), r.path);
  EXPECT_EQ(Dependents(r.recordId), "111");

  // Another record at the new path goes with its rows.
  FakeRecord other(std::string(kMoveRoot) + "y.jpg", kMoveRoot);
  other.recordId = Insert(other);
  AddDependents(other.recordId);
  // Here the record being updated wins and the one already at the path goes, the reverse of
  // MoveChildRows, where the occupant stays and the moved child is lost.
  r.path = other.path;
  ASSERT_TRUE(store->UpdatePaths(r));
  EXPECT_EQ(PathOf(r.recordId), other.path);
  EXPECT_EQ(Dependents(r.recordId), "111");
  EXPECT_EQ(PathOf(other.recordId), "<none>");
  EXPECT_EQ(Dependents(other.recordId), "000");
}

TEST_F(MoveTest, DeletesTakeDependentRows) {
  std::string folder = std::string(kMoveRoot) + "f";
  FakeRecord sub = Child(folder, "sub", false);
  // Apart from the name, this value is what sets sub apart from the two files beside it, and
  // DeleteFileChildren passes over it for that.
  store->ExecuteQuery(("UPDATE FileSystem_Nodes SET immediateDescriptors = 4 WHERE id = " +
                       std::to_string(sub.recordId)).c_str());
  FakeRecord file1 = Child(folder, "1.ai", false);
  FakeRecord file2 = Child(folder, "2.ai", false);
  FakeRecord elsewhere = Child(std::string(kMoveRoot) + "g", "3.ai", false);
  for (const FakeRecord* r : {&sub, &file1, &file2, &elsewhere})
    AddDependents(r->recordId);

  // Ids 0 and 0xFFFFFFFF are no records; other extensions own no paths.
  EXPECT_TRUE(store->DeleteRecord(C("fileSystem"), 0));
  EXPECT_TRUE(store->DeleteRecord(C("fileSystem"), 0xFFFFFFFFu));
  EXPECT_FALSE(store->DeleteFileChildren(C("other"), C(folder)));
  EXPECT_FALSE(store->DeleteRecordAtPath(C("other"), C(file1.path)));
  // The lambda changes a copy, so file1 keeps its own extension and path for the checks that
  // follow.
  EXPECT_FALSE(store->UpdatePaths([&] { FakeRecord e = file1; e.extension = "other"; return e; }()));
  EXPECT_EQ(store->CountRecords(C("fileSystem"), false), 4u);

  ASSERT_TRUE(store->DeleteFileChildren(C("fileSystem"), C(folder)));
  EXPECT_EQ(PathOf(sub.recordId), sub.path);
  EXPECT_EQ(Dependents(sub.recordId), "111");
  for (const FakeRecord* r : {&file1, &file2}) {
    EXPECT_EQ(PathOf(r->recordId), "<none>");
    EXPECT_EQ(Dependents(r->recordId), "000");
  }
  ASSERT_TRUE(store->DeleteRecordAtPath(C("fileSystem"), C(elsewhere.path)));
  EXPECT_EQ(Dependents(elsewhere.recordId), "000");
  ASSERT_TRUE(store->DeleteRecord(C("fileSystem"), sub.recordId));
  EXPECT_EQ(Dependents(sub.recordId), "000");
  // Of the four records, two went with the folder's files, one by path and one by id, which leaves
  // 0.
  EXPECT_EQ(store->CountRecords(C("fileSystem"), false), 0u);

  // Other extensions: the record and its links.
  FakeRecord ext("ext:item", "ext:");
  ext.extension = "other";
  ext.recordId = Insert(ext);
  // Dependents reads the FileSystem tables, so this link is checked by counting the whole
  // Ext_NodesKeywords table instead.
  AddDependents(ext.recordId, "Ext");
  ASSERT_TRUE(store->DeleteRecord(C("other"), ext.recordId));
  EXPECT_EQ(store->CountRecords(C("other"), false), 0u);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Ext_NodesKeywords"), "0");
}

} // namespace
} // namespace KelvraCore::test
