//===- core/cachedb/SqlStatements.cpp - The node store's schema and statements ===//

#include "core/cachedb/SqlStatements.h"

#include <cstring>
#include <vector>

namespace KelvraCore::SqlStatements {

const char kDatabaseName[] = "KelvraStore";
// Plain CREATE TABLE, so running it against a database that already has the table fails, unlike
// kCreatePendingWritesTable, which may be run each time.
const char kCreateSchemaVersion[] = "CREATE TABLE SchemaVersion (id INT(11) NOT NULL PRIMARY KEY) ENGINE=MyISAM";

// PendingMetadataWrites is not among these names, nor in the definitions NodeTableDefinitions
// hands out; it has a CREATE statement of its own. The names are also spelled out inside the
// statements of kEntries, so renaming a table means changing both.
const char* const kNodeTables[7] = {"FileSystem_Nodes",         "Ext_Nodes",          "Keywords",
                                    "FileSystem_NodesKeywords", "Ext_NodesKeywords", "FileSystem_NodesMeta",
                                    "FileSystem_NodesSwatches"};

// The same two definitions stand inside kNodeColumns. Change both together, or a table given these
// columns later would differ from one created whole. They allow NULL because rows already in a
// table have no value for them.
const char kNodeMarkColumns[] = "inode BIGINT UNSIGNED, modifiedNanoseconds INT UNSIGNED";
const char kNodeMarkColumnsFirst[] = "inode";
// Kept in step with its copy in kNodeColumns, as kNodeMarkColumns is, and with the bare name
// below.
const char kNodeChangeTimeColumn[] = "changeTime BIGINT UNSIGNED";
const char kNodeChangeTimeColumnName[] = "changeTime";
// The statements that create, fill, empty and read this table spell its name out themselves;
// changing it here alone would part them from it.
const char kPendingWritesTableName[] = "PendingMetadataWrites";
// The UNIQUE key is what makes KeepPendingWrite replace the changes of a path instead of adding a
// second row: its ON DUPLICATE KEY clause acts only when this key collides. A BLOB can be indexed
// only by a prefix, and 4 bytes of hash plus 996 of path come to 1000, the most a MyISAM key
// holds.
const char kCreatePendingWritesTable[] =
    "CREATE TABLE IF NOT EXISTS PendingMetadataWrites( pathHash INT UNSIGNED NOT NULL, path BLOB NOT NULL, "
    "changes MEDIUMBLOB NOT NULL, UNIQUE (pathHash, path(996)) ) ENGINE=MyISAM";

namespace {

// Widths over 255 characters are text types: four bytes a character in
// utf8mb4 would pass the row limit. Prefixes: 4 + 996 bytes of the path
// fill MyISAM's 1000-byte key; 250 characters of a name are 1000 bytes.
const char kNodeColumns[] =
    "id INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, path BLOB NOT NULL, name TEXT NOT NULL, "
    "parentPath BLOB, "
    "ts TIMESTAMP(6) NOT NULL DEFAULT CURRENT_TIMESTAMP(6) ON UPDATE CURRENT_TIMESTAMP(6), "
    "pathHash INT UNSIGNED NOT NULL, parentPathHash INT UNSIGNED NOT NULL, fileUrl TEXT, displayPath TEXT, "
    "createdOrig BIGINT UNSIGNED NOT NULL, created DATETIME, bestCreated DATETIME, "
    "modifiedOrig BIGINT UNSIGNED NOT NULL, modified DATETIME, size BIGINT UNSIGNED NOT NULL, sortName TEXT, "
    "docKind VARCHAR(255), mimeType VARCHAR(255), mediaType TINYINT UNSIGNED, pageCount SMALLINT UNSIGNED, "
    "capabilities INT UNSIGNED NOT NULL, descriptors INT UNSIGNED NOT NULL, "
    "immediateDescriptors INT UNSIGNED NOT NULL, contentCapabilities INT UNSIGNED, "
    "contentThumbDescriptors INT UNSIGNED, tooltip TEXT, linkTargetPath TEXT, xmpBlob MEDIUMBLOB, "
    "xmpText MEDIUMTEXT, description TEXT, rating TINYINT, label VARCHAR(255), rotation TINYINT UNSIGNED, "
    "width INT UNSIGNED, height INT UNSIGNED, availableImages TINYINT UNSIGNED, xResolution INT UNSIGNED, "
    "yResolution INT UNSIGNED, bitDepth VARCHAR(255), colorProfile TEXT, colorMode TINYINT, "
    "immediateCookie TEXT, itemCookie VARCHAR(255), itemContentCookie VARCHAR(255), "
    "quickMetadataCookie MEDIUMBLOB, childrenCookie VARCHAR(255), metadataCookie MEDIUMBLOB, "
    "thumbnailCookie MEDIUMBLOB, fullsizeCookie MEDIUMBLOB, previewCookie MEDIUMBLOB, rawCookie VARCHAR(255), "
    "inode BIGINT UNSIGNED, modifiedNanoseconds INT UNSIGNED, "  // kNodeMarkColumns
    "changeTime BIGINT UNSIGNED, "                               // kNodeChangeTimeColumn
    "UNIQUE (pathHash, path(996)), INDEX parentPath_index (parentPathHash, parentPath(400)), "
    "INDEX name_index (name(250)), INDEX ts_index (ts), INDEX immediateDesc_index (immediateDescriptors), "
    "INDEX size_index (size) ";

// The key admits a node and keyword pair once. CopyKeywordLinks inserts without IGNORE, so it
// fails with a duplicate-key error when the target already has one of the links. As nodeId comes
// first, the key also serves lookups by node alone, such as the join in the DeleteRecord
// statements; that join is a LEFT JOIN so that a node without keywords is deleted too.
const char kLinkColumns[] = "nodeId INT UNSIGNED NOT NULL, keywordId INT UNSIGNED NOT NULL, "
                            "PRIMARY KEY ( nodeId, keywordId ) ";

// The id is the node's own, not generated here, so a node has at most one row and UpsertMeta can
// tell an insert from an update by it. UpsertMeta binds its values twice: 18 for the insert, then
// the same ones without the id for the update, 35 in all. DECIMAL(4,1) holds up to 999.9.
const char kMetaColumns[] =
    "id INT UNSIGNED NOT NULL, title TEXT, bitDepth VARCHAR(20), urgency VARCHAR(255), copyright TEXT, "
    "cameraModel VARCHAR(255), serialNumber VARCHAR(255), preservedFilename TEXT, colorSpace TEXT, "
    "exposure TEXT, exposureMode VARCHAR(20), exposureBias TEXT, exposureProgram VARCHAR(20), "
    "flash VARCHAR(20), whiteBalance TEXT, focalLength DECIMAL(4,1), focalLength35 DECIMAL(4,1), "
    "gpsAltitude VARCHAR(255), ISO INT, PRIMARY KEY ( id ) ";

// 4 + 76 * 4 + 173 * 4 bytes: the longest key MyISAM takes.
const char kSwatchColumns[] = "id INT UNSIGNED NOT NULL, groupName VARCHAR(76), swatchName VARCHAR(255), "
                              "PRIMARY KEY ( id, groupName(76), swatchName(173) ) ";

// Uniqueness covers the first 250 characters, so two keywords that differ only after them count as
// one. InsertKeyword has no duplicate clause: for a keyword already stored it fails, and the id
// has to come from SelectKeywordId.
const char kKeywordsTable[] = "CREATE TABLE Keywords( id INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                              "keyword VARCHAR(255) NOT NULL, UNIQUE (keyword(250)) ) ENGINE=MyISAM";

// MyISAM has neither transactions nor enforced foreign keys, so deleting a node does not remove
// its rows in the other tables. The statements that delete swatches and metadata by path or by
// parent find the ids by joining the node table; they must run before the matching delete of the
// nodes, or the join finds nothing and the rows stay behind.
std::string Table(const char* name, const char* columns) {
  return std::string("CREATE TABLE ") + name + "( " + columns + " ) ENGINE=MyISAM";
}

// The order is a contract: SqlBasicResultSet reads by position, from id at 0 to
// immediateDescriptors at 38. The queries then add the two cookies at 39 and 40 and the mark
// columns at 41 to 43, which makes 44. A column put in the middle shifts each later one, so the
// getters and kRecordColumns would have to move with it.
#define RECORD_COLUMNS_39                                                                                    \
  "id, path, name, parentPath, fileUrl, displayPath, createdOrig, modifiedOrig, size, sortName, "            \
  "capabilities, descriptors, docKind, mimeType, contentCapabilities, contentThumbDescriptors, tooltip, "    \
  "pageCount, mediaType, label, rating, rotation, width, height, availableImages, xResolution, yResolution, " \
  "colorMode, colorProfile, bitDepth, created, itemCookie, itemContentCookie, quickMetadataCookie, "         \
  "childrenCookie, thumbnailCookie, metadataCookie, immediateCookie, immediateDescriptors"

// What the whole-second modification time cannot tell of a file: its inode,
// the time's nanoseconds and its change time (nanoseconds since 1970, which
// no program can set back). NULL (an inode or a change time of 0) in a row
// written before the columns were added.
#define RECORD_MARK_COLUMNS "inode, modifiedNanoseconds, changeTime"

// A statement is written out whole, or made from its bind list: an UPDATE
// sets each column of the list but the last, which its WHERE names; an
// INSERT fills each.
enum Form { kWritten, kUpdate, kInsert };

// One row of kEntries. The Texts constructor turns it into one or two finished statements and, for
// the made forms, a bind list.
struct Entry {
  const char* name;
  // True gives the statement a twin on the Ext tables. It must stay false for a statement that
  // touches the metadata or swatch tables, since no Ext version of those is defined.
  bool hasExt;
  const char* text; // on the file-system tables, or the bind list it is made from
  // The default lets entries written out whole leave the form off.
  Form form = kWritten;
};

// Indexed by Id, so the order here must be that of the enum; a swapped pair would run the wrong
// statement without an error. An entry missing at the end would leave a null text, from which no
// std::string can be built. Lookups by path compare the hash first, so that the index narrows the
// search to few rows, and then the path itself as bytes, because different paths can share a hash.
// Both parameters must therefore come from the same path.
const Entry kEntries[kStatementCount] = {
    {"SelectXmpBlobById", true, "SELECT xmpBlob FROM FileSystem_Nodes WHERE id = ?"},
    {"SelectCachedFoldersUnderPath", false,
     " SELECT f.id, f.path, f.name, f.parentPath, f.fileUrl, f.displayPath  FROM FileSystem_Nodes f "
     " WHERE (f.size = 0) AND (f.immediateDescriptors & 4 > 0)  AND (thumbnailCookie IS NOT NULL) "
     " AND (f.path LIKE BINARY CONCAT(?, '%')) ORDER BY path ASC "},
    {"SelectChildrenWithThumbnails", false,
     "SELECT id, path, name FROM FileSystem_Nodes WHERE parentPathHash = ? AND parentPath = BINARY ? AND "
     "(contentCapabilities & 1024) > 0  AND thumbnailCookie IS NOT NULL"},
    // The folder itself, or any folder below it: a parent path that starts
    // with the folder's name and a separator, so that a sibling sharing the
    // start of the name stays out.
    {"SelectSubfoldersUnderPath", false,
     "SELECT f.id, f.path, f.name, f.parentPath, f.modifiedOrig FROM FileSystem_Nodes f WHERE (f.size = 0) "
     "AND ((f.immediateDescriptors & 4) > 0) AND (f.parentPath = BINARY ? OR f.parentPath LIKE BINARY "
     "CONCAT(? ,'%'))"},
    {"CountChildFolders", false,
     "SELECT COUNT(*) FROM FileSystem_Nodes WHERE parentPathHash = ? AND parentPath = BINARY ? AND "
     "((immediateDescriptors & 4) > 0) AND (size = 0)"},
    // Rows written in the same instant keep the order of their ids.
    {"SelectRecordsByAge", true,
     "SELECT f.id, f.path, f.name, f.parentPath, f.modifiedOrig FROM FileSystem_Nodes f WHERE "
     "(f.immediateDescriptors & 4) = ? ORDER BY f.ts, f.id "},
    // Children leave their preview and full-size cookies out: NULL holds
    // their places, so that every record query has the same layout.
    {"SelectChildren", true,
     "SELECT " RECORD_COLUMNS_39 ", NULL, NULL, " RECORD_MARK_COLUMNS
     " FROM FileSystem_Nodes WHERE parentPathHash = ? AND parentPath = BINARY ?"},
    {"SelectRecordByPath", true,
     "SELECT " RECORD_COLUMNS_39 ", previewCookie, fullsizeCookie, " RECORD_MARK_COLUMNS
     " FROM FileSystem_Nodes WHERE pathHash = ? AND path = BINARY ?"},
    {"SelectRecordById", true,
     "SELECT " RECORD_COLUMNS_39 ", previewCookie, fullsizeCookie, " RECORD_MARK_COLUMNS
     " FROM FileSystem_Nodes WHERE id = ?"},
    {"DeleteSwatchesByPath", false,
     "DELETE fs FROM FileSystem_NodesSwatches fs, FileSystem_Nodes f WHERE f.pathHash = ? AND f.path = BINARY ? "
     "AND f.id = fs.id"},
    {"DeleteMetaByPath", false,
     "DELETE fm FROM FileSystem_NodesMeta fm, FileSystem_Nodes f WHERE f.pathHash = ? AND f.path = BINARY ? AND "
     "f.id = fm.id"},
    {"DeleteRecordByPath", false,
     "DELETE f, fk FROM FileSystem_Nodes f LEFT JOIN FileSystem_NodesKeywords fk ON f.id = fk.nodeId WHERE "
     "f.pathHash = ? AND f.path = BINARY ?"},
    {"DeleteSwatchesById", false, "DELETE f FROM FileSystem_NodesSwatches f WHERE f.id = ?"},
    {"DeleteMetaById", false, "DELETE f FROM FileSystem_NodesMeta f WHERE f.id = ?"},
    {"DeleteRecordById", true,
     "DELETE f, fk FROM FileSystem_Nodes f LEFT JOIN FileSystem_NodesKeywords fk ON f.id = fk.nodeId WHERE "
     "f.id = ?"},
    {"DeleteChildFileSwatches", false,
     "DELETE fs FROM FileSystem_NodesSwatches fs, FileSystem_Nodes f WHERE f.parentPathHash = ? AND "
     "f.parentPath = BINARY ? AND ((f.immediateDescriptors & 4) = 0) AND f.id = fs.id"},
    {"DeleteChildFileMeta", false,
     "DELETE fm FROM FileSystem_NodesMeta fm, FileSystem_Nodes f WHERE f.parentPathHash = ? AND "
     "f.parentPath = BINARY ? AND ((f.immediateDescriptors & 4) = 0) AND f.id = fm.id"},
    {"DeleteChildFiles", false,
     "DELETE f, fk FROM FileSystem_Nodes f LEFT JOIN FileSystem_NodesKeywords fk ON f.id = fk.nodeId WHERE "
     "f.parentPathHash = ? AND f.parentPath = BINARY ? AND ((f.immediateDescriptors & 4) = 0)"},
    {"UpdateCookies", true,
     "itemCookie, itemContentCookie, quickMetadataCookie, thumbnailCookie, previewCookie, "
     "immediateCookie, fullsizeCookie, id",
     kUpdate},
    {"UpdateFullsize", true, "fullsizeCookie, availableImages, id", kUpdate},
    {"UpdatePreview", true, "previewCookie, contentThumbDescriptors, availableImages, id", kUpdate},
    {"UpdateThumbnail", true, "thumbnailCookie, contentThumbDescriptors, availableImages, id", kUpdate},
    {"UpdateQuickMetadata", true,
     "label, rating, rotation, width, height, xResolution, yResolution, colorMode, "
     "colorProfile, bitDepth, contentThumbDescriptors, created, bestCreated, "
     "quickMetadataCookie, id",
     kUpdate},
    {"UpdateItemContent", true,
     "docKind, mimeType, contentCapabilities, contentThumbDescriptors, pageCount, tooltip, "
     "mediaType, itemContentCookie, id",
     kUpdate},
    {"CopySwatches", false,
     "INSERT INTO FileSystem_NodesSwatches(id, groupName, swatchName) SELECT ?, groupName, swatchName FROM "
     "FileSystem_NodesSwatches WHERE id = ?"},
    {"CopyKeywordLinks", false,
     "INSERT INTO FileSystem_NodesKeywords(nodeId, keywordId) SELECT ?, fk2.keywordId FROM "
     "FileSystem_NodesKeywords fk2 WHERE fk2.nodeId = ?"},
    {"CopyMeta", false,
     "INSERT INTO FileSystem_NodesMeta (id, title, bitDepth, urgency, copyright, cameraModel, serialNumber, "
     "preservedFilename, colorSpace, exposure, exposureMode, exposureBias, exposureProgram, flash,whiteBalance, "
     "focalLength, focalLength35,  gpsAltitude, ISO) SELECT ?,  title, bitDepth, urgency, copyright, "
     "cameraModel, serialNumber, preservedFilename, colorSpace, exposure, exposureMode, exposureBias, "
     "exposureProgram, flash,whiteBalance, focalLength, focalLength35,  gpsAltitude, ISO FROM "
     "FileSystem_NodesMeta WHERE id = ?"},
    {"CopyRecordData", true,
     "UPDATE FileSystem_Nodes dest, FileSystem_Nodes src SET  dest.created = ?, dest.bestCreated = ?, "
     "dest.docKind = src.docKind, dest.mimeType = src.mimeType, dest.mediaType = src.mediaType, "
     "dest.pageCount = src.pageCount,   dest.contentCapabilities = src.contentCapabilities, "
     "dest.contentThumbDescriptors = src.contentThumbDescriptors, dest.tooltip = src.tooltip, "
     "dest.linkTargetPath = src.linkTargetPath, dest.xmpBlob = src.xmpBlob, dest.xmpText = src.xmpText, "
     "dest.description = src.description,   dest.rating = src.rating, dest.label = src.label, "
     "dest.rotation = src.rotation, dest.width = src.width, dest.height = src.height, "
     "dest.availableImages = src.availableImages,   dest.xResolution = src.xResolution, "
     "dest.yResolution = src.yResolution, dest.bitDepth = src.bitDepth, dest.colorProfile = src.colorProfile, "
     "dest.colorMode = src.colorMode, dest.itemContentCookie = src.itemContentCookie,   "
     "dest.quickMetadataCookie = src.quickMetadataCookie, dest.metadataCookie = src.metadataCookie, "
     "dest.thumbnailCookie = src.thumbnailCookie, dest.previewCookie = src.previewCookie, "
     "dest.fullsizeCookie = src.fullsizeCookie  WHERE (dest.id = ?) AND (src.id = ?)"},
    {"UpdatePaths", false, "path, pathHash, parentPath, parentPathHash, fileUrl, displayPath, id", kUpdate},
    {"UpdateRecordPath", true,
     "name, path, pathHash, parentPath, parentPathHash, fileUrl, displayPath, createdOrig, "
     "modifiedOrig, modified, sortName, capabilities, descriptors, itemCookie, "
     "immediateDescriptors, immediateCookie, inode, modifiedNanoseconds, changeTime, id",
     kUpdate},
    {"UpdateImmediate", true,
     "name, path, pathHash, sortName, displayPath, fileUrl, immediateCookie, "
     "immediateDescriptors, id",
     kUpdate},
    {"UpdateRecord", true,
     "name, parentPath, fileUrl, displayPath, createdOrig, modifiedOrig, modified, size, "
     "sortName, capabilities, descriptors, itemCookie, immediateCookie, immediateDescriptors, "
     "inode, modifiedNanoseconds, changeTime, id",
     kUpdate},
    // An existing row is left as it was; LAST_INSERT_ID hands its id back.
    {"InsertRecord", true,
     "path, pathHash, name, parentPath, parentPathHash, fileUrl, displayPath, createdOrig, "
     "modifiedOrig, modified, size, sortName, capabilities, descriptors, itemCookie, "
     "immediateDescriptors, immediateCookie, inode, modifiedNanoseconds, changeTime",
     kInsert},
    {"UpsertMeta", false,
     "INSERT INTO FileSystem_NodesMeta (id, title, urgency, copyright, colorSpace, cameraModel, exposure, "
     "exposureMode, exposureBias, exposureProgram, flash, whiteBalance, gpsAltitude, serialNumber, "
     "preservedFilename, focalLength, focalLength35, ISO) VALUES (?, ?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) ON "
     "DUPLICATE KEY UPDATE id = id, title = ?, urgency = ?, copyright = ?, colorSpace = ?, cameraModel = ?, "
     "exposure = ?, exposureMode = ?, exposureBias = ?, exposureProgram = ?, flash = ?, whiteBalance = ?, "
     "gpsAltitude = ?, serialNumber = ?, preservedFilename = ?, focalLength = ?, focalLength35 = ?, ISO = ?"},
    {"UpdateMetadata", true, "metadataCookie, xmpBlob, xmpText, description, id", kUpdate},
    // The record at a path, so that a move can spare the element's own.
    {"SelectIdByPath", false, "SELECT id FROM FileSystem_Nodes WHERE pathHash = ? AND path = BINARY ?"},
    {"InsertKeyword", false, "INSERT INTO Keywords (keyword) VALUES (?)"},
    {"SelectKeywordId", false, "SELECT id FROM Keywords WHERE keyword = ?"},
    // A row with the same key stays as it is.
    {"InsertSwatch", false,
     "INSERT IGNORE INTO FileSystem_NodesSwatches (id, groupName, swatchName) VALUES (?, ?, ?)"},
    {"InsertRecordWithContent", true,
     "path, pathHash, name, parentPath, parentPathHash, fileUrl, displayPath, createdOrig, "
     "modifiedOrig, modified, size, sortName, capabilities, descriptors, itemCookie, "
     "immediateDescriptors, immediateCookie, inode, modifiedNanoseconds, changeTime, docKind, mimeType, "
     "contentCapabilities, contentThumbDescriptors, pageCount, tooltip, mediaType, itemContentCookie",
     kInsert},
    {"SelectChildRecords", true,
     "SELECT " RECORD_COLUMNS_39 ", previewCookie, fullsizeCookie, " RECORD_MARK_COLUMNS
     " FROM FileSystem_Nodes WHERE parentPathHash = ? AND parentPath = BINARY ?"},
    {"ForgetMetadataCookies", true,
     "UPDATE FileSystem_Nodes SET metadataCookie = NULL, quickMetadataCookie = NULL WHERE id = ?"},
    // From the parent index alone, and the count a table keeps.
    {"CountChildRecords", true,
     "SELECT COUNT(*), (SELECT COUNT(*) FROM FileSystem_Nodes) FROM FileSystem_Nodes WHERE parentPathHash = ?"},
    // A row found through the index is read from where it lies, by calls of
    // its own; a read of the whole table goes through the read buffer. Its
    // own buffer is smaller than the server's: each page of a buffer made
    // afresh for the read is faulted in once, and over 64 MB that cost more
    // than the copies into it.
    {"ScanChildRecords", true,
     "SET STATEMENT read_buffer_size = 4194304 FOR SELECT " RECORD_COLUMNS_39 ", previewCookie, fullsizeCookie, " RECORD_MARK_COLUMNS
     " FROM FileSystem_Nodes IGNORE INDEX (parentPath_index) WHERE parentPathHash = ? AND parentPath = BINARY ?"},
    {"KeepPendingWrite", false,
     "INSERT INTO PendingMetadataWrites (pathHash, path, changes) VALUES (?, ?, ?) ON DUPLICATE KEY UPDATE "
     "changes = VALUES(changes)"},
    {"DropPendingWrite", false, "DELETE FROM PendingMetadataWrites WHERE pathHash = ? AND path = BINARY ?"},
    {"SelectPendingWrites", false, "SELECT path, changes FROM PendingMetadataWrites"},
};

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would match at each position and the
// loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
  return text;
}

