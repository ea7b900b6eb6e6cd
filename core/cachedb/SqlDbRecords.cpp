//===- core/cachedb/SqlDbRecords.cpp - File database records and marks -----===//
//
// Files, their keywords and the folders' in-sync marks. Every outside
// value is a bound parameter; only numbers of our own are written into a
// statement's text. Texts are cut to their columns at a character
// boundary, as a strict server refuses longer ones.
//
//===----------------------------------------------------------------------===//

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/cachedb/SqlDb.h"
#include "core/cachedb/SqlStoreInternal.h"
#include "core/cachedb/StoreText.h"
#include "core/metadata/CreationDate.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/services/RenditionHelpers.h"
#include "framework/runtime/CError.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/text/NumberConversion.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

using Value = SqlDb::Value;
using Row = SqlDb::Row;

// Seconds from 1 January 1904 to 1 January 1970.
constexpr int64_t kSeconds1904To1970 = 2082844800;
// MySQL's byte limits for TEXT (2^16 - 1) and MEDIUMTEXT (2^24 - 1). The cuts below count bytes
// rather than characters, since one utf8mb4 character can take up to four.
constexpr size_t kTextBytes = 65535;
constexpr size_t kMediumTextBytes = 16777215;

// Writes and lookups both pass their texts through here. An accented name stored in one Unicode
// form is therefore still found when the caller spells it in another, although the server compares
// the bytes.
std::string Composed(const CString& text) { return SqlDb::ComposeText(text).UTF8String(); }

/// The folder with its trailing separator, form C.
std::string FolderText(const CString& folder) {
  // "/a/b" and "/a/b/" must give the same key. The closing separator also keeps the prefix search
  // in GetFilesInFolder from taking "/a/bc/" for a part of "/a/b/".
  CString copy(folder);
  copy.EnsureTrailingSeparator();
  return Composed(copy);
}

