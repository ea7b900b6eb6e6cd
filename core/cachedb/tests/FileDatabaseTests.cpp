// Tests of the legacy file database: files, keywords, folder marks and the
// schema, in "kelvradb" beside the node store's database.
#include "StoreTestSupport.h"

#include <thread>

#include "core/cachedb/EmbeddedServer.h"
#include "core/cachedb/SqlDb.h"

namespace KelvraCore::test {
namespace {

using Value = SqlDb::Value;

// Puts body inside a complete packet so that a test writes only its properties. Body may use the
// prefixes declared here (tessaline, xmp, xmpGImg, rdf) and is inserted unescaped, so it must be
// well-formed XML.
SXMPMeta Xmp(const std::string& body) {
  std::string packet =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:tessaline='http://ns.adobe.com/photoshop/1.0/' "
      "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:xmpGImg='http://ns.adobe.com/xap/1.0/g/img/'>" +
      body + "</rdf:Description></rdf:RDF></x:xmpmeta>";
  return SXMPMeta(packet.data(), static_cast<unsigned>(packet.size()));
}
std::string Keywords(std::initializer_list<std::string> items) {
  std::string s = "<tessaline:Keywords><rdf:Bag>";
  for (const std::string& item : items)
    s += "<rdf:li>" + item + "</rdf:li>";
  return s + "</rdf:Bag></tessaline:Keywords>";
}

// The tests share the process's one database object, so a test starts from what SetUp clears
// rather than from a new database. Keyword rows outlive Clear; the tests therefore count a named
// keyword or a file's links, not the whole table.
class FileDatabaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    db = GetSqlDb(true);
    ASSERT_NE(db, nullptr);
    // GetSqlDb opens only an object it has just made. After a test that closed the database it
    // hands out the same closed object, which has to be opened again here.
    if (!db->IsConnected())
      db->Open();
    ASSERT_TRUE(db->Clear());
  }
  std::string Value1(const std::string& query, const std::vector<Value>& values = {}) {
    std::vector<SqlDb::Row> rows;
    db->QueryRows(query, values, &rows);
    return rows.empty() || rows[0].empty() ? "<none>" : S(rows[0][0]);
  }
  // Returns the id that InsertFile leaves in the record's key. The times and the size are fixed so
  // that the tests can compare whole columns.
  uint32_t Insert(const std::string& folder, const std::string& name, uint32_t flags = 0, const std::string& body = "") {
    SqlDb::FileRecord r;
    r.flags = flags;
    r.key.folder = C(folder);
    r.key.name = C(name);
    // Seconds since the start of 1904: less the 2082844800 seconds up to 1970 this is 1209645000,
    // the Unix time of 2008-05-01 12:30:00 UTC. The creation time is 86400 less, one day earlier.
    r.modified = 3292489800; // 2008-05-01 12:30:00
    r.created = 3292403400;  // 2008-04-30 12:30:00
    r.size = 42;
    r.xmp = Xmp(body);
    EXPECT_TRUE(db->InsertFile(r));
    return r.key.id;
  }
  // The file's keywords joined by commas, sorted by the query so that the order in which links
  // were made does not matter.
  std::string Linked(uint32_t id) {
    std::vector<SqlDb::Row> rows;
    db->QueryRows("SELECT k.keyword FROM FilesKeywords fk JOIN Keywords k ON k.id = fk.keywordId WHERE fk.fileId = "
                  "? ORDER BY k.keyword",
                  {Value::UInt(id)}, &rows);
    std::string out;
    for (auto& row : rows)
      out += (out.empty() ? "" : ",") + S(row[0]);
    return out;
  }
  // Joins folder and name without a separator, because the folder comes back with its closing
  // slash.
  std::string Listed(const std::string& folder) {
    std::vector<KelvraDatabase::FileListEntry> files;
    EXPECT_TRUE(db->GetFilesInFolder(C(folder), true, files));
    std::string out;
    for (auto& file : files)
      out += (out.empty() ? "" : ",") + S(file.folder) + S(file.name);
    return out;
  }

  SqlDb* db = nullptr;
};

