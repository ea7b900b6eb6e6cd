//===- fuzz/XmpStreamRead.cpp - The XMP stream record reader --------------===//
//
// Feeds arbitrary bytes to the reader of the XMP stream record, in both byte
// orders. The first input byte chooses the order; the rest is the record,
// so versions 1, 2 and 3 are all reached.
//
//===----------------------------------------------------------------------===//

#include <cstddef>
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "common/BinaryStream.h"
#include "core/metadata/Metadata.h"
#include "core/services/XMPStream.h"
#include "framework/files/CContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  auto* container = new Tarvo::CMemoryContainer(256);
  if (size > 1)
    container->Put(data + 1, static_cast<unsigned long>(size - 1));
  container->SetReadPosition(0);
  KelvraCommon::TReadStream stream(container, true);
  stream.SetByteSwap((data[0] & 1) != 0);
  boost::shared_ptr<KelvraCore::Metadata> metadata;
  Tarvo::CString formatName;
  int32_t state = 0;
  KelvraCore::ReadXMPStream(stream, metadata, formatName, state);
  return 0;
}
