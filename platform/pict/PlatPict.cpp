//===- platform/pict/PlatPict.cpp - Reading and writing PICT 2 pictures ---===//

#include "platform/pict/PlatPict.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat::pict {

namespace {

constexpr uint32_t kJPEGCodec = 0x6A706567; // 'jpeg'
constexpr uint64_t kMaxMaskArea = 16u << 20;

// Big-endian reader over the picture's bytes; a read past the end fails
// the reader for good and answers 0.
class Reader {
public:
  Reader(const uint8_t* bytes, std::size_t size) : fBytes(bytes), fSize(size) {}
  bool Ok() const { return fOk; }
  std::size_t Position() const { return fPos; }
  std::size_t Remaining() const { return fSize - fPos; }
  const uint8_t* Here() const { return fBytes + fPos; }
  bool Skip(uint64_t n) {
    if (!fOk || n > Remaining())
      return fOk = false;
    fPos += std::size_t(n);
    return true;
  }
  void Align() {
    if (fPos & 1)
      Skip(1);
  }
  uint8_t U8() { return fOk && Remaining() >= 1 ? fBytes[fPos++] : Fail(); }
  uint16_t U16() {
    if (!fOk || Remaining() < 2)
      return Fail();
    uint16_t v = uint16_t(fBytes[fPos] << 8 | fBytes[fPos + 1]);
    fPos += 2;
    return v;
  }
  int16_t S16() { return int16_t(U16()); }
  uint32_t U32() {
    uint32_t hi = U16();
    return hi << 16 | U16();
  }
  Rect ReadRect() {
    Rect r;
    r.top = S16();
    r.left = S16();
    r.bottom = S16();
    r.right = S16();
    return r;
  }

private:
  uint8_t Fail() {
    fOk = false;
    return 0;
  }
  const uint8_t* fBytes;
  std::size_t fSize;
  std::size_t fPos = 0;
  bool fOk = true;
};

int32_t Width(const Rect& r) { return int32_t(r.right) - r.left; }
int32_t Height(const Rect& r) { return int32_t(r.bottom) - r.top; }
bool Empty(const Rect& r) { return Width(r) <= 0 || Height(r) <= 0; }

// A clipping region: its bounds and, unless rectangular, one byte per
// point of them.
struct Mask {
  Rect bounds;
  int32_t width = 0;
  std::vector<uint8_t> inside;
  bool Contains(int32_t x, int32_t y) const {
    if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom)
      return false;
    return inside.empty() || inside[std::size_t(y - bounds.top) * std::size_t(width) + std::size_t(x - bounds.left)];
  }
};

// A region: size (with itself), bounds, then scan lines of inversion
// points, each line a y and x pairs ended by 0x7FFF, the list ended by
// 0x7FFF. A point is inside when the lines at or above it toggled it an odd
// number of times.
bool ReadRegion(Reader& in, Mask& mask) {
  const std::size_t start = in.Position();
  const uint16_t size = in.U16();
  mask.bounds = in.ReadRect();
  if (!in.Ok() || size < 10 || size - 10u > in.Remaining())
    return false;
  const std::size_t end = start + size;
  if (size == 10 || Empty(mask.bounds))
    return in.Ok();
  mask.width = Width(mask.bounds);
  const uint64_t area = uint64_t(mask.width) * uint64_t(Height(mask.bounds));
  const bool keep = area <= kMaxMaskArea;
  std::vector<uint8_t> state(keep ? std::size_t(mask.width) : 0, 0);
  if (keep)
    mask.inside.assign(std::size_t(area), 0);
  int32_t row = mask.bounds.top; // next mask row to fill
  auto fillTo = [&](int32_t y) {
    for (; row < std::min<int32_t>(y, mask.bounds.bottom); ++row)
      if (keep && row >= mask.bounds.top)
        std::copy(state.begin(), state.end(), mask.inside.begin() + std::ptrdiff_t(row - mask.bounds.top) * mask.width);
  };
  while (in.Ok() && in.Position() + 2 <= end) {
    const int16_t y = in.S16();
    if (y == 0x7FFF)
      break;
    fillTo(y);
    for (;;) {
      if (in.Position() + 2 > end)
        return false;
      const int16_t x1 = in.S16();
      if (x1 == 0x7FFF)
        break;
      int16_t x2 = mask.bounds.right;
      if (in.Position() + 2 <= end) {
        const int16_t next = in.S16();
        if (next == 0x7FFF) {
          // An odd point toggles to the right edge; the line ends here.
          if (keep)
            for (int32_t x = std::max<int32_t>(x1, mask.bounds.left); x < mask.bounds.right; ++x)
              state[std::size_t(x - mask.bounds.left)] ^= 1;
          break;
        }
        x2 = next;
      }
      if (keep)
        for (int32_t x = std::max<int32_t>(x1, mask.bounds.left); x < std::min<int32_t>(x2, mask.bounds.right); ++x)
          state[std::size_t(x - mask.bounds.left)] ^= 1;
    }
  }
  fillTo(mask.bounds.bottom);
  if (!keep)
    mask.inside.clear(); // too large to keep: its bounds clip
  if (!in.Ok() || in.Position() > end)
    return false;
  return in.Skip(end - in.Position());
}

