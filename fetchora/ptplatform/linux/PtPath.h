//===- fetchora/ptplatform/linux/PtPath.h ---------------------------------===//
//
// UTF-16 paths to the bytes the system calls take (internal).
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_LINUX_PTPATH_H
#define FETCHORA_PTPLATFORM_LINUX_PTPATH_H

#include <string>

// Converts a zero-terminated UTF-16 path to the bytes it names in out: its
// characters as UTF-8 and its escaped bytes as themselves (PtNameBytes.h).
// Returns false and sets errno to EILSEQ when the path holds an unpaired
// surrogate that escapes no byte (dropped, it would name another file), or
// to EFAULT for null.
bool PtPathToUtf8(const unsigned short* path, std::string& out);

#endif
