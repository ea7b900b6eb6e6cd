//===- tools/road/RoadFixtures.cpp - Folders of photos for the road tests -===//

#include "tools/road/RoadFixtures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

#include "tools/road/RoadProcess.h"

namespace fs = std::filesystem;

namespace road {
namespace {

void Must(const std::vector<std::string>& argv) {
  Output o = Run(argv, std::chrono::seconds(120));
  if (!o.Ok()) {
    std::string cmd;
    for (auto& a : argv) cmd += a + " ";
    throw std::runtime_error("road: " + cmd + "failed: " + o.err);
  }
}

std::string Hex(Rgb c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  return buf;
}

// A one-page PDF of a plain colour with a darker square: enough for a
// document's thumbnail and preview.
void MakePdf(const std::string& path) {
  const std::string content = "0.2 0.6 0.9 rg 0 0 300 400 re f 0.2 0.1 0.6 rg 60 120 180 160 re f\n";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 4 0 R /Resources << >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  std::ofstream(path, std::ios::binary) << pdf;
}

}  // namespace

const Rgb kScanColour{150, 90, 40};
const Rgb kLetterColour{51, 153, 230};

const std::vector<Rgb>& SignatureColours() {
  static const std::vector<Rgb> colours = {
      {220, 30, 30},  {30, 190, 40},  {230, 210, 20}, {200, 30, 190}, {20, 200, 200}, {240, 130, 10},
      {110, 30, 150}, {130, 220, 120}, {250, 150, 190}, {90, 60, 20},  {10, 90, 60},   {180, 180, 40},
  };
  return colours;
}

void MakePhoto(const std::string& path, Rgb colour, int width, int height, int seed) {
  const std::string half = std::to_string(width / 2) + "x" + std::to_string(height);
  Must({"convert", "-seed", std::to_string(seed), "(", "-size", half, "xc:" + Hex(colour), ")", "(", "-size", half,
        "plasma:fractal", "-blur", "0x2", ")", "+append", "-quality", "92", path});
}

PhotoFolder MakePhotoFolder(const std::string& folder, int count, bool mixed) {
  fs::create_directories(folder);
  PhotoFolder out;
  out.path = fs::canonical(folder).string();
  const auto& colours = SignatureColours();
  if (count > int(colours.size())) throw std::runtime_error("road: too many photos for their colours");
  const std::string thumb = out.path + "/.thumb.jpg";
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "photo-%02d.jpg", i + 1);
    Photo p{name, out.path + "/" + name, colours[size_t(i)], i % 2 == 0 ? "beach" : "mountain"};
    MakePhoto(p.path, p.signature, 640, 480, i + 1);
    Must({"convert", p.path, "-resize", "160x120", thumb});
    char date[64];
    std::snprintf(date, sizeof date, "2025:06:%02d 10:%02d:00", 1 + i, i);
    Must({"exiftool", "-q", "-overwrite_original", "-Make=RoadCam", "-Model=Road One", std::string("-DateTimeOriginal=") + date,
          "-Orientation#=1", "-XMP-dc:Subject=" + p.keyword, "-IPTC:Keywords=" + p.keyword,
          "-ThumbnailImage<=" + thumb, p.path});
    out.photos.push_back(p);
  }
  fs::remove(thumb);
  if (mixed) {
    const std::string base = out.path + "/";
    MakePhoto(base + "scan.jpg", kScanColour, 400, 300, 97);
    Must({"convert", base + "scan.jpg", "-compress", "lzw", base + "scan.tif"});
    fs::remove(base + "scan.jpg");
    Must({"convert", "-size", "300x300", "radial-gradient:#ffd000-#a02000", base + "logo.png"});
    MakePdf(base + "letter.pdf");
    Must({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=15:duration=3", "-f",
          "lavfi", "-i", "sine=frequency=440:duration=3", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
          "-shortest", base + "clip.mp4"});
    // A raw as a camera writes one (TIFF-based, with its DNG version) and
    // its sidecar.
    Must({"convert", "-size", "600x400", "gradient:#603010-#f0c080", base + "IMG_0100.tif"});
    Must({"exiftool", "-q", "-DNGVersion=1.4.0.0", "-Make=RoadCam", "-o", base + "IMG_0100.dng", base + "IMG_0100.tif"});
    fs::remove(base + "IMG_0100.tif");
    std::ofstream(base + "IMG_0100.xmp")
        << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"2\"/>"
           "</rdf:RDF></x:xmpmeta>\n";
    MakePhoto(base + "locked.jpg", {60, 60, 200}, 320, 240, 99);
    chmod((base + "locked.jpg").c_str(), 0444);
    MakePhoto(base + "caf\xe9.jpg", {200, 200, 200}, 320, 240, 98);
    out.others = {"scan.tif", "logo.png", "letter.pdf", "clip.mp4", "IMG_0100.dng", "IMG_0100.xmp", "locked.jpg",
                  "caf\xe9.jpg"};
  }
  return out;
}

