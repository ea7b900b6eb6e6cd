//===- formats/pluginruntime/QZFileSpecs.h - 70-byte file specifications ---===//
//
// The plug-in interface names files by volume, parent folder id and a
// length-prefixed name of at most 63 bytes (QZPlatformFileSpecification).
// On Linux the folder id is the parent's inode cut to 32 bits (see
// platform/fs/PlatFS.h), and nothing can find a folder from its inode. So
// the runtime keeps a process-wide table of the folders it has named: every
// specification it makes from a reference enters the item's parent folder
// (and the item itself, when it is a folder or its name had to be cut), and
// a specification is turned back into a reference through that table.
//
// Hosts make the specifications they hand to the runtime with
// QZMakeFileSpecification, so that the runtime can find them again; a
// specification whose folder the table does not know answers -120
// (dirNFErr).
//
// Thread-safe (the table has its own lock).
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PLUGINRUNTIME_QZFILESPECS_H
#define FORMATS_PLUGINRUNTIME_QZFILESPECS_H

#include <string>

#include "formats/pluginruntime/QZPluginInterface.h"
#include "platform/fs/PlatFS.h"

namespace Velmira::qz {

/// The specification of the item (not followed when it is a link); 0 or
/// a File Manager code.
int16_t SpecFromRef(const plat::fs::Ref& ref, QZPlatformFileSpecification& spec);
/// The item a specification names (a link stays a link); an empty name
/// names the folder parID itself.
int16_t RefFromSpec(const QZPlatformFileSpecification& spec, plat::fs::Ref& ref);
/// The file record's name as a string.
std::string SpecName(const QZPlatformFileSpecification& spec);

} // namespace Velmira::qz

/// The specification of the item at path (links in its folders followed,
/// the leaf not); 0 or a File Manager code.
int16_t QZMakeFileSpecification(const char* path, QZPlatformFileSpecification* spec);

#endif
