// StoreCompare.cpp - the node store beside the embedded server's C API.
//
// 20,000 records in 200 folders, each with a ~3 KB XMP packet, are
// inserted, updated, read by id, by path, as children and as packets on a
// worker thread: once through the store, once through the raw C API
// running the same prepared statements on its own connection in the same
// program. Reads by id and by path run twice: with no record kept by the
// store, and with every record kept from earlier reads (the raw side has
// nothing to keep and reads from the server both times). Then the cache search in five shapes (a folder, its subfolders,
// a metadata column, a keyword, a day), each search made, run and read
// whole by both sides: the statement depends on the conditions, so the raw
// side prepares it per search too. Prints each phase's time, our time over
// raw, and our reads per second. The server runs in a temporary cache
// folder.
//
// Both sides do the same work: the raw connection sets the session as the
// store sets its own (utf8mb4 and the same strict sql_mode, so that every
// value is checked by both), binds the same values to the same statement
// texts and copies out what it reads.
//
// The machine may be busy with other work: every phase runs in several
// rounds, the two sides taking turns at going first, and each side's best
// round counts. The load average is printed before and after.
//
// Usage: store-compare [RECORDS [FOLDERS]]  (defaults 20,000 and 200; one
// folder makes the children read that of a single folder of RECORDS items)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <mysql.h>
#include <zlib.h>

#include "core/cachedb/EmbeddedServer.h"
#include "core/cachedb/SqlStatements.h"
#include "core/cachedb/SqlStore.h"
#include "core/cachedb/StoreServices.h"
#include "core/metadata/Metadata.h"
#include "core/nodes/PersistentRecord.h"

using namespace KelvraCore;
using Tarvo::CString;
namespace SS = SqlStatements;

namespace {

// The records and folders: 20,000 in 200 unless the arguments say others.
int kFolders = 200;
int kPerFolder = 100;

uint32_t Crc(const std::string& s) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

struct Record : PersistentRecord {
  std::string path, parent, name;
  uint32_t id = 0;
  uint64_t modified = 3292489800ull;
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
  uint64_t GetSize() const override { return 123456; }
  CString GetSortName() const override { return CString::FromUTF8(name); }
  CString GetDisplayPath() const override { return CString::FromUTF8(path.substr(17)); }
  CString GetFileUrl() const override { return CString::FromUTF8("file://" + path.substr(17)); }
  uint32_t GetImmediateDescriptors() const override { return 0; }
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
  CString GetImmediateCookie() const override { return CString("immediate-cookie"); }
  CString GetItemCookie() const override { return CString("item-cookie"); }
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

std::string Packet(int i) {
  std::string body;
  while (body.size() < 2800)
    body += "keyword" + std::to_string(i) + "-" + std::to_string(body.size()) + " ";
  return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:description>" +
         body + "</dc:description></rdf:Description></rdf:RDF></x:xmpmeta>";
}

constexpr int kRounds = 5;

double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The raw side's thread state of the client library, held while the raw
// side works: our side runs without one, as an idle worker thread of the
// program would (the store then holds one for each call).
struct RawUse {
  RawUse() { mysql_thread_init(); }
  ~RawUse() { mysql_thread_end(); }
  RawUse(const RawUse&) = delete;
  RawUse& operator=(const RawUse&) = delete;
};

double RawSeconds(const std::function<void()>& work) {
  RawUse use;
  return Seconds(work);
}

// Each side's best of kRounds runs, the sides taking turns at going first;
// oursFirst (when given) runs untimed before each of our runs.
void BestOfRounds(const std::function<void()>& ours, const std::function<void()>& raw, double& oursBest,
                  double& rawBest, const std::function<void()>& oursFirst = nullptr) {
  oursBest = rawBest = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      bool oursNow = (turn == 0) == (round % 2 == 0);
      if (oursNow && oursFirst)
        oursFirst();
      double t = oursNow ? Seconds(ours) : RawSeconds(raw);
      double& best = oursNow ? oursBest : rawBest;
      if (t < best)
        best = t;
    }
  }
}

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

// The raw side: one prepared statement, its parameters and 41 result buffers.
struct Raw {
  MYSQL* connection = nullptr;
  std::vector<MYSQL_STMT*> statements;

  MYSQL_STMT* Prepare(SS::Id id) {
    const std::string& text = SS::Text(id, SS::kFileSystem);
    MYSQL_STMT* s = mysql_stmt_init(connection);
    if (mysql_stmt_prepare(s, text.c_str(), text.size()) != 0) {
      std::fprintf(stderr, "prepare: %s\n", mysql_stmt_error(s));
      std::exit(1);
    }
    statements.push_back(s);
    return s;
  }
};

