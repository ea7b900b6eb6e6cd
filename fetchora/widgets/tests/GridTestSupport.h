// GridTestSupport.h - a fake controller, model and media items for the grid's tests.
#ifndef FETCHORA_WIDGETS_TESTS_GRIDTESTSUPPORT_H
#define FETCHORA_WIDGETS_TESTS_GRIDTESTSUPPORT_H

#include "fetchora/ptplatform/gui/PtPixmap.h"
#include "fetchora/shell/IPtController.h"
#include "fetchora/shell/IPtModelMediaInfo.h"
#include "fetchora/tovikqt/widgets/tests/WidgetTestSupport.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

// One media item whose answers the test sets.
class FakeMedia : public CQeBaseImpl<IPtModelMediaInfo> {
public:
  bool mEmpty = false;
  long long mDateTime = 0;
  unsigned int mId = 1;
  ModelMediaType mType = kMediaPicture;
  int mDateType = 0;
  // Folder and file name are kept apart; the defaults make /media/card/IMG_0001.JPG. A test that
  // needs a real file sets both.
  QString mPath = QStringLiteral("/media/card");
  QString mName = QStringLiteral("IMG_0001.JPG");
  QSize mPixelSize = QSize(640, 480);
  bool mOffline = false;
  int mMatchType = 1;
  std::vector<unsigned long> mTags; // ends in 0 when set
  bool mDuplicate = false;
  uint64_t mSize = 0;
  PtPixmap mThumbnail;

  bool isEmpty() const override { return mEmpty; }
  long long getMediaDateTime() const override { return mDateTime; }
  unsigned int getMediaId() const override { return mId; }
  ModelMediaType getMediaType() const override { return mType; }
  int getMediaDateType() const override { return mDateType; }
  const QString& getCurrentPath() const override { return mPath; }
  const QString& getCurrentFileName() const override { return mName; }
  QSize getMediaPixelSize() const override { return mPixelSize; }
  bool getHasAudioAnnotation() const override { return false; }
  bool isMediaOffline() const override { return mOffline; }
  int getMediaMatchType() const override { return mMatchType; }
  // The caller gets no length, so a test that fills mTags must end it with 0. Without tags the
  // answer is null, not an empty array.
  const unsigned long* getTagInfoArray() const override {
    return mTags.empty() ? nullptr : mTags.data();
  }
  bool mediaHasTag(const unsigned long& tag) const override {
    return std::find(mTags.begin(), mTags.end(), tag) != mTags.end();
  }
  bool getIsDuplicate() override { return mDuplicate; }
  // Keeps the low 32 bits only: an mSize of 4294967306 gives 10 here and the full value from
  // getFileSize64.
  unsigned int getFileSize() const override { return unsigned(mSize); }
  uint64_t getFileSize64() const override { return mSize; }
  // Writes to out even when it returns false; the caller then holds a null pixmap.
  bool getThumbnailPixmap(PtPixmap& out) const override {
    out = mThumbnail;
    return !mThumbnail.isNull();
  }
  void setThumbnailPixmap(const PtPixmap& pixmap) override { mThumbnail = pixmap; }
  bool getIsPixmapRequested() override { return mRequested; }
  void setIsPixmapRequested(bool requested) override { mRequested = requested; }
  int getRotationAngle() override { return mAngle; }

  // Starts true, so a test that later reads false knows that something cleared it.
  bool mRequested = true;
  // In degrees. With 90, the grid stores a delivered 40 x 30 thumbnail as 30 x 40.
  int mAngle = 0;
};

// Media items by id; the model keeps one reference on each.
class FakeModel : public IPtModel {
public:
  // Gives up the model's own references and doesn't delete the media itself, since others may hold
  // references from getModelMediaInfoPtr.
  ~FakeModel() override {
    for (auto& [id, media] : mMedia)
      media->DecrRefCount();
  }
  // Returns a borrowed pointer for the test to set values through. Adding an id again puts a new
  // item with default values in its place, so a pointer from the earlier call must not be used any
  // more.
  FakeMedia* add(unsigned long id) {
    // The reference the new object is created with is the one the model keeps, so none is added
    // here.
    auto* media = new FakeMedia;
    media->mId = unsigned(id);
    // Has to come before the assignment below, which overwrites the only pointer the model has to
    // the old item.
    if (auto old = mMedia.find(id); old != mMedia.end())
      old->second->DecrRefCount();
    mMedia[id] = media;
    return media;
  }
  IPtModelMediaInfo* getQeModelMediaInfoPtr(unsigned long id) override {
    return getModelMediaInfoPtr(id);
  }
  void* syncReadQeModelMediaPtr(unsigned long) override { return nullptr; }
  IPtModelMediaInfo* getModelMediaInfoPtr(unsigned long id) override {
    auto it = mMedia.find(id);
    if (it == mMedia.end())
      return nullptr;
    // This reference is for the caller, who must release it with DecrRefCount. An unknown id gives
    // null and adds none.
    it->second->IncrRefCount();
    return it->second;
  }
  void* syncReadPtModelMediaPtr(unsigned long) override { return nullptr; }
  int outstandingWorkRequests() override { return 0; }
  void cancelAllWorkRequests() override {}
  PtTnCache* getTnCache() const override { return nullptr; }
  bool fireModelRequest(tRequestId, CParams&) override { return false; }
  PtGuid getDatabaseGuid() const override { return PtGuid(); }

