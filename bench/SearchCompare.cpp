// SearchCompare.cpp - a recursive search node beside the embedded server's C API.
//
// A store of 100,000 records in 1,000 folders (100 chains 10 folders
// deep), with keywords and creation dates, over real empty files whose
// modification dates match the rows. Three searches (file name contains,
// keyword equals, creation date in a range) run as a recursive search
// node: its cache-search job runs slice after slice until the node's
// children are good, checking each found file on disk. The reference runs
// the same prepared statements, one per folder, through the C API
// (prepare, execute, fetch) in the same program on the same server.
//
// Prints, per search: the store part (our Search calls over the folders
// beside the raw statements; goal: ours/raw at most 1.2) and the whole
// search with its file checks in rows per second. Each side's best of
// several rounds counts; the load average is printed before and after.
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <mysql.h>
#include <zlib.h>

#include "common/FileSystemUtilities.h"
#include "common/ZFileSpec.h"
#include "core/cachedb/EmbeddedServer.h"
#include "core/cachedb/SqlStore.h"
#include "core/cachedb/StoreServices.h"
#include "core/fs/FileSystemExtension.h"
#include "core/cache/ChildrenInfoset.h"
#include "core/nodes/PersistentRecord.h"
#include "core/cache/CacheElement.h"
#include "core/cache/KelvraNode.h"
#include "core/search/SearchJobs.h"
#include "core/search/SearchModel.h"

using namespace KelvraCore;
using Tarvo::CString;

