//===- platform/cg/PlatCG.cpp - Antialiased 2D drawing, y down -------------===//
#include "platform/cg/PlatCG.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QTextLayout>
#include <QThread>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

#include <pixman.h>

#include "platform/rgn/PlatRgn.h"
#include "platform/text/PlatShownText.h"

namespace plat::cg {

namespace {

// Answers false both without an application and under a plain QCoreApplication, since the cast of
// either gives null. Qt needs a QGuiApplication for its fonts, so the text functions ask here
// before they touch one.
bool HaveFontEngine() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Layouts of memory that is drawn into. The kind with alpha holds premultiplied colour here, which
// is what the painter blends in. An unknown kind gives Format_Invalid; ForBitmap and Image::Over
// have refused it by then, because ValidLayout finds 0 bytes per pixel.
QImage::Format BitmapFormat(int32_t kind) {
  switch (kind) {
  case kBitmapXRGB: return QImage::Format_RGB32;
  case kBitmapARGB: return QImage::Format_ARGB32_Premultiplied;
  case kBitmapRGB: return QImage::Format_RGB888;
  default: return QImage::Format_Invalid;
  }
}

// Layouts of pictures that are drawn from. They differ from BitmapFormat in one kind: a source
// with alpha is read as straight colour, not premultiplied, so the same bytes mean different
// colours as a source and as a target.
QImage::Format ImageFormat(int32_t kind) {
  return kind == kBitmapARGB ? QImage::Format_ARGB32 : BitmapFormat(kind);
}

// Whether width x height pixels of the kind fit rows bytesPerRow apart.
bool ValidLayout(int32_t kind, int32_t width, int32_t height, int32_t bytesPerRow) {
  // The row size is computed in 64 bits, because a large width times 4 overflows 32. A row of 100
  // ARGB pixels needs 400 bytes: bytesPerRow 400 passes and 399 is refused. A negative bytesPerRow
  // is refused too, as the left side is positive.
  const int32_t bpp = BytesPerPixel(kind);
  return bpp > 0 && width > 0 && height > 0 &&
         static_cast<int64_t>(width) * bpp <= static_cast<int64_t>(bytesPerRow);
}

QColor ColorF(float r, float g, float b, float a) {
  // Callers may pass components outside 0 to 1. Qt answers an invalid colour for an alpha outside
  // that range, so each component is clamped first.
  auto c = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  return QColor::fromRgbF(c(r), c(g), c(b), c(a));
}

QFont MakeFont(const Font& f) {
  QFont font(QString::fromStdString(f.family));
  // Qt ignores a pixel size of 0 or less and would keep its default size, so such a font is made
  // at 1 pixel.
  font.setPixelSize(f.size > 0 ? f.size : 1);
  // The style is a set of bits: 1 bold, 2 italic, 4 underline. Style 5 is bold and underlined.
  font.setBold((f.style & 0x01) != 0);
  font.setItalic((f.style & 0x02) != 0);
  font.setUnderline((f.style & 0x04) != 0);
  // Text is smoothed in grey levels, never per colour stripe, so glyph edges carry no colour
  // fringes into bitmaps and layers.
  font.setStyleStrategy(QFont::NoSubpixelAntialias);
  return font;
}

/// MakeFont of the fonts last asked for, kept on the application's
/// thread: measuring and drawing row after row in a few fonts resolves
/// each font once. Other threads make theirs each time (a font is not
/// shared across threads). Never destroyed: a font may not outlive the
/// application's font database.
QFont LastFont(const Font& f) {
  const QCoreApplication* app = QCoreApplication::instance();
  // The list below has no lock. This test keeps it to one thread, so it must stay ahead of any use
  // of the list.
  if (app == nullptr || QThread::currentThread() != app->thread())
    return MakeFont(f);
  struct Kept {
    Font key;
    QFont font;
  };
  constexpr size_t kKept = 8;
  // The most recently used first.
  static std::vector<Kept>* kept = new std::vector<Kept>;
  // A plain search is enough for eight entries. A hit further back is rotated to the front, which
  // keeps the order of use: with A, B, C kept, asking for C leaves C, A, B.
  for (size_t i = 0; i < kept->size(); ++i)
    if ((*kept)[i].key == f) {
      if (i > 0)
        std::rotate(kept->begin(), kept->begin() + static_cast<std::ptrdiff_t>(i),
                    kept->begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return kept->front().font;
    }
  // The last entry is the one unused for longest. Dropping it before the insertion keeps the list
  // at eight at most.
  if (kept->size() == kKept)
    kept->pop_back();
  kept->insert(kept->begin(), Kept{f, MakeFont(f)});
  return kept->front().font;
}

// The length is passed along, so a zero byte inside the string does not end the text early.
QString FromUTF8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

// The 0 for an unknown kind is the refusal that ValidLayout relies on.
int32_t BytesPerPixel(int32_t kind) {
  switch (kind) {
  case kBitmapXRGB:
  case kBitmapARGB: return 4;
  case kBitmapRGB: return 3;
  default: return 0;
  }
}

// Images ------------------------------------------------------------------------

struct Image::Impl {
  // Either a view of the caller's memory (Over) or a copy with its own bytes (Make).
  QImage image;
  // Whether drawing at another size blends neighbouring pixels; when false, the nearest pixel is
  // taken. DrawScaledImage leaves pictures with false to Qt.
  bool interpolate = true;
};

Image::Image(std::unique_ptr<Impl> impl) : fImpl(std::move(impl)) {}
Image::~Image() = default;

// Borrows the memory: data must stay in place for as long as the image is used. Null data, an
// unknown kind, an empty size or rows too short for the width answer null.
std::unique_ptr<Image> Image::Over(int32_t kind, int32_t width, int32_t height,
                                   int32_t bytesPerRow, const uint8_t* data, bool interpolate) {
  if (data == nullptr || !ValidLayout(kind, width, height, bytesPerRow))
    return nullptr;
  auto impl = std::make_unique<Impl>();
  // A read-only image over the memory: never written, never detached.
  impl->image = QImage(data, width, height, bytesPerRow, ImageFormat(kind));
  if (impl->image.isNull())
    return nullptr;
  impl->interpolate = interpolate;
  return std::unique_ptr<Image>(new Image(std::move(impl)));
}

// Goes through Over for the checks, then replaces the view with a deep copy, so the caller may
// release data once this returns. A failed copy gives a null QImage, which is answered as null
// too.
std::unique_ptr<Image> Image::Make(int32_t kind, int32_t width, int32_t height,
                                   int32_t bytesPerRow, const uint8_t* data, bool interpolate) {
  std::unique_ptr<Image> image = Over(kind, width, height, bytesPerRow, data, interpolate);
  if (image == nullptr)
    return nullptr;
  image->fImpl->image = image->fImpl->image.copy();
  return image->fImpl->image.isNull() ? nullptr : std::move(image);
}

int32_t Image::Width() const { return fImpl->image.width(); }
int32_t Image::Height() const { return fImpl->image.height(); }
uint32_t Image::PixelAt(int32_t x, int32_t y) const {
  // Positions outside the image answer 0, which cannot be told from a fully transparent black
  // pixel.
  return fImpl->image.valid(x, y) ? fImpl->image.pixel(x, y) : 0;
}

struct Layer::Impl {
  QImage image;
};

Layer::Layer(std::unique_ptr<Impl> impl) : fImpl(std::move(impl)) {}
Layer::~Layer() = default;

std::unique_ptr<Layer> Layer::Make(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0)
    return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  if (impl->image.isNull())
    return nullptr;
  // A new QImage holds whatever was in its memory, so the layer has to be cleared before anything
  // is blended onto it.
  impl->image.fill(Qt::transparent);
  return std::unique_ptr<Layer>(new Layer(std::move(impl)));
}

int32_t Layer::Width() const { return fImpl->image.width(); }
int32_t Layer::Height() const { return fImpl->image.height(); }
uint32_t Layer::PixelAt(int32_t x, int32_t y) const {
  return fImpl->image.valid(x, y) ? fImpl->image.pixel(x, y) : 0;
}

// Stretches the picture over the whole layer and blends it onto what is there. Afterwards it looks
// whether the layer has become opaque, and if so relabels its pixels for faster drawing by
// DrawLayerInRect.
void Layer::DrawImage(const Image& image, float alpha) {
  QImage& target = fImpl->image;
  {
    // The inner block ends the painter before the pixels are read and the format is changed below.
    QPainter painter(&target);
    painter.setOpacity(std::clamp(alpha, 0.0f, 1.0f));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, image.impl().interpolate);
    painter.drawImage(QRectF(0, 0, target.width(), target.height()), image.impl().image);
  }
  // A layer already relabelled by an earlier call needs no second look: blending onto opaque
  // pixels leaves them opaque.
  if (target.format() != QImage::Format_ARGB32_Premultiplied)
    return;
  // Opaque everywhere, the same words are opaque pixels: they composite to
  // the same result at any alpha, and copy instead of blending when drawn
  // at full alpha.
  for (int y = 0; y < target.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(target.constScanLine(y));
    // ANDing a row keeps the alpha byte at FF only if every pixel in it has FF. For example,
    // 0xFF102030 and 0x80FFFFFF give 0x80102030, so the row is not opaque and the layer keeps its
    // format. One such row ends the search.
    uint32_t all = 0xFF000000u;
    for (int x = 0; x < target.width(); ++x)
      all &= row[x];
    if ((all & 0xFF000000u) != 0xFF000000u)
      return;
  }
  // Changes the label alone and converts no pixel. That is right here because premultiplied colour
  // at alpha FF is the same word as plain colour.
  target.reinterpretAsFormat(QImage::Format_RGB32);
}

// Contexts ------------------------------------------------------------------------

struct Context::Impl {
  // What the painter does not keep itself. Transform, clip, opacity and hints live in the
  // painter's own saved states, so SaveGState and RestoreGState have to move both stacks together.
  struct State {
    QColor fill{Qt::black};
    QColor stroke{Qt::black};
    float lineWidth = 1;
    bool shadow = false;
    QPointF shadowOffset;
    bool pathClip = false; // clipped by a path, which is antialiased
  };

