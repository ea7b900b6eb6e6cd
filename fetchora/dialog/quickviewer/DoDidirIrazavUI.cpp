// DoDidirIrazavUI.cpp - the download dialog's widgets, their layout, connections and key commands.
#include "fetchora/dialog/PtDialogWidgets.h"
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/tovikqt/widgets/PtCustomGroupBox.h"
#include "fetchora/tovikqt/widgets/PtKeyAccel.h"
#include "fetchora/tovikqt/widgets/PtSlider.h"
#include "fetchora/tovikqt/widgets/PtToolButton.h"
#include "fetchora/widgets/PtVScrollQXFGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

QString Z(const char* key) { return PtZString::getZString(QString::fromLatin1(key)); }

QLabel* Label(const char* key, QWidget* parent, const char* name, bool hidden = false) {
  auto* label = new QLabel(Z(key), parent);
  label->setObjectName(QString::fromLatin1(name));
  if (hidden)
    label->hide();
  return label;
}

QPushButton* Button(const QString& text, QWidget* parent, const char* name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setFixedHeight(32);
  b->setFocusPolicy(Qt::TabFocus);
  b->setAutoDefault(false);
  return b;
}

PtToolButton* Tool(int bitmap, QWidget* parent, const char* name, const QString& tip,
                   bool toggle = false) {
  auto* b = new PtToolButton(QString(), bitmap, parent, name);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(tip);
  b->setCheckable(toggle);
  return b;
}

} // namespace

void DoDidirIrazav::constructUI(bool firstHalf) {
  if (firstHalf)
    constructSourceAndOptions();
  else
    constructGridAndButtons();
}

