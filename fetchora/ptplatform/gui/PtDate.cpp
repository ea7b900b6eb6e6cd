//===- fetchora/ptplatform/gui/PtDate.cpp ---------------------------------===//
//
// Local date values and the system's date order and time text.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/PtDate.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <cstdio>

// Converts between local calendar fields and time since 1970, and derives the short-date order and
// a time text without seconds from the default locale. An invalid QDateTime stands for no date and
// reads back as 0 seconds. localSeconds does the field conversion without a date object and keeps
// recent hours per thread.
int PtDateTimeUtil::mDateFormatOrder = -1;

PtDate::PtDate() : mDateTime(QDateTime::currentDateTime()) {}

PtDate::PtDate(int year, int month, int day, int hour, int minute, int second, int msec) {
  setLocalTime(year, month, day, hour, minute, second, msec);
}

PtDate::PtDate(const long long& seconds) {
  if (seconds != 0)
    mDateTime = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
}

PtDate PtDate::fromMSecsSinceEpoch(long long msecs) {
  // Starts from the no-date value, which spares the clock reading of the default constructor.
  // Unlike in the seconds constructor, 0 here is a valid moment.
  PtDate d(0LL);
  d.mDateTime = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
  return d;
}

bool PtDate::setLocalTime(int year, int month, int day, int hour, int minute, int second,
                          int msec) {
  const QDate date(year, month, day);
  const QTime time(hour, minute, second, msec);
  mDateTime = date.isValid() && time.isValid() ? QDateTime(date, time, Qt::LocalTime) : QDateTime();
  return mDateTime.isValid();
}

long long PtDate::localTime64() const {
  return mDateTime.isValid() ? mDateTime.toSecsSinceEpoch() : 0;
}

long long PtDate::localSeconds(int year, int month, int day, int hour, int minute, int second) {
  const QDate date(year, month, day);
  const QTime time(hour, minute, second);
  if (!date.isValid() || !time.isValid())
    return 0;
  struct Hour {
    long long key = -1;
    long long start = 0;
  };
  thread_local Hour hours[8];
  // Month stays below 13, day below 32 and hour below 24, so different hours get different keys.
  // 10 March 2024, 14 h gives 20210174. As 24 is a multiple of 8, the slot is the hour modulo 8,
  // here 6.
  const long long key = (((long long)year * 13 + month) * 32 + day) * 24 + hour;
  Hour& slot = hours[key & 7];
  if (slot.key != key) {
    const QDateTime start(date, QTime(hour, 0, 0), Qt::LocalTime), end(date, QTime(hour, 59, 59), Qt::LocalTime);
    // With a constant offset the hour's first and last seconds lie 3599 apart. Otherwise one start
    // cannot serve all its minutes, so the time is converted directly and nothing is stored.
    if (!start.isValid() || !end.isValid() || end.toSecsSinceEpoch() - start.toSecsSinceEpoch() != 3599) {
      // The offset changes within this hour.
      const QDateTime exact(date, time, Qt::LocalTime);
      return exact.isValid() ? exact.toSecsSinceEpoch() : 0;
    }
    slot = Hour{key, start.toSecsSinceEpoch()};
  }
  return slot.start + minute * 60 + second;
}

bool PtDateTimeUtil::getShortDateFormatOrder(int& order) {
  if (mDateFormatOrder != -1) {
    order = mDateFormatOrder;
    return true;
  }
  const QString format = QLocale().dateFormat(QLocale::ShortFormat);
  const qsizetype d = format.indexOf(QLatin1Char('d'));
  // The capital M matters: a small m means minutes in Qt formats.
  const qsizetype m = format.indexOf(QLatin1Char('M'));
  const qsizetype y = format.indexOf(QLatin1Char('y'));
  if (d < 0 || m < 0 || y < 0) {
    std::fprintf(stderr, "PtDateTimeUtil::getShortDateFormatOrder : Cannot get Resource\n");
    order = kMonthDayYear;
    return false;
  }
  // "yyyy-MM-dd" stops here, "dd.MM.yy" has d before M, and "M/d/yy" falls through to month first.
  if (y < d && y < m)
    order = kYearMonthDay;
  else if (d < m)
    order = kDayMonthYear;
  else
    order = kMonthDayYear;
  return true;
}

QString PtDateTimeUtil::getAMPMString(const QTime& time, bool show) {
  if (!show)
    return QString();
  // The system's time format with seconds, less any time-zone name.
  static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
  const QLocale locale;
  QString format = locale.timeFormat(QLocale::LongFormat);
  format.remove(zone);
  format = format.trimmed();

  // In 00:00:59 only the seconds can read "59", so its position shows where this locale puts them.
  const QString reference = locale.toString(QTime(0, 0, 59), format);
  QString text = locale.toString(time, format);
  const qsizetype at = reference.indexOf(QStringLiteral("59"));
  if (at <= 0)
    return at == 0 ? text.mid(2) : text;

  const QChar before = reference.at(at - 1);
  if (before.isDigit()) {
    // Counted from the end, because the hour may have fewer digits in one text than in the other.
    // With "HHmmss", 143005 loses its last two characters and gives 1430.
    const qsizetype fromEnd = reference.size() - at;
    text.remove(text.size() - fromEnd, 2);
    return text;
  }
  // The separator before the seconds, counted as it occurs in the reference.
  const qsizetype occurrences = reference.left(at).count(before);
  qsizetype pos = -1;
  for (qsizetype i = 0; i < occurrences; ++i) {
    // "12:00:59 AM" has its seconds after the second colon. In "2:30:05 PM" that colon is at 4,
    // not 6, and removing three characters there leaves "2:30 PM".
    pos = text.indexOf(before, pos + 1);
    if (pos < 0)
      return text;
  }
  text.remove(pos, 3);
  return text;
}

QString PtDateTimeUtil::getAMPMString(const PtDate& date, bool show) {
  return getAMPMString(QTime(date.hour(), date.minute(), date.second()), show);
}
