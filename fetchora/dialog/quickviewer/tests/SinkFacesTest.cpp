// SinkFacesTest.cpp - the download dialog as the sink shapes it, its layouts, the countdown, the
// copy-failure messages and the mobile-folder chooser, over a sink of the test's own.
#include "fetchora/dialog/CUIOrderingOptionsEnum.h"
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/engine/PtPreviewModel.h"
#include "fetchora/dialog/PtSelectMobileFolderDialog.h"
#include "fetchora/dialog/quickviewer/CProgressHandler.h"
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/engine/PtImageThumbnailThread.h"
#include "fetchora/engine/PtWorkerEvents.h"
#include "fetchora/engine/QXFElementInterfaces.h"
#include "fetchora/engine/clientui/QXFClientUIHandler.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/shell/CController.h"
#include "fetchora/tovikqt/widgets/PtCustomGroupBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// The faces of a sink, each answering what the test set.
class SinkFacesTestUI : public ISinkUICapabilities, public ISinkProgressSupport, public ISinkMessageSupport {
public:
  bool QueryInterface(int32_t id, void** out) override {
    *out = id == kIdSinkProgressSupport ? static_cast<void*>(static_cast<ISinkProgressSupport*>(this))
           : id == kIdSinkMessageSupport ? static_cast<void*>(static_cast<ISinkMessageSupport*>(this))
                                         : nullptr;
    return *out != nullptr;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t GetCustomOptionsFile(uint16_t* buffer, int32_t maxChars) override {
    QuixCopyText(buffer, maxChars, Ucs(form));
    return form.isEmpty() ? kQuixErrFail : kQuixOk;
  }
  int32_t GetCustomOptionsTitle(uint16_t* buffer, int32_t maxChars) override {
    QuixCopyText(buffer, maxChars, Ucs(QStringLiteral("Catalog Options")));
    return kQuixOk;
  }
  // Hides the sections the test names.
  int32_t SetOrderingOptions(IUIOrderingOptionsEnum* options) override {
    options->Reset();
    CPropUIOrderOptions entry{};
    while (options->Next(&entry.hdr) == kQuixOk)
      if (hidden.count(entry.identifier)) {
        entry.order = kOrderHidden;
        options->Set(&entry.hdr);
      }
    return kQuixOk;
  }
  int32_t SetClientUIHandler(IClientUIHandler* h) override {
    clientUI = h;
    return kQuixOk;
  }
  int32_t GetCustomOptionsSummary(uint16_t*, int32_t) override { return kQuixErrFail; }
  int32_t LayoutChanged(void*, int mode, int* labelWidth) override {
    modes.push_back(mode);
    if (labelWidth && newLabelWidth)
      *labelWidth = newLabelWidth;
    return kQuixOk;
  }
  int32_t SetProgressHandler(IProgressHandler* h, int32_t) override {
    progress = h;
    return kQuixOk;
  }
  int32_t SetMessageHandler(IDisplayMsgHandler2* h) override {
    messages = h;
    return kQuixOk;
  }

  QString form;
  std::set<int32_t> hidden;
  IClientUIHandler* clientUI = nullptr;
  IProgressHandler* progress = nullptr;
  IDisplayMsgHandler2* messages = nullptr;
  std::vector<int> modes;
  int newLabelWidth = 0;
};

class TestUtil : public ISinkUtilHandler {
public:
  bool QueryInterface(int32_t, void** out) override {
    *out = nullptr;
    return false;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t ShowHelp(void*) override { return kQuixOk; }
  int32_t GetPreferences(CProp* record) override {
    if (record->size != CPropAppPreferences::kSize)
      return kQuixErrInvalidArg;
    auto* p = reinterpret_cast<CPropAppPreferences*>(record);
    QuixCopyText(p->targetFolder, 260, Ucs(target));
    p->sinkOption[0] = 0;
    p->sinkOption[1] = 1;
    return kQuixOk;
  }
  int32_t SavePreferences(CProp*) override { return kQuixOk; }
  int32_t GetString(int32_t id, uint16_t* buffer, int maxChars) override {
    const auto it = strings.find(id);
    if (it == strings.end())
      return kQuixErrFail;
    QuixCopyText(buffer, maxChars, Ucs(it->second));
    return kQuixOk;
  }

  QString target;
  std::map<int32_t, QString> strings;
};

class SinkFacesTestAdvanced : public ISinkAdvancedCapabilities {
public:
  bool QueryInterface(int32_t, void** out) override {
    *out = nullptr;
    return false;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t GetFlags(uint32_t* out) override {
    *out = flags;
    return kQuixOk;
  }
  uint32_t flags = 0x1d;
};

class TestManager : public ISinkManager {
public:
  bool QueryInterface(int32_t, void** out) override {
    *out = nullptr;
    return false;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t GetDeviceHandler(bool* other, int32_t* target) override {
    ++asked;
    *other = elsewhere;
    *target = 7;
    return kQuixOk;
  }
  int32_t HandOffDevice(int32_t, int32_t, const uint16_t* text) override {
    std::size_t n = 0;
    while (text[n])
      ++n;
    descriptor = QString::fromUtf16(reinterpret_cast<const char16_t*>(text), qsizetype(n));
    return kQuixOk;
  }
  bool elsewhere = false;
  int asked = 0;
  QString descriptor;
};

PtQuixSource SinkFacesSource(const char* id, const QString& name, int type = 6) {
  PtQuixSource s;
  const std::u16string i = QString::fromLatin1(id).toStdU16String(), n = name.toStdU16String();
  std::copy(i.begin(), i.end(), s.source.name);
  std::copy(n.begin(), n.end(), s.source.displayName);
  s.source.sourceType = type;
  return s;
}

class SinkFaces : public ::testing::Test {
protected:
  void SetUp() override { EngineTestApp(); }

