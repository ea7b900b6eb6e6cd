// CameraFolder.cpp - fills a folder with a photographer's photos for the
// benchmarks written as scripts: COUNT hard links, named photo-00001.jpg
// on, to the 208 distinct camera-size photos (2 to 6 megapixels, half with
// a camera's EXIF thumbnail) that BenchPhotos makes once in PHOTOS and
// keeps there (default: camera-photos beside this program's folder).
//
// Usage: camera-folder FOLDER COUNT [PHOTOS]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchPhotos.h"

namespace {

std::string Name(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "photo-%05d.jpg", i + 1);
  return name;
}

} // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const long count = argc >= 3 ? std::strtol(argv[2], &end, 10) : 0;
  if (argc < 3 || argc > 4 || end == argv[2] || *end != '\0' || count < 1 || count > 10000000) {
    std::fprintf(stderr, "usage: camera-folder FOLDER COUNT [PHOTOS]  (COUNT from 1 to 10,000,000)\n");
    return 2;
  }
  const std::string photos = argc == 4 ? std::string(argv[3]) : std::string(KELVRA_BENCH_DIR) + "/camera-photos";
  if (!benchphotos::MakeCameraFolder(KELVRA_SOURCE_DIR, photos, argv[1], static_cast<int>(count), &Name))
    return 1;
  return 0;
}
