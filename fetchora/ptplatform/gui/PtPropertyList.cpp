//===- fetchora/ptplatform/gui/PtPropertyList.cpp -------------------------===//
//
// Reads the string values of XML property lists with Qt's stream reader.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/PtPropertyList.h"

#include <QByteArray>
#include <QFile>
#include <QXmlStreamReader>

#include <memory>

namespace {

// Settings files are a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxPropertyListBytes = 4 * 1024 * 1024;

} // namespace

PtPropertyList* PtPropertyList::fromXml(const QByteArray& xml) {
  QXmlStreamReader reader(xml);
  std::unique_ptr<PtPropertyList> list(new PtPropertyList);

  // <plist> holding one <dict>; a bare <dict> root is accepted as well.
  if (!reader.readNextStartElement())
    return nullptr;
  if (reader.name() == QLatin1String("plist") && !reader.readNextStartElement())
    return nullptr;
  if (reader.name() != QLatin1String("dict"))
    return nullptr;

  QString key;
  bool haveKey = false;
  while (reader.readNextStartElement()) {
    if (reader.name() == QLatin1String("key")) {
      key = reader.readElementText();
      haveKey = true;
      continue;
    }
    Value value;
    if (reader.name() == QLatin1String("string")) {
      value.isString = true;
      value.text = reader.readElementText();
    } else {
      reader.skipCurrentElement();
    }
    if (haveKey)
      list->mValues.insert(key, value);
    haveKey = false;
  }
  // The rest of the document must be well formed too.
  while (!reader.atEnd())
    reader.readNext();
  if (reader.hasError())
    return nullptr;
  return list.release();
}

bool PtPropertyList::getString(const QString& key, QString& value) const {
  const auto it = mValues.constFind(key);
  if (it == mValues.constEnd() || !it->isString)
    return false;
  value = it->text;
  return true;
}

PtPropertyList* CreateMyPropertyListFromFile(const char* path) {
  if (!path)
    return nullptr;
  QFile file(QString::fromUtf8(path));
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPropertyListBytes)
    return nullptr;
  const QByteArray bytes = file.read(kMaxPropertyListBytes + 1);
  if (bytes.size() > kMaxPropertyListBytes)
    return nullptr;
  return PtPropertyList::fromXml(bytes);
}
