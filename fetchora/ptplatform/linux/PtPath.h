//===- fetchora/ptplatform/linux/PtPath.h ---------------------------------===//
//
// UTF-16 paths to the bytes the system calls take (internal).
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_LINUX_PTPATH_H
#define FETCHORA_PTPLATFORM_LINUX_PTPATH_H

#include <string>

// Converts a zero-terminated UTF-16 path to UTF-8 in out. Returns false and
// sets errno to EILSEQ when the path holds an unpaired surrogate (the
// converter would drop it and name another file), or to EFAULT for null.
bool PtPathToUtf8(const unsigned short* path, std::string& out);

#endif