  // A dialog without a worker over the test's sink.
  std::unique_ptr<DoDidirIrazav> make(PtDownloadDialogArgs args = {}) {
    args.controller = &controller;
    if (args.targetDir.isEmpty() && !useStoredTarget)
      args.targetDir = target.path();
    PtSinkFaces faces;
    faces.util = &util;
    faces.ui = &ui;
    faces.advanced = &advanced;
    faces.manager = &manager;
    faces.infoFlags = infoFlags;
    notShown = false;
    auto d = std::make_unique<DoDidirIrazav>(args, notShown, false, &faces);
    d->setAnswerForTest(0);
    return d;
  }
  void sources(DoDidirIrazav* d, std::vector<PtQuixSource> list) {
    send(d, new PtUpdateSourcesEvent(list));
  }
  void send(DoDidirIrazav* d, QEvent* e) {
    QCoreApplication::sendEvent(d, e);
    delete e;
  }
  QString writeForm() {
    const QString path = forms.path() + QStringLiteral("/options.ui");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>Options</class>
 <widget class="QWidget" name="Options">
  <layout class="QVBoxLayout" name="column">
   <item><widget class="QCheckBox" name="sink_check"><property name="text"><string>Stack pairs</string></property></widget></item>
  </layout>
 </widget>
</ui>
)");
    return path;
  }

  QTemporaryDir target, forms;
  CController controller;
  SinkFacesTestUI ui;
  TestUtil util;
  SinkFacesTestAdvanced advanced;
  TestManager manager;
  int32_t infoFlags = 0x03;
  bool useStoredTarget = false;
  bool notShown = false;
};

TEST_F(SinkFaces, TheSinkShapesCaptionSectionsFormAndOptions) {
  ui.form = writeForm();
  ui.hidden = {kOrderMetadataSection, kOrderAutoDownloadRow};
  util.strings = {{0, QStringLiteral("Catalog Downloader")},
                  {1, QStringLiteral("Bring In")},
                  {3, QStringLiteral("After Import")},
                  {4, QStringLiteral("Stack")},
                  {5, QStringLiteral("Tag")}};
  auto d = make();
  EXPECT_FALSE(notShown);
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Catalog Downloader"));
  EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("quickviewer.getphoto"))->text(),
            QStringLiteral("Bring In"));

  // The form, inside the custom section, and lent by name.
  auto* custom = d->findChild<PtCustomGroupBox*>(QStringLiteral("quickviewer.right.custom"));
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->title(), QStringLiteral("Catalog Options"));
  ASSERT_TRUE(d->customWidget());
  EXPECT_EQ(d->customWidget()->objectName(), QStringLiteral("custom_widget"));
  EXPECT_EQ(d->customWidget()->parentWidget(), custom);
  ASSERT_EQ(ui.clientUI, d->clientUIHandler());
  IFxElementBase* element = nullptr;
  EXPECT_EQ(ui.clientUI->GetUIElement("sink_check", &element), kQuixOk);
  EXPECT_TRUE(element);

