// IPtApplication.h - the application interface that every library of the download program receives at start-up.
#ifndef FETCHORA_SHELLBASE_IPTAPPLICATION_H
#define FETCHORA_SHELLBASE_IPTAPPLICATION_H

#include "fetchora/shellbase/PtShellTypes.h"

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QStringList>

class IPtController;
class IPtEvent;
class IPtPreferences;
class PtGlobalPalette;
class PtMediaChangeFlags;
class PtModelMediaIdList;
class PtPixmaps;
class QDropEvent;
class QStyle;
class QWidget;

class IQeController;

class IQeApplication {
public:
  virtual IQeController* getIQeController() = 0;

protected:
  ~IQeApplication() = default;
};

// Reached by the libraries through their setPtApplication hooks. Called on
// the main thread, except postEvent, getIPtController and the interface
// registry, which worker threads use too. Many operations answer fixed
// values in this program.
class IPtApplication : public IQeApplication {
public:
  // Ids of the shared-interface registry (1: the download engine's).
  typedef unsigned int eInterfaceID;

  // Posts the event to the controller; Qt deletes it after delivery. Any
  // thread.
  virtual void postEvent(IPtEvent* event) = 0;
  virtual IPtController* getIPtController() = 0;
  virtual void setSplashStatus(const QString& text) = 0;
  virtual void log(eLogFileLevel level, const QString& text) = 0;
  virtual PtPixmaps* getPixDepot() = 0;
  virtual PtGlobalPalette* getGlobalPalette() const = 0;
  virtual int getCurrentGridArrangementType() = 0;
  virtual bool getGeneralShowFileDetailsFlag() = 0;
  virtual bool getGeneralScaleThumbnailsFlag() = 0;
  virtual bool isCollectionMode() = 0;
  virtual void appendToViewList(PtView* view) = 0;
  virtual void removeFromViewList(PtView* view) = 0;
  virtual PtView* findView(unsigned int id) = 0;
  virtual int getTagCtFromDragObject(QDropEvent* event) = 0;
  virtual unsigned long getTagIdFromDragObject(QDropEvent* event, int index) = 0;
  virtual bool isExternallyEditing(unsigned long media) = 0;
  virtual void createHistoryInfo(const PtModelMediaIdList&, const HistoryTagType&, const QString&, const QString&,
                                 const QString&) = 0;
  virtual void resolveMedia(PtModelMediaIdList&, bool, eResolveOfflineMediaAction) = 0;
  virtual void removeTemporaryFiles() = 0;
  virtual bool checkDiskSpace(QString path, unsigned long bytes) = 0;
  // True to go on (Continue or Escape), false for Stop.
  virtual bool lowMemoryStartupAlert() = 0;
  virtual bool lowDiskSpaceStartupAlert() = 0;
  virtual void lowMemoryAlert() = 0;
  virtual void lowDiskSpaceAlert() = 0;
  virtual void fileErrorAlert() = 0;
  virtual QStyle* getCustomWindowsStyle() = 0;
  virtual bool isXPStyle() = 0;
  virtual void initOperaBrowser() = 0;
  virtual QPixmap getCategoryIcon(int category, int size) const = 0;
  virtual QString getTagName(unsigned long tag) = 0;
  virtual int getCategoryIdxFromTagId(const unsigned long& tag) = 0;
  virtual bool getIsDisplayTag(const unsigned long& tag) = 0;
  virtual unsigned long getHiddenTagId() = 0;
  virtual QString getNavigatorBarStringFromBarIndex(int index) = 0;
  virtual void visitAllMediaInfo(PtModelMediaIdList&, bool, bool, bool, bool, bool) = 0;
  virtual bool printFiles(PtModelMediaIdList&) = 0;
  virtual void mediaChanged(PtMediaChangeFlags flags) = 0;
  virtual bool checkForMissingFiles(int, const PtModelMediaIdList&, PtModelMediaIdList&) = 0;
  virtual void setDateCaptionKeywordMetadata(unsigned long, bool, _t_MetadataPool&) {}
  virtual QFont getPrimaryFont(int size, QFont::Weight weight) = 0;
  virtual bool checkMemoryStatus() { return true; }
  // The registry of shared interfaces by id; pointers are not owned. Any
  // thread.
  virtual bool addInterfacePtr(eInterfaceID id, void* p) = 0;
  virtual bool removeInterfacePtr(eInterfaceID id) = 0;
  // True only for an id registered with a non-null pointer; out is left
  // alone otherwise.
  virtual bool getInterfacePtr(eInterfaceID id, void*& out) = 0;
  virtual bool actUponFullCatalog(const QString&) = 0;
  virtual void getMediaIdList(IQESDK::eMediaSearchType, PtModelMediaIdList&, bool, bool) = 0;
  virtual bool launchModule(const QString&) = 0;
  virtual bool appendZStringDict(const QString&) = 0;
  virtual bool getZStringSize(const QString&, int&) = 0;
  virtual bool getZStringData(const QString&, QString&) = 0;
  virtual bool resolveMedia(PtModelMediaIdList&, bool) = 0;
  virtual bool updateMedia(unsigned long, const QString&) = 0;
  virtual bool updateUIItem(const QString&, const QString&, const QString&) = 0;
  virtual bool getMediaListForTagOrCollection(int, bool, PtModelMediaIdList*) = 0;
  virtual bool importFiles(QStringList&) = 0;
  virtual int getDesktopSelectionCt(bool, bool, bool, bool) = 0;
  virtual void displayProductHelp() = 0;
  // One reference for the caller, or null when the preferences library is
  // missing.
  virtual IPtPreferences* getIPtPreferences() = 0;
  virtual void* getIPtAppPreferences() = 0;
  virtual void* getIPtAppStatus() = 0;
  virtual void* getMainMenuBar() = 0;
  virtual void getMediaChangedFlagsForApplyTagsRequest(PtModelCompletionEvent*, PtMediaChangeFlags&) = 0;
  virtual bool launchPreferencesDialog(int, int) = 0;
  virtual void launchOrderPrintsService(PtModelMediaIdList&) = 0;
  virtual int getMeasurementUnit() = 0;
  virtual void appendDynamicExtensions(QString& more) = 0;

protected:
  ~IPtApplication() = default;
};

#endif
