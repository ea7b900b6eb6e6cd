// DoDidirIrazavUI.cpp - the download dialog's widgets, their layout, connections and key commands.
#include "fetchora/dialog/PtDialogWidgets.h"
#include "fetchora/dialog/PtSelectMobileFolderDialog.h"
#include "fetchora/dialog/quickviewer/DialogCommands.h"
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/tovikqt/widgets/PictureProgressDialog.h"
#include "fetchora/tovikqt/widgets/PtButtonUtil.h"
#include "fetchora/tovikqt/widgets/PtCustomGroupBox.h"
#include "fetchora/tovikqt/widgets/PtGlobalPalette.h"
#include "fetchora/tovikqt/widgets/PtKeyAccel.h"
#include "fetchora/tovikqt/widgets/PtLabel.h"
#include "fetchora/tovikqt/widgets/PtSlider.h"
#include "fetchora/tovikqt/widgets/PtToolButton.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"
#include "fetchora/widgets/PtVScrollQXFGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QString DoDidirIrazavUIZ(const char* key) { return PtZString::getZString(QString::fromLatin1(key)); }

// A label created hidden is hidden explicitly, so Qt does not bring it up when its parent is
// shown; someone has to call show() on the label itself.
QLabel* Label(const char* key, QWidget* parent, const char* name, bool hidden = false) {
  auto* label = new QLabel(DoDidirIrazavUIZ(key), parent);
  label->setObjectName(QString::fromLatin1(name));
  if (hidden)
    label->hide();
  return label;
}

// These buttons take focus by Tab but not by a click, so clicking one leaves the keyboard where it
// was. With autoDefault off, moving the focus onto a button does not make it the dialog's default
// button.
QPushButton* Button(const QString& text, QWidget* parent, const char* name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setFixedHeight(32);
  b->setFocusPolicy(Qt::TabFocus);
  b->setAutoDefault(false);
  return b;
}

// The button has a picture and no text, so the tool tip is its only wording. Pass toggle for a
// button whose toggled signal is used: a button that is not checkable never changes its checked
// state and never emits it.
PtToolButton* Tool(int bitmap, QWidget* parent, const char* name, const QString& tip,
                   bool toggle = false) {
  auto* b = new PtToolButton(QString(), bitmap, parent, name);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(tip);
  b->setCheckable(toggle);
  b->setFocusPolicy(Qt::TabFocus);
  return b;
}

// Returns its argument, so a layout can be created, installed on its widget and stripped of its
// margins in one expression. The result is typed as the base class, QBoxLayout, whichever
// direction the layout has.
QBoxLayout* Bare(QBoxLayout* layout) {
  layout->setContentsMargins(0, 0, 0, 0);
  return layout;
}

} // namespace

// The first half must run before the second, once each. The second half fetches the layouts of the
// dialog and of mLeftFrame, parents its groups to mOptionsFrame and sizes the side labels, all of
// which the first half creates.
void DoDidirIrazav::constructUI(bool firstHalf) {
  if (firstHalf)
    constructSourceAndOptions();
  else
    constructGridAndButtons();
}

// Replaces the chooser with a fresh one and can be called repeatedly; on a first call with a null
// pointer the delete does nothing. The signal has to be connected anew each time, because the old
// connection goes away with the old dialog. Pointers into the old chooser must be dropped before
// the delete, as is done for mFolderToExpand.
void DoDidirIrazav::createMobileFolderDialog() {
  // The worker no longer expands a folder of the old chooser.
  mFolderToExpand = nullptr;
  delete mMobileFolderDialog;
  mMobileFolderDialog = new PtSelectMobileFolderDialog(this);
  connect(mMobileFolderDialog, &PtSelectMobileFolderDialog::signalFolderExpanded, this,
          &DoDidirIrazav::slotSearchDeviceSubfolders);
}

