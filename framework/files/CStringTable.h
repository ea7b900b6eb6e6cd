//===- framework/files/CStringTable.h - The dictionary of localised texts ===//
//
// CStringTable is the process-wide dictionary behind localised-string keys
// ("$$$/Tarvo/Reporter/Default=The operation could not be completed."): key
// proper (without "$$$" and the default text) to translated text. It is a
// service made on first use; making it loads the program's built-in
// dictionaries (resources of type 'ZStr'), and the application adds the
// dictionaries of its interface language afterwards. Every conversion that
// had to fall back on a key's default text adds that text, so the next
// conversion of the key is a plain lookup.
//
// Dictionary text: UTF-16, big-endian unless a byte-order mark (FE FF or
// FF FE) says otherwise; one key=value entry per line (CR or LF ends a
// line); quotation marks and "$" before the key are skipped, a trailing
// quotation mark of the value is dropped, escapes in the value are
// converted (CString::ConvertEscapeSequences). There is no comment syntax
// and no error: malformed lines become odd keys or are ignored.
//
// Thread-safe: one lock guards the table, since conversions on worker
// threads add entries too.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_FILES_CSTRINGTABLE_H
#define FRAMEWORK_FILES_CSTRINGTABLE_H

#include "framework/runtime/CSymbolTable.h"
#include "framework/support/CArray.h"
#include "framework/support/CMutex.h"
#include "framework/text/CString.h"

namespace Tarvo {

class CBlock;
class CContainer;

class CStringTable {
public:
  /// The service's instance; with create set, made (and loaded with the
  /// built-in dictionaries) when none exists.
  static CStringTable* Get(bool create);

  CStringTable();
  ~CStringTable();
  CStringTable(const CStringTable&) = delete;
  CStringTable& operator=(const CStringTable&) = delete;

  // Entries
  /// Sets out to share the stored text.
  bool Find(const char* key, CString& out) const;
  /// Adds the key, or overwrites its text when replace is set; false when
  /// the key existed and was kept.
  bool Add(const char* key, const CString& value, bool replace);
  void RemoveAll();

  // Dictionaries
  /// Parses a dictionary text from the container's start; the container's
  /// byte-swap flag is set from the byte-order mark.
  void AddDictionary(CContainer& text, bool replace);
  void AddDictionary(CBlock& text, bool replace);
  /// key: zero-terminated key bytes (ignored when only the terminator);
  /// value: UTF-16 units, escapes converted before storing.
  void AddDictionaryLine(const CArray<char>& key, const CArray<unsigned short>& value,
                         bool replace);

private:
  mutable CMutex fLock;
  CSymbolTable<CString> fTable;
};

} // namespace Tarvo

#endif