// Places source rows onto the canvas: the picture frame maps onto the
// whole canvas, dst (picture coordinates) receives src (image coordinates),
// nearest pixel, clipped by an optional mask in picture coordinates.
class Blitter {
public:
  Blitter(const Canvas& canvas, const Rect& frame, const Rect& src, const Rect& dst, const Mask* mask)
      : fCanvas(canvas), fMask(mask) {
    if (Empty(frame) || Empty(src) || Empty(dst) || !canvas.pixels || canvas.width <= 0 || canvas.height <= 0)
      return;
    const double fx = double(Width(frame)) / canvas.width, fy = double(Height(frame)) / canvas.height;
    for (int32_t cy = 0; cy < canvas.height; ++cy) {
      const double py = frame.top + (cy + 0.5) * fy;
      if (py < dst.top || py >= dst.bottom)
        continue;
      const int32_t sy = src.top + int32_t(std::floor((py - dst.top) * Height(src) / Height(dst)));
      fRows.push_back({cy, sy, int32_t(std::floor(py))});
    }
    for (int32_t cx = 0; cx < canvas.width; ++cx) {
      const double px = frame.left + (cx + 0.5) * fx;
      if (px < dst.left || px >= dst.right)
        continue;
      const int32_t sx = src.left + int32_t(std::floor((px - dst.left) * Width(src) / Width(dst)));
      fColumns.push_back({cx, sx, int32_t(std::floor(px))});
    }
  }

  bool Active() const { return !fRows.empty() && !fColumns.empty(); }

  // Draws the canvas rows that take source row sy, whose pixels (filler,
  // red, green, blue) cover source columns [left, left + width). Rows must
  // come in increasing order.
  void Row(int32_t sy, const uint8_t* pixels, int32_t left, int32_t width) {
    while (fNext < fRows.size() && fRows[fNext].source < sy)
      ++fNext;
    for (std::size_t k = fNext; k < fRows.size() && fRows[k].source == sy; ++k) {
      uint8_t* out = fCanvas.pixels + std::size_t(fRows[k].canvas) * fCanvas.rowBytes;
      for (const Map& c : fColumns) {
        if (c.source < left || c.source >= left + width)
          continue;
        if (fMask && !fMask->Contains(c.picture, fRows[k].picture))
          continue;
        const uint8_t* p = pixels + std::size_t(c.source - left) * 4;
        uint8_t* q = out + std::size_t(c.canvas) * 4;
        q[0] = 255;
        q[1] = p[1];
        q[2] = p[2];
        q[3] = p[3];
      }
    }
  }

private:
  struct Map {
    int32_t canvas, source, picture;
  };
  Canvas fCanvas;
  const Mask* fMask;
  std::vector<Map> fRows, fColumns;
  std::size_t fNext = 0;
};

struct Colour {
  uint8_t r = 0, g = 0, b = 0;
};