  // The progress face reaches the sink; the sections it hid stay hidden.
  ASSERT_TRUE(ui.progress);
  void* self = nullptr;
  EXPECT_TRUE(ui.progress->QueryInterface(65, &self));
  EXPECT_EQ(self, d->progressHandler());
  d->progressHandler()->Release();
  EXPECT_TRUE(d->findChild<QWidget*>(QStringLiteral("quickviewer.metadatagroupbox"))->isHidden());
  d->show();
  sources(d.get(), {SinkFacesSource("/media/a", QStringLiteral("CARD"))});
  QCoreApplication::processEvents();
  EXPECT_TRUE(d->findChild<QWidget*>(QStringLiteral("autodownload_widget"))->isHidden());

  // The option pane: the strings it got, checked as the record says.
  auto* pane = d->findChild<QGroupBox*>(QStringLiteral("quickviewer.options"));
  ASSERT_TRUE(pane);
  EXPECT_EQ(pane->title(), QStringLiteral("After Import"));
  auto* one = d->findChild<QCheckBox*>(QStringLiteral("quickviewer.options.option1.checkbox"));
  auto* two = d->findChild<QCheckBox*>(QStringLiteral("quickviewer.options.option2.checkbox"));
  ASSERT_TRUE(one && two);
  EXPECT_FALSE(d->findChild<QCheckBox*>(QStringLiteral("quickviewer.options.option3.checkbox")));
  EXPECT_FALSE(one->isChecked());
  EXPECT_TRUE(two->isChecked());
  EXPECT_TRUE(d->optionState(1));
  one->click();
  EXPECT_TRUE(d->optionState(0));

  // Standard takes the form into the location group; Advanced gives it back.
  d->switchToMode(eQuickViewerStandard, true);
  EXPECT_EQ(d->customWidget()->parentWidget()->objectName(), QStringLiteral("savefles_widget"));
  d->switchToMode(eQuickViewerAdvanced, true);
  EXPECT_EQ(d->customWidget()->parentWidget(), custom);
  EXPECT_EQ(ui.modes.back(), eQuickViewerAdvanced);
}

TEST_F(SinkFaces, CapabilitiesDecideFiltersGroupsRotationAndHelp) {
  // No form: the custom section is hidden. Bit 0 clear: every kind shown.
  advanced.flags = 0x10;
  infoFlags = 0x01;
  auto d = make();
  EXPECT_TRUE(
      d->findChild<QWidget*>(QStringLiteral("quickviewer.right.custom"))->isHidden());
  EXPECT_EQ(d->filterMask(), 15);
  EXPECT_TRUE(d->findChild<QWidget*>(QStringLiteral("filters_widget"))->isHidden());
  EXPECT_TRUE(d->autoGroupSupported());
  EXPECT_TRUE(d->helpAvailable());
  EXPECT_FALSE(d->rotateAvailable());
  EXPECT_TRUE(d->findChild<QWidget*>(QStringLiteral("quickviewer.rotateLeft"))->isHidden());
  EXPECT_FALSE(d->findChild<QWidget*>(QStringLiteral("quickviewer.help"))->isHidden());

  // Groups offered: Advanced carries the custom-groups entry once; Standard
  // takes it out again.
  auto* subfolders = d->findChild<QComboBox*>(QStringLiteral("quickviewer.createsubfolder.combo"));
  const int count = subfolders->count();
  EXPECT_EQ(subfolders->itemText(count - 1), QStringLiteral("Custom Groups(Advanced)"));
  d->switchToMode(eQuickViewerAdvanced, true);
  EXPECT_EQ(subfolders->count(), count);
  d->switchToMode(eQuickViewerStandard, true);
  EXPECT_EQ(subfolders->count(), count - 1);
}

TEST_F(SinkFaces, AnotherApplicationOrAScannerTakesTheDevice) {
  manager.elsewhere = true;
  PtDownloadDialogArgs args;
  args.devType = QStringLiteral("volume");
  args.priDevId = QStringLiteral("/media/CARD\"");
  auto d = make(args);
  EXPECT_TRUE(notShown);
  EXPECT_EQ(manager.descriptor, QStringLiteral("V|/media/CARD"));

  // "force" asks no one; a scanner is never handled here.
  args.force = true;
  args.devType = QStringLiteral("Scanner");
  const int asked = manager.asked;
  d = make(args);
  EXPECT_EQ(manager.asked, asked);
  EXPECT_TRUE(notShown);
}

