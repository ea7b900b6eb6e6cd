//===- platform/nav/PlatNav.cpp - File dialogs over QFileDialog -----------===//
#include "platform/nav/PlatNav.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTimer>

#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/app/PlatBundle.h"
#include "platform/fs/PlatFS.h"
#include "platform/nav/PlatNavTesting.h"

namespace plat::nav {

// The hook the tests set (PlatNavTesting.cpp), called once a dialog shows.
ShownHook gShownHook = nullptr;
void* gShownData = nullptr;

namespace {

uint32_t BigEndian(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

class FilterProxy : public QSortFilterProxyModel {
public:
  FilterProxy(FilterProc filter, void* userData) : fFilter(filter), fUserData(userData) {}

protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    auto* model = qobject_cast<QFileSystemModel*>(sourceModel());
    if (model == nullptr || fFilter == nullptr)
      return true;
    const QModelIndex index = model->index(row, 0, parent);
    const QString path = model->filePath(index);
    if (path.isEmpty())
      return true;
    // The filter is asked once per item while the dialog runs; Qt asks
    // again whenever the model refreshes a row.
    if (const auto known = fDecided.find(path); known != fDecided.end())
      return known->second || IsAncestorOfRoot(model, path);
    // What the item is comes from the file system itself: the model may not
    // have looked at a new row yet.
    const Item item = DescribeItem(path.toStdString());
    bool show = true;
    try {
      show = fFilter(item, fUserData);
    } catch (...) {
      show = true;
    }
    fDecided.emplace(path, show);
    // The folders above the current one must stay for Qt to reach it.
    return show || (item.folder && IsAncestorOfRoot(model, path));
  }

private:
  static bool IsAncestorOfRoot(QFileSystemModel* model, const QString& path) {
    const QString root = model->rootPath();
    return root == path || root.startsWith(path.endsWith('/') ? path : path + '/');
  }

  FilterProc fFilter;
  void* fUserData;
  mutable std::unordered_map<QString, bool> fDecided;
};

// The dialogs' state under their preference keys ----------------------------------------
//
// One group per key (eight hex digits) in the program's navigation
// settings in the user's configuration folder: the dialog's size and the
// folder it showed last.

struct SavedState {
  QSize size;
  QString folder;
};

QString StatePath() {
  const std::string folder = app::PreferencesFolder();
  if (folder.empty())
    return QString();
  QString program = QCoreApplication::applicationName();
  if (program.isEmpty() || program.contains('/') || program.startsWith('.'))
    program = QStringLiteral("kelvra");
  return QString::fromStdString(folder) + '/' + program + QStringLiteral(".navigation.ini");
}

QString StateGroup(uint32_t key) { return QString::asprintf("%08X", key); }

SavedState LoadState(uint32_t key) {
  SavedState state;
  const QString path = StatePath();
  if (key == 0 || path.isEmpty())
    return state;
  QSettings settings(path, QSettings::IniFormat);
  settings.beginGroup(StateGroup(key));
  const QSize size = settings.value(QStringLiteral("size")).toSize();
  if (size.width() > 0 && size.height() > 0 && size.width() <= 16384 && size.height() <= 16384)
    state.size = size;
  const QString folder = settings.value(QStringLiteral("folder")).toString();
  if (!folder.isEmpty() && QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir())
    state.folder = folder;
  return state;
}

void SaveState(uint32_t key, const QFileDialog& dialog) {
  const QString path = StatePath();
  if (key == 0 || path.isEmpty())
    return;
  QSettings settings(path, QSettings::IniFormat);
  settings.beginGroup(StateGroup(key));
  settings.setValue(QStringLiteral("size"), dialog.size());
  settings.setValue(QStringLiteral("folder"), dialog.directory().absolutePath());
  settings.endGroup();
  settings.sync();
}

} // namespace

Item DescribeItem(const std::string& path) {
  Item item;
  item.path = path;
  const QFileInfo info(QString::fromStdString(path));
  item.folder = info.isDir();
  if (item.folder)
    return item;
  fs::Ref ref;
  if (fs::MakeRef(path.c_str(), ref, nullptr) == 0) {
    fs::CatalogInfo cat;
    if (fs::GetCatalogInfo(ref, fs::kCatInfoFinderInfo, &cat, nullptr, nullptr) == 0) {
      item.type = BigEndian(cat.finderInfo);
      item.creator = BigEndian(cat.finderInfo + 4);
    }
  }
  const QString suffix = info.suffix();
  if (!suffix.isEmpty() && !info.fileName().startsWith('.')) {
    item.extensions.push_back(suffix.toStdString());
  } else if (item.type == 0) {
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent);
    for (const QString& s : mime.suffixes())
      item.extensions.push_back(s.toStdString());
  }
  return item;
}

