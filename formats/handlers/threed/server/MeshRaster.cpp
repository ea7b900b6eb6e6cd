//===- formats/handlers/threed/server/MeshRaster.cpp - Drawing a mesh -----===//

#include "MeshRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Ostrevan {

namespace {

// Samples per picture pixel along each side. Draw keeps depth and colour on this finer grid and
// averages it down at the end, so memory grows with its square: a 4096 by 4096 picture needs 8192
// by 8192 samples of four floats, 1 GiB.
constexpr int kOversample = 2;
constexpr float kMargin = 0.06f;

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero or NaN length fails the comparison and gives the z axis, so no division by zero happens
// here.
Vec3 Normalised(const Vec3& v) {
  const float length = std::sqrt(Dot(v, v));
  return length > 0 ? Vec3{v.x / length, v.y / length, v.z / length} : Vec3{0, 0, 1};
}

/// The view: turned 35 degrees (and turn more) about the vertical axis,
/// then tilted 25 degrees towards the viewer, so that three faces of a box
/// show.
Vec3 View(const Vec3& p, float turn) {
  const float yaw = (35.0f + turn) * 3.14159265f / 180.0f, pitch = 25.0f * 3.14159265f / 180.0f;
  const float x1 = p.x * std::cos(yaw) + p.z * std::sin(yaw);
  const float z1 = -p.x * std::sin(yaw) + p.z * std::cos(yaw);
  // The tilt works on the already turned z1, so the order of the two turns matters. The point (0,
  // 1, 0) ends at y 0.91, z 0.42: tops lean towards the viewer.
  const float y2 = p.y * std::cos(pitch) - z1 * std::sin(pitch);
  const float z2 = p.y * std::sin(pitch) + z1 * std::cos(pitch);
  return {x1, y2, z2}; // z towards the viewer
}

// Twice the signed area of the triangle a, b, p; the sign tells on which side of the line a to b
// the point p lies. (0,0), (4,0), (0,3) gives 12.
float Edge(float ax, float ay, float bx, float by, float px, float py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

} // namespace

Picture Draw(const Mesh& mesh, int width, int height, float turn) {
  Picture picture;
  picture.width = std::clamp(width, 1, 4096);
  picture.height = std::clamp(height, 1, 4096);
  const int w = picture.width * kOversample, h = picture.height * kOversample;
  // Larger z is nearer, so minus infinity lets the first finite sample win.
  std::vector<float> depth(size_t(w) * h, -std::numeric_limits<float>::infinity());
  std::vector<float> colour(size_t(w) * h * 3);
  for (size_t i = 0; i < size_t(w) * h; ++i)
    for (int c = 0; c < 3; ++c)
      colour[i * 3 + c] = kBackground[c];

  std::vector<Triangle> viewed;
  viewed.reserve(mesh.size());
  float minX = std::numeric_limits<float>::max(), minY = minX;
  float maxX = -minX, maxY = -minX;
  for (const Triangle& t : mesh) {
    Triangle v = t;
    bool finite = true;
    for (Vec3& p : v.corner) {
      p = View(p, turn);
      // One bad corner drops the whole triangle before it reaches the bounds, which would
      // otherwise spoil the scale for the entire model.
      finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    }
    if (!finite)
      continue;
    for (const Vec3& p : v.corner) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    viewed.push_back(v);
  }
  if (!viewed.empty()) {
    // The floor keeps the division below defined when all corners fall on one point.
    const float extent = std::max({maxX - minX, maxY - minY, 1e-20f});
    const float usable = std::min(w, h) * (1.0f - 2 * kMargin);
    // One scale for both axes keeps proportions: 200 by 200 samples leave 176 usable, so an extent
    // of 2 gives 88 samples per unit.
    const float scale = usable / extent;
    const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    const Vec3 light = Normalised({-0.4f, 0.6f, 1.0f});
    for (const Triangle& t : viewed) {
      float sx[3], sy[3], sz[3];
      for (int k = 0; k < 3; ++k) {
        sx[k] = w / 2.0f + (t.corner[k].x - cx) * scale;
        // Subtracted because rows count downwards while y points up.
        sy[k] = h / 2.0f - (t.corner[k].y - cy) * scale;
        sz[k] = t.corner[k].z;
      }
      const float area = Edge(sx[0], sy[0], sx[1], sy[1], sx[2], sy[2]);
      // A triangle seen edge-on has no area to divide the weights by.
      if (area == 0 || !std::isfinite(area))
        continue;
      // Both sides of a face are lit alike: many files wind their faces
      // either way.
      const Vec3 normal = Normalised(Cross(Sub(t.corner[1], t.corner[0]), Sub(t.corner[2], t.corner[0])));
      const float shade = 0.25f + 0.75f * std::fabs(Dot(normal, light));
      const float rgb[3] = {255 * std::clamp(t.colour.x, 0.0f, 1.0f) * shade,
                            255 * std::clamp(t.colour.y, 0.0f, 1.0f) * shade,
                            255 * std::clamp(t.colour.z, 0.0f, 1.0f) * shade};
      const int x0 = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]}))));
      const int x1 = std::min(w - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
      const int y0 = std::max(0, int(std::floor(std::min({sy[0], sy[1], sy[2]}))));
      const int y1 = std::min(h - 1, int(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
      for (int y = y0; y <= y1; ++y) {
        const float py = y + 0.5f;
        for (int x = x0; x <= x1; ++x) {
          const float px = x + 0.5f;
          // Dividing by the signed area cancels the winding, so inside points have weights of zero
          // or more either way.
          float b0 = Edge(sx[1], sy[1], sx[2], sy[2], px, py) / area;
          float b1 = Edge(sx[2], sy[2], sx[0], sy[0], px, py) / area;
          float b2 = 1 - b0 - b1;
          if (b0 < 0 || b1 < 0 || b2 < 0)
            continue;
          const float z = b0 * sz[0] + b1 * sz[1] + b2 * sz[2];
          const size_t at = size_t(y) * w + x;
          // At equal depth the triangle earlier in the mesh stays.
          if (z <= depth[at])
            continue;
          depth[at] = z;
          for (int c = 0; c < 3; ++c)
            colour[at * 3 + c] = rgb[c];
        }
      }
    }
  }

  picture.rgb.resize(size_t(picture.width) * picture.height * 3);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      for (int c = 0; c < 3; ++c) {
        // Four samples of 200, 200, 100 and 100 become 150, which softens edges.
        float sum = 0;
        for (int dy = 0; dy < kOversample; ++dy)
          for (int dx = 0; dx < kOversample; ++dx)
            sum += colour[(size_t(y * kOversample + dy) * w + x * kOversample + dx) * 3 + c];
        picture.rgb[(size_t(y) * picture.width + x) * 3 + c] =
            uint8_t(std::lround(sum / (kOversample * kOversample)));
      }
  return picture;
}

bool WritePPM(const Picture& picture, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  bool good = std::fprintf(file, "P6\n%d %d\n255\n", picture.width, picture.height) > 0;
  good = good && std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), file) == picture.rgb.size();
  // Closing comes first so that it also happens after a failed write, and an error while flushing
  // counts as failure.
  return std::fclose(file) == 0 && good;
}

} // namespace Ostrevan
