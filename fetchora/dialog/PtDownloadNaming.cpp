// PtDownloadNaming.cpp - target folders, new file names and the metadata of a download.
#include "fetchora/dialog/PtDownloadNaming.h"

#include "fetchora/engine/PtRawShotDate.h"
#include "fetchora/engine/copy/VerifiedCopy.h"
#include "fetchora/imagelibrary/imaging/PtImageFile.h"
#include "fetchora/imagelibrary/media/PtMediaMetadata.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/ptplatform/gui/PtDate.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/ptplatform/public/includes/PtNameBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Works out where a downloaded file goes, what it is called and which metadata it receives.
// targetFolder and newName turn a medium's shot date, its group and the chosen rules into a folder
// and a name, both through the date forms; folderFor and nameFor feed them with today's date and
// the media map. stampCopy and turnCopy act on the copied file itself. Metadata is written into
// the file or, for a raw file whose metadata cannot be read, into an .xmp sidecar beside it.
// Folder problems are reported in the outcome while the base folder is returned.
QString Z(const char* key) { return PtZString::getZString(QString::fromLatin1(key)); }

// One date form in both orders: each pair of columns holds the month-first and the day-first
// variant of the formatter pattern, the list text, the group text and the group text with a custom
// name. The markers %1 and %2 stand for the separator and are filled in later. The first row has
// the same strings in both orders.
struct FormRow {
  const char* pattern;
  const char* patternDayFirst;
  const char* text;
  const char* textDayFirst;
  const char* group;
  const char* groupDayFirst;
  const char* groupCustom;
  const char* groupCustomDayFirst;
};

