// BenchPhotos.cpp - the photo-like JPEGs the benchmarks share.
#include "bench/BenchPhotos.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <iterator>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <chrono>
#include <unistd.h>

namespace benchphotos {

namespace fs = std::filesystem;

// Zero-padding is a minimum width, so n = 12345 gives IMG_12345.jpg. The longest int still fits in
// the 32 bytes.
std::string FileName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "IMG_%04d.jpg", n);
  return name;
}

namespace {

// Photo n is cut from scene n % kScenes. MakeSome relies on this when it loads a single scene for
// its whole run.
constexpr int kScenes = 4;

/// One of four grainy plasma-fractal scenes of the shape's size, made once
/// by ImageMagick.
bool Scene(const std::string& folder, int k, const PhotoShape& shape,
           std::vector<unsigned char>& pixels) {
  // The scene's PPM stays in folder as a cache. Its name carries no size, so a folder reused for
  // another shape finds the old file and fails the header check at the end.
  const int width = shape.width, height = shape.height;
  const std::string ppm = folder + "/scene" + std::to_string(k) + ".ppm";
  if (!fs::exists(ppm)) {
    char make[1024];
    // The image is written under a .part name and moved only when convert succeeds, because the
    // exists test above takes a file with the final name as finished. The "!" forces the exact
    // size whatever the aspect ratio, and the "ppm:" prefix sets the format that the .part ending
    // cannot.
    std::snprintf(make, sizeof make,
                  "convert -seed %d -size 1500x1000 plasma:fractal -blur 0x1 -resize %dx%d! "
                  "-attenuate 0.4 +noise Gaussian -depth 8 'ppm:%s.part' && mv '%s.part' '%s'",
                  k + 1, width, height, ppm.c_str(), ppm.c_str(), ppm.c_str());
    if (std::system(make) != 0)
      return false;
  }
  std::ifstream in(ppm, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  // Exactly one whitespace byte separates the header from the pixels. Left in the stream, it would
  // shift each colour sample by one byte.
  in.get();
  pixels.resize(size_t(width) * height * 3);
  in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
  // A short read sets the stream's fail state, so a truncated file is refused as well as one of
  // another size.
  return magic == "P6" && w == width && h == height && in;
}

} // namespace

namespace {

/// The Exif APP1 segment of the JPEG at path, marker included; empty when
/// it has none.
std::string ExifSegment(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The walk starts after the two-byte start marker. A segment is FF, a marker byte, then a
  // big-endian length that counts its own two bytes but not the marker: length bytes 00 10 mean
  // 16, so the next segment is 18 bytes on.
  for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == '\xFF';) {
    const std::size_t length = (std::size_t(std::uint8_t(jpeg[at + 2])) << 8) | std::uint8_t(jpeg[at + 3]);
    // APP1 segments also carry other data such as XMP, hence the test of the name. The explicit 6
    // keeps the two NUL bytes, which a plain C string would drop.
    if (jpeg[at + 1] == '\xE1' && jpeg.compare(at + 4, 6, std::string("Exif\0\0", 6)) == 0)
      return jpeg.substr(at, 2 + length);
    // Compressed image data follows the start-of-scan segment, and it cannot be walked by lengths.
    if (jpeg[at + 1] == '\xDA')
      break;
    at += 2 + length;
  }
  return std::string();
}

/// Puts exif after the start of the JPEG at path, in place of a JFIF
/// segment that follows it.
bool Stamp(const std::string& path, const std::string& exif) {
  // The whole file is held in memory, and its reader closed, before the same path is truncated for
  // writing.
  std::string jpeg;
  {
    std::ifstream in(path, std::ios::binary);
    jpeg.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Six bytes are the least that let the length at offsets 4 and 5 be read below.
  if (jpeg.size() < 6 || jpeg.compare(0, 2, "\xFF\xD8") != 0)
    return false;
  std::size_t after = 2;
  // A JFIF segment of length 16 starts at 2 and ends at 4 + 16 = 20, where copying resumes.
  if (jpeg.compare(2, 2, "\xFF\xE0") == 0)
    after = 4 + ((std::size_t(std::uint8_t(jpeg[4])) << 8) | std::uint8_t(jpeg[5]));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << jpeg.substr(0, 2) << exif;
  out.write(jpeg.data() + after, std::streamsize(jpeg.size() - after));
  return bool(out);
}

/// Makes the missing photos n = first, first + step, ... below count, all
/// of scene first % kScenes (step is a multiple of kScenes).
bool MakeSome(const std::string& folder, int count, int first, int step, const PhotoShape& shape,
              const std::string& exif, std::atomic<int>& made) {
  const int width = shape.width, height = shape.height;
  std::vector<unsigned char> scene;
  bool loaded = false;
  for (int n = first; n < count; n += step) {
    const std::string path = folder + "/" + FileName(n);
    if (fs::exists(path))
      continue;
    // The scene is loaded at the first missing photo and then reused. That is right only because
    // step keeps n % kScenes constant: with step 8, maker 5 makes 5, 13, 21, all from scene 1.
    if (!loaded && !(loaded = Scene(folder, n % kScenes, shape, scene))) {
      std::fprintf(stderr, "making the scenes failed (ImageMagick is needed)\n");
      return false;
    }
    // Photo 30 uses scene 2 with step4 = 7: it is shifted 679 rows and 917 columns at the default
    // size, and lift is 7 - 4 = 3. The lift runs from -4 to 4.
    const int step4 = n / kScenes;
    const int dy = (step4 * 97) % height, dx = (step4 * 131) % width, lift = step4 % 9 - 4;
    const std::string part = path + ".part";
    FILE* pipe = ::popen(("cjpeg -quality 90 > '" + part + "'").c_str(), "w");
    if (!pipe)
      return false;
    std::fprintf(pipe, "P6\n%d %d\n255\n", width, height);
    std::vector<unsigned char> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
      // Rows and columns wrap around the scene, so no offset reads outside it. The clamp stops a
      // lifted byte from wrapping too: 254 + 3 becomes 255, not 1.
      const unsigned char* src = &scene[size_t((y + dy) % height) * width * 3];
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
          row[size_t(x) * 3 + c] = static_cast<unsigned char>(
              std::clamp(int(src[size_t((x + dx) % width) * 3 + c]) + lift, 0, 255));
      std::fwrite(row.data(), 1, row.size(), pipe);
    }
    // Closing the pipe ends cjpeg's input and waits for it to exit. Only then is the .part file
    // complete enough to stamp and rename.
    if (::pclose(pipe) != 0) {
      std::fprintf(stderr, "cjpeg failed (cjpeg is needed)\n");
      return false;
    }
    if (!exif.empty() && !Stamp(part, exif))
      return false;
    // Renaming comes last, so a photo under its final name is already encoded and stamped, and a
    // later run can skip it.
    fs::rename(part, path);
    // The counter is shared by the makers. Each increment yields its own value, so one thread
    // reports each fiftieth photo, though the number printed is read again and may be higher.
    if (++made % 50 == 0)
      std::fprintf(stderr, "%d photos made\n", made.load());
  }
  return true;
}

} // namespace

