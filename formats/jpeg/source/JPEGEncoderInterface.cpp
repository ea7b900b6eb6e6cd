// JPEGEncoderInterface.cpp - the flat interface's encoder entry points and their content adapter.
#include "formats/jpeg/DexJPEG.h"

#include "formats/jpeg/source/JPEGAllocator.h"
#include "formats/jpeg/source/JPEGEncoder.h"
#include "formats/jpeg/source/JPEGException.h"

#include <new>

using namespace DexJPEG::Impl;

namespace {

// The content adapter of an encode: the caller's image record, held in a
// scratch block for the call, answers the encoder's band requests.
bool EncodeBegin(void*, uint32_t, uint32_t) { return true; }

// The caller's record is copied whole and only the channel pointers are moved, so strides and
// channel count reach the converter as the caller gave them.
bool EncodePointers(void* user, uint32_t position, uint32_t, DexJPEGImageContent* out) {
  const DexJPEGImageContent& content = *static_cast<const DexJPEGImageContent*>(user);
  *out = content;
  // A position holds x in its high 16 bits and y in its low 16: 0x00080010 means x 8, y 16. The
  // 64-bit type keeps the stride products below from being computed in 32 bits.
  const int64_t y = position & 0xFFFF, x = position >> 16;
  for (uint8_t i = 0; i < content.channelCount && i < 4; ++i)
    out->channels[i] = content.channels[i] + y * content.rowStride + x * content.pixelStride;
  // This adapter never refuses a band, because the planes were checked before the encode began.
  return true;
}

void EncodeEnd(void*) {}

// The planes a colour space reads; 0 for one the encoder refuses.
int PlanesRead(const DexJPEGHeader& header) {
  // With 0, DexJPEGEncoderWriteContent skips its plane check and leaves it to the encoder to
  // answer for the colour space.
  switch (header.colorSpace) {
    case DexJPEGColorSpaceRGB: return 3;
    case DexJPEGColorSpaceGray: return 1;
    case DexJPEGColorSpaceCMYK: return 4;
    case DexJPEGColorSpaceNative: return header.componentCount <= 4 ? header.componentCount : 0;
    default: return 0;
  }
}

}  // namespace

// An encoder handle: owns its encoder.
struct DexJPEGEncoder final : public JPEGAllocator {
  // Takes ownership of e, which the destructor deletes.
  explicit DexJPEGEncoder(JPEGEncoder* e) : encoder(e) {}
  ~DexJPEGEncoder() override { delete encoder; }
  JPEGEncoder* encoder;
};

extern "C" {

DexJPEGResult DexJPEGEncoderCreate(DexJPEGWriter writer, DexJPEGEncodeOptions options, DexJPEGEncoder** out) {
  if (!out) return kDexJPEGErrBadArgument;
  // Stays null if the JPEGEncoder constructor throws, so the deletes below do nothing. If only the
  // handle's allocation fails, they free the finished encoder, which no handle owns yet.
  JPEGEncoder* encoder = nullptr;
  try {
    encoder = new JPEGEncoder(writer, options);
    *out = new DexJPEGEncoder(encoder);
    return 0;
  } catch (const std::bad_alloc&) {
    delete encoder;
    *out = nullptr;
    return kDexJPEGErrOutOfMemory;
  } catch (const Exception& e) {
    delete encoder;
    *out = nullptr;
    return e.Code();
  }
}

DexJPEGResult DexJPEGEncoderWriteMetaData(DexJPEGEncoder* encoder, DexJPEGMetaData segment) {
  if (!encoder) return kDexJPEGErrBadArgument;
  try {
    return encoder->encoder->WriteMetaData(segment);
  } catch (const Exception& e) {
    return e.Code();
  }
}

DexJPEGResult DexJPEGEncoderWriteContent(DexJPEGEncoder* encoder, DexJPEGHeader header, DexJPEGImageContent content) {
  if (!encoder || header.colorSpace == DexJPEGColorSpaceDefault) return kDexJPEGErrBadArgument;
  // Every plane the colour space reads must be there.
  const int planes = PlanesRead(header);
  if (planes > 0) {
    if (content.channelCount < planes) return kDexJPEGErrBadArgument;
    for (int i = 0; i < planes; ++i)
      if (!content.channels[i]) return kDexJPEGErrBadArgument;
  }
  // Both handlers below set result and fall through to the one HostRelease, so a return added
  // inside the try would leak this block.
  auto* block = static_cast<DexJPEGImageContent*>(HostTryAllocate(sizeof(DexJPEGImageContent), true));
  if (!block) return kDexJPEGErrOutOfMemory;
  *block = content;
  // The encoder may ask for the same band more than once; EncodePointers keeps no state, so it
  // gives the same answer each time.
  EncodeContentSource source;
  source.user = block;
  source.begin = &EncodeBegin;
  source.pointers = &EncodePointers;
  source.end = &EncodeEnd;
  DexJPEGResult result;
  try {
    result = encoder->encoder->WriteContent(header, source);
  } catch (const std::bad_alloc&) {
    result = kDexJPEGErrOutOfMemory;
  } catch (const Exception& e) {
    result = e.Code();
  }
  HostRelease(block, true);
  return result;
}

void DexJPEGEncoderRelease(DexJPEGEncoder* encoder) { delete encoder; }

}  // extern "C"