  QImage image;              // the target, or the port's stand-in image
  CGrafPtr compositeTo = nullptr; // the port the image is blended into at the end
  int32_t compositeLeft = 0;
  int32_t compositeTop = 0;
  QPainter painter;          // after image: ends before the image goes
  State state;
  std::vector<State> saved;
  QPainterPath path;         // in device coordinates, as points were added

  void Begin() {
    // The painter keeps a pointer to image, so the image must be set before this call and not be
    // replaced while the painter is active.
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  }
  // Points are stored where the transform puts them at the time they are added, so later changes
  // to the transform do not move them. After a translation by 10, x = 5 is stored as 15; after
  // another 10, UserPath gives -5, which the painter, now at 20, draws at 15 again.
  QPointF Device(float x, float y) const { return painter.worldTransform().map(QPointF(x, y)); }
  // The current path in user space.
  QPainterPath UserPath() const { return painter.worldTransform().inverted().map(path); }
};

Context::Context(std::unique_ptr<Impl> impl) : fImpl(std::move(impl)) {}

// The painter must end before the image's bits are read. A port of another depth than 32 receives
// its drawing here, all at once, so nothing shows in it while the context lives. PaintImage gets
// the row length in 32-bit pixels, hence the division by 4.
Context::~Context() {
  Impl& d = *fImpl;
  d.painter.end();
  if (d.compositeTo != nullptr)
    PaintImage(d.compositeTo, d.compositeLeft, d.compositeTop, d.image.width(), d.image.height(),
               reinterpret_cast<const uint32_t*>(d.image.constBits()),
               static_cast<int32_t>(d.image.bytesPerLine() / 4));
}

// Answers null for a port without pixels or with empty bounds. The context draws in the port's own
// coordinates, within the port's clip as it is at this moment; later changes to that clip do not
// reach it.
std::unique_ptr<Context> Context::ForPort(CGrafPtr port, const Rect* clip) {
  if (port == nullptr || GetPortBase(port) == nullptr)
    return nullptr;
  Rect bounds;
  GetPortBounds(port, &bounds);
  const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  if (width <= 0 || height <= 0)
    return nullptr;
  auto impl = std::make_unique<Impl>();
  if (GetPortDepth(port) == 32) {
    impl->image = QImage(GetPortBase(port), width, height, GetPortRowBytes(port),
                         QImage::Format_RGB32);
  } else {
    impl->image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (impl->image.isNull())
      return nullptr;
    impl->image.fill(Qt::transparent);
    impl->compositeTo = port;
    impl->compositeLeft = bounds.left;
    impl->compositeTop = bounds.top;
  }
  impl->Begin();
  // Makes the port's top left corner pixel (0, 0) of the image: with bounds starting at (-20,
  // -10), the point (-20, -10) lands there. It has to precede the clips, which are given in port
  // coordinates.
  impl->painter.translate(-bounds.left, -bounds.top);
  RgnHandle rgn = NewRgn();
  if (rgn != nullptr) {
    GetClip(port, rgn);
    // The region's rectangles come as edges, with right and bottom exclusive, while QRect takes a
    // width and a height.
    QRegion region;
    ForEachRect(*rgn, [&](int32_t l, int32_t t, int32_t r, int32_t b) {
      region += QRect(l, t, r - l, b - t);
    });
    DisposeRgn(rgn);
    impl->painter.setClipRegion(region);
  }
  // Narrows the port's clip; setting the rectangle without intersecting would replace it and let
  // drawing escape the port's region.
  if (clip != nullptr)
    impl->painter.setClipRect(QRect(clip->left, clip->top, clip->right - clip->left,
                                    clip->bottom - clip->top),
                              Qt::IntersectClip);
  return std::unique_ptr<Context>(new Context(std::move(impl)));
}

// Draws straight into the caller's memory, which must outlive the context. Coordinates start at
// the bitmap's top left corner and no clip is set.
std::unique_ptr<Context> Context::ForBitmap(uint8_t* data, int32_t width, int32_t height,
                                            int32_t bytesPerRow, int32_t kind) {
  if (data == nullptr || !ValidLayout(kind, width, height, bytesPerRow))
    return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->image = QImage(data, width, height, bytesPerRow, BitmapFormat(kind));
  if (impl->image.isNull())
    return nullptr;
  impl->Begin();
  return std::unique_ptr<Context>(new Context(std::move(impl)));
}

// The current path is not part of the saved state: it carries over both a save and a restore.
void Context::SaveGState() {
  fImpl->saved.push_back(fImpl->state);
  fImpl->painter.save();
}

void Context::RestoreGState() {
  // A restore without a matching save does nothing, to the painter as well, so the two stacks stay
  // at the same depth.
  if (fImpl->saved.empty())
    return;
  fImpl->state = fImpl->saved.back();
  fImpl->saved.pop_back();
  fImpl->painter.restore();
}

int32_t Context::StateDepth() const { return static_cast<int32_t>(fImpl->saved.size()); }

void Context::SetRGBFillColor(float r, float g, float b, float a) { fImpl->state.fill = ColorF(r, g, b, a); }
void Context::SetRGBStrokeColor(float r, float g, float b, float a) { fImpl->state.stroke = ColorF(r, g, b, a); }
void Context::SetLineWidth(float width) { fImpl->state.lineWidth = width; }
// Applies to everything drawn, on top of the alpha in the colours. Below 1 it also makes
// DirectPixels refuse.
void Context::SetAlpha(float alpha) { fImpl->painter.setOpacity(std::clamp(alpha, 0.0f, 1.0f)); }
void Context::SetShouldAntialias(bool on) { fImpl->painter.setRenderHint(QPainter::Antialiasing, on); }
void Context::TranslateCTM(float dx, float dy) { fImpl->painter.translate(dx, dy); }
void Context::ScaleCTM(float sx, float sy) { fImpl->painter.scale(sx, sy); }
// Qt takes degrees. With y down, a positive angle turns clockwise on screen.
void Context::RotateCTM(float radians) { fImpl->painter.rotate(radians * 180.0 / std::numbers::pi); }

void Context::ClipToRect(const CGRect& r) {
  fImpl->painter.setClipRect(QRectF(r.x, r.y, r.width, r.height), Qt::IntersectClip);
}

void Context::Clip() {
  // The path is used up by clipping. The pathClip flag has no setter back to false; it goes when
  // RestoreGState brings back an earlier state. Until then DrawScaledImage draws through Qt,
  // because a region of whole pixels cannot express the partly covered pixels along the path's
  // edge.
  fImpl->painter.setClipPath(fImpl->UserPath(), Qt::IntersectClip);
  fImpl->path = QPainterPath();
  fImpl->state.pathClip = true;
}

// Affects DrawTextBox alone and lasts until an earlier state is restored. The blur is not used:
// the shadow has hard edges.
void Context::SetShadow(float dx, float dy, float /*blur*/) {
  fImpl->state.shadow = true;
  fImpl->state.shadowOffset = QPointF(dx, dy);
}

void Context::BeginPath() { fImpl->path = QPainterPath(); }
void Context::MoveToPoint(float x, float y) { fImpl->path.moveTo(fImpl->Device(x, y)); }
void Context::AddLineToPoint(float x, float y) { fImpl->path.lineTo(fImpl->Device(x, y)); }
void Context::ClosePath() { fImpl->path.closeSubpath(); }

void Context::AddCurveToPoint(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  Impl& d = *fImpl;
  // With no current point the curve starts at its first control point; Qt would otherwise start it
  // at (0, 0) of the device.
  if (d.path.elementCount() == 0)
    d.path.moveTo(d.Device(c1x, c1y));
  d.path.cubicTo(d.Device(c1x, c1y), d.Device(c2x, c2y), d.Device(x, y));
}

// Gives the path back in the user space of the current transform. One curve takes three elements:
// kind 2 with the first control point, then two of kind 3 with the second control point and the
// end. A move and a curve thus read 0, 2, 3, 3. Closing has no kind of its own.
std::vector<Context::PathElement> Context::PathElements() const {
  const QPainterPath user = fImpl->UserPath();
  std::vector<PathElement> out;
  out.reserve(static_cast<size_t>(user.elementCount()));
  for (int i = 0; i < user.elementCount(); ++i) {
    const QPainterPath::Element e = user.elementAt(i);
    const int32_t kind = e.type == QPainterPath::MoveToElement    ? 0
                         : e.type == QPainterPath::LineToElement  ? 1
                         : e.type == QPainterPath::CurveToElement ? 2
                                                                  : 3;
    out.push_back({kind, static_cast<float>(e.x), static_cast<float>(e.y)});
  }
  return out;
}
bool Context::IsPathEmpty() const { return fImpl->path.elementCount() == 0; }

// The four corners are mapped, so a rotated transform gives a rotated rectangle. It is added as a
// separate subpath, with no line from the current point.
void Context::AddRect(const CGRect& r) {
  QPainterPath rect;
  rect.addRect(QRectF(r.x, r.y, r.width, r.height));
  fImpl->path.addPath(fImpl->painter.worldTransform().map(rect));
}

// Rounds the corner at (x1, y1) between the current point and the direction of (x2, y2): a line to
// the first tangent point, then an arc to the second. On an empty path it just moves to the
// corner.
void Context::AddArcToPoint(float x1, float y1, float x2, float y2, float radius) {
  Impl& d = *fImpl;
  const QTransform& m = d.painter.worldTransform();
  if (d.path.elementCount() == 0) {
    d.path.moveTo(m.map(QPointF(x1, y1)));
    return;
  }
  // The path is kept in device coordinates, but radius is a user-space length, so the geometry is
  // worked out in user space and mapped back at the end.
  const QPointF p0 = m.inverted().map(d.path.currentPosition());
  const QPointF p1(x1, y1), p2(x2, y2);
  QPointF v1 = p0 - p1, v2 = p2 - p1;
  const double l1 = std::hypot(v1.x(), v1.y()), l2 = std::hypot(v2.x(), v2.y());
  // Without a radius, or with two of the points equal, there is no corner to round. Returning here
  // also avoids dividing by a zero length below.
  if (radius <= 0 || l1 == 0 || l2 == 0) {
    d.path.lineTo(m.map(p1));
    return;
  }
  v1 /= l1;
  v2 /= l2;
  const double cosTheta = std::clamp(v1.x() * v2.x() + v1.y() * v2.y(), -1.0, 1.0);
  const double theta = std::acos(cosTheta);
  // When the three points lie on one line, the tangent of the half angle or the length of the
  // bisector comes to about 0, and both are divided by below. A line to the corner is drawn
  // instead.
  if (theta < 1e-9 || std::numbers::pi - theta < 1e-9) {
    d.path.lineTo(m.map(p1));
    return;
  }
  // From (0, 0) with corner (100, 0), next point (100, 100) and radius 10, theta is 90 degrees and
  // along is 10. The tangent points are (90, 0) and (100, 10), and the centre lies 14.14 along the
  // bisector, at (90, 10).
  const double along = radius / std::tan(theta / 2);
  const QPointF t1 = p1 + v1 * along, t2 = p1 + v2 * along;
  QPointF bisector = v1 + v2;
  bisector /= std::hypot(bisector.x(), bisector.y());
  const QPointF centre = p1 + bisector * (radius / std::sin(theta / 2));
  // Qt's angles count counter-clockwise on screen, y down.
  auto angle = [&](QPointF p) {
    return -std::atan2(p.y() - centre.y(), p.x() - centre.x()) * 180.0 / std::numbers::pi;
  };
  const double a1 = angle(t1);
  // The arc of a rounded corner is always the short way round, so the difference is brought within
  // -180 to 180: from -170 to 170 is 340, which becomes -20. In the example above the angles are
  // 90 and 0, a sweep of -90, which is clockwise on screen.
  double sweep = angle(t2) - a1;
  while (sweep > 180)
    sweep -= 360;
  while (sweep < -180)
    sweep += 360;
  QPainterPath segment(p0);
  segment.lineTo(t1);
  segment.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2.0 * radius, 2.0 * radius), a1,
                sweep);
  d.path.connectPath(m.map(segment));
}

