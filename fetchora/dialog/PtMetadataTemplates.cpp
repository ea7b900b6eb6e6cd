// PtMetadataTemplates.cpp - metadata templates as .xmp files read with our XMP core.
#include "fetchora/dialog/PtMetadataTemplates.h"

#include "fetchora/ptplatform/gui/PtZString.h"
#include "platform/fileinfo/PlatFileInfo.h"
#include "platform/xmp/XMPClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// 4 << 20 is 4 * 1,048,576 = 4,194,304 bytes; a template of exactly that size is still accepted.
constexpr qint64 kMaxTemplateBytes = 4 << 20;

std::mutex gFolderLock;
QString gFolderForTest;

// With no '/' and no leading '.', folder + '/' + name + ".xmp" always names an entry directly in
// the template folder; "..", for example, is refused by its first character.
bool ValidName(const QString& name) {
  return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/')) &&
         !name.contains(QChar(0));
}

// The XMP core is started once for the whole program.
bool XmpReady() {
  // The static runs its initializer once, even with several threads calling. A failure is kept as
  // well: later calls return false without another try.
  static const bool ready = [] {
    try {
      return SXMPMeta::Initialize();
    } catch (...) {
      return false;
    }
  }();
  return ready;
}

} // namespace

namespace PtMetadataTemplates {

QString folder() {
  {
    std::lock_guard<std::mutex> lock(gFolderLock);
    if (!gFolderForTest.isEmpty())
      return gFolderForTest;
  }
  QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
  // A relative XDG_DATA_HOME counts as unset, so the folder never depends on the working
  // directory.
  if (data.isEmpty() || QDir::isRelativePath(data))
    data = QDir::homePath() + QStringLiteral("/.local/share");
  return data + QStringLiteral("/fetchora/Metadata Templates");
}

void setFolderForTest(const QString& path) {
  std::lock_guard<std::mutex> lock(gFolderLock);
  gFolderForTest = path;
}

bool available() {
  const QString path = folder();
  // The store of a user who has none yet is made on first use.
  if (!QFileInfo::exists(path) && QDir().mkpath(path))
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Opening files inside a directory needs its execute (search) permission as well as read.
  const QFileInfo info(path);
  return info.isDir() && info.isReadable() && info.isExecutable();
}

QString customText() { return PtZString::getZString(QStringLiteral("$$$/DoDidirIrazav/DadiZizu=Custom Metadata")); }

// names is emptied even when false is returned. On success the custom entry comes last, so the
// list is never empty.
bool enumerate(QStringList& names) {
  names.clear();
  if (!available())
    return false;
  const QDir dir(folder());
  const QFileInfoList files =
      dir.entryInfoList({QStringLiteral("*.xmp"), QStringLiteral("*.XMP")}, QDir::Files | QDir::Readable,
                        QDir::Name | QDir::IgnoreCase);
  const QString custom = customText();
  for (const QFileInfo& file : files) {
    // Only the last suffix goes: "a.b.xmp" is listed as "a.b", and presetXmp puts the suffix back.
    const QString name = file.completeBaseName();
    if (ValidName(name) && name != custom && !names.contains(name))
      names << name;
  }
  names << custom;
  return true;
}

// Returns 1 with a malloc'ed, NUL-terminated text that the caller gives to fiRelease, or 0 with
// *xmp null.
int presetXmp(const QString& name, char** xmp) {
  if (!xmp)
    return 0;
  *xmp = nullptr;
  if (!ValidName(name) || !available())
    return 0;
  QString path = folder() + QLatin1Char('/') + name + QStringLiteral(".xmp");
  if (!QFileInfo(path).isFile())
    path = folder() + QLatin1Char('/') + name + QStringLiteral(".XMP");
  QFile file(path);
  if (!QFileInfo(path).isFile() || file.size() > kMaxTemplateBytes || !file.open(QIODevice::ReadOnly))
    return 0;
  // Asking for one byte over the limit catches a file that grew after the size check: 4,194,305
  // bytes read means refusal.
  const QByteArray bytes = file.read(kMaxTemplateBytes + 1);
  // A NUL inside the text would cut it short for a caller reading it as a C string.
  if (bytes.isEmpty() || bytes.size() > kMaxTemplateBytes || bytes.contains('\0') || !XmpReady())
    return 0;
  // Parsing is only a check: the parsed object is dropped and the file's own bytes are returned.
  try {
    SXMPMeta parsed;
    parsed.ParseFromBuffer(bytes.constData(), static_cast<unsigned>(bytes.size()));
  } catch (...) {
    return 0;
  }
  char* copy = static_cast<char*>(std::malloc(static_cast<std::size_t>(bytes.size()) + 1));
  if (!copy)
    return 0;
  std::memcpy(copy, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  copy[bytes.size()] = '\0';
  *xmp = copy;
  return 1;
}

int fiOpenFileInfoDialog(const char* name, void* window, const char* xmp, bool readOnly, char** xmpOut) {
  if (!xmpOut)
    return 0;
  *xmpOut = nullptr;
  // A null xmp is treated as an empty packet.
  const std::string packet = xmp ? xmp : "";
  plat::fileinfo::Dialog dialog;
  dialog.title = name ? name : "";
  dialog.parentWindow = static_cast<unsigned long>(reinterpret_cast<quintptr>(window));
  dialog.readOnly = readOnly;
  dialog.fields = plat::fileinfo::DescriptionFields();
  dialog.offerTemplateName = !readOnly && available();
  if (!plat::fileinfo::FillFromPacket(dialog.fields, packet) || !plat::fileinfo::Run(dialog))
    return 0;
  std::string out;
  if (!plat::fileinfo::WriteToPacket(dialog.fields, packet, out))
    return 0;
  // The template stores the same packet that is handed back through xmpOut.
  if (!readOnly && !dialog.templateName.empty())
    addTemplate(QString::fromStdString(dialog.templateName), out);
  char* copy = static_cast<char*>(std::malloc(out.size() + 1));
  if (!copy)
    return 0;
  std::memcpy(copy, out.data(), out.size());
  copy[out.size()] = '\0';
  *xmpOut = copy;
  return 1;
}

// The custom text is refused because enumerate reserves it for its own last entry.
bool addTemplate(const QString& name, const std::string& packet) {
  if (!ValidName(name) || name == customText() || !available())
    return false;
  // QSaveFile writes to a temporary file until commit(), so a failed write leaves an existing
  // template of that name as it was, and a successful one replaces it.
  QSaveFile file(folder() + QLatin1Char('/') + name + QStringLiteral(".xmp"));
  if (!file.open(QIODevice::WriteOnly))
    return false;
  if (file.write(packet.data(), qint64(packet.size())) != qint64(packet.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// Pairs with the malloc in presetXmp and fiOpenFileInfoDialog; null is allowed.
void fiRelease(char* text) { std::free(text); }

} // namespace PtMetadataTemplates
