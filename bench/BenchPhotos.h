// BenchPhotos.h - the photo-like JPEGs the benchmarks share (24 megapixels
// unless asked for another size).
#ifndef BENCH_BENCHPHOTOS_H
#define BENCH_BENCHPHOTOS_H

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace benchphotos {

/// "IMG_0007.jpg" for n = 7.
std::string FileName(int n);

/// The photos of a folder: their size, and the JPEG whose EXIF segment (a
/// camera's, maker notes and thumbnail included) each photo carries in
/// place of the encoder's JFIF segment; none when empty.
struct PhotoShape {
  int width = 6000;
  int height = 4000;
  std::string exifFrom;
};

/// Makes, in folder, photos 0 to count - 1 that are not there yet: photo
/// n is one of four grainy plasma-fractal scenes (made once by ImageMagick)
/// shifted with wrap-around and lightened by its own amounts, encoded by
/// cjpeg -quality 90, so no two are alike. A folder holds photos of one
/// shape. False, with the reason on standard error, when one cannot be made.
bool MakeMissingPhotos(const std::string& folder, int count, const PhotoShape& shape = {});

/// A photographer's folder: makes in scratch (once; kept between runs) 208
/// distinct photos of 2 to 6 megapixels, four sizes of 52 each, half of
/// each size carrying a camera's EXIF segment with its thumbnail and half a
/// camera's EXIF segment without one (both from the camera JPEGs the tests
/// hold, found under source), then fills folder with count hard links to
/// them in turn, link i named name(i) (a link already there is kept).
/// False, with the reason on standard error, when a photo or a link cannot
/// be made.
bool MakeCameraFolder(const std::string& source, const std::string& scratch, const std::string& folder,
                      int count, std::string (*name)(int));

/// How many distinct photos MakeCameraFolder makes.
constexpr int kCameraPhotos = 208;

/// The path of PROGRAM in a folder of PATH; empty when none has it (a peer
/// the comparing benchmarks run when it is installed).
std::string FindOnPath(const std::string& program);

/// Sets a peer viewer up, in the XDG configuration folder CONFIG of the
/// private home it runs in, to do what Kelvra does on a folder: show the
/// folder's thumbnails in a grid, in a window of WIDTH x HEIGHT. geeqie:
/// its icon view with thumbnails of 128 x 128, its main window at that size
/// (the configuration file it reads at start); gThumb: its browser window
/// at that size (its settings in the key file that PeerCommand has it
/// read). A THUMBNAIL size above 0 replaces the peer's own (geeqie's 128,
/// gThumb's 128), so that its grid can hold as many cells as Kelvra's in
/// the same window. Other programs are left as they are.
void SetUpPeer(const std::string& program, const std::string& config, int width, int height,
               int thumbnail = 0);

/// The command that starts the peer at PATH on FOLDER with the settings
/// SetUpPeer wrote.
std::vector<std::string> PeerCommand(const std::string& path, const std::string& folder);

/// The bytes the files under ROOT take on disk (hard links counted once each
/// time they are met).
uintmax_t TreeBytes(const std::string& root);

/// With the variable PROFILE_ENV naming a file, perf recording every thread
/// on CORES into that file with SUFFIX after its name, for at most SECONDS,
/// with the call graph GRAPH_ENV names (frame pointers by default), begun a
/// moment before what it records; else -1.
pid_t StartProfile(const char* profileEnv, const char* graphEnv, const std::string& cores,
                   const std::string& suffix, int seconds);
/// Stops the recording StartProfile began and waits until its file is written.
void EndProfile(pid_t perf);

} // namespace benchphotos

#endif
