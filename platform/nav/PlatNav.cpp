//===- platform/nav/PlatNav.cpp - File dialogs over QFileDialog -----------===//
#include "platform/nav/PlatNav.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QSortFilterProxyModel>
#include <QTimer>

#include "platform/fs/PlatFS.h"

namespace plat::nav {

namespace {

ShownHook gShownHook = nullptr;
void* gShownData = nullptr;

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
    // The folders above the current one must stay for Qt to reach it.
    if (model->isDir(index) && !path.isEmpty()) {
      Item item = DescribeItem(path.toStdString());
      item.folder = true;
      try {
        return fFilter(item, fUserData) || IsAncestorOfRoot(model, path);
      } catch (...) {
        return true;
      }
    }
    try {
      return fFilter(DescribeItem(path.toStdString()), fUserData);
    } catch (...) {
      return true;
    }
  }

private:
  static bool IsAncestorOfRoot(QFileSystemModel* model, const QString& path) {
    const QString root = model->rootPath();
    return root == path || root.startsWith(path.endsWith('/') ? path : path + '/');
  }

  FilterProc fFilter;
  void* fUserData;
};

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

void SetShownHookForTesting(ShownHook hook, void* userData) {
  gShownHook = hook;
  gShownData = userData;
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
  if (kind != kPutFile)
    dialog.setProxyModel(new FilterProxy(filter, userData));
  if (!options.location.empty())
    dialog.setDirectory(QString::fromStdString(options.location));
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
  if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    if (userAction)
      *userAction = kNavUserActionCancel;
    return 0;
  }
  if (userAction)
    *userAction = kind == kGetFile ? kNavUserActionOpen
                                   : kind == kPutFile ? kNavUserActionSaveAs : kNavUserActionChoose;
  if (reply) {
    reply->valid = true;
    reply->path = dialog.selectedFiles().front().toStdString();
    reply->replacing = kind == kPutFile && asked;
  }
  return 0;
}

} // namespace plat::nav