// Angles are in radians. Under an unflipped transform, clockwise set runs counter-clockwise on
// screen, as the flag is meant for a y axis that points up.
void Context::AddArc(float x, float y, float radius, float start, float end, bool clockwise) {
  Impl& d = *fImpl;
  // Increasing angles turn clockwise on screen when y grows downwards.
  double sweep = (end - start) * 180.0 / std::numbers::pi;
  // A sweep against the asked direction goes the other way round by whole turns: from 0 to 90
  // degrees with clockwise set, 90 becomes -270. The branch below mirrors this.
  if (clockwise && sweep > 0)
    sweep -= 360 * std::ceil(sweep / 360);
  if (!clockwise && sweep < 0)
    sweep += 360 * std::ceil(-sweep / 360);
  const QRectF box(x - radius, y - radius, 2.0 * radius, 2.0 * radius);
  QPainterPath segment;
  // Qt counts angles the other way, so both start and sweep change sign. Moving to the arc's start
  // first avoids a line from the origin.
  segment.arcMoveTo(box, -start * 180.0 / std::numbers::pi);
  segment.arcTo(box, -start * 180.0 / std::numbers::pi, -sweep);
  const QPainterPath mapped = d.painter.worldTransform().map(segment);
  // An empty path becomes the arc; otherwise a line joins the current point to the arc's start.
  if (d.path.elementCount() == 0)
    d.path = mapped;
  else
    d.path.connectPath(mapped);
}