/// The columns of a bind list ("a, b, c").
BindList SplitColumns(const char* list) {
  // The result has at least one element, even for an empty list, which gives one empty name.
  // MadeText relies on this when it calls back().
  BindList columns;
  std::string rest(list);
  // For "path, pathHash, id" the commas are found at 4 and 14, so the names start at 0, 6 and 16,
  // and the last one runs to the end of the text.
  for (size_t at = 0;;) {
    // The separator is a comma and exactly one space. Where a list is broken over several
    // literals, the space must stand at the break, or two columns merge into one name.
    const size_t comma = rest.find(", ", at);
    columns.push_back(rest.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos)
      return columns;
    at = comma + 2;
  }
}

/// The text of a statement made from its bind list.
std::string MadeText(Form form, const BindList& columns) {
  std::string text;
  if (form == kUpdate) {
    text = "UPDATE FileSystem_Nodes SET ";
    // The bound stops before the last column, which goes into the WHERE instead. "fullsizeCookie,
    // availableImages, id" becomes "SET fullsizeCookie = ?, availableImages = ? WHERE id = ?", so
    // the parameters follow the order of the list with the id last.
    for (size_t i = 0; i + 1 < columns.size(); ++i)
      text += (i ? ", " : "") + columns[i] + " = ?";
    text += " WHERE " + columns.back() + " = ?";
  } else {
    text = "INSERT INTO FileSystem_Nodes (";
    std::string marks;
    // Names and marks grow in the same pass, so their counts agree: three columns give "?,?,?".
    for (size_t i = 0; i < columns.size(); ++i) {
      text += (i ? ", " : "") + columns[i];
      marks += i ? ",?" : "?";
    }
    // LAST_INSERT_ID(id) makes the connection report the existing row's id as the insert id, so a
    // caller gets the right id whether or not the row was new. MultiInsertText searches for "
    // VALUES (" and ") ON DUPLICATE KEY"; keep this wording and spacing in step with it.
    text += ") VALUES (" + marks + ") ON DUPLICATE KEY UPDATE id = LAST_INSERT_ID(id)";
  }
  return text;
}

