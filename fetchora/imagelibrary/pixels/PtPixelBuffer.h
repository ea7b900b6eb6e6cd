// Pixel buffers and encoded-image byte buffers of the imaging code.
//
// A PtPixelBuffer is a handle to shared, reference-counted pixel memory,
// chunky (channels interleaved per pixel) or planar (one plane per channel).
// Copying or assigning a handle shares the pixels; nothing copies pixels
// implicitly. Counts change atomically, so handles may be copied and
// released on different threads; the pixels themselves are not locked.
//
// An XqvBuffer is a reference-counted block of bytes, an encoded JPEG,
// allocated together with its header.
#pragma once

#include <cstdint>
#include <utility>

#include "fetchora/ptplatform/public/includes/PtSmartPointer.h"

struct _t_ZQStmRec;

class PtPixelBuffer {
public:
  enum BufferColorSpace : int32_t { kColorSpaceRGB = 2 };

  class PtPixelBufferData : public PtSmartPointerBase {
  public:
    PtPixelBufferData() = default;
    ~PtPixelBufferData() override;
    PtPixelBufferData(const PtPixelBufferData&) = delete;
    PtPixelBufferData& operator=(const PtPixelBufferData&) = delete;

    uint8_t* data = nullptr;
    int32_t rowBytes = 0;
    int32_t channelOffset = 0;
    int32_t bitsPerChannel = 0;
    int32_t channels = 0;
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = -1;
    int32_t right = -1;
    uint8_t planar = 0;
    int32_t colorSpace = 0;
    uint8_t ownsData = 0;
  };

  PtPixelBuffer() = default;
  PtPixelBuffer(const PtPixelBuffer& other) = default;
  PtPixelBuffer& operator=(const PtPixelBuffer& other) = default;
  ~PtPixelBuffer() = default;

  // Replace the handle's data with new memory laid out as named (contents
  // undefined). A size that overflows, exceeds the cap or cannot be
  // allocated leaves the handle empty; no exception leaves these calls.
  void initChunky(int32_t colorSpace, int32_t width, int32_t height, int32_t channels, int32_t bits);
  void initPlanar(int32_t colorSpace, int32_t width, int32_t height, int32_t channels, int32_t bits);

  bool isEmpty() const { return !mData; }
  PtPixelBufferData* getData() const { return mData.get(); }
  bool sharesWith(const PtPixelBuffer& other) const { return mData.get() == other.mData.get(); }
  void reset() { mData = 0; }

  int32_t width() const { return mData->right - mData->left + 1; }
  int32_t height() const { return mData->bottom - mData->top + 1; }
  // Height first.
  std::pair<int32_t, int32_t> getSize() const { return {height(), width()}; }
  int32_t rowBytes() const { return mData->rowBytes; }
  int32_t channelOffset() const { return mData->channelOffset; }
  int32_t channels() const { return mData->channels; }
  int32_t bitsPerChannel() const { return mData->bitsPerChannel; }
  bool isPlanar() const { return mData->planar != 0; }
  int32_t colorSpace() const { return mData->colorSpace; }

  uint8_t* getRowPtr(int32_t y) const { return mData->data + static_cast<int64_t>(y) * mData->rowBytes; }
  uint8_t* getChannelPtr(int32_t i) const {
    return mData->data + static_cast<int64_t>(i) * mData->channelOffset;
  }

  // The largest pixel memory one buffer may hold.
  static constexpr int64_t kMaxBytes = int64_t(1) << 32;

private:
  void init(int32_t colorSpace, int32_t width, int32_t height, int32_t channels, int32_t bits, bool planar);

  PtSmartPointer<PtPixelBufferData> mData;
};

class XqvBuffer : public PtSmartPointerBase {
public:
  // A new buffer holding a copy of the bytes; null when count is negative
  // or memory runs out.
  static PtSmartPointer<XqvBuffer> Create(int32_t count, const void* bytes);

  int32_t count() const { return mCount; }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this + 1); }
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this + 1); }

  static void operator delete(void* block);

private:
  explicit XqvBuffer(int32_t count) : mCount(count) {}
  int32_t mCount;
};

// A support-layer write stream whose bytes become a new XqvBuffer stored in
// target when the stream is closed. Null when no stream can be made.
_t_ZQStmRec* openWrStmOnPtBuffer(PtSmartPointer<XqvBuffer>* target);
long ptBufferClientProcStmProc(char** buffer, long count, unsigned int atEnd, void* clientData);