// The date forms in list order.
const FormRow kForms[kDateFormCount] = {
    {"yyyy%1MM%2dd", "yyyy%1MM%2dd", "$$$/DoDidirIrazav/ShotDate_yyyymmdd=Shot Date (yyyy%1mm%2dd)",
     "$$$/DoDidirIrazav/ShotDate_yyyymmdd=Shot Date (yyyy%1mm%2dd)",
     "$$$/DoDidirIrazav/GroupFormatShotDate_yyyymmdd=Shot Date (yyyy%1mm%2dd)",
     "$$$/DoDidirIrazav/GroupFormatShotDate_yyyymmdd=Shot Date (yyyy%1mm%2dd)",
     "$$$/DoDidirIrazav/GroupFormatShotDateCustom_yyyymmdd=Shot Date (yyyy%1mm%2dd) + Custom Name",
     "$$$/DoDidirIrazav/GroupFormatShotDateCustom_yyyymmdd=Shot Date (yyyy%1mm%2dd) + Custom Name"},
    {"yy%1MM%2dd", "yy%1dd%2MM", "$$$/DoDidirIrazav/ShotDate_yymmdd=Shot Date (yy%1mm%2dd)",
     "$$$/DoDidirIrazav/ShotDate_yyddmm=Shot Date (yy%1dd%2mm)",
     "$$$/DoDidirIrazav/GroupFormatShotDate_yymmdd=Shot Date (yy%1mm%2dd)",
     "$$$/DoDidirIrazav/GroupFormatShotDate_yyddmm=Shot Date (yy%1dd%2mm)",
     "$$$/DoDidirIrazav/GroupFormatShotDateCustom_yymmdd=Shot Date (yy%1mm%2dd) + Custom Name",
     "$$$/DoDidirIrazav/GroupFormatShotDateCustom_yyddmm=Shot Date (yy%1dd%2mm) + Custom Name"},
    {"MM%1dd%2yy", "dd%1MM%2yy", "$$$/DoDidirIrazav/ShotDate_mmddyy=Shot Date (mm%1dd%2yy)",
     "$$$/DoDidirIrazav/ShotDate_ddmmyy=Shot Date (dd%1mm%2yy)",
     "$$$/DoDidirIrazav/GroupFormatShotDate_mmddyy=Shot Date (mm%1dd%2yy)",
     "$$$/DoDidirIrazav/GroupFormatShotDate_ddmmyy=Shot Date (dd%1mm%2yy)",
     "$$$/DoDidirIrazav/GroupFormatShotDateCustom_mmddyy=Shot Date (mm%1dd%2yy) + Custom Name",
     "$$$/DoDidirIrazav/GroupFormatShotDateCustom_ddmmyy=Shot Date (dd%1mm%2yy) + Custom Name"},
    {"MM%1dd", "dd%1MM", "$$$/DoDidirIrazav/ShotDate_mmdd=Shot Date (mm%1dd)",
     "$$$/DoDidirIrazav/ShotDate_ddmm=Shot Date (dd%1mm)",
     "$$$/DoDidirIrazav/GroupFormatShotDate_mmdd=Shot Date (mm%1dd)",
     "$$$/DoDidirIrazav/GroupFormatShotDate_ddmm=Shot Date (dd%1mm)",
     "$$$/DoDidirIrazav/GroupFormatShotDateCustom_mmdd=Shot Date (mm%1dd) + Custom Name",
     "$$$/DoDidirIrazav/GroupFormatShotDateCustom_ddmm=Shot Date (dd%1mm) + Custom Name"},
    {"yyyy%1MMM%2dd", "yyyy%1dd%2MMM",
     "$$$/DoDidirIrazav/ShotDate_yyyymmmdd=Shot Date (yyyy%1mmm%2dd)",
     "$$$/DoDidirIrazav/ShotDate_yyyyddmmm=Shot Date (yyyy%1dd%2mmm)",
     "$$$/DoDidirIrazav/GroupFormatShotDate_yyyymmmdd=Shot Date (yyyy%1mmm%2dd)",
     "$$$/DoDidirIrazav/GroupFormatShotDate_yyyyddmmm=Shot Date (yyyy%1dd%2mmm)",
     "$$$/DoDidirIrazav/GroupFormatShotDateCustom_yyyymmmdd=Shot Date (yyyy%1mmm%2dd) + Custom "
     "Name",
     "$$$/DoDidirIrazav/GroupFormatShotDateCustom_yyyyddmmm=Shot Date (yyyy%1dd%2mmm) + Custom "
     "Name"},
    {"MMM%1dd%2yyyy", "dd%1MMM%2yyyy",
     "$$$/DoDidirIrazav/ShotDate_mmmddyyyy=Shot Date (mmm%1dd%2yyyy)",
     "$$$/DoDidirIrazav/ShotDate_ddmmmyyyy=Shot Date (dd%1mmm%2yyyy)",
     "$$$/DoDidirIrazav/GroupFormatShotDate_mmmddyyyy=Shot Date (mmm%1dd%2yyyy)",
     "$$$/DoDidirIrazav/GroupFormatShotDate_ddmmmyyyy=Shot Date (dd%1mmm%2yyyy)",
     "$$$/DoDidirIrazav/GroupFormatShotDateCustom_mmmddyyyy=Shot Date (mmm%1dd%2yyyy) + Custom "
     "Name",
     "$$$/DoDidirIrazav/GroupFormatShotDateCustom_ddmmmyyyy=Shot Date(dd%1mmm%2yyyy) + Custom "
     "Name"},
};

// The form's number is the index into the table, so the rows must stay in the order of the
// PtDateForm values and the form must be in range.
const FormRow& Row(PtDateForm form) { return kForms[static_cast<int>(form)]; }

// The locale of the interface language, for month names.
QLocale InterfaceLocale() {
  const QString token = LocaleSettings::mCurrentLocaleToken;
  if (token.isEmpty())
    return QLocale::c();
  const QLocale locale(token);
  return locale.language() == QLocale::C ? QLocale::c() : locale;
}

// The separator inside a date pattern: letters and quotes are quoted so that
// the formatter copies them.
QString PatternSeparator(QChar separator) {
  // A letter such as d or M would otherwise be read as a date field: T becomes 'T', an apostrophe
  // becomes two, and a hyphen passes unchanged.
  if (separator.isLetter() || separator == QLatin1Char('\''))
    return separator == QLatin1Char('\'') ? QStringLiteral("''")
                                          : QLatin1Char('\'') + QString(separator) + QLatin1Char('\'');
  return QString(separator);
}

