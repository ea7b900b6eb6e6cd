// PtMountWatcher.cpp - tells the GUI thread when a card is mounted or unmounted where the desktop mounts removable media.
#include "fetchora/engine/PtMountWatcher.h"

#include "fetchora/engine/volumescan/VolumeScan.h"

#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

PtMountWatcher::PtMountWatcher(QObject* parent)
    : PtMountWatcher(QStringLiteral("/proc/self/mountinfo"), VolumeScan::RemovableMediaRoots(), parent)
{
}

PtMountWatcher::PtMountWatcher(const QString& mountTable, std::vector<std::string> roots, QObject* parent)
    : QObject(parent), mRoots(std::move(roots))
{
  mFd = ::open(QFile::encodeName(mountTable).constData(), O_RDONLY | O_CLOEXEC);
  mMounts = read();
  if (mFd >= 0) {
    // The kernel's mark of a changed table reads as an exceptional
    // condition (POLLPRI).
    mNotifier = new QSocketNotifier(mFd, QSocketNotifier::Exception, this);
    connect(mNotifier, &QSocketNotifier::activated, this, [this] { recheck(); });
  }
}

PtMountWatcher::~PtMountWatcher()
{
  delete mNotifier;
  if (mFd >= 0)
    ::close(mFd);
}

std::vector<std::string> PtMountWatcher::read() const
{
  if (mFd < 0)
    return {};
  return VolumeScan::MountsBelow(VolumeScan::ReadMountTable(mFd), mRoots);
}

bool PtMountWatcher::recheck()
{
  std::vector<std::string> now = read();
  if (now == mMounts)
    return false;
  mMounts = std::move(now);
  emit mountsChanged();
  return true;
}