void Context::FillPath() {
  Impl& d = *fImpl;
  // Subpaths that overlap in the same direction stay filled, where Qt's default rule would leave
  // holes. The rule is set before UserPath is called, because the mapped copy takes it over.
  d.path.setFillRule(Qt::WindingFill);
  d.painter.fillPath(d.UserPath(), d.state.fill);
  d.path = QPainterPath();
}

void Context::StrokePath() {
  Impl& d = *fImpl;
  QPen pen(d.state.stroke, d.state.lineWidth);
  // Qt's default pen has square caps, which would lengthen each open line by half its width at
  // both ends, and bevelled corners. The pen's width is in user space, so it scales with the
  // transform.
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  d.painter.strokePath(d.UserPath(), pen);
  d.path = QPainterPath();
}

void Context::FillStrokePath() {
  Impl& d = *fImpl;
  QPainterPath user = d.UserPath();
  user.setFillRule(Qt::WindingFill);
  // The fill comes first, so that the inner half of the line lies over it.
  d.painter.fillPath(user, d.state.fill);
  user.setFillRule(d.path.fillRule());
  QPen pen(d.state.stroke, d.state.lineWidth);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  d.painter.strokePath(user, pen);
  d.path = QPainterPath();
}

void Context::FillRect(const CGRect& r) {
  fImpl->painter.fillRect(QRectF(r.x, r.y, r.width, r.height), fImpl->state.fill);
}