// Two successive arg() calls where %2 occurs, one where only %1 does.
QString FillWith(const QString& text, const QString& separator) {
  // Each arg() call fills the lowest-numbered marker left: yyyy%1MM%2dd with a hyphen becomes
  // yyyy-MM%2dd, then yyyy-MM-dd. A second call on a text with just %1 would find no marker and
  // make Qt print a warning.
  if (text.contains(QLatin1String("%2")))
    return text.arg(separator).arg(separator);
  if (text.contains(QLatin1String("%1")))
    return text.arg(separator);
  return text;
}

QString LastComponent(const QString& path) {
  QString p = path;
  // Trailing slashes go first, else /a/b/ would give an empty last part instead of b. A lone slash
  // is kept and gives an empty answer.
  while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
    p.chop(1);
  return p.section(QLatin1Char('/'), -1);
}

QString Joined(const QString& base, const QString& component) {
  return QDir::cleanPath(QDir(base).absolutePath() + QLatin1Char('/') + component);
}

} // namespace

//===-- Date forms ----------------------------------------------------------------===//

namespace PtDateForms {

QString pattern(PtDateForm form, bool dayFirst) {
  return QString::fromLatin1(dayFirst ? Row(form).patternDayFirst : Row(form).pattern);
}

QString todayPattern() { return QStringLiteral("yyyy%1MM%2dd"); }

QString shotDateText(PtDateForm form, bool dayFirst) {
  return Z(dayFirst ? Row(form).textDayFirst : Row(form).text);
}

QString todayText() { return Z("$$$/DoDidirIrazav/TodayDate_yyyymmdd=Today's Date (yyyy%1mm%2dd)"); }

QString groupFormatText(PtDateForm form, bool dayFirst, bool withCustomName) {
  const FormRow& r = Row(form);
  if (withCustomName)
    return Z(dayFirst ? r.groupCustomDayFirst : r.groupCustom);
  return Z(dayFirst ? r.groupDayFirst : r.group);
}

bool hasMonthName(PtDateForm form) {
  return form == PtDateForm::yyyymmmdd || form == PtDateForm::mmmddyyyy;
}

QString fill(const QString& text, QChar separator) { return FillWith(text, QString(separator)); }

QString format(const QDate& date, const QString& pattern, QChar separator) {
  return InterfaceLocale().toString(date, FillWith(pattern, PatternSeparator(separator)));
}

QString format(const QDate& date, PtDateForm form, const PtNamingChars& chars) {
  return format(date, pattern(form, chars.dayFirst), chars.dateSeparator);
}

QString formatWithTime(const QDateTime& when, PtDateForm form, const PtNamingChars& chars) {
  const QString sep = PatternSeparator(chars.dateSeparator);
  // The time follows the date after one more separator: 9 March 2024 at 14:05, with year first and
  // hyphens, gives 2024-03-09-1405.
  const QString extended = FillWith(pattern(form, chars.dayFirst), sep) + sep + QStringLiteral("hhmm");
  return InterfaceLocale().toString(QDateTime(when.date(), QTime(when.time().hour(),
                                                                 when.time().minute())),
                                    extended);
}

} // namespace PtDateForms

//===-- Folders and names -------------------------------------------------------------===//

bool PtDownloadNaming::pathComponent(const QString& text, QString& out) {
  out = text;
  out.replace(QLatin1Char('/'), QLatin1Char('_'));
  return !out.isEmpty() && out != QLatin1String(".") && out != QLatin1String("..") &&
         !out.contains(QChar(0));
}

// Counts UTF-8 bytes, as Linux file systems commonly do, not characters: 128 letters é make 256
// bytes and are too long.
bool PtDownloadNaming::tooLong(const QString& component) { return component.toUtf8().size() > 255; }