// BitsRect, BitsRgn, PackBitsRect, PackBitsRgn, DirectBitsRect, DirectBitsRgn.
bool DrawPixmapOp(Reader& in, uint16_t op, const Canvas& canvas, const Rect& frame) {
  const bool direct = op == 0x9A || op == 0x9B;
  const bool region = op & 1;
  if (direct)
    in.Skip(4); // base address
  const uint16_t rowBytesWord = in.U16();
  const bool isPixmap = rowBytesWord & 0x8000;
  const uint32_t rowBytes = rowBytesWord & 0x3FFF;
  const Rect bounds = in.ReadRect();
  uint16_t packType = 0, pixelSize = 1, cmpCount = 1;
  if (isPixmap) {
    in.U16(); // version
    packType = in.U16();
    in.Skip(12); // pack size, resolutions
    in.U16();    // pixel type
    pixelSize = in.U16();
    cmpCount = in.U16();
    in.U16(); // component size
    in.Skip(12); // plane bytes, table, reserved
  }
  std::vector<Colour> palette;
  if (!isPixmap) {
    palette = {{255, 255, 255}, {0, 0, 0}};
  } else if (!direct) {
    in.Skip(4);
    const uint16_t flags = in.U16();
    const uint32_t count = uint32_t(in.U16()) + 1;
    if (!in.Ok() || count > 256)
      return false;
    palette.resize(256);
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
      const uint16_t value = in.U16();
      Colour c;
      c.r = uint8_t(in.U16() >> 8);
      c.g = uint8_t(in.U16() >> 8);
      c.b = uint8_t(in.U16() >> 8);
      palette[(flags & 0x8000) ? i : (value & 0xFF)] = c;
    }
  }
  const Rect src = in.ReadRect();
  const Rect dst = in.ReadRect();
  in.U16(); // transfer mode
  Mask mask;
  if (region && !ReadRegion(in, mask))
    return false;
  if (!in.Ok() || Empty(bounds))
    return false;

  const int32_t width = Width(bounds), height = Height(bounds);
  const bool bitsOK = direct ? (pixelSize == 16 || pixelSize == 32)
                             : (pixelSize == 1 || pixelSize == 2 || pixelSize == 4 || pixelSize == 8);
  if (!bitsOK || (direct && pixelSize == 32 && cmpCount != 3 && cmpCount != 4))
    return false;
  if (pixelSize == 32 && packType == 0)
    packType = 4;
  if (pixelSize == 16 && packType == 0)
    packType = 3;
  // The row as stored (before unpacking) and as unpacked.
  const uint64_t minRowBytes = (uint64_t(width) * pixelSize + 7) / 8;
  std::size_t unpackedSize = rowBytes;
  int unit = 1;
  bool plain = rowBytes < 8 || packType == 1;
  bool threeBytes = false; // 32-bit pixels stored without their pad byte
  if (direct && pixelSize == 32 && !plain) {
    if (packType == 2) {
      unpackedSize = std::size_t(width) * 3;
      plain = true;
      threeBytes = true;
    } else if (packType == 4) {
      unpackedSize = std::size_t(width) * cmpCount;
    } else {
      return false;
    }
  } else if (direct && pixelSize == 16 && !plain) {
    if (packType != 3)
      return false;
    unit = 2;
  }
  if (!(direct && pixelSize == 32 && !plain) && rowBytes < minRowBytes)
    return false;
  if (plain && uint64_t(unpackedSize) * uint64_t(height) > in.Remaining())
    return false;
  if (!plain && uint64_t(height) > in.Remaining()) // every row has its count
    return false;

  Blitter blit(canvas, frame, src, dst, region ? &mask : nullptr);
  std::vector<uint8_t> row(unpackedSize), argb(std::size_t(width) * 4, 255);
  for (int32_t y = 0; y < height; ++y) {
    if (plain) {
      std::memcpy(row.data(), in.Here(), unpackedSize);
      in.Skip(unpackedSize);
    } else {
      const uint32_t count = rowBytes > 250 ? in.U16() : in.U8();
      if (!in.Ok() || count > in.Remaining())
        return false;
      if (UnpackBits(in.Here(), count, row, unit) == 0)
        return false;
      in.Skip(count);
    }
    if (!blit.Active())
      continue;
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* q = argb.data() + std::size_t(x) * 4;
      if (direct && pixelSize == 32) {
        if (threeBytes) {
          std::memcpy(q + 1, row.data() + std::size_t(x) * 3, 3);
        } else if (plain) {
          std::memcpy(q + 1, row.data() + std::size_t(x) * 4 + 1, 3);
        } else {
          const std::size_t first = cmpCount == 4 ? std::size_t(width) : 0;
          q[1] = row[first + std::size_t(x)];
          q[2] = row[first + std::size_t(width) + std::size_t(x)];
          q[3] = row[first + 2 * std::size_t(width) + std::size_t(x)];
        }
      } else if (direct) {
        const uint16_t v = uint16_t(row[std::size_t(x) * 2] << 8 | row[std::size_t(x) * 2 + 1]);
        const uint8_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        q[1] = uint8_t(r << 3 | r >> 2);
        q[2] = uint8_t(g << 3 | g >> 2);
        q[3] = uint8_t(b << 3 | b >> 2);
      } else {
        const std::size_t bit = std::size_t(x) * pixelSize;
        const uint8_t byte = row[bit / 8];
        const uint32_t index = (byte >> (8 - pixelSize - bit % 8)) & ((1u << pixelSize) - 1);
        const Colour c = index < palette.size() ? palette[index] : Colour{};
        q[1] = c.r;
        q[2] = c.g;
        q[3] = c.b;
      }
    }
    blit.Row(bounds.top + y, argb.data(), bounds.left, width);
  }
  return in.Ok();
}

