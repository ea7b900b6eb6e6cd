//===- core/fileops/FileOperators.h - The file operators' makers ---===//
//
// Installs the makers of the file operators (copy, move, duplicate, drop,
// trash, rename a folder, metadata, labels, ratings, rotation, publish)
// with the file-system extension (FileOperatorMakers.h); core start-up calls it.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_FILES_FILEOPERATORS_H
#define CORE_OPERATORS_FILES_FILEOPERATORS_H

namespace KelvraCore {

void InstallFileOperators();

} // namespace KelvraCore

#endif