namespace {

// A worker thread builds a tree of files and the store rows that describe them, adds keywords and
// creation dates with plain SQL, then times each search in three ways: through the store, through
// raw prepared statements and through a search node. Each Shape states one search twice, as
// conditions for our side and as SQL with operands for the raw side, and the two must select the
// same rows. The row counts are compared after the rounds, and a mismatch ends the program before
// a time is printed. The main thread sets the environment before the worker starts and takes the
// store and the server down after it has ended.
constexpr int kChains = 100;
constexpr int kDepth = 10;
constexpr int kPerFolder = 100;
constexpr int kRounds = 3;

// The same checksum fills the path hashes of the inserted records and the first parameter of the
// raw statements. If the two differed, the raw side would find no rows.
uint32_t Crc(const std::string& s) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// The least a store row needs: path, parent, name, URL, modification date and whether it is a
// folder vary, and the other getters answer fixed or empty values. Keywords and creation dates are
// not set here but by SQL in Run.
struct Record : PersistentRecord {
  std::string path, parent, name, url;
  uint32_t id = 0;
  uint64_t modified = 0;
  bool folder = false;
  CString GetPath() const override { return CString::FromUTF8(path); }
  int32_t GetRecordId() const override { return static_cast<int32_t>(id); }
  CString GetExtensionName() const override { return CString("fileSystem"); }
  uint32_t GetPathHash() const override { return Crc(path); }
  CString GetName() const override { return CString::FromUTF8(name); }
  CString GetParentPath() const override { return CString::FromUTF8(parent); }
  uint32_t GetParentPathHash() const override { return Crc(parent); }
  int64_t GetCreated() const override { return 1; }
  boost::shared_ptr<void> GetEmptyPointer() const override { return {}; }
  int64_t GetModified() const override { return static_cast<int64_t>(modified); }
  // Files answer 1 although they are empty on disk, because the SQL in Run picks out the file rows
  // with size > 0 and must leave the folders out.
  uint64_t GetSize() const override { return folder ? 0 : 1; }
  CString GetSortName() const override { return CString::FromUTF8(name); }
  CString GetDisplayPath() const override { return CString::FromUTF8(url); }
  CString GetFileUrl() const override { return CString::FromUTF8(url); }
  uint32_t GetImmediateDescriptors() const override { return folder ? 4 : 0; }
  uint32_t GetCapabilities() const override { return 0x1F; }
  uint32_t GetItemFlags() const override { return 2; }
  CString GetFileFormat() const override { return CString(); }
  CString GetMimeType() const override { return CString(); }
  uint32_t GetContentCapabilities() const override { return 0; }
  uint32_t GetContentThumbDescriptors() const override { return 0; }
  int32_t GetPageCount() const override { return 1; }
  CString GetTooltip() const override { return CString(); }
  uint32_t GetMediaType() const override { return 0; }
  CString GetLinkTargetPath() const override { return CString(); }
  int32_t GetWidth() const override { return 0; }
  int32_t GetHeight() const override { return 0; }
  int32_t GetRotation() const override { return 0; }
  int32_t GetRating() const override { return 0; }
  uint32_t GetAvailableImages() const override { return 0; }
  int32_t GetColorMode() const override { return -1; }
  CString GetLabel() const override { return CString(); }
  CString GetColorProfile() const override { return CString(); }
  uint32_t GetXResolution() const override { return 0; }
  uint32_t GetYResolution() const override { return 0; }
  XMP_DateTime GetBestCreated() const override { return XMP_DateTime(); }
  CString GetBitDepth() const override { return CString(); }
  CString GetEmptyString() const override { return CString(); }
  CString GetImmediateCookie() const override { return CString(); }
  CString GetItemCookie() const override { return CString(); }
  CString GetItemContentCookie() const override { return CString(); }
  CString GetChildrenCookie() const override { return CString(); }
  CString GetThumbnailCookie() const override { return CString(); }
  CString GetPreviewCookie() const override { return CString(); }
  CString GetFullsizeCookie() const override { return CString(); }
  CString GetMetadataCookie() const override { return CString(); }
  CString GetQuickMetadataCookie() const override { return CString(); }
  boost::shared_ptr<Metadata> GetMetadata() const override { return boost::shared_ptr<Metadata>(); }
  boost::shared_ptr<Velmira::Pixels> GetThumbnailPixels() const override { return {}; }
  boost::shared_ptr<Velmira::Pixels> GetFullsizePixels() const override { return {}; }
  boost::shared_ptr<Velmira::Pixels> GetPreviewPixels() const override { return {}; }
};

double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Answers an empty string where /proc/loadavg cannot be read. The line end is cut off because the
// text is printed in the middle of a line.
std::string LoadAverage() {
  char text[128] = {};
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (!std::fgets(text, sizeof(text), f))
      text[0] = 0;
    std::fclose(f);
  }
  std::string out = text;
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

// Holds the client library's per-thread state for one scope. Run ends that state after its setup,
// so every later use of the raw connection, including closing it, sits inside one of these.
struct RawUse {
  RawUse() { mysql_thread_init(); }
  ~RawUse() { mysql_thread_end(); }
};

/// One search: its conditions, and the statement and operands the store
/// makes of them.
struct Shape {
  const char* name;
  std::vector<SearchCondition> conditions;
  // The parameters are bound in a fixed order: hash of the folder path, the folder path, the
  // operands, then the two dates if days is set.
  std::string sql;
  std::vector<std::string> operands;
  bool days;
};

// The statement is prepared, executed, fetched and closed anew for each folder, so one timed pass
// over the tree prepares it 1,000 times. An error in preparing or executing ends the program, as a
// time without its rows would mean nothing.
size_t RawSearch(MYSQL* connection, const Shape& shape, const std::string& folder) {
  MYSQL_STMT* s = mysql_stmt_init(connection);
  if (mysql_stmt_prepare(s, shape.sql.c_str(), shape.sql.size()) != 0) {
    std::fprintf(stderr, "prepare %s: %s\n", shape.name, mysql_stmt_error(s));
    std::exit(1);
  }
  // Eight slots hold the hash, the folder, the operands and two dates, and nothing checks the
  // index. A shape can thus have six operands, or four with dates; those in Run use at most four
  // slots in all.
  MYSQL_BIND binds[8];
  unsigned long lengths[8];
  std::memset(binds, 0, sizeof(binds));
  std::string texts[8];
  uint32_t hash = Crc(folder);
  int n = 0;
  binds[n].buffer_type = MYSQL_TYPE_LONG;
  binds[n].buffer = &hash;
  // Without this a checksum of 2^31 or more would be sent as a negative number and match no row.
  binds[n].is_unsigned = 1;
  ++n;
  auto text = [&](const std::string& value) {
    // The bind keeps a pointer into this copy until the statement is executed. The strings sit in
    // a fixed array, so they do not move as more are added.
    texts[n] = value;
    lengths[n] = value.size();
    binds[n].buffer_type = MYSQL_TYPE_VAR_STRING;
    binds[n].buffer = texts[n].data();
    binds[n].buffer_length = value.size();
    binds[n].length = &lengths[n];
    ++n;
  };
  text(folder);
  for (const std::string& operand : shape.operands)
    text(operand);
  // Declared outside the block below because the binds still point here when the statement is
  // executed.
  MYSQL_TIME days[2];
  if (shape.days) {
    for (int i = 0; i < 2; ++i) {
      // Clearing the structure leaves the time of day at midnight, so the range runs from the
      // start of 5 March 2008 up to, but not including, the start of 10 March, like the text
      // operands of the shape's conditions.
      std::memset(&days[i], 0, sizeof(MYSQL_TIME));
      days[i].year = 2008;
      days[i].month = 3;
      days[i].day = i == 0 ? 5 : 10;
      days[i].time_type = MYSQL_TIMESTAMP_DATETIME;
      binds[n].buffer_type = MYSQL_TYPE_DATETIME;
      binds[n].buffer = &days[i];
      binds[n].buffer_length = sizeof(MYSQL_TIME);
      // The embedded server reads the value's length even for fixed types.
      lengths[n] = sizeof(MYSQL_TIME);
      binds[n].length = &lengths[n];
      ++n;
    }
  }
  if (mysql_stmt_bind_param(s, binds) != 0 || mysql_stmt_execute(s) != 0) {
    std::fprintf(stderr, "execute %s: %s\n", shape.name, mysql_stmt_error(s));
    std::exit(1);
  }
  // Static buffers serve every call, so this function must run on one thread at a time.
  static char buffers[5][4096];
  static unsigned long outLengths[5];
  static my_bool nulls[5];
  MYSQL_BIND out[5];
  std::memset(out, 0, sizeof(out));
  for (int i = 0; i < 5; ++i) {
    // All five columns are asked for as text, so the library converts the numeric id and the
    // modification date as well.
    out[i].buffer_type = MYSQL_TYPE_VAR_STRING;
    out[i].buffer = buffers[i];
    // Values must fit in 4096 bytes. A truncated one can make the fetch answer something other
    // than 0, which ends the loop early.
    out[i].buffer_length = 4096;
    out[i].length = &outLengths[i];
    out[i].is_null = &nulls[i];
  }
  mysql_stmt_bind_result(s, out);
  // Brings the whole result over to the client before the first row is fetched.
  mysql_stmt_store_result(s);
  size_t rows = 0;
  std::vector<std::string> keep;
  while (mysql_stmt_fetch(s) == 0) {
    ++rows;
    for (int i = 0; i < 5; ++i)
      keep.emplace_back(buffers[i], outLengths[i]);
  }
  mysql_stmt_free_result(s);
  mysql_stmt_close(s);
  return rows;
}

// The store's side of one folder's search, reading id, path, name and modification date of each
// row so that the rows are really fetched. A null result counts as no rows, which the comparison
// of counts in Run then catches.
size_t OursStoreSearch(SqlStore* store, const Shape& shape, const std::string& folder) {
  QueryResultSetRef set = store->Search(CString("fileSystem"), CString::FromUTF8(folder),
                                        shape.conditions, false, false);
  size_t n = 0;
  CString text;
  uint32_t id;
  uint64_t modified;
  while (set && set->Next()) {
    ++n;
    set->GetId(id);
    set->GetPath(text);
    set->GetName(text);
    set->GetModifiedOrig(modified);
  }
  if (set)
    set->FreeResult();
  return n;
}

/// The recursive search node of root, run to good; the children found.
size_t OursWholeSearch(const KelvraNodeRef& root, const Shape& shape) {
  SearchSpecification search;
  search.conditionList = shape.conditions;
  // With this scope one search from the root covers the tree that the two store sides go through
  // folder by folder.
  search.scopeSpecifiers.push_back(CString("recursive"));
  boost::shared_ptr<FSSearchModel> model(new FSSearchModel(root, search));
  CacheElementRef element = CacheElement::Create(FileSystemExtension::Instance(),
                                                 CString("kelvra:special:querySession=1&bench"), model);
  model->RegisterInterest(element);
  element->SetInterest(true); // an element takes status records only while someone is interested
  RCPtr<SimpleSearch> job(new SimpleSearch(model));
  // Each run goes on from where the last slice stopped; a search that never
  // comes to an end is reported, not waited for.
  for (int runs = 0; element->GetChildrenInfoset()->GetStatus() != kStatusGood; ++runs) {
    if (runs == 1000000) {
      std::fprintf(stderr, "%s: the search node never became good\n", shape.name);
      std::exit(1);
    }
    job->Run();
  }
  const size_t found = size_t(element->GetChildrenInfoset()->GetChildCount());
  return found;
}

void Run(const std::string& tree) {
  const std::string loadBefore = LoadAverage();
  SqlStore* store = GetSqlStore(true);
  if (!store) {
    std::fprintf(stderr, "no store\n");
    std::exit(1);
  }
  // Done before the root node is asked for, and undone only after that node has been released.
  RegisterFileSystemExtension();

  // The folders and files, every file with one modification date.
  std::vector<std::string> folderPaths;
  for (int c = 0; c < kChains; ++c) {
    // The path grows inside the inner loop, giving c0, c0/d1, c0/d1/d2 and so on down to d9. A
    // parent thus stands before its children in the list, and its record is inserted before
    // theirs.
    std::string path = tree + "/c" + std::to_string(c);
    for (int d = 0; d < kDepth; ++d) {
      if (d > 0)
        path += "/d" + std::to_string(d);
      folderPaths.push_back(path);
    }
  }
  const struct timeval stamp[2] = {{1209645000, 0}, {1209645000, 0}};
  for (const std::string& folder : folderPaths) {
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kPerFolder; ++i) {
      const std::string file = folder + "/IMG_" + std::to_string(1000 + i) + ".JPG";
      // The temporary stream is closed at the end of this statement, before the dates are set, so
      // closing it cannot change them again.
      std::ofstream(file).flush();
      ::utimes(file.c_str(), stamp);
    }
  }
  unsigned long low = 0, high = 0;
  // One file is enough, since all were given the same stamp. The date is read back instead of
  // being worked out from the stamp, so the rows hold it in the form the file utilities report.
  KelvraCommon::FileSystemUtilities::GetBasicFileInfo(
      ZFileSpec(CString::FromUTF8(folderPaths[0] + "/IMG_1000.JPG")), &low, &high, nullptr, nullptr,
      nullptr, nullptr, nullptr);
  // The date comes as two 32-bit halves: a high half of 1 and a low half of 2 make 4294967298.
  const uint64_t modified = (static_cast<uint64_t>(high) << 32) | low;

