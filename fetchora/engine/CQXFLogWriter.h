// CQXFLogWriter.h - the XML download log: one file per session with the application, the device, the formats and every item.
//
// The sink decides through its log callbacks whether a session is logged,
// where and with which sections. The log is written to a temporary file
// beside its path and gets its name only when the session is closed,
// without replacing a file (a taken name moves on to the next free one);
// a writer destroyed or cleared in the middle of a session leaves no file.
// Every attribute is escaped; dates and sizes are 64-bit. Names are
// written as shown, with a U+FFFD for each byte that is not UTF-8; an
// item whose copy, original or folder holds such bytes has them in
// "filenamebytes", "nameondevicebytes" or "pathbytes", each stray byte
// written \xE9 and each backslash doubled. An item whose copy did not
// take the chosen metadata says metadata="not written". The originals an
// import asked to delete and the device kept are added to the log written
// before it, as notdeleted elements with the reason, before the session's
// end. Used only on the download worker thread.
#ifndef FETCHORA_ENGINE_CQXFLOGWRITER_H
#define FETCHORA_ENGINE_CQXFLOGWRITER_H

#include "fetchora/engine/QuixInterfaces.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class CQXFLogWriter {
public:
  CQXFLogWriter() = default;
  ~CQXFLogWriter();
  CQXFLogWriter(const CQXFLogWriter&) = delete;
  CQXFLogWriter& operator=(const CQXFLogWriter&) = delete;

  //===-- Set up by the Quix client ----------------------------------------===//

  // Each keeps a reference of its own. New callbacks finish a session
  // that is still open.
  void SetQXFLogCallbacks(IQXFLogCallbacks* callbacks);
  void SetFileFormatInfo(IFileFormat* formats);
  void SetAppInfo(const QString& name, const QString& version);

  //===-- One session -------------------------------------------------------===//

  // Starts a session as the callbacks' settings say.
  int Init();
  // Kept only when the session logs its device (flag 0x10).
  int SetDeviceInfo(const CPropSource& source);
  // Logs one item; tagName is UTF-8 or null; metadataNotWritten when its
  // copy did not take the chosen metadata.
  int SetMediaInfo(const CPropSinkMediaItem2& item, const char* tagName, bool metadataNotWritten = false);
  // Why a copy ended early, logged as the session's custom data.
  void SetSessionFailureText(const QString& text) { mFailureText = text; }
  int CommitInitSessionData();
  // Closes the session and gives the log its name.
  int CommitFinalSessionData();
  // Closes the session, then drops the callbacks.
  int Finish();
  // Drops callbacks and formats; an unfinished log is removed.
  void Clear();
  // Adds the originals (name on the device, reason) that stayed on the
  // device to the log the last session closed, through a temporary file
  // renamed over it; false when that session left no log or it cannot be
  // rewritten.
  bool AddNotDeleted(const std::vector<std::pair<QString, QString>>& kept);

  //===-- Helpers -----------------------------------------------------------===//

  // "yyyymmddThhmmss" in local time; 0 is now.
  static QString FromFiletimeToString(int64_t time);
  // Modification time (seconds since 1970) and size of folder/name.
  static bool GetFileCrTimeAndSize(const QString& name, const QString& folder, int64_t& time, int64_t& size);
  // The text with > < & ' " replaced by their entities.
  static std::string CXMLEscape(const std::string& text);
  // The dialog's default group name (its "Custom Name" group format, in the
  // interface's language): items in it are logged without a tag.
  static QString defaultGroupName();

  IQXFLogCallbacks* callbacks() const { return mCallbacks; }
  const QString& appName() const { return mAppName; }
  const QString& appVersion() const { return mAppVersion; }
  const QString& logPath() const { return mLogPath; }
  uint32_t logFlags() const { return mLogFlags; }

private:
  void write(const std::string& text);
  std::string collect(IEnumArbitraryData* data);
  void abandon();

  uint32_t mLogFlags = 0;
  QString mAppName;
  QString mAppVersion;
  QString mLogPath;
  CPropSource mDevice{};
  IFileFormat* mFormats = nullptr;
  IQXFLogCallbacks* mCallbacks = nullptr;
  FILE* mFile = nullptr;
  std::string mTempPath;
  std::string mClosedPath; // the log the last session closed, while it is ours to add to
  bool mHeaderWritten = false;
  bool mSessionClosed = false;
  QString mFailureText;
};

#endif
