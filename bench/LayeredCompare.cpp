// LayeredCompare.cpp - editor documents' drafts and proofs beside libtiff reading the same pixels.
//
// Once per build tree, layered documents are written to bench/layered-files
// by the test writer: 8-bit RGB 2000 x 1500 with 3 layers, 16-bit CMYK
// 3000 x 2000 with 5 layers and 8-bit RGB 6000 x 4000 with 10 layers (each
// layer's pixels in the layer section, the merged image PackBits-packed),
// each with a 160 x 120 thumbnail resource; beside each, its merged image
// as a PackBits TIFF of the same planes. One iteration reads one document:
// the draft (the thumbnail resource), or the proof at 256 or 1024 pixels;
// the reference reads every strip of the TIFF through libtiff, the floor
// for decoding those bytes. Each case prints a digest of the pixels it
// read once.
#include "CompareMain.h"

#include <sys/stat.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/ZFileSpec.h"
#include "formats/handlers/TessalineLibFormat.h"
#include "formats/handlers/tests/DocumentWriter.h"
#include "formats/pixels/Pixels.h"
#include "framework/files/CContainer.h"

namespace {

struct Kind {
  const char* name;
  int mode, depth, planes;
  uint32_t width, height;
  int layers;
};
const Kind kKinds[] = {
    {"rgb8-2000", 3, 8, 3, 2000, 1500, 3},
    {"cmyk16-3000", 4, 16, 4, 3000, 2000, 5},
    {"rgb8-6000", 3, 8, 3, 6000, 4000, 10},
};

std::string Folder() { return std::string(KELVRA_BENCH_DIR) + "/layered-files"; }

float Sample(int plane, uint32_t x, uint32_t y) {
  // Smooth areas with some texture, as photographs have.
  return float(((x / 7 + y / 5 + uint32_t(plane) * 40) % 256) ^ ((x * y) & 7)) / 255.f;
}

std::string Thumbnail() {
  Velmira::PixelsPtr pixels = Velmira::Pixels::Make(160, 120, false, Velmira::kRGB,
                                                    Velmira::Pixels::kChunky, false, 4, true);
  for (uint32_t i = 0; i < 160 * 120; ++i) {
    uint8_t* p = pixels->Base() + i * 4;
    p[0] = 0xFF;
    p[1] = p[2] = p[3] = uint8_t(i);
  }
  Tarvo::CMemoryContainer container(4096);
  pixels->ToJPEGStream(&container, 8, false);
  return std::string(static_cast<const char*>(container.Block().Data()), container.GetLength());
}

void WriteTIFF(const std::string& path, const Kind& k) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif)
    std::abort();
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, k.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, k.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, k.depth);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, k.planes);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, k.mode == 4 ? PHOTOMETRIC_SEPARATED : PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
  std::vector<uint8_t> row(size_t(k.width) * size_t(k.depth / 8));
  for (int p = 0; p < k.planes; ++p)
    for (uint32_t y = 0; y < k.height; ++y) {
      for (uint32_t x = 0; x < k.width; ++x) {
        const float v = Sample(p, x, y);
        if (k.depth == 16) {
          const uint16_t s = uint16_t(v * 65535.f);
          std::memcpy(row.data() + x * 2, &s, 2);
        } else {
          row[x] = uint8_t(v * 255.f);
        }
      }
      TIFFWriteScanline(tif, row.data(), y, uint16_t(p));
    }
  TIFFClose(tif);
}

void MakeFiles() {
  static bool made = false;
  if (made)
    return;
  made = true;
  struct stat st;
  if (stat((Folder() + "/done").c_str(), &st) == 0)
    return;
  if (std::system(("mkdir -p '" + Folder() + "'").c_str()) != 0)
    std::abort();
  const std::string thumbnail = Thumbnail();
  for (const Kind& k : kKinds) {
    document_test::Document d;
    d.mode = k.mode;
    d.depth = k.depth;
    d.planes = k.planes;
    d.width = k.width;
    d.height = k.height;
    d.compression = 1;
    d.resolution = 300;
    d.thumbnailJPEG = thumbnail;
    d.sample = Sample;
    std::string bytes = document_test::Bytes(d);
    // The layers' pixels: the layer section grows by one packed copy of the
    // merged planes per layer (the readers skip it by its length).
    const size_t section = 26 + 4 + 4 + [&] {
      uint32_t n = 0;
      std::memcpy(&n, bytes.data() + 30, 4);
      return size_t(__builtin_bswap32(n));
    }();
    const size_t layerField = section;
    uint32_t oldLength = 0;
    std::memcpy(&oldLength, bytes.data() + layerField, 4);
    const std::string filler(size_t(k.width) * k.height * size_t(k.planes) * size_t(k.depth / 8) /
                                 3 * size_t(k.layers),
                             '\x11');
    std::string length;
    document_test::Put32(length, uint32_t(__builtin_bswap32(oldLength) + filler.size()));
    bytes = bytes.substr(0, layerField) + length +
            bytes.substr(layerField + 4, __builtin_bswap32(oldLength)) + filler +
            bytes.substr(layerField + 4 + __builtin_bswap32(oldLength));
    std::ofstream(Folder() + "/" + k.name + ".vqd", std::ios::binary)
        .write(bytes.data(), std::streamsize(bytes.size()));
    WriteTIFF(Folder() + "/" + k.name + ".tif", k);
  }
  std::ofstream(Folder() + "/done") << "1\n";
}

