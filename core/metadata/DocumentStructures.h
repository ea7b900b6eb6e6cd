//===- core/metadata/DocumentStructures.h - Documents' structured XMP -----===//
//
// Page-layout and graphics documents describe their contents in arrays of
// XMP structures: the files they place (xmpMM "Ingredients"), their fonts
// (xmpTPg "Fonts"), printing plates (xmpTPg "PlateNames") and colour
// swatches (xmpTPg "SwatchGroups" with xmpG "Colorants"); IPTC Extension
// lists the artworks an image shows (Iptc4xmpExt "ArtworkOrObject"). The
// readers here turn them into plain lists for the metadata panel, the
// template dialog, the linked-file collection, extraction's quick
// metadata and the cache database's swatch rows.
//
// Each reader empties its output first (unless it says otherwise), skips
// an item whose reading fails and never throws. Packets come from
// outside: every number read from them is clamped before it is used.
// Ingredient paths are text for display and collections only: nothing
// here opens, resolves or follows them.
//
// Readers take no lock and keep no state; any thread holding the
// metadata may call them.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_METADATA_DOCUMENTSTRUCTURES_H
#define CORE_METADATA_DOCUMENTSTRUCTURES_H

#include <cstdint>
#include <vector>

#include "core/metadata/IptcExtStruct.h"
#include "framework/text/CString.h"

namespace KelvraCore {

class Metadata;

/// A font a document uses: its family (or its name when the family is
/// empty) and its face.
struct FontEntry {
  Tarvo::CString name;
  Tarvo::CString face;
};

/// A printing plate and the screen colour of its ink (0xAARRGGBB).
struct PlateEntry {
  Tarvo::CString plateName;
  Tarvo::CString colorMode;
  Tarvo::CString colorType;
  uint32_t color = 0;
};

/// A colour swatch: its group, name, stored mode and type, and its screen
/// colour (0xAARRGGBB, alpha 0xFF when computed).
struct SwatchEntry {
  Tarvo::CString groupName;
  Tarvo::CString swatchName;
  Tarvo::CString colorMode;
  Tarvo::CString colorType;
  uint32_t color = 0;
};

/// The file paths of the "ReferenceStream" ingredients, percent-decoded,
/// without a "file://" scheme ("file:///a" gives "/a", "file://host/a"
/// "//host/a"), in item order, each once. A path that decodes to a NUL
/// byte is left out.
void GetIngredientFilePaths(const Metadata& metadata, std::vector<Tarvo::CString>& paths);
/// Some ingredient is linked ("ReferenceStream") rather than embedded.
bool HasReferencedIngredients(const Metadata& metadata);

/// The document's fonts, each family once (with the face of its first
/// item), sorted by name and face ignoring case and diacritics. True when
/// a name was read.
bool GetDocumentFonts(const Metadata& metadata, std::vector<FontEntry>& fonts);

/// The swatches of every group (the default group's with an empty group
/// name), or of the top-level "Colorants" when there are no groups, with
/// their colours blended toward white by their tints.
bool GetSwatches(const Metadata& metadata, std::vector<SwatchEntry>& swatches);
/// The group and swatch names of every group, for the cache database:
/// modes, types and colours empty. True when the list is not empty.
bool GetSwatchNames(const Metadata& metadata, std::vector<SwatchEntry>& swatches);
/// Appends the named colorants of the xmpTPg array at colorantArrayPath
/// (items 1 to count). True when one was appended.
bool ReadColorants(const Metadata& metadata, std::vector<SwatchEntry>& swatches,
                   const char* colorantArrayPath, int32_t count,
                   const Tarvo::CString& groupName);
/// xmpG "tint" of the colorant at the xmpTPg item path, truncated and held
/// to 0-100. False (tint 100) when none is stored.
bool GetSwatchTint(const Metadata& metadata, const char* colorantItemPath, int32_t& tint);

/// The plates, the four process plates with their inks' colours and spot
/// plates with those of the swatch of their name in `swatches`.
bool GetPlateNames(const Metadata& metadata, std::vector<PlateEntry>& plates,
                   const std::vector<SwatchEntry>& swatches);

/// Iptc4xmpExt "ArtworkOrObject" only (false, list untouched, otherwise):
/// one ArtworkOrObjectDetails per item with display texts: the creators
/// joined by "; ", the creation date as a numeric date in the user's order
/// (empty when out of range), the "x-default" title. True unless a field
/// failed.
bool ReadArtworkOrObjectDetails(const Metadata& metadata, const char* ns, const char* arrayPath,
                                IptcExtStructList& items);

} // namespace KelvraCore

#endif