TEST_F(SinkFaces, AStoredFolderThatIsGoneFallsBackToPictures) {
  useStoredTarget = true;
  util.target = target.path() + QStringLiteral("/gone");
  auto d = make();
  EXPECT_EQ(d->targetDir(), AppUtils::getMyPicturesPath());
  util.target = target.path();
  d = make();
  EXPECT_EQ(d->targetDir(), QDir::cleanPath(target.path()));
}

TEST_F(SinkFaces, StandardLayoutPutsTheSourceBesideTheSettingsAndLabelsBesideFields) {
  auto d = make();
  auto* source = d->findChild<QWidget*>(QStringLiteral("quickviewer.left.upper.group"));
  auto* options = d->findChild<QWidget*>(QStringLiteral("options_widget"));
  auto* row = d->findChild<QWidget*>(QStringLiteral("autodownload_widget"));
  auto* side = d->findChild<QLabel*>(QStringLiteral("quickviewer.createfolder.labelHorizontal"));
  auto* above = d->findChild<QLabel*>(QStringLiteral("quickviewer.createfolder.label"));
  ui.newLabelWidth = 150;
  d->switchToMode(eQuickViewerStandard, true);
  EXPECT_EQ(d->mode(), eQuickViewerStandard);
  EXPECT_EQ(source->parentWidget(), options);
  EXPECT_EQ(row->parentWidget()->objectName(), QStringLiteral("savefles_widget"));
  EXPECT_FALSE(side->isHidden());
  EXPECT_TRUE(above->isHidden());
  EXPECT_EQ(side->width(), 150); // the sink's label width
  EXPECT_TRUE(d->findChild<QWidget*>(QStringLiteral("left_frame"))->isHidden());
  EXPECT_TRUE(d->findChild<QWidget*>(QStringLiteral("quickviewer.metadatagroupbox"))->isHidden());

  d->switchToMode(eQuickViewerAdvanced, true);
  EXPECT_EQ(source->parentWidget()->objectName(), QStringLiteral("left_frame"));
  EXPECT_EQ(row->parentWidget(), options);
  EXPECT_TRUE(side->isHidden());
  EXPECT_FALSE(above->isHidden());

  // The automatic-download layout: the panel and its two buttons only.
  d->switchToMode(eQuickViewerAutoDownload, true);
  EXPECT_FALSE(d->findChild<QWidget*>(QStringLiteral("Auto Ingest"))->isHidden());
  EXPECT_FALSE(d->findChild<QWidget*>(QStringLiteral("quickviewer.downloadNow"))->isHidden());
  EXPECT_TRUE(d->findChild<QWidget*>(QStringLiteral("quickviewer.getphoto"))->isHidden());
  EXPECT_TRUE(source->isHidden());
  // and back: the source area and the buttons return.
  d->switchToMode(eQuickViewerAdvanced, true);
  EXPECT_FALSE(source->isHidden());
  EXPECT_FALSE(d->findChild<QWidget*>(QStringLiteral("quickviewer.getphoto"))->isHidden());
  EXPECT_TRUE(d->findChild<QWidget*>(QStringLiteral("Auto Ingest"))->isHidden());
}

TEST_F(SinkFaces, DecliningTheCustomGroupWarningKeepsTheAdvancedLayout) {
  auto d = make();
  QSignalSpy arrangement(d.get(), &DoDidirIrazav::signalQXFArrangementChanged);
  d->mAutoGroupState = 1;
  d->setAnswerForTest(1);
  d->switchToMode(eQuickViewerStandard, true);
  EXPECT_EQ(d->mode(), eQuickViewerAdvanced);
  EXPECT_EQ(d->mAutoGroupState, 1);
  EXPECT_EQ(arrangement.count(), 0);
  d->setAnswerForTest(0);
  d->switchToMode(eQuickViewerStandard, true);
  EXPECT_EQ(d->mode(), eQuickViewerStandard);
  EXPECT_EQ(d->mAutoGroupState, 0);
  EXPECT_EQ(arrangement.count(), 1);
}

TEST_F(SinkFaces, ACountdownWithNothingToDownloadClosesTheDialog) {
  auto d = make();
  d->show();
  d->switchToMode(eQuickViewerAutoDownload, true);
  d->setCountdownSteps(1); // a stored delay of 0: one tick
  d->slotUpdateProgressBar();
  EXPECT_EQ(d->countdownStep(), 1);
  EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("download_time_widget"))->text(),
            QStringLiteral("Dialog will close in 0 seconds"));
  d->slotUpdateProgressBar();
  QCoreApplication::processEvents();
  EXPECT_EQ(d->result(), QDialog::Rejected);
  EXPECT_FALSE(d->isVisible());

  // Once the user stepped in, the countdown stops.
  auto e = make();
  e->switchToMode(eQuickViewerAutoDownload, true);
  e->setCountdownSteps(3);
  e->slotAutoIngestCancelClicked();
  e->slotUpdateProgressBar();
  EXPECT_EQ(e->countdownStep(), 0);
}