// The line is centred on the edge: a width of 2 covers 1 inside r and 1 outside. The current path
// is left alone, as in FillRect.
void Context::StrokeRect(const CGRect& r) {
  QPainterPath rect;
  rect.addRect(QRectF(r.x, r.y, r.width, r.height));
  QPen pen(fImpl->state.stroke, fImpl->state.lineWidth);
  pen.setJoinStyle(Qt::MiterJoin);
  fImpl->painter.strokePath(rect, pen);
}

void Context::ClearRect(const CGRect& r) {
  QPainter& p = fImpl->painter;
  p.save();
  // Blending a transparent colour would change nothing; this mode writes it over the pixels
  // instead. The restore brings the blending mode back.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(QRectF(r.x, r.y, r.width, r.height), Qt::transparent);
  p.restore();
}

void Context::DrawAxialShading(CGPoint start, CGPoint end, ShadingFunction fn, void* info) {
  const double dx = end.x - start.x, dy = end.y - start.y;
  const double length = std::hypot(dx, dy);
  // A zero length has no direction, and the strip below divides by it.
  if (fn == nullptr || length == 0)
    return;
  QLinearGradient gradient(QPointF(start.x, start.y), QPointF(end.x, end.y));
  // The function is asked at 65 points, 0 to 64, and Qt blends linearly between them, so detail
  // finer than 1/64 of the length is lost.
  constexpr int kSamples = 64;
  for (int i = 0; i <= kSamples; ++i) {
    const float t = static_cast<float>(i) / kSamples;
    float c[4] = {0, 0, 0, 0};
    fn(info, t, c);
    gradient.setColorAt(t, ColorF(c[0], c[1], c[2], c[3]));
  }
  // Only the band between the two ends: a strip across the whole clip.
  const double big = 1e5;
  // A vector at right angles to the axis, 100000 units long. From (0, 0) to (0, 50) it is
  // (-100000, 0), so the strip spans x from -100000 to 100000 and y from 0 to 50. Without the
  // strip the gradient would continue its end colours beyond both ends.
  const QPointF n(-dy / length * big, dx / length * big);
  const QPointF a(start.x, start.y), b(end.x, end.y);
  QPolygonF strip;
  strip << a + n << b + n << b - n << a - n;
  QPainterPath band;
  band.addPolygon(strip);
  fImpl->painter.fillPath(band, QBrush(gradient));
}

