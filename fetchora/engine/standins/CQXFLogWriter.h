// CQXFLogWriter.h - STAND-IN for the XML download-log writer that the Quix client owns.
//
// STAND-IN until "Download engine II" brings the log: it keeps the sink's
// log callbacks, file formats and application texts that the client hands
// it, and writes nothing.
#ifndef FETCHORA_ENGINE_STANDINS_CQXFLOGWRITER_H
#define FETCHORA_ENGINE_STANDINS_CQXFLOGWRITER_H

#include "fetchora/engine/QuixInterfaces.h"

#include <QString>

class CQXFLogWriter {
public:
  CQXFLogWriter() = default;
  ~CQXFLogWriter();
  CQXFLogWriter(const CQXFLogWriter&) = delete;
  CQXFLogWriter& operator=(const CQXFLogWriter&) = delete;

  // Each keeps a reference of its own.
  void SetQXFLogCallbacks(IQXFLogCallbacks* callbacks);
  void SetFileFormatInfo(IFileFormat* formats);
  void SetAppInfo(const QString& name, const QString& version);
  // Ends the session's log.
  void Finish() {}
  // Drops the callbacks and formats.
  void Clear();

  IQXFLogCallbacks* callbacks() const { return mCallbacks; }
  const QString& appName() const { return mAppName; }
  const QString& appVersion() const { return mAppVersion; }

private:
  IQXFLogCallbacks* mCallbacks = nullptr;
  IFileFormat* mFormats = nullptr;
  QString mAppName;
  QString mAppVersion;
};

#endif