// Lays the dialog out as a column whose first row holds the left frame and the options frame. The
// separator and the button row are appended to the same column by constructGridAndButtons, so the
// column has to exist before that runs.
void DoDidirIrazav::constructSourceAndOptions() {
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(8, 8, 8, 4);
  main->setSpacing(4);
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  // The stretch of 1 gives spare height to this row; the separator and buttons added later have
  // none and keep their own height.
  main->addLayout(top, 1);

  mLeftFrame = new QFrame(this);
  mLeftFrame->setObjectName(QStringLiteral("left_frame"));
  auto* left = Bare(new QVBoxLayout(mLeftFrame));
  left->setSpacing(0);
  // The options frame is added further down without a stretch, so widening the dialog widens the
  // left side, where the grid will be.
  top->addWidget(mLeftFrame, 99);

  // Source area: the preview, then the device row and the status line.
  mSourceGroup = new QGroupBox(DoDidirIrazavUIZ("$$$/DoDidirIrazav/StepOneMessage=Source"), mLeftFrame);
  mSourceGroup->setObjectName(QStringLiteral("quickviewer.left.upper.group"));
  auto* sourceRow = new QHBoxLayout(mSourceGroup);
  mSourcePreview = new CImageDownloadPreview(mSourceGroup, 140, 120, mDarkAppearance);
  mSourcePreview->setObjectName(QStringLiteral("source_preview"));
  setPreviewPicture(mSourcePreview, QImage());
  mSourcePreview->hide();
  sourceRow->addWidget(mSourcePreview);
  auto* sourceOptions = new QWidget(mSourceGroup);
  sourceOptions->setObjectName(QStringLiteral("source_options_widget"));
  auto* optionsColumn = Bare(new QVBoxLayout(sourceOptions));
  // The same caption exists twice, here above the device row and again inside it as mLabelAdvance,
  // so that a layout can show the one it needs.
  mLabelMinimal = Label("$$$/DoDidirIrazav/GetPhotosLabel=G&et Photos from:", sourceOptions,
                        "get_photo_laebl_minimal");
  mLabelMinimal->setFixedHeight(mLabelMinimal->fontMetrics().height());
  optionsColumn->addWidget(mLabelMinimal);
  auto* row = new QWidget(sourceOptions);
  row->setObjectName(QStringLiteral("source_horizonal_widget"));
  auto* rowLayout = Bare(new QHBoxLayout(row));
  mLabelAdvance =
      Label("$$$/DoDidirIrazav/GetPhotosLabel=G&et Photos from:", row, "get_photo_laebl_advance");
  mDeviceCombo = new QComboBox(row);
  mDeviceCombo->setObjectName(QStringLiteral("device_combo"));
  mDeviceCombo->setFixedWidth(250);
  // Both captions point at the same combo, so the mnemonic reaches the device list whichever of
  // them is shown.
  mLabelMinimal->setBuddy(mDeviceCombo);
  mLabelAdvance->setBuddy(mDeviceCombo);
  // activated reports a choice made by the user only. Code that fills the combo or moves its index
  // does not reach slotDeviceSelected this way and has to call it if the change should take
  // effect.
  connect(mDeviceCombo, qOverload<int>(&QComboBox::activated), this,
          qOverload<int>(&DoDidirIrazav::slotDeviceSelected));
  mSelectFolderWidget = new QWidget(row);
  mSelectFolderWidget->setObjectName(QStringLiteral("select_folder_widget"));
  auto* selectLayout = Bare(new QHBoxLayout(mSelectFolderWidget));
  mSelectFoldersButton = new QPushButton(mSelectFolderWidget);
  mSelectFoldersButton->setObjectName(QStringLiteral("quickviewer.selectfoldersbutton"));
  // Without a picture store the button is still created and connected, just without an icon.
  if (PtPixmaps* pixmaps = TovikQt::pixDepot())
    mSelectFoldersButton->setIcon(pixmaps->getPixmap(101));
  mSelectFoldersButton->setFocusPolicy(Qt::TabFocus);
  selectLayout->addWidget(mSelectFoldersButton);
  connect(mSelectFoldersButton, &QPushButton::clicked, this,
          &DoDidirIrazav::slotSelectFoldersClicked);
  mSelectFolderWidget->hide();
  // Set together with the hide() above, so that the flag and the widget agree from the start.
  mSelectFolderExplicitlyHidden = true;
  rowLayout->addWidget(mLabelAdvance);
  rowLayout->addWidget(mDeviceCombo);
  rowLayout->addWidget(mSelectFolderWidget);
  rowLayout->addStretch(1);
  optionsColumn->addWidget(row);
  // The layout owns the spacer once it is added; the member is only a way to reach it. Deleting it
  // through the member without first taking it out of the layout would leave the layout with a
  // dangling item.
  mDeviceRowSpacer = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
  optionsColumn->addItem(mDeviceRowSpacer);
  mMediaPanel = new QFrame(sourceOptions);
  mMediaPanel->setObjectName(QStringLiteral("media_panel"));
  mMediaPanel->setFrameStyle(QFrame::Panel | QFrame::Plain);
  auto* panelLayout = new QHBoxLayout(mMediaPanel);
  panelLayout->setContentsMargins(4, 2, 4, 2);
  auto* status = new PtLabel(0, mMediaPanel, "quickviewer.statusLabel");
  status->setObjectName(QStringLiteral("quickviewer.statusLabel"));
  mStatusLabel = status;
  // Plain text keeps a message that contains something like <b> from being read as markup and
  // losing those characters. With word wrap a long message grows downwards instead of widening the
  // source area.
  mStatusLabel->setTextFormat(Qt::PlainText);
  mStatusLabel->setWordWrap(true);
  mStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  panelLayout->addWidget(mStatusLabel);
  optionsColumn->addWidget(mMediaPanel);
  sourceRow->addWidget(sourceOptions, 1);
  left->addWidget(mSourceGroup);
  left->addSpacing(5);

  // Download options on the right, placed in the sink's order later.
  mOptionsFrame = new QFrame(this);
  mOptionsFrame->setObjectName(QStringLiteral("options_widget"));
  auto* options = Bare(new QVBoxLayout(mOptionsFrame));
  options->setSpacing(3);
  top->addWidget(mOptionsFrame);

  // The automatic-download area.
  mAutoIngest = new QGroupBox(mOptionsFrame);
  mAutoIngest->setObjectName(QStringLiteral("Auto Ingest"));
  auto* ingest = new QVBoxLayout(mAutoIngest);
  mAutoPreview = new CImageDownloadPreview(mAutoIngest, 140, 120, mDarkAppearance);
  mAutoPreview->setObjectName(QStringLiteral("autoingest_preview"));
  setPreviewPicture(mAutoPreview, QImage());
  ingest->addWidget(mAutoPreview, 0, Qt::AlignHCenter);
  mAutoIngestLabel = new QLabel(mAutoIngest);
  mAutoIngestLabel->setObjectName(QStringLiteral("autoingest_label"));
  QFont bold = font();
  bold.setWeight(QFont::Bold);
  mAutoIngestLabel->setFont(bold);
  mAutoIngestLabel->setTextFormat(Qt::PlainText);
  ingest->addWidget(mAutoIngestLabel);
  mDownloadAreaLabel =
      Label("$$$/DoDidirIrazav/LoadingDeviceList=Loading device list... Please wait.", mAutoIngest,
            "target_directory");
  // Measures both countdown messages in the label's own font, with "%1" still in them, and takes
  // the wider one but at least 200 pixels. Messages of 180 and 230 pixels give 230; 120 and 150
  // give 200. The label and the countdown bar share the result, so the area does not change width
  // when one message replaces the other.
  const QFontMetrics fm(mDownloadAreaLabel->font());
  const int areaWidth = qMax(
      200, qMax(fm.horizontalAdvance(DoDidirIrazavUIZ("$$$/DoDidirIrazav/AutoIngest/DialogCloseTimeLabel=Dialog "
                                       "will close in %1 seconds")),
                fm.horizontalAdvance(DoDidirIrazavUIZ("$$$/DoDidirIrazav/AutoIngest/TimeLabel=Download will "
                                       "begin in %1 seconds"))));
  mDownloadAreaLabel->setMinimumWidth(areaWidth);
  // Pins the height to that of the loading text now in the label, so later messages do not move
  // the bar below it.
  mDownloadAreaLabel->setFixedHeight(mDownloadAreaLabel->sizeHint().height());
  ingest->addWidget(mDownloadAreaLabel);
  mCountdownBar = new CProgressWidget(mAutoIngest, areaWidth);
  mCountdownBar->setObjectName(QStringLiteral("autoingest_countdown"));
  ingest->addWidget(mCountdownBar);
  auto* ingestCancel =
      Button(PtZString::getCancelString(), mAutoIngest, "quickviewer.autoingest.cancel");
  PtButtonUtil::setBufferedMinWidth(ingestCancel);
  // Goes to the same slot as the Cancel button of the button row, so a change to cancelling covers
  // both.
  connect(ingestCancel, &QPushButton::clicked, this, &DoDidirIrazav::slotCancelClicked);
  ingest->addWidget(ingestCancel, 0, Qt::AlignRight);
  mCountdownLabel = new QLabel(mAutoIngest);
  mCountdownLabel->setObjectName(QStringLiteral("download_time_widget"));
  mCountdownLabel->setWordWrap(true);
  ingest->addWidget(mCountdownLabel);

  // Location, subfolders and renaming.
  mLocationGroup = new QGroupBox(DoDidirIrazavUIZ("$$$/DoDidirIrazav/SaveOptions=Save Options"), mOptionsFrame);
  mLocationGroup->setObjectName(QStringLiteral("quickviewer.locationgroupbox"));
  auto* location = new QVBoxLayout(mLocationGroup);
  mSaveFilesWidget = new QWidget(mLocationGroup);
  mSaveFilesWidget->setObjectName(QStringLiteral("savefles_widget"));
  auto* saveColumn = Bare(new QVBoxLayout(mSaveFilesWidget));
  mLocationLabel =
      Label("$$$/DoDidirIrazav/StepTwoMessage=Location:", mSaveFilesWidget, "quickviewer.message2");
  mLocationLabel->setFixedHeight(mLocationLabel->sizeHint().height());
  saveColumn->addWidget(mLocationLabel);
  auto* browseRow = new QWidget(mSaveFilesWidget);
  browseRow->setObjectName(QStringLiteral("browse_button_widget"));
  auto* browseLayout = Bare(new QHBoxLayout(browseRow));
  // Location, subfolder and rename each carry a caption above the field and a second one at its
  // side, the members ending in H. The side captions start hidden; a layout that shows one should
  // hide its counterpart, or the caption appears twice.
  mLocationLabelH = Label("$$$/DoDidirIrazav/StepTwoMessageHorizontal=Location:", browseRow,
                          "quickviewer.locationmessageH", true);
  browseLayout->addWidget(mLocationLabelH);
  mSavePathLabel = new QLabel(browseRow);
  mSavePathLabel->setObjectName(QStringLiteral("quickviewer.savephotopathlabel"));
  // A folder name may contain characters that look like markup, so the path is shown as plain
  // text.
  mSavePathLabel->setTextFormat(Qt::PlainText);
  mSavePathLabel->setMinimumWidth(120);
  // With the large stretch the path takes the width left over by the Choose button, and never less
  // than the 120 pixels set above.
  browseLayout->addWidget(mSavePathLabel, 99);
  auto* browse =
      Button(DoDidirIrazavUIZ("$$$/DoDidirIrazav/Choose=&Choose..."), browseRow, "quickviewer.browsebutton");
  connect(browse, &QPushButton::clicked, this, &DoDidirIrazav::slotBrowsePhotos);
  browseLayout->addWidget(browse);
  // The hint is read after the row has its children, since an earlier one would not count them. A
  // taller control added to the row after this line would not enlarge it. The subfolder and rename
  // rows below are fixed in the same way.
  browseRow->setFixedHeight(browseRow->sizeHint().height());
  saveColumn->addWidget(browseRow);

  auto* subfolderRow = new QWidget(mSaveFilesWidget);
  subfolderRow->setObjectName(QStringLiteral("subfolder_options_widget"));
  auto* subRow = Bare(new QHBoxLayout(subfolderRow));
  mSubfolderLabelH =
      Label("$$$/DoDidirIrazav/CreateSubFolderLabelHorizontal=&Create Subfolder(s):", subfolderRow,
            "quickviewer.createfolder.labelHorizontal", true);
  subRow->addWidget(mSubfolderLabelH, 0, Qt::AlignTop);
  auto* subColumn = Bare(new QVBoxLayout);
  subColumn->setSpacing(2);
  mSubfolderLabel = Label("$$$/DoDidirIrazav/CreateSubFolderLabel=&Create Subfolder(s):",
                          subfolderRow, "quickviewer.createfolder.label");
  subColumn->addWidget(mSubfolderLabel);
  mSubFolderPresetCombo = new QComboBox(subfolderRow);
  mSubFolderPresetCombo->setObjectName(QStringLiteral("quickviewer.createsubfolder.combo"));
  // Filled once the sink's separators and the date order are known.
  mSubfolderLabel->setBuddy(mSubFolderPresetCombo);
  // Only a choice by the user arrives here. SetInitialStateBasedOnQXFPreferences sets the index
  // itself and therefore calls the slot directly.
  connect(mSubFolderPresetCombo, qOverload<int>(&QComboBox::activated), this,
          &DoDidirIrazav::slotSubFolderPresetSelected);
  subColumn->addWidget(mSubFolderPresetCombo);
  mSubfolderEdit = new PtCustomLineEdit(
      subfolderRow, DoDidirIrazavUIZ("$$$/DoDidirIrazav/CustomTextMessage=Enter custom name here"),
      "quickviewer.subfolder.customnameedit");
  mSubfolderEdit->setPlaceholderText(mSubfolderEdit->initialText());
  // The whole text must match, so a colon cannot be typed while a slash can: "Trip/Day 1" is
  // accepted and "Trip:1" is not. The validator is a child of the field and is deleted with it.
  mSubfolderEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^:]+")), mSubfolderEdit));
  mSubfolderEdit->setMaxLength(140);
  mSubfolderEdit->setEnabled(false);
  // Two signals are needed. textChanged follows every edit, including one that empties the field,
  // while Qt holds editingFinished back as long as the validator does not accept the text, and an
  // empty text does not match the pattern.
  connect(mSubfolderEdit, &QLineEdit::textChanged, this,
          &DoDidirIrazav::slotSubFolderCustomNameChanged);
  connect(mSubfolderEdit, &QLineEdit::editingFinished, this,
          &DoDidirIrazav::slotSubFolderLineEditLostFocus);
  subColumn->addWidget(mSubfolderEdit);
  subRow->addLayout(subColumn, 1);
  subfolderRow->setFixedHeight(subfolderRow->sizeHint().height());
  saveColumn->addWidget(subfolderRow);

  mAutoGroupBox = new QGroupBox(mSaveFilesWidget);
  mAutoGroupBox->setObjectName(QStringLiteral("quickviewer.autogroup.groupbox"));
  // The layout is installed on the box before the call, so constructAutoGroupBox only has to fill
  // it. The box then stays hidden until it is shown explicitly.
  constructAutoGroupBox(mAutoGroupBox, new QVBoxLayout(mAutoGroupBox));
  mAutoGroupBox->hide();
  saveColumn->addWidget(mAutoGroupBox);

  auto* renameRow = new QWidget(mSaveFilesWidget);
  renameRow->setObjectName(QStringLiteral("rename_parent_widget"));
  auto* renameLine = Bare(new QHBoxLayout(renameRow));
  mRenameLabelH = Label("$$$/DoDidirIrazav/RenameFilesHorizontal=&Rename Files:", renameRow,
                        "quickviewer.renamefiles.labelHorizontal", true);
  renameLine->addWidget(mRenameLabelH, 0, Qt::AlignTop);
  auto* renameColumn = Bare(new QVBoxLayout);
  renameColumn->setSpacing(2);
  mRenameLabel = Label("$$$/DoDidirIrazav/RenameFiles=&Rename Files:", renameRow,
                       "quickviewer.renamefiles.label");
  renameColumn->addWidget(mRenameLabel);
  mRenameCombo = new QComboBox(renameRow);
  mRenameCombo->setObjectName(QStringLiteral("rename_preset_combo"));
  // Filled once the sink's separators and the date order are known.
  mRenameLabel->setBuddy(mRenameCombo);
  // As with the subfolder combo, setting the index by code does not run this slot; the restoring
  // code calls updateRenameControls instead.
  connect(mRenameCombo, qOverload<int>(&QComboBox::activated), this,
          &DoDidirIrazav::slotRenamePresetSelected);
  renameColumn->addWidget(mRenameCombo);
  auto* nameRow = new QHBoxLayout;
  mBaseNameEdit = new PtCustomLineEdit(
      renameRow, DoDidirIrazavUIZ("$$$/DoDidirIrazav/CustomTextMessage=Enter custom name here"),
      "quickviewer.basenamelineedit");
  mBaseNameEdit->setPlaceholderText(mBaseNameEdit->initialText());
  // Stricter than the subfolder field: a slash is refused as well as a colon, so "a/b" is valid
  // there but not here, where the text is part of a file name and not of a path.
  mBaseNameEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^:/]+")), mBaseNameEdit));
  mBaseNameEdit->setMaxLength(140);
  mBaseNameEdit->setEnabled(false);
  connect(mBaseNameEdit, &QLineEdit::textChanged, this,
          &DoDidirIrazav::slotRenameCustomNameChanged);
  connect(mBaseNameEdit, &QLineEdit::editingFinished, this,
          &DoDidirIrazav::slotRenameLineEditLostFocus);
  mRenameSeparator = Label("$$$/DoDidirIrazav/RenameSeparator= + ", renameRow,
                           "quickviewer.renameexamplestringseparator.label");
  mRenameSeparator->setWordWrap(false);
  mSequenceEdit =
      new PtCustomLineEdit(renameRow, QStringLiteral("0001"), "quickviewer.sequencenumberlineedit");
  // Set before textChanged is connected below, so slotSequenceNumberChanged does not run while the
  // rest of the rename row is still missing.
  mSequenceEdit->setText(QStringLiteral("0001"));
  mSequenceEdit->setMaxLength(4);
  mSequenceEdit->setMaximumWidth(36);
  // Accepts one to four digits, so both "7" and "0007" are valid and 9999 is the largest number
  // that can be typed. An empty field is tolerated during typing but is not acceptable input, so a
  // slot on textChanged can still receive it.
  mSequenceEdit->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("^[0-9]{1,4}$")), mSequenceEdit));
  mSequenceEdit->setEnabled(false);
  connect(mSequenceEdit, &QLineEdit::textChanged, this, &DoDidirIrazav::slotSequenceNumberChanged);
  nameRow->addWidget(mBaseNameEdit);
  nameRow->addWidget(mRenameSeparator);
  nameRow->addWidget(mSequenceEdit);
  renameColumn->addLayout(nameRow);
  auto* exampleRow = new QHBoxLayout;
  mRenameExampleCaption = Label("$$$/DoDidirIrazav/Example=Example: ", renameRow,
                                "quickviewer.renameexamplestring.label");
  mRenameExample = new QLabel(renameRow);
  mRenameExample->setObjectName(QStringLiteral("quickviewer.renameexample.label"));
  mRenameExample->setTextFormat(Qt::PlainText);
  // The example label is empty at this point, so both labels take the caption's height. The line
  // then keeps its height when an example appears, which matters because the whole row is fixed
  // just below.
  const int exampleHeight = mRenameExampleCaption->sizeHint().height();
  mRenameExampleCaption->setFixedHeight(exampleHeight);
  mRenameExample->setFixedHeight(exampleHeight);
  exampleRow->addWidget(mRenameExampleCaption);
  exampleRow->addWidget(mRenameExample, 99);
  renameColumn->addLayout(exampleRow);
  mPreserveName = new QCheckBox(
      DoDidirIrazavUIZ("$$$/DoDidirIrazav/PreserveFileName=Preserve Current &Filename in XMP"), renameRow);
  mPreserveName->setObjectName(QStringLiteral("quickviewer.chekbox.preservefilename"));
  renameColumn->addWidget(mPreserveName);
  renameLine->addLayout(renameColumn, 1);
  renameRow->setFixedHeight(renameRow->sizeHint().height());
  saveColumn->addWidget(renameRow);
  location->addWidget(mSaveFilesWidget);
}

