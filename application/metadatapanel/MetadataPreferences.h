//===- application/metadatapanel/MetadataPreferences.h - Saved field choices ===//
//
// The user's choices about the metadata field table (which groups and
// fields are switched on, which groups are disclosed) survive restarts in
// "Tovik Kelvra Metadata Preferences.tkdata" in the application-support
// folder. The file holds only those switches, matched back by position
// and id (groups) or key (fields), so entries that no longer fit the table
// are read and ignored.
//
// Layout, numbers 32-bit little-endian, booleans one byte:
//   magic 0x4D447569 (the bytes "iuDM"), version 6, groupCount, then per
//   group: id, switchedOn, expanded, fieldCount, then per field: key
//   (namespace + "." + property), shown.
//   A string is byteLength (bytes of UTF-8 with one terminating zero);
//   when not 0, characterCount (with the zero); then the bytes.
//
// Reading checks every count and length against the bytes left and a cap
// before using it; a file that ends early keeps what was applied so far.
// The file is written whole to a temporary name and renamed, so a failed
// write leaves the previous file.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_METADATAPREFERENCES_H
#define APPLICATION_METADATAPANEL_METADATAPREFERENCES_H

#include <cstdint>
#include <string>

#include "application/metadatapanel/MetadataFields.h"

namespace Tarvo {
class CContainer;
class CStream;
} // namespace Tarvo

namespace KelvraUI {

inline constexpr uint32_t kMetadataPreferencesMagic = 0x4D447569;
inline constexpr uint32_t kMetadataPreferencesVersion = 6;
inline constexpr const char kMetadataPreferencesFileName[] =
    "Tovik Kelvra Metadata Preferences.tkdata";

/// Writes the body for groups.
void WriteMetadataPreferences(Tarvo::CStream& stream, const MetadataGroupList& groups);
/// Reads a body and applies its matching entries to groups. False when the
/// body was foreign (nothing applied) or ended early (what came before
/// stays applied).
bool ReadMetadataPreferences(Tarvo::CContainer& stream, MetadataGroupList& groups);

/// Applies the file to the global list; every failure is ignored.
void LoadMetadataPreferences();
/// Writes the global list to the file; nothing while the list is empty.
/// False when nothing was written.
bool WriteMetadataToDisk();

/// Has the application write the file at exit.
void InstallMetadataPreferencesWriter();

/// The file's path; "" without an application-support folder.
std::string MetadataPreferencesPath();

} // namespace KelvraUI

#endif
