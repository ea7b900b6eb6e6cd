//===- core/operators/files/FileOperators.h - The file operators' makers ---===//
//
// Installs the makers of the operators that copy, move and trash files with the
// file-system extension (FileOperatorMakers.h); core start-up calls it.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_FILES_FILEOPERATORS_H
#define CORE_OPERATORS_FILES_FILEOPERATORS_H

namespace KelvraCore {

void InstallFileOperators();

} // namespace KelvraCore

#endif
