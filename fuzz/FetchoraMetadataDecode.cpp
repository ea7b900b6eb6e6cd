// FetchoraMetadataDecode.cpp - renders random items with every value decoder.
//
// Input: type, tag (2 bytes), flags, decoder choice, byte order, then the
// value's bytes. Each decoder writes into buffers sized for its longest text.
#include "FetchoraMetadataFuzz.h"
#include "fetchora/imagelibrary/metadata/MDDecode.h"

// Builds one metadata item from six header bytes and the value after them, renders it to text,
// measures the text and destroys the item. Input of exactly six bytes gives an empty value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6)
    return 0;
  ZQZoneInitialize(PtZQHeapZone());
  static const MDDecodeRec* const kDecoders[] = {
      nullptr,           &FlashDecode,     &ComponentsConfigurationDecode,
      &ICCProfileDecode, &VqVersionDecode, &VqJPEGQualDecode,
      &ApexDecode,       &NikonDecode,     &CanonDecode,
      &GpsDecode,        &CommentDecode,   &OrientationDecode};
  const uint16_t type = data[0] % 16;
  const uint16_t tag = static_cast<uint16_t>(data[1] << 8 | data[2]);
  uint32_t flags = 0;
  if (data[3] & 1)
    flags |= kMDNoDescend;
  if (data[3] & 2)
    flags |= kMDBinary;
  if (data[3] & 4)
    flags |= kMDLongText;
  if (data[3] & 8)
    flags |= kMDBigEndian;
  // The modulo keeps the index inside the table: 14 % 12 picks entry 2, while entry 0 is null and
  // leads to the standard decoder below.
  const MDDecodeRec* decoder = kDecoders[data[4] % (sizeof kDecoders / sizeof kDecoders[0])];
  std::vector<uint8_t> value(data + 6, data + size);
  MDParseContext context;
  InitMDParseContext(&context);
  // Set apart from kMDBigEndian, so context and item flags may disagree.
  context.byteOrder = data[5] & 1;
  _t_MetadataItem* item =
      CreateMetadataItem(data[5] & 2 ? "iptc" : "exif", "Value", flags, tag, type,
                         static_cast<int32_t>(value.size()), value.data());
  if (item == nullptr)
    return 0;
  if (decoder != nullptr)
    MDNonStandardDecode(&context, item, decoder);
  else
    MDStandardDecode(&context, item);
  // strlen runs to the terminator, so the whole text is read; the volatile store keeps that read
  // from being optimised away.
  volatile size_t sink = std::strlen(item->text);
  (void)sink;
  MDDestroyMetadataTree(item);
  return 0;
}
