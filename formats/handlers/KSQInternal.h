//===- formats/handlers/KSQInternal.h - The document library's objects ----===//
//
// The objects behind KSQLibrary.h's handles, and the document readers'
// interface: a layout that describes an opened file and row readers that
// decode its planes row by row into samples from 0 to 1.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_KSQINTERNAL_H
#define FORMATS_HANDLERS_KSQINTERNAL_H

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "formats/handlers/KSQLibrary.h"

struct KSQObject {
  std::atomic<int> refs{1};
  virtual ~KSQObject() = default;
};

namespace ksq {

/// A failure inside the library, turned into a status at its edge.
struct Error {
  KSQStatus status;
};
[[noreturn]] inline void Fail(KSQStatus status) { throw Error{status}; }

/// Bytes to read from: a file or a host stream.
class ByteSource {
public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  /// Exactly n bytes at offset, or false.
  virtual bool Read(uint64_t offset, void* buffer, uint64_t n) = 0;
};

/// The bytes the library may hold at once (a share of physical memory).
uint64_t MemoryLimit();
/// Whether the host asked to stop (worker threads during a halt).
bool Halted();

/// Large buffers kept for the next read, up to a few tens of megabytes in
/// all. A read that allocated its sample planes and read blocks afresh would
/// touch new pages every time (the allocator hands big blocks back to the
/// system), and first touches of pages cost more than decoding into them.
/// Safe from any thread.
namespace pool {
/// An empty plane whose capacity holds at least n samples.
std::vector<float> TakePlane(size_t n);
/// Gives a plane back (dropped when the pool is full).
void GivePlane(std::vector<float>&& plane);
/// A block of at least n bytes; capacity receives its size. Its contents
/// are undefined.
std::unique_ptr<uint8_t[]> TakeBlock(uint64_t n, uint64_t& capacity);
void GiveBlock(std::unique_ptr<uint8_t[]>&& block, uint64_t capacity);
/// Lets every held buffer go.
void Clear();
} // namespace pool

/// Decodes rows of some of a file's planes, top to bottom.
class RowReader {
public:
  virtual ~RowReader() = default;
  /// Fills one row of width samples per requested plane; false on a
  /// decoding failure.
  virtual bool Next(const std::vector<float*>& rows) = 0;
  /// For 8-bit planes, the stored bytes of one row per plane instead; false
  /// when the reader has no such path (nothing is consumed then).
  virtual bool NextBytes(const std::vector<uint8_t*>&) { return false; }
  /// Whether NextBytes serves this reader's planes.
  virtual bool HasBytes() const { return false; }
  /// Passes over one row; false on a decoding failure.
  virtual bool SkipRow() {
    std::vector<std::vector<float>> scratch(fSkipPlanes, std::vector<float>(size_t(fSkipWidth)));
    std::vector<float*> rows;
    for (auto& s : scratch)
      rows.push_back(s.data());
    return Next(rows);
  }

protected:
  size_t fSkipPlanes = 0;
  int64_t fSkipWidth = 0;
};

/// An opened file: its geometry, colour, extra planes and metadata.
struct Layout {
  int64_t width = 0, height = 0;
  int depth = 8;
  KSQImageMode mode = 3;
  int planes = 0;        // stored planes in all
  int colorPlanes = 0;   // the first planes
  int transparency = -1; // stored plane of the merged transparency, or -1
  std::vector<int> alphaPlanes;
  std::vector<int> spotPlanes;
  std::string palette; // 768 bytes: reds, greens, blues
  std::string icc;
  std::string xmp;
  double resolution = 72; // pixels per inch
  virtual ~Layout() = default;
  /// A reader of the given stored planes.
  virtual std::unique_ptr<RowReader> Open(const std::vector<int>& planes) = 0;
};

/// Reads an editor document or a TIFF file; null when the bytes are
/// neither. Throws Error for a broken file.
std::shared_ptr<Layout> OpenDocument(const std::shared_ptr<ByteSource>& source);
std::shared_ptr<Layout> OpenTIFF(const std::shared_ptr<ByteSource>& source);

/// Sees the size and quality of every reduced copy asked for (tests).
extern void (*gThumbnailObserver)(int64_t size, int32_t quality);

/// The colour planes a mode has.
int ColorPlanesOf(KSQImageMode mode, int planes);

struct StringObject : KSQObject {
  std::string text;
};
struct ArrayObject : KSQObject {
  std::vector<std::string> items;
};
struct DictObject;
struct UnitReal {
  double value;
  std::string unit;
};
struct DictObject : KSQObject {
  using Value = std::variant<int64_t, bool, std::string, std::shared_ptr<DictObject>,
                             std::vector<std::string>, UnitReal>;
  std::map<std::string, Value> values;
};
struct ColorSpaceObject : KSQObject {
  KSQImageMode mode = 0;
  std::string icc;
};
struct StreamObject : KSQObject {
  KSQStreamProcs procs;
  void* host = nullptr;
  bool write = false;
};

/// A pixel object: lazy over a file's planes, or held in memory.
struct PixelsObject : KSQObject {
  int64_t width = 0, height = 0;
  int depth = 8;
  KSQImageMode mode = 3;
  std::string icc;
  double resolution = 72;
  int transparency = -1; // index among the channels
  std::string palette;
  // Lazy: the file and its stored planes.
  std::shared_ptr<Layout> layout;
  std::vector<int> planes;
  // In memory: one plane per channel, samples from 0 to 1.
  std::vector<std::vector<float>> data;

  ~PixelsObject() override;
  int Channels() const { return layout ? int(planes.size()) : int(data.size()); }
  /// Decodes a lazy object into memory (within the memory limit).
  void Materialize();
};

struct ImageObject : KSQObject {
  std::shared_ptr<Layout> layout;
};
struct AlphaObject : KSQObject {
  PixelsObject* pixels = nullptr; // owned reference
  ~AlphaObject() override { KSQRelease(pixels); }
};

} // namespace ksq

#endif
