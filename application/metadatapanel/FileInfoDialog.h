//===- application/metadatapanel/FileInfoDialog.h - Kelvra's File Info dialog ===//
//
// The File Info command's dialog: the editable text fields of the Metadata
// panel's switched-on groups (each property once, one tab per group), shown
// over a packet and written back into it the way the panel writes its own
// edits. Pick lists and structured fields stay the panel's.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_FILEINFODIALOG_H
#define APPLICATION_METADATAPANEL_FILEINFODIALOG_H

#include <vector>

#include "framework/text/CString.h"

namespace plat::fileinfo {
struct Field;
}

namespace KelvraUI {

/// The dialog's fields for PACKET (serialised XMP), their texts filled.
std::vector<plat::fileinfo::Field> FileInfoFields(const Tarvo::CString& packet);
/// PACKET with the edited fields written in, serialised; PACKET itself
/// when the packet cannot be read. Throws nothing.
Tarvo::CString ApplyFileInfoFields(const Tarvo::CString& packet,
                                   const std::vector<plat::fileinfo::Field>& fields);
/// Runs the dialog; true when the user chose OK, with the new packet in
/// edited.
bool RunFileInfoDialog(const Tarvo::CString& packet, bool readOnly, Tarvo::CString& edited);

} // namespace KelvraUI

#endif
