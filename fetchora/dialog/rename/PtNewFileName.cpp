// PtNewFileName.cpp - the new file name of a media item from the Advanced Rename rules.
#include "fetchora/dialog/rename/PtNewFileName.h"

#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/ptplatform/gui/PtZString.h"

#include <QDateTime>

namespace {

// Builds a new file name by walking the rules in order and growing two strings: the name, n, and
// the extension, e. Where an extension goes depends on the rules after it, so each step looks
// ahead with IsExtensionFieldPresent. If the rules add no text the item's own base name is used,
// and an empty extension falls back to the item's own. The joined result passes through
// getCompatibleName last, so its limits hold for the whole name. Nothing is kept between calls,
// though date rules may read the clock.
QString Z(const char* key) { return PtZString::getZString(QString::fromLatin1(key)); }

QString LastComponent(const QString& name) { return name.section(QLatin1Char('/'), -1); }

// The last dot decides: "a.tar.gz" gives "a.tar" here and "gz" from ExtensionOf. Folders are cut
// off first, so a dot in a folder name does not count.
QString BaseName(const QString& fileName) {
  const QString name = LastComponent(fileName);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.left(dot);
}

QString ExtensionOf(const QString& fileName) {
  const QString name = LastComponent(fileName);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot + 1);
}

// Six significant digits hide the error of a float widened to double: 2.8f prints as 2.8.
QString Short(double v) { return QString::number(v, 'g', 6); }
QString OneDecimal(double v) { return QString::asprintf("%.1f", v); }

// Counts as spreadsheet columns do: 0 is A, 25 is Z, 26 is AA, 701 is ZZ, 702 is AAA. The index
// must not be negative; the caller checks that.
QString SequenceLetters(int index, bool lower) {
  QString letters;
  int k = index;
  while (k > 25) {
    letters.prepend(QChar(u'A' + k % 26));
    // No letter stands for zero, so one is taken off after each division: 26 writes an A, and 26 /
    // 26 - 1 = 0 then writes the second A.
    k = k / 26 - 1;
  }
  letters.prepend(QChar(u'A' + k));
  return lower ? letters.toLower() : letters;
}

// Qt patterns are case-sensitive: MM is the month, mm the minute, and hh without an AM/PM mark
// runs from 00 to 23. An unknown format gives an empty pattern, which the caller skips.
QString DatePattern(int format) {
  switch (format) {
  case MMDDYYYY: return QStringLiteral("MMddyyyy");
  case MMDDYY: return QStringLiteral("MMddyy");
  case YYYYMMDD: return QStringLiteral("yyyyMMdd");
  case YYMMDD: return QStringLiteral("yyMMdd");
  case DDMMYYYY: return QStringLiteral("ddMMyyyy");
  case DDMMYY: return QStringLiteral("ddMMyy");
  case YYYY: return QStringLiteral("yyyy");
  case YY: return QStringLiteral("yy");
  case MM: return QStringLiteral("MM");
  case DD: return QStringLiteral("dd");
  case HHMMSS: return QStringLiteral("hhmmss");
  case HHMM: return QStringLiteral("hhmm");
  case MS: return QStringLiteral("zzz");
  default: return QString();
  }
}

// Seconds since 1970 as local time; 0 means now.
QDateTime Moment(long long seconds) {
  return seconds == 0 ? QDateTime::currentDateTime() : QDateTime::fromSecsSinceEpoch(seconds);
}

