//===- platform/xmp/XMPClient.h -------------------------------------------===//
//
// The XMP client templates over std::string, under the names the programs use.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_XMP_XMPCLIENT_H
#define PLATFORM_XMP_XMPCLIENT_H

#include <string>

#include "platform/xmp/TXMPDocOps.h"
#include "platform/xmp/TXMPIterator.h"
#include "platform/xmp/TXMPMeta.h"
#include "platform/xmp/TXMPUtils.h"

typedef TXMPMeta<std::string> SXMPMeta;
typedef TXMPIterator<std::string> SXMPIterator;
typedef TXMPUtils<std::string> SXMPUtils;
typedef TXMPDocOps<std::string> SXMPDocOps;

#endif // PLATFORM_XMP_XMPCLIENT_H