struct Binder {
  MYSQL_BIND binds[20];
  unsigned long lengths[20];
  std::string texts[20];
  uint64_t numbers[20];
  MYSQL_TIME time;
  int count = 0;
  Binder() { std::memset(binds, 0, sizeof(binds)); }
  void Text(const std::string& s) {
    texts[count] = s;
    lengths[count] = s.size();
    binds[count].buffer_type = MYSQL_TYPE_VAR_STRING;
    binds[count].buffer = texts[count].data();
    binds[count].buffer_length = s.size();
    binds[count].length = &lengths[count];
    ++count;
  }
  void U32(uint32_t v) {
    numbers[count] = v;
    lengths[count] = 4;
    binds[count].buffer_type = MYSQL_TYPE_LONG;
    binds[count].buffer = &numbers[count];
    binds[count].is_unsigned = 1;
    binds[count].length = &lengths[count];
    ++count;
  }
  void U64(uint64_t v) {
    numbers[count] = v;
    lengths[count] = 8;
    binds[count].buffer_type = MYSQL_TYPE_LONGLONG;
    binds[count].buffer = &numbers[count];
    binds[count].is_unsigned = 1;
    binds[count].length = &lengths[count];
    ++count;
  }
  void Time() {
    std::memset(&time, 0, sizeof(time));
    time.year = 2008;
    time.month = 5;
    time.day = 1;
    time.hour = 12;
    time.minute = 30;
    time.time_type = MYSQL_TIMESTAMP_DATETIME;
    lengths[count] = sizeof(time);
    binds[count].buffer_type = MYSQL_TYPE_DATETIME;
    binds[count].buffer = &time;
    binds[count].buffer_length = sizeof(time);
    binds[count].length = &lengths[count];
    ++count;
  }
};

void Execute(MYSQL_STMT* s, Binder& b) {
  // A value short would leave the last parameters, the WHERE's among them, unbound.
  if (mysql_stmt_param_count(s) != static_cast<unsigned long>(b.count)) {
    std::fprintf(stderr, "execute: %d values for %lu parameters\n", b.count, mysql_stmt_param_count(s));
    std::exit(1);
  }
  if (mysql_stmt_bind_param(s, b.binds) != 0 || mysql_stmt_execute(s) != 0) {
    std::fprintf(stderr, "execute: %s\n", mysql_stmt_error(s));
    std::exit(1);
  }
}

// Reads every row of an executed record query into copies, as a caller
// of the C API that keeps the values would.
size_t FetchRows(MYSQL_STMT* s, std::vector<std::string>& keep) {
  // As many binds as the statement has columns, however many that is.
  const unsigned columns = mysql_stmt_field_count(s);
  static std::vector<std::vector<char>> buffers;
  static std::vector<unsigned long> lengths;
  static std::vector<my_bool> nulls;
  static MYSQL_TIME created;
  if (buffers.size() < columns) {
    buffers.resize(columns, std::vector<char>(4096));
    lengths.resize(columns);
    nulls.resize(columns);
  }
  std::vector<MYSQL_BIND> binds(columns);
  std::memset(binds.data(), 0, sizeof(MYSQL_BIND) * columns);
  for (unsigned i = 0; i < columns; ++i) {
    binds[i].buffer_type = MYSQL_TYPE_VAR_STRING;
    binds[i].buffer = buffers[i].data();
    binds[i].buffer_length = 4096;
    binds[i].length = &lengths[i];
    binds[i].is_null = &nulls[i];
  }
  if (columns > 30) {
    binds[30].buffer_type = MYSQL_TYPE_DATETIME;
    binds[30].buffer = &created;
  }
  mysql_stmt_bind_result(s, binds.data());
  mysql_stmt_store_result(s);
  size_t rows = 0;
  while (mysql_stmt_fetch(s) == 0) {
    ++rows;
    for (unsigned i = 0; i < columns; ++i)
      if (!nulls[i] && i != 30)
        keep.emplace_back(buffers[i].data(), lengths[i]);
  }
  mysql_stmt_free_result(s);
  return rows;
}