// An empty result means that the item lacks the value; the numeric fields use 0 for that. Urgency
// is the exception: it yields a text even when unset, so callers that need to know ask
// HasMetadata.
QString MetadataText(int value, PtPreviewMediaInfo* item) {
  switch (value) {
  case Aperture: {
    const float v = item->getApertureValue();
    return v == 0 ? QString()
                  : Z("$$$/PtBatchRenameDialog/ApertureValueF=f") +
                        Z("$$$/PtBatchRenameDialog/Underscore=_") + Short(v);
  }
  case ExposureTime: {
    const QString t = item->getExposureTimeRational();
    if (t.isEmpty())
      return QString();
    QString s = t + QLatin1Char(' ') + Z("$$$/PtBatchRenameDialog/ShutterSpeedValueS=s");
    // An exposure time such as 1/250 holds a slash, which cannot stand in a file name; it becomes
    // 1_250.
    return s.replace(QLatin1Char('/'), QLatin1Char('_'));
  }
  case ExposureBias: {
    const float v = item->getExposureBias();
    if (v == 0)
      return QString();
    return (v > 0 ? Z("$$$/PtBatchRenameDialog/ExposureBiasPlus=+") : QString()) + OneDecimal(v);
  }
  case ISORating: {
    const long v = item->getIsoSpeed();
    return v == 0 ? QString() : QString::number(v);
  }
  case BrightnessValue: return item->getBrightnessValue();
  case Lens: return item->getLens();
  case FocalLength: {
    const float v = item->getFocalLenght();
    return v == 0
               ? QString()
               : OneDecimal(v) + QLatin1Char(' ') + Z("$$$/PtBatchRenameDialog/FocalLengthUnit=mm");
  }
  case Width: {
    const long v = item->getWidth();
    return v == 0 ? QString() : QString::number(v);
  }
  case Height: {
    const long v = item->getHeight();
    return v == 0 ? QString() : QString::number(v);
  }
  case Resolution: {
    const float v = item->getResolution();
    return v == 0 ? QString()
                  : Short(v) + QLatin1Char(' ') + Z("$$$/PtBatchRenameDialog/ResolutionUnit=ppi");
  }
  case ColorProfile: return item->getColorProfileName();
  case WhiteBalance: return item->getWhiteBalance();
  case ImageUniqueID: return item->getImageUniqueId();
  case Creator: return item->getCreator();
  case Headline: return item->getHeadline();
  case Urgency: {
    const QString t = item->getUrgency();
    return t.isEmpty() ? Z("$$$/PtBatchRenameDialog/NoUrgency=None") : t;
  }
  case Title: return item->getTitle();
  default: return QString();
  }
}

// Whether item has the metadata value (Urgency's text for none does not
// count).
bool HasMetadata(int value, PtPreviewMediaInfo* item) {
  return value == Urgency ? !item->getUrgency().isEmpty() : !MetadataText(value, item).isEmpty();
}

// Pairs the characters by position, so good must be at least as long as bad: the loop watches only
// the end of bad.
void ReplaceAll(QString& name, const char16_t* bad, const char16_t* good) {
  for (; *bad; ++bad, ++good)
    name.replace(QChar(*bad), QChar(*good));
}

} // namespace

// A value counts only together with valueEntered. For types other than Text, a chosen value or
// format is enough.
bool IsNewTextPresent(const PtBatchRenameWidgetState& rule) {
  const bool entered = !rule.value.isEmpty() && rule.valueEntered;
  if (rule.type == Text)
    return entered;
  return entered || rule.valueIndex != -1 || rule.formatIndex != -1;
}

// Also true for a rule that only adds text, through the last return. getNewFileName relies on this
// to tell whether an extension is followed by anything.
bool IsExtensionFieldPresent(const PtBatchRenameWidgetState& rule) {
  if ((rule.type == CurrentFilename || rule.type == PreservedFilename) && rule.valueIndex != Name)
    return true;
  if (rule.type == NewExtension && rule.valueEntered && !rule.value.isEmpty())
    return true;
  return IsNewTextPresent(rule);
}

