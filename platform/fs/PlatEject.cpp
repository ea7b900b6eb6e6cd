//===- platform/fs/PlatEject.cpp - Unmounting and ejecting volumes --------===//

#include "platform/fs/PlatEject.h"

#include <atomic>
#include <mutex>
#include <string>

#include <cerrno>

#include <sys/mount.h>

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QList>
#include <QVariantMap>

#include "platform/fs/PlatEjectTesting.h"
#include "platform/fs/PlatFS.h"

namespace plat::fs {

// The ejector the tests set in place of the system (PlatEjectTesting.cpp).
std::mutex gEjectorLock;
VolumeEjector gEjector = nullptr;
void* gEjectorData = nullptr;

namespace {

constexpr int16_t kNoSuchVolume = -35;
constexpr int16_t kBusy = -47;
constexpr int16_t kAccessDenied = -5000;
constexpr int16_t kFailed = -1;
constexpr int kCallTimeoutMs = 30000;

const char* const kService = "org.freedesktop.UDisks2";
const char* const kManagerPath = "/org/freedesktop/UDisks2/Manager";

int16_t ResultOf(const QDBusError& error) {
  const QString name = error.name();
  if (name == QLatin1String("org.freedesktop.UDisks2.Error.DeviceBusy"))
    return kBusy;
  if (name == QLatin1String("org.freedesktop.UDisks2.Error.NotAuthorized") ||
      name == QLatin1String("org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain") ||
      name == QLatin1String("org.freedesktop.UDisks2.Error.NotAuthorizedDismissed"))
    return kAccessDenied;
  return kFailed;
}

QVariant Property(QDBusConnection& bus, const QString& path, const char* interface,
                  const char* name) {
  QDBusInterface props(kService, path, "org.freedesktop.DBus.Properties", bus);
  props.setTimeout(kCallTimeoutMs);
  QDBusReply<QDBusVariant> reply = props.call("Get", QString::fromLatin1(interface),
                                              QString::fromLatin1(name));
  return reply.isValid() ? reply.value().variant() : QVariant();
}

int16_t EjectThroughUDisks(const std::string& device) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected())
    return kFailed;
  QDBusInterface manager(kService, kManagerPath, "org.freedesktop.UDisks2.Manager", bus);
  manager.setTimeout(kCallTimeoutMs);
  if (!manager.isValid())
    return kFailed;
  QVariantMap spec;
  spec.insert("path", QString::fromLocal8Bit(device.data(), static_cast<int>(device.size())));
  QDBusReply<QList<QDBusObjectPath>> found = manager.call("ResolveDevice", spec, QVariantMap());
  if (!found.isValid() || found.value().isEmpty())
    return kFailed;
  const QString block = found.value().first().path();

  QDBusInterface filesystem(kService, block, "org.freedesktop.UDisks2.Filesystem", bus);
  filesystem.setTimeout(kCallTimeoutMs);
  QDBusMessage unmounted = filesystem.call("Unmount", QVariantMap());
  if (unmounted.type() == QDBusMessage::ErrorMessage)
    return ResultOf(QDBusError(unmounted));

  // The volume is gone; ejecting the medium is a courtesy that may fail.
  const QVariant drive = Property(bus, block, "org.freedesktop.UDisks2.Block", "Drive");
  const QString drivePath = drive.value<QDBusObjectPath>().path();
  if (drivePath.isEmpty() || drivePath == QLatin1String("/"))
    return 0;
  const bool removable =
      Property(bus, drivePath, "org.freedesktop.UDisks2.Drive", "Removable").toBool() ||
      Property(bus, drivePath, "org.freedesktop.UDisks2.Drive", "Ejectable").toBool();
  if (removable) {
    QDBusInterface driveInterface(kService, drivePath, "org.freedesktop.UDisks2.Drive", bus);
    driveInterface.setTimeout(kCallTimeoutMs);
    driveInterface.call("Eject", QVariantMap());
  }
  return 0;
}

// The mount itself, by the system call (no program, no shell): what the
// desktop does for a volume UDisks2 does not manage, allowed when the
// process may unmount it (its own mount namespace, or root).
int16_t UnmountDirectly(const std::string& mountPoint) {
  if (mountPoint.empty() || mountPoint == "/")
    return kFailed;
  if (::umount2(mountPoint.c_str(), UMOUNT_NOFOLLOW) == 0)
    return 0;
  switch (errno) {
  case EBUSY:
    return kBusy;
  case EPERM:
    return kAccessDenied;
  default:
    return kFailed;
  }
}

} // namespace

int16_t EjectVolume(int16_t refNum) {
  VolumeEjector ejector;
  void* data;
  {
    std::lock_guard<std::mutex> hold(gEjectorLock);
    ejector = gEjector;
    data = gEjectorData;
  }
  if (ejector)
    return ejector(refNum, data);
  VolumeInfo info;
  if (GetVolumeDescription(refNum, info) != 0)
    return kNoSuchVolume;
  // UDisks2 acts on a whole device's file system: a folder of one mounted
  // elsewhere (a bind mount) or what is no device is unmounted where it is.
  if (info.bound || info.source.empty() || info.source[0] != '/')
    return UnmountDirectly(info.mountPoint);
  const int16_t result = EjectThroughUDisks(info.source);
  return result == kFailed ? UnmountDirectly(info.mountPoint) : result;
}

} // namespace plat::fs
