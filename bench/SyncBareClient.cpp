// SyncBareClient.cpp - sync-compare's reference (see SyncBareClient.h).
#include "bench/SyncBareClient.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <mysql.h>
#include <zlib.h>

#include "core/cachedb/EmbeddedServer.h"
#include "core/cachedb/SqlStatements.h"

namespace syncbare {

namespace {

namespace SS = KelvraCore::SqlStatements;

// Both RunReference and PrintRows go through here before they open a connection. The characters
// that args points to belong to the static options, so they outlive this call, while the pointer
// list itself is local.
bool StartServer(const std::string& dataFolder) {
  static std::vector<std::string> options; // kept for the server's whole run
  options = KelvraCore::EmbeddedServer::StartOptions(dataFolder);
  // The first entry takes the place of a program name, which the library skips when it reads
  // options.
  std::vector<const char*> args{"sync-compare"};
  for (const std::string& option : options)
    args.push_back(option.c_str());
  // The option file sections to read; the list has to end with a null pointer.
  static const char* groups[] = {"test_libmysqld_SERVER", "embedded", "server", nullptr};
  if (mysql_library_init(static_cast<int>(args.size()), const_cast<char**>(args.data()),
                         const_cast<char**>(groups)) != 0) {
    std::fprintf(stderr, "the server did not start on %s\n", dataFolder.c_str());
    return false;
  }
  return true;
}

// The text is sent by its length, not up to a null byte. After a SELECT the caller has to fetch
// and free the result before it sends the next statement on this connection.
bool Run(MYSQL* connection, const std::string& text) {
  if (mysql_real_query(connection, text.data(), text.size()) == 0)
    return true;
  std::fprintf(stderr, "%s: %s\n", mysql_error(connection), text.c_str());
  return false;
}

// The reference ---------------------------------------------------------------

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The most rows one insert carries: a folder of 100 items goes out as 64 rows and then 36.
constexpr size_t kBatch = 64;
// Seconds from 1 January 1904, the store's epoch, to 1 January 1970.
constexpr uint64_t kEpoch1904 = 2082844800;
constexpr char kUriPrefix[] = "kelvra:fs:file://";

uint32_t Crc(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

/// "file://" and the path, each byte outside the unreserved set and "/"
/// written %XX.
std::string FileUrl(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  url.reserve(url.size() + path.size());
  // The bytes are taken as unsigned because isalnum and the table index below need 0 to 255; a
  // plain char may be negative for UTF-8 bytes. A space (0x20) gives "%20", and the two bytes C3
  // A9 give "%C3%A9".
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

/// One new record with its item content: the values of the store's insert
/// (SqlStatements::kInsertRecordWithContent), in its column order.
struct Row {
  // Batch binds pointers to these strings and numbers' owners without copying the text, so a row
  // must neither change nor move between Bind and the statement's execution.
  std::string path, name, parent, url, display, itemCookie, immediateCookie, contentCookie;
  uint32_t pathHash = 0, parentHash = 0;
  uint64_t created = 0, modifiedOrig = 0, size = 0, inode = 0, changeTime = 0;
  MYSQL_TIME modified{};
  uint32_t nanoseconds = 0;
  bool folder = false;
  bool subContainers = false;
};

// Has to equal the number of values Batch::Bind puts down for one row, since its arrays are sized
// by it and a statement's values follow each other without gaps.
constexpr int kColumns = 28;

/// Whether the folder at path has subfolders, as the store records it: a
/// first read of 32 entries counts as having them without a look at them;
/// fewer are looked at for a folder among them.
bool HasSubFolders(const std::string& path) {
  // A folder that can't be opened is recorded as having no subfolders.
  DIR* dir = ::opendir(path.c_str());
  if (!dir)
    return false;
  int entries = 0;
  bool has = false;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
      continue;
    // "." and ".." are not counted. With 31 plain files the answer is false; a 32nd entry makes it
    // true whatever it is.
    if (++entries == 32) {
      has = true;
      break;
    }
    bool isDir = entry->d_type == DT_DIR;
    // Some file systems don't report a type with the entry; those entries cost one stat each, and
    // a failed stat counts as no folder.
    if (entry->d_type == DT_UNKNOWN) {
      struct stat st;
      isDir = ::stat((path + "/" + entry->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    has = has || isDir;
  }
  ::closedir(dir);
  return has;
}

/// The row of the item at path (in folder, named name) from its status.
void MakeRow(const std::string& folder, const std::string& name, const struct statx& st, Row& row) {
  row.folder = S_ISDIR(st.stx_mode);
  row.display = folder + "/" + name;
  // The && keeps files from being opened as folders.
  row.subContainers = row.folder && HasSubFolders(row.display);
  row.path = kUriPrefix + row.display;
  row.pathHash = Crc(row.path);
  row.name = name;
  row.parent = kUriPrefix + folder;
  row.parentHash = Crc(row.parent);
  row.url = FileUrl(row.display);
  // A time before 1970 wraps in the cast and comes back with the addition: -1 gives 2082844799,
  // one second before the 1970 value.
  row.created = static_cast<uint64_t>(st.stx_btime.tv_sec) + kEpoch1904;
  row.modifiedOrig = static_cast<uint64_t>(st.stx_mtime.tv_sec) + kEpoch1904;
  std::time_t seconds = static_cast<std::time_t>(st.stx_mtime.tv_sec);
  struct tm utc;
  // Broken down in UTC, so the row doesn't depend on the machine's time zone. tm_year counts from
  // 1900 and tm_mon from 0: March 2024 arrives as 124 and 2.
  gmtime_r(&seconds, &utc);
  row.modified = MYSQL_TIME{};
  row.modified.year = static_cast<unsigned>(utc.tm_year + 1900);
  row.modified.month = static_cast<unsigned>(utc.tm_mon + 1);
  row.modified.day = static_cast<unsigned>(utc.tm_mday);
  row.modified.hour = static_cast<unsigned>(utc.tm_hour);
  row.modified.minute = static_cast<unsigned>(utc.tm_min);
  row.modified.second = static_cast<unsigned>(utc.tm_sec);
  row.modified.time_type = MYSQL_TIMESTAMP_DATETIME;
  row.size = row.folder ? 0 : st.stx_size;
  row.inode = st.stx_ino;
  row.nanoseconds = st.stx_mtime.tv_nsec;
  // Nanoseconds since 1970 in one number. The cast comes first so that the product is made in 64
  // bits: 1700000000 s and 5 ns give 1700000000000000005.
  row.changeTime = static_cast<uint64_t>(st.stx_ctime.tv_sec) * 1000000000u + st.stx_ctime.tv_nsec;
  // For a file a.jpg modified at the start of 1970 the cookies are "2082844800:0:0",
  // "2082844800:0:0:a.jpg" and "2082844800:0:1"; a folder's content cookie is the bare number.
  const std::string mark = std::to_string(row.modifiedOrig);
  row.itemCookie = mark + ":0:0";
  row.immediateCookie = mark + ":0:0:" + name;
  row.contentCookie = row.folder ? mark : mark + ":0:1";
}

/// Binds rows[0, count) to the count-row insert, in the store's column order.
class Batch {
public:
  // The three arrays get their full size before any value is bound, because the binds keep
  // addresses of slots in fLengths and fNumbers; growing them midway would leave those dangling.
  // For 36 rows that is 1008 slots. The binds hold until the next Bind.
  void Bind(const std::vector<Row>& rows, size_t from, size_t count) {
    fBinds.assign(count * kColumns, MYSQL_BIND{});
    fLengths.assign(count * kColumns, 0);
    fNumbers.assign(count * kColumns, 0);
    fAt = 0;
    for (size_t r = from; r < from + count; ++r) {
      const Row& row = rows[r];
      // Values are matched to the statement by position alone, so these calls have to keep the
      // column order, and each one takes exactly one slot.
      Text(row.path);
      UInt32(row.pathHash);
      Text(row.name);
      Text(row.parent);
      UInt32(row.parentHash);
      Text(row.url);
      Text(row.display);
      UInt64(row.created);
      UInt64(row.modifiedOrig);
      Time(row.modified);
      UInt64(row.size);
      Text(row.name); // sortName
      UInt32(row.folder ? 25526590u : 25493788u); // capabilities
      UInt32(65536);                               // descriptors
      Text(row.itemCookie);
      UInt32(row.folder ? 4u : 0u); // immediateDescriptors
      Text(row.immediateCookie);
      UInt64(row.inode);
      UInt32(row.nanoseconds);
      UInt64(row.changeTime);
      // Both branches fill two slots; otherwise all later values would shift to the wrong columns.
      if (row.folder) {
        Null(); // docKind
        Null(); // mimeType
      } else {
        Text(kJpegKind);
        Text(kJpegType);
      }
      UInt32(row.folder ? 131072u : 2260480u); // contentCapabilities
      UInt32(row.subContainers ? 32u : 0u);    // contentThumbDescriptors (hasSubContainers)
      UInt32(1);                               // pageCount
      Text(kEmpty);                            // tooltip
      UInt32(1);                               // mediaType
      Text(row.contentCookie);
    }
  }
  MYSQL_BIND* Binds() { return fBinds.data(); }

private:
  MYSQL_BIND& Next() { return fBinds[fAt++]; }
  // Keeps a pointer to text, so a temporary must not be passed. Next() has already moved fAt on,
  // hence fAt - 1 for the slot just taken.
  void Text(const std::string& text) {
    fLengths[fAt] = text.size();
    MYSQL_BIND& bind = Next();
    bind.buffer_type = MYSQL_TYPE_VAR_STRING;
    bind.buffer = const_cast<char*>(text.data());
    bind.buffer_length = text.size();
    bind.length = &fLengths[fAt - 1];
  }
  // The value is copied into a slot of fNumbers, so unlike Text and Time this may be given a
  // temporary.
  void Number(enum_field_types type, uint64_t value, unsigned long size) {
    fNumbers[fAt] = value;
    fLengths[fAt] = size;
    MYSQL_BIND& bind = Next();
    bind.buffer_type = type;
    bind.buffer = &fNumbers[fAt - 1];
    bind.buffer_length = size;
    bind.length = &fLengths[fAt - 1];
    bind.is_unsigned = 1;
  }
  void UInt32(uint32_t value) {
    // The low half of the slot on this little-endian machine.
    Number(MYSQL_TYPE_LONG, value, 4);
  }
  void UInt64(uint64_t value) { Number(MYSQL_TYPE_LONGLONG, value, 8); }
  void Time(const MYSQL_TIME& time) {
    fLengths[fAt] = sizeof(MYSQL_TIME);
    MYSQL_BIND& bind = Next();
    bind.buffer_type = MYSQL_TYPE_DATETIME;
    bind.buffer = const_cast<MYSQL_TIME*>(&time);
    bind.buffer_length = sizeof(MYSQL_TIME);
    bind.length = &fLengths[fAt - 1];
  }
  // The cleared bind needs just its type; Next() still uses up the slot.
  void Null() { Next().buffer_type = MYSQL_TYPE_NULL; }

  // Static strings rather than literals, since Text would otherwise bind a temporary std::string
  // that is gone before the insert runs.
  static inline const std::string kJpegKind = "JPEG file";
  static inline const std::string kJpegType = "image/jpeg";
  static inline const std::string kEmpty;
  std::vector<MYSQL_BIND> fBinds;
  std::vector<unsigned long> fLengths;
  std::vector<uint64_t> fNumbers;
  size_t fAt = 0;
};

// Owns the prepared statements but not the connection, which has to stay open until the Writer is
// destroyed.
class Writer {
public:
  explicit Writer(MYSQL* connection) : fConnection(connection) {}
  ~Writer() {
    for (auto& [count, statement] : fInserts)
      mysql_stmt_close(statement);
  }

  /// Writes rows in statements of kBatch rows and one of the rest.
  bool Write(const std::vector<Row>& rows) {
    // 150 rows go out as 64, 64 and 22. An empty list sends nothing and succeeds.
    for (size_t from = 0; from < rows.size();) {
      const size_t count = std::min(kBatch, rows.size() - from);
      MYSQL_STMT* statement = Insert(count);
      if (!statement)
        return false;
      fBatch.Bind(rows, from, count);
      if (mysql_stmt_bind_param(statement, fBatch.Binds()) != 0 || mysql_stmt_execute(statement) != 0) {
        std::fprintf(stderr, "insert: %s\n", mysql_stmt_error(statement));
        return false;
      }
      // The insert must report as many rows as were bound and a generated id; anything else stops
      // the run, as the two sides' rows could no longer be compared.
      if (mysql_stmt_affected_rows(statement) != count || mysql_stmt_insert_id(statement) == 0) {
        std::fprintf(stderr, "insert: %zu rows were not all new\n", count);
        return false;
      }
      from += count;
    }
    return true;
  }

private:
  /// The count-row insert, prepared on first use: the store's own
  /// insert of count records.
  MYSQL_STMT* Insert(size_t count) {
    // A reference into the map: a size seen for the first time starts as null, and the assignment
    // below stores the new statement for later calls. Each distinct row count gets one statement.
    MYSQL_STMT*& statement = fInserts[count];
    if (statement)
      return statement;
    const std::string text = SS::MultiInsertText(static_cast<int>(count));
    statement = mysql_stmt_init(fConnection);
    if (mysql_stmt_prepare(statement, text.data(), text.size()) != 0) {
      std::fprintf(stderr, "prepare: %s\n", mysql_stmt_error(statement));
      return nullptr;
    }
    return statement;
  }

  MYSQL* fConnection;
  std::map<size_t, MYSQL_STMT*> fInserts;
  Batch fBatch;
};

// Matches anywhere in the name and in any case: "A.JPG" and "a.jpg.bak" both pass. The pattern is
// already lower case, so just the name's letters are lowered; kText + 4 leaves out the final null.
bool ContainsJpg(const std::string& name) {
  static const char kText[] = ".jpg";
  return std::search(name.begin(), name.end(), kText, kText + 4, [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         }) != name.end();
}

// Hands an open connection to the caller, who closes it, or null after a printed error. CREATE
// DATABASE fails if the database exists, so the data folder has to be a new one.
MYSQL* MakeStore() {
  MYSQL* connection = mysql_init(nullptr);
  if (!mysql_real_connect(connection, nullptr, "root", "", nullptr, 0, nullptr, 0)) {
    std::fprintf(stderr, "connect: %s\n", mysql_error(connection));
    return nullptr;
  }
  // As the store makes its database and sets its sessions.
  std::vector<std::string> texts = {
      std::string("CREATE DATABASE ") + SS::kDatabaseName +
          " DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci",
      std::string("USE ") + SS::kDatabaseName,
      "SET NAMES utf8mb4",
      "SET SESSION sql_mode='STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,"
      "ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'",
      SS::kCreateSchemaVersion,
  };
  int tables = 0;
  const SS::TableDefinition* definitions = SS::NodeTableDefinitions(&tables);
  for (int i = 0; i < tables; ++i)
    texts.push_back(definitions[i].text);
  // Run in list order: the database has to be made and selected before its tables.
  for (const std::string& text : texts)
    if (!Run(connection, text))
      return nullptr;
  return connection;
}

} // namespace

int RunReference(const std::string& tree, const std::string& cacheFolder) {
  const std::string data = cacheFolder + "/data";
  std::filesystem::create_directories(data);
  if (!StartServer(data))
    return 1;
  MYSQL* connection = MakeStore();
  if (!connection)
    return 1;
  std::vector<std::string> published;
  double first = -1;
  // The clock starts after the server is up and the tables exist, so neither is part of the times.
  const auto start = Clock::now();
  {
    // Lives in a block of its own so that its statements are closed before mysql_close below; that
    // closing counts in the whole time.
    Writer writer(connection);
    // Used as a stack from the front: with A and B waiting, taking A and finding A1 and A2 leaves
    // A1, A2, B. The tree's own folder gets no row, as rows are made for entries found inside a
    // folder.
    std::deque<std::string> folders{tree};
    std::vector<Row> rows;
    std::vector<std::string> subfolders;
    while (!folders.empty()) {
      // A copy, because pop_front destroys the element.
      const std::string folder = folders.front();
      folders.pop_front();
      DIR* dir = ::opendir(folder.c_str());
      // An unreadable folder is passed over; the rows of its other siblings still follow.
      if (!dir)
        continue;
      rows.clear();
      subfolders.clear();
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
          continue;
        const std::string path = folder + "/" + name;
        struct statx st;
        // Links are not followed, so they show up as links and the type check below drops them.
        // The creation time has to be asked for apart from the basic set.
        if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
          continue;
        if (!S_ISDIR(st.stx_mode) && !S_ISREG(st.stx_mode))
          continue;
        rows.emplace_back();
        MakeRow(folder, name, st, rows.back());
        if (rows.back().folder)
          subfolders.push_back(path);
      }
      ::closedir(dir);
      if (!writer.Write(rows))
        return 1;
      // The folder's matches are published once its rows are written.
      const size_t before = published.size();
      for (const Row& row : rows)
        if (!row.folder && ContainsJpg(row.name))
          published.push_back(row.path);
      // Set once, at the first folder with a match; it stays -1 when nothing matches.
      if (first < 0 && published.size() > before)
        first = Seconds(Clock::now() - start);
      // Depth first: the subfolders, in the order found, come next.
      folders.insert(folders.begin(), subfolders.begin(), subfolders.end());
    }
  }
  const double whole = Seconds(Clock::now() - start);
  // TimeRound in SyncCompare.cpp reads this line back as three pairs of word and number, so their
  // order has to stay.
  std::printf("first %.4f whole %.4f found %d\n", first, whole, static_cast<int>(published.size()));
  std::fflush(stdout);
  mysql_close(connection);
  // Ends the embedded server after its connection is closed, before a later process opens the same
  // data folder to print the rows.
  mysql_library_end();
  return 0;
}

int PrintRows(const std::string& dataFolder) {
  if (!StartServer(dataFolder))
    return 1;
  MYSQL* connection = mysql_init(nullptr);
  if (!mysql_real_connect(connection, nullptr, "root", "", nullptr, 0, nullptr, 0) ||
      !Run(connection, "SET NAMES utf8mb4") || !Run(connection, std::string("USE ") + SS::kDatabaseName))
    return 1;
  // The id comes first because TreeRows cuts each line at its first tab and compares what follows,
  // beginning with the path.
  std::string columns = "id";
  for (const std::string& column : SS::Binds(SS::kInsertRecordWithContent))
    columns += ", " + column;
  if (!Run(connection, "SELECT " + columns + " FROM FileSystem_Nodes ORDER BY id"))
    return 1;
  // Takes the whole result into memory, which frees the connection for the counts below.
  MYSQL_RES* result = mysql_store_result(connection);
  const unsigned fields = mysql_num_fields(result);
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    // Values are written by length, so null bytes inside them don't cut them short; a null pointer
    // stands for SQL NULL.
    const unsigned long* lengths = mysql_fetch_lengths(result);
    for (unsigned i = 0; i < fields; ++i) {
      if (i)
        std::fputc('\t', stdout);
      if (!row[i])
        std::fputs("NULL", stdout);
      else
        std::fwrite(row[i], 1, lengths[i], stdout);
    }
    std::fputc('\n', stdout);
  }
  mysql_free_result(result);
  // These lines carry no tab after the table name, so TreeRows passes them over.
  for (const char* table : SS::kNodeTables) {
    if (!Run(connection, std::string("SELECT COUNT(*) FROM ") + table))
      return 1;
    MYSQL_RES* count = mysql_store_result(connection);
    MYSQL_ROW row = mysql_fetch_row(count);
    std::printf("%s: %s rows\n", table, row && row[0] ? row[0] : "?");
    mysql_free_result(count);
  }
  mysql_close(connection);
  mysql_library_end();
  return 0;
}


} // namespace syncbare