// All statement texts, bind lists and table definitions, built once by the constructor and only
// read afterwards. That is why the functions below can return references and pointers into it.
struct Texts {
  std::string texts[kHandleCount];
  BindList binds[kStatementCount];
  std::vector<TableDefinition> tables;
  Texts() {
    for (int i = 0; i < kStatementCount; ++i) {
      const Entry& entry = kEntries[i];
      // A statement written out whole keeps an empty bind list; its parameters are given by its
      // text alone.
      if (entry.form != kWritten)
        binds[i] = SplitColumns(entry.text);
      // Each statement owns two neighbouring slots, file system first: statement 3 has 6 and 7.
      // HandleIndex must number them the same way.
      texts[i * 2] = entry.form == kWritten ? std::string(entry.text) : MadeText(entry.form, binds[i]);
      // Replacing the node table's name also turns FileSystem_NodesKeywords into
      // Ext_NodesKeywords, as the one name begins the other. Without a twin the second slot stays
      // empty. The bind list needs no twin, because both node tables are made from the same
      // columns.
      if (entry.hasExt)
        texts[i * 2 + 1] = ReplaceAll(texts[i * 2], "FileSystem_Nodes", "Ext_Nodes");
    }
    // Both node tables share kNodeColumns and both link tables kLinkColumns; the Ext texts work
    // only as long as the column names agree.
    tables = {
        {"Keywords", kKeywordsTable},
        {"FileSystem_Nodes", Table("FileSystem_Nodes", kNodeColumns)},
        {"FileSystem_NodesKeywords", Table("FileSystem_NodesKeywords", kLinkColumns)},
        {"FileSystem_NodesMeta", Table("FileSystem_NodesMeta", kMetaColumns)},
        {"FileSystem_NodesSwatches", Table("FileSystem_NodesSwatches", kSwatchColumns)},
        {"Ext_Nodes", Table("Ext_Nodes", kNodeColumns)},
        {"Ext_NodesKeywords", Table("Ext_NodesKeywords", kLinkColumns)},
    };
  }
};

