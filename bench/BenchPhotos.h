// BenchPhotos.h - the photo-like 24-megapixel JPEGs the cache benchmarks share.
#ifndef BENCH_BENCHPHOTOS_H
#define BENCH_BENCHPHOTOS_H

#include <string>

namespace benchphotos {

/// "IMG_0007.jpg" for n = 7.
std::string FileName(int n);

/// Makes, in folder, photos 0 to count - 1 that are not there yet: photo
/// n is one of four grainy plasma-fractal scenes (made once by ImageMagick)
/// shifted with wrap-around and lightened by its own amounts, encoded by
/// cjpeg -quality 90, so no two are alike. False, with the reason on
/// standard error, when one cannot be made.
bool MakeMissingPhotos(const std::string& folder, int count);

} // namespace benchphotos

#endif
