//===- application/metadatapanel/MetadataFields.h - The metadata field table ===//
//
// One process-wide table says which groups and fields the Metadata panel
// shows, in which order, under which label, for which XMP property, and
// how each field behaves. It is built once per run on first demand: the
// fifteen fixed groups, then one group per custom panel of the File Info
// library, then the user's saved choices (MetadataPreferences.h).
//
// A MetadataField's first members describe it and are set when the table
// is built; its computed members (value, rawValue, the lists, hasRow,
// editableNow, edited, multipleValues) are filled per selection in copies
// made by the value thread and the field list, and keep their initial
// values in the global list. Namespace and property point at text with
// static storage (the table's own literals, or the custom-panel texts the
// table keeps for the run); a field never owns them. A null namespace and
// the empty one both stand for values the metadata formatter derives from
// the node (file name, size, dimensions ...).
//
// Threads: the global list has no lock. It is built and replaced on the
// main thread; the value thread copies it only after the main thread has
// built it (a calculation never starts before GetMetadataGroups(true) ran).
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_METADATAFIELDS_H
#define APPLICATION_METADATAPANEL_METADATAFIELDS_H

#include <cstdint>
#include <vector>

#include "core/metadata/DocumentStructures.h"
#include "core/metadata/IptcExtStruct.h"
#include "framework/text/CString.h"

namespace KelvraUI {

struct MetadataField {
  // Description
  const char* namespaceURI = nullptr;
  const char* property = nullptr;
  Tarvo::CString label;

  // Values of the current selection
  Tarvo::CString value;
  Tarvo::CString rawValue;
  std::vector<KelvraCore::SwatchEntry> colorants;
  std::vector<KelvraCore::PlateEntry> plateNames;
  std::vector<KelvraCore::FontEntry> fonts;
  std::vector<Tarvo::CString> ingredients;
  KelvraCore::IptcExtStructList details;

  /// Position in its group when built; the row number within its group
  /// after a calculation.
  uint32_t row = 0;
  bool multiLine = false;
  bool shown = false;
  bool hasRow = false;
  bool extensionKind = false;
  bool editable = false;
  bool editableNow = false;
  bool edited = false;
  bool multipleValues = false;
  bool checked = false;
  bool choice = false;
  bool structured = false;
  /// 1 for a custom-panel container item.
  int32_t containerKind = 0;

  /// The key of the field in the Metadata Preferences file: the namespace
  /// text, a full stop and the property.
  Tarvo::CString Key() const;
  bool IsNamespace(const char* uri) const;
  bool IsProperty(const char* ns, const char* name) const;
};

struct MetadataGroup {
  Tarvo::CString label;
  Tarvo::CString id;
  bool expanded = false;
  /// Global list: 2 switched on, 0 off. A calculated copy: 2 every field
  /// has a row, 1 some have, 0 none has.
  int32_t shownState = 0;
  int32_t checkState = 0;
  std::vector<MetadataField> fields;
};

using MetadataGroupList = std::vector<MetadataGroup>;

/// The global list; with build set and an empty list it is built first.
MetadataGroupList& GetMetadataGroups(bool build);
/// Replaces the global list (the preferences dialog's OK).
void SetMetadataGroups(const MetadataGroupList& groups);
/// Appends one field; shown is set when the argument is 1.
void AddMetadataField(uint32_t position, MetadataGroup& group, const char* ns, const char* property,
                      const Tarvo::CString& label, bool editable, bool extensionKind,
                      bool multiLine, bool choice, bool structured, int32_t shown,
                      int32_t containerKind);
/// Builds the whole list into the (empty) global list.
void BuildMetadataGroups();
/// Empties the global list (tests, and exit).
void ClearMetadataGroups();

/// The table's fifteen fixed groups with their defaults.
MetadataGroupList MakeFixedMetadataGroups();
/// The groups of the File Info library's custom panels; empty without
/// the library or custom panels.
MetadataGroupList MakeCustomPanelGroups();
/// Registers the namespace prefixes the formatter relies on; once.
void RegisterExtraXMPNamespaces();

/// The namespace URIs of the table's prefixes.
namespace MetadataNS {
extern const char* const kAlbum;
extern const char* const kAux;
} // namespace MetadataNS

} // namespace KelvraUI

#endif