// The compressed-image opcode's data (its length read already).
void DrawCompressedImage(const uint8_t* data, std::size_t size, const Canvas& canvas, const Rect& frame,
                         const ImageDecoder& decoder) {
  Reader in(data, size);
  in.U16(); // version
  int32_t matrix[9];
  for (int32_t& m : matrix)
    m = int32_t(in.U32());
  const uint32_t matteSize = in.U32();
  in.ReadRect();
  in.U16(); // mode
  const Rect src = in.ReadRect();
  in.U32(); // accuracy
  const uint32_t maskSize = in.U32();
  if (!in.Skip(matteSize))
    return;
  Mask mask;
  bool masked = false;
  if (maskSize > 0) {
    Reader region(in.Here(), std::min<std::size_t>(maskSize, in.Remaining()));
    masked = ReadRegion(region, mask);
    if (!in.Skip(maskSize))
      return;
  }
  const std::size_t description = in.Position();
  const uint32_t descriptionSize = in.U32();
  const uint32_t codec = in.U32();
  in.Skip(24);
  const int32_t width = in.U16(), height = in.U16();
  in.Skip(8);
  uint32_t dataSize = in.U32();
  if (!in.Ok() || descriptionSize < 86 || descriptionSize > size - description)
    return;
  const std::size_t at = description + descriptionSize;
  if (dataSize == 0 || dataSize > size - at)
    dataSize = uint32_t(size - at);
  if (!decoder || width <= 0 || height <= 0 || Empty(src))
    return;
  DecodedImage image;
  if (!decoder(codec, data + at, dataSize, image) || image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < std::size_t(image.width) * std::size_t(image.height) * 4)
    return;
  // The matrix (16.16 fixed point) places the source rectangle.
  auto place = [&](double x, double y, double& px, double& py) {
    px = (x * matrix[0] + y * matrix[3]) / 65536.0 + matrix[6] / 65536.0;
    py = (x * matrix[1] + y * matrix[4]) / 65536.0 + matrix[7] / 65536.0;
  };
  double l, t, r, b;
  place(src.left, src.top, l, t);
  place(src.right, src.bottom, r, b);
  auto clamp16 = [](double v) { return int16_t(std::clamp(std::lround(v), -32767L, 32767L)); };
  Rect dst{clamp16(std::min(t, b)), clamp16(std::min(l, r)), clamp16(std::max(t, b)), clamp16(std::max(l, r))};
  // The source rectangle is in the codec's pixels; the decoder may give
  // another size (a reduced decode), so scale it.
  Rect imageSrc{int16_t(0), int16_t(0), int16_t(std::min(image.height, 32767)), int16_t(std::min(image.width, 32767))};
  Blitter blit(canvas, frame, imageSrc, dst, masked ? &mask : nullptr);
  if (!blit.Active())
    return;
  for (int32_t y = 0; y < Height(imageSrc); ++y)
    blit.Row(y, image.pixels.data() + std::size_t(y) * std::size_t(image.width) * 4, 0, image.width);
}

