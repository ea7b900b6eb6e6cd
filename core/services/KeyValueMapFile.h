//===- core/services/KeyValueMapFile.h - Key/value tables as XML files ----===//
//
// A key/value map file keeps one KeyValueTable as a small XML document:
//
//   <?xml version='1.0' encoding='UTF-8' standalone='yes' ?>
//   <map>
//   <item key='K' value='V'/>
//   </map>
//
// with one item per entry in the table's walking order, the declaration
// not followed by a line break before "\n<map>", and "\n</map>\n" at the
// end. Keys and values are written with & < > ' and " as entity
// references, and tab, line feed and carriage return as character
// references (an XML reader turns them into blanks otherwise); every other
// character goes as its UTF-8 bytes. An empty table
// gives no text at all: its file is empty.
//
// Reading accepts any well-formed document: every element named "item",
// wherever it stands, with non-empty "key" and "value" attributes, sets
// its entry (a later item of the same key wins). A malformed document
// keeps the items before the first error. The parser is Expat, with
// external entities and parameter entities never read.
//
// Files are read up to kMaxKeyValueMapFileBytes and written whole to a
// temporary name that then replaces the old file, so a failed write keeps
// the old file.
//
// No lock is taken: the caller keeps a table and its file to one thread
// at a time.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_KEYVALUEMAPFILE_H
#define CORE_SERVICES_KEYVALUEMAPFILE_H

#include <cstdint>

#include "core/services/KeyValueTable.h"

namespace Tarvo {
class CDirectory;
class CFile;
class CString;
} // namespace Tarvo

namespace KelvraCore {

/// The largest map file that is read (larger ones fail to read).
constexpr uint64_t kMaxKeyValueMapFileBytes = 64ull << 20;

/// Clears text, then fills it with the document of table; false (and an
/// empty text) when the table has no entries.
bool KeyValueMapToText(const KeyValueTable& table, Tarvo::CString& text);

/// Writes table to the file called name in folder, making it when missing.
/// False when the folder is not valid, the name cannot be a file name, or
/// writing fails; the old file then stays as it was.
bool WriteKeyValueMapFile(const KeyValueTable& table, const Tarvo::CDirectory& folder,
                          const Tarvo::CString& name);

/// Replaces the contents of table with the entries of file. False, with the
/// table untouched, when the file does not exist, cannot be read or is
/// larger than the cap; true otherwise, even for a malformed document.
bool ReadKeyValueMapFile(const Tarvo::CFile& file, KeyValueTable& table);

/// Empties table and fills it from the document text.
void ParseKeyValueMapText(const Tarvo::CString& text, KeyValueTable& table);

/// The parser's element callbacks; userData is the table being filled.
void KeyValueMapStartElement(void* userData, const char* name, const char** attributes);
void KeyValueMapEndElement(void* userData, const char* name);

} // namespace KelvraCore

#endif // CORE_SERVICES_KEYVALUEMAPFILE_H
