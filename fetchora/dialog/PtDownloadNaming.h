// PtDownloadNaming.h - the names of a download: target folders and subfolders by shot date, custom
// name or group, new file names from the rename presets, and the metadata stamped on the copies.
//
// A PtDownloadNaming is a plain value: the download dialog fills one from its
// controls to show examples and paths, and hands one to the download worker
// when Get Photos starts. The worker reads nothing else of the dialog while it
// copies, so the names of one download never change half-way.
//
// Every text that becomes a path component goes through pathComponent():
// '/' becomes '_' (as in an Advanced Rename name; ':' is refused by FAT
// and exFAT cards and SMB shares), and "", ".", ".." and texts holding NUL
// are refused (the base folder is used instead and the refusal is reported). A component of
// more than 255 bytes (UTF-8) is never shortened: the name is reported too
// long and the item fails.
#ifndef FETCHORA_DIALOG_PTDOWNLOADNAMING_H
#define FETCHORA_DIALOG_PTDOWNLOADNAMING_H

#include "fetchora/engine/PtDownloadDialogLink.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <string>

class PtMediaMetadata;

// The date forms of the naming presets, in list order.
enum class PtDateForm { yyyymmdd, yymmdd, mmddyy, mmdd, yyyymmmdd, mmmddyyyy };
constexpr int kDateFormCount = 6;

// The two characters that shape every date text, and the order of day and
// month.
struct PtNamingChars {
  QChar dateSeparator = QLatin1Char(' ');
  QChar nameSeparator = QLatin1Char(' ');
  bool dayFirst = false;
};

namespace PtDateForms {

// The QDate pattern with the placeholders %1 and %2 for the date
// separator: "yyyy%1MM%2dd" and so on, the day-first variant when asked.
QString pattern(PtDateForm form, bool dayFirst);
// The pattern of Today's Date: "yyyy%1MM%2dd".
QString todayPattern();
// The translated list texts, placeholders unfilled: "Shot Date (yyyy%1mm%2dd)"
// and so on; the group-name formats ("... + Custom Name" when asked).
QString shotDateText(PtDateForm form, bool dayFirst);
QString todayText();
QString groupFormatText(PtDateForm form, bool dayFirst, bool withCustomName);
// The forms with a month name, left out in the Japanese locale.
bool hasMonthName(PtDateForm form);
// text with %1 and %2 (or %1 alone) filled with the separator.
QString fill(const QString& text, QChar separator);
// The date in the pattern (placeholders unfilled) with the separator; month
// names in the interface language.
QString format(const QDate& date, const QString& pattern, QChar separator);
QString format(const QDate& date, PtDateForm form, const PtNamingChars& chars);
// The date and the time (hours and minutes) in the form's pattern extended
// by "%1hhmm".
QString formatWithTime(const QDateTime& when, PtDateForm form, const PtNamingChars& chars);

} // namespace PtDateForms

// The rule of a rename preset.
struct PtRenameRule {
  enum Kind {
    Keep,           // Do not rename files
    Today,          // Today's Date
    ShotDate,       // a shot-date preset
    CustomName,     // Custom Name
    ShotDateCustom, // shot date + custom name
    CustomShotDate, // custom name + shot date
    SameAsSubfolder,
    Advanced,       // the Advanced Rename rules
    SameAsGroup,    // Same as Group's Custom Name
  };
  Kind kind = Keep;
  PtDateForm form = PtDateForm::yyyymmdd;
  bool takesCustomName() const {
    return kind == CustomName || kind == ShotDateCustom || kind == CustomShotDate;
  }
  bool takesShotDate() const {
    return kind == ShotDate || kind == ShotDateCustom || kind == CustomShotDate;
  }
};

// One medium as the names see it.
struct PtNamingMedia {
  QString name;        // current file name
  long long dateTime = 0; // shot date (or the file's date), seconds since 1970; 0 none
  // Custom groups: the subfolder name of the medium's group, whether the
  // medium is its group's first checked one, and the group's custom name.
  QString groupFolder;
  bool firstOfGroup = false;
  QString groupName;
  // The name the Advanced Rename rules give it.
  QString advancedName;
};

// Where a folder name came from when it could not be used.
struct PtFolderOutcome {
  QString refused;      // a component that was refused (the base folder was used)
  bool tooLong = false; // a component over 255 bytes: the item fails
};

// The metadata stamped on each copy.
struct PtMetadataChoice {
  enum Kind { None, Basic, Template };
  Kind kind = None;
  QString templateName;
  std::string templateXmp; // may be empty: a template whose file could not be read
  QStringList authors;
  QString copyright;
  bool preserveFileName = false;

