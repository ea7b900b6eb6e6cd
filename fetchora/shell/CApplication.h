// CApplication.h - the download program's single application object and its application interface.
#ifndef FETCHORA_SHELL_CAPPLICATION_H
#define FETCHORA_SHELL_CAPPLICATION_H

#include "fetchora/shell/CModuleLoader.h"
#include "fetchora/shell/PtArgList.h"
#include "fetchora/shell/QtSingleApplication.h"
#include "fetchora/shellbase/IPtApplication.h"
#include "fetchora/shellbase/PtModelMediaIdList.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <map>
#include <mutex>

class CController;
class PtWindowStyle;
class QTranslator;
struct PtBundle;

// The Qt application of the download program (one copy per user, see
// QtSingleApplication) and the IPtApplication its libraries call. It parses
// the launch arguments when it is made; init() builds the controller, the
// palette, the style, the pixmap depot and the module's dialog, and uninit()
// (or the destructor) undoes them. Used on the main thread, except
// postEvent, getIPtController and the interface registry (guarded by a
// mutex), which worker threads use.
//
// Qt needs QObject first among the bases; the interface comes second.
class CApplication : public QtSingleApplication, public IPtApplication {
  Q_OBJECT

public:
  CApplication(QString& id, int& argc, char** argv);
  ~CApplication() override;

  // The second half of start-up. 0 on success; -1 when the module or its
  // dialog cannot be made, or CController::init's non-zero result; on any
  // failure it has already called uninit.
  int init();
  void uninit();
  bool isInitialised() const { return mInitialised; }

  // Fills the argument list from the arguments Qt left.
  void buildArgList();
  const PtArgList& getArgList() const { return mArgList; }
  // The "module" argument's value; null when absent.
  QString getModuleName() const { return mArgList.getArgValue(kModuleName); }
  CModuleLoader& getModuleLoader() { return mModuleLoader; }

  // The main widget: the module's dialog once init has made it.
  QWidget* mainWidget() const { return mMainWidget.data(); }
  void setMainWidget(QWidget* widget) { mMainWidget = widget; }

  virtual void missingFilesAlert();

public slots:
  // Brings the main widget to the front (a later copy asked).
  void activateMainWidget();

public:
  //===-- IPtApplication ------------------------------------------------------===//

  IQeController* getIQeController() override;
  void postEvent(IPtEvent* event) override;
  IPtController* getIPtController() override;
  void setSplashStatus(const QString&) override {}
  void log(eLogFileLevel, const QString&) override {}
  PtPixmaps* getPixDepot() override { return mPixmaps; }
  PtGlobalPalette* getGlobalPalette() const override;
  int getCurrentGridArrangementType() override { return 0; }
  bool getGeneralShowFileDetailsFlag() override { return true; }
  bool getGeneralScaleThumbnailsFlag() override { return true; }
  bool isCollectionMode() override { return false; }
  void appendToViewList(PtView*) override {}
  void removeFromViewList(PtView*) override {}
  PtView* findView(unsigned int) override { return nullptr; }
  int getTagCtFromDragObject(QDropEvent*) override { return 0; }
  unsigned long getTagIdFromDragObject(QDropEvent*, int) override { return 0; }
  bool isExternallyEditing(unsigned long) override { return false; }
  void createHistoryInfo(const PtModelMediaIdList&, const HistoryTagType&, const QString&, const QString&,
                         const QString&) override
  {
  }
  void resolveMedia(PtModelMediaIdList&, bool, eResolveOfflineMediaAction) override {}
  void removeTemporaryFiles() override {}
  bool checkDiskSpace(QString, unsigned long) override { return true; }
  bool lowMemoryStartupAlert() override;
  bool lowDiskSpaceStartupAlert() override;
  void lowMemoryAlert() override;
  void lowDiskSpaceAlert() override;
  void fileErrorAlert() override;
  QStyle* getCustomWindowsStyle() override;
  bool isXPStyle() override { return mNativeStyle; }
  void initOperaBrowser() override {}
  QPixmap getCategoryIcon(int, int) const override { return QPixmap(); }
  QString getTagName(unsigned long) override { return QString(); }
  int getCategoryIdxFromTagId(const unsigned long&) override { return -5; }
  bool getIsDisplayTag(const unsigned long&) override { return false; }
  unsigned long getHiddenTagId() override { return 0; }
  QString getNavigatorBarStringFromBarIndex(int) override { return QString(); }
  void visitAllMediaInfo(PtModelMediaIdList&, bool, bool, bool, bool, bool) override {}
  bool printFiles(PtModelMediaIdList&) override { return false; }
  void mediaChanged(PtMediaChangeFlags) override {}
  bool checkForMissingFiles(int, const PtModelMediaIdList&, PtModelMediaIdList&) override { return true; }
  QFont getPrimaryFont(int size, QFont::Weight weight) override;
  bool checkMemoryStatus() override { return true; }
  bool addInterfacePtr(eInterfaceID id, void* p) override;
  bool removeInterfacePtr(eInterfaceID id) override;
  bool getInterfacePtr(eInterfaceID id, void*& out) override;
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
  IPtPreferences* getIPtPreferences() override;
  void* getIPtAppPreferences() override { return nullptr; }
  void* getIPtAppStatus() override { return nullptr; }
  void* getMainMenuBar() override { return nullptr; }
  void getMediaChangedFlagsForApplyTagsRequest(PtModelCompletionEvent*, PtMediaChangeFlags&) override {}
  bool launchPreferencesDialog(int, int) override { return false; }
  void launchOrderPrintsService(PtModelMediaIdList&) override {}
  int getMeasurementUnit() override { return 0; }
  void appendDynamicExtensions(QString& more) override;

private:
  QWidget* alertParent() const;
  // Continue and Stop; false only for Stop.
  bool startupAlert(const QString& key);
  void okAlert(const QString& key, bool critical);

  IPtPreferences* mPreferences = nullptr;
  PtBundle* mPreferencesBundle = nullptr;
  std::mutex mRegistryLock;
  std::map<eInterfaceID, void*> mInterfaceRegistry;
  bool mInitialised = false;
  std::atomic<CController*> mController{nullptr};
  PtGlobalPalette* mPalette = nullptr;
  PtPixmaps* mPixmaps = nullptr;
  bool mNativeStyle = false;
  PtWindowStyle* mWindowStyle = nullptr;
  QTranslator* mTranslator = nullptr;
  PtArgList mArgList;
  CModuleLoader mModuleLoader;

  int& mArgc;
  char** mArgv;
  QPointer<QWidget> mMainWidget;
};

// The file-name encoding of the original platform's file system: here the
// name's UTF-8 bytes unchanged (no decomposition). Qt 6 has no hook to
// install it; Qt's own file names are UTF-8 already.
QByteArray qxf_mac_encoder(const QString& name);

#endif
