// Pixel buffers, byte buffers and the byte-buffer write stream.
#include "fetchora/imagelibrary/pixels/PtPixelBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "fetchora/support/ZQStream.h"

// Allocates the pixel memory behind PtPixelBuffer handles and the byte blocks of XqvBuffer, and
// collects a write stream's output into such a block. Both kinds of memory come from malloc, so
// the destructor and operator delete here give them back with free. For a stream,
// openWrStmOnPtBuffer hands a BufferClient to the stream procedure, which grows the client's bytes
// as data arrives and at the end stores a copy in the target and deletes the client.
PtPixelBuffer::PtPixelBufferData::~PtPixelBufferData() {
  if (ownsData != 0)
    std::free(data);
}

void PtPixelBuffer::init(int32_t colorSpace, int32_t width, int32_t height, int32_t channels, int32_t bits,
                         bool planar) {
  // The old data is let go first, so each early return below leaves the handle empty.
  mData = 0;
  if (width <= 0 || height <= 0 || channels <= 0 || bits <= 0 || bits > 32)
    return;
  // Sizes in 64 bits: each row padded to 32 bits.
  const int64_t words = (static_cast<int64_t>(width) * bits + 31) / 32;
  // Width 5 at 8 bits needs 40 bits, so 2 words and a plane row of 8 bytes.
  const int64_t planeRow = 4 * words;
  if (planeRow > INT32_MAX || (!planar && channels > INT32_MAX / planeRow))
    return;
  const int64_t rowBytes = planar ? planeRow : planeRow * channels;
  if (rowBytes > INT32_MAX)
    return;
  const int64_t plane = rowBytes * height; // below 2^62
  // A planar plane must also fit int32_t, because channelOffset holds its size.
  if (plane > kMaxBytes || (planar && (plane > INT32_MAX || channels > kMaxBytes / plane)))
    return;
  const int64_t total = planar ? plane * channels : plane;
  auto* record = new (std::nothrow) PtPixelBufferData;
  if (record == nullptr)
    return;
  record->data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(total)));
  if (record->data == nullptr) {
    delete record;
    return;
  }
  record->ownsData = 1;
  record->rowBytes = static_cast<int32_t>(rowBytes);
  record->channelOffset = planar ? static_cast<int32_t>(rowBytes * height) : bits / 8;
  record->bitsPerChannel = bits;
  record->channels = channels;
  record->bottom = height - 1;
  record->right = width - 1;
  record->planar = planar ? 1 : 0;
  record->colorSpace = colorSpace;
  mData = record;
}

void PtPixelBuffer::initChunky(int32_t colorSpace, int32_t width, int32_t height, int32_t channels, int32_t bits) {
  init(colorSpace, width, height, channels, bits, false);
}

void PtPixelBuffer::initPlanar(int32_t colorSpace, int32_t width, int32_t height, int32_t channels, int32_t bits) {
  init(colorSpace, width, height, channels, bits, true);
}

// Byte buffers ---------------------------------------------------------------------

static_assert(sizeof(XqvBuffer) <= 16, "header and bytes share one block of count + 16 bytes");

PtSmartPointer<XqvBuffer> XqvBuffer::Create(int32_t count, const void* bytes) {
  if (count < 0)
    return PtSmartPointer<XqvBuffer>();
  void* block = std::malloc(static_cast<size_t>(count) + 16);
  if (block == nullptr)
    return PtSmartPointer<XqvBuffer>();
  auto* buffer = new (block) XqvBuffer(count);
  if (count > 0 && bytes != nullptr)
    std::memcpy(buffer->bytes(), bytes, static_cast<size_t>(count));
  return PtSmartPointer<XqvBuffer>(buffer);
}

// Create builds the object inside a malloc block, so deleting it has to end in free.
void XqvBuffer::operator delete(void* block) { std::free(block); }

namespace {

struct BufferClient {
  PtSmartPointer<XqvBuffer>* target;
  char* bytes;
  long capacity;
  long written;
};

constexpr long kGrowBy = 4096;

} // namespace

long ptBufferClientProcStmProc(char** buffer, long count, unsigned int atEnd, void* clientData) {
  auto* client = static_cast<BufferClient*>(clientData);
  if (count > 0)
    client->written += count;
  if (atEnd != 0) {
    if (client->written > INT32_MAX) {
      std::free(client->bytes);
      delete client;
      *buffer = nullptr;
      return -1;
    }
    *client->target = XqvBuffer::Create(static_cast<int32_t>(client->written), client->bytes);
    std::free(client->bytes);
    delete client;
    *buffer = nullptr;
    return 0;
  }
  // The first call finds 0 == 0 and offers 4096 bytes. Once those are full, a block of 8192 takes
  // over the old 4096 and another 4096 are offered.
  if (client->written == client->capacity) {
    auto* grown = static_cast<char*>(std::malloc(static_cast<size_t>(client->written + kGrowBy)));
    if (grown == nullptr)
      return -1;
    if (client->written > 0)
      std::memcpy(grown, client->bytes, static_cast<size_t>(client->written));
    std::free(client->bytes);
    client->bytes = grown;
    client->capacity = client->written + kGrowBy;
  }
  *buffer = client->bytes + client->written;
  return client->capacity - client->written;
}

_t_ZQStmRec* openWrStmOnPtBuffer(PtSmartPointer<XqvBuffer>* target) {
  // The client keeps the bare target pointer, so the target must stay valid until the stream is
  // closed.
  auto* client = new (std::nothrow) BufferClient{target, nullptr, 0, 0};
  if (client == nullptr)
    return nullptr;
  _t_ZQStmRec* stream = ZQClientProcStmOpen(ptBufferClientProcStmProc, true, client);
  // Without a stream the procedure never runs, so the client is deleted here.
  if (stream == nullptr)
    delete client;
  return stream;
}
