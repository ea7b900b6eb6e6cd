// QtSingleApplication.cpp - single-instance lock and local message socket.
#include "fetchora/shell/QtSingleApplication.h"

#include "fetchora/ptplatform/public/includes/PtTempFolder.h"
#include "platform/app/PlatSingleInstance.h"

#include <QFile>

// Keeps the id and a platform single-instance object behind a private struct; the application
// class forwards its running check, sending and listening to that object. Message text crosses
// this boundary as UTF-8 bytes, while the id and the folder use the file name encoding. Received
// messages come back through a callback that emits a Qt signal.
struct QtSingleApplication::Private {
  QString id;
  std::unique_ptr<plat::app::SingleInstance> instance;
};

QtSingleApplication::QtSingleApplication(const QString& id, int& argc, char** argv)
    : QApplication(argc, argv), d(new Private)
{
  d->id = id;
  d->instance = std::make_unique<plat::app::SingleInstance>(QFile::encodeName(id).toStdString(),
                                                            QFile::encodeName(socketFolder()).toStdString());
}

QtSingleApplication::~QtSingleApplication() = default;

const QString& QtSingleApplication::id() const
{
  return d->id;
}

QString QtSingleApplication::socketFolder()
{
  const std::string folder = plat::app::SingleInstance::UserFolder("fetchora");
  if (!folder.empty())
    return QFile::decodeName(folder.c_str());
  // A failure thrown while getting the fallback folder becomes a null string, so the caller sees
  // no exception from it.
  try {
    return QFile::decodeName(PtPrivateTempFolder().c_str());
  } catch (...) {
    return QString();
  }
}

bool QtSingleApplication::isRunning()
{
  return d->instance->IsRunning();
}

bool QtSingleApplication::sendMessage(const QString& message, int timeout)
{
  return d->instance->SendMessage(message.toUtf8().toStdString(), timeout);
}

void QtSingleApplication::initialize(bool)
{
  d->instance->Listen([this](const std::string& message) {
    // Passing the length keeps zero bytes inside a message, where a plain C string conversion
    // would stop at the first one.
    emit messageReceived(QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
  });
}

bool QtSingleApplication::isListening() const
{
  return d->instance->IsListening();
}