QString PtDownloadNaming::undatedSuffix(QChar nameSeparator) {
  return Z("$$$/DoDidirIrazav/UnKnownDate/WithSpecifier=%1(Unknown Dates)").arg(nameSeparator);
}

QDate PtDownloadNaming::namingDate(long long dateTime, const QDate& today, bool& undated) {
  // Set before the early returns, which answer today's date for a zero or impossible date; it is
  // cleared once a real date is found.
  undated = true;
  if (dateTime == 0)
    return today;
  const PtDate when(dateTime);
  const QDate date(when.year(), when.month(), when.day());
  if (!when.isValid() || !date.isValid())
    return today;
  undated = false;
  return date;
}

long long PtDownloadNaming::readShotDate(const QString& path, int mediaType, long long fileDate) {
  // Media of other types go straight to the file date. For type 0 the thumbnail reader is asked
  // first, and a date of 0 from it counts as no answer.
  if (mediaType == 0) {
    const QString file = QDir::cleanPath(path);
    long long date = 0;
    if (PtImageFile::getThumbnailDateTime(file, date) && date != 0)
      return date;
    // A raw file's metadata comes from its sidecar; the EXIF of a raw of
    // the TIFF family has the date.
    if (PtRawShotDate::read(file, date))
      return date;
  }
  return fileDate;
}

long long PtDownloadNaming::shotDateOf(const QString& path, int mediaType, long long fileDate) const {
  return readShotDate(path, mediaType, fileDate);
}

namespace {

PtNamingMedia Medium(const std::map<uint32_t, PtNamingMedia>& media, uint32_t mediaId,
                     const QString& name, long long shotDate) {
  const auto found = media.find(mediaId);
  // An identifier absent from the map gives a default medium, so the file still has its name and
  // date to work with. The passed name and shot date replace those in the copy; the map is
  // unchanged.
  PtNamingMedia m = found != media.end() ? found->second : PtNamingMedia();
  m.name = name;
  m.dateTime = shotDate;
  return m;
}

} // namespace

QString PtDownloadNaming::folderFor(uint32_t mediaId, const QString& name, long long shotDate,
                                    bool& tooLong) const {
  PtFolderOutcome outcome;
  // The undated mark is kept here, and of the outcome the caller learns just the too-long flag;
  // another refusal shows only as the base folder being returned.
  const QString folder =
      targetFolder(Medium(media, mediaId, name, shotDate), QDate::currentDate(), false, &outcome);
  tooLong = outcome.tooLong;
  return folder;
}

QString PtDownloadNaming::nameFor(uint32_t mediaId, const QString& name, long long shotDate,
                                  const QString& sequence) const {
  return newName(Medium(media, mediaId, name, shotDate), sequence, QDate::currentDate());
}

PtStamp PtDownloadNaming::stampCopy(const QString& file, const QString& originalName) const {
  return metadata.stamp(file, originalName);
}

bool PtDownloadNaming::turnCopy(const QString& file, int degrees) const { return PtTurnCopy(file, degrees); }

// Tells whether shot dates matter to the folder or the name. SameAsSubfolder counts whatever the
// subfolder kind is, since newName goes through targetFolder for it.
bool PtDownloadNaming::usesShotDates() const {
  return subfolder == Subfolder::ShotDate || rename.takesShotDate() ||
         rename.kind == PtRenameRule::SameAsSubfolder;
}