TEST_F(SinkFaces, CopyFailuresNameTheFolderShortenedAndAreToldOnce) {
  auto d = make();
  for (int length : {60, 61}) {
    QString name(length, QLatin1Char('f'));
    name[0] = QLatin1Char('A');
    name[length - 1] = QLatin1Char('Z');
    d->mTargetFolder = target.path() + QLatin1Char('/') + name;
    d->mFolderCreateFailed.store(1);
    d->mDeviceReadFailed.store(1);
    send(d.get(), new QCustomEvent(kPtEvCopyFailed));
    const QString shown = d->questionsAsked().last().section(QLatin1Char('\n'), 0, 0);
    if (length == 60)
      EXPECT_EQ(shown, name);
    else
      EXPECT_EQ(shown, name.left(29) + QStringLiteral("..") + name.right(29));
    EXPECT_EQ(d->mFolderCreateFailed.load(), 0u);
  }
  // The worker's close after the failure tells nothing more.
  const auto asked = d->questionsAsked().size();
  send(d.get(), new QCustomEvent(kPtEvCloseDialog));
  EXPECT_EQ(d->questionsAsked().size(), asked);
}

TEST_F(SinkFaces, AMobileDevicesFoldersAreChosenBeforeItsMediaAreListed) {
  auto d = make();
  sources(d.get(), {SinkFacesSource("phone1", QStringLiteral("Phone"), kSourceMobile)});
  QCoreApplication::processEvents();
  // The worker tells a mobile source: the folder scope is reset (10), then
  // its top folder's media are listed (9) with the select-folders button.
  send(d.get(), new QCustomEvent(kPtEvMobileSource));
  EXPECT_EQ(d->operationsStarted().back(), eQuixOpResetFolderScope);
  send(d.get(), new QCustomEvent(kPtEvLoadFolderMedia));
  EXPECT_EQ(d->operationsStarted().back(), eQuixOpLoadFolderMedia);
  auto* button = d->findChild<QWidget*>(QStringLiteral("select_folder_widget"));
  EXPECT_FALSE(button->isHidden());
  EXPECT_FALSE(button->isEnabled());

  // Choosing folders first fetches the top folder's folders (7).
  d->slotSelectFoldersClicked();
  EXPECT_EQ(d->operationsStarted().back(), eQuixOpExpandSourceFolders);
  PtMobileFolderListItem* top = d->mobileFolderDialog()->topFolder();
  ASSERT_TRUE(top);
  EXPECT_EQ(top->text(0), QStringLiteral("Phone"));
  auto* folders = new PtAddFoldersEvent(top);
  CPropMediaItem dcim{};
  QuixSetHeader(dcim);
  QuixCopyText(dcim.itemName, kQuixNameUnits, Ucs(QStringLiteral("DCIM")));
  folders->add(dcim);
  send(d.get(), folders);
  ASSERT_EQ(top->childCount(), 1);
  // The chooser opens from the event loop; accepted, the choice is stored
  // and the chosen folders are listed.
  QCoreApplication::processEvents();
  EXPECT_EQ(d->operationsStarted().back(), eQuixOpLoadFolderMedia);
  EXPECT_EQ(QString::fromStdString(d->preferences().GetMobileFolderSetting()),
            QStringLiteral("phone1,0^Y^Y^Phone|1^Y^N^DCIM"));

  // Folders for a chooser that is gone are dropped.
  sources(d.get(), {SinkFacesSource("phone2", QStringLiteral("Other"), kSourceMobile),
                    SinkFacesSource("phone1", QStringLiteral("Phone"), kSourceMobile)});
  auto* combo = d->findChild<QComboBox*>(QStringLiteral("device_combo"));
  combo->setCurrentIndex(combo->findText(QStringLiteral("Other")));
  d->slotDeviceChanged();
  EXPECT_FALSE(d->mobileFolderDialog()->topFolder());
  auto* late = new PtAddFoldersEvent(top); // the old chooser's folder, never read
  late->add(dcim);
  send(d.get(), late);
  EXPECT_FALSE(d->mobileFolderDialog()->topFolder());
}

} // namespace