  const std::string rootUri = MakeFileSystemUri(CString::FromUTF8(tree)).UTF8String();
  std::vector<std::string> folderUris;
  size_t records = 0;
  for (const std::string& folder : folderPaths) {
    Record f;
    f.folder = true;
    f.path = MakeFileSystemUri(CString::FromUTF8(folder)).UTF8String();
    // The parent is the URI up to its last slash, so the parent of c0 is the tree itself, which
    // gets no record of its own.
    f.parent = f.path.substr(0, f.path.rfind('/'));
    f.name = folder.substr(folder.rfind('/') + 1);
    f.url = "file://" + folder;
    f.modified = modified;
    store->InsertRecord(f, f.id);
    folderUris.push_back(f.path);
    for (int i = 0; i < kPerFolder; ++i) {
      Record r;
      // The names run from IMG_1000.JPG to IMG_1099.JPG in every folder.
      r.name = "IMG_" + std::to_string(1000 + i) + ".JPG";
      r.parent = f.path;
      r.path = f.path + "/" + r.name;
      r.url = "file://" + folder + "/" + r.name;
      r.modified = modified;
      store->InsertRecord(r, r.id);
      ++records;
    }
  }

  MYSQL* raw = mysql_init(nullptr);
  // A second connection to the store's database, opened once the store has made its tables and the
  // records are in. The statements below change those rows directly.
  if (!mysql_real_connect(raw, nullptr, "root", "", "KelvraStore", 0, nullptr, 0)) {
    std::fprintf(stderr, "raw connect: %s\n", mysql_error(raw));
    std::exit(1);
  }
  // The paths and operands bound later are UTF-8, so the connection must treat them as such.
  mysql_query(raw, "SET NAMES utf8mb4");
  mysql_query(raw, "INSERT INTO Keywords (id, keyword) VALUES (1, 'beach'), (2, 'city')");
  // Files whose id is divisible by 3 get the keyword beach and the others city, so about a third
  // of them match the keyword search.
  mysql_query(raw, "INSERT INTO FileSystem_NodesKeywords SELECT id, IF(id % 3 = 0, 1, 2) FROM FileSystem_Nodes WHERE size > 0");
  // The dates run from 1 to 20 March 2008. The range from 5 up to 10 March takes the ids with id %
  // 20 from 4 to 8, a quarter of them.
  mysql_query(raw, "UPDATE FileSystem_Nodes SET bestCreated = DATE_ADD('2008-03-01', INTERVAL (id % 20) DAY) WHERE size > 0");
  // Ends the library state that the setup used on this thread. From here on a RawUse must surround
  // each raw call.
  mysql_thread_end();