QString PtNewFilenamesGroupBox::getNewFileName(PtBatchRenameData rules, PtPreviewMediaInfo* item,
                                               int index, const std::vector<PtPreviewMediaInfo*>& partners) {
  const QString itemName = item->getCurrentFileName();
  const QString itemExtension = QLatin1Char('.') + ExtensionOf(itemName);
  QString n;
  QString e = itemExtension;
  const std::size_t count = rules.rules.size();
  for (std::size_t i = 0; i < count; ++i) {
    const PtBatchRenameWidgetState& r = rules.rules[i];
    bool extensionLater = false;
    // An extension is final only if no later rule counts as present. With name and extension of
    // IMG.JPG, case unchanged, followed by the typed text _x, .JPG goes into n while e keeps the
    // item's own, giving IMG.JPG_x.JPG.
    for (std::size_t j = i + 1; j < count && !extensionLater; ++j)
      extensionLater = IsExtensionFieldPresent(rules.rules[j]);
    switch (r.type) {
    case Text:
      if (r.valueEntered)
        n += r.value;
      break;
    case NewExtension:
      if (r.valueEntered && !r.value.isEmpty()) {
        if (extensionLater)
          n += QLatin1Char('.') + r.value;
        else
          e = QLatin1Char('.') + r.value;
      }
      break;
    case CurrentFilename:
    case PreservedFilename: {
      QString source = itemName;
      if (r.type == PreservedFilename) {
        const QString preserved = item->getPreservedFileName();
        if (!preserved.isEmpty())
          source = preserved;
      }
      if (r.valueIndex == -1 || r.formatIndex == -1)
        break;
      QString p, x;
      if (r.valueIndex == NameExtension) {
        p = BaseName(source);
        x = QLatin1Char('.') + ExtensionOf(source);
      } else if (r.valueIndex == Name) {
        p = BaseName(source);
      } else if (r.valueIndex == Extension) {
        x = QLatin1Char('.') + ExtensionOf(source);
      }
      if (r.formatIndex == UPPERCASE_Format) {
        p = p.toUpper();
        if (r.valueIndex != Name)
          x = x.toUpper();
      } else if (r.formatIndex == lowercase_Format) {
        p = p.toLower();
        if (r.valueIndex != Name)
          x = x.toLower();
      }
      n += p;
      if (extensionLater)
        n += x;
      else
        e = x;
      break;
    }
    case SequenceNumber: {
      if (r.formatIndex < OneDigit || r.formatIndex > SixDigits)
        break;
      // A row whose start was never typed shows 1 and is stored without a
      // value: it starts at 1, as its preview does.
      bool ok = false;
      const long long start = r.value.toLongLong(&ok);
      const QString text = QString::number((ok ? start : 1) + index);
      // The format sets the width, and only the last digits are kept: with three digits, 7 becomes
      // 007 and 1003 becomes 003.
      const int digits = r.formatIndex - 2;
      n += text.size() < digits ? QString(digits - text.size(), QLatin1Char('0')) + text
                                : text.right(digits);
      break;
    }
    case SequenceLetter:
      if (r.valueIndex == -1 || index < 0)
        break;
      n += SequenceLetters(index, r.valueIndex == lowercase_Value);
      break;
    case Date: {
      if (r.valueIndex == -1 || r.formatIndex == -1)
        break;
      QDateTime when;
      if (r.valueIndex == DateCreated) {
        const long long created = item->getMediaDateTime();
        // An item without a media date uses its file date; if that is 0 as well, Moment gives the
        // current time.
        when = Moment(created != 0 ? created : item->getFileDateTime());
      } else if (r.valueIndex == DateModified) {
        when = Moment(item->getFileDateTime());
      } else if (r.valueIndex == Today) {
        when = QDateTime::currentDateTime();
      } else if (r.valueIndex == Yesterday) {
        when = QDateTime::currentDateTime().addDays(-1);
      } else {
        break;
      }
      const QString pattern = DatePattern(r.formatIndex);
      if (!pattern.isEmpty())
        n += when.toString(pattern);
      break;
    }
    case Metadata:
      if (r.valueIndex >= Aperture && r.valueIndex <= Title) {
        PtPreviewMediaInfo* source = item;
        // The item's own value comes first. If no partner has one either, source stays the item,
        // so Urgency still adds its text for none.
        if (!HasMetadata(r.valueIndex, item))
          for (PtPreviewMediaInfo* partner : partners)
            if (partner && partner != item && HasMetadata(r.valueIndex, partner)) {
              source = partner;
              break;
            }
        n += MetadataText(r.valueIndex, source);
      }
      break;
    default: break;
    }
  }
  // A file name rule that asks for the name alone leaves e empty; the item then keeps its
  // extension.
  if (e.isEmpty())
    e = itemExtension;
  // Rules that set only an extension keep the old name: png typed for IMG_0042.JPG gives
  // IMG_0042.png.
  if (n.isEmpty())
    n = BaseName(itemName);
  QString result = n + e;
  if (n.isEmpty() && e == itemExtension)
    result = itemName;
  getCompatibleName(rules, result);
  return result;
}

void PtNewFilenamesGroupBox::getCompatibleName(const PtBatchRenameData& rules, QString& name) {
  // The passes can follow one another because no replacement is a character that a later pass
  // looks for. With the Unix flag alone a colon stays.
  if (rules.windowsCompatible)
    ReplaceAll(name, u"/\\:*?\"<>|\r\n", u"__---'()_  ");
  if (rules.macCompatible)
    ReplaceAll(name, u":\r\n", u"-  ");
  if (rules.unixCompatible)
    ReplaceAll(name, u"/\\*?\"<>|\r\n", u"__--'()_  ");
  // A name is one leaf of a folder on this system, whatever the flags: a
  // '/' from typed text or from a file's metadata would make it a path.
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  name.remove(QChar(0));
  // A leading dot would hide the file on Unix, and the name could even be "." or "..". A space in
  // its place keeps the length.
  if (!name.isEmpty() && name.at(0) == QLatin1Char('.'))
    name[0] = QLatin1Char(' ');
  // The cut counts UTF-16 units and may split a surrogate pair; the high half left at the end is
  // dropped too.
  if (name.size() > 255) {
    name.truncate(255);
    if (name.back().isHighSurrogate())
      name.chop(1);
  }
  // Also within the 255 bytes a Linux file name may take, cut at a
  // character boundary.
  while (name.toUtf8().size() > 255) {
    // A name of 200 letters é passes the check above but takes 400 bytes; it is cut to 127
    // letters, or 254 bytes.
    name.chop(1);
    if (!name.isEmpty() && name.back().isHighSurrogate())
      name.chop(1);
  }
}