// Expects column to be the layout already installed on parent. The widgets are created directly on
// parent, and the nested row only arranges them.
void DoDidirIrazav::constructAutoGroupBox(QWidget* parent, QBoxLayout* column) {
  auto* levels = new QHBoxLayout;
  auto* fewer = Tool(494, parent, "tools.sivthumb",
                     DoDidirIrazavUIZ("$$$/DoDidirIrazav/MinimumAutoGroups=Less groups"));
  fewer->setFlat(true);
  connect(fewer, &QPushButton::clicked, this, &DoDidirIrazav::slotShowMinClusters);
  mAutoGroupSlider = new PtSlider(Qt::Horizontal, parent, "QuickViewer.AutoGroup.Size.Slider");
  mAutoGroupSlider->setObjectName(QStringLiteral("QuickViewer.AutoGroup.Size.Slider"));
  mAutoGroupSlider->setFixedWidth(120);
  // A provisional range, enough for a working slider before the number of possible groups is
  // known. The value is set before valueChanged is connected, so building the slider does not
  // start a regrouping.
  mAutoGroupSlider->setRange(1, 2);
  mAutoGroupSlider->setSteps(1, 1);
  mAutoGroupSlider->setValue(1);
  // The keys are written out in this text, while the shortcuts themselves come from
  // KeyAccelDecrementAutoGroups and KeyAccelIncrementAutoGroups in constructAccelerators. A change
  // to the keys has to be made in both places.
  mAutoGroupSlider->setToolTip(DoDidirIrazavUIZ("$$$/DoDidirIrazav/AutoGroupSliderToolTip=For fine "
                                 "adjustments, use Ctrl+Shift+L / M"));
  connect(mAutoGroupSlider, &PtSlider::valueChanged, this,
          &DoDidirIrazav::slotAutoGroupSliderChange);
  auto* more =
      Tool(495, parent, "tools.smallthumb", DoDidirIrazavUIZ("$$$/DoDidirIrazav/MaxAutoGroups=More groups"));
  more->setFlat(true);
  connect(more, &QPushButton::clicked, this, &DoDidirIrazav::slotShowMaxClusters);
  // A disabled line edit used as a display: the user cannot type into it, and code writes the
  // count. Its width fits two digits in the field's own font plus 6 pixels.
  mGroupCountField = new QLineEdit(parent);
  mGroupCountField->setObjectName(QStringLiteral("quickviewer.autogrouping.clusters.label"));
  mGroupCountField->setEnabled(false);
  mGroupCountField->setAlignment(Qt::AlignCenter);
  mGroupCountField->setFixedWidth(mGroupCountField->fontMetrics().horizontalAdvance(
                                      QStringLiteral("00")) +
                                  6);
  mGroupCountField->setToolTip(DoDidirIrazavUIZ("$$$/DoDidirIrazav/NumberOfGroupsToolTip=Number of groups"));
  levels->addWidget(fewer);
  levels->addWidget(mAutoGroupSlider);
  levels->addWidget(more);
  levels->addWidget(mGroupCountField);
  levels->addStretch(1);
  column->addLayout(levels);
  auto* formatLabel = Label("$$$/DoDidirIrazav/GroupFormatLabel=&Group Name:", parent,
                            "quickviewer.autogroup.groupformat.label");
  mGroupFormatCombo = new QComboBox(parent);
  mGroupFormatCombo->setObjectName(QStringLiteral("quickviewer.groupformat.combo"));
  formatLabel->setBuddy(mGroupFormatCombo);
  connect(mGroupFormatCombo, qOverload<int>(&QComboBox::activated), this,
          &DoDidirIrazav::slotGroupNameFormatPresetSelected);
  column->addWidget(formatLabel);
  column->addWidget(mGroupFormatCombo);
}

