//===- core/cache/PageLayoutIngredients.h - Linked files of layouts -===//
//
// Whether a page-layout document places linked (rather than embedded)
// files, as the import of legacy folder-cache entries asks it of documents
// whose entry predates the ingredients flag: the document's XMP, read
// through the format layer, and its xmpMM:Ingredients.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_PAGELAYOUTINGREDIENTS_H
#define CORE_NODES_CACHE_PAGELAYOUTINGREDIENTS_H

#include <cstdint>

#include "framework/text/CString.h"

namespace KelvraCore {

/// Reads the document's XMP: the read's result code (0 nothing found, 1
/// the read was cancelled, above 1 XMP read) and, when read, whether some
/// ingredient it names is linked.
using PageLayoutIngredientsReader = int32_t (*)(const Tarvo::CString& path, bool& hasIngredients);
int32_t ReadPageLayoutIngredients(const Tarvo::CString& path, bool& hasIngredients);
/// Replaces the reader (tests); null: the document's own XMP again.
void SetPageLayoutIngredientsReader(PageLayoutIngredientsReader reader);

} // namespace KelvraCore

#endif