  // Tests may index this directly, but only with ids already added: operator[] would insert a null
  // pointer for another id, and the destructor calls through each entry.
  std::map<unsigned long, FakeMedia*> mMedia;
};

class FakeController : public IPtController {
public:
  // Plain pointers that the controller doesn't own: models must outlive their use through it, and
  // one model may stand under several ids.
  std::map<unsigned int, IPtModel*> mModels;
  QWidget* mDesktop = nullptr;

  IQeModel* getIQeModel(unsigned int id) override { return getIPtModel(id); }
  IPtModel* getIPtModel(unsigned int id) override {
    auto it = mModels.find(id);
    return it == mModels.end() ? nullptr : it->second;
  }
  QWidget* getDesktopWidget() const override { return mDesktop; }
  bool openModel(bool) override { return true; }
  void resetNewDatabaseFlag() override {}
  int getModelStatus() override { return 0; }
  QString getAndValidateLastPublishFolder() override { return QString(); }
  void setLastPublishFolderFromPath(const QString&) override {}
  void slotInstantSlideshow(QWidget*, PtModelMediaIdList&, int, bool, bool) override {}
  IPtTagDepot* getIPtTagDepot() override { return nullptr; }
  // An id already in use is taken over without complaint, and the result is true either way.
  bool addIPtModel(IPtModel* model, unsigned int id) override {
    mModels[id] = model;
    return true;
  }
  // erase returns how many entries went, 0 or 1, so the result is true only if the id was
  // registered. The model itself is not deleted.
  bool removeIPtModel(unsigned int id) override { return mModels.erase(id) == 1; }
};

// The fake application with a controller, tags and editing state.
class GridApplication : public FakeApplication {
public:
  FakeController mController;
  std::map<unsigned long, int> mTagCategories;
  std::map<unsigned long, QString> mTagNames;
  std::map<unsigned long, bool> mDisplayed;
  std::vector<unsigned long> mEditing;
  unsigned long mHiddenTag = 999;

  IPtController* getIPtController() override { return &mController; }
  int getCategoryIdxFromTagId(const unsigned long& tag) override {
    auto it = mTagCategories.find(tag);
    return it == mTagCategories.end() ? -1 : it->second;
  }
  QString getTagName(unsigned long tag) override {
    // count comes first because operator[] would add an empty name for an unknown tag.
    return mTagNames.count(tag) ? mTagNames[tag] : QString();
  }
  bool getIsDisplayTag(const unsigned long& tag) override {
    return mDisplayed.count(tag) && mDisplayed[tag];
  }
  unsigned long getHiddenTagId() override { return mHiddenTag; }
  bool isExternallyEditing(unsigned long media) override {
    return std::find(mEditing.begin(), mEditing.end(), media) != mEditing.end();
  }
  QPixmap getCategoryIcon(int, int size) const override {
    // A new QPixmap has undefined contents until it is filled. The category index is ignored, so
    // all categories get the same green square.
    QPixmap icon(size, size);
    icon.fill(Qt::darkGreen);
    return icon;
  }
};

// A fresh application, controller and model 1 for each test; the kit's
// bitmaps come from the build tree.
class GridTest : public ::testing::Test {
protected:
  void SetUp() override {
    FakeApplication& base = TestApp();
    mApp.mPixmaps = base.mPixmaps;
    mApp.mController.addIPtModel(&mModel, 1);
    // Set last, so code that asks for the application finds the bitmaps and the model already in
    // place.
    TovikQt::setPtApplication(&mApp);
  }
  // mApp is destroyed with the fixture after this call, so the global pointer has to return to the
  // shared application first. Grids are locals of the test body and are gone by then.
  void TearDown() override { TovikQt::setPtApplication(&TestApp()); }

  GridApplication mApp;
  FakeModel mModel;
};

#endif