void Context::DrawImage(const CGRect& r, const Image& image) {
  QPainter& p = fImpl->painter;
  p.save();
  // Each picture brings its own choice of resampling; the save and restore keep it from changing
  // the context's hint.
  p.setRenderHint(QPainter::SmoothPixmapTransform, image.impl().interpolate);
  p.drawImage(QRectF(r.x, r.y, r.width, r.height), image.impl().image);
  p.restore();
}

namespace {

/// Ends the wide (256- and 512-bit) vector state that code run before may
/// have left behind: Qt's drawing (its solid fills among them) returns with
/// the upper halves of the vector registers in use, and every SSE
/// instruction after that, pixman's resampling among them, then runs about
/// three times slower on processors that track those halves. Out of line,
/// so that no caller holds a wide register across it.
__attribute__((noinline)) void EndWideVectorState() {
#if defined(__x86_64__) || defined(__i386__)
  // The instruction does not exist on processors without AVX and would stop the program there. The
  // processor is asked once.
  static const bool wide = __builtin_cpu_supports("avx");
  if (wide)
    asm volatile("vzeroupper" ::: "memory");
#endif
}

/// pixman's layout of the same words; 0 for formats it does not share.
pixman_format_code_t PixmanFormat(QImage::Format format) {
  // Straight alpha and 24-bit pixels end in the 0, so a picture made from an ARGB bitmap, or a
  // 24-bit target, is resampled by Qt.
  switch (format) {
  case QImage::Format_RGB32: return PIXMAN_x8r8g8b8;
  case QImage::Format_ARGB32_Premultiplied: return PIXMAN_a8r8g8b8;
  default: return pixman_format_code_t(0);
  }
}

/// Draws the picture into r resampled bilinearly by pixman, the picture's
/// edge pixels repeated outward as Qt's resampling does; false, drawing
/// nothing, where the target, the picture, the state or r are not what it
/// draws (r must land on whole pixels, moved only, and differ from the
/// picture's size).
bool ResampleThroughPixman(Context::Impl& d, const CGRect& r, const Image::Impl& picture) {
  const QImage& source = picture.image;
  const pixman_format_code_t from = PixmanFormat(source.format()), to = PixmanFormat(d.image.format());
  if (!picture.interpolate || from == 0 || to == 0 || !d.painter.isActive() || d.state.pathClip ||
      d.painter.compositionMode() != QPainter::CompositionMode_SourceOver)
    return false;
  const QTransform t = d.painter.deviceTransform();
  // A type above TxTranslate means scaling, rotation or more, which the placement by whole edges
  // below cannot express.
  if (t.type() > QTransform::TxTranslate)
    return false;
  const double edges[] = {r.x + t.dx(), r.y + t.dy(), double(r.x) + r.width + t.dx(),
                          double(r.y) + r.height + t.dy()};
  // Written as a negated comparison so that NaN is refused too. The bound of 2^28 keeps the edges,
  // and the difference of two of them, within int32_t. An edge at 10.5 is refused, since it would
  // need partly covered pixels.
  for (const double e : edges)
    if (!(std::abs(e) < 1 << 28) || e != std::round(e))
      return false;
  const auto left = int32_t(edges[0]), top = int32_t(edges[1]);
  const int32_t width = int32_t(edges[2]) - left, height = int32_t(edges[3]) - top;
  // Unscaled pictures are copied as they are.
  if (width <= 0 || height <= 0 || (width == source.width() && height == source.height()))
    return false;
  pixman_region32_t clip;
  pixman_region32_init_rect(&clip, 0, 0, uint32_t(d.image.width()), uint32_t(d.image.height()));
  // The painter gives its clip in user coordinates, so it is moved by t to match the image.
  // Pixman's boxes exclude their right and bottom edges, while QRect::right() is the last pixel
  // inside: left 5 and width 10 must give 15, not 14.
  if (d.painter.hasClipping()) {
    std::vector<pixman_box32_t> boxes;
    for (const QRect& c : t.map(d.painter.clipRegion()))
      boxes.push_back({c.left(), c.top(), c.left() + c.width(), c.top() + c.height()});
    pixman_region32_t region;
    pixman_region32_init_rects(&region, boxes.data(), int(boxes.size()));
    pixman_region32_intersect(&clip, &clip, &region);
    pixman_region32_fini(&region);
  }
  // Read only: constBits never detaches either image.
  pixman_image_t* src = pixman_image_create_bits_no_clear(
      from, source.width(), source.height(), reinterpret_cast<uint32_t*>(const_cast<uchar*>(source.constBits())),
      int(source.bytesPerLine()));
  pixman_image_t* dst = pixman_image_create_bits_no_clear(
      to, d.image.width(), d.image.height(), reinterpret_cast<uint32_t*>(const_cast<uchar*>(d.image.constBits())),
      int(d.image.bytesPerLine()));
  const double opacity = d.painter.opacity();
  // Opacity becomes the alpha of a uniform mask, as a 16-bit fraction: 0.5 gives 32768. At full
  // opacity no mask is made.
  const pixman_color_t alpha{0, 0, 0, uint16_t(std::lround(opacity * 0xFFFF))};
  pixman_image_t* mask = opacity < 1 ? pixman_image_create_solid_fill(&alpha) : nullptr;
  const bool ready = src != nullptr && dst != nullptr && (opacity >= 1 || mask != nullptr);
  if (ready) {
    pixman_transform_t scale;
    // The transform leads from target pixels back to source pixels, so the factor is source over
    // target: a picture 200 wide drawn 50 wide has a factor of 4.
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(source.width()) / width),
                                pixman_double_to_fixed(double(source.height()) / height));
    pixman_image_set_transform(src, &scale);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    pixman_image_set_clip_region32(dst, &clip);
    EndWideVectorState();
    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, left, top, width, height);
  }
  for (pixman_image_t* image : {src, dst, mask})
    if (image != nullptr)
      pixman_image_unref(image);
  pixman_region32_fini(&clip);
  // False here means that an image could not be made and nothing was composited, so the caller can
  // still draw the whole picture.
  return ready;
}

} // namespace