// Skips the data of an opcode that draws nothing here; false when its
// length cannot be known.
bool SkipOpcode(Reader& in, uint16_t op) {
  auto withWordLength = [&] { return in.Skip(in.U16()); };
  auto withRegionSize = [&] { // region or polygon: size counts itself
    const uint16_t size = in.U16();
    return size >= 2 && in.Skip(size - 2u);
  };
  auto pixPat = [&] {
    const uint16_t type = in.U16();
    in.Skip(8);
    if (type == 1) {
      // A colour pattern: a pixmap, its colour table and its data.
      const uint16_t rowBytesWord = in.U16();
      const uint32_t rowBytes = rowBytesWord & 0x3FFF;
      const Rect bounds = in.ReadRect();
      in.Skip(4);
      const uint16_t packType = in.U16();
      in.Skip(14);
      const uint16_t pixelSize = in.U16();
      in.Skip(16);
      in.Skip(6);
      const uint32_t count = uint32_t(in.U16()) + 1;
      in.Skip(uint64_t(count) * 8);
      if (!in.Ok() || Empty(bounds) || pixelSize == 0)
        return false;
      const int32_t height = Height(bounds);
      for (int32_t y = 0; y < height && in.Ok(); ++y) {
        if (rowBytes < 8 || packType == 1)
          in.Skip(rowBytes);
        else
          in.Skip(rowBytes > 250 ? in.U16() : in.U8());
      }
    } else if (type == 2) {
      in.Skip(6);
    }
    return in.Ok();
  };
  if (op >= 0x8100)
    return in.Skip(in.U32());
  if (op >= 0x8000)
    return true;
  if (op >= 0x0100)
    return in.Skip(uint64_t(op >> 8) * 2);
  switch (op) {
  case 0x00: case 0x17: case 0x18: case 0x19: case 0x1C: case 0x1E:
    return true;
  case 0x01:
    return withRegionSize();
  case 0x04:
    return in.Skip(1);
  case 0x03: case 0x05: case 0x08: case 0x0D: case 0x11: case 0x15: case 0x16: case 0x23: case 0xA0:
    return in.Skip(2);
  case 0x06: case 0x07: case 0x0B: case 0x0C: case 0x0E: case 0x0F: case 0x21:
    return in.Skip(4);
  case 0x1A: case 0x1B: case 0x1D: case 0x1F: case 0x22:
    return in.Skip(6);
  case 0x02: case 0x09: case 0x0A: case 0x10: case 0x20:
    return in.Skip(8);
  case 0x12: case 0x13: case 0x14:
    return pixPat();
  case 0x28:
    in.Skip(4);
    return in.Skip(in.U8());
  case 0x29: case 0x2A:
    in.Skip(1);
    return in.Skip(in.U8());
  case 0x2B:
    in.Skip(2);
    return in.Skip(in.U8());
  case 0xA1:
    in.Skip(2);
    return withWordLength();
  default:
    break;
  }
  if ((op >= 0x24 && op <= 0x27) || (op >= 0x2C && op <= 0x2F) || (op >= 0x92 && op <= 0x97) ||
      (op >= 0x9C && op <= 0x9F) || (op >= 0xA2 && op <= 0xAF))
    return withWordLength();
  if ((op >= 0x30 && op <= 0x37) || (op >= 0x40 && op <= 0x47) || (op >= 0x50 && op <= 0x57))
    return in.Skip(8);
  if ((op >= 0x38 && op <= 0x3F) || (op >= 0x48 && op <= 0x4F) || (op >= 0x58 && op <= 0x5F) ||
      (op >= 0x78 && op <= 0x7F) || (op >= 0x88 && op <= 0x8F) || (op >= 0xB0 && op <= 0xCF))
    return true;
  if (op >= 0x60 && op <= 0x67)
    return in.Skip(12);
  if (op >= 0x68 && op <= 0x6F)
    return in.Skip(4);
  if ((op >= 0x70 && op <= 0x77) || (op >= 0x80 && op <= 0x87))
    return withRegionSize();
  if (op >= 0xD0 && op <= 0xFE)
    return in.Skip(in.U32());
  return false;
}

