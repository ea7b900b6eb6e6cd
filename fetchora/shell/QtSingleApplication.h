// QtSingleApplication.h - a Qt application that knows whether another copy of it runs and can message it.
#ifndef FETCHORA_SHELL_QTSINGLEAPPLICATION_H
#define FETCHORA_SHELL_QTSINGLEAPPLICATION_H

#include <QApplication>
#include <QString>

#include <memory>

// The first copy of a program with a given id holds a lock file and listens
// on a local (AF_UNIX) socket named by the id; later copies find the lock
// taken, send their message through the socket and wait for the answer.
// Both live in the user's private runtime folder (see socketFolder), so no
// other user can answer for the running copy or block it, and the running
// copy only accepts peers of its own user. Messages are read on the main
// loop and reported by messageReceived.
class QtSingleApplication : public QApplication {
  Q_OBJECT

public:
  QtSingleApplication(const QString& id, int& argc, char** argv);
  ~QtSingleApplication() override;

  const QString& id() const;
  // True when another copy holds the lock. Takes the lock when it is free.
  bool isRunning();
  // Sends message to the running copy and waits at most timeout ms for its
  // answer. False when this is the first copy or nobody answered in time.
  bool sendMessage(const QString& message, int timeout = 5000);
  // Becomes the running copy (takes the lock and listens). Does nothing when
  // another copy holds the lock or the socket cannot be made.
  void initialize(bool activate = true);
  // True once initialize listens.
  bool isListening() const;

  // The user's private folder for the lock and the socket:
  // $XDG_RUNTIME_DIR when it is a private folder of this user, else a
  // "fetchora-<uid>" folder in $TMPDIR or /tmp that this user owns with mode
  // 0700, else the process's private temporary folder (then copies cannot
  // find each other, and each runs alone).
  static QString socketFolder();

signals:
  void messageReceived(const QString& message);

private:
  struct Private;
  std::unique_ptr<Private> d;
};

#endif
