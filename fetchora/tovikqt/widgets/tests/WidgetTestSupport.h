// WidgetTestSupport.h - the application object, a small fake application
// interface and the generated bitmaps that the widget kit's tests share.
#ifndef FETCHORA_TOVIKQT_WIDGETS_TESTS_WIDGETTESTSUPPORT_H
#define FETCHORA_TOVIKQT_WIDGETS_TESTS_WIDGETTESTSUPPORT_H

#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/shellbase/PtModelMediaIdList.h"
#include "fetchora/shellbase/testing/PtNullApplication.h"
#include "fetchora/tovikqt/widgets/PtGlobalPalette.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QStyle>

// Answers what the widget kit asks of the application: the bitmap table,
// the palette and the custom style. Everything else is inert.
class FakeApplication : public PtNullApplication {
public:
  PtPixmaps* mPixmaps = nullptr;
  QStyle* mStyle = nullptr;
  bool mXPStyle = false;

  PtPixmaps* getPixDepot() override { return mPixmaps; }
  PtGlobalPalette* getGlobalPalette() const override { return PtGlobalPalette::getGlobalPalette(); }
  bool getGeneralShowFileDetailsFlag() override { return true; }
  bool getGeneralScaleThumbnailsFlag() override { return true; }
  QStyle* getCustomWindowsStyle() override { return mStyle; }
  bool isXPStyle() override { return mXPStyle; }
};

// One application object for the run, the program folder beside the
// generated bitmaps, and the fake application installed for the kit.
inline FakeApplication& TestApp() {
  static int argc = 1;
  static char name[] = "fetchora_tovikqt_widgets_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
  (void)app;
  static FakeApplication* fake = [] {
    AppUtils::setApplicationPath(QStringLiteral(PT_TEST_PROGRAM_DIR));
    auto* f = new FakeApplication;
    f->mPixmaps = new PtPixmaps;
    TovikQt::setPtApplication(f);
    return f;
  }();
  return *fake;
}

// The size of a generated bitmap.
inline QSize BitmapSize(int id) { return TestApp().mPixmaps->getImage(id).size(); }

#endif