void DoDidirIrazav::constructSourceAndOptions() {
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(8, 8, 8, 4);
  auto* top = new QHBoxLayout;
  main->addLayout(top, 1);

  mLeftFrame = new QFrame(this);
  mLeftFrame->setObjectName(QStringLiteral("left_frame"));
  auto* left = new QVBoxLayout(mLeftFrame);
  left->setContentsMargins(0, 0, 0, 0);
  top->addWidget(mLeftFrame, 99);

  // Source area.
  mSourceGroup = new QGroupBox(Z("$$$/DoDidirIrazav/StepOneMessage=Source"), mLeftFrame);
  mSourceGroup->setObjectName(QStringLiteral("quickviewer.left.upper.group"));
  auto* sourceColumn = new QVBoxLayout(mSourceGroup);
  auto* sourceOptions = new QWidget(mSourceGroup);
  sourceOptions->setObjectName(QStringLiteral("source_options_widget"));
  auto* optionsColumn = new QVBoxLayout(sourceOptions);
  optionsColumn->setContentsMargins(0, 0, 0, 0);
  mLabelMinimal = Label("$$$/DoDidirIrazav/GetPhotosLabel=G&et Photos from:", sourceOptions,
                        "get_photo_laebl_minimal");
  mLabelMinimal->setFixedHeight(mLabelMinimal->fontMetrics().height());
  optionsColumn->addWidget(mLabelMinimal);
  auto* row = new QWidget(sourceOptions);
  row->setObjectName(QStringLiteral("source_horizonal_widget"));
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  mLabelAdvance =
      Label("$$$/DoDidirIrazav/GetPhotosLabel=G&et Photos from:", row, "get_photo_laebl_advance");
  mDeviceCombo = new QComboBox(row);
  mDeviceCombo->setObjectName(QStringLiteral("device_combo"));
  mDeviceCombo->setFixedWidth(250);
  mLabelMinimal->setBuddy(mDeviceCombo);
  mLabelAdvance->setBuddy(mDeviceCombo);
  connect(mDeviceCombo, qOverload<int>(&QComboBox::activated), this,
          qOverload<int>(&DoDidirIrazav::slotDeviceSelected));
  mSelectFolderWidget = new QWidget(row);
  mSelectFolderWidget->setObjectName(QStringLiteral("select_folder_widget"));
  auto* selectLayout = new QHBoxLayout(mSelectFolderWidget);
  selectLayout->setContentsMargins(0, 0, 0, 0);
  auto* selectFolders = new QPushButton(mSelectFolderWidget);
  selectFolders->setObjectName(QStringLiteral("quickviewer.selectfoldersbutton"));
  selectLayout->addWidget(selectFolders);
  connect(selectFolders, &QPushButton::clicked, this, &DoDidirIrazav::slotSelectFoldersClicked);
  mSelectFolderWidget->hide();
  rowLayout->addWidget(mLabelAdvance);
  rowLayout->addWidget(mDeviceCombo);
  rowLayout->addWidget(mSelectFolderWidget);
  rowLayout->addStretch(1);
  optionsColumn->addWidget(row);
  mMediaPanel = new QFrame(sourceOptions);
  mMediaPanel->setObjectName(QStringLiteral("media_panel"));
  mMediaPanel->setFrameStyle(QFrame::Panel | QFrame::Plain);
  auto* panelLayout = new QHBoxLayout(mMediaPanel);
  panelLayout->setContentsMargins(4, 2, 4, 2);
  mStatusLabel = new QLabel(mMediaPanel);
  mStatusLabel->setObjectName(QStringLiteral("quickviewer.statusLabel"));
  mStatusLabel->setTextFormat(Qt::PlainText);
  mStatusLabel->setWordWrap(true);
  mStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  panelLayout->addWidget(mStatusLabel);
  optionsColumn->addWidget(mMediaPanel);
  sourceColumn->addWidget(sourceOptions);
  left->addWidget(mSourceGroup);
  left->addSpacing(5);

  // Download options on the right.
  mOptionsFrame = new QFrame(this);
  mOptionsFrame->setObjectName(QStringLiteral("options_widget"));
  auto* options = new QVBoxLayout(mOptionsFrame);
  options->setContentsMargins(0, 0, 0, 0);
  options->setSpacing(3);
  top->addWidget(mOptionsFrame);

  mAutoIngest = new QGroupBox(mOptionsFrame);
  mAutoIngest->setObjectName(QStringLiteral("Auto Ingest"));
  auto* ingest = new QVBoxLayout(mAutoIngest);
  mAutoIngestLabel = new QLabel(mAutoIngest);
  mAutoIngestLabel->setObjectName(QStringLiteral("autoingest_label"));
  QFont bold = mAutoIngestLabel->font();
  bold.setBold(true);
  mAutoIngestLabel->setFont(bold);
  mDownloadAreaLabel =
      Label("$$$/DoDidirIrazav/LoadingDeviceList=Loading device list... Please wait.", mAutoIngest,
            "target_directory");
  const QFontMetrics fm(mDownloadAreaLabel->font());
  mDownloadAreaLabel->setMinimumWidth(
      qMax(200, qMax(fm.horizontalAdvance(
                         Z("$$$/DoDidirIrazav/AutoIngest/DialogCloseTimeLabel=Dialog will close in "
                           "%1 seconds")),
                     fm.horizontalAdvance(
                         Z("$$$/DoDidirIrazav/AutoIngest/TimeLabel=Download will begin in %1 "
                           "seconds")))));
  ingest->addWidget(mAutoIngestLabel);
  ingest->addWidget(mDownloadAreaLabel);
  auto* ingestCancel =
      Button(PtZString::getCancelString(), mAutoIngest, "quickviewer.autoingest.cancel");
  connect(ingestCancel, &QPushButton::clicked, this, &DoDidirIrazav::slotCancelClicked);
  ingest->addWidget(ingestCancel);
  auto* countdown = new QLabel(mAutoIngest);
  countdown->setObjectName(QStringLiteral("download_time_widget"));
  countdown->setWordWrap(true);
  ingest->addWidget(countdown);
  options->addWidget(mAutoIngest);

  mLocationGroup = new QGroupBox(Z("$$$/DoDidirIrazav/SaveOptions=Save Options"), mOptionsFrame);
  mLocationGroup->setObjectName(QStringLiteral("quickviewer.locationgroupbox"));
  auto* location = new QVBoxLayout(mLocationGroup);
  auto* saveFiles = new QWidget(mLocationGroup);
  saveFiles->setObjectName(QStringLiteral("savefles_widget"));
  auto* saveColumn = new QVBoxLayout(saveFiles);
  saveColumn->setContentsMargins(0, 0, 0, 0);
  saveColumn->addWidget(
      Label("$$$/DoDidirIrazav/StepTwoMessage=Location:", saveFiles, "quickviewer.message2"));
  auto* browseRow = new QWidget(saveFiles);
  browseRow->setObjectName(QStringLiteral("browse_button_widget"));
  auto* browseLayout = new QHBoxLayout(browseRow);
  browseLayout->setContentsMargins(0, 0, 0, 0);
  browseLayout->addWidget(Label("$$$/DoDidirIrazav/StepTwoMessageHorizontal=Location:", browseRow,
                                "quickviewer.locationmessageH", true));
  mSavePathLabel = new QLabel(browseRow);
  mSavePathLabel->setObjectName(QStringLiteral("quickviewer.savephotopathlabel"));
  mSavePathLabel->setMinimumWidth(200);
  browseLayout->addWidget(mSavePathLabel, 99);
  auto* browse =
      Button(Z("$$$/DoDidirIrazav/Choose=&Choose..."), browseRow, "quickviewer.browsebutton");
  connect(browse, &QPushButton::clicked, this, &DoDidirIrazav::slotBrowsePhotos);
  browseLayout->addWidget(browse);
  saveColumn->addWidget(browseRow);

  auto* subfolderRow = new QWidget(saveFiles);
  subfolderRow->setObjectName(QStringLiteral("subfolder_options_widget"));
  auto* subColumn = new QVBoxLayout(subfolderRow);
  subColumn->setContentsMargins(0, 0, 0, 0);
  subColumn->addWidget(
      Label("$$$/DoDidirIrazav/CreateSubFolderLabelHorizontal=&Create Subfolder(s):", subfolderRow,
            "quickviewer.createfolder.labelHorizontal", true));
  auto* subLabel =
      Label("$$$/DoDidirIrazav/CreateSubFolderLabel=&Create Subfolder(s):", subfolderRow,
            "quickviewer.createfolder.label");
  subColumn->addWidget(subLabel);
  mSubFolderPresetCombo = new QComboBox(subfolderRow);
  mSubFolderPresetCombo->setObjectName(QStringLiteral("quickviewer.createsubfolder.combo"));
  mSubFolderPresetCombo->addItems(
      {Z("$$$/DoDidirIrazav/SubFolderNone=None"),
       Z("$$$/DoDidirIrazav/SubFolderCustomName=Custom Name"),
       Z("$$$/DoDidirIrazav/SubFolderToday=Today's Date (yyyy-mm-dd)")});
  subLabel->setBuddy(mSubFolderPresetCombo);
  connect(mSubFolderPresetCombo, qOverload<int>(&QComboBox::activated), this,
          &DoDidirIrazav::slotSubFolderPresetSelected);
  subColumn->addWidget(mSubFolderPresetCombo);
  subColumn->addSpacing(2);
  mSubfolderEdit = new PtCustomLineEdit(
      subfolderRow, Z("$$$/DoDidirIrazav/CustomTextMessage=Enter custom name here"),
      "quickviewer.subfolder.customnameedit");
  mSubfolderEdit->setObjectName(QStringLiteral("quickviewer.subfolder.customnameedit"));
  mSubfolderEdit->setPlaceholderText(mSubfolderEdit->initialText());
  mSubfolderEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^:]+")), mSubfolderEdit));
  mSubfolderEdit->setMaxLength(140);
  mSubfolderEdit->setEnabled(false);
  connect(mSubfolderEdit, &QLineEdit::textChanged, this,
          &DoDidirIrazav::slotSubFolderCustomNameChanged);
  subColumn->addWidget(mSubfolderEdit);
  saveColumn->addWidget(subfolderRow);

  mAutoGroupBox = new QGroupBox(saveFiles);
  mAutoGroupBox->setObjectName(QStringLiteral("quickviewer.autogroup.groupbox"));
  mAutoGroupBox->hide();
  saveColumn->addWidget(mAutoGroupBox);

  auto* renameRow = new QWidget(saveFiles);
  renameRow->setObjectName(QStringLiteral("rename_parent_widget"));
  auto* renameColumn = new QVBoxLayout(renameRow);
  renameColumn->setContentsMargins(0, 0, 0, 0);
  renameColumn->addWidget(Label("$$$/DoDidirIrazav/RenameFilesHorizontal=&Rename Files:", renameRow,
                                "quickviewer.renamefiles.labelHorizontal", true));
  auto* renameLabel = Label("$$$/DoDidirIrazav/RenameFiles=&Rename Files:", renameRow,
                            "quickviewer.renamefiles.label");
  renameColumn->addWidget(renameLabel);
  mRenameCombo = new QComboBox(renameRow);
  mRenameCombo->setObjectName(QStringLiteral("rename_preset_combo"));
  mRenameCombo->addItems({Z("$$$/DoDidirIrazav/DoNotRename=Do not rename files"),
                          Z("$$$/DoDidirIrazav/CustomName=Custom Name")});
  renameLabel->setBuddy(mRenameCombo);
  connect(mRenameCombo, qOverload<int>(&QComboBox::activated), this,
          &DoDidirIrazav::slotRenamePresetSelected);
  renameColumn->addWidget(mRenameCombo);
  renameColumn->addSpacing(2);
  auto* nameRow = new QHBoxLayout;
  mBaseNameEdit = new PtCustomLineEdit(
      renameRow, Z("$$$/DoDidirIrazav/CustomTextMessage=Enter custom name here"),
      "quickviewer.basenamelineedit");
  mBaseNameEdit->setObjectName(QStringLiteral("quickviewer.basenamelineedit"));
  mBaseNameEdit->setPlaceholderText(mBaseNameEdit->initialText());
  mBaseNameEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^:/]+")), mBaseNameEdit));
  mBaseNameEdit->setMaxLength(140);
  mBaseNameEdit->setEnabled(false);
  connect(mBaseNameEdit, &QLineEdit::textChanged, this,
          &DoDidirIrazav::slotRenameCustomNameChanged);
  mRenameSeparator = Label("$$$/DoDidirIrazav/RenameSeparator= + ", renameRow,
                           "quickviewer.renameexamplestringseparator.label");
  mSequenceEdit =
      new PtCustomLineEdit(renameRow, QStringLiteral("0001"), "quickviewer.sequencenumberlineedit");
  mSequenceEdit->setObjectName(QStringLiteral("quickviewer.sequencenumberlineedit"));
  mSequenceEdit->setText(QStringLiteral("0001"));
  mSequenceEdit->setMaxLength(4);
  mSequenceEdit->setMaximumWidth(36);
  mSequenceEdit->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("^[0-9]{1,4}$")), mSequenceEdit));
  mSequenceEdit->setEnabled(false);
  connect(mSequenceEdit, &QLineEdit::textChanged, this, &DoDidirIrazav::slotSequenceNumberChanged);
  nameRow->addWidget(mBaseNameEdit);
  nameRow->addWidget(mRenameSeparator);
  nameRow->addWidget(mSequenceEdit);
  renameColumn->addLayout(nameRow);
  auto* exampleRow = new QHBoxLayout;
  exampleRow->addWidget(Label("$$$/DoDidirIrazav/Example=Example: ", renameRow,
                              "quickviewer.renameexamplestring.label"));
  mRenameExample = new QLabel(renameRow);
  mRenameExample->setObjectName(QStringLiteral("quickviewer.renameexample.label"));
  exampleRow->addWidget(mRenameExample, 99);
  renameColumn->addLayout(exampleRow);
  mPreserveName = new QCheckBox(
      Z("$$$/DoDidirIrazav/PreserveFileName=Preserve Current &Filename in XMP"), renameRow);
  mPreserveName->setObjectName(QStringLiteral("quickviewer.chekbox.preservefilename"));
  renameColumn->addWidget(mPreserveName);
  saveColumn->addWidget(renameRow);
  location->addWidget(saveFiles);
  options->addWidget(mLocationGroup);
}

