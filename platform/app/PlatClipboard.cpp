//===- platform/app/PlatClipboard.cpp -------------------------------------===//
#include "platform/app/PlatClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace plat::app {

// Converts between UTF-8 and QString around Qt's clipboard; when Qt has no clipboard object, a put
// does nothing and a read gives an empty string.
void PutClipboardText(std::string_view utf8) {
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    clipboard->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string ClipboardText() {
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    return clipboard->text().toStdString();
  return {};
}

} // namespace plat::app