std::vector<std::string> StoredFor(int orientation) {
  switch (orientation) {
  case 2: return {"-flop"};
  case 3: return {"-rotate", "180"};
  case 4: return {"-flip"};
  case 5: return {"-transpose"};
  case 6: return {"-rotate", "-90"};
  case 7: return {"-transverse"};
  case 8: return {"-rotate", "90"};
  default: return {};
  }
}

void MakeOrientedPhoto(const std::string& path, const std::string& upright, int orientation, Rgb colour, int width,
                       int height, int seed) {
  const std::string quarter = std::to_string(width / 2) + "x" + std::to_string(height / 2);
  Must({"convert", "(", "-size", quarter, "xc:" + Hex(colour), "-size", quarter, "xc:black", "+append", ")", "(",
        "-size", quarter, "xc:white", "(", "-seed", std::to_string(seed), "-size", quarter, "plasma:fractal", "-blur",
        "0x2", ")", "+append", ")", "-append", upright});
  std::vector<std::string> store = {"convert", upright};
  for (const std::string& a : StoredFor(orientation)) store.push_back(a);
  store.insert(store.end(), {"-quality", "92", path});
  Must(store);
  const std::string thumb = path + ".thumb.jpg";
  Must({"convert", path, "-resize", "160x160", thumb});
  Must({"exiftool", "-q", "-overwrite_original", "-Make=RoadCam", "-Model=Road Phone",
        "-DateTimeOriginal=2025:08:01 12:00:00", "-Orientation#=" + std::to_string(orientation),
        "-ThumbnailImage<=" + thumb, path});
  fs::remove(thumb);
}

PhotoFolder MakeOrientedFolder(const std::string& folder, const std::string& uprights) {
  fs::create_directories(folder);
  fs::create_directories(uprights);
  PhotoFolder out;
  out.path = fs::canonical(folder).string();
  for (int n = 1; n <= 8; ++n) {
    const std::string name = "orient-" + std::to_string(n);
    Photo p{name + ".jpg", out.path + "/" + name + ".jpg", SignatureColours()[size_t(n - 1)], ""};
    MakeOrientedPhoto(p.path, uprights + "/" + name + ".png", n, p.signature, 1200, 800, 70 + n);
    out.photos.push_back(p);
  }
  return out;
}

std::vector<std::string> MakeCard(const std::string& root, int count) {
  const std::string dcim = root + "/DCIM/100ROAD";
  fs::create_directories(dcim);
  std::vector<std::string> out;
  const auto& colours = SignatureColours();
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.JPG", i + 1);
    const std::string path = dcim + "/" + name;
    MakePhoto(path, colours[size_t(i) % colours.size()], 800, 600, 40 + i);
    char date[64];
    std::snprintf(date, sizeof date, "2025:07:%02d 09:00:00", 1 + i);
    Must({"exiftool", "-q", "-overwrite_original", "-Make=RoadCam", "-Model=Road One",
          std::string("-DateTimeOriginal=") + date, path});
    out.push_back(path);
  }
  return out;
}

bool ShowsCardThumbnails(const Image& shot, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Rect box = SolidBox(shot, SignatureColours()[i]);
    if (box.width * box.height < 200) return false;
  }
  return true;
}

std::vector<std::string> OnCard(const std::string& card) {
  return {"unshare", "-Urm", "sh", "-c",
          "mount -t tmpfs tmpfs /media && mkdir -p /media/$(id -un)/ROADCARD && "
          "mount --bind \"$0\" /media/$(id -un)/ROADCARD && exec \"$@\"",
          card};
}

bool CanMountPrivately() { return Run({"unshare", "-Urm", "true"}).Ok(); }

std::string ExifTag(const std::string& path, const std::string& tag) {
  Output o = Run({"exiftool", "-s3", "-n", tag, path});
  std::string v = o.out;
  while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
  return v;
}

std::string Sha256(const std::string& path) {
  Output o = Run({"sha256sum", "--", path});
  if (!o.Ok()) return {};
  return o.out.substr(0, o.out.find(' '));
}

}  // namespace road