bool MakeMissingPhotos(const std::string& folder, int count, const PhotoShape& shape) {
  fs::create_directories(folder);
  // The scenes first, one at a time; then the photos, eight at a time.
  bool missing = false;
  // A complete folder returns early and needs neither ImageMagick, cjpeg nor the EXIF source.
  for (int n = 0; n < count && !missing; ++n)
    missing = !fs::exists(folder + "/" + FileName(n));
  if (!missing)
    return true;
  {
    // Makers t and t + 4 share a scene and would both write its .part file if it were missing. The
    // pixels read here are dropped; each maker loads its own copy.
    std::vector<unsigned char> scene;
    for (int k = 0; k < std::min(count, kScenes); ++k)
      if (!Scene(folder, k, shape, scene)) {
        std::fprintf(stderr, "making the scenes failed (ImageMagick is needed)\n");
        return false;
      }
  }
  const std::string exif = shape.exifFrom.empty() ? std::string() : ExifSegment(shape.exifFrom);
  if (!shape.exifFrom.empty() && exif.empty()) {
    std::fprintf(stderr, "%s has no EXIF segment\n", shape.exifFrom.c_str());
    return false;
  }
  // This must stay a multiple of kScenes, as MakeSome requires. Each working maker holds a whole
  // scene, 72 MB at 6000 x 4000, so eight take about 576 MB.
  constexpr int kMakers = 2 * kScenes;
  std::atomic<int> made{0};
  std::atomic<bool> ok{true};
  std::vector<std::thread> makers;
  for (int t = 0; t < kMakers; ++t)
    makers.emplace_back([&, t] {
      // A failed maker does not stop the others. What they finish stays in the folder, and the
      // next call makes only the rest.
      if (!MakeSome(folder, count, t, kMakers, shape, exif, made))
        ok = false;
    });
  for (auto& maker : makers)
    maker.join();
  return ok.load();
}

