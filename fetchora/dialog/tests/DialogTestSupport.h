// DialogTestSupport.h - the Qt application, a test application object and small helpers of the
// dialog tests.
#ifndef FETCHORA_DIALOG_TESTS_DIALOGTESTSUPPORT_H
#define FETCHORA_DIALOG_TESTS_DIALOGTESTSUPPORT_H

#include "fetchora/dialog/FetchoraAppHook.h"
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/engine/PtPreviewModel.h"
#include "fetchora/engine/QuixInterfaces.h"
#include "fetchora/shell/CController.h"
#include "fetchora/shell/IPtApplication.h"
#include "fetchora/shell/PtModelMediaIdList.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>

// One QApplication for the whole test process, made on first use.
inline QApplication* DialogTestApp() {
  static int argc = 1;
  static char name[] = "fetchora_dialog_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    static QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return app;
}

// An application object that only answers its controller.
class TestApplication : public IPtApplication {
public:
  explicit TestApplication(IPtController* controller) : mController(controller) {}
  IQeController* getIQeController() override { return mController; }
  void postEvent(IPtEvent*) override {}
  IPtController* getIPtController() override { return mController; }
  void setSplashStatus(const QString&) override {}
  void log(eLogFileLevel, const QString&) override {}
  PtPixmaps* getPixDepot() override { return nullptr; }
  PtGlobalPalette* getGlobalPalette() const override { return nullptr; }
  int getCurrentGridArrangementType() override { return 0; }
  bool getGeneralShowFileDetailsFlag() override { return false; }
  bool getGeneralScaleThumbnailsFlag() override { return false; }
  bool isCollectionMode() override { return false; }
  void appendToViewList(PtView*) override {}
  void removeFromViewList(PtView*) override {}
  PtView* findView(unsigned int) override { return nullptr; }
  int getTagCtFromDragObject(QDropEvent*) override { return 0; }
  unsigned long getTagIdFromDragObject(QDropEvent*, int) override { return 0; }
  bool isExternallyEditing(unsigned long) override { return false; }
  void createHistoryInfo(const PtModelMediaIdList&, const HistoryTagType&, const QString&,
                         const QString&, const QString&) override {}
  void resolveMedia(PtModelMediaIdList&, bool, eResolveOfflineMediaAction) override {}
  void removeTemporaryFiles() override {}
  bool checkDiskSpace(QString, unsigned long) override { return true; }
  bool lowMemoryStartupAlert() override { return true; }
  bool lowDiskSpaceStartupAlert() override { return true; }
  void lowMemoryAlert() override {}
  void lowDiskSpaceAlert() override {}
  void fileErrorAlert() override {}
  QStyle* getCustomWindowsStyle() override { return nullptr; }
  bool isXPStyle() override { return false; }
  void initOperaBrowser() override {}
  QPixmap getCategoryIcon(int, int) const override { return QPixmap(); }
  QString getTagName(unsigned long) override { return QString(); }
  int getCategoryIdxFromTagId(const unsigned long&) override { return 0; }
  bool getIsDisplayTag(const unsigned long&) override { return false; }
  unsigned long getHiddenTagId() override { return 0; }
  QString getNavigatorBarStringFromBarIndex(int) override { return QString(); }
  void visitAllMediaInfo(PtModelMediaIdList&, bool, bool, bool, bool, bool) override {}
  bool printFiles(PtModelMediaIdList&) override { return false; }
  void mediaChanged(PtMediaChangeFlags) override {}
  bool checkForMissingFiles(int, const PtModelMediaIdList&, PtModelMediaIdList&) override {
    return false;
  }
  QFont getPrimaryFont(int, QFont::Weight) override { return QFont(); }
  bool addInterfacePtr(eInterfaceID, void*) override { return false; }
  bool removeInterfacePtr(eInterfaceID) override { return false; }
  bool getInterfacePtr(eInterfaceID, void*&) override { return false; }
  bool actUponFullCatalog(const QString&) override { return false; }
  void getMediaIdList(IQESDK::eMediaSearchType, PtModelMediaIdList&, bool, bool) override {}
  bool launchModule(const QString&) override { return false; }
  bool appendZStringDict(const QString&) override { return false; }
  bool getZStringSize(const QString&, int&) override { return false; }
  bool getZStringData(const QString&, QString&) override { return false; }
  bool resolveMedia(PtModelMediaIdList&, bool) override { return false; }
  bool updateMedia(unsigned long, const QString&) override { return false; }
  bool updateUIItem(const QString&, const QString&, const QString&) override { return false; }
  bool getMediaListForTagOrCollection(int, bool, PtModelMediaIdList*) override { return false; }
  bool importFiles(QStringList&) override { return false; }
  int getDesktopSelectionCt(bool, bool, bool, bool) override { return 0; }
  void displayProductHelp() override {}
  IPtPreferences* getIPtPreferences() override { return nullptr; }
  void* getIPtAppPreferences() override { return nullptr; }
  void* getIPtAppStatus() override { return nullptr; }
  void* getMainMenuBar() override { return nullptr; }
  void getMediaChangedFlagsForApplyTagsRequest(PtModelCompletionEvent*,
                                               PtMediaChangeFlags&) override {}
  bool launchPreferencesDialog(int, int) override { return false; }
  void launchOrderPrintsService(PtModelMediaIdList&) override {}
  int getMeasurementUnit() override { return 0; }
  void appendDynamicExtensions(QString&) override {}

private:
  IPtController* mController;
};

// A controller with a preview model as model 1, installed as the dialog
// library's application for the life of the fixture.
class PreviewModelEnvironment {
public:
  PreviewModelEnvironment() : mApp(&mController) {
    DialogTestApp();
    mModel = new PtPreviewModel;
    mController.addIPtModel(mModel, 1);
    Fetchora::setPtApplication(&mApp);
  }
  ~PreviewModelEnvironment() { Fetchora::setPtApplication(nullptr); }

  PtPreviewModel* model() const { return mModel; }
  // Adds an item with this media date-time and drops the maker's reference.
  unsigned int add(long long dateTime, ModelMediaType type = kMediaPicture) {
    PtPixmap none;
    auto* item = new PtPreviewMediaInfo(none, type, dateTime, 0, "/dcim", "f.jpg", "/dcim", "f.jpg",
                                        nullptr, 0, 0);
    const unsigned int id = mModel->addModelMediaInfoPtr(item);
    item->DecrRefCount();
    return id;
  }

private:
  CController mController;
  TestApplication mApp;
  PtPreviewModel* mModel;
};

// A source item that counts its live references.
class CountingMediaItem final : public IMediaItem {
public:
  explicit CountingMediaItem(std::atomic<int>* releases) : mReleases(releases) {}
  bool QueryInterface(int32_t, void**) override { return false; }
  int32_t AddRef() override { return ++mRefs; }
  int32_t Release() override {
    mReleases->fetch_add(1);
    const int32_t now = --mRefs;
    if (now == 0)
      delete this;
    return now;
  }
  int32_t EnumMediaItems(int32_t, IEnumMediaItem**, bool) override { return kQuixErrFail; }
  int32_t Download(const uint16_t*, int32_t, QuixProgressProc) override { return kQuixErrFail; }
  int32_t Delete() override { return kQuixErrFail; }
  int32_t GetThumbnailSize(int32_t*) override { return kQuixErrFail; }
  int32_t GetThumbnailData(void*, int32_t) override { return kQuixErrFail; }

private:
  std::atomic<int32_t> mRefs{1};
  std::atomic<int>* mReleases;
};

#endif