// Builds the row hidden and without a place in the options layout; it still has to be inserted and
// shown. Until this has run mAutoDownloadCheck does not exist, which is why the preference code
// tests the pointer before using it.
void DoDidirIrazav::constructAutoDownloadRow() {
  mAutoDownloadRow = new QWidget(mOptionsFrame);
  mAutoDownloadRow->setObjectName(QStringLiteral("autodownload_widget"));
  auto* column = Bare(new QVBoxLayout(mAutoDownloadRow));
  column->addSpacing(3);
  auto* row = Bare(new QHBoxLayout);
  mAutoDownloadLabelH = new QLabel(mAutoDownloadRow);
  mAutoDownloadLabelH->setObjectName(QStringLiteral("quickviewer.options.autodownload.hlabel"));
  mAutoDownloadLabelH->hide();
  row->addWidget(mAutoDownloadLabelH);
  mAutoDownloadCheck = new PtCheckBox(
      DoDidirIrazavUIZ("$$$/DoDidirIrazav/DownloadAutomatically=Automatic Do&wnload"), mAutoDownloadRow,
      "quickviewer.automatic_download_checkbox");
  mAutoDownloadCheck->setObjectName(QStringLiteral("quickviewer.automatic_download_checkbox"));
  // Keeps the check box at the width of its text, so the tip button stays right beside it and the
  // stretch at the end takes the remaining space.
  mAutoDownloadCheck->setFixedWidth(mAutoDownloadCheck->sizeHint().width());
  // clicked, unlike toggled, is not emitted by setChecked. Restoring the preferences can therefore
  // set the box without running the slot as if the user had asked for automatic download.
  connect(mAutoDownloadCheck, &QCheckBox::clicked, this,
          &DoDidirIrazav::slotAutoIngestCheckBoxClicked);
  row->addWidget(mAutoDownloadCheck);
  row->addSpacing(10);
  mAutoDownloadTipButton = new PtToolButton(QString(), 92, mAutoDownloadRow, "autodownload_tip_button");
  mAutoDownloadTipButton->setObjectName(QStringLiteral("autodownload_tip_button"));
  mAutoDownloadTipButton->setFixedWidth(mAutoDownloadTipButton->sizeHint().width());
  mAutoDownloadTipButton->setEnabled(true);
  mAutoDownloadTipButton->setAutoDefault(false);
  mAutoDownloadTipButton->setToolTip(
      DoDidirIrazavUIZ("$$$/DoDidirIrazav/AutoDownloadTip=Show Automatic Download tip"));
  // Routes the button's events through the dialog's eventFilter before the button sees them, in
  // addition to the clicked connection below.
  mAutoDownloadTipButton->installEventFilter(this);
  connect(mAutoDownloadTipButton, &QPushButton::clicked, this,
          &DoDidirIrazav::slotShowAutodownloadTip);
  row->addWidget(mAutoDownloadTipButton);
  row->addStretch(1);
  column->addLayout(row);
  mAutoDownloadRow->hide();
}