void Put16(std::string& out, uint32_t v) {
  out += char(v >> 8);
  out += char(v);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v >> 16);
  Put16(out, v & 0xFFFF);
}
void PutRect(std::string& out, int32_t top, int32_t left, int32_t bottom, int32_t right) {
  Put16(out, uint32_t(top));
  Put16(out, uint32_t(left));
  Put16(out, uint32_t(bottom));
  Put16(out, uint32_t(right));
}

// Size word, frame, version opcode, extended header and clip region.
std::string PictureStart(int32_t width, int32_t height) {
  std::string out;
  Put16(out, 0);
  PutRect(out, 0, 0, height, width);
  Put16(out, 0x0011);
  Put16(out, 0x02FF);
  Put16(out, 0x0C00);
  Put16(out, 0xFFFE);
  Put16(out, 0);
  Put32(out, 72u << 16);
  Put32(out, 72u << 16);
  PutRect(out, 0, 0, height, width);
  Put32(out, 0);
  Put16(out, 0x001E);
  Put16(out, 0x0001);
  Put16(out, 10);
  PutRect(out, 0, 0, height, width);
  return out;
}

void PictureEnd(std::string& out) {
  if (out.size() & 1)
    out += '\0';
  Put16(out, 0x00FF);
  const std::size_t size = out.size() & 0xFFFF;
  out[0] = char(size >> 8);
  out[1] = char(size);
}

} // namespace

bool GetPictureFrame(const void* picture, std::size_t size, Rect& frame) {
  if (!picture || size < 10)
    return false;
  Reader in(static_cast<const uint8_t*>(picture), size);
  in.Skip(2);
  frame = in.ReadRect();
  return in.Ok();
}

int32_t DrawPicture(const void* picture, std::size_t size, const Canvas& canvas, const ImageDecoder& decoder) {
  Rect frame;
  if (!GetPictureFrame(picture, size, frame) || Empty(frame))
    return kPictNotAPicture;
  Reader in(static_cast<const uint8_t*>(picture), size);
  in.Skip(10);
  if (in.U16() != 0x0011 || in.U16() != 0x02FF)
    return kPictUnsupported;
  Rect source = frame; // the coordinates the opcodes use
  while (in.Ok()) {
    in.Align();
    const uint16_t op = in.U16();
    if (!in.Ok() || op == 0x00FF)
      break;
    if (op == 0x0C00) {
      const Reader mark = in;
      if (in.S16() == -2) {
        in.Skip(10);
        const Rect optimal = in.ReadRect();
        if (in.Ok() && !Empty(optimal))
          source = optimal;
      }
      in = mark;
      in.Skip(24);
    } else if (op >= 0x90 && op <= 0x9B && op != 0x92 && op != 0x93 && op != 0x94 && op != 0x95 && op != 0x96 &&
               op != 0x97) {
      if (!DrawPixmapOp(in, op, canvas, source))
        break;
    } else if (op == 0x8200) {
      const uint32_t length = in.U32();
      if (!in.Ok() || length > in.Remaining())
        break;
      DrawCompressedImage(in.Here(), length, canvas, source, decoder);
      in.Skip(length);
    } else if (!SkipOpcode(in, op)) {
      break;
    }
  }
  return kPictNoErr;
}

std::size_t UnpackBits(const uint8_t* packed, std::size_t size, std::vector<uint8_t>& out, int unitSize) {
  const std::size_t unit = unitSize == 2 ? 2 : 1;
  std::size_t in = 0, at = 0;
  while (at < out.size()) {
    if (in >= size)
      return 0;
    const int8_t header = int8_t(packed[in++]);
    if (header >= 0) {
      const std::size_t n = (std::size_t(header) + 1) * unit;
      if (n > size - in || n > out.size() - at)
        return 0;
      std::memcpy(out.data() + at, packed + in, n);
      in += n;
      at += n;
    } else if (header != -128) {
      const std::size_t repeat = std::size_t(1 - header);
      if (unit > size - in || repeat * unit > out.size() - at)
        return 0;
      for (std::size_t i = 0; i < repeat; ++i, at += unit)
        std::memcpy(out.data() + at, packed + in, unit);
      in += unit;
    }
  }
  return in == 0 ? 1 : in;
}