// The fallback runs only when nothing was drawn, so a translucent picture is never blended twice.
void Context::DrawScaledImage(const CGRect& r, const Image& image) {
  if (!ResampleThroughPixman(*fImpl, r, image.impl()))
    DrawImage(r, image);
}

bool Context::DirectPixels(const CGRect& r, uint8_t*& pixels, std::size_t& rowBytes) {
  Impl& d = *fImpl;
  const QImage::Format format = d.image.format();
  if (d.compositeTo != nullptr || !d.painter.isActive() || d.painter.opacity() < 1.0 ||
      (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
       format != QImage::Format_ARGB32_Premultiplied))
    return false;
  const QPainter::CompositionMode mode = d.painter.compositionMode();
  if (mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source)
    return false;
  const QTransform t = d.painter.deviceTransform();
  if (t.type() > QTransform::TxTranslate)
    return false;
  const double x = r.x + t.dx(), y = r.y + t.dy();
  // Edges between pixels would need blending, which a plain store cannot do.
  if (x != std::floor(x) || y != std::floor(y) || r.width != std::floor(r.width) ||
      r.height != std::floor(r.height) || r.width <= 0 || r.height <= 0)
    return false;
  // Nothing clips what is written through the pointer, so r must lie wholly inside the image: x =
  // 5 with width 100 is refused on an image 100 wide.
  if (x < 0 || y < 0 || x + r.width > d.image.width() || y + r.height > d.image.height())
    return false;
  const QRect device(static_cast<int>(x), static_cast<int>(y), static_cast<int>(r.width),
                     static_cast<int>(r.height));
  // What is left of r after taking away the clip must be empty, that is, the clip region has to
  // cover all of r.
  if (d.painter.hasClipping() && !(QRegion(device) - t.map(d.painter.clipRegion())).isEmpty())
    return false;
  // The target's own memory: constBits never makes a copy of it.
  rowBytes = static_cast<std::size_t>(d.image.bytesPerLine());
  // For x = 3, y = 2 and 400 bytes per row, the pointer is 2 × 400 + 3 × 4 = 812 bytes into the
  // image.
  pixels = const_cast<uint8_t*>(d.image.constBits()) + static_cast<std::size_t>(device.y()) * rowBytes +
           static_cast<std::size_t>(device.x()) * 4;
  return true;
}

void Context::DrawLayerInRect(const CGRect& r, const Layer& layer) {
  // Resampling follows the context's own hint, which Begin sets to smooth; a layer has no choice
  // of its own as an Image has.
  fImpl->painter.drawImage(QRectF(r.x, r.y, r.width, r.height), layer.impl().image);
}

namespace {

int64_t gTextAdvancesMeasured = 0;

/// The advance of a line of text in a font. On the application's thread
/// the advances measured are remembered (a few thousand, then forgotten
/// at once): a line's advance depends on its text and font alone, and
/// cells and rows draw the same texts on every paint.
double TextAdvance(const Font& font, const QFontMetricsF& metrics, const std::string& utf8,
                   const QString& text) {
  const QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) {
    ++gTextAdvancesMeasured;
    return metrics.horizontalAdvance(text);
  }
  constexpr size_t kKnownAdvances = 8192;
  static auto* known = new std::unordered_map<std::string, double>;
  // Zero bytes part the family, the numbers and the text, so that neighbouring fields cannot run
  // together: family Sans, size 12, style 1 and text Name give Sans, 0, 12/1, 0, Name.
  std::string key = font.family;
  key += '\0';
  key += std::to_string(font.size);
  key += '/';
  key += std::to_string(font.style);
  key += '\0';
  key += utf8;
  if (const auto found = known->find(key); found != known->end())
    return found->second;
  ++gTextAdvancesMeasured;
  const double advance = metrics.horizontalAdvance(text);
  if (known->size() >= kKnownAdvances)
    known->clear();
  known->emplace(std::move(key), advance);
  return advance;
}

} // namespace

