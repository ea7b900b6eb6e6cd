//===- fetchora/ptplatform/gui/PtDate.h -----------------------------------===//
//
// Local dates and times of media, and the system's date and time formats.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_GUI_PTDATE_H
#define FETCHORA_PTPLATFORM_GUI_PTDATE_H

#include <QDateTime>
#include <QString>

class QTime;

// One local date and time with milliseconds; invalid when made from the time
// value 0 or from impossible fields.
class PtDate {
public:
  // Now.
  PtDate();
  PtDate(int year, int month, int day, int hour, int minute, int second, int msec);
  // Seconds since 1970 as local calendar time; 0 is no date.
  explicit PtDate(const long long& seconds);
  // Milliseconds since 1970 as local calendar time.
  static PtDate fromMSecsSinceEpoch(long long msecs);

  // True when the fields form a valid date and time.
  bool setLocalTime(int year, int month, int day, int hour, int minute, int second, int msec);
  // Seconds since 1970, the system deciding whether daylight-saving time
  // applies; 0 when the value cannot be converted.
  long long localTime64() const;
  // The same seconds for the fields as local time, without a PtDate: the
  // start of each local hour is converted once per thread and kept (unless
  // the offset changes within that hour), so that converting the dates of
  // many files takes none of the system's time-zone locks. 0 for impossible
  // fields.
  static long long localSeconds(int year, int month, int day, int hour, int minute, int second);

  bool isValid() const { return mDateTime.isValid(); }
  int year() const { return mDateTime.date().year(); }
  int month() const { return mDateTime.date().month(); }
  int day() const { return mDateTime.date().day(); }
  int hour() const { return mDateTime.time().hour(); }
  int minute() const { return mDateTime.time().minute(); }
  int second() const { return mDateTime.time().second(); }
  int msec() const { return mDateTime.time().msec(); }
  const QDateTime& dateTime() const { return mDateTime; }

private:
  QDateTime mDateTime;
};

// The system's short-date order and time format, read through the default
// locale (the system's unless the program chose another).
class PtDateTimeUtil {
public:
  enum { kMonthDayYear = 0, kDayMonthYear = 1, kYearMonthDay = 2 };

  // The stored order when set, else the system's; false (with order 0)
  // when the system's cannot be told.
  static bool getShortDateFormatOrder(int& order);
  // The time in the system's format without its seconds; empty when show
  // is false.
  static QString getAMPMString(const QTime& time, bool show);
  static QString getAMPMString(const PtDate& date, bool show);

  // -1: ask the system.
  static int mDateFormatOrder;
};

#endif
