// png-compare: decodes the same PNG files with the framework's CPNGDecoder
// and with libpng, each into its natural layout (our planar pixmap; libpng's
// interleaved rows, palettes expanded as ours are), and prints per file the
// median times of several runs and their ratio (ours / libpng; below 1 we
// are faster).
//
//   png-compare [FILE ...]
//
// Without files it makes a corpus in memory, the same bytes on every run:
// 4000 x 3000 RGB, RGBA and grey + alpha at zlib level 6 with adaptive
// filters, a palette image with tRNS and an Adam7 interlaced RGB image. With
// PNG_COMPARE_KEEP set it also writes them into a private folder under
// TMPDIR (default /tmp) and says where, to be looked at by other tools.
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/drawing/CPNGDecoder.h"
#include "framework/files/CContainer.h"
#include "framework/pixmaps/CPixmap.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Must be at least 1, and an odd count gives the median a true middle run: of 7 sorted times,
// index 3.
constexpr int kRuns = 7;

// Deterministic picture: gradients, soft shapes and a little noise, so that
// every filter type is chosen somewhere.
uint8_t Sample(uint32_t x, uint32_t y, int c, uint32_t& seed) {
  // The seed is passed by reference and moves on with each call, so the noise at a pixel depends
  // on how many samples were taken before it. Changing the order of calls changes the picture.
  seed = seed * 1664525u + 1013904223u;
  // Three bits less 3 give -3 to 4. That can push a value past either end of a byte, hence the
  // clamp on return.
  const int noise = static_cast<int>((seed >> 24) & 7) - 3;
  int v = 0;
  switch (c) {
  case 0: v = static_cast<int>((x * 255) / 4000); break;
  case 1: v = static_cast<int>((y * 255) / 3000); break;
  case 2: v = static_cast<int>(((x / 40 + y / 40) % 2) * 120 + ((x ^ y) & 63)); break;
  // The differences are unsigned and wrap left of or above the centre, but their squares still
  // come out right modulo 2^32. At (0, 0) the sum is 6250000, divided by 20000 is 312, modulo 256
  // is 56, so v is 199; at the centre it is 255.
  default: v = 255 - static_cast<int>(((x - 2000) * (x - 2000) + (y - 1500) * (y - 1500)) / 20000 % 256);
  }
  return static_cast<uint8_t>(std::clamp(v + noise, 0, 255));
}

struct WriteTarget {
  Bytes* out;
};

void WriteToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* target = static_cast<WriteTarget*>(png_get_io_ptr(png));
  target->out->insert(target->out->end(), data, data + length);
}

// Returns the whole PNG file, or an empty vector when libpng reports an error. An empty result
// isn't checked by main and shows up later as a file that could not be decoded.
Bytes Encode(uint32_t w, uint32_t h, int colorType, bool interlace) {
  Bytes out;
  WriteTarget target{&out};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so the write calls below need no checks of their
  // own.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &target, WriteToBytes, nullptr);
  png_set_compression_level(png, 6);
  png_set_filter(png, 0, PNG_ALL_FILTERS);
  png_set_IHDR(png, info, w, h, 8, colorType, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Bytes per pixel in a source row. A palette image has one, the index.
  int channels = colorType == PNG_COLOR_TYPE_RGB ? 3 : colorType == PNG_COLOR_TYPE_RGBA ? 4
                 : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[256];
    png_byte alpha[128];
    for (int i = 0; i < 256; ++i)
      palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i),
                    static_cast<png_byte>((i * 7) & 255)};
    // The tRNS table covers just the first 128 entries, with alpha 0 to 254; PNG treats the
    // remaining entries as opaque. Indices below reach at most (255 + 187) / 2 = 221, so the
    // picture can use both kinds.
    for (int i = 0; i < 128; ++i)
      alpha[i] = static_cast<png_byte>(i * 2);
    png_set_PLTE(png, info, palette, 256);
    png_set_tRNS(png, info, alpha, 128, nullptr);
  }
  png_write_info(png, info);
  // Gives 7 for Adam7 and 1 otherwise. In each pass libpng wants every full row again and picks
  // out the pixels belonging to that pass.
  const int passes = png_set_interlace_handling(png);
  std::vector<uint8_t> row(static_cast<size_t>(w) * channels);
  for (int pass = 0; pass < passes; ++pass) {
    // Restarted for each pass, so that all passes are cut from the same picture; a seed carried
    // over would give each pass different noise.
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x)
        for (int c = 0; c < channels; ++c)
          row[x * channels + c] =
              colorType == PNG_COLOR_TYPE_PALETTE
                  ? static_cast<uint8_t>((Sample(x, y, 0, seed) + Sample(x, y, 2, seed)) / 2)
                  : Sample(x, y, channels == 2 && c == 1 ? 3 : c, seed);
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct ReadSource {
  const Bytes* in;
  size_t at;
};

void ReadFromBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<ReadSource*>(png_get_io_ptr(png));
  // png_error jumps to the reader's setjmp and does not return, so the copy below never runs past
  // the end of the file.
  if (source->at + length > source->in->size())
    png_error(png, "short data");
  std::memcpy(data, source->in->data() + source->at, length);
  source->at += length;
}

// The image is returned in fresh memory, as our decoder's pixmap is.
bool DecodeLibpng(const Bytes& file) {
  ReadSource source{&file, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, ReadFromBytes);
  png_read_info(png, info);
  // Palette indices become RGB, or RGBA when there is a tRNS chunk. This has to be set before
  // png_read_update_info, so that the row size counts the expanded pixels: 16000 bytes rather than
  // 4000 for a row of the palette corpus image.
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE)
    png_set_expand(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  const uint32_t h = png_get_image_height(png, info);
  // Left uninitialised, so the timing holds no extra clearing of memory.
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[rowBytes * h]);
  std::vector<png_bytep> rows(h);
  for (uint32_t y = 0; y < h; ++y)
    rows[y] = pixels.get() + y * rowBytes;
  // Runs all interlace passes over the same rows, which is why the whole image is held at once.
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// The pixmap is freed before returning, so its release is timed, as that of libpng's pixels is. A
// null pixmap counts as failure.
bool DecodeOurs(Tarvo::CBlockContainer& container) {
  Tarvo::CPNGDecoder decoder;
  std::unique_ptr<Tarvo::CMemoryPixmap> pixmap(decoder.ContainerToPixmap(container));
  return pixmap != nullptr;
}

template <class F> double MedianSeconds(F&& decode) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    // One failed run ends the measurement; -1 can't be mistaken for a duration.
    if (!decode())
      return -1;
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, Bytes>> files;
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) {
      std::ifstream in(argv[i], std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "png-compare: cannot read %s\n", argv[i]);
        return 1;
      }
      files.emplace_back(argv[i], Bytes((std::istreambuf_iterator<char>(in)), {}));
    }
  } else {
    struct Spec {
      const char* name;
      uint32_t w, h;
      int type;
      bool interlace;
    } specs[] = {{"rgb-4000x3000.png", 4000, 3000, PNG_COLOR_TYPE_RGB, false},
                 {"rgba-4000x3000.png", 4000, 3000, PNG_COLOR_TYPE_RGBA, false},
                 {"greyalpha-4000x3000.png", 4000, 3000, PNG_COLOR_TYPE_GRAY_ALPHA, false},
                 {"palette-trns-4000x3000.png", 4000, 3000, PNG_COLOR_TYPE_PALETTE, false},
                 {"rgb-adam7-4000x3000.png", 4000, 3000, PNG_COLOR_TYPE_RGB, true}};
    std::string dir;
    if (std::getenv("PNG_COMPARE_KEEP") != nullptr) {
      const char* tmp = std::getenv("TMPDIR");
      std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/png-compare.XXXXXX";
      // mkdtemp writes the final name into pattern itself. If it fails, dir stays empty and the
      // corpus is kept in memory only.
      if (mkdtemp(pattern.data()) != nullptr) // private: mode 0700
        dir = pattern;
    }
    for (const Spec& s : specs) {
      Bytes bytes = Encode(s.w, s.h, s.type, s.interlace);
      if (!dir.empty()) {
        std::ofstream(dir + "/" + s.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      }
      files.emplace_back(s.name, std::move(bytes));
    }
    if (!dir.empty())
      std::printf("corpus written to %s\n", dir.c_str());
  }
  std::printf("%-32s %12s %12s %8s\n", "file", "ours ms", "libpng ms", "ratio");
  int status = 0;
  for (const auto& [name, bytes] : files) {
    // Both read the file from memory.
    Tarvo::CMemoryBlock block(bytes.size());
    // Copied once outside the timed runs, which then all decode from this one container.
    std::memcpy(block.Data(), bytes.data(), bytes.size());
    Tarvo::CBlockContainer container(block);
    const double ours = MedianSeconds([&] {
      try {
        return DecodeOurs(container);
      } catch (...) {
        // An exception from the decoder counts as a failed decode, so the remaining files are
        // still compared.
        return false;
      }
    });
    const double ref = MedianSeconds([&] { return DecodeLibpng(bytes); });
    // If both fail, the line names only CPNGDecoder. The exit status becomes 1, but the loop goes
    // on.
    if (ours < 0 || ref < 0) {
      std::printf("%-32s %s\n", name.c_str(), ours < 0 ? "not decoded by CPNGDecoder" : "not decoded by libpng");
      status = 1;
      continue;
    }
    std::printf("%-32s %12.2f %12.2f %8.3f\n", fs::path(name).filename().c_str(), ours * 1e3,
                ref * 1e3, ours / ref);
  }
  return status;
}
