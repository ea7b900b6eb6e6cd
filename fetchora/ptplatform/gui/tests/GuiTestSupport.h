//===- fetchora/ptplatform/gui/tests/GuiTestSupport.h ---------------------===//
//
// The application object and temporary folders that the GUI utility tests
// share.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_GUI_TESTS_GUITESTSUPPORT_H
#define FETCHORA_PTPLATFORM_GUI_TESTS_GUITESTSUPPORT_H

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>

// Widgets, pixmaps and font metrics need one application object; tests make
// it on first use and keep it for the run.
inline void EnsureGuiApp() {
  static int argc = 1;
  static char name[] = "fetchora_ptplatform_gui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
  (void)app;
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(bytes);
}

inline QByteArray Utf16LE(const QString& text) {
  QByteArray out("\xFF\xFE", 2);
  for (QChar c : text) {
    out += char(c.unicode() & 0xFF);
    out += char(c.unicode() >> 8);
  }
  return out;
}

inline QByteArray PropertyListXml(const QString& body) {
  return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                         "<plist version=\"1.0\"><dict>") +
          body + QStringLiteral("</dict></plist>\n"))
      .toUtf8();
}

// Sets an environment variable for the life of a scope.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const QString& value)
      : mName(name), mHad(qEnvironmentVariableIsSet(name)), mOld(qgetenv(name)) {
    qputenv(name, value.toUtf8());
  }
  ~ScopedEnv() {
    if (mHad)
      qputenv(mName, mOld);
    else
      qunsetenv(mName);
  }

private:
  const char* mName;
  bool mHad;
  QByteArray mOld;
};

#endif
