// PtMountWatcher.h - tells the GUI thread when a card is mounted or unmounted where the desktop mounts removable media.
//
// Watches the kernel's mount table (/proc/self/mountinfo): the kernel marks
// it changed (POLLPRI) whenever anything is mounted or unmounted, and the
// watcher then reads it again and compares the mounts below the removable
// media folders (/media/$USER, /run/media/$USER) with the last look. Only
// a difference there is told: a mount elsewhere (a pseudo file system, a
// container's) says nothing. The volume source lists the same mounts, so a
// device list made after mountsChanged has the new card in it.
//
// Substitute: the system's volume arrival notices; Linux only says that
// the table changed. Cameras that the camera source reaches over USB
// without a mount are not watched here.
//
// Lives on the thread that made it (the GUI thread), whose event loop
// delivers the kernel's notice.
#ifndef FETCHORA_ENGINE_PTMOUNTWATCHER_H
#define FETCHORA_ENGINE_PTMOUNTWATCHER_H

#include <QObject>
#include <QString>

#include <string>
#include <vector>

class QSocketNotifier;

class PtMountWatcher : public QObject {
  Q_OBJECT

public:
  // Watches /proc/self/mountinfo for the mounts below the removable media
  // folders of the effective user.
  explicit PtMountWatcher(QObject* parent = nullptr);
  // Watches the mount table at mountTable for mounts below roots (tests
  // give a file of their own, and call recheck).
  PtMountWatcher(const QString& mountTable, std::vector<std::string> roots, QObject* parent = nullptr);
  ~PtMountWatcher() override;
  PtMountWatcher(const PtMountWatcher&) = delete;
  PtMountWatcher& operator=(const PtMountWatcher&) = delete;

  // The mounts of the last look, in the table's order.
  const std::vector<std::string>& mounts() const { return mMounts; }
  // Reads the table again; when its mounts below the roots differ from the
  // last look, keeps them, emits mountsChanged and answers true.
  bool recheck();

signals:
  void mountsChanged();

private:
  std::vector<std::string> read() const;

  int mFd = -1;
  std::vector<std::string> mRoots;
  std::vector<std::string> mMounts;
  QSocketNotifier* mNotifier = nullptr;
};

#endif