  auto condition = [](const char* field, int op, const char* operand) {
    SearchCondition c;
    c.searchField = CString(field);
    c.operatorType = op;
    c.operand = CString::FromUTF8(operand);
    return c;
  };
  // The hash narrows the rows down and the BINARY comparison of the path then settles equal hashes
  // and differences of case. The five columns match the five result buffers of RawSearch.
  const std::string select =
      "SELECT DISTINCT f.id, f.path, f.name, f.parentPath, f.modifiedOrig FROM FileSystem_Nodes f WHERE "
      "(f.parentPathHash = ? AND f.parentPath = BINARY ?) AND ";
  // A change to a shape's conditions needs the same change in its SQL and operands. For the name
  // search 15 becomes the pattern %15%, which only IMG_1015.JPG matches, one row per folder and
  // 1,000 in all. The doubled backslashes reach the server as '\\', a single escape character.
  const std::vector<Shape> shapes = {
      {"name contains", {condition("filename", SearchCondition::kContains, "15")},
       select + "(f.name LIKE ? ESCAPE '\\\\')", {"%15%"}, false},
      {"keyword equals", {condition("keyword", SearchCondition::kEquals, "beach")},
       select + "(EXISTS (SELECT 1 FROM FileSystem_NodesKeywords fk JOIN Keywords k ON k.id = fk.keywordId "
                "WHERE fk.nodeId = f.id AND k.keyword = ?))",
       {"beach"}, false},
      {"created in range",
       {condition("datecreated", SearchCondition::kGreaterThanOrEqual, "2008-3-5"),
        condition("datecreated", SearchCondition::kLess, "2008-3-10")},
       select + "(f.bestCreated >= ? AND f.bestCreated < ?)", {}, true},
  };