void Run() {
  std::string loadBefore = LoadAverage();
  SqlStore* store = GetSqlStore(true);
  if (!store) {
    std::fprintf(stderr, "no store\n");
    std::exit(1);
  }
  std::vector<Record> records(kFolders * kPerFolder);
  std::vector<std::string> folders(kFolders);
  for (int f = 0; f < kFolders; ++f) {
    folders[f] = "kelvra:fs:file:///photos/shoot" + std::to_string(f);
    for (int i = 0; i < kPerFolder; ++i) {
      Record& r = records[f * kPerFolder + i];
      r.parent = folders[f];
      r.name = "IMG_" + std::to_string(1000 + i) + ".JPG";
      r.path = r.parent + "/" + r.name;
    }
  }
  std::vector<std::string> packets(records.size());
  for (size_t i = 0; i < records.size(); ++i)
    packets[i] = Packet(static_cast<int>(i));

  Raw raw;
  raw.connection = mysql_init(nullptr);
  if (!mysql_real_connect(raw.connection, nullptr, "root", "", "KelvraStore", 0, nullptr, 0)) {
    std::fprintf(stderr, "raw connect: %s\n", mysql_error(raw.connection));
    std::exit(1);
  }
  // The store's session settings (SqlStore's connection set-up).
  for (const char* setting : {"SET NAMES utf8mb4",
                              "SET SESSION sql_mode='STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,"
                              "ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'"}) {
    if (mysql_query(raw.connection, setting) != 0) {
      std::fprintf(stderr, "raw session: %s\n", mysql_error(raw.connection));
      std::exit(1);
    }
  }
  MYSQL_STMT* rawInsert = raw.Prepare(SS::kInsertRecord);
  MYSQL_STMT* rawUpdate = raw.Prepare(SS::kUpdateRecord);
  MYSQL_STMT* rawByIdStatement = raw.Prepare(SS::kSelectRecordById);
  MYSQL_STMT* rawByPathStatement = raw.Prepare(SS::kSelectRecordByPath);
  MYSQL_STMT* rawChildren = raw.Prepare(SS::kSelectChildren);
  MYSQL_STMT* rawXmp = raw.Prepare(SS::kSelectXmpBlobById);
  MYSQL_STMT* rawSetXmp = raw.Prepare(SS::kUpdateMetadata);
  // Connecting began the raw side's thread state; each raw phase holds its own.
  mysql_thread_end();

  auto insertRaw = [&](Record& r) {
    Binder b;
    b.Text(r.path);
    b.U32(Crc(r.path));
    b.Text(r.name);
    b.Text(r.parent);
    b.U32(Crc(r.parent));
    b.Text("file://" + r.path.substr(17));
    b.Text(r.path.substr(17));
    b.U64(1);
    b.U64(r.modified);
    b.Time();
    b.U64(123456);
    b.Text(r.name);
    b.U32(0x1F);
    b.U32(2);
    b.Text("item-cookie");
    b.U32(0);
    b.Text("immediate-cookie");
    b.U64(0);
    b.U32(0);
    b.U64(0);
    Execute(rawInsert, b);
    r.id = static_cast<uint32_t>(mysql_stmt_insert_id(rawInsert));
  };
  auto updateRaw = [&](Record& r) {
    Binder b;
    b.Text(r.name);
    b.Text(r.parent);
    b.Text("file://" + r.path.substr(17));
    b.Text(r.path.substr(17));
    b.U64(1);
    b.U64(r.modified);
    b.Time();
    b.U64(123456);
    b.Text(r.name);
    b.U32(0x1F);
    b.U32(2);
    b.Text("item-cookie");
    b.Text("immediate-cookie");
    b.U32(0);
    b.U64(0);
    b.U32(0);
    b.U64(0);
    b.U32(r.id);
    Execute(rawUpdate, b);
  };

  struct Phase {
    const char* name;
    double ours, raw;
    size_t reads;
  };
  std::vector<Phase> phases;

  // Writes: each side inserts into empty tables, then updates. Both give
  // the records the same ids (the emptied tables count from 1 again).
  double oursInsert = 1e30, oursUpdate = 1e30, rawInsertTime = 1e30, rawUpdateTime = 1e30;
  auto writeRound = [&](bool ours) {
    store->Clear();
    std::unique_ptr<RawUse> use(ours ? nullptr : new RawUse);
    double insert = Seconds([&] {
      for (Record& r : records) {
        if (ours)
          store->InsertRecord(r, r.id);
        else
          insertRaw(r);
      }
    });
    double update = Seconds([&] {
      for (Record& r : records) {
        ++r.modified;
        if (ours)
          store->UpdateRecord(r);
        else
          updateRaw(r);
      }
    });
    double& bestInsert = ours ? oursInsert : rawInsertTime;
    double& bestUpdate = ours ? oursUpdate : rawUpdateTime;
    bestInsert = std::min(bestInsert, insert);
    bestUpdate = std::min(bestUpdate, update);
  };
  for (int round = 0; round < kRounds; ++round) {
    writeRound(round % 2 == 0);
    writeRound(round % 2 != 0);
  }
  phases.push_back({"insert", oursInsert, rawInsertTime, 0});
  phases.push_back({"update", oursUpdate, rawUpdateTime, 0});
  std::unique_ptr<RawUse> use(new RawUse);
  for (size_t i = 0; i < records.size(); ++i) {
    Binder b;
    b.Text("metadata-cookie");
    b.binds[b.count - 1].buffer_type = MYSQL_TYPE_MEDIUM_BLOB;
    b.Text(packets[i]);
    b.binds[b.count - 1].buffer_type = MYSQL_TYPE_MEDIUM_BLOB;
    b.Text("text");
    b.Text("description");
    b.U32(records[i].id);
    Execute(rawSetXmp, b);
  }

  use.reset();

  // Reads.
  std::vector<std::string> keep;
  CString ext("fileSystem");
  auto readSet = [&](BasicResultSetRef set) {
    size_t n = 0;
    CString text;
    uint32_t value;
    while (set->Next()) {
      ++n;
      set->GetPath(text);
      set->GetName(text);
      set->GetParentPath(text);
      set->GetId(value);
      set->GetItemCookie(text);
    }
    set->FreeResult();
    return n;
  };
  size_t oursRows = 0, rawRows = 0;
  // Each read comes once with nothing kept (every record read from the
  // server, then kept), once with every record kept from earlier reads.
  auto forgetKept = [&] { store->ForgetKeptRecords(); };
  auto oursById = [&] {
    for (Record& r : records)
      oursRows += readSet(store->LoadRecord(ext, r.id, CString()));
  };
  auto rawById = [&] {
    for (Record& r : records) {
      Binder b;
      b.U32(r.id);
      Execute(rawByIdStatement, b);
      keep.clear();
      rawRows += FetchRows(rawByIdStatement, keep);
    }
  };
  auto oursByPath = [&] {
    for (Record& r : records)
      oursRows += readSet(store->LoadRecord(ext, 0, CString::FromUTF8(r.path)));
  };
  auto rawByPath = [&] {
    for (Record& r : records) {
      Binder b;
      b.U32(Crc(r.path));
      b.Text(r.path);
      Execute(rawByPathStatement, b);
      keep.clear();
      rawRows += FetchRows(rawByPathStatement, keep);
    }
  };
  double oursRead, rawRead;
  BestOfRounds(oursById, rawById, oursRead, rawRead, forgetKept);
  phases.push_back({"read by id", oursRead, rawRead, records.size()});
  BestOfRounds(oursByPath, rawByPath, oursRead, rawRead, forgetKept);
  phases.push_back({"read by path", oursRead, rawRead, records.size()});
  size_t counted = oursRows;
  oursById(); // keeps every record
  oursRows = counted;
  BestOfRounds(oursById, rawById, oursRead, rawRead);
  phases.push_back({"read by id, kept", oursRead, rawRead, records.size()});
  BestOfRounds(oursByPath, rawByPath, oursRead, rawRead);
  phases.push_back({"read by path, kept", oursRead, rawRead, records.size()});
  double oursChildren, rawChildrenTime;
  BestOfRounds([&] {
    for (const std::string& folder : folders)
      oursRows += readSet(store->LoadChildren(ext, CString::FromUTF8(folder)));
  }, [&] {
    for (const std::string& folder : folders) {
      Binder b;
      b.U32(Crc(folder));
      b.Text(folder);
      Execute(rawChildren, b);
      keep.clear();
      rawRows += FetchRows(rawChildren, keep);
    }
  }, oursChildren, rawChildrenTime);
  phases.push_back({"children", oursChildren, rawChildrenTime, records.size()});
  size_t oursPackets = 0, rawPackets = 0;
  std::vector<char> packetBuffer(1024000);
  double oursXmp, rawXmpTime;
  BestOfRounds([&] {
    for (Record& r : records)
      oursPackets += store->LoadXMP(ext, r.id) ? 1 : 0;
  }, [&] {
    for (Record& r : records) {
      Binder b;
      b.U32(r.id);
      Execute(rawXmp, b);
      unsigned long length = 0;
      my_bool isNull = 1;
      MYSQL_BIND bind;
      std::memset(&bind, 0, sizeof(bind));
      bind.buffer_type = MYSQL_TYPE_MEDIUM_BLOB;
      bind.buffer = packetBuffer.data();
      bind.buffer_length = packetBuffer.size();
      bind.length = &length;
      bind.is_null = &isNull;
      mysql_stmt_bind_result(rawXmp, &bind);
      mysql_stmt_store_result(rawXmp);
      if (mysql_stmt_fetch(rawXmp) == 0 && !isNull && length) {
        // The same object the store makes of the packet.
        boost::shared_ptr<Metadata> metadata(new Metadata(packetBuffer.data(), length));
        rawPackets += metadata ? 1 : 0;
      }
      mysql_stmt_free_result(rawXmp);
    }
  }, oursXmp, rawXmpTime);
  phases.push_back({"LoadXMP", oursXmp, rawXmpTime, records.size()});

  // Searches: metadata rows, keywords and days for every record.
  use.reset(new RawUse);
  mysql_query(raw.connection, "INSERT INTO FileSystem_NodesMeta (id, cameraModel) SELECT id, IF(id % 4 = 0, "
                              "'Camera A', 'Camera B') FROM FileSystem_Nodes");
  mysql_query(raw.connection, "INSERT INTO Keywords (id, keyword) VALUES (1, 'beach'), (2, 'city')");
  mysql_query(raw.connection, "INSERT INTO FileSystem_NodesKeywords SELECT id, IF(id % 3 = 0, 1, 2) FROM "
                              "FileSystem_Nodes");
  mysql_query(raw.connection, "UPDATE FileSystem_Nodes SET bestCreated = DATE_ADD('2008-03-01', INTERVAL (id % 20) "
                              "DAY)");
  use.reset();
  struct Shape {
    const char* name;
    std::vector<SearchCondition> conditions;
    bool subfolders;
    std::string sql; // what the store makes of the conditions
    std::vector<std::string> operands;
    bool day;
  };
  auto condition = [](const char* field, int op, const char* operand) {
    SearchCondition c;
    c.searchField = CString(field);
    c.operatorType = op;
    c.operand = CString::FromUTF8(operand);
    return c;
  };
  const std::string select = "SELECT DISTINCT f.id, f.path, f.name, f.parentPath, f.modifiedOrig FROM FileSystem_Nodes f";
  const std::string scope = "(f.parentPathHash = ? AND f.parentPath = BINARY ?)";
  std::vector<Shape> shapes = {
      {"search folder", {condition("filename", SearchCondition::kStartsWith, "IMG_10")}, false,
       select + " WHERE " + scope + " AND (f.name LIKE ? ESCAPE '\\\\')", {"IMG\\_10%"}, false},
      {"search subfolders", {condition("filename", SearchCondition::kEndsWith, ".JPG")}, true,
       select + " WHERE (" + scope + " OR f.parentPath LIKE BINARY ? ESCAPE '\\\\') AND (f.name LIKE ? ESCAPE '\\\\')",
       {"kelvra:fs:file:///photos/%", "%.JPG"}, false},
      {"search column", {condition("cameraModel", SearchCondition::kEquals, "Camera A")}, false,
       select + " JOIN FileSystem_NodesMeta fm ON fm.id = f.id WHERE " + scope + " AND (fm.cameraModel = ?)",
       {"Camera A"}, false},
      {"search keyword", {condition("keyword", SearchCondition::kEquals, "beach")}, false,
       select + " WHERE " + scope + " AND (EXISTS (SELECT 1 FROM FileSystem_NodesKeywords fk JOIN Keywords k ON "
                                    "k.id = fk.keywordId WHERE fk.nodeId = f.id AND k.keyword = ?))",
       {"beach"}, false},
      {"search day", {condition("datecreated", SearchCondition::kEquals, "2008-3-5")}, false,
       select + " WHERE " + scope + " AND ((f.bestCreated >= ? AND f.bestCreated < ?))", {}, true},
  };
  auto rawSearch = [&](const Shape& shape, const std::string& folder) {
    MYSQL_STMT* s = mysql_stmt_init(raw.connection);
    if (mysql_stmt_prepare(s, shape.sql.c_str(), shape.sql.size()) != 0) {
      std::fprintf(stderr, "prepare %s: %s\n", shape.name, mysql_stmt_error(s));
      std::exit(1);
    }
    Binder b;
    b.U32(Crc(folder));
    b.Text(folder);
    for (const std::string& operand : shape.operands)
      b.Text(operand);
    MYSQL_TIME days[2];
    if (shape.day) {
      for (int i = 0; i < 2; ++i) {
        std::memset(&days[i], 0, sizeof(MYSQL_TIME));
        days[i].year = 2008;
        days[i].month = 3;
        days[i].day = 5 + i;
        days[i].time_type = MYSQL_TIMESTAMP_DATETIME;
        b.lengths[b.count] = sizeof(MYSQL_TIME);
        b.binds[b.count].buffer_type = MYSQL_TYPE_DATETIME;
        b.binds[b.count].buffer = &days[i];
        b.binds[b.count].buffer_length = sizeof(MYSQL_TIME);
        b.binds[b.count].length = &b.lengths[b.count];
        ++b.count;
      }
    }
    Execute(s, b);
    keep.clear();
    size_t rows = FetchRows(s, keep);
    mysql_stmt_close(s);
    return rows;
  };
  auto oursSearch = [&](const Shape& shape, const std::string& folder) {
    QueryResultSetRef set = store->Search(ext, CString::FromUTF8(folder), shape.conditions, false, shape.subfolders);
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
  };
  for (const Shape& shape : shapes) {
    // The subfolder search covers the whole tree: fewer, larger answers.
    std::vector<std::string> scopes = shape.subfolders ? std::vector<std::string>(10, "kelvra:fs:file:///photos")
                                                       : folders;
    size_t oursFound = 0, rawFound = 0;
    double ours, rawTime;
    BestOfRounds([&] {
      for (const std::string& folder : scopes)
        oursFound += oursSearch(shape, folder);
    }, [&] {
      for (const std::string& folder : scopes)
        rawFound += rawSearch(shape, folder);
    }, ours, rawTime);
    if (oursFound != rawFound || oursFound == 0) {
      std::fprintf(stderr, "%s: ours %zu rows, raw %zu\n", shape.name, oursFound, rawFound);
      std::exit(1);
    }
    phases.push_back({shape.name, ours, rawTime, oursFound / kRounds});
  }

  std::printf("%d records in %d folders, ~3 KB packets, on a worker thread; best of %d rounds\n",
              kFolders * kPerFolder, kFolders, kRounds);
  std::printf("%-18s %10s %10s %8s %14s\n", "phase", "ours s", "raw s", "ours/raw", "ours rows/s");
  // Reads marked "kept" find every record kept by earlier reads; the
  // others start with nothing kept.
  for (const Phase& p : phases) {
    if (p.reads)
      std::printf("%-18s %10.3f %10.3f %8.2f %14.0f\n", p.name, p.ours, p.raw, p.ours / p.raw, p.reads / p.ours);
    else
      std::printf("%-18s %10.3f %10.3f %8.2f %14s\n", p.name, p.ours, p.raw, p.ours / p.raw, "-");
  }
  std::printf("rows: ours %zu raw %zu; packets: ours %zu raw %zu\n", oursRows, rawRows, oursPackets, rawPackets);
  std::printf("load average: %s before, %s after\n", loadBefore.c_str(), LoadAverage().c_str());

  use.reset(new RawUse);
  for (MYSQL_STMT* s : raw.statements)
    mysql_stmt_close(s);
  mysql_close(raw.connection);
  use.reset();
  EndStoreThreadUse();
}

} // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const int records = std::atoi(argv[1]);
    const int folders = argc > 2 ? std::atoi(argv[2]) : 200;
    if (records < 1 || folders < 1 || records % folders != 0) {
      std::fprintf(stderr, "usage: store-compare [RECORDS [FOLDERS]]  (RECORDS a multiple of FOLDERS)\n");
      return 2;
    }
    kFolders = folders;
    kPerFolder = records / folders;
  }
  std::string patternPath = std::string(KELVRA_BENCH_DIR) + "/kelvra-store-compare-XXXXXX";
  char* pattern = patternPath.data();
  if (!mkdtemp(pattern))
    return 1;
  std::string root = pattern;
  setenv("XDG_CACHE_HOME", root.c_str(), 1);
  // Days are searched as local days: here UTC ones.
  setenv("TZ", "UTC", 1);
  std::thread worker(Run);
  worker.join();
  ShutdownSqlStore();
  EmbeddedServer::End();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return 0;
}
