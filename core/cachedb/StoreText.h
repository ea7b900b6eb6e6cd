//===- core/cachedb/StoreText.h - Texts as the databases store them -------===//
//
// Normal forms and cuts of the texts the node store and the file database
// write: the node store keeps keywords and swatch names decomposed (form
// D), the file database composed (form C). Cuts fit a text into a column
// without splitting a character, so that a strict server never refuses it
// and the same cut text serves for writing and for looking it up.
//
// ICU does the normalising; plat::text has no normaliser of its own.
// Texts are UTF-8 byte strings; invalid sequences are kept as they are by
// the cuts and replaced by U+FFFD by the normal forms.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_CACHEDB_STORETEXT_H
#define CORE_CACHEDB_STORETEXT_H

#include <cstddef>
#include <string>

namespace KelvraCore::StoreText {

/// Unicode normalisation form C; the empty text stays empty.
std::string Compose(const std::string& utf8);
/// Unicode normalisation form D.
std::string Decompose(const std::string& utf8);
/// ASCII letters lowered, every other byte as it is.
std::string LowerAscii(std::string text);
/// At most `characters` code points, cut before a combining mark's base
/// rather than between them.
std::string CutToCharacters(const std::string& utf8, size_t characters);
/// At most `bytes` bytes, cut at a character boundary.
std::string CutToBytes(const std::string& utf8, size_t bytes);

} // namespace KelvraCore::StoreText

#endif