std::string PackBits(const uint8_t* bytes, std::size_t count) {
  std::string out;
  std::size_t i = 0;
  while (i < count) {
    std::size_t run = 1;
    while (i + run < count && run < 128 && bytes[i + run] == bytes[i])
      ++run;
    if (run >= 2) {
      out += char(int8_t(1 - int(run)));
      out += char(bytes[i]);
      i += run;
      continue;
    }
    std::size_t literal = 1;
    while (i + literal < count && literal < 128 &&
           !(i + literal + 1 < count && bytes[i + literal] == bytes[i + literal + 1]))
      ++literal;
    out += char(literal - 1);
    out.append(reinterpret_cast<const char*>(bytes + i), literal);
    i += literal;
  }
  return out;
}

std::string MakeDirectBitsPicture(const uint8_t* pixels, int32_t width, int32_t height, std::size_t rowBytes) {
  if (!pixels || width <= 0 || height <= 0 || width > 4095 || height > 16384)
    return std::string();
  std::string out = PictureStart(width, height);
  Put16(out, 0x009A);
  Put32(out, 0x000000FF);
  const uint32_t stored = uint32_t(width) * 4;
  Put16(out, stored | 0x8000);
  PutRect(out, 0, 0, height, width);
  Put16(out, 0);     // version
  Put16(out, 4);     // pack type: by component
  Put32(out, 0);     // pack size
  Put32(out, 72u << 16);
  Put32(out, 72u << 16);
  Put16(out, 16);    // RGB direct
  Put16(out, 32);
  Put16(out, 3);
  Put16(out, 8);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  PutRect(out, 0, 0, height, width);
  PutRect(out, 0, 0, height, width);
  Put16(out, 0); // copy
  std::vector<uint8_t> planes(std::size_t(width) * 3);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = pixels + std::size_t(y) * rowBytes;
    for (int32_t x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        planes[std::size_t(c) * std::size_t(width) + std::size_t(x)] = row[std::size_t(x) * 4 + 1 + std::size_t(c)];
    const std::string packed = PackBits(planes.data(), planes.size());
    if (stored > 250)
      Put16(out, uint32_t(packed.size()));
    else
      out += char(packed.size());
    out += packed;
  }
  PictureEnd(out);
  return out;
}

std::string MakeCompressedPicture(const std::string& jpeg, int32_t width, int32_t height) {
  if (jpeg.empty() || width <= 0 || height <= 0 || width > 32767 || height > 32767)
    return std::string();
  std::string out = PictureStart(width, height);
  Put16(out, 0x8200);
  std::string op;
  Put16(op, 0); // version
  const uint32_t identity[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
  for (uint32_t m : identity)
    Put32(op, m);
  Put32(op, 0); // matte size
  PutRect(op, 0, 0, 0, 0);
  Put16(op, 0); // mode
  PutRect(op, 0, 0, height, width);
  Put32(op, 0); // accuracy
  Put32(op, 0); // mask size
  Put32(op, 86);
  Put32(op, kJPEGCodec);
  Put32(op, 0);
  Put16(op, 0);
  Put16(op, 0);
  Put16(op, 1); // version
  Put16(op, 1); // revision
  Put32(op, 0);
  Put32(op, 0);
  Put32(op, 0x200); // normal quality
  Put16(op, uint32_t(width));
  Put16(op, uint32_t(height));
  Put32(op, 72u << 16);
  Put32(op, 72u << 16);
  Put32(op, uint32_t(jpeg.size()));
  Put16(op, 1);
  op.append(32, '\0');
  Put16(op, 24);
  Put16(op, 0xFFFF);
  op += jpeg;
  Put32(out, uint32_t(op.size()));
  out += op;
  PictureEnd(out);
  return out;
}

} // namespace plat::pict