QString PtDownloadNaming::targetFolder(const PtNamingMedia& medium, const QDate& today,
                                       bool withoutUndatedMark, PtFolderOutcome* outcome) const {
  PtFolderOutcome local;
  PtFolderOutcome& out = outcome ? *outcome : local;
  out = PtFolderOutcome();
  const QString base = QDir::cleanPath(QDir(baseFolder).absolutePath());
  QString text;
  switch (subfolder) {
  case Subfolder::Fixed: {
    // The base folder itself or one folder inside it.
    const QString fixed = QDir::cleanPath(QDir(fixedFolder).absolutePath());
    if (fixed == base)
      return fixed;
    // The slash belongs to the test: with base /pics, /pics2 is outside, /pics/a gives a, and
    // /pics/a/b gives a/b, which the next test refuses as two levels.
    const QString inside = fixed.startsWith(base + QLatin1Char('/')) ? fixed.mid(base.size() + 1) : QString();
    if (inside.isEmpty() || inside.contains(QLatin1Char('/'))) {
      out.refused = fixedFolder;
      return base;
    }
    if (tooLong(inside)) {
      out.tooLong = true;
      out.refused = inside;
      return base;
    }
    return fixed;
  }
  case Subfolder::CustomGroups: text = medium.groupFolder; break;
  case Subfolder::ShotDate: {
    bool undated = false;
    const QDate date = namingDate(medium.dateTime, today, undated);
    text = PtDateForms::format(date, subfolderForm, chars);
    // newName asks for the folder without the mark, so that file names do not carry it.
    if (undated && !withoutUndatedMark)
      text += undatedSuffix(chars.nameSeparator);
    break;
  }
  }
  QString component;
  if (!pathComponent(text, component)) {
    out.refused = text;
    return base;
  }
  if (tooLong(component)) {
    out.tooLong = true;
    out.refused = component;
    return base;
  }
  const QString joined = Joined(base, component);
  // Checks once more that the result lies below the base. The root is exempt because its prefix
  // would be two slashes.
  if (!joined.startsWith(base + QLatin1Char('/')) && base != QLatin1String("/")) {
    out.refused = text;
    return base;
  }
  return joined;
}

QString PtDownloadNaming::newName(const PtNamingMedia& medium, const QString& sequence,
                                  const QDate& today) const {
  const QString& f = medium.name;
  // The last dot splits the name: a.b.CR2 gives base a.b and extension CR2.
  const int dot = f.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot < 0 ? QString() : f.mid(dot + 1);
  const QString base = dot < 0 ? f : f.left(dot);
  const QString n(chars.nameSeparator);
  // With an underscore, sequence 0001 and extension JPG this is _0001.JPG, which the rules that
  // build a name append.
  const QString tail = n + sequence + QLatin1Char('.') + extension;
  bool undated = false;
  // An undated medium takes today's date here, and the flag is not used: names carry no undated
  // mark.
  const QString d =
      PtDateForms::format(namingDate(medium.dateTime, today, undated), rename.form, chars);
  QString name;
  switch (rename.kind) {
  case PtRenameRule::Keep: return f;
  case PtRenameRule::Advanced: return medium.advancedName.isEmpty() ? f : medium.advancedName;
  case PtRenameRule::Today:
    name = PtDateForms::format(today, PtDateForms::todayPattern(), chars.dateSeparator) + tail;
    break;
  case PtRenameRule::ShotDate: name = d + tail; break;
  case PtRenameRule::CustomName: name = (customName.isEmpty() ? base : customName) + tail; break;
  case PtRenameRule::ShotDateCustom:
    // The empty case is separate so that no two separators meet: with date D, custom name Trip and
    // underscores the result is D_Trip_0001.JPG, without a custom name D_0001.JPG.
    name = customName.isEmpty() ? d + tail : d + n + customName + tail;
    break;
  case PtRenameRule::CustomShotDate:
    name = customName.isEmpty() ? d + tail : customName + n + d + tail;
    break;
  case PtRenameRule::SameAsSubfolder:
    // When the folder is refused or fixed to the base, this is the base folder's own name.
    name = LastComponent(targetFolder(medium, today, true)) + tail;
    break;
  case PtRenameRule::SameAsGroup: name = medium.groupName + tail; break;
  }
  // A file name is one component: no separator survives in it.
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  return name;
}

//===-- Metadata ----------------------------------------------------------------------===//

