// ShellTestSupport.h - application objects, a private runtime folder and an alert responder for the shell tests.
#ifndef FETCHORA_SHELL_TESTS_SHELLTESTSUPPORT_H
#define FETCHORA_SHELL_TESTS_SHELLTESTSUPPORT_H

#include "fetchora/shell/CApplication.h"
#include "fetchora/shell/tests/ShellTestModule.h"
#include "fetchora/tovikqt/widgets/PtMessageBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Every test process uses its own private XDG_RUNTIME_DIR, so the
// single-instance socket never meets another run's.
inline const QString& PrivateRuntimeFolder()
{
  static QTemporaryDir* dir = [] {
    auto* d = new QTemporaryDir;
    QFile::setPermissions(d->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(d->path()));
    return d;
  }();
  static const QString path = dir->path();
  return path;
}

// Argument storage that outlives the application made from it.
class TestArgs {
public:
  explicit TestArgs(std::vector<std::string> args = {})
  {
    mStrings.push_back("fetchora_shell_tests");
    for (auto& a : args)
      mStrings.push_back(a);
    for (auto& s : mStrings)
      mArgv.push_back(s.data());
    mArgv.push_back(nullptr);
    mArgc = static_cast<int>(mStrings.size());
  }
  int& argc() { return mArgc; }
  char** argv() { return mArgv.data(); }

private:
  std::vector<std::string> mStrings;
  std::vector<char*> mArgv;
  int mArgc;
};

// A CApplication with its arguments; one at a time per process.
struct TestApp {
  explicit TestApp(std::vector<std::string> args = {}) : args(std::move(args))
  {
    PrivateRuntimeFolder();
    QString id = QStringLiteral("QXFSingleInstanceQXF");
    app = std::make_unique<CApplication>(id, this->args.argc(), this->args.argv());
  }
  TestArgs args;
  std::unique_ptr<CApplication> app;
};

// Answers the alerts that appear while it lives: records caption and text,
// then presses the button with the given text, or closes the alert as
// Escape does when the text is empty. Also closes a top-level dialog that is
// not an alert when closeDialogs is set.
class AlertResponder : public QObject {
public:
  struct Seen {
    QString caption;
    QString text;
    QStringList buttons;
  };

  explicit AlertResponder(QString press = QString(), bool closeDialogs = false)
      : mPress(std::move(press)), mCloseDialogs(closeDialogs)
  {
    connect(&mTimer, &QTimer::timeout, this, &AlertResponder::poll);
    mTimer.start(10);
  }

  std::vector<Seen> seen;

private:
  void poll()
  {
    if (auto* box = qobject_cast<PtMessageBox*>(QApplication::activeModalWidget())) {
      auto* label = box->findChild<QLabel*>(QStringLiteral("messageBox.label"));
      Seen s{box->windowTitle(), label ? label->text() : QString(), {}};
      QAbstractButton* target = nullptr;
      for (int i = 0; i < 5; ++i) {
        auto* b = box->findChild<QPushButton*>(QStringLiteral("messageBox.button%1").arg(i));
        if (!b)
          continue;
        s.buttons << b->text();
        if (!mPress.isEmpty() && b->text() == mPress)
          target = b;
      }
      seen.push_back(s);
      if (target)
        target->click();
      else
        box->reject();
      return;
    }
    // Only once the event loop runs: closing before it starts would leave it
    // waiting for a window that is already gone.
    if (mCloseDialogs && QThread::currentThread()->loopLevel() > 0) {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == QLatin1String("FetchoraTestDialog")) {
          ++closedDialogs;
          w->close();
        }
      }
    }
  }

  QString mPress;
  bool mCloseDialogs;
  QTimer mTimer;

public:
  int closedDialogs = 0;
};

// Runs the event loop until done() or the deadline (generous: CI machines
// may be slow); returns done().
inline bool SpinUntil(const std::function<bool()>& done, int ms = 30000)
{
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

#endif
