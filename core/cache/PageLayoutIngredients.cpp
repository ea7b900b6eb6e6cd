//===- core/cache/PageLayoutIngredients.cpp - Linked files of layouts ===//

#include "core/cache/PageLayoutIngredients.h"

#include <atomic>

#include "common/ZFileSpec.h"
#include "core/metadata/DocumentStructures.h"
#include "core/metadata/Metadata.h"
#include "formats/handlers/XMPExtraction.h"

namespace KelvraCore {

namespace {

std::atomic<PageLayoutIngredientsReader> gReader{nullptr};

int32_t ReadDocumentXmp(const Tarvo::CString& path, bool& hasIngredients) {
  try {
    SXMPMeta xmp;
    const int32_t result = Velmira::ExtractXMPForSRVDFile(ZFileSpec(path), xmp, true);
    // At or below this code the flag is not written and keeps the false set by
    // ReadPageLayoutIngredients.
    if (result > Velmira::kXMPAborted) {
      Metadata metadata;
      metadata.AssignPacket(xmp);
      hasIngredients = HasReferencedIngredients(metadata);
    }
    return result;
  } catch (...) {
    // An exception reads as "nothing found", so the caller needs no handler of its own.
    return Velmira::kXMPNone;
  }
}

} // namespace

int32_t ReadPageLayoutIngredients(const Tarvo::CString& path, bool& hasIngredients) {
  hasIngredients = false;
  // Loaded once: a second load could see null if another thread resets the reader between the test
  // and the call.
  PageLayoutIngredientsReader reader = gReader.load();
  return (reader ? reader : &ReadDocumentXmp)(path, hasIngredients);
}

void SetPageLayoutIngredientsReader(PageLayoutIngredientsReader reader) { gReader.store(reader); }

} // namespace KelvraCore