  KelvraNodeRef root = KelvraNode::GetNode(CString::FromUTF8(rootUri));
  if (!root) {
    std::fprintf(stderr, "no node for %s\n", rootUri.c_str());
    std::exit(1);
  }
  std::printf("%zu records in %zu folders (%d deep), files checked on disk; best of %d rounds\n", records,
              folderUris.size(), kDepth, kRounds);
  std::printf("%-17s %9s %9s %8s %8s %10s %12s\n", "search", "store s", "raw s", "ours/raw", "rows",
              "whole s", "whole rows/s");
  for (const Shape& shape : shapes) {
    // Starting values far above any real time, so the first round always replaces them.
    double ours = 1e30, rawTime = 1e30, whole = 1e30;
    size_t oursRows = 0, rawRows = 0, wholeRows = 0;
    for (int round = 0; round < kRounds; ++round) {
      for (int turn = 0; turn < 2; ++turn) {
        // The two sides swap places each round: ours goes first in rounds 0 and 2, the raw side in
        // round 1. Neither gains throughout from caches the other has just filled.
        if ((turn == 0) == (round % 2 == 0)) {
          size_t n = 0;
          ours = std::min(ours, Seconds([&] {
            for (const std::string& folder : folderUris)
              n += OursStoreSearch(store, shape, folder);
          }));
          oursRows = n;
        } else {
          // Made before the clock starts, so setting up the thread state is not part of the raw
          // time.
          RawUse use;
          size_t n = 0;
          rawTime = std::min(rawTime, Seconds([&] {
            for (const std::string& folder : folderUris)
              n += RawSearch(raw, shape, folder);
          }));
          rawRows = n;
        }
      }
      whole = std::min(whole, Seconds([&] { wholeRows = OursWholeSearch(root, shape); }));
    }
    // The counts are those of the last round. Zero rows fail too, as three searches that find
    // nothing would agree without showing anything.
    if (oursRows != rawRows || oursRows == 0 || wholeRows != oursRows) {
      std::fprintf(stderr, "%s: store %zu rows, raw %zu, search node %zu\n", shape.name, oursRows,
                   rawRows, wholeRows);
      std::exit(1);
    }
    std::printf("%-17s %9.3f %9.3f %8.2f %8zu %10.3f %12.0f\n", shape.name, ours, rawTime,
                ours / rawTime, oursRows, whole, wholeRows / whole);
  }
  std::printf("load average: %s before, %s after\n", loadBefore.c_str(), LoadAverage().c_str());
  {
    // Closing the connection is also a use of the client library, so it needs the thread state
    // once more.
    RawUse use;
    mysql_close(raw);
  }
  // The node goes before the extension it belongs to, and this thread's use of the store ends
  // last, on the thread that made it.
  root.reset();
  UnregisterFileSystemExtension();
  EndStoreThreadUse();
}

} // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0); // each result as it comes
  std::string patternPath = std::string(KELVRA_BENCH_DIR) + "/kelvra-search-compare-XXXXXX";
  // mkdtemp writes the final name over the six X characters in place, so it needs the string's own
  // writable buffer.
  char* pattern = patternPath.data();
  if (!mkdtemp(pattern))
    return 1;
  const std::string folder = pattern;
  // Must be set before the worker opens the store. The cache goes into the new temporary folder,
  // beside the photos and not among them, so the searched tree holds only the files made for it.
  setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
  // Fixes the time zone, so that dates do not depend on the machine's setting.
  setenv("TZ", "UTC", 1);
  // The store is used on this thread alone, and it is joined before the store and then the server
  // are shut down.
  std::thread worker(Run, folder + "/photos");
  worker.join();
  ShutdownSqlStore();
  EmbeddedServer::End();
  std::error_code ignored;
  // Removed only after the server has ended, since its tables lie in this folder. A failure to
  // delete is ignored and does not change the exit code.
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