/// A count of local seconds since 1904 as "YYYY-MM-DD hh:mm:ss".
std::string DateText(int64_t seconds1904) {
  int64_t unixSeconds;
  // Whole seconds in range go through the file layer's 1904 dates.
  if (seconds1904 >= 0 && seconds1904 < (int64_t(1) << 47)) {
    // The bound of 2^47 keeps the shifted count below 2^63, so the shift by 16 loses no bits.
    long nanoseconds = 0;
    plat::fs::DateToUnix(static_cast<uint64_t>(seconds1904) << 16, unixSeconds, nanoseconds);
  } else {
    // Counts outside the range, such as those before 1904, are converted by plain subtraction: -1
    // becomes -2082844801, which prints as 1903-12-31 23:59:59.
    unixSeconds = seconds1904 - kSeconds1904To1970;
  }
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  struct tm parts {};
  // The count is already local: broken down without a zone.
  gmtime_r(&t, &parts);
  char text[64];
  // struct tm counts years from 1900 and months from 0, hence the two additions. A count of
  // 2082844800 gives tm_year 70 and tm_mon 0, printed as 1970-01-01 00:00:00.
  std::snprintf(text, sizeof(text), "%4d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

std::string XmpText(const SXMPMeta& xmp, const char* ns, const char* name) {
  // A property that is missing and one the toolkit throws on both end as the empty text, so one
  // bad value does not stop the write of the whole record.
  try {
    std::string value;
    if (xmp.GetProperty(ns, name, &value))
      return value;
  } catch (...) {
  }
  return std::string();
}

/// The best creation date of the packet in UTC; false without one.
bool BestCreatedText(const SXMPMeta& xmp, std::string& text) {
  boost::shared_ptr<Metadata> metadata(new Metadata);
  metadata->AssignPacket(xmp);
  XMP_DateTime date;
  if (!GetBestCreationDate(boost::shared_ptr<KelvraNode>(), metadata, date))
    return false;
  // A date that cannot be converted counts as no date at all, and the caller then falls back on
  // the file's own creation date.
  try {
    SXMPUtils::ConvertToUTCTime(&date);
  } catch (...) {
    return false;
  }
  // The column holds years 1000 to 9999.
  if (date.year < 1000 || date.year > 9999)
    return false;
  char out[64];
  std::snprintf(out, sizeof(out), "%4d-%02d-%02d %02d:%02d:%02d", date.year, date.month, date.day, date.hour,
                date.minute, date.second);
  text = out;
  return true;
}

/// The columns of one write, in order.
struct Columns {
  // The two lists run in parallel: the name at an index belongs to the value at the same index.
  // The statements take their placeholders from names and their bound values from values, so both
  // must grow together, through Add.
  std::vector<std::string> names;
  std::vector<Value> values;
  void Add(const char* name, Value value) {
    names.emplace_back(name);
    values.push_back(std::move(value));
  }
};

// Takes what follows the last dot, in lower case and at most four characters: "photo.JPEG" gives
// "jpeg", "notes.markdown" gives "mark" and "a.tar.gz" gives "gz". A name without a dot gives the
// empty text.
std::string FileType(const CString& name) {
  std::string text = name.UTF8String();
  size_t dot = text.rfind('.');
  if (dot == std::string::npos)
    return std::string();
  return StoreText::CutToCharacters(StoreText::Compose(StoreText::LowerAscii(text.substr(dot + 1))), 4);
}

/// The values both writes take from a record, by its flags. insert: only
/// non-empty optional values, and the columns every insert writes.
void CollectColumns(const SqlDb::FileRecord& record, bool insert, Columns& columns, std::string& bestCreated) {
  uint32_t flags = record.flags;
  // This is the fallback, replaced further down when the packet has a usable date. InsertFile
  // writes whichever remains; an update writes bestCreated only when the packet supplies it, so a
  // stored date survives an update without one.
  bestCreated = DateText(record.created);
  if (insert || (flags & SqlDb::kFileName)) {
    columns.Add("name", Value::Text(Composed(record.key.name)));
    columns.Add("fileType", Value::Text(FileType(record.key.name)));
  }
  if (insert || (flags & SqlDb::kFileModified)) {
    // The 64-bit count is stored as two 32-bit halves, which ReadFileList hands back unjoined.
    // 0x180000000, for example, becomes low 2147483648 and high 1.
    columns.Add("modDateLow", Value::UInt(static_cast<uint64_t>(record.modified) & 0xFFFFFFFFu));
    columns.Add("modDateHigh", Value::UInt((static_cast<uint64_t>(record.modified) >> 32) & 0xFFFFFFFFu));
    columns.Add("modified", Value::Text(DateText(record.modified)));
  }
  if (insert || (flags & SqlDb::kFileCreated))
    columns.Add("created", Value::Text(DateText(record.created)));
  if (insert || (flags & SqlDb::kFileSize))
    columns.Add("size", Value::UInt(record.size));
  // An empty text is written on an update, where it must overwrite the old value. On an insert
  // there is nothing to overwrite, so the column is left out and takes its default.
  auto optional = [&](uint32_t flag, const char* name, const std::string& text) {
    if ((flags & flag) && !(insert && text.empty()))
      columns.Add(name, Value::Text(text));
  };
  optional(SqlDb::kFileDocKind, "docKind", StoreText::CutToCharacters(Composed(record.docKind), 255));
  optional(SqlDb::kFileDescription, "description",
           StoreText::CutToBytes(StoreText::Compose(XmpText(record.xmp, kNS_Tessaline, "Caption")), kTextBytes));
  if (flags & SqlDb::kFileRating) {
    // The framework's integer reading: the empty text gives 0.
    std::string rating = XmpText(record.xmp, kNS_XMP, "Rating");
    // Removing the rating from a packet and updating stores 0, while an insert without a rating
    // leaves the column to its default.
    if (!(insert && rating.empty()))
      columns.Add("rating", Value::Int(Tarvo::StringToInt32(CString::FromUTF8(rating))));
  }
  optional(SqlDb::kFileLabel, "label",
           StoreText::CutToBytes(StoreText::Compose(XmpText(record.xmp, kNS_XMP, "Label")), kTextBytes));
  if (flags & SqlDb::kFileMetadataText) {
    std::string text;
    // An update whose packet has no leaf still writes the empty text, as the words of the former
    // packet would otherwise stay in the column.
    bool leaf = SqlDb::BuildMetadataText(record.xmp, text);
    if (leaf || !insert)
      columns.Add("metablob", Value::Text(StoreText::CutToBytes(text, kMediumTextBytes)));
    std::string best;
    if (BestCreatedText(record.xmp, best)) {
      bestCreated = best;
      // InsertFile adds bestCreated itself after this call. Adding it here as well would name the
      // column twice in one INSERT, which the server refuses.
      if (!insert)
        columns.Add("bestCreated", Value::Text(best));
    }
  }
}

double Now() { return Tarvo::CSystemTime::Now().Seconds(); }

} // namespace

bool SqlDb::BuildMetadataText(const SXMPMeta& xmp, std::string& text) {
  SXMPIterator iterator(xmp, kXMP_IterJustLeafNodes);
  std::string ns, path, value;
  unsigned options = 0;
  bool any = false;
  while (iterator.Next(&ns, &path, &value, &options)) {
    if (options & kXMP_SchemaNode)
      continue;
    // Set before the image test, so a packet holding nothing but embedded images answers true with
    // no text added.
    any = true;
    // The last six characters are compared without regard to ASCII case, so a path ending in
    // "xmpGImg:image" is left out. The length test keeps the subtraction from wrapping on shorter
    // paths.
    std::string tail = path.size() >= 6 ? StoreText::LowerAscii(path.substr(path.size() - 6)) : std::string();
    if (tail == ":image")
      continue;
    text += ' ';
    text += value;
  }
  return any;
}

bool SqlDb::InsertFile(FileRecord& record) {
  double started = IsTrackingPerformance() ? Now() : 0;
  Columns columns;
  std::string bestCreated;
  CollectColumns(record, true, columns, bestCreated);
  columns.Add("folder", Value::Text(FolderText(record.key.folder)));
  columns.Add("bestCreated", Value::Text(bestCreated));
  std::string text = "INSERT INTO Files (";
  std::string marks;
  // Two columns name and fileType give "name, fileType" in the text and "?, ?" in the marks.
  for (size_t i = 0; i < columns.names.size(); ++i) {
    text += (i ? ", " : "") + columns.names[i];
    marks += i ? ", ?" : "?";
  }
  text += ") VALUES (" + marks + ")";
  // Held from the INSERT to the last keyword, so that other threads' work cannot come between
  // them. The mutex is re-entrant, so UpdateFile may already hold it when it calls this method.
  ServerLock lock(Mutex());
  Execute(text, columns.values);
  std::vector<Row> rows;
  // LAST_INSERT_ID belongs to the session, so it must be asked on the connection that ran the
  // INSERT and before another insert there.
  QueryRows("SELECT LAST_INSERT_ID()", {}, &rows);
  record.key.id = rows.empty() || rows[0].empty() ? 0 : Tarvo::StringToUInt32(rows[0][0]);
  if (record.flags & kFileKeywords)
    SetFileKeywords(record.key.id, record.xmp, false);
  if (IsTrackingPerformance())
    AddTiming(kTimingDbInsert, Now() - started, 0);
  return true;
}

bool SqlDb::UpdateFile(FileRecord& record) {
  // Taken before the search, so that no other thread can add the same file between a FindFile
  // without a match and the InsertFile that follows.
  ServerLock lock(Mutex());
  if (record.key.id == 0) {
    FindFile(record.key);
    if (record.key.id == 0)
      return InsertFile(record);
  }
  double started = IsTrackingPerformance() ? Now() : 0;
  Columns columns;
  std::string bestCreated;
  CollectColumns(record, false, columns, bestCreated);
  // Flags that choose no column, such as keywords alone, would otherwise give an UPDATE with an
  // empty SET list, a syntax error.
  if (!columns.names.empty()) {
    std::string text = "UPDATE Files SET ";
    for (size_t i = 0; i < columns.names.size(); ++i)
      text += (i ? ", " : "") + columns.names[i] + " = ?";
    text += " WHERE id = ?";
    // The id goes last because its placeholder stands after those of the SET list.
    columns.values.push_back(Value::UInt(record.key.id));
    Execute(text, columns.values);
  }
  if (record.flags & kFileKeywords)
    SetFileKeywords(record.key.id, record.xmp, true);
  if (IsTrackingPerformance())
    AddTiming(kTimingDbUpdate, Now() - started, 0);
  return true;
}

bool SqlDb::FindFile(FileKey& key) {
  std::vector<Row> rows;
  // The search works in both directions: an id fills in folder and name, and without an id the
  // folder and name fill in the id. When no row matches, the key stays as it was.
  if (key.id != 0) {
    QueryRows("SELECT folder, name FROM Files WHERE id = ?", {Value::UInt(key.id)}, &rows);
    if (rows.empty())
      return false;
    key.folder = rows[0][0];
    key.name = rows[0][1];
    return true;
  }
  QueryRows("SELECT id FROM Files WHERE folder = ? AND name = ?",
            {Value::Text(FolderText(key.folder)), Value::Text(Composed(key.name))}, &rows);
  if (rows.empty())
    return false;
  key.id = Tarvo::StringToUInt32(rows[0][0]);
  return true;
}

bool SqlDb::GetFilesInFolder(const CString& folder, bool ordered, std::vector<FileListEntry>& files) {
  // The prefix match also takes in subfolders: "/a/b" becomes the pattern "/a/b/%", which matches
  // "/a/b/" and "/a/b/c/". The four backslashes reach the server as two inside its quotes, which
  // it reads as one escape character.
  std::string text = "SELECT id, folder, name, modDateLow, modDateHigh FROM Files WHERE folder LIKE ? ESCAPE '\\\\'";
  if (ordered)
    text += " ORDER BY name";
  std::vector<Row> rows;
  QueryRows(text, {Value::Text(EscapeLike(FolderText(folder)) + "%")}, &rows);
  ReadFileList(rows, files);
  return true;
}

void SqlDb::ReadFileList(const std::vector<Row>& rows, std::vector<FileListEntry>& files) {
  files.clear();
  for (const Row& row : rows) {
    FileListEntry entry;
    // The indexes follow the column order of the SELECT in GetFilesInFolder, so a change there
    // must be made here too.
    entry.id = Tarvo::StringToUInt32(row[0]);
    entry.folder = row[1];
    entry.name = row[2];
    entry.modDateLow = Tarvo::StringToUInt32(row[3]);
    entry.modDateHigh = Tarvo::StringToUInt32(row[4]);
    files.push_back(entry);
  }
}

bool SqlDb::IsFolderInSync(const CString& folder) {
  std::vector<Row> rows;
  QueryRows("SELECT folder, inSync FROM Folders WHERE folder = ?", {Value::Text(FolderText(folder))}, &rows);
  // A folder without a row counts as out of sync, the same as one marked "N".
  return !rows.empty() && rows[0][1].UTF8String() == "Y";
}

void SqlDb::SetFolderInSync(const CString& folder, int inSync) {
  std::string path = FolderText(folder);
  // Just the value 1 means in sync; 0, -1 or 2 all store "N".
  std::string mark = inSync == 1 ? "Y" : "N";
  // Under the mutex no other write comes between the two statements.
  ServerLock lock(Mutex());
  // Execute answers the matched rows, not the changed ones. Setting "Y" on a folder already marked
  // "Y" therefore gives 1 and skips the INSERT; 0 means the folder has no row yet.
  if (Execute("UPDATE Folders SET inSync = ? WHERE folder = ?", {Value::Text(mark), Value::Text(path)}) == 0)
    Execute("INSERT INTO Folders (folder, inSync) VALUES (?, ?)", {Value::Text(path), Value::Text(mark)});
}

bool SqlDb::Clear() {
  try {
    ServerLock lock(Mutex());
    // The keyword links go first. Truncating Files restarts its ids, so links that outlived it
    // after a failure would attach themselves to new files.
    for (const char* text : {"TRUNCATE TABLE FilesKeywords", "TRUNCATE TABLE Files", "TRUNCATE TABLE Folders"})
      Execute(text);
    return true;
  } catch (...) {
    return false;
  }
}

bool SqlDb::DeleteFolderFiles(const CString& folder) {
  try {
    // The LEFT JOIN lets files without keywords be deleted as well; an inner join would leave them
    // behind. Unlike the listing, this compares the folder for equality and spares subfolders.
    Execute("DELETE f, fk FROM Files f LEFT JOIN FilesKeywords fk ON f.id = fk.fileId WHERE f.folder = ?",
            {Value::Text(FolderText(folder))});
    return true;
  } catch (...) {
    return false;
  }
}

bool SqlDb::DeleteFile(const FileKey& key) {
  try {
    // An id decides alone, and folder and name are then not looked at. A key that matches no file
    // still answers true, as false stands for a failed statement.
    if (key.id != 0)
      Execute("DELETE f, fk FROM Files f LEFT JOIN FilesKeywords fk ON f.id = fk.fileId WHERE f.id = ?",
              {Value::UInt(key.id)});
    else
      Execute("DELETE f, fk FROM Files f LEFT JOIN FilesKeywords fk ON f.id = fk.fileId WHERE f.folder = ? AND "
              "f.name = ?",
              {Value::Text(FolderText(key.folder)), Value::Text(Composed(key.name))});
    return true;
  } catch (...) {
    return false;
  }
}

void SqlDb::SetFileKeywords(uint32_t fileId, const SXMPMeta& xmp, bool removeOthers) {
  std::vector<uint32_t> ids;
  std::string item;
  // XMP arrays count from 1, and the first index without an item ends the loop.
  for (int index = 1; xmp.GetArrayItem(kNS_Tessaline, "Keywords", index, &item); ++index) {
    if (item.empty())
      continue;
    uint32_t id = GetOrAddKeyword(item);
    // Two spellings that lead to the same keyword id are linked once.
    if (id != 0 && std::find(ids.begin(), ids.end(), id) == ids.end())
      ids.push_back(id);
  }
  std::string file = std::to_string(fileId);
  ServerLock lock(Mutex());
  if (!ids.empty()) {
    // File 7 with keywords 3 and 9 gives the values "(7,3),(7,9)" and the list "3,9". IGNORE
    // passes over links that exist already, and the DELETE then drops the file's links to keywords
    // outside the list.
    std::string insert = "INSERT IGNORE INTO FilesKeywords (fileId, keywordId) VALUES ";
    std::string list;
    for (size_t i = 0; i < ids.size(); ++i) {
      std::string id = std::to_string(ids[i]);
      insert += (i ? ",(" : "(") + file + "," + id + ")";
      list += (i ? "," : "") + id;
    }
    Execute(insert);
    if (removeOthers)
      Execute("DELETE FROM FilesKeywords WHERE fileId = " + file + " AND keywordId NOT IN (" + list + ")");
  } else if (removeOthers) {
    // A packet without keywords clears the file's links on an update. An insert passes
    // removeOthers as false and has nothing to clear.
    Execute("DELETE FROM FilesKeywords WHERE fileId = " + file);
  }
}

} // namespace KelvraCore