// Adds the grid, its tool bar, the metadata section and the button row to the frames of the first
// half. The order inside matters: the grid comes before the menu handler and the slider call that
// act on it, and the shortcuts come last because they connect to the grid and the filter buttons.
void DoDidirIrazav::constructGridAndButtons() {
  // The first half installed a QVBoxLayout on this frame, which makes the unchecked cast valid.
  // Replacing it there by a layout that is not a box layout would break this line without a
  // compiler error.
  auto* leftLayout = static_cast<QBoxLayout*>(mLeftFrame->layout());
  auto* group = new QWidget(mLeftFrame);
  group->setObjectName(QStringLiteral("quickviewer.left.group"));
  auto* groupLayout = Bare(new QVBoxLayout(group));
  leftLayout->addWidget(group, 99);

  mMediaFrame = new QFrame(group);
  mMediaFrame->setObjectName(QStringLiteral("media_frame"));
  mMediaFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  mMediaFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  if (mDarkAppearance) {
    PtGlobalPalette* global = PtGlobalPalette::getGlobalPalette();
    QPalette p = mMediaFrame->palette();
    // Uses the global palette's colour if there is one and a light grey otherwise.
    p.setColor(QPalette::Window, global ? global->color(16) : QColor(210, 210, 210));
    mMediaFrame->setPalette(p);
    // A child widget does not normally paint its own background, so without this the new window
    // colour might not show.
    mMediaFrame->setAutoFillBackground(true);
  }
  groupLayout->addWidget(mMediaFrame);
  auto* media = new QVBoxLayout(mMediaFrame);

  // Filter bar.
  mFiltersWidget = new QWidget(mMediaFrame);
  mFiltersWidget->setObjectName(QStringLiteral("filters_widget"));
  auto* filterColumn = Bare(new QVBoxLayout(mFiltersWidget));
  auto* filters = Bare(new QHBoxLayout);
  filters->setSpacing(0);
  filters->addSpacing(4);
  filters->addWidget(Label("$$$/DoDidirIrazav/Show=Show: ", mFiltersWidget, "show_label"));
  mImageFilter = Tool(435, mFiltersWidget, "quickviewer.imagefilter", QString(), true);
  mVideoFilter = Tool(87, mFiltersWidget, "quickviewer.videofilter", QString(), true);
  mAudioFilter = Tool(88, mFiltersWidget, "quickviewer.audiofilter", QString(), true);
  // Pictures and videos start switched on, sound and duplicates off. This happens before the
  // toggled signals are connected, so the filter slots do not run for these starting values.
  mImageFilter->setChecked(true);
  mVideoFilter->setChecked(true);
  for (PtToolButton* b : {mImageFilter, mVideoFilter, mAudioFilter}) {
    filters->addSpacing(4);
    filters->addWidget(b);
  }
  // The rule and the duplicate button share a widget of their own, so both can be shown or hidden
  // in one call without leaving a stray line in the bar.
  mDuplicatesGroup = new QWidget(mFiltersWidget);
  auto* dupRow = Bare(new QHBoxLayout(mDuplicatesGroup));
  auto* rule = new QFrame(mDuplicatesGroup);
  rule->setObjectName(QStringLiteral("upperbarpanel.rule1"));
  rule->setFrameStyle(QFrame::VLine | QFrame::Sunken);
  rule->setFixedSize(14, 24);
  mDuplicateFilter = Tool(436, mDuplicatesGroup, "quickviewer.duplicatefilter", QString(), true);
  dupRow->addWidget(rule);
  dupRow->addWidget(mDuplicateFilter);
  filters->addWidget(mDuplicatesGroup);
  filters->addStretch(1);
  filterColumn->addLayout(filters);
  filterColumn->addWidget(new HorizontalBar(mFiltersWidget));
  connect(mImageFilter, &QPushButton::toggled, this, &DoDidirIrazav::slotToggleImageFilter);
  connect(mVideoFilter, &QPushButton::toggled, this, &DoDidirIrazav::slotToggleVideoFilter);
  connect(mAudioFilter, &QPushButton::toggled, this, &DoDidirIrazav::slotToggleAudioFilter);
  connect(mDuplicateFilter, &QPushButton::toggled, this, &DoDidirIrazav::slotToggleDuplicateFilter);
  media->addWidget(mFiltersWidget);

  // The grid sets the dialog's grid pointer itself.
  new PtVScrollQXFGridView(this, mMediaFrame, mController, 160, 512, 0x34980, 0, eModelId(1));
  // Room for three of the smallest thumbnails beside the scroll bar.
  mMediaFrame->setMinimumWidth(3 * 100 + mGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                               30);
  // The result of the new expression above is not kept. mGrid is usable from there on only because
  // the grid's constructor has set it.
  mGrid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // A click on the grid takes the keyboard from a text field, so that the
  // dialog's keys (check all, turn, the kind filters) act on the grid.
  mGrid->setFocusPolicy(Qt::ClickFocus);
  media->addWidget(mGrid, 99);
  connect(mGrid, qOverload<bool>(&PtVScrollQXFGridView::signalSelectionChanged), this,
          &DoDidirIrazav::slotGridSelectionChanged);
  // This signal is overloaded, and the empty qOverload picks the version without arguments. The
  // change of a single item arrives through the separate media id signal below.
  connect(mGrid, qOverload<>(&PtVScrollQXFGridView::signalDualCheckBoxSelectionChanged), this,
          &DoDidirIrazav::slotImportStatusChanged);
  connect(mGrid, &PtVScrollQXFGridView::signalPosterFrameChanged, this,
          &DoDidirIrazav::slotImportStatusChangedDueToPosterFrameSetting);
  connect(mGrid, &PtVScrollQXFGridView::signalDualCheckBoxSelectionChangedForMediaId, this,
          &DoDidirIrazav::slotUpdateMediaCheckedStatus);
  // The grid owns its menu handler.
  mMenuHandler = new PtMenuHandlerQuickViewer(mController, 0);
  // Read once, here, so mRotateAvailable must already have its value when this half is built. A
  // later change has to be passed to the handler again.
  mMenuHandler->setRotationUnavailable(!mRotateAvailable);
  // The test calls isRotatable each time it is asked, so it follows the current state of an item
  // and not the state at construction. It captures the dialog, which must therefore still exist
  // whenever the handler uses it.
  mMenuHandler->setRotatableTest([this](unsigned long id) { return isRotatable(id); });
  // The menu commands end in the same slots as the tool buttons and the shortcuts, so each action
  // has one implementation however it was started.
  connect(mMenuHandler, &PtMenuHandlerQuickViewer::signalSelectAll, this,
          &DoDidirIrazav::slotSelectAll);
  connect(mMenuHandler, &PtMenuHandlerQuickViewer::signalClearAll, this,
          &DoDidirIrazav::slotClearAll);
  connect(mMenuHandler, &PtMenuHandlerQuickViewer::signalSelectForImport, this,
          &DoDidirIrazav::slotSelectForImport);
  connect(mMenuHandler, &PtMenuHandlerQuickViewer::signalUnselectForImport, this,
          &DoDidirIrazav::slotUnselectForImport);
  connect(mMenuHandler, &PtMenuHandlerQuickViewer::signalRotateLeft, this,
          &DoDidirIrazav::slotRotateLeft);
  connect(mMenuHandler, &PtMenuHandlerQuickViewer::signalRotateRight, this,
          &DoDidirIrazav::slotRotateRight);
  mGrid->setContextMenuHandler(mMenuHandler);

  // Tool bar under the grid.
  auto* tools = new QHBoxLayout;
  tools->setSpacing(0);
  // The gaps around the rotate buttons are kept as members because a spacer item is not a widget:
  // it cannot be hidden or found by name when the buttons are taken away.
  mRotateSpacers[0] = new QSpacerItem(4, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  tools->addItem(mRotateSpacers[0]);
  mRotateLeft = Tool(50, mMediaFrame, "quickviewer.rotateLeft",
                     DoDidirIrazavUIZ("$$$/DoDidirIrazav/RotateCCW=Rotate Left") + QStringLiteral(" - ") +
                         KeyAccelRotateCCW().toString(QKeySequence::NativeText));
  mRotateRight = Tool(51, mMediaFrame, "quickviewer.rotateRight",
                      DoDidirIrazavUIZ("$$$/DoDidirIrazav/RotateCW=Rotate Right") + QStringLiteral(" - ") +
                          KeyAccelRotateCW().toString(QKeySequence::NativeText));
  // Disabling these buttons does not disable the commands. The shortcuts and the menu call
  // slotRotateLeft and slotRotateRight directly, so the slots cannot rely on the buttons' state
  // for their checks.
  mRotateLeft->setEnabled(false);
  mRotateRight->setEnabled(false);
  connect(mRotateLeft, &QPushButton::clicked, this, &DoDidirIrazav::slotRotateLeft);
  connect(mRotateRight, &QPushButton::clicked, this, &DoDidirIrazav::slotRotateRight);
  tools->addWidget(mRotateLeft);
  mRotateSpacers[1] = new QSpacerItem(4, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  tools->addItem(mRotateSpacers[1]);
  tools->addWidget(mRotateRight);
  mRotateBar = new VerticalBar(mMediaFrame);
  mRotateBar->setFixedWidth(8);
  tools->addWidget(mRotateBar);
  tools->addSpacing(4);
  const QString checkAll = DoDidirIrazavUIZ("$$$/DoDidirIrazav/CheckAll=Check All");
  const QString uncheckAll = DoDidirIrazavUIZ("$$$/DoDidirIrazav/UnCheckAll=UnCheck All");
  mCheckAll = new PtToolButton(checkAll, 498, mMediaFrame, "quickviewer.select.all", 0, 496);
  mCheckAll->setObjectName(QStringLiteral("quickviewer.select.all"));
  mCheckAll->setToolTip(checkAll + QStringLiteral(" - ") +
                        KeyAccelSelectAll().toString(QKeySequence::NativeText));
  mUncheckAll = new PtToolButton(uncheckAll, 499, mMediaFrame, "quickviewer.select.none", 0, 497);
  mUncheckAll->setObjectName(QStringLiteral("quickviewer.select.none"));
  mUncheckAll->setToolTip(uncheckAll + QStringLiteral(" - ") +
                          KeyAccelSelectNone().toString(QKeySequence::NativeText));
  for (PtToolButton* b : {mCheckAll, mUncheckAll}) {
    // Takes the height of the rotate buttons so the whole bar lines up, which is why mRotateLeft
    // has to be created first.
    b->setFixedHeight(mRotateLeft->sizeHint().height());
    b->setEnabled(false);
    b->setFocusPolicy(Qt::TabFocus);
  }
  connect(mCheckAll, &QPushButton::clicked, this, &DoDidirIrazav::slotSelectAll);
  connect(mUncheckAll, &QPushButton::clicked, this, &DoDidirIrazav::slotClearAll);
  tools->addWidget(mCheckAll);
  tools->addSpacing(4);
  tools->addWidget(mUncheckAll);
  tools->addStretch(1);
  mThumbSizeControls = new QWidget(mMediaFrame);
  auto* sizeRow = Bare(new QHBoxLayout(mThumbSizeControls));
  auto* small = Tool(320, mThumbSizeControls, "tools.smallthumb",
                     DoDidirIrazavUIZ("$$$/DoDidirIrazav/SmallThumbnailSize=Small Thumbnail Size"));
  small->setFlat(true);
  mThumbSlider =
      new PtSlider(Qt::Horizontal, mThumbSizeControls, "QuickViewer.Thumbnail.Size.Slider");
  mThumbSlider->setObjectName(QStringLiteral("QuickViewer.Thumbnail.Size.Slider"));
  mThumbSlider->setFixedWidth(120);
  mThumbSlider->setRange(0, 90);
  mThumbSlider->setSteps(1, 4);
  // Set before valueChanged is connected, so the slot does not run here. The explicit call after
  // the tool bar applies the same 42 to the grid; the two numbers have to be changed together.
  mThumbSlider->setValue(42);
  auto* large = Tool(321, mThumbSizeControls, "tools.sivthumb",
                     DoDidirIrazavUIZ("$$$/DoDidirIrazav/LargeThumbnailSize=Large Thumbnail Size"));
  large->setFlat(true);
  connect(small, &QPushButton::clicked, this, &DoDidirIrazav::slotZoomSmall);
  connect(large, &QPushButton::clicked, this, &DoDidirIrazav::slotZoomFull);
  connect(mThumbSlider, &PtSlider::valueChanged, this, &DoDidirIrazav::slotThumbSliderChange);
  sizeRow->addWidget(small);
  sizeRow->addWidget(mThumbSlider);
  sizeRow->addWidget(large);
  tools->addWidget(mThumbSizeControls);
  tools->addSpacing(4);
  media->addLayout(tools);
  slotThumbSliderChange(42);

  // The metadata section.
  mMetadataGroup = new PtCustomGroupBox(
      10, Qt::Vertical, DoDidirIrazavUIZ("$$$/DoDidirIrazav/GroupBoxMetadataLabel=Apply Metadata"), mOptionsFrame,
      PtCustomGroupBox::on, "quickviewer.metadatagroupbox");
  mMetadataGroup->setObjectName(QStringLiteral("quickviewer.metadatagroupbox"));
  mMetadataGroup->setCheckable(true);
  mMetadataGroup->setInsideSpacing(0);
  // The title widget can be null, in which case the group keeps its own look.
  if (QPushButton* title = mMetadataGroup->getTitleWidget()) {
    title->setFont(font());
    // The title is a push button and so draws its text in the ButtonText colour. On the dark
    // appearance it is given the colour the style uses for group box titles, so it matches the
    // ordinary groups beside it.
    if (mDarkAppearance) {
      QPalette p = title->palette();
      p.setColor(QPalette::ButtonText,
                 QColor::fromRgb(static_cast<QRgb>(
                     style()->styleHint(QStyle::SH_GroupBox_TextLabelColor, nullptr, this))));
      title->setPalette(p);
    }
  }
  // Switching the group on or off involves no template, so -1 is passed in place of an index. The
  // slot must accept -1 as well as the index sent by the template combo; the preference code can
  // also pass -1 when no template is chosen.
  connect(mMetadataGroup, &PtCustomGroupBox::toggled, this,
          [this] { slotNeedToUpdateMetadataGroupBox(-1); });
  mMetadataContent = new QWidget(mMetadataGroup);
  mMetadataContent->setObjectName(QStringLiteral("metadata_content"));
  auto* metadata = Bare(new QVBoxLayout(mMetadataContent));
  metadata->setSpacing(2);
  mMetadataSummary = new QLabel(mMetadataContent);
  mMetadataSummary->setObjectName(QStringLiteral("quickviewer.metadata.summary.label"));
  mMetadataSummary->setTextFormat(Qt::PlainText);
  mMetadataSummary->hide();
  metadata->addWidget(mMetadataSummary);
  auto* templateLabel =
      Label("$$$/DoDidirIrazav/MetaDataTemplateLabel=&Template to Use:", mMetadataContent,
            "quickviewer.template");
  mTemplateLabel = templateLabel;
  // The list is filled from the metadata templates once the sink is known.
  mTemplateCombo = new QComboBox(mMetadataContent);
  templateLabel->setBuddy(mTemplateCombo);
  connect(mTemplateCombo, qOverload<int>(&QComboBox::activated), this,
          &DoDidirIrazav::slotNeedToUpdateMetadataGroupBox);
  // Follows the mouse over the open list, so slotOnListItem learns of a row before it is chosen. A
  // view emits entered only with mouse tracking on. If the popup is not a QListView, only this
  // hover reaction is lost.
  if (auto* list = qobject_cast<QListView*>(mTemplateCombo->view())) {
    list->setMouseTracking(true);
    connect(list, &QListView::entered, this,
            [this](const QModelIndex& index) { slotOnListItem(index.row()); });
  }
  metadata->addWidget(templateLabel);
  metadata->addWidget(mTemplateCombo);
  auto* authorLabel =
      Label("$$$/DoDidirIrazav/AuthorMetadata=Creat&or:", mMetadataContent, "quickviewer.author");
  mAuthorLabel = authorLabel;
  mAuthorEdit = new QLineEdit(mMetadataContent);
  mAuthorEdit->setObjectName(QStringLiteral("quickviewer.metadata.author.lineedit"));
  authorLabel->setBuddy(mAuthorEdit);
  metadata->addWidget(authorLabel);
  metadata->addWidget(mAuthorEdit);
  auto* copyrightLabel = Label("$$$/DoDidirIrazav/CopyrightMetadata=Co&pyright:",
                               mMetadataContent, "quickviewer.copyright");
  mCopyrightLabel = copyrightLabel;
  mCopyrightEdit = new QLineEdit(mMetadataContent);
  mCopyrightEdit->setObjectName(QStringLiteral("quickviewer.metadata.copyright.lineedit"));
  copyrightLabel->setBuddy(mCopyrightEdit);
  metadata->addWidget(copyrightLabel);
  metadata->addWidget(mCopyrightEdit);

  // Has to come before the loop near the end of this method, which sets the width of
  // mAutoDownloadLabelH created here.
  constructAutoDownloadRow();

  // Button row.
  auto* mainLayout = static_cast<QBoxLayout*>(layout());
  mSeparator = new HorizontalBar(this);
  mainLayout->addWidget(mSeparator);
  mButtonFrame = new QFrame(this);
  mButtonFrame->setObjectName(QStringLiteral("button_frame"));
  auto* buttons = Bare(new QHBoxLayout(mButtonFrame));
  mHelpButton = Button(DoDidirIrazavUIZ("$$$/DoDidirIrazav/SwitchHelp=He&lp"), mButtonFrame, "quickviewer.help");
  mStandardButton = Button(DoDidirIrazavUIZ("$$$/DoDidirIrazav/StandardDialog=Sta&ndard Dialog"), mButtonFrame,
                           "quickviewer.cancel");
  connect(mStandardButton, &QPushButton::clicked, this, &DoDidirIrazav::slotDialogModeClicked);
  mAdvancedButton = Button(DoDidirIrazavUIZ("$$$/DoDidirIrazav/AdvancedDialog=Adva&nced Dialog"), mButtonFrame,
                           "quickviewer.advanceddialog");
  connect(mAdvancedButton, &QPushButton::clicked, this, &DoDidirIrazav::slotAdvancedDialogClicked);
  mImportSettingsButton = Button(DoDidirIrazavUIZ("$$$/DoDidirIrazav/ImportSettings=I&mport Settings >>"),
                                 mButtonFrame, "quickviewer.importsettings");
  connect(mImportSettingsButton, &QPushButton::clicked, this,
          &DoDidirIrazav::slotImportSettingsClicked);
  mDownloadNowButton = Button(DoDidirIrazavUIZ("$$$/DoDidirIrazav/DownloadNow=Start Download"), mButtonFrame,
                              "quickviewer.downloadNow");
  // This button and Get Photos start the same slot, and both begin disabled. Code that enables
  // downloading has to deal with the two of them, since either one may be on show.
  mDownloadNowButton->setEnabled(false);
  connect(mDownloadNowButton, &QPushButton::clicked, this, &DoDidirIrazav::slotGetPhotosClicked);
  PtButtonUtil::setMultButtonsMinWidth(mImportSettingsButton, mDownloadNowButton);
  mCancelButton = Button(PtZString::getCancelString(), mButtonFrame, "quickviewer.cancel");
  connect(mCancelButton, &QPushButton::clicked, this, &DoDidirIrazav::slotCancelClicked);
  mGetPhotoButton =
      Button(DoDidirIrazavUIZ("$$$/DoDidirIrazav/GetPhoto=Get Photos"), mButtonFrame, "quickviewer.getphoto");
  mGetPhotoButton->setEnabled(false);
  connect(mGetPhotoButton, &QPushButton::clicked, this, &DoDidirIrazav::slotGetPhotosClicked);
  // Focus given to the dialog itself is passed on to Get Photos.
  setFocusProxy(mGetPhotoButton);
  buttons->addWidget(mHelpButton);
  buttons->addWidget(mStandardButton);
  buttons->addWidget(mAdvancedButton);
  // The expanding gap splits the row: help and the two layout buttons stay at the left, the
  // buttons that act on the download at the right.
  buttons->addSpacerItem(new QSpacerItem(15, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  buttons->addWidget(mImportSettingsButton);
  buttons->addWidget(mDownloadNowButton);
  buttons->addWidget(mCancelButton);
  buttons->addWidget(mGetPhotoButton);
  mainLayout->addWidget(mButtonFrame);
  mainLayout->addSpacing(1);

  // Called only now because it connects to mGrid and the four filter buttons, which must not be
  // null by then.
  constructAccelerators();
  NoteChosenButtons(this);

  // The side labels of the Standard layout share one width.
  const int sideWidth = mSubfolderLabelH->sizeHint().width() + 5;
  // The width comes from the subfolder caption plus 5 pixels. mAutoDownloadLabelH has no text at
  // all; at this width it serves as an indent that lines the check box up with the fields above
  // it.
  for (QLabel* l : {mSubfolderLabelH, mLocationLabelH, mRenameLabelH, mAutoDownloadLabelH})
    l->setFixedWidth(sideWidth);
  setFixedLabelWidth(0);
  // Tab goes from Cancel to the first filter button, which leads the keyboard from the button row
  // back up to the grid's controls.
  setTabOrder(mCancelButton, mImageFilter);
}

// The shortcuts belong to the dialog and work wherever the focus is in its window, though a
// focused text field can claim its editing keys first. Each key sequence may be bound only once:
// with two enabled shortcuts on one sequence Qt reports an ambiguity and emits activated for
// neither.
void DoDidirIrazav::constructAccelerators() {
  // Target and slot are deduced, so one helper serves the dialog and the grid, and a slot that
  // does not fit its target fails to compile. The shortcut is a child of the dialog and is deleted
  // with it.
  const auto key = [this](const QKeySequence& keys, auto* target, auto slot) {
    auto* s = new QShortcut(keys, this);
    connect(s, &QShortcut::activated, target, slot);
  };
  key(KeyAccelRotateCCW(), this, &DoDidirIrazav::slotRotateLeft);
  key(KeyAccelRotateCW(), this, &DoDidirIrazav::slotRotateRight);
  PtVScrollQXFGridView* grid = mGrid;
  // The navigation slots are declared in the base class PtVScrollGridView, and the connections are
  // made on the grid itself. The keys therefore move its selection even when the focus is on a
  // button.
  key(kKeyAccelLeft, grid, &PtVScrollGridView::slotSelectLeft);
  key(KeyAccelShiftLeft(), grid, &PtVScrollGridView::slotExtendSelectLeft);
  key(kKeyAccelRight, grid, &PtVScrollGridView::slotSelectRight);
  key(KeyAccelShiftRight(), grid, &PtVScrollGridView::slotExtendSelectRight);
  key(kKeyAccelLineUp, grid, &PtVScrollGridView::slotSelectLineUp);
  key(KeyAccelShiftLineUp(), grid, &PtVScrollGridView::slotExtendSelectLineUp);
  key(kKeyAccelLineDown, grid, &PtVScrollGridView::slotSelectLineDown);
  key(KeyAccelShiftLineDown(), grid, &PtVScrollGridView::slotExtendSelectLineDown);
  key(kKeyAccelPageUp, grid, &PtVScrollGridView::slotScrollPageUp);
  key(kKeyAccelShiftPageUp, grid, &PtVScrollGridView::slotExtendSelectPageUp);
  key(kKeyAccelPageDown, grid, &PtVScrollGridView::slotScrollPageDown);
  key(kKeyAccelShiftPageDown, grid, &PtVScrollGridView::slotExtendSelectPageDown);
  key(kKeyAccelHome, grid, &PtVScrollGridView::slotSelectFirst);
  key(KeyAccelShiftHome(), grid, &PtVScrollGridView::slotExtendSelectFirst);
  key(KeyAccelControlHome(), grid, &PtVScrollGridView::slotScrollToTop);
  key(kKeyAccelEnd, grid, &PtVScrollGridView::slotSelectLast);
  key(KeyAccelShiftEnd(), grid, &PtVScrollGridView::slotShiftSelectLast);
  key(KeyAccelControlEnd(), grid, &PtVScrollGridView::slotScrollToBottom);
  // The fine adjustment that the group slider's tool tip mentions: these go to slots of the dialog
  // and not to the slider.
  key(KeyAccelDecrementAutoGroups(), this, &DoDidirIrazav::slotDecrementGroups);
  key(KeyAccelIncrementAutoGroups(), this, &DoDidirIrazav::slotIncrementGroups);
  key(KeyAccelSelectAll(), this, &DoDidirIrazav::slotSelectAll);
  key(KeyAccelSelectNone(), this, &DoDidirIrazav::slotClearAll);
  key(QKeySequence(QStringLiteral("Ctrl+I")), this, &DoDidirIrazav::slotSelectForImport);
  key(QKeySequence(QStringLiteral("Ctrl+Shift+I")), this, &DoDidirIrazav::slotUnselectForImport);
  key(KeyAccelHelp(), this, &DoDidirIrazav::slotHelp);
  // Flips the button instead of calling the filter slot. The button then emits toggled, which runs
  // the slot, so its pressed look and the filter stay in step. toggle() works on a disabled or
  // hidden button too, so hiding a filter button does not switch off its key.
  const auto toggle = [this](const char* keys, PtToolButton* button) {
    auto* s = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
    connect(s, &QShortcut::activated, button, &QPushButton::toggle);
  };
  toggle("Ctrl+M", mImageFilter);
  toggle("Ctrl+E", mVideoFilter);
  toggle("Ctrl+U", mAudioFilter);
  toggle("Ctrl+D", mDuplicateFilter);
}