namespace {

// Whether the file is of a raw format the raw reader names.
bool IsRawFile(const QString& file) {
  const QString name = QFileInfo(file).fileName();
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return dot >= 0 && PtImageFile::getTGLSupportedExtensions()
                         .split(QLatin1Char(','), Qt::SkipEmptyParts)
                         .contains(name.mid(dot + 1), Qt::CaseInsensitive);
}

std::u16string_view View(const QString& text) {
  return std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

// The bytes of the file a path names, its escaped bytes as themselves;
// empty for a text that names no file faithfully.
std::string PathBytes(const QString& path) {
  std::string bytes;
  return PtNameBytes::ToBytes(View(path), bytes) ? bytes : std::string();
}

// The whole file at path (bytes); false when it cannot be read.
bool ReadFile(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  out.clear();
  char buffer[65536];
  ssize_t n;
  // Zero marks the end of the file; a read broken off by a signal is repeated, and another error
  // gives up after closing the descriptor.
  while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

// Writes bytes to path (bytes) through a sibling temporary file and a
// rename; the new file has the mode of any new file of the user.
bool ReplaceFile(const std::string& path, const std::string& bytes) {
  // The path must contain a slash, since the temporary file is made in the same directory: rename
  // replaces a file in one step within a single file system.
  const std::size_t slash = path.rfind('/');
  if (path.empty() || slash == std::string::npos)
    return false;
  std::string temp = path.substr(0, slash + 1) + ".qxfsidecar-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0)
    return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR)
      continue;
    // A write may take part of the bytes, so done advances by what was taken; a result of 0 counts
    // as failure, or the loop could spin forever.
    ok = w > 0;
    done += ok ? static_cast<std::size_t>(w) : 0;
  }
  // mkostemp creates the file readable and writable by its owner alone, hence the mode change. The
  // sync comes before the rename so that a crash does not leave the name on a file whose bytes
  // never reached the disk.
  ok = ok && ::fchmod(fd, VerifiedCopy::NewFileMode()) == 0 && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

} // namespace

bool PtMetadataChoice::apply(PtMediaMetadata& metadata, const QString& originalName) const {
  bool changed = false;
  if (kind == Basic) {
    if (!authors.isEmpty()) {
      metadata.setAuthor(authors);
      changed = true;
    }
    if (!copyright.isEmpty()) {
      metadata.setCopyright(copyright);
      changed = true;
    }
  } else if (kind == Template && !templateXmp.empty()) {
    try {
      metadata.appendXMPPacket(templateXmp.c_str());
      changed = true;
    } catch (...) {
      // An unreadable packet adds nothing.
    }
  }
  // Independent of kind: the name is kept even when neither basic values nor a template apply.
  if (preserveFileName) {
    metadata.setPreservedFileName(preservedName(originalName));
    changed = true;
  }
  return changed;
}

bool PtMetadataChoice::chosen() const {
  // Must stay in step with the conditions in apply, as stamp uses it to avoid opening a file for
  // nothing. A template that later proves unreadable still counts as chosen.
  return preserveFileName || (kind == Basic && (!authors.isEmpty() || !copyright.isEmpty())) ||
         (kind == Template && !templateXmp.empty());
}

QString PtMetadataChoice::preservedName(const QString& originalName) {
  if (!PtNameBytes::HoldsEscapes(View(originalName)))
    return originalName;
  return QString::fromStdString(PtNameBytes::EscapedText(View(originalName)));
}

PtStamp PtMetadataChoice::stamp(const QString& file, const QString& originalName) const {
  if (!chosen())
    return PtStamp::Nothing;
  // Exceptions from reading, merging or writing, the sidecar's included, become Failed here.
  try {
    PtMediaMetadata metadata(file);
    // A file whose metadata cannot be read is left as it is.
    if (!metadata.isValid())
      return IsRawFile(file) && stampSidecar(file, originalName) ? PtStamp::Written : PtStamp::Failed;
    // True when the template packet was unreadable and nothing else was chosen; the file is then
    // not rewritten.
    if (!apply(metadata, originalName))
      return PtStamp::Nothing;
    return metadata.writeToFile(file) ? PtStamp::Written : PtStamp::Failed;
  } catch (...) {
    return PtStamp::Failed;
  }
}

bool PtMetadataChoice::stampSidecar(const QString& file, const QString& originalName) const {
  // Starts empty, so that it holds just the chosen values and the merge below leaves the sidecar's
  // other properties alone.
  PtMediaMetadata chosen;
  if (!apply(chosen, originalName))
    return false;
  const QFileInfo info(file);
  // completeBaseName drops the last extension alone: /d/a.b.CR2 gives /d/a.b.xmp.
  const std::string sidecar = PathBytes(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".xmp"));
  if (sidecar.empty())
    return false;
  std::string packet;
  struct stat st;
  if (::lstat(sidecar.c_str(), &st) == 0) {
    // The sidecar beside it keeps what it holds and takes the chosen values.
    std::string bytes;
    if (!ReadFile(sidecar, bytes))
      return false;
    SXMPMeta merged;
    // A sidecar that is not valid XMP throws here, before the write, and stamp answers Failed with
    // the sidecar unchanged.
    merged.ParseFromBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
    SXMPUtils::AppendProperties(chosen.xmp(), &merged, kXMPUtil_DoAllProperties | kXMPUtil_ReplaceOldValues);
    merged.SerializeToBuffer(&packet, 0, 0);
  } else {
    chosen.xmp().SerializeToBuffer(&packet, 0, 0);
  }
  return ReplaceFile(sidecar, packet);
}

