// StartupTestApplication.h - an inert application interface that records what start-up tells it.
#pragma once

#include "fetchora/shellbase/testing/PtNullApplication.h"

#include <QList>
#include <QString>
#include <QStringList>

// Keeps splash texts, log calls and extension strings in lists, in call order, for a test to
// inspect after start-up.
class StartupTestApplication : public PtNullApplication {
public:
  QStringList statuses;
  QStringList logLines;
  QList<int> logLevels;
  QStringList extensions;

  void setSplashStatus(const QString& text) override { statuses.push_back(text); }
  void log(eLogFileLevel level, const QString& text) override
  {
    // Both lists grow together, so the same index means the same call.
    logLevels.push_back(int(level));
    logLines.push_back(text);
  }
  bool getGeneralShowFileDetailsFlag() override { return true; }
  bool getGeneralScaleThumbnailsFlag() override { return true; }
  // Records the string as received and adds nothing to it.
  void appendDynamicExtensions(QString& more) override { extensions.push_back(more); }
};
