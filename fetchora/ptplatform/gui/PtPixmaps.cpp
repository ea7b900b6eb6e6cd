//===- fetchora/ptplatform/gui/PtPixmaps.cpp ------------------------------===//
//
// The image atlas, image slots, cursors and alpha blending of interface
// bitmaps.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/PtPixmaps.h"

#include "fetchora/ptplatform/gui/AppUtils.h"

#include <QBitmap>
#include <QColor>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

// Supplies interface bitmaps by index, taking each from a combined atlas when it is listed there
// and from its own file otherwise. Loaded images sit in static slots shared by all objects and
// guarded by one mutex, while the atlas map and the cursors belong to the object. Creating or
// destroying an object empties the shared slots. The alpha functions flatten an image onto a
// background colour, then optionally add an overlay and centre the result in a fixed size.
QImage* PtPixmaps::smpImages[PtPixmaps::kImageCount];
std::mutex PtPixmaps::smImagesLock;

namespace {

struct CursorFiles {
  const char* image;
  const char* mask;
  int hotX;
  int hotY;
};

// The position in this table is the index getCursor takes, so rows must keep their order. The two
// numbers are the hot spot given to QCursor.
const CursorFiles bitmapCursorFiles[PtPixmaps::kCursorCount] = {
    {"Cursor_Select.bmp", "Cursor_SelectMask.bmp", 15, 8},
    {"handopen.bmp", "handopenMask.bmp", 16, 15},
    {"handclosed.bmp", "handclosedMask.bmp", 16, 15},
    {"zoomin.bmp", "zoominMask.bmp", 14, 14},
    {"zoomout.bmp", "zoomoutMask.bmp", 14, 14},
    {"Cursor_CrossHair.bmp", "Cursor_CrossHairMask.bmp", 14, 14},
};

// The placeholders made at once: audio background, video error, missing
// file, load error and loading.
const int kEagerImages[] = {256, 261, 258, 259, 260};

bool ValidIndex(int index) { return index >= 0 && index < PtPixmaps::kImageCount; }

// The colour of a pixel drawn as disabled: its brightness carried into the
// background's hue, lighter and less saturated.
QRgb TintColour(QRgb pixel, int hue, int saturation, int value) {
  const int v = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
  // On a background of saturation 40 and value 200, a white pixel has v 255 and lighter 244, which
  // gives saturation 44 and value 213. Black gives lighter -20, hence the clamps, which keep both
  // results within the range fromHsv accepts.
  const int lighter = int(v + (255 - v / 2) / 255.0 * -20.0);
  const int h = std::min(hue, 359);
  const int s = std::clamp(saturation - int((lighter - 255) / 255.0 * 100.0), 0, 255);
  const int w = std::clamp(int(0.3 * lighter + 0.7 * value), 0, 255);
  return QColor::fromHsv(h, s, w).rgb();
}

// A copy of the image with every pixel blended onto the background by its
// alpha, without an alpha channel afterwards. Only 32-bit images are tinted.
QImage BlendOnto(const QImage& source, const QColor& background, bool tint) {
  // An image without an alpha channel comes back as it is, untinted even when tint is set.
  if (source.isNull() || !source.hasAlphaChannel())
    return source;
  // Must look at the source's depth before the conversion below, after which every image has 32
  // bits.
  if (source.depth() != 32)
    tint = false;
  QImage image = source.convertToFormat(QImage::Format_ARGB32);
  int hue = 0, saturation = 0, value = 0;
  background.getHsv(&hue, &saturation, &value);
  const int br = background.red(), bg = background.green(), bb = background.blue();
  for (int y = 0; y < image.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = row[x];
      const int a = qAlpha(p);
      if (a == 0) {
        row[x] = qRgb(br, bg, bb);
        continue;
      }
      if (a == 255 && !tint)
        continue;
      const QRgb c = tint ? TintColour(p, hue, saturation, value) : p;
      // Each share is divided and truncated on its own. With alpha 128, background 200 and pixel
      // 100, a channel becomes 99 + 50 = 149.
      row[x] =
          qRgb(br * (255 - a) / 255 + qRed(c) * a / 255, bg * (255 - a) / 255 + qGreen(c) * a / 255,
               bb * (255 - a) / 255 + qBlue(c) * a / 255);
    }
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

PtPixmaps::PtPixmaps() {
  // Has to come before the placeholders are made, because loading them looks in the atlas first.
  createBitmapInfoMap();
  {
    // The inner block releases the lock before ensureImage takes the same mutex; a std::mutex
    // locked twice by one thread would hang or worse.
    std::lock_guard<std::mutex> lock(smImagesLock);
    for (QImage*& slot : smpImages) {
      delete slot;
      slot = nullptr;
    }
  }
  std::fill(std::begin(mCursors), std::end(mCursors), nullptr);
  for (int index : kEagerImages)
    ensureImage(index);
}

PtPixmaps::~PtPixmaps() {
  {
    std::lock_guard<std::mutex> lock(smImagesLock);
    for (QImage*& slot : smpImages) {
      delete slot;
      slot = nullptr;
    }
  }
  // Pointers handed out by getCursor end here, so no caller may keep one beyond this object.
  for (QCursor* cursor : mCursors)
    delete cursor;
}

void PtPixmaps::createBitmapInfoMap() {
  if (!mBitmapInfoList.isEmpty() || !mCombinedImage.isNull())
    return;
  const QString atlasPath = AppUtils::getBitmapPath(QStringLiteral("combined.png"));
  const QString mapPath = AppUtils::getBitmapPath(QStringLiteral("bitmap_map.txt"));
  // Both files are needed. Without them the map stays empty and loadImage goes to the single
  // files.
  if (!QFileInfo::exists(atlasPath) || !QFileInfo::exists(mapPath))
    return;
  mCombinedImage.load(atlasPath);
  QFile map(mapPath);
  if (!map.open(QIODevice::ReadOnly))
    return;
  int x = 0;
  while (!map.atEnd()) {
    QString line = QString::fromLocal8Bit(map.readLine());
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
      line.chop(1);
    const qsizetype first = line.indexOf(QLatin1Char('='));
    const qsizetype last = line.lastIndexOf(QLatin1Char('='));
    const QString name = (first < 0 ? line : line.left(first)).toLower();
    bool widthOk = false, heightOk = false;
    const int width = first < last ? line.mid(first + 1, last - first - 1).toInt(&widthOk) : 0;
    const int height = first < last ? line.mid(last + 1).toInt(&heightOk) : 0;
    // A line needs two equals signs with a number after each. Otherwise the name gets an empty
    // rectangle, which the lookup treats as not found, and x does not move.
    if (!widthOk || !heightOk) {
      mBitmapInfoList.insert(name, QRect());
      continue;
    }
    // The pictures stand side by side in the order of the map's lines. "a.bmp=16=16" followed by
    // "b.bmp=20=12" gives x 0 and 16, and the next starts at 36. A line out of order would shift
    // all the later ones.
    mBitmapInfoList.insert(name, QRect(x, 0, width, height));
    x += width;
  }
}

QImage PtPixmaps::getPixmapFromCombinedIM(QString name) {
  // The map is searched with backslashes and in lower case, so callers may use either slash and
  // any case.
  name.replace(QLatin1Char('/'), QLatin1Char('\\'));
  const auto it = mBitmapInfoList.constFind(name.toLower());
  if (it == mBitmapInfoList.constEnd() || !it->isValid())
    return QImage();
  return mCombinedImage.copy(*it);
}

QImage PtPixmaps::loadImage(const QString& name) {
  QImage image = getPixmapFromCombinedIM(name);
  if (image.isNull()) {
    QString file = name;
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    image.load(AppUtils::getBitmapPath(file));
  }
  return image;
}

void PtPixmaps::ensureImage(int index) {
  if (!ValidIndex(index))
    return;
  std::lock_guard<std::mutex> lock(smImagesLock);
  // Loading under the lock keeps two threads from filling one slot twice. A picture that cannot be
  // loaded is stored as a null QImage, so it is not tried again until the slot is freed.
  if (!smpImages[index])
    smpImages[index] = new QImage(loadImage(QString::fromLatin1(pixmapFiles[index])));
}

QImage PtPixmaps::getImage(int index) {
  if (!ValidIndex(index))
    return QImage();
  ensureImage(index);
  // ensureImage has released the lock by now, and another thread may have freed the slot in
  // between, so it is tested again. The returned copy shares its pixels by reference count and
  // stays valid after freeImage.
  std::lock_guard<std::mutex> lock(smImagesLock);
  return smpImages[index] ? *smpImages[index] : QImage();
}

QPixmap PtPixmaps::getPixmap(int index) { return QPixmap::fromImage(getImage(index)); }

void PtPixmaps::freeImage(int index) {
  if (!ValidIndex(index))
    return;
  std::lock_guard<std::mutex> lock(smImagesLock);
  delete smpImages[index];
  smpImages[index] = nullptr;
}

// Creates each cursor on first use and keeps it; the object owns it, so callers must not delete
// it. If the picture or its mask is missing, a standard arrow is kept in its place. No lock guards
// the cursors, so this is for the GUI thread.
QCursor* PtPixmaps::getCursor(int index) {
  if (index < 0 || index >= kCursorCount)
    return nullptr;
  if (!mCursors[index]) {
    const CursorFiles& files = bitmapCursorFiles[index];
    const QBitmap image = QBitmap::fromImage(loadImage(QString::fromLatin1(files.image)));
    const QBitmap mask = QBitmap::fromImage(loadImage(QString::fromLatin1(files.mask)));
    mCursors[index] = image.isNull() || mask.isNull()
                          ? new QCursor(Qt::ArrowCursor)
                          : new QCursor(image, mask, files.hotX, files.hotY);
  }
  return mCursors[index];
}

QPixmap PtPixmaps::createAlphaPixmap(const QImage& image, const QColor& background, int width,
                                     int height, bool tint) {
  return createAlphaPixmap(image, background, QImage(), QColor(Qt::white), width, height, tint);
}

QPixmap PtPixmaps::createAlphaPixmap(const QImage& image, const QColor& background,
                                     const QImage& overlay, const QColor& overlayBackground,
                                     int width, int height, bool tint) {
  QPixmap result = QPixmap::fromImage(BlendOnto(image, background, tint));
  if (!overlay.isNull() && !result.isNull()) {
    QPixmap top = QPixmap::fromImage(BlendOnto(overlay, overlayBackground, false));
    // The blend has filled the overlay's transparent parts with one colour. The heuristic mask
    // clears that colour inwards from the edges, so areas of it enclosed by the drawing stay
    // opaque.
    top.setMask(top.createHeuristicMask(true));
    QPainter painter(&result);
    painter.drawPixmap(0, 0, top);
  }
  if (width > 0 && height > 0) {
    QPixmap sized(width, height);
    // Red remains visible wherever the picture does not cover the requested size.
    sized.fill(Qt::red);
    if (!result.isNull()) {
      QPainter painter(&sized);
      // A width of 100 places a 40 wide picture at 30, and a 120 wide one at -10, cutting 10 from
      // each side.
      painter.drawPixmap((width - result.width()) / 2, (height - result.height()) / 2, result);
    }
    result = sized;
  }
  return result;
}

QPixmap PtPixmaps::createAlphaPixmap(int index, const QColor& background, int, const QColor&,
                                     bool tint) {
  const QPixmap result = createAlphaPixmap(getImage(index), background, 0, 0, tint);
  // Empties the slot after use, so the next request for this index loads the picture again.
  // createFixedSizeAlphaPixmap leaves the slot filled.
  freeImage(index);
  return result;
}

QPixmap PtPixmaps::createFixedSizeAlphaPixmap(int index, const QColor& background, int width,
                                              int height, bool tint) {
  return createAlphaPixmap(getImage(index), background, QImage(), QColor(Qt::white), width, height,
                           tint);
}