bool MakeCameraFolder(const std::string& source, const std::string& scratch, const std::string& folder,
                      int count, std::string (*name)(int)) {
  // Camera sizes from about 2.5 to 6 megapixels.
  static const int kSizes[][2] = {{1920, 1280}, {2400, 1600}, {2816, 1880}, {3000, 2000}};
  const std::string cameras = source + "/fetchora/imagelibrary/media/tests/data/cameras/";
  // A phone's EXIF with its thumbnail, and the same phone's without one.
  const std::string exifs[2] = {cameras + "test1.jpg", cameras + "test2.jpg"};
  // Four sizes times two EXIF kinds make 8 groups of 26, so kCameraPhotos has to be divisible by
  // 8.
  constexpr int kEach = kCameraPhotos / 8;
  std::vector<std::string> photos;
  for (const auto& size : kSizes)
    for (int e = 0; e < 2; ++e) {
      PhotoShape shape;
      shape.width = size[0];
      shape.height = size[1];
      shape.exifFrom = exifs[e];
      // Each shape gets its own subfolder, since photo and scene names do not tell shapes apart.
      const std::string sub = scratch + "/camera-" + std::to_string(size[0]) + "x" + std::to_string(size[1]) +
                              (e == 0 ? "-thumb" : "-plain");
      if (!MakeMissingPhotos(sub, kEach, shape))
        return false;
      for (int n = 0; n < kEach; ++n)
        photos.push_back(sub + "/" + FileName(n));
    }
  fs::create_directories(folder);
  std::error_code ec;
  // i % 8 picks the group and i / 8 the photo in it. Link 10 takes group 2, photo 1, which is
  // photos[53], a 2400 x 1600 one with a thumbnail; link 208 starts again at photos[0].
  for (int i = 0; i < count; ++i) {
    // Sizes and kinds in turn, so any run of names mixes them.
    const std::string& from = photos[size_t(i % 8) * kEach + size_t(i / 8) % kEach];
    // name has to give a different result for each i, or the later link is skipped as already
    // there.
    const std::string to = folder + "/" + name(i);
    // A folder kept from an earlier run holds its links already.
    if (fs::exists(to, ec)) continue;
    // Hard links cannot cross file systems, so scratch and folder must lie on the same one.
    fs::create_hard_link(from, to, ec);
    if (ec) {
      std::fprintf(stderr, "linking %s: %s\n", from.c_str(), ec.message().c_str());
      return false;
    }
  }
  return true;
}

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  // An unset PATH yields no folders and so an empty result. The first folder with a match wins,
  // and empty entries are passed over.
  std::istringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return dir + "/" + program;
  return std::string();
}

namespace {

bool Named(const std::string& path, const std::string& program) {
  // Only the whole last component counts: "geeqie" and "/usr/bin/geeqie" match, "/opt/geeqie/run"
  // does not.
  const size_t slash = path.rfind('/');
  return path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, program) == 0;
}

} // namespace