bool PtTurnCopy(const QString& file, int degrees) {
  if (degrees % 90 != 0)
    return false;
  // Brings the turn into 0 to 3 clockwise quarters, the added 4 handling negative remainders: -90
  // gives 3, 450 gives 1.
  const int quarters = ((degrees / 90) % 4 + 4) % 4;
  if (quarters == 0)
    return false;
  // Each orientation as a mirror (or none) followed by a clockwise turn.
  static const struct {
    bool mirrored;
    int angle;
  } kForms[9] = {{false, 0},  {false, 0},  {true, 0},   {false, 180}, {true, 180},
                 {true, 270}, {false, 90}, {true, 90},  {false, 270}};
  try {
    PtMediaMetadata metadata(file);
    if (!metadata.isValid())
      return false;
    // Used as the index into the table, so it must lie in 0 to 8; row 0 equals row 1, upright.
    const int now = metadata.getExifOrientation();
    const bool mirrored = kForms[now].mirrored;
    // A turn keeps the mirroring and adds to the angle: orientation 6 (90) turned by 90 gives 180,
    // which is 3; orientation 2 (mirrored, 0) gives mirrored 90, which is 7.
    const int angle = (kForms[now].angle + quarters * 90) % 360;
    // Rows 1 to 8 cover both mirror states at four angles, so one matches; starting at 1 keeps 0
    // from being written.
    for (int value = 1; value <= 8; ++value)
      if (kForms[value].mirrored == mirrored && kForms[value].angle == angle)
        return metadata.setExifOrientation(value) && metadata.writeToFile(file);
  } catch (...) {
  }
  return false;
}

namespace PtMetadataText {

QStringList splitAuthors(const QString& text) {
  QStringList authors;
  // Semicolon, comma and the full-width semicolon separate authors; "Ann; Bo,,Cy" gives three
  // names because empty pieces are dropped.
  static const QRegularExpression separators(QStringLiteral("[;,\\x{FF1B}]"));
  for (const QString& piece : text.trimmed().split(separators)) {
    const QString author = piece.trimmed();
    if (!author.isEmpty())
      authors << author;
  }
  return authors;
}

QString basicSummary(const QStringList& authors, const QString& copyright) {
  QString summary = authors.join(Z("$$$/DoDidirIrazav/AuthorSummarySeparator=, "));
  // The comma appears only between two non-empty halves; with one half missing the other stands
  // alone.
  if (!summary.isEmpty() && !copyright.isEmpty())
    summary += QStringLiteral(", ");
  return summary + copyright;
}

} // namespace PtMetadataText
