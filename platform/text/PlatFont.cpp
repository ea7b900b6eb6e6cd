//===- platform/text/PlatFont.cpp - Font families, theme fonts, text -------===//
#include "platform/text/PlatFont.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>
#include <list>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text/PlatShownText.h"

namespace plat {

namespace {

struct Families {
  std::vector<std::string> names; // index = family number
  std::map<std::string, int16_t> numbers;
};

bool HaveEngine() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

std::string SystemFamily() {
  if (!HaveEngine())
    return {};
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString();
}

// The two fixed families are filled in once a GUI application exists.
Families& TheFamilies() {
  static Families f;
  if (f.names.empty())
    f.names.resize(2);
  if (f.names[0].empty() && HaveEngine()) {
    f.names[0] = SystemFamily();
    f.names[1] = QGuiApplication::font().family().toStdString();
  }
  return f;
}

QFont MakeQFont(const TextState& t) {
  QFont font(QString::fromStdString(FMGetFontFamilyName(t.font)));
  font.setPixelSize(t.size > 0 ? t.size : 1);
  font.setBold((t.face & 0x01) != 0);
  font.setItalic((t.face & 0x02) != 0);
  font.setUnderline((t.face & 0x04) != 0);
  return font;
}

QTextOption Option(int16_t just, bool wrap) {
  QTextOption option(just == teCenter       ? Qt::AlignHCenter
                     : just == teFlushRight ? Qt::AlignRight
                                            : Qt::AlignLeft);
  option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
  return option;
}

// The text for a layout: a line feed, a carriage return or both together
// (the framework's line break) become the layout's line separator, which
// is the only break a layout makes on its own.
QString LayoutText(const std::string& utf8) {
  QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
  text.replace(QLatin1Char('\r'), QChar::LineSeparator);
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  return text;
}

// Lays the text out; returns its size.
QSizeF FontLayout(QTextLayout& layout, int32_t wrapWidth) {
  layout.beginLayout();
  qreal y = 0;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid())
      break;
    // Unwrapped, a line still ends at a line separator: only a line whose
    // width is set is broken there.
    line.setLineWidth(wrapWidth >= 0 ? wrapWidth : 1.0e6);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
  // Lines are measured once the layout ends.
  qreal width = 0, height = 0;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    width = std::max(width, line.naturalTextWidth());
    height = line.y() + line.height();
  }
  return {width, height};
}

// The text's coverage in a box of w x h: black text drawn on a clear
// alpha-only image, which leaves the glyphs grey-scale antialiased.
QImage Coverage(const QTextLayout& layout, int32_t w, int32_t h) {
  QImage mask(w, h, QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter painter(&mask);
    painter.setPen(Qt::black);
    layout.draw(&painter, QPointF(0, 0));
  }
  return mask;
}

void PaintMask(CGrafPtr port, const Rect& box, const QImage& mask) {
  PaintCoverage(port, box.left, box.top, mask.width(), mask.height(), mask.constBits(),
                static_cast<int32_t>(mask.bytesPerLine()));
}

} // namespace

int16_t FMGetFontFamilyFromName(const std::string& name) {
  Families& f = TheFamilies();
  for (std::size_t i = 0; i < 2; ++i)
    if (!name.empty() && f.names[i] == name)
      return static_cast<int16_t>(i);
  auto it = f.numbers.find(name);
  if (it != f.numbers.end())
    return it->second;
  if (!HaveEngine() || name.empty() || !QFontDatabase::hasFamily(QString::fromStdString(name)))
    return 1;
  const auto number = static_cast<int16_t>(f.names.size());
  f.names.push_back(name);
  f.numbers.emplace(name, number);
  return number;
}

std::string FMGetFontFamilyName(int16_t family) {
  Families& f = TheFamilies();
  if (family < 0 || static_cast<std::size_t>(family) >= f.names.size())
    return {};
  return f.names[static_cast<std::size_t>(family)];
}

bool GetThemeFont(uint16_t themeFont, std::string* name, int16_t* size, int16_t* style) {
  if (themeFont == kThemeCurrentPortFont)
    return false;
  *name = FMGetFontFamilyName(0);
  *size = (themeFont == 1 || themeFont == 2) ? 11 : 13;
  *style = (themeFont == 2 || themeFont == 4) ? 1 : 0;
  return true;
}

