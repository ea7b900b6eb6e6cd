//===- tools/road/RoadText.cpp - Finding a text on the screen -------------===//

#include "tools/road/RoadText.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace road {
namespace {

double Luma(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// Grey ink (0 background .. 1 full) of a picture relative to its most common
// light level.
struct Ink {
  int width = 0, height = 0;
  std::vector<float> v;
  float At(int x, int y) const { return v[size_t(y) * width + x]; }
};

// The focus ring the theme draws round a focused field (0x7DA3D0, drawn
// solid): a frame, never a letter. Read as ink it joins the field's label to
// the field. Close to it only: a default button's blue (0x6BA4E7) is the
// ground its text is read on.
bool FocusRingColour(const Rgb& c) {
  const auto near = [](int a, int b) { return std::abs(a - b) <= 6; };
  return near(c.r, 0x7D) && near(c.g, 0xA3) && near(c.b, 0xD0);
}

Ink InkOf(const Image& img, bool eitherWay = false) {
  Ink ink{img.Width(), img.Height(), std::vector<float>(size_t(img.Width()) * img.Height())};
  int histogram[256] = {};
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) ++histogram[int(Luma(img.At(x, y)))];
  const int bg = int(std::max_element(histogram, histogram + 256) - histogram);
  // Light text on a darker ground (a default button, a highlighted item)
  // when most of what stands apart from the ground is lighter than it.
  long lighter = 0, darker = 0;
  for (int l = 0; l < 256; ++l) {
    if (l > bg + 40) lighter += histogram[l];
    if (l < bg - 40) darker += histogram[l];
  }
  const bool lightText = lighter > darker;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      if (FocusRingColour(img.At(x, y))) continue;
      const double l = Luma(img.At(x, y));
      const double d = eitherWay ? std::abs(l - bg) / 128.0
                       : lightText ? (l - bg) / std::max(1, 255 - bg) : (bg - l) / std::max(1, bg);
      ink.v[size_t(y) * ink.width + x] = float(std::clamp(d, 0.0, 1.0));
    }
  return ink;
}

Rect TightBox(const Ink& ink, float threshold = 0.25f) {
  int l = ink.width, t = ink.height, r = -1, b = -1;
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x)
      if (ink.At(x, y) > threshold) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
  if (r < 0) return {};
  return {l, t, r - l + 1, b - t + 1};
}

std::vector<float> Resample(const Ink& ink, const Rect& box, int w, int h) {
  std::vector<float> out(size_t(w) * h);
  for (int oy = 0; oy < h; ++oy)
    for (int ox = 0; ox < w; ++ox) {
      const double fx0 = box.x + double(ox) * box.width / w, fx1 = box.x + double(ox + 1) * box.width / w;
      const double fy0 = box.y + double(oy) * box.height / h, fy1 = box.y + double(oy + 1) * box.height / h;
      double sum = 0, n = 0;
      for (int y = int(fy0); y < int(std::ceil(fy1)) && y < ink.height; ++y)
        for (int x = int(fx0); x < int(std::ceil(fx1)) && x < ink.width; ++x) sum += ink.At(x, y), ++n;
      out[size_t(oy) * w + ox] = n ? float(sum / n) : 0.f;
    }
  return out;
}

double Ncc(const std::vector<float>& a, const std::vector<float>& b) {
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  const double n = double(a.size());
  for (size_t i = 0; i < a.size(); ++i) sa += a[i], sb += b[i], saa += a[i] * a[i], sbb += b[i] * b[i], sab += a[i] * b[i];
  const double cov = sab / n - sa / n * sb / n, va = saa / n - sa / n * sa / n, vb = sbb / n - sb / n * sb / n;
  if (va <= 1e-9 || vb <= 1e-9) return 0;
  return cov / std::sqrt(va * vb);
}

// The text drawn by us in the desktop's font, as ink.
const Ink& Rendered(const std::string& text) {
  static std::mutex lock;
  static std::map<std::string, Ink> made;
  std::lock_guard<std::mutex> hold(lock);
  if (auto it = made.find(text); it != made.end()) return it->second;
  if (!QGuiApplication::instance()) {
    static int argc = 3;
    static char a0[] = "road", a1[] = "-platform", a2[] = "offscreen";
    static char* argv[] = {a0, a1, a2, nullptr};
    // Kept for the life of the process: Qt's own exit handlers must not run
    // after it is gone.
    new QGuiApplication(argc, argv);
  }
  QFont font = QGuiApplication::font();
  font.setPixelSize(26);  // large: the screen's run is scaled down to compare
  const QString s = QString::fromUtf8(text.c_str());
  QFontMetrics metrics(font);
  const int w = metrics.horizontalAdvance(s) + 8, h = metrics.height() + 8;
  QImage img(w, h, QImage::Format_RGB888);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(4, 4 + metrics.ascent(), s);
  }
  Image pic(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const QRgb c = img.pixel(x, y);
      pic.Set(x, y, {uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))});
    }
  return made[text] = InkOf(pic);
}

}  // namespace

std::vector<Rect> InkRuns(const Image& strip, int gap) {
  const Ink ink = InkOf(strip, true);
  std::vector<bool> inked(size_t(ink.width), false);
  for (int x = 0; x < ink.width; ++x)
    for (int y = 0; y < ink.height; ++y)
      if (ink.At(x, y) > 0.3f) {
        inked[size_t(x)] = true;
        break;
      }
  std::vector<Rect> runs;
  int start = -1, last = -1;
  for (int x = 0; x <= ink.width; ++x) {
    const bool on = x < ink.width && inked[size_t(x)];
    if (on) {
      if (start < 0) start = x;
      else if (x - last > gap) {
        runs.push_back({start, 0, last - start + 1, ink.height});
        start = x;
      }
      last = x;
    }
  }
  if (start >= 0) runs.push_back({start, 0, last - start + 1, ink.height});
  return runs;
}

