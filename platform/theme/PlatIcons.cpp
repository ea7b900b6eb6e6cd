//===- platform/theme/PlatIcons.cpp - Counted icons of the icon theme -----===//
#include "platform/theme/PlatIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>

#include "platform/loop/PlatLoop.h"
#include "platform/sys/PlatSys.h"
#include "platform/theme/PlatIconsInternal.h"

namespace plat {

namespace {

// Makes reference-counted icons and turns them into a QIcon or a square of pixels. A record can
// hold its own pixels, a list of theme names and a shape to draw; QtIconOf and IconRefPixels try
// them in that order, so a generic icon still has a picture when no theme is installed. The theme
// is set up on the first name look-up, which belongs on the main thread. A record lives until its
// last holder releases it.
constexpr int32_t kLargestSide = 1024;

// The generic document's names, the last resort of every file's icon.
const char* const kDocumentNames[] = {"application-x-generic", "text-x-generic"};

// List order is look-up priority, so a name already present keeps its earlier place. For
// text/plain the list becomes text-plain, text-x-generic, application-x-generic: the second
// text-x-generic is dropped.
void AddName(IconRecord& icon, const std::string& name) {
  if (!name.empty() &&
      std::find(icon.themeNames.begin(), icon.themeNames.end(), name) == icon.themeNames.end())
    icon.themeNames.push_back(name);
}

// Takes the variable only when it starts with a slash; an unset, empty or relative value gives the
// fallback.
QString EnvFolder(const char* name, const QString& otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? QString::fromLocal8Bit(value) : otherwise;
}

/// Qt's icon lookup searches the folders and the theme its platform theme
/// gives; headless and on a bare X server that is no folder and no theme.
/// Adds the freedesktop folders and picks an installed theme when none is
/// named. Once, on the main thread.
void EnsureIconTheme() {
  static bool done = false;
  if (done)
    return;
  // Set before the work, so a search that finds no theme is not repeated on every look-up.
  done = true;
  const QString home = QDir::homePath();
  QStringList folders{home + QStringLiteral("/.icons"),
                      EnvFolder("XDG_DATA_HOME", home + QStringLiteral("/.local/share")) +
                          QStringLiteral("/icons")};
  const QString dataDirs = EnvFolder("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
  for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
    folders.append(dir + QStringLiteral("/icons"));
  // Qt's own folders stay in front and keep their precedence; the added ones follow, without
  // duplicates.
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString& folder : folders)
    if (!paths.contains(folder))
      paths.append(folder);
  QIcon::setThemeSearchPaths(paths);
  if (!QIcon::themeName().isEmpty())
    return;
  // The theme is the outer loop, so Adwaita in the last folder still wins over hicolor in the
  // first. If neither has an index.theme, the name stays empty.
  for (const QString& theme : {QStringLiteral("Adwaita"), QStringLiteral("hicolor")}) {
    for (const QString& folder : folders) {
      if (QFileInfo::exists(folder + QLatin1Char('/') + theme + QStringLiteral("/index.theme"))) {
        QIcon::setThemeName(theme);
        return;
      }
    }
  }
}

/// The shape drawn in a side x side square, antialiased.
QImage DrawShape(GenericIcon shape, int32_t side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it must be cleared before anything is drawn over it.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(side, side);
  // The scale above makes the square 1 x 1, and the pen width is in those units too. At side 32 it
  // is 1.5/32, or 1.5 pixels; below 16 the divisor stops at 16, so side 8 gets a thinner 0.75
  // pixel line.
  p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.5 / std::max<int32_t>(side, 16)));
  switch (shape) {
  case GenericIcon::kDocument: {
    // A page with its top right corner folded.
    QPainterPath page;
    page.moveTo(0.2, 0.06);
    page.lineTo(0.6, 0.06);
    page.lineTo(0.8, 0.26);
    page.lineTo(0.8, 0.94);
    page.lineTo(0.2, 0.94);
    page.closeSubpath();
    p.setBrush(QColor(0xFA, 0xFA, 0xFA));
    p.drawPath(page);
    QPainterPath fold;
    // Left open on purpose of drawing: the brush fills it as a triangle, while the slanted edge is
    // already there from the page's outline.
    fold.moveTo(0.6, 0.06);
    fold.lineTo(0.6, 0.26);
    fold.lineTo(0.8, 0.26);
    p.setBrush(QColor(0xD8, 0xD8, 0xD8));
    p.drawPath(fold);
    break;
  }
  case GenericIcon::kFolder: {
    // A tab behind a body.
    p.setBrush(QColor(0xC8, 0x93, 0x2E));
    p.drawRect(QRectF(0.08, 0.16, 0.36, 0.14));
    p.setBrush(QColor(0xE9, 0xB9, 0x4F));
    p.drawRect(QRectF(0.08, 0.26, 0.84, 0.6));
    break;
  }
  case GenericIcon::kComputer: {
    // A screen on a stand.
    p.setBrush(QColor(0x50, 0x50, 0x50));
    p.drawRect(QRectF(0.08, 0.14, 0.84, 0.56));
    p.setBrush(QColor(0x7F, 0xA7, 0xD3));
    p.drawRect(QRectF(0.14, 0.2, 0.72, 0.44));
    p.setBrush(QColor(0x50, 0x50, 0x50));
    p.drawRect(QRectF(0.42, 0.7, 0.16, 0.1));
    p.drawRect(QRectF(0.28, 0.8, 0.44, 0.06));
    break;
  }
  }
  p.end();
  return image;
}

/// The first of the icon's names that the theme has.
QString ShownName(const IconRecord& icon) {
  EnsureIconTheme();
  // Stops at the first hit, so the more specific names have to be added before the generic ones.
  for (const std::string& name : icon.themeNames) {
    const QString qt = QString::fromStdString(name);
    if (QIcon::hasThemeIcon(qt))
      return qt;
  }
  return QString();
}

