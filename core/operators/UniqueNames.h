//===- core/operators/UniqueNames.h - Names of copies that must not replace -===//
//
// The name a copied or moved item takes when it must not replace the item
// of its name at the target: the name (a folder's whole name, a file's name
// without its extension) gets the next counter in parentheses, a file
// keeps its extension.
//
//   beach.jpg        -> beach (1).jpg, then beach (2).jpg
//   beach (3).jpg    -> beach (4).jpg
//   Trip (final).jpg -> Trip (1).jpg   (a last word in parentheses is the
//                                        counter, 0 without digits)
//   (2).jpg          -> (2) (1).jpg    (a single word is never split)
//   Shoot.old/       -> Shoot.old (1)  (folders keep their dots)
//
// A file whose name is only an extension becomes "Copy" with it, counted
// on the same way when that is taken too.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_UNIQUENAMES_H
#define CORE_OPERATORS_UNIQUENAMES_H

#include <functional>
#include <string>

namespace KelvraCore {

/// The first free variant of target (a full path), as exists answers;
/// target itself when it is free.
std::string UniqueTargetPath(const std::string& target, bool isFolder,
                             const std::function<bool(const std::string&)>& exists);
/// The same against the file system (an item of any kind, a dangling link
/// included, takes its name).
std::string UniqueTargetPath(const std::string& target, bool isFolder);

} // namespace KelvraCore

#endif