TEST_F(FileDatabaseTest, InsertedFilesAndTheirColumns) {
  uint32_t id = Insert("/Pictures", "IMG_0001.JPG");
  ASSERT_NE(id, 0u);
  std::vector<Value> key = {Value::UInt(id)};
  // The folder gains its closing slash, the file type is lowered, and bestCreated falls back to
  // the creation time. The modification time is below 2^32, so the low half holds it whole and the
  // high half is 0. CONCAT answers NULL if one argument is NULL, so the match also shows that each
  // column is set.
  EXPECT_EQ(Value1("SELECT CONCAT(folder, '|', fileType, '|', modified, '|', created, '|', bestCreated, '|', "
                   "modDateLow, '|', modDateHigh, '|', rating) FROM Files WHERE id = ?",
                   key),
            "/Pictures/|jpg|2008-05-01 12:30:00|2008-04-30 12:30:00|2008-04-30 12:30:00|3292489800|0|0");
  uint32_t bare = Insert("/Pictures/", "README");
  EXPECT_EQ(Value1("SELECT fileType FROM Files WHERE id = ?", {Value::UInt(bare)}), "");

  // Ratings through the framework's integer reading; captions in form C.
  uint32_t rated = Insert("/p", "r.jpg", KelvraDatabase::kFileRating | KelvraDatabase::kFileDescription,
                          "<xmp:Rating>x</xmp:Rating><tessaline:Caption>e\xCC\x81</tessaline:Caption>");
  // The rating "x" reads as 0, and e with a combining acute (65 CC 81) is stored as the single
  // letter C3 A9.
  EXPECT_EQ(Value1("SELECT CONCAT(rating, description) FROM Files WHERE id = ?", {Value::UInt(rated)}),
            "0\xC3\xA9");
  uint32_t half = Insert("/p", "h.jpg", KelvraDatabase::kFileRating, "<xmp:Rating>3.5</xmp:Rating>");
  // Only the row's presence is checked: a fractional rating must not make the insert fail, while
  // the stored number is left open.
  EXPECT_NE(Value1("SELECT rating FROM Files WHERE id = ?", {Value::UInt(half)}), "<none>");

  // The metadata text leaves embedded images out; the best creation date
  // replaces the creation time.
  uint32_t meta = Insert("/p", "m.jpg", KelvraDatabase::kFileMetadataText,
                         "<xmp:CreateDate>2007-01-02T03:04:05Z</xmp:CreateDate><xmp:Thumbnails><rdf:Alt>"
                         "<rdf:li rdf:parseType='Resource'><xmpGImg:width>64</xmpGImg:width>"
                         "<xmpGImg:image>QUJD</xmpGImg:image></rdf:li></rdf:Alt></xmp:Thumbnails>");
  std::string text = Value1("SELECT metablob FROM Files WHERE id = ?", {Value::UInt(meta)});
  EXPECT_NE(text.find("64"), std::string::npos) << text;
  EXPECT_EQ(text.find("QUJD"), std::string::npos) << text;
  EXPECT_EQ(Value1("SELECT bestCreated FROM Files WHERE id = ?", {Value::UInt(meta)}), "2007-01-02 03:04:05");

  // Found by folder and name, given without the closing slash; the lookup fills in the id.
  KelvraDatabase::FileKey found;
  found.folder = C("/Pictures");
  found.name = C("IMG_0001.JPG");
  ASSERT_TRUE(db->FindFile(found));
  EXPECT_EQ(found.id, id);
  KelvraDatabase::FileKey missing;
  missing.id = 999999;
  EXPECT_FALSE(db->FindFile(missing));
  EXPECT_EQ(S(missing.folder), "");
}

TEST_F(FileDatabaseTest, FolderListingsMatchOnlyThemselvesAndBelow) {
  // /a/bc begins with the text /a/b but is not below it. In a LIKE pattern the _ and % of /x/a_b%
  // would also match /x/aXbY, and /A/B differs from /a/b in case alone.
  Insert("/a/b", "1");
  Insert("/a/b/c", "2");
  Insert("/a/bc", "3");
  Insert("/x/a_b%", "4");
  Insert("/x/aXbY", "5");
  Insert("/A/B", "6");
  EXPECT_EQ(Listed("/a/b"), "/a/b/1,/a/b/c/2");
  EXPECT_EQ(Listed("/x/a_b%/"), "/x/a_b%/4");
  // Deleting is not recursive, unlike the listing: /a/b/1 goes and /a/b/c/2 stays.
  EXPECT_TRUE(db->DeleteFolderFiles(C("/a/b")));
  EXPECT_EQ(Listed("/a"), "/a/b/c/2,/a/bc/3");
  KelvraDatabase::FileKey key;
  key.folder = C("/a/bc/");
  key.name = C("3");
  EXPECT_TRUE(db->DeleteFile(key));
  EXPECT_EQ(Listed("/a"), "/a/b/c/2");

  EXPECT_FALSE(db->IsFolderInSync(C("/a/b")));
  db->SetFolderInSync(C("/a/b"), 1);
  EXPECT_TRUE(db->IsFolderInSync(C("/a/b/")));
  db->SetFolderInSync(C("/a/b"), 0);
  EXPECT_FALSE(db->IsFolderInSync(C("/a/b")));
  // Marking the folder again reuses its row, and clearing the mark keeps that row, so the count
  // stays at 1.
  db->SetFolderInSync(C("/a/b"), 0);
  EXPECT_EQ(Value1("SELECT COUNT(*) FROM Folders"), "1");
}