const Texts& AllTexts() {
  // Built on the first call; C++ makes other threads wait until the constructor is done. It lives
  // until the program ends, so references into it stay valid while statements are in use.
  static const Texts texts;
  return texts;
}

} // namespace

// For a statement without an Ext twin, asking for kExt gives an empty text, not the file-system
// one.
const std::string& Text(Id id, Family family) { return AllTexts().texts[HandleIndex(id, family)]; }

// The names stand in parameter order, and for an UPDATE the last one is the WHERE column. The list
// is empty for statements written out whole.
const BindList& Binds(Id id) { return AllTexts().binds[id]; }

// An insert of several records at once: the single insert's column list, then its group of marks
// repeated. Each row takes 28 parameters, so 3 rows take 84; the server's limit of 65535 per
// prepared statement allows 2340 rows. The duplicate clause is not carried over, so a path already
// stored makes the statement fail, and MyISAM keeps the rows written before that one. A count
// below 1 gives an empty text.
std::string MultiInsertText(int count) {
  const std::string& one = Text(kInsertRecordWithContent, kFileSystem);
  const std::string::size_type open = one.find(" VALUES (");
  const std::string::size_type close = one.find(") ON DUPLICATE KEY", open);
  if (open == std::string::npos || close == std::string::npos || count < 1)
    return std::string();
  // The searched " VALUES (" has its parenthesis at offset 8, so the cut starts on it, and the + 1
  // takes in the closing one. The row is a whole "(?,?,...)" group that can be repeated behind
  // commas.
  const std::string row = one.substr(open + 8, close + 1 - (open + 8));
  std::string text = one.substr(0, open + 8);
  text.reserve(text.size() + (row.size() + 1) * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (i)
      text += ',';
    text += row;
  }
  return text;
}

// The family is appended to keep the two twins apart: SelectRecordById becomes
// SelectRecordByIdFileSystem or SelectRecordByIdExt. A name comes back even where no Ext text
// exists.
std::string Name(Id id, Family family) {
  return std::string(kEntries[id].name) + (family == kFileSystem ? "FileSystem" : "Ext");
}

// Only the exact, case-sensitive "fileSystem" selects the file-system tables; all else, the empty
// name included, goes to the Ext tables. The length is compared first, so memcmp reads no more
// than the caller's bytes, and the name needs no terminating zero.
Family FamilyOf(const char* extensionUtf8, unsigned long length) {
  static const char kFileSystemName[] = "fileSystem";
  if (length == sizeof(kFileSystemName) - 1 && std::memcmp(extensionUtf8, kFileSystemName, length) == 0)
    return kFileSystem;
  return kExt;
}

// The array belongs to the static texts: the caller must not free it, and it stays valid until the
// program ends. The count is written without a check, so the pointer must not be null.
const TableDefinition* NodeTableDefinitions(int* count) {
  *count = static_cast<int>(AllTexts().tables.size());
  return AllTexts().tables.data();
}

} // namespace KelvraCore::SqlStatements
