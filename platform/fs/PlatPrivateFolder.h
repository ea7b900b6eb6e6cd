//===- platform/fs/PlatPrivateFolder.h - Private folders and aliases ------===//
//
// Two small file-system tests of plat::fs that callers outside the File
// Manager calls need: whether a folder is private to the user, and where
// an alias leads (aliases are symbolic links here). Nothing throws.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_FS_PLATPRIVATEFOLDER_H
#define PLATFORM_FS_PLATPRIVATEFOLDER_H

#include <string>

namespace plat::fs {

/// Whether path is a folder of this user that nobody else may enter: a
/// real folder (a symbolic link is not followed and answers false), owned
/// by the effective user, with no group or other permission bits.
bool IsPrivateFolder(const std::string& path);

/// The item an alias (a symbolic link) at path leads to, following a chain
/// of links (at most 40); a relative link is read from the link's folder.
/// The path itself when it is no link, the chain is broken or loops, or
/// path is longer than 1,024 bytes.
std::string ResolveAliasPath(const std::string& path);

} // namespace plat::fs

#endif