void GetFontInfo(CGrafPtr port, FontInfo* info) {
  *info = FontInfo();
  if (!HaveEngine())
    return;
  // The last font's metrics are kept: text is mostly drawn in one font.
  thread_local struct {
    int16_t font = -1, size = 0, face = 0;
    FontInfo info;
  } last;
  const TextState t = GetTextState(port);
  const int16_t face = static_cast<int16_t>(t.face & 0x07);
  if (t.font != last.font || t.size != last.size || face != last.face) {
    const QFontMetrics m(MakeQFont(t));
    last = {t.font, t.size, face,
            {static_cast<int16_t>(m.ascent()), static_cast<int16_t>(m.descent()),
             static_cast<int16_t>(m.maxWidth()), static_cast<int16_t>(std::max(m.leading(), 0))}};
  }
  *info = last.info;
}

bool GetThemeTextDimensions(CGrafPtr port, const std::string& utf8, int32_t wrapWidth,
                            int32_t* width, int32_t* height) {
  *width = *height = 0;
  if (!HaveEngine())
    return false;
  QTextLayout layout(LayoutText(utf8), MakeQFont(GetTextState(port)));
  layout.setTextOption(Option(teFlushDefault, wrapWidth >= 0));
  const QSizeF size = FontLayout(layout, wrapWidth);
  *width = static_cast<int32_t>(std::ceil(size.width()));
  *height = static_cast<int32_t>(std::ceil(size.height()));
  return true;
}

void DrawThemeTextBox(CGrafPtr port, const std::string& utf8, const Rect& box, bool wrap,
                      int16_t just) {
  const int32_t w = box.right - box.left, h = box.bottom - box.top;
  if (!HaveEngine() || w <= 0 || h <= 0 || utf8.empty())
    return;
  text::NoteShownText(utf8);
  QTextLayout layout(LayoutText(utf8), MakeQFont(GetTextState(port)));
  layout.setTextOption(Option(just, wrap));
  layout.setCacheEnabled(true);
  FontLayout(layout, w);
  PaintMask(port, box, Coverage(layout, w, h));
}

struct TextLine::Layout {
  QTextLayout text;
  QImage coverage; // in the box last drawn into
};

TextLine::TextLine(CGrafPtr port, const std::string& utf8) {
  if (!HaveEngine())
    return;
  text::NoteShownText(utf8);
  fLayout = std::make_unique<Layout>();
  fLayout->text.setText(LayoutText(utf8));
  fLayout->text.setFont(MakeQFont(GetTextState(port)));
  fLayout->text.setTextOption(Option(teFlushDefault, false));
  // The shaped glyphs stay for the drawing.
  fLayout->text.setCacheEnabled(true);
  const QSizeF size = FontLayout(fLayout->text, -1);
  fWidth = static_cast<int32_t>(std::ceil(size.width()));
  fHeight = static_cast<int32_t>(std::ceil(size.height()));
}

TextLine::~TextLine() = default;

void TextLine::Draw(CGrafPtr port, const Rect& box) const {
  // Unwrapped and flush left, the lines stand where a layout at the box's
  // width would put them.
  const int32_t w = box.right - box.left, h = box.bottom - box.top;
  if (!fLayout || w <= 0 || h <= 0)
    return;
  QImage& coverage = fLayout->coverage;
  if (coverage.width() != w || coverage.height() != h)
    coverage = Coverage(fLayout->text, w, h);
  PaintMask(port, box, coverage);
}

std::shared_ptr<const TextLine> GetTextLine(CGrafPtr port, const std::string& utf8) {
  constexpr std::size_t kKept = 512;
  // Most recently used first; the key is the font's number, size and
  // style, then the text.
  struct Kept {
    std::list<std::pair<std::string, std::shared_ptr<const TextLine>>> lines;
    std::unordered_map<std::string_view, decltype(lines)::iterator> index;
  };
  thread_local Kept kept;
  const TextState t = GetTextState(port);
  const int16_t font[3] = {t.font, t.size, static_cast<int16_t>(t.face & 0x07)};
  std::string key(reinterpret_cast<const char*>(font), sizeof font);
  key += utf8;
  if (auto it = kept.index.find(key); it != kept.index.end()) {
    kept.lines.splice(kept.lines.begin(), kept.lines, it->second);
    return it->second->second;
  }
  if (kept.lines.size() >= kKept) {
    kept.index.erase(kept.lines.back().first);
    kept.lines.pop_back();
  }
  auto line = std::make_shared<const TextLine>(port, utf8);
  kept.lines.emplace_front(std::move(key), line);
  kept.index.emplace(kept.lines.front().first, kept.lines.begin());
  return line;
}

} // namespace plat