std::vector<Rect> InkLines(const Image& image) {
  const Ink ink = InkOf(image, true);
  std::vector<Rect> lines;
  int start = -1;
  for (int y = 0; y <= ink.height; ++y) {
    bool on = false;
    if (y < ink.height) {
      // A frame's sides stand in every row: leave the edges out.
      const int edge = ink.width > 40 ? 4 : 0, span = ink.width - 2 * edge;
      int count = 0;
      for (int x = edge; x < ink.width - edge; ++x) count += ink.At(x, y) > 0.15f;
      // A separator is ink across nearly the whole row.
      on = count > 0 && count < span * 7 / 10;
    }
    if (on && start < 0) start = y;
    if (!on && start >= 0) {
      if (y - start >= 4) lines.push_back({0, start, ink.width, y - start});
      start = -1;
    }
  }
  return lines;
}

std::vector<Rect> TextBoxes(const Image& image) {
  std::vector<Rect> out;
  for (const Rect& line : InkLines(image)) {
    // A picture beside a paragraph (an alert's icon) stands in the rows of
    // all its lines, which then read as one band: the blocks of the band
    // that hold lines of their own are read as pictures of their own.
    if (line.height > 12) {
      for (const Rect& block : InkRuns(image.Crop(line), 8)) {
        const Rect r{line.x + block.x, line.y, block.width, line.height};
        const Image part = image.Crop(r);
        if (InkLines(part).size() < 2) continue;
        for (const Rect& b : TextBoxes(part)) out.push_back({r.x + b.x, r.y + b.y, b.width, b.height});
      }
    }
    const std::vector<Rect> runs = InkRuns(image.Crop(line), std::max(6, line.height / 2));
    for (size_t i = 0; i < runs.size(); ++i) {
      const Rect& run = runs[i];
      const Rect box{line.x + run.x, line.y, run.width, line.height};
      out.push_back(box);
      if (box.width > 12 && box.height > 12) {
        const Rect inner = box.Inset(3);
        for (const Rect& r : TextBoxes(image.Crop(inner))) out.push_back({inner.x + r.x, inner.y + r.y, r.width, r.height});
      }
      // A word space of a small font can be as wide as the gap between
      // runs: the next runs, each a word space apart, read as one text too
      // ("Append Metadata" beside "Replace Metadata", a sentence of an
      // alert).
      for (size_t j = i + 1; j < runs.size() && j < i + 12; ++j) {
        if (runs[j].x - runs[j - 1].Right() > line.height) break;
        out.push_back({line.x + run.x, line.y, runs[j].Right() - run.x, line.height});
      }
    }
  }
  return out;
}

double ReadsAs(const Image& image, const Rect& box, const std::string& text) {
  const Ink screen = InkOf(image.Crop(box));
  const Rect sb = TightBox(screen);
  const Ink& ours = Rendered(text);
  const Rect ob = TightBox(ours);
  if (sb.Empty() || ob.Empty()) return 0;
  // Widths at one height must agree before shapes are compared.
  const double expected = double(ob.width) * sb.height / ob.height;
  const double ratio = sb.width / expected;
  if (ratio < 0.75 || ratio > 1.33) return 0;
  const int h = 16, w = std::max(8, int(std::lround(16.0 * sb.width / sb.height)));
  const double ncc = Ncc(Resample(screen, sb, w, h), Resample(ours, ob, w, h));
  return std::max(0.0, ncc) * std::min(ratio, 1 / ratio);
}

std::vector<Rect> WrappedReading(const Image& image, const std::vector<Rect>& boxes, const std::string& text) {
  std::vector<std::string> words;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  // The first K words on one line of the boxes and the rest wrapped below
  // it: each next line starts at the left of the one before (within a
  // little) and lies under it, no further than a line's height.
  const auto joined = [&](size_t from, size_t to) {
    std::string s;
    for (size_t k = from; k < to; ++k) s += (k > from ? " " : "") + words[k];
    return s;
  };
  std::vector<Rect> found;
  const std::function<bool(size_t, const Rect*)> rest = [&](size_t from, const Rect* above) -> bool {
    for (size_t to = words.size(); to > from; --to) {
      std::vector<Rect> under;
      for (const Rect& b : boxes)
        if (!above || (std::abs(b.x - above->x) <= 4 && b.y >= above->Bottom() - 2 &&
                       b.y <= above->Bottom() + above->height))
          under.push_back(b);
      if (under.empty()) return false;
      const int best = BestReading(image, under, joined(from, to));
      if (best < 0) continue;
      found.push_back(under[size_t(best)]);
      if (to == words.size() || rest(to, &found.back())) return true;
      found.pop_back();
    }
    return false;
  };
  if (words.empty() || !rest(0, nullptr)) return {};
  return found;
}

int BestReading(const Image& image, const std::vector<Rect>& boxes, const std::string& text, double* score) {
  int best = -1;
  double bestScore = 0.45;  // below this, nothing reads as the text
  for (size_t i = 0; i < boxes.size(); ++i) {
    const double s = ReadsAs(image, boxes[i], text);
    if (s > bestScore) bestScore = s, best = int(i);
  }
  if (score) *score = best >= 0 ? bestScore : 0;
  return best;
}

}  // namespace road