void SetUpPeer(const std::string& program, const std::string& config, int width, int height, int thumbnail) {
  namespace fs = std::filesystem;
  const std::string w = std::to_string(width), h = std::to_string(height);
  const std::string t = std::to_string(thumbnail > 0 ? thumbnail : 128);
  if (Named(program, "geeqie")) {
    fs::create_directories(config + "/geeqie");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // function returns.
    std::ofstream(config + "/geeqie/geeqierc.xml")
        << "<gq>\n"
           "  <global save_window_positions = \"true\" thumbnails.max_width = \""
        << t << "\"\n"
           "          thumbnails.max_height = \"" << t << "\" thumbnails.enable_caching = \"true\" />\n"
           "  <layout id = \"main\" file_view_type = \"1\" show_thumbnails = \"true\"\n"
           "          main_window.x = \"0\" main_window.y = \"0\" main_window.w = \""
        << w << "\" main_window.h = \"" << h
        << "\"\n"
           "          main_window.maximized = \"false\" >\n"
           "  </layout>\n"
           "</gq>\n";
  } else if (Named(program, "gthumb")) {
    fs::create_directories(config + "/glib-2.0/settings");
    std::ofstream keyfile(config + "/glib-2.0/settings/keyfile");
    keyfile << "[org/gnome/gthumb/browser]\nwindow-width=" << w << "\nwindow-height=" << h
        << "\nmaximized=false\n";
    // The key belongs to the group header written above, so it must follow it with no other group
    // between.
    if (thumbnail > 0) keyfile << "thumbnail-size=" << thumbnail << "\n";
  }
}

std::vector<std::string> PeerCommand(const std::string& path, const std::string& folder) {
  // GSettings keeps its values in the home's key file, not in a dconf
  // database the private home has none of.
  if (Named(path, "gthumb")) return {"/usr/bin/env", "GSETTINGS_BACKEND=keyfile", path, folder};
  return {path, folder};
}

uintmax_t TreeBytes(const std::string& root) {
  uintmax_t total = 0;
  std::error_code ec;
  // An error ends the walk and the sum so far is returned, 0 for a root that cannot be opened.
  // Symbolic links are left out because is_regular_file follows them to their targets.
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) && !it->is_symlink(ec)) {
      struct stat st{};
      // st_blocks counts units of 512 bytes whatever the file system's block size: a one-byte file
      // in a 4096-byte block has 8 of them and adds 4096.
      if (stat(it->path().c_str(), &st) == 0) total += uintmax_t(st.st_blocks) * 512;
    }
  return total;
}

pid_t StartProfile(const char* profileEnv, const char* graphEnv, const std::string& cores,
                   const std::string& suffix, int seconds) {
  const char* named = std::getenv(profileEnv);
  if (named == nullptr || *named == '\0') return -1;
  const std::string file = named + suffix;
  const std::string duration = std::to_string(seconds);
  const pid_t perf = fork();
  if (perf == 0) {
    const char* graph = std::getenv(graphEnv);
    const std::string callGraph = std::string("--call-graph=") + (graph && *graph ? graph : "fp");
    // perf records for as long as the sleep it runs, so the recording ends by itself after seconds
    // even if EndProfile comes late.
    execlp("perf", "perf", "record", callGraph.c_str(), "-q", "-a", "-C", cores.c_str(), "-o", file.c_str(), "--",
           "sleep", duration.c_str(), static_cast<char*>(nullptr));
    // Reached only when perf cannot be started. _exit skips the exit handlers and the buffered
    // output the child inherited from the benchmark.
    _exit(127);
  }
  // perf has opened its events once it has had a moment.
  if (perf > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  return perf;
}

void EndProfile(pid_t perf) {
  // Covers the -1 of a profile that was not asked for or a failed fork. Passed to kill, -1 would
  // signal every process the user may signal, and 0 the caller's own group.
  if (perf <= 0) return;
  // perf finishes its file on SIGINT. If it has already ended, its pid stays reserved until
  // waitpid collects it, so the signal cannot reach another process.
  kill(perf, SIGINT);
  waitpid(perf, nullptr, 0);
}

} // namespace benchphotos