bool OnMainThreadWithGui() { return sys::IsMainThread() && HaveGuiApplication(); }

} // namespace

QIcon QtIconOf(const IconRecord& icon) {
  if (!icon.image.isNull())
    return QIcon(QPixmap::fromImage(icon.image));
  if (const QString name = ShownName(icon); !name.isEmpty())
    return QIcon::fromTheme(name);
  if (!icon.shape) {
    // A name alone: whatever Qt finds of it (perhaps nothing).
    return icon.themeNames.empty() ? QIcon()
                                   : QIcon::fromTheme(QString::fromStdString(icon.themeNames[0]));
  }
  QIcon drawn;
  // Drawn afresh at each size, so that lines stay crisp and Qt can pick a close match for the size
  // it needs.
  for (int32_t side : {16, 24, 32, 48, 64, 128, 256})
    drawn.addPixmap(QPixmap::fromImage(DrawShape(*icon.shape, side)));
  return drawn;
}

// New icons --------------------------------------------------------------------------------

IconRef NewIconRefFromThemeName(const std::string& name) {
  auto* icon = new IconRecord;
  AddName(*icon, name);
  return icon;
}

IconRef NewIconRefFromPixels(int32_t width, int32_t height, const uint32_t* pixels) {
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || pixels == nullptr)
    return nullptr;
  auto* icon = new IconRecord;
  icon->image = QImage(width, height, QImage::Format_ARGB32);
  // Copied row by row, since the image sets its own row length while the source is packed tight:
  // at width 3, row 1 is pixels 3 to 5.
  for (int32_t y = 0; y < height; ++y)
    std::copy(pixels + size_t(y) * size_t(width), pixels + size_t(y + 1) * size_t(width),
              reinterpret_cast<uint32_t*>(icon->image.scanLine(y)));
  return icon;
}

IconRef NewIconRefForMimeType(const std::string& mimeType) {
  auto* icon = new IconRecord;
  const QMimeType type = QMimeDatabase().mimeTypeForName(QString::fromStdString(mimeType));
  // An unknown type, or the default one that says nothing about the content, goes straight to the
  // generic document names.
  if (type.isValid() && !type.isDefault()) {
    AddName(*icon, type.iconName().toStdString());
    AddName(*icon, type.genericIconName().toStdString());
  }
  const bool folder = type.isValid() && type.name() == QStringLiteral("inode/directory");
  if (folder)
    AddName(*icon, "folder");
  else
    for (const char* name : kDocumentNames)
      AddName(*icon, name);
  icon->shape = folder ? GenericIcon::kFolder : GenericIcon::kDocument;
  return icon;
}

IconRef NewGenericIconRef(GenericIcon kind) {
  auto* icon = new IconRecord;
  switch (kind) {
  case GenericIcon::kFolder: AddName(*icon, "folder"); break;
  case GenericIcon::kComputer: AddName(*icon, "computer"); break;
  case GenericIcon::kDocument:
    for (const char* name : kDocumentNames)
      AddName(*icon, name);
    break;
  }
  icon->shape = kind;
  return icon;
}

// Counting ---------------------------------------------------------------------------------

void AcquireIconRef(IconRef icon) {
  // Relaxed order is enough, because the caller must already hold a reference that keeps the
  // record alive.
  if (icon != nullptr)
    icon->count.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseIconRef(IconRef icon) {
  // fetch_sub returns the count before the subtraction, so 1 means this was the last holder. The
  // acquire-release order makes other threads' earlier use of the record complete before it is
  // deleted.
  if (icon != nullptr && icon->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete icon;
}

// Reading and drawing ----------------------------------------------------------------------

std::vector<std::string> IconRefThemeNames(IconRef icon) {
  return icon != nullptr ? icon->themeNames : std::vector<std::string>();
}

std::string IconRefShownName(IconRef icon) {
  // An icon with its own pixels shows no theme name, so it gives an empty string even if names are
  // listed.
  if (icon == nullptr || !icon->image.isNull() || !OnMainThreadWithGui())
    return std::string();
  return ShownName(*icon).toStdString();
}

bool IconRefPixels(IconRef icon, int32_t side, std::vector<uint32_t>& pixels) {
  // Emptied first, so a false return never leaves pixels of an earlier call behind.
  pixels.clear();
  if (icon == nullptr || side < 1 || side > kLargestSide || !OnMainThreadWithGui())
    return false;
  QImage image;
  const QString name = icon->image.isNull() ? ShownName(*icon) : QString();
  if (!icon->image.isNull()) {
    image = icon->image;
  } else if (!name.isEmpty()) {
    image = QIcon::fromTheme(name).pixmap(QSize(side, side)).toImage();
  } else if (icon->shape) {
    image = DrawShape(*icon->shape, side);
  }
  if (image.isNull())
    return false;
  // A theme may hand back another size than was asked for. A 64 x 32 image at side 32 is scaled to
  // 32 x 16 and drawn 8 rows down, with clear bands above and below.
  if (image.width() != side || image.height() != side) {
    // Centred at its own proportions, on a clear square.
    const QImage scaled =
        image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter p(&square);
    p.drawImage((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled);
    p.end();
    image = square;
  }
  // The sources differ in format, and drawn ones have premultiplied alpha. This gives plain 32-bit
  // ARGB, which the row copy below relies on.
  image = image.convertToFormat(QImage::Format_ARGB32);
  pixels.resize(size_t(side) * size_t(side));
  for (int32_t y = 0; y < side; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    std::copy(row, row + side, pixels.begin() + std::ptrdiff_t(y) * side);
  }
  return true;
}

} // namespace plat
