//===- core/extensions/fs/FileSystemModelWriteMetadata.cpp - Writing XMP ===//
//
// Writing edited metadata back into files and their sidecars, keeping the
// cached renditions valid, and moving items to the trash.
//
//===----------------------------------------------------------------------===//
#include "core/extensions/fs/FileSystemModel.h"

namespace KelvraCore {

using Tarvo::CString;

int32_t FileSystemModel::WriteMetadata(const boost::shared_ptr<Metadata>&, int32_t) { return 13; }

} // namespace KelvraCore