OSStatus Run(EKind kind, const Options& options, FilterProc filter, void* userData,
             uint32_t* userAction, Reply* reply) {
  if (userAction)
    *userAction = kNavUserActionNone;
  if (reply)
    *reply = Reply();
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
    return kNavNoGuiErr;
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setWindowModality(Qt::ApplicationModal);
  QString title = QString::fromStdString(options.windowTitle);
  if (title.isEmpty())
    title = QString::fromStdString(options.clientName);
  dialog.setWindowTitle(title);
  if (!options.actionButtonLabel.empty())
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(options.actionButtonLabel));
  if (!options.cancelButtonLabel.empty())
    dialog.setLabelText(QFileDialog::Reject, QString::fromStdString(options.cancelButtonLabel));
  if (!options.message.empty())
    dialog.setLabelText(QFileDialog::LookIn, QString::fromStdString(options.message));
  QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs;
  if (options.optionFlags & kNavAllowInvisibleFiles)
    filters |= QDir::Hidden;
  dialog.setFilter(filters);
  switch (kind) {
  case kGetFile:
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    break;
  case kPutFile:
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    break;
  case kChooseFolder:
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    break;
  }
  if (options.noNewFolder)
    dialog.setOption(QFileDialog::ReadOnly, true);
  // A proxy only where it filters: the file system model's rows reach the
  // views straight otherwise (a folder in a busy folder, such as /tmp,
  // inserting rows while the proxy maps them has crashed the proxy).
  if (kind != kPutFile && filter != nullptr)
    dialog.setProxyModel(new FilterProxy(filter, userData));
  // The place and size kept under the preference key; a default folder
  // given by the caller comes first.
  const SavedState saved = LoadState(options.preferenceKey);
  if (saved.size.isValid())
    dialog.resize(saved.size);
  if (!options.location.empty())
    dialog.setDirectory(QString::fromStdString(options.location));
  else if (!saved.folder.isEmpty())
    dialog.setDirectory(saved.folder);
  else
    dialog.setDirectory(QDir::homePath()); // never the program's working folder
  if (kind == kPutFile && !options.saveFileName.empty())
    dialog.selectFile(QString::fromStdString(options.saveFileName));

  // Qt asks before replacing; remember whether it asked and the user agreed.
  bool asked = false;
  if (kind == kPutFile) {
    QObject::connect(&dialog, &QFileDialog::fileSelected, &dialog,
                     [&asked](const QString& file) { asked = QFileInfo::exists(file); });
  }
  if (gShownHook != nullptr) {
    ShownHook hook = gShownHook;
    void* data = gShownData;
    QTimer::singleShot(0, &dialog, [hook, data, &dialog] { hook(&dialog, data); });
  }
  const int result = dialog.exec();
  SaveState(options.preferenceKey, dialog);
  if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    if (userAction)
      *userAction = kNavUserActionCancel;
    return 0;
  }
  if (userAction)
    *userAction = kind == kGetFile   ? kNavUserActionOpen
                  : kind == kPutFile ? kNavUserActionSaveAs
                                     : kNavUserActionChoose;
  if (reply) {
    reply->valid = true;
    reply->path = dialog.selectedFiles().front().toStdString();
    reply->replacing = kind == kPutFile && asked;
  }
  return 0;
}

} // namespace plat::nav