ZFileSpec Document(const Kind& k) {
  MakeFiles();
  return ZFileSpec(Tarvo::CString::FromUTF8(Folder() + "/" + k.name + ".vqd"));
}

/// Prints, once per case, a digest of the samples read (FNV-1a over the
/// geometry and bytes), so that runs before and after a change can be seen
/// to give the same pixels.
void PrintDigest(const std::string& name, const Velmira::PixelsPtr& pixels) {
  static std::set<std::string> printed;
  if (!pixels || !printed.insert(name).second)
    return;
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  mix(pixels->width);
  mix(pixels->height);
  mix(uint64_t(pixels->channels));
  const uint8_t* base = pixels->Base();
  for (uint64_t i = 0, n = base ? pixels->ByteCount() : 0; i < n; ++i)
    mix(base[i]);
  std::fprintf(stderr, "digest %-24s %ux%u %016llx\n", name.c_str(), pixels->width,
               pixels->height, static_cast<unsigned long long>(h));
}

void Draft(benchmark::State& state, const Kind& k) {
  ZFileSpec spec = Document(k);
  auto& handler = *Velmira::TessalineLibFormat::Instance();
  Velmira::PixelsPtr last;
  for (auto _ : state) {
    Velmira::ThumbnailMetaInfo info;
    last = handler.ReadDraftThumbnail(spec, info);
    if (!last)
      std::abort();
  }
  PrintDigest(std::string("Draft/") + k.name, last);
}

void Proof(benchmark::State& state, const Kind& k, long size) {
  ZFileSpec spec = Document(k);
  auto& handler = *Velmira::TessalineLibFormat::Instance();
  Velmira::PixelsPtr last;
  for (auto _ : state) {
    last.reset();
    Velmira::ThumbnailMetaInfo info;
    info.wantMetadata = false;
    last = handler.ReadFile(spec, size, info);
    if (!last)
      std::abort();
  }
  PrintDigest("Proof" + std::to_string(size) + "/" + k.name, last);
}

void LibTIFF(benchmark::State& state, const Kind& k) {
  MakeFiles();
  const std::string path = Folder() + "/" + k.name + ".tif";
  TIFFSetWarningHandler(nullptr);
  for (auto _ : state) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
      std::abort();
    std::vector<uint8_t> strip(size_t(TIFFStripSize(tif)));
    const tstrile_t strips = TIFFNumberOfStrips(tif);
    size_t sum = 0;
    for (tstrile_t s = 0; s < strips; ++s)
      sum += size_t(TIFFReadEncodedStrip(tif, s, strip.data(), tmsize_t(strip.size())));
    benchmark::DoNotOptimize(sum);
    TIFFClose(tif);
  }
}

const bool kRegistered = [] {
  for (const Kind& k : kKinds) {
    const std::string name = k.name;
    benchmark::RegisterBenchmark(("Draft/" + name + "/ours").c_str(),
                                 [&k](benchmark::State& s) { Draft(s, k); });
    benchmark::RegisterBenchmark(("Draft/" + name + "/reference").c_str(),
                                 [&k](benchmark::State& s) { LibTIFF(s, k); });
    for (long size : {256L, 1024L}) {
      const std::string c = "Proof" + std::to_string(size) + "/" + name;
      benchmark::RegisterBenchmark((c + "/ours").c_str(),
                                   [&k, size](benchmark::State& s) { Proof(s, k, size); });
      benchmark::RegisterBenchmark((c + "/reference").c_str(),
                                   [&k](benchmark::State& s) { LibTIFF(s, k); });
    }
  }
  return true;
}();

} // namespace
