//===- common/QZPlatformFileSpec.h - The plug-ins' 70-byte file spec ------===//
//
// The file specification exchanged with plug-ins: volume reference, parent
// folder id and a length-prefixed name of at most 63 bytes, packed to two
// bytes so that it is 70 bytes long as plug-ins expect. Plain C, so that the
// plug-in interface header and plug-ins written in C can include it.
//
//===----------------------------------------------------------------------===//
#ifndef COMMON_QZPLATFORMFILESPEC_H
#define COMMON_QZPLATFORMFILESPEC_H

#include <stdint.h>

#pragma pack(push, 2)
typedef struct QZPlatformFileSpecification {
  int16_t vRefNum;
  int32_t parID;
  unsigned char name[64];
} QZPlatformFileSpecification;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(QZPlatformFileSpecification) == 70, "plug-ins expect 70 bytes");
#else
_Static_assert(sizeof(QZPlatformFileSpecification) == 70, "plug-ins expect 70 bytes");
#endif

#endif // COMMON_QZPLATFORMFILESPEC_H
