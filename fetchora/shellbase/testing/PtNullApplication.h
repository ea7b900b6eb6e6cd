// PtNullApplication.h - an application interface that answers nothing, for the download program's tests.
//
// Every operation does nothing and answers null, zero, false or an empty
// value (the disk and memory checks answer true: nothing is low). A test
// derives from it and overrides only what its code asks of the application.
#ifndef FETCHORA_SHELLBASE_TESTING_PTNULLAPPLICATION_H
#define FETCHORA_SHELLBASE_TESTING_PTNULLAPPLICATION_H

#include "fetchora/shellbase/IPtApplication.h"
#include "fetchora/shellbase/PtModelMediaIdList.h"

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QStringList>

// Implements the application interface with bodies that ignore their arguments, so that code under
// test can run without a real application behind it. The object keeps no state: what one call
// hands in, no later call gives back. Lists, strings and numbers passed by reference stay as the
// caller left them, so a caller that reads them after a call sees its own initial values. A
// derived test class supplies the answers that matter and inherits the rest.
class PtNullApplication : public IPtApplication {
public:
  IQeController* getIQeController() override { return nullptr; }
  // The event is neither delivered nor deleted; a test that posts one made with new still has to
  // dispose of it.
  void postEvent(IPtEvent*) override {}
  IPtController* getIPtController() override { return nullptr; }
  void setSplashStatus(const QString&) override {}
  void log(eLogFileLevel, const QString&) override {}
  PtPixmaps* getPixDepot() override { return nullptr; }
  PtGlobalPalette* getGlobalPalette() const override { return nullptr; }
  int getCurrentGridArrangementType() override { return 0; }
  bool getGeneralShowFileDetailsFlag() override { return false; }
  bool getGeneralScaleThumbnailsFlag() override { return false; }
  bool isCollectionMode() override { return false; }
  // The view is not recorded, so findView answers null even for a view appended just before.
  void appendToViewList(PtView*) override {}
  void removeFromViewList(PtView*) override {}
  PtView* findView(unsigned int) override { return nullptr; }
  int getTagCtFromDragObject(QDropEvent*) override { return 0; }
  // Answers 0 whatever the index. With the count of 0 from getTagCtFromDragObject, a loop over the
  // dragged tags does not get this far.
  unsigned long getTagIdFromDragObject(QDropEvent*, int) override { return 0; }
  bool isExternallyEditing(unsigned long) override { return false; }
  void createHistoryInfo(const PtModelMediaIdList&, const HistoryTagType&, const QString&,
                         const QString&, const QString&) override {}
  // Shares its name with the two-argument resolveMedia further down. A derived class that
  // overrides just one of them hides the other for calls made through the derived type, unless it
  // adds a using declaration.
  void resolveMedia(PtModelMediaIdList&, bool, eResolveOfflineMediaAction) override {}
  void removeTemporaryFiles() override {}
  // The amount asked for is ignored, so even the largest request passes.
  bool checkDiskSpace(QString, unsigned long) override { return true; }
  bool lowMemoryStartupAlert() override { return true; }
  bool lowDiskSpaceStartupAlert() override { return true; }
  void lowMemoryAlert() override {}
  void lowDiskSpaceAlert() override {}
  void fileErrorAlert() override {}
  QStyle* getCustomWindowsStyle() override { return nullptr; }
  bool isXPStyle() override { return false; }
  void initOperaBrowser() override {}
  // Gives a null pixmap, for which isNull() is true. Qt wants a QGuiApplication to exist before a
  // QPixmap is made, even an empty one.
  QPixmap getCategoryIcon(int, int) const override { return QPixmap(); }
  QString getTagName(unsigned long) override { return QString(); }
  int getCategoryIdxFromTagId(const unsigned long&) override { return 0; }
  bool getIsDisplayTag(const unsigned long&) override { return false; }
  unsigned long getHiddenTagId() override { return 0; }
  QString getNavigatorBarStringFromBarIndex(int) override { return QString(); }
  void visitAllMediaInfo(PtModelMediaIdList&, bool, bool, bool, bool, bool) override {}
  bool printFiles(PtModelMediaIdList&) override { return false; }
  // The argument comes by value and contains a media-id list, so a call still takes the list
  // mutex, at least when the argument is destroyed.
  void mediaChanged(PtMediaChangeFlags) override {}
  // The last list is neither filled nor cleared: ids already in it remain, and only the answer
  // false says that nothing is missing.
  bool checkForMissingFiles(int, const PtModelMediaIdList&, PtModelMediaIdList&) override {
    return false;
  }
  QFont getPrimaryFont(int, QFont::Weight) override { return QFont(); }
  bool addInterfacePtr(eInterfaceID, void*) override { return false; }
  bool removeInterfacePtr(eInterfaceID) override { return false; }
  // Leaves the pointer as it was, also for an interface handed to addInterfacePtr before, so
  // callers must test the answer before using it.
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
  // The list pointer is not followed, so a null one passes here.
  bool getMediaListForTagOrCollection(int, bool, PtModelMediaIdList*) override { return false; }
  bool importFiles(QStringList&) override { return false; }
  int getDesktopSelectionCt(bool, bool, bool, bool) override { return 0; }
  void displayProductHelp() override {}
  IPtPreferences* getIPtPreferences() override { return nullptr; }
  void* getIPtAppPreferences() override { return nullptr; }
  void* getIPtAppStatus() override { return nullptr; }
  void* getMainMenuBar() override { return nullptr; }
  // The flags keep their value; a default-made PtMediaChangeFlags still has mFlags 0, and its
  // tagsChanged() stays false.
  void getMediaChangedFlagsForApplyTagsRequest(PtModelCompletionEvent*,
                                               PtMediaChangeFlags&) override {}
  bool launchPreferencesDialog(int, int) override { return false; }
  void launchOrderPrintsService(PtModelMediaIdList&) override {}
  int getMeasurementUnit() override { return 0; }
  void appendDynamicExtensions(QString&) override {}
};

#endif
