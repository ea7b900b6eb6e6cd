//===- core/cachedb/SqlStatements.h - The node store's schema and statements -===//
//
// The table definitions of schema 34 and the prepared statements of the
// node store. A statement on the file-system tables has, where the store
// needs one, a twin on the tables of the other extensions: the same text
// with Ext_Nodes (and Ext_NodesKeywords) in place of FileSystem_Nodes.
// Each (statement, family) pair has one handle in the store.
//
// The texts are the server's own dialect: MyISAM tables in utf8mb4 with
// utf8mb4_general_ci, text types for widths over 255 characters, key
// prefixes within MyISAM's 1000 bytes.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_CACHEDB_SQLSTATEMENTS_H
#define CORE_CACHEDB_SQLSTATEMENTS_H

#include <string>
#include <vector>

namespace KelvraCore::SqlStatements {

enum Family { kFileSystem = 0, kExt = 1 };

enum Id {
  kSelectXmpBlobById,
  kSelectCachedFoldersUnderPath,
  kSelectChildrenWithThumbnails, // also the thumbnail children of a move
  kSelectSubfoldersUnderPath,
  kCountChildFolders,
  kSelectRecordsByAge,
  kSelectChildren,
  kSelectRecordByPath,
  kSelectRecordById,
  kDeleteSwatchesByPath,
  kDeleteMetaByPath,
  kDeleteRecordByPath,
  kDeleteSwatchesById,
  kDeleteMetaById,
  kDeleteRecordById,
  kDeleteChildFileSwatches,
  kDeleteChildFileMeta,
  kDeleteChildFiles,
  kUpdateCookies,
  kUpdateFullsize,
  kUpdatePreview,
  kUpdateThumbnail,
  kUpdateQuickMetadata,
  kUpdateItemContent,
  kCopySwatches,
  kCopyKeywordLinks,
  kCopyMeta,
  kCopyRecordData,
  kUpdatePaths, // also the per-child path update of a move
  kUpdateRecordPath,
  kUpdateImmediate,
  kUpdateRecord,
  kInsertRecord,
  kUpsertMeta,
  kUpdateMetadata,
  kSelectIdByPath,
  kInsertKeyword,
  kSelectKeywordId,
  kInsertSwatch,
  kInsertRecordWithContent, // a new record with its item content, in one write
  kSelectChildRecords,      // the children's whole records, as a read by id gives them
  kForgetMetadataCookies,   // before a file is rewritten
  kCountChildRecords,       // a parent's rows by hash, and the table's
  kScanChildRecords,        // kSelectChildRecords read end to end
  kKeepPendingWrite,        // a metadata write that waits for its file
  kDropPendingWrite,
  kSelectPendingWrites,
  kStatementCount
};

constexpr int kHandleCount = kStatementCount * 2;
inline int HandleIndex(Id id, Family family) { return id * 2 + family; }

/// The statement's text for the family; empty when it has no twin there.
const std::string& Text(Id id, Family family);
/// Its name, for messages and tests ("SelectRecordByIdExt").
std::string Name(Id id, Family family);
/// The insert of count new file-system records with their item content:
/// kInsertRecordWithContent's columns with its row of markers repeated. It
/// leaves out the update of an existing row: a duplicate fails the
/// statement (the rows before it written), and a plain insert lets the
/// table's readers go on while it runs, where an insert that may update
/// holds them off to its end.
std::string MultiInsertText(int count);

/// The values a statement binds, by column, in the order of its
/// placeholders: an UPDATE's columns, then the key its WHERE names; an
/// INSERT's columns. The statement's text is made from this same list, so
/// the text and the binding (BoundColumns) cannot disagree. Empty for the
/// statements that are written out whole.
using BindList = std::vector<std::string>;
const BindList& Binds(Id id);

/// The family of an extension name: "fileSystem" exactly, or the others.
Family FamilyOf(const char* extensionUtf8, unsigned long length);

extern const char kDatabaseName[];
extern const char kCreateSchemaVersion[];
/// In the order they are dropped.
extern const char* const kNodeTables[7];
/// Definitions of the node tables, in the order they are made.
struct TableDefinition {
  const char* name;
  std::string text;
};
const TableDefinition* NodeTableDefinitions(int* count);
/// The node tables' columns that came after the first tables of schema 34
/// were made, each with its type; a table made without them gets them
/// added (AddMissingNodeColumns), its rows keeping NULL there.
extern const char kNodeMarkColumns[];
extern const char kNodeMarkColumnsFirst[]; // the name of the first of them
extern const char kNodeChangeTimeColumn[];  // added after the marks
extern const char kNodeChangeTimeColumnName[];
/// The metadata writes that wait for their files, by path: no cache, so
/// neither a new schema nor a purge of the cache drops them. Made when
/// missing at every open.
extern const char kPendingWritesTableName[];
extern const char kCreatePendingWritesTable[];

} // namespace KelvraCore::SqlStatements

#endif