void DoDidirIrazav::constructGridAndButtons() {
  auto* leftLayout = static_cast<QBoxLayout*>(mLeftFrame->layout());
  auto* group = new QGroupBox(mLeftFrame);
  group->setObjectName(QStringLiteral("quickviewer.left.group"));
  group->setFlat(true);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(group, 99);

  mMediaFrame = new QFrame(group);
  mMediaFrame->setObjectName(QStringLiteral("media_frame"));
  mMediaFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  mMediaFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  groupLayout->addWidget(mMediaFrame);
  auto* media = new QVBoxLayout(mMediaFrame);

  // Filter bar.
  mFiltersWidget = new QWidget(mMediaFrame);
  mFiltersWidget->setObjectName(QStringLiteral("filters_widget"));
  auto* filters = new QHBoxLayout(mFiltersWidget);
  filters->setContentsMargins(0, 0, 0, 0);
  filters->addSpacing(4);
  filters->addWidget(Label("$$$/DoDidirIrazav/Show=Show: ", mFiltersWidget, "show_label"));
  mImageFilter = Tool(435, mFiltersWidget, "quickviewer.imagefilter", QString(), true);
  mVideoFilter = Tool(87, mFiltersWidget, "quickviewer.videofilter", QString(), true);
  mAudioFilter = Tool(88, mFiltersWidget, "quickviewer.audiofilter", QString(), true);
  mImageFilter->setChecked(true);
  mVideoFilter->setChecked(true);
  for (PtToolButton* b : {mImageFilter, mVideoFilter, mAudioFilter}) {
    filters->addSpacing(4);
    filters->addWidget(b);
  }
  mDuplicatesGroup = new QWidget(mFiltersWidget);
  auto* dupRow = new QHBoxLayout(mDuplicatesGroup);
  dupRow->setContentsMargins(0, 0, 0, 0);
  auto* rule = new QFrame(mDuplicatesGroup);
  rule->setObjectName(QStringLiteral("upperbarpanel.rule1"));
  rule->setFrameStyle(QFrame::VLine | QFrame::Sunken);
  rule->setFixedSize(14, 24);
  mDuplicateFilter = Tool(436, mDuplicatesGroup, "quickviewer.duplicatefilter", QString(), true);
  dupRow->addWidget(rule);
  dupRow->addWidget(mDuplicateFilter);
  filters->addWidget(mDuplicatesGroup);
  filters->addStretch(1);
  connect(mImageFilter, &QPushButton::toggled, this, &DoDidirIrazav::slotToggleImageFilter);
  connect(mVideoFilter, &QPushButton::toggled, this, &DoDidirIrazav::slotToggleVideoFilter);
  connect(mAudioFilter, &QPushButton::toggled, this, &DoDidirIrazav::slotToggleAudioFilter);
  connect(mDuplicateFilter, &QPushButton::toggled, this, &DoDidirIrazav::slotToggleDuplicateFilter);
  media->addWidget(mFiltersWidget);
  media->addWidget(new HorizontalBar(mMediaFrame));

  // The grid.
  // The grid sets the dialog's grid pointer itself.
  new PtVScrollQXFGridView(this, mMediaFrame, mController, 160, 512, 0x34980, 0, eModelId(1));
  mGrid->setMinimumWidth(3 * 100 + 30);
  media->addWidget(mGrid, 99);
  connect(mGrid, qOverload<bool>(&PtVScrollQXFGridView::signalSelectionChanged), this,
          &DoDidirIrazav::slotGridSelectionChanged);
  connect(mGrid, qOverload<>(&PtVScrollQXFGridView::signalDualCheckBoxSelectionChanged), this,
          &DoDidirIrazav::slotImportStatusChanged);
  connect(mGrid, &PtVScrollQXFGridView::signalPosterFrameChanged, this,
          &DoDidirIrazav::slotImportStatusChangedDueToPosterFrameSetting);
  connect(mGrid, &PtVScrollQXFGridView::signalDualCheckBoxSelectionChangedForMediaId, this,
          &DoDidirIrazav::slotUpdateMediaCheckedStatus);
  // The grid owns its menu handler.
  mMenuHandler = new PtMenuHandlerQuickViewer(mController, 0);
  mMenuHandler->setRotationUnavailable(!mRotateAvailable);
  mMenuHandler->setRotatableTest([this](unsigned long id) { return isRotatable(id); });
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
  tools->addSpacing(4);
  mRotateLeft = Tool(50, mMediaFrame, "quickviewer.rotateLeft",
                     Z("$$$/DoDidirIrazav/RotateCCW=Rotate Left") + QStringLiteral(" - ") +
                         KeyAccelRotateCCW().toString(QKeySequence::NativeText));
  mRotateRight = Tool(51, mMediaFrame, "quickviewer.rotateRight",
                      Z("$$$/DoDidirIrazav/RotateCW=Rotate Right") + QStringLiteral(" - ") +
                          KeyAccelRotateCW().toString(QKeySequence::NativeText));
  mRotateLeft->setEnabled(false);
  mRotateRight->setEnabled(false);
  connect(mRotateLeft, &QPushButton::clicked, this, &DoDidirIrazav::slotRotateLeft);
  connect(mRotateRight, &QPushButton::clicked, this, &DoDidirIrazav::slotRotateRight);
  tools->addWidget(mRotateLeft);
  tools->addSpacing(4);
  tools->addWidget(mRotateRight);
  tools->addWidget(new VerticalBar(mMediaFrame));
  tools->addSpacing(4);
  const QString checkAll = Z("$$$/DoDidirIrazav/CheckAll=Check All");
  const QString uncheckAll = Z("$$$/DoDidirIrazav/UnCheckAll=UnCheck All");
  mCheckAll = new PtToolButton(checkAll, 498, mMediaFrame, "quickviewer.select.all");
  mCheckAll->setObjectName(QStringLiteral("quickviewer.select.all"));
  mCheckAll->setToolTip(checkAll + QStringLiteral(" - ") +
                        KeyAccelSelectAll().toString(QKeySequence::NativeText));
  mUncheckAll = new PtToolButton(uncheckAll, 499, mMediaFrame, "quickviewer.select.none");
  mUncheckAll->setObjectName(QStringLiteral("quickviewer.select.none"));
  mUncheckAll->setToolTip(uncheckAll + QStringLiteral(" - ") +
                          KeyAccelSelectNone().toString(QKeySequence::NativeText));
  mCheckAll->setEnabled(false);
  mUncheckAll->setEnabled(false);
  connect(mCheckAll, &QPushButton::clicked, this, &DoDidirIrazav::slotSelectAll);
  connect(mUncheckAll, &QPushButton::clicked, this, &DoDidirIrazav::slotClearAll);
  tools->addWidget(mCheckAll);
  tools->addSpacing(4);
  tools->addWidget(mUncheckAll);
  tools->addStretch(1);
  mThumbSizeControls = new QWidget(mMediaFrame);
  auto* sizeRow = new QHBoxLayout(mThumbSizeControls);
  sizeRow->setContentsMargins(0, 0, 0, 0);
  auto* small = Tool(320, mThumbSizeControls, "tools.smallthumb",
                     Z("$$$/DoDidirIrazav/SmallThumbnailSize=Small Thumbnail Size"));
  mThumbSlider =
      new PtSlider(Qt::Horizontal, mThumbSizeControls, "QuickViewer.Thumbnail.Size.Slider");
  mThumbSlider->setObjectName(QStringLiteral("QuickViewer.Thumbnail.Size.Slider"));
  mThumbSlider->setFixedWidth(120);
  mThumbSlider->setRange(0, 90);
  mThumbSlider->setSteps(1, 4);
  mThumbSlider->setValue(42);
  auto* large = Tool(321, mThumbSizeControls, "tools.sivthumb",
                     Z("$$$/DoDidirIrazav/LargeThumbnailSize=Large Thumbnail Size"));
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

  // Metadata and custom sections.
  auto* options = static_cast<QBoxLayout*>(mOptionsFrame->layout());
  // The group box places its children in the order they are made.
  mMetadataGroup = new PtCustomGroupBox(
      10, Qt::Vertical, Z("$$$/DoDidirIrazav/GroupBoxMetadataLabel=Apply Metadata"), mOptionsFrame,
      PtCustomGroupBox::off, "quickviewer.metadatagroupbox");
  mMetadataGroup->setObjectName(QStringLiteral("quickviewer.metadatagroupbox"));
  mMetadataGroup->setCheckable(true);
  mMetadataGroup->setInsideSpacing(0);
  connect(mMetadataGroup, &PtCustomGroupBox::toggled, this,
          [this] { slotNeedToUpdateMetadataGroupBox(-1); });
  auto* summary = new QLabel(mMetadataGroup);
  summary->setObjectName(QStringLiteral("quickviewer.metadata.summary.label"));
  summary->hide();
  auto* templateLabel =
      Label("$$$/DoDidirIrazav/MetaDataTemplateLabel=&Template to Use:", mMetadataGroup,
            "quickviewer.template");
  mTemplateCombo = new QComboBox(mMetadataGroup);
  mTemplateCombo->addItems({Z("$$$/DoDidirIrazav/NoTemplateText=None"),
                            Z("$$$/DoDidirIrazav/BasicTemplateText=Basic Metadata")});
  mTemplateCombo->setCurrentIndex(1);
  templateLabel->setBuddy(mTemplateCombo);
  connect(mTemplateCombo, qOverload<int>(&QComboBox::activated), this,
          &DoDidirIrazav::slotNeedToUpdateMetadataGroupBox);
  auto* authorLabel =
      Label("$$$/DoDidirIrazav/AuthorMetadata=Creat&or:", mMetadataGroup, "quickviewer.author");
  mAuthorEdit = new QLineEdit(mMetadataGroup);
  mAuthorEdit->setObjectName(QStringLiteral("quickviewer.metadata.author.lineedit"));
  authorLabel->setBuddy(mAuthorEdit);
  auto* copyrightLabel = Label("$$$/DoDidirIrazav/CopyrightMetadata=Co&pyright:", mMetadataGroup,
                               "quickviewer.copyright");
  mCopyrightEdit = new QLineEdit(mMetadataGroup);
  mCopyrightEdit->setObjectName(QStringLiteral("quickviewer.metadata.copyright.lineedit"));
  copyrightLabel->setBuddy(mCopyrightEdit);
  options->addWidget(mMetadataGroup);

  mCustomGroup = new PtCustomGroupBox(1, Qt::Vertical, QString(), mOptionsFrame,
                                      PtCustomGroupBox::off, "quickviewer.right.custom");
  mCustomGroup->setObjectName(QStringLiteral("quickviewer.right.custom"));
  mCustomGroup->setCheckable(true);
  mCustomGroup->setInsideSpacing(0);
  connect(mCustomGroup, &PtCustomGroupBox::toggled, this,
          &DoDidirIrazav::slotNeedToUpdateCustomGroupBox);
  options->addWidget(mCustomGroup);
  options->addStretch(1);

  // Button row.
  auto* mainLayout = static_cast<QBoxLayout*>(layout());
  mSeparator = new HorizontalBar(this);
  mainLayout->addWidget(mSeparator);
  mButtonFrame = new QFrame(this);
  mButtonFrame->setObjectName(QStringLiteral("button_frame"));
  auto* buttons = new QHBoxLayout(mButtonFrame);
  buttons->setContentsMargins(0, 0, 0, 0);
  mHelpButton = Button(Z("$$$/DoDidirIrazav/SwitchHelp=He&lp"), mButtonFrame, "quickviewer.help");
  connect(mHelpButton, &QPushButton::clicked, this, &DoDidirIrazav::slotHelp);
  mStandardButton = Button(Z("$$$/DoDidirIrazav/StandardDialog=Sta&ndard Dialog"), mButtonFrame,
                           "quickviewer.cancel");
  connect(mStandardButton, &QPushButton::clicked, this, &DoDidirIrazav::slotDialogModeClicked);
  mAdvancedButton = Button(Z("$$$/DoDidirIrazav/AdvancedDialog=Adva&nced Dialog"), mButtonFrame,
                           "quickviewer.advanceddialog");
  connect(mAdvancedButton, &QPushButton::clicked, this, &DoDidirIrazav::slotAdvancedDialogClicked);
  mImportSettingsButton = Button(Z("$$$/DoDidirIrazav/ImportSettings=I&mport Settings >>"),
                                 mButtonFrame, "quickviewer.importsettings");
  connect(mImportSettingsButton, &QPushButton::clicked, this,
          &DoDidirIrazav::slotImportSettingsClicked);
  mDownloadNowButton = Button(Z("$$$/DoDidirIrazav/DownloadNow=Start Download"), mButtonFrame,
                              "quickviewer.downloadNow");
  mDownloadNowButton->setEnabled(false);
  connect(mDownloadNowButton, &QPushButton::clicked, this, &DoDidirIrazav::slotGetPhotosClicked);
  mCancelButton = Button(PtZString::getCancelString(), mButtonFrame, "quickviewer.cancel");
  connect(mCancelButton, &QPushButton::clicked, this, &DoDidirIrazav::slotCancelClicked);
  mGetPhotoButton =
      Button(Z("$$$/DoDidirIrazav/GetPhoto=Get Photos"), mButtonFrame, "quickviewer.getphoto");
  mGetPhotoButton->setEnabled(false);
  connect(mGetPhotoButton, &QPushButton::clicked, this, &DoDidirIrazav::slotGetPhotosClicked);
  setFocusProxy(mGetPhotoButton);
  buttons->addWidget(mHelpButton);
  buttons->addWidget(mStandardButton);
  buttons->addWidget(mAdvancedButton);
  buttons->addStretch(1);
  buttons->addWidget(mImportSettingsButton);
  buttons->addWidget(mDownloadNowButton);
  buttons->addWidget(mCancelButton);
  buttons->addWidget(mGetPhotoButton);
  mainLayout->addWidget(mButtonFrame);
  mainLayout->addSpacing(1);

  // Key commands.
  const auto key = [this](const QKeySequence& keys, auto slot) {
    auto* s = new QShortcut(keys, this);
    connect(s, &QShortcut::activated, this, slot);
  };
  key(KeyAccelRotateCCW(), &DoDidirIrazav::slotRotateLeft);
  key(KeyAccelRotateCW(), &DoDidirIrazav::slotRotateRight);
  key(KeyAccelSelectAll(), &DoDidirIrazav::slotSelectAll);
  key(KeyAccelSelectNone(), &DoDidirIrazav::slotClearAll);
  key(QKeySequence(QStringLiteral("Ctrl+I")), &DoDidirIrazav::slotSelectForImport);
  key(QKeySequence(QStringLiteral("Ctrl+Shift+I")), &DoDidirIrazav::slotUnselectForImport);
  key(KeyAccelHelp(), &DoDidirIrazav::slotHelp);
  const auto toggle = [this](const char* keys, PtToolButton* button) {
    auto* s = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
    connect(s, &QShortcut::activated, button, &QPushButton::toggle);
  };
  toggle("Ctrl+M", mImageFilter);
  toggle("Ctrl+E", mVideoFilter);
  toggle("Ctrl+U", mAudioFilter);
  toggle("Ctrl+D", mDuplicateFilter);
  setTabOrder(mCancelButton, mImageFilter);
}
