//===- fetchora/ptplatform/gui/PtPropertyList.h ---------------------------===//
//
// The string values of an XML property list file, read by key.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_GUI_PTPROPERTYLIST_H
#define FETCHORA_PTPLATFORM_GUI_PTPROPERTYLIST_H

#include <QHash>
#include <QString>

class QByteArray;

// The top-level dictionary of an XML property list: keys compare
// case-sensitively; only string values keep their text, every other value
// is known to be there but reads as no string.
class PtPropertyList {
public:
  // Null for malformed input or a root that is not a dictionary.
  static PtPropertyList* fromXml(const QByteArray& xml);

  // The string value of key; false when the key is absent or its value is
  // not a string.
  bool getString(const QString& key, QString& value) const;
  bool contains(const QString& key) const { return mValues.contains(key); }

private:
  struct Value {
    bool isString = false;
    QString text;
  };
  QHash<QString, Value> mValues;
};

// Reads and parses the property list at a UTF-8 path; null when the file is
// missing, unreadable, larger than any settings file should be, or
// malformed. The caller owns the result.
PtPropertyList* CreateMyPropertyListFromFile(const char* path);

#endif
