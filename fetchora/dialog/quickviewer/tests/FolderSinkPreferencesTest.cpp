// FolderSinkPreferencesTest.cpp - the folder sink keeps the dialog's whole preference record: the
// record through the sink's faces, and a dialog that opens as the last one was left.
#include "fetchora/dialog/CPropAppPreferences.h"
#include "fetchora/dialog/FetchoraAppHook.h"
#include "fetchora/engine/PtPreviewModel.h"
#include "fetchora/dialog/PtMetadataTemplates.h"
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/engine/QuixInterfaces.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/shell/CController.h"
#include "fetchora/widgets/PtVScrollQXFGridView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <functional>
#include <string>

#if defined(QUIX_FOLDER_SINK_PLUGIN) && defined(QUIX_VOLUME_PLUGIN)

namespace {

// A home of its own for each test: the sink's list and any download stay
// inside it.
class SinkPrefsHome : public PrivateHome {
public:
  // Returns an empty array when the file does not exist yet, so the contains() checks made on it
  // fail as ordinary test failures. The path matches the one the second test writes back to when
  // it plants an automatic download entry.
  QByteArray list() const {
    QFile f(path() + QStringLiteral("/config/fetchora/FolderSink.plist"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

// The sink's source, straight from the plug-in.
class SinkPrefsPlugin {
public:
  // Walks from the plug-in's entry point to the two interfaces the test needs: root, then source
  // manager, then the source named FolderSink, then its utility handler through the sink
  // information. The interfaces on the way are released as soon as the next one is in hand; source
  // and util keep their references until the destructor.
  SinkPrefsPlugin() {
    void* library = ::dlopen(QUIX_FOLDER_SINK_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    // A library that cannot be loaded leaves both pointers null, which the test's first assertion
    // catches before anything is called through them.
    if (!library)
      return;
    using Main = void (*)(IFxBase**);
    auto main = reinterpret_cast<Main>(::dlsym(library, "FxPluginMain"));
    IFxBase* root = nullptr;
    main(&root);
    ISourceManager* manager = nullptr;
    root->QueryInterface(kIdSourceManager, reinterpret_cast<void**>(&manager));
    root->Release();
    const std::u16string name = u"FolderSink";
    manager->CreateSource(reinterpret_cast<const uint16_t*>(name.c_str()), &source);
    manager->Release();
    ISinkInfo* info = nullptr;
    if (source && source->QueryInterface(kIdSinkInfo, reinterpret_cast<void**>(&info))) {
      info->GetUtilHandler(&util);
      info->Release();
    }
  }
  ~SinkPrefsPlugin() {
    if (util)
      util->Release();
    if (source)
      source->Release();
  }
  // Each holds one reference when it is not null. A further interface queried from either one,
  // such as the full preferences face, has its own reference that the caller must release.
  ISource* source = nullptr;
  ISinkUtilHandler* util = nullptr;
};

// Prepares a record as a caller must before a read: type and size in the header, since the sink
// refuses a size it does not expect, and the caller's own defaults in the fields that have them.
// The date folder flag decides the subfolder preset when nothing is stored: 1 gives preset 2, 0
// gives preset 0.
void SinkPrefsFresh(CPropAppPreferences3& record, bool dateFolder) {
  record.hdr.version = CPropAppPreferences::kType;
  record.hdr.size = CPropAppPreferences3::kSize;
  record.dateFolder = dateFolder ? 1 : 0;
  // With nothing stored the colours come back as they were passed in, so the caller's values act
  // as the defaults.
  record.firstColour = 0xFFD2D2D2;
  record.secondColour = 0xFF646464;
  record.dialogMode = 77; // what the sink must fill
  record.sequenceStart = 77;
}

// Takes one sink through its states in order: nothing stored, a full save, a save of the short
// record on top of it, and a full read. The order matters, because the first block expects the
// defaults and would fail after any save.
TEST(FolderSinkPreferences, TheFullRecordKeepsItsNumbersAndTextsAndAFreshOneStartsAsTheDialogDoes) {
  SinkPrefsHome home;
  SinkPrefsPlugin sink;
  ASSERT_TRUE(sink.source && sink.util);
  ISinkAdvancedCapabilities* advanced = nullptr;
  ASSERT_TRUE(sink.source->QueryInterface(kIdSinkAdvancedCapabilities, reinterpret_cast<void**>(&advanced)));
  uint32_t flags = 0;
  EXPECT_EQ(advanced->GetFlags(&flags), kQuixOk);
  EXPECT_EQ(flags, 0x1du); // filters, thumbnail sizes, templates, custom groups
  advanced->Release();
  ISinkPreferences* full = nullptr;
  // The full record is read through this second face, while it is saved through the utility
  // handler itself. Both therefore have to work on the same stored values.
  ASSERT_TRUE(sink.util->QueryInterface(kIdSinkPreferences, reinterpret_cast<void**>(&full)));

  // Never stored: the Advanced layout, the launch's date folder, nothing
  // renamed, both sections on, numbers from 1, the dialog's colours.
  {
    CPropAppPreferences3 fresh;
    SinkPrefsFresh(fresh, true);
    ASSERT_EQ(full->GetPreferences(&fresh.hdr), kQuixOk);
    EXPECT_EQ(fresh.dialogMode, 2);
    EXPECT_EQ(fresh.subfolderPreset, 2);
    EXPECT_EQ(fresh.autoSubfolderPreset, 2);
    EXPECT_EQ(fresh.renamePreset, -1);
    EXPECT_EQ(fresh.dateOrder, 2);
    EXPECT_EQ(fresh.metadataOn, 1);
    EXPECT_EQ(fresh.customOn, 1);
    // The record went in with 77 here and in dialogMode, so the 1 and the 2 prove that the sink
    // wrote the defaults itself.
    EXPECT_EQ(fresh.sequenceStart, 1);
    EXPECT_EQ(fresh.preserveFileName, 0);
    EXPECT_EQ(fresh.skipDuplicates, 0);
    EXPECT_EQ(fresh.autoDownloadDelay, 1);
    EXPECT_EQ(fresh.firstColour, 0xFFD2D2D2u);
    EXPECT_EQ(fresh.secondColour, 0xFF646464u);
    // A text that was never stored is a null pointer. This differs from a stored empty text, which
    // comes back below as a real buffer holding just the terminator.
    EXPECT_EQ(fresh.templateName, nullptr);
    EXPECT_EQ(fresh.renameRules, nullptr);
    CPropAppPreferences3 plain;
    SinkPrefsFresh(plain, false);
    ASSERT_EQ(full->GetPreferences(&plain.hdr), kQuixOk);
    EXPECT_EQ(plain.subfolderPreset, 0);
  }

  // Stored and read back: every number, and texts of one piece, of several
  // pieces and empty.
  const std::string author = "Ånna Öberg; Second Author";
  // The angle brackets, ampersand and quotes have meaning in XML and the control character 1 is
  // not allowed in XML 1.0 at all, yet the text has to come back from the property list unchanged.
  const std::string copyright = "(c) 2026 <Studio> & \"Friends\"\x01";
  // This is the long text, 450 characters, for the case of several pieces; the template name is a
  // short one and the automatic ingest text below is the empty one.
  const std::string folders(450, 'f');
  const std::string rules = "4|0|1|x?2|_|1";
  {
    CPropAppPreferences3 record;
    SinkPrefsFresh(record, true);
    // Reading first fills the whole record, so fields not set below are saved with sound values.
    // The second colour is such a field.
    ASSERT_EQ(full->GetPreferences(&record.hdr), kQuixOk);
    const std::u16string target = u"/data/Fotos";
    std::copy(target.begin(), target.end(), record.targetFolder);
    // The copy brings over the 11 characters of the path without a terminator, so index 11 is set
    // to zero by hand.
    record.targetFolder[target.size()] = 0;
    record.dialogMode = 1;
    record.subfolderPreset = 4;
    record.autoSubfolderPreset = 5;
    record.renamePreset = 3;
    record.dateOrder = 1;
    record.metadataOn = 0;
    record.customOn = 0;
    record.sequenceStart = 42;
    record.preserveFileName = 1;
    record.skipDuplicates = 1;
    record.autoDownloadDelay = 6;
    record.firstColour = 0xFF102030;
    record.dontShowAgain = CPropAppPreferences::kWarnRotateSkip;
    // The second argument is a length: 6 for the six letters of the name. The calls below pass 0
    // and their texts still come back whole, so 0 takes the text up to its terminator.
    record.setApplyMetadataTemplateName("Studio", 6);
    record.setApplyMetadataAuthorName(author.c_str(), 0);
    record.setApplyMetadataCopyright(copyright.c_str(), 0);
    record.SetAutoIngest("", 0);
    record.SetMobileFolderSetting(folders.c_str(), 0);
    record.setBatchRenamePreference(rules.c_str(), 0);
    ASSERT_EQ(sink.util->SavePreferences(&record.hdr), kQuixOk);
  }
  // Reads the file itself rather than asking the sink, which shows that the save had reached the
  // disk by the time SavePreferences returned.
  EXPECT_TRUE(home.list().contains("<key>TargetFolder</key>\n\t<string>/data/Fotos</string>")) << home.list().constData();
  EXPECT_TRUE(home.list().contains("<key>DialogMode</key>\n\t<integer>1</integer>"));
  // A record of the fixed part only leaves the rest as it was.
  {
    CPropAppPreferences shortRecord;
    shortRecord.hdr.version = CPropAppPreferences::kType;
    // The smaller size tells the sink that nothing lies behind the fixed part. It must neither
    // write past that end on the read nor take the missing fields as zeros on the save; the mode 1
    // and sequence number 42 expected below depend on that.
    shortRecord.hdr.size = CPropAppPreferences::kSize;
    ASSERT_EQ(sink.util->GetPreferences(&shortRecord.hdr), kQuixOk);
    EXPECT_EQ(shortRecord.dontShowAgain, CPropAppPreferences::kWarnRotateSkip);
    ASSERT_EQ(sink.util->SavePreferences(&shortRecord.hdr), kQuixOk);
  }
  CPropAppPreferences3 back;
  // The date folder flag is off here, which would give preset 0 on an empty store; the stored
  // preset 4 has to win over it.
  SinkPrefsFresh(back, false);
  // The record already owns a text before the read, so this covers replacing a buffer and not just
  // filling a null pointer.
  back.setApplyMetadataAuthorName("replaced", 0); // the sink gives it back
  ASSERT_EQ(full->GetPreferences(&back.hdr), kQuixOk);
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(back.targetFolder)), QStringLiteral("/data/Fotos"));
  EXPECT_EQ(back.dontShowAgain, CPropAppPreferences::kWarnRotateSkip);
  EXPECT_EQ(back.dialogMode, 1);
  EXPECT_EQ(back.subfolderPreset, 4);
  EXPECT_EQ(back.autoSubfolderPreset, 5);
  EXPECT_EQ(back.renamePreset, 3);
  EXPECT_EQ(back.dateOrder, 1);
  EXPECT_EQ(back.metadataOn, 0);
  EXPECT_EQ(back.customOn, 0);
  EXPECT_EQ(back.sequenceStart, 42);
  EXPECT_EQ(back.preserveFileName, 1);
  EXPECT_EQ(back.skipDuplicates, 1);
  EXPECT_EQ(back.autoDownloadDelay, 6);
  EXPECT_EQ(back.firstColour, 0xFF102030u);
  EXPECT_EQ(back.secondColour, 0xFF646464u);
  EXPECT_EQ(back.getApplyMetadataTemplateName(), "Studio");
  EXPECT_EQ(back.getApplyMetadataAuthorName(), author);
  // The count is in UTF-8 bytes and includes the terminator. The two accented letters take two
  // bytes each, so the 25 characters make 27 bytes and the count is 28.
  EXPECT_EQ(back.authorCount, static_cast<int32_t>(author.size() + 1));
  EXPECT_EQ(back.getApplyMetadataCopyright(), copyright);
  EXPECT_NE(back.autoIngest, nullptr);
  // An empty text counts 1, for its terminator alone.
  EXPECT_EQ(back.autoIngestCount, 1);
  EXPECT_EQ(back.GetAutoIngest(), "");
  EXPECT_EQ(back.GetMobileFolderSetting(), folders);
  EXPECT_EQ(back.getBatchRenamePreference(), rules);

  // Records of another size are refused by both faces.
  CPropAppPreferences3 odd;
  SinkPrefsFresh(odd, false);
  // The utility handler accepted this size a moment ago; the full face takes it as an error, since
  // its callers expect the whole record to be filled.
  odd.hdr.size = CPropAppPreferences::kSize;
  EXPECT_EQ(full->GetPreferences(&odd.hdr), kQuixErrInvalidArg);
  odd.hdr.size = CPropAppPreferences3::kSize + 8;
  EXPECT_EQ(sink.util->SavePreferences(&odd.hdr), kQuixErrInvalidArg);
  full->Release();
}

// A download in the Standard layout with a template, author and copyright:
// the next dialog opens the same way; a stored automatic download opens in
// that mode.
TEST(FolderSinkPreferences, TheDialogOpensAsTheLastDownloadLeftIt) {
  EngineTestApp();
  SinkPrefsHome home;
  QTemporaryDir cardDir, targetDir, templates;
  AppFolder app;
  // The application path leads to a folder holding both plug-ins, the volume source and the folder
  // sink. It has to be set before the first dialog is built and is cleared at the end, because the
  // setting is static and would reach later tests.
  AppUtils::setApplicationPath(app.path());
  AppUtils::initCommonSettings(nullptr);
  app.add(QUIX_VOLUME_PLUGIN, QStringLiteral("quixvolume.so"));
  const QString sinkPath = app.add(QUIX_FOLDER_SINK_PLUGIN, QStringLiteral("quixfoldersink.so"));
  {
    // The file's base name, Studio, is the entry later looked for in the template list.
    QFile f(templates.path() + QStringLiteral("/Studio.xmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
  }
  PtMetadataTemplates::setFolderForTest(templates.path());
  // The card is an ordinary folder with a camera's DCIM layout. The two pictures written into it
  // are the two media the grid must show before the test goes on.
  const QString folder = QDir::cleanPath(cardDir.path()) + QStringLiteral("/DCIM/100TEST01");
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG"}) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(folder + QLatin1Char('/') + QLatin1String(name), "JPG"));
  }

  // Declared before the dialogs because the arguments carry a plain pointer to it, so it has to
  // outlive them.
  CController controller;
  PtDownloadDialogArgs args;
  args.controller = &controller;
  args.devType = QStringLiteral("volume");
  args.priDevId = QDir::cleanPath(cardDir.path());
  args.targetDir = targetDir.path();
  // Builds a dialog from the same arguments each time. The flag starts as true, so the check holds
  // only if the constructor cleared it; the prepared answer is set so that no question waits for a
  // user.
  const auto open = [&] {
    bool notShown = true;
    auto dialog = std::make_unique<DoDidirIrazav>(args, notShown);
    EXPECT_FALSE(notShown);
    dialog->setAnswerForTest(0);
    return dialog;
  };
  // The combo box is reached through its label, whose buddy it is.
  const auto templateCombo = [](DoDidirIrazav& dialog) {
    return qobject_cast<QComboBox*>(dialog.findChild<QLabel*>(QStringLiteral("quickviewer.template"))->buddy());
  };
  {
    // The block's end destroys the dialog, so its sink is let go before the next one opens.
    auto dialog = open();
    ASSERT_TRUE(dialog->prefsFromSink());
    // The sink's code stays mapped after this dialog goes, as that of a
    // library defining a unique C++ symbol does; the next dialog still
    // reads its preferences.
    void* pin = ::dlopen(QFile::encodeName(sinkPath).constData(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    // RTLD_NOLOAD gives a handle only for a library that is already loaded, so a null here would
    // mean the dialog did not load the sink from this path. RTLD_NODELETE keeps it mapped even
    // after the handle is closed.
    ASSERT_NE(pin, nullptr);
    ::dlclose(pin);
    EXPECT_EQ(dialog->mode(), eQuickViewerAdvanced);
    EXPECT_TRUE(dialog->templatesOffered());
    // Custom time groups are offered and cut the card into groups.
    ASSERT_TRUE(dialog->autoGroupSupported());
    auto* subfolders = dialog->findChild<QComboBox*>(QStringLiteral("quickviewer.createsubfolder.combo"));
    const int groups = subfolders->findText(QStringLiteral("Custom Groups(Advanced)"));
    // findText returns -1 when there is no such entry.
    ASSERT_GE(groups, 0);
    // The program's controller answers the model; here the dialog's own.
    Fetchora::setPreviewModelForTest(static_cast<PtPreviewModel*>(dialog->previewModel()));
    // Declared after the dialog and therefore destroyed before it, also when an assertion leaves
    // the block early. The hook never points at a model whose dialog is gone.
    struct Unhook {
      ~Unhook() { Fetchora::setPreviewModelForTest(nullptr); }
    } unhook;
    // Two things have to settle: both pictures are in the grid, and the last entry carries its
    // normal text again. While the groups are being made that entry shows another text and
    // choosing it has no effect.
    ASSERT_TRUE(PumpUntil([&] {
      return dialog->grid()->getGridMediaCount() == 2 &&
             subfolders->itemText(subfolders->count() - 1) == QStringLiteral("Custom Groups(Advanced)");
    }));
    // setCurrentIndex does not emit activated, the signal of a user's choice, so the slot is
    // called by hand. The template choice below is made the same way.
    subfolders->setCurrentIndex(groups);
    dialog->slotSubFolderPresetSelected(groups);
    EXPECT_GE(dialog->groupCount(), 1);
    // Goes back to the entry without a subfolder, so the custom groups take no part in the
    // download that follows.
    subfolders->setCurrentIndex(0);
    dialog->slotSubFolderPresetSelected(0);

    dialog->switchToMode(eQuickViewerStandard, false);
    QComboBox* list = templateCombo(*dialog);
    ASSERT_TRUE(list);
    const int studio = list->findText(QStringLiteral("Studio"));
    ASSERT_GE(studio, 0);
    list->setCurrentIndex(studio);
    dialog->slotNeedToUpdateMetadataGroupBox(studio);
    dialog->findChild<QLineEdit*>(QStringLiteral("quickviewer.metadata.author.lineedit"))
        ->setText(QStringLiteral("Ånna Öberg"));
    dialog->findChild<QLineEdit*>(QStringLiteral("quickviewer.metadata.copyright.lineedit"))
        ->setText(QStringLiteral("(c) 2026 Studio"));
    dialog->slotGetPhotosClicked();
    // The download finishes while the event loop runs, so the test pumps events until the dialog
    // accepts. Destroying it sooner would leave no finished download to compare with.
    ASSERT_TRUE(PumpUntil([&] { return dialog->result() == QDialog::Accepted; }));
  }
  EXPECT_TRUE(home.list().contains("<key>DialogMode</key>\n\t<integer>1</integer>")) << home.list().constData();
  {
    auto dialog = open();
    EXPECT_EQ(dialog->mode(), eQuickViewerStandard);
    EXPECT_EQ(templateCombo(*dialog)->currentText(), QStringLiteral("Studio"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("quickviewer.metadata.author.lineedit"))->text(),
              QStringLiteral("Ånna Öberg"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("quickviewer.metadata.copyright.lineedit"))->text(),
              QStringLiteral("(c) 2026 Studio"));
  }
  // The download-mode entry of an automatic download.
  {
    // The stored list is edited between two dialogs, when none is open to write it again. The
    // entry is kept as Base64 data, so the planted text is encoded the same way.
    QString list = QString::fromUtf8(home.list());
    const QString entry = QStringLiteral("\t<key>DownloadModes</key>\n\t<data>") +
                          QString::fromLatin1(QByteArray("card|Card|generic|1").toBase64()) +
                          QStringLiteral("</data>\n");
    // Matches whatever data the download stored, since Base64 text contains no angle bracket.
    const QRegularExpression stored(QStringLiteral("\t<key>DownloadModes</key>\n\t<data>[^<]*</data>\n"));
    ASSERT_TRUE(list.contains(stored)) << list.toStdString(); // the Standard layout's entry
    list.replace(stored, entry);
    QFile f(home.path() + QStringLiteral("/config/fetchora/FolderSink.plist"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(list.toUtf8());
  }
  {
    auto dialog = open();
    // The planted entry names the device card, not this card's path. It still applies because it
    // is a generic entry, and its last field, 1, selects the automatic download.
    EXPECT_EQ(dialog->mode(), eQuickViewerAutoDownload);
  }

  // The template folder and the application path are static settings and both point into temporary
  // folders that are about to be removed.
  PtMetadataTemplates::setFolderForTest(QString());
  AppUtils::setApplicationPath(QString());
}

} // namespace

#endif
