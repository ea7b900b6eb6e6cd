// DialogTestSupport.h - the Qt application, a test application object and small helpers of the
// dialog tests.
#ifndef FETCHORA_DIALOG_TESTS_DIALOGTESTSUPPORT_H
#define FETCHORA_DIALOG_TESTS_DIALOGTESTSUPPORT_H

#include "fetchora/dialog/FetchoraAppHook.h"
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/engine/PtPreviewModel.h"
#include "fetchora/engine/QuixInterfaces.h"
#include "fetchora/shell/CController.h"
#include "fetchora/shellbase/PtModelMediaIdList.h"
#include "fetchora/shellbase/testing/PtNullApplication.h"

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
class TestApplication : public PtNullApplication {
public:
  explicit TestApplication(IPtController* controller) : mController(controller) {}
  IQeController* getIQeController() override { return mController; }
  IPtController* getIPtController() override { return mController; }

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