TEST_F(FileDatabaseTest, KeywordsAreSharedAndRelinked) {
  // The empty item makes no link, and "Beach" is lowered, so the second file links to the same
  // keyword row.
  uint32_t a = Insert("/k", "a", KelvraDatabase::kFileKeywords, Keywords({"Beach", "", "A", "B"}));
  uint32_t b = Insert("/k", "b", KelvraDatabase::kFileKeywords, Keywords({"beach"}));
  EXPECT_EQ(Value1("SELECT COUNT(*) FROM Keywords WHERE keyword = 'beach'"), "1");
  EXPECT_EQ(Linked(a), "a,b,beach");
  EXPECT_EQ(Linked(b), "beach");

  SqlDb::FileRecord r;
  r.flags = KelvraDatabase::kFileKeywords;
  // The record carries an id and the keyword flag but no name; the name check below shows that
  // parts without a flag are not overwritten.
  r.key.id = a;
  r.xmp = Xmp(Keywords({"B", "C"}));
  ASSERT_TRUE(db->UpdateFile(r));
  EXPECT_EQ(Linked(a), "b,c");
  EXPECT_EQ(Value1("SELECT name FROM Files WHERE id = ?", {Value::UInt(a)}), "a");
  r.xmp = Xmp("");
  ASSERT_TRUE(db->UpdateFile(r));
  EXPECT_EQ(Linked(a), "");

  // 300 characters, cut to 255. In form C the accented letter is one character, the 255th, so it
  // is kept; the node store's form D loses it. The second update must find the keyword by the same
  // cut text.
  std::string longKeyword = std::string(254, 'k') + "\xC3\xA9" + std::string(45, 'z');
  r.xmp = Xmp(Keywords({longKeyword}));
  ASSERT_TRUE(db->UpdateFile(r));
  ASSERT_TRUE(db->UpdateFile(r));
  EXPECT_EQ(Linked(a), std::string(254, 'k') + "\xC3\xA9");

  // A file whose row is missing is inserted.
  SqlDb::FileRecord fresh;
  fresh.flags = KelvraDatabase::kFileName;
  fresh.key.folder = C("/k");
  fresh.key.name = C("new");
  ASSERT_TRUE(db->UpdateFile(fresh));
  EXPECT_NE(fresh.key.id, 0u);

  // Clearing keeps the keywords.
  ASSERT_TRUE(db->Clear());
  EXPECT_EQ(Value1("SELECT COUNT(*) FROM Files"), "0");
  EXPECT_NE(Value1("SELECT COUNT(*) FROM Keywords"), "0");
}

TEST_F(FileDatabaseTest, OtherSchemaVersionIsRebuilt) {
  Insert("/s", "1");
  // A version other than 10 makes Open rebuild the tables, which loses the files. GROUP_CONCAT
  // would show a leftover version row as a second number.
  db->Execute("DELETE FROM SchemaVersion");
  db->Execute("INSERT INTO SchemaVersion VALUES (9)");
  db->Close();
  db->Open();
  EXPECT_EQ(Value1("SELECT GROUP_CONCAT(id) FROM SchemaVersion"), "10");
  EXPECT_EQ(Value1("SELECT COUNT(*) FROM Files"), "0");
  db->Execute("DELETE FROM SchemaVersion");
  // Without a version row the answer is -1, which the next Open treats like another version.
  EXPECT_EQ(db->GetSchemaVersion(), -1);
  db->Close();
  db->Open();
  EXPECT_EQ(db->GetSchemaVersion(), 10);
  // Beside the node store, on the same server.
  EXPECT_NE(GetSqlStore(false), nullptr);
  EXPECT_TRUE(GetSqlStore(false)->IsConnected());
}

TEST_F(FileDatabaseTest, WorkerThreadsRegisterOnceAndEndTheirUse) {
  int before = EmbeddedServer::CountThreadsInUse();
  int during = -1;
  bool ended = false;
  std::string errors;
  // An exception that leaves a thread's function ends the process, so errors are collected as text
  // and checked after the join. Joining before each read also makes the plain variables safe to
  // share.
  std::thread worker([&] {
    try {
      Insert("/t", "1");
      Insert("/t", "2");
    } catch (const Tarvo::CError& e) {
      errors += ErrorOf(e);
    }
    // Taken while the worker is still registered. If its two inserts had registered it twice, the
    // final count would not return to the starting one.
    during = EmbeddedServer::CountThreadsInUse();
    db->EndThread();
    // Ending a use that has already ended must change nothing; a second decrement would leave the
    // final count too low.
    db->EndThread();
    ended = !EmbeddedServer::IsThreadInUse(EmbeddedServer::kFileDatabase);
  });
  worker.join();
  // The same check for a thread that leaves through EndThreadUse instead of EndThread.
  std::thread other([&] {
    try {
      Insert("/t", "3");
    } catch (const Tarvo::CError& e) {
      errors += ErrorOf(e);
    }
    db->EndThreadUse();
  });
  other.join();
  EXPECT_EQ(errors, "");
  EXPECT_GE(during, before + 1);
  EXPECT_TRUE(ended);
  EXPECT_EQ(EmbeddedServer::CountThreadsInUse(), before);
  EXPECT_EQ(Listed("/t"), "/t/1,/t/2,/t/3");
}

} // namespace
} // namespace KelvraCore::test