// Counts actual measurements, not advances found in the table, so the difference between two
// readings shows how many texts had to be measured.
int64_t TextAdvancesMeasured() { return gTextAdvancesMeasured; }

// Draws one line in the fill colour, placed in r by the two alignments and cut off at its edges.
// An empty text or box, or no font engine, draws nothing and notes nothing.
void Context::DrawTextBox(const std::string& utf8, const CGRect& r, const Font& font,
                          int32_t hAlign, int32_t vAlign, int32_t truncation) {
  if (utf8.empty() || r.width <= 0 || r.height <= 0 || !HaveFontEngine())
    return;
  text::NoteShownText(utf8);
  Impl& d = *fImpl;
  const QFont qfont = LastFont(font);
  const QFontMetricsF metrics(qfont);
  QString text = FromUTF8(utf8);
  double width = TextAdvance(font, metrics, utf8, text);
  if (truncation != kTruncateNone && width > r.width) {
    text = metrics.elidedText(text, truncation == kTruncateMiddle ? Qt::ElideMiddle : Qt::ElideRight,
                              r.width);
    // The shortened text is measured again because the alignment below needs the width that is
    // drawn. For a box of 100, a text of 160 cut to 95 starts 2.5 in when centred; the old width
    // would put it at -30.
    const std::string shown = text.toStdString();
    text::NoteElidedText(utf8, shown);
    width = TextAdvance(font, metrics, shown, text);
  }
  const double height = metrics.height();
  double x = r.x, y = r.y;
  if (hAlign == kAlignCenter)
    x += (r.width - width) / 2;
  else if (hAlign == kAlignEnd)
    x += r.width - width;
  if (vAlign == kAlignCenter)
    y += (r.height - height) / 2;
  else if (vAlign == kAlignEnd)
    y += r.height - height;
  // Qt places text by its baseline, not its top. In a box 20 high at y = 0, a centred line of
  // height 14 and ascent 11 has its top at 3 and its baseline at 14.
  const QPointF baseline(x, y + metrics.ascent());
  QPainter& p = d.painter;
  p.save();
  p.setClipRect(QRectF(r.x, r.y, r.width, r.height), Qt::IntersectClip);
  p.setFont(qfont);
  // Drawn before the text so that the text lies over it. Its alpha is a third of the fill's: 0.9
  // gives 0.3, so faint text has a faint shadow.
  if (d.state.shadow) {
    QColor shadow(Qt::black);
    shadow.setAlphaF(d.state.fill.alphaF() / 3);
    p.setPen(shadow);
    p.drawText(baseline + d.state.shadowOffset, text);
  }
  p.setPen(d.state.fill);
  p.drawText(baseline, text);
  p.restore();
}

// A negative wrapWidth measures without wrapping. Both outputs are zeroed first, so they hold 0
// when the answer is false.
bool TextDimensions(const Font& font, const std::string& utf8, int32_t wrapWidth, int32_t* width,
                    int32_t* height) {
  *width = *height = 0;
  if (!HaveFontEngine())
    return false;
  QTextLayout layout(FromUTF8(utf8), LastFont(font));
  QTextOption option;
  // A word wider than the line breaks inside, as the system's text boxes do.
  option.setWrapMode(wrapWidth >= 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                    : QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal y = 0;
  for (;;) {
    QTextLine line = layout.createLine();
    // The layout hands out lines until the text is used up, then answers an invalid one.
    if (!line.isValid())
      break;
    if (wrapWidth >= 0)
      line.setLineWidth(wrapWidth);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
  // The width is that of the widest line as filled, which can be less than wrapWidth, and the
  // height is the bottom of the last line. Both are rounded up so that the text fits in whole
  // pixels: 41.2 becomes 42.
  qreal w = 0, h = 0;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    w = std::max(w, line.naturalTextWidth());
    h = line.y() + line.height();
  }
  *width = static_cast<int32_t>(std::ceil(w));
  *height = static_cast<int32_t>(std::ceil(h));
  return true;
}

// Qt silently substitutes another font for an unknown family, so making the font would not tell;
// the names of the installed families are compared instead, ignoring case.
bool HasFontFamily(const std::string& family) {
  if (!HaveFontEngine() || family.empty())
    return false;
  const QString wanted = FromUTF8(family);
  for (const QString& known : QFontDatabase::families())
    if (known.compare(wanted, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// The values stay fractional, unlike those of TextDimensions. The font is made anew for each call
// and does not enter LastFont's list. Without a font engine all three are 0.
bool FontMetrics(const Font& font, float* ascent, float* descent, float* leading) {
  *ascent = *descent = *leading = 0;
  if (!HaveFontEngine())
    return false;
  const QFontMetricsF metrics(MakeFont(font));
  *ascent = static_cast<float>(metrics.ascent());
  *descent = static_cast<float>(metrics.descent());
  *leading = static_cast<float>(metrics.leading());
  return true;
}

} // namespace plat::cg