  // What a copy gets: author and copyright for Basic, the template packet
  // for a template, the preserved name when asked. Writes only the file
  // given (the copy, never an original). A raw file its reader cannot open
  // gets the chosen values in its XMP sidecar beside it instead (made, or
  // added to when there is one). Failed when values were chosen and
  // neither took them. Paths and the original's name may hold escaped
  // bytes (PtNameBytes.h): the files of those bytes are written, and the
  // preserved name keeps them as preservedName says.
  PtStamp stamp(const QString& file, const QString& originalName) const;
  // Whether there is anything to stamp.
  bool chosen() const;
  // The text a name is preserved as in XMP, which holds only UTF-8: the
  // name itself, or, for a name with bytes that are not UTF-8, the name
  // with each such byte written \xE9 and each backslash doubled (as the
  // download log writes it), so that its bytes can be read back.
  static QString preservedName(const QString& originalName);

private:
  // Puts the chosen values into the metadata; true when there was any.
  bool apply(PtMediaMetadata& metadata, const QString& originalName) const;
  bool stampSidecar(const QString& file, const QString& originalName) const;
};

// Turns the copy at file by degrees (a multiple of 90, clockwise when
// positive) in its metadata's orientation, never in its pixels: a raw file
// takes the turn in its sidecar. True when the file was written.
bool PtTurnCopy(const QString& file, int degrees);

class PtDownloadNaming : public PtCopyNames {
public:
  enum class Subfolder { Fixed, ShotDate, CustomGroups };

  PtNamingChars chars;
  // The folder the user chose, and for Subfolder::Fixed (None, Custom Name,
  // Today's Date) the complete target folder, fixed when the preset was
  // chosen.
  QString baseFolder;
  QString fixedFolder;
  Subfolder subfolder = Subfolder::Fixed;
  PtDateForm subfolderForm = PtDateForm::yyyymmdd;
  PtRenameRule rename;
  // The custom name of the rename presets (C), empty when none was typed.
  QString customName;
  PtMetadataChoice metadata;
  // The per-medium facts the worker cannot know (custom groups, Advanced
  // Rename), by media id.
  std::map<uint32_t, PtNamingMedia> media;

  // The folder of one medium; today is the date used for undated media.
  // withoutUndatedMark leaves out the "(Unknown Dates)" suffix. outcome
  // (when given) reports a refused or too long component; the folder is
  // then the base folder.
  QString targetFolder(const PtNamingMedia& medium, const QDate& today, bool withoutUndatedMark,
                       PtFolderOutcome* outcome = nullptr) const;
  // The new file name of one medium with the sequence text; empty is never
  // returned (Do not rename gives the current name).
  QString newName(const PtNamingMedia& medium, const QString& sequence, const QDate& today) const;
  // Whether the names depend on the media's shot dates.
  bool usesShotDates() const override;

  // The worker's questions while it copies (PtCopyNames): a medium is the
  // one of media (when listed) with the worker's name and shot date, and
  // folders and names are those of today's date.
  long long shotDateOf(const QString& path, int mediaType, long long fileDate) const override;
  QString folderFor(uint32_t mediaId, const QString& name, long long shotDate,
                    bool& tooLong) const override;
  QString nameFor(uint32_t mediaId, const QString& name, long long shotDate,
                  const QString& sequence) const override;
  PtStamp stampCopy(const QString& file, const QString& originalName) const override;
  bool turnCopy(const QString& file, int degrees) const override;

  // The naming date of a medium: its date, or today (undated) when it has
  // none or it is not a valid date.
  static QDate namingDate(long long dateTime, const QDate& today, bool& undated);
  // A text as one path component: '/' becomes '_'; false for "", ".",
  // ".." and a text holding NUL.
  static bool pathComponent(const QString& text, QString& out);
  // More than 255 bytes in UTF-8.
  static bool tooLong(const QString& component);
  // The undated suffix with the name separator: " (Unknown Dates)".
  static QString undatedSuffix(QChar nameSeparator);
  // The shot date of a file from its metadata (images), else fileDate.
  static long long readShotDate(const QString& path, int mediaType, long long fileDate);
};

namespace PtMetadataText {
// The author edit's text split at ',', ';' and U+FF1B, each piece stripped,
// empty ones dropped.
QStringList splitAuthors(const QString& text);
// The summary of Basic Metadata: the authors joined by ", ", then ", " and
// the copyright; empty when both are.
QString basicSummary(const QStringList& authors, const QString& copyright);
} // namespace PtMetadataText

#endif
