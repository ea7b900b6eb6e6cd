// EngineTestSupport.h - the Qt application and small helpers shared by the engine tests.
#ifndef FETCHORA_ENGINE_TESTS_ENGINETESTSUPPORT_H
#define FETCHORA_ENGINE_TESTS_ENGINETESTSUPPORT_H

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QString>

#include "fetchora/engine/tests/plugins/QuixTestControl.h"

#include <QFile>

#include <cstdint>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// One QApplication for the whole test process, made on first use.
inline QApplication* EngineTestApp()
{
  static int argc = 1;
  static char name[] = "fetchora_engine_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    static QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return app;
}

inline std::u16string U16(const char* s)
{
  std::u16string out;
  while (*s)
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s++)));
  return out;
}

inline const uint16_t* Ucs(const std::u16string& s) { return reinterpret_cast<const uint16_t*>(s.c_str()); }
inline const uint16_t* Ucs(const QString& s) { return reinterpret_cast<const uint16_t*>(s.utf16()); }

template <std::size_t N> QString FromUcs(const uint16_t (&text)[N])
{
  std::size_t n = 0;
  while (n < N && text[n])
    ++n;
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), static_cast<qsizetype>(n));
}

// Runs the event loop until done answers true; false when the hang guard
// (two minutes) ends the wait first.
inline bool PumpUntil(const std::function<bool()>& done)
{
  QDeadlineTimer deadline(120000); // a hang guard only
  while (!done()) {
    if (deadline.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

// A home of its own: HOME, XDG_CONFIG_HOME and XDG_DATA_HOME lie inside a
// temporary folder until it goes, so that no setting or download reaches
// the user's own.
class PrivateHome {
public:
  PrivateHome()
  {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"})
      mSaved.emplace_back(name, qgetenv(name));
    qputenv("HOME", QFile::encodeName(mDir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/data")));
  }
  ~PrivateHome()
  {
    for (const auto& [name, value] : mSaved)
      value.isNull() ? qunsetenv(name) : qputenv(name, value);
  }
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;
  QString path() const { return mDir.path(); }

private:
  QTemporaryDir mDir;
  std::vector<std::pair<const char*, QByteArray>> mSaved;
};

// A private application folder (0700) whose "quixplugins" folder holds
// copies of plug-ins.
class AppFolder {
public:
  AppFolder()
  {
    QDir(mDir.path()).mkpath(QStringLiteral("quixplugins"));
    QFile::setPermissions(plugins(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ExeGroup);
  }
  QString path() const { return mDir.path(); }
  QString plugins() const { return mDir.path() + QStringLiteral("/quixplugins"); }
  // Copies the plug-in into folder (default: the plug-in folder) as name.
  QString add(const char* built, const QString& name, QString folder = QString()) const
  {
    if (folder.isEmpty())
      folder = plugins();
    const QString to = folder + QLatin1Char('/') + name;
    QFile::remove(to);
    QFile::copy(QString::fromUtf8(built), to);
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    return to;
  }

private:
  QTemporaryDir mDir;
};

// The control block of a loaded test plug-in, or null when it is not loaded.
inline QuixTestControl* ControlOf(const QString& path)
{
  void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (!handle)
    return nullptr;
  auto proc = reinterpret_cast<QuixTestControlProc>(::dlsym(handle, "QuixTestControlBlock"));
  ::dlclose(handle);
  return proc ? proc() : nullptr;
}

inline bool IsLoaded(const QString& path)
{
  void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (handle)
    ::dlclose(handle);
  return handle != nullptr;
}

#endif
