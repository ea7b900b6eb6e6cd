// PtAlbumListViewDialog.cpp - the album picker.
#include "fetchora/dialog/albums/PtAlbumListViewDialog.h"

#include "fetchora/dialog/albums/PtAlbumListView.h"
#include "fetchora/dialog/albums/PtTagInfo.h"
#include "fetchora/dialog/albums/PtTagToolBar.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/tovikqt/widgets/PtButtonUtil.h"
#include "fetchora/ptplatform/public/includes/PtPostEvent.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <chrono>
#include <mutex>
#include <condition_variable>
#include <QPointer>

namespace {

// Shows the album picker and hands its result back to a caller on whichever thread asked. The
// dialog wires the tree's signals to its own slots and to the tool bar, so the current record, the
// OK button and the reading field follow the selection. getNewOrExistingTag runs the picker
// directly on the main thread, or queues it there and waits on a small shared state. RunPicker
// then blocks in exec() and writes the outcome into the caller's record. The typed reading and the
// tree's creation list are static, so they outlive a single dialog.
QString AlbumListViewDialogZ(const char* key) { return PtZString::getZString(QString::fromLatin1(key)); }

bool AlbumListViewDialogIsJapanese() { return LocaleSettings::mCurrentLocale == 2; }

} // namespace

QString PtAlbumListViewDialog::msTagSortStr;

PtAlbumListViewDialog::PtAlbumListViewDialog(const CPropTagInfo& remembered, ICollection* root,
                                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      mCurrent(PtTagInfo::empty()), mRemembered(PtTagInfo::copy(remembered)) {
  setObjectName(QStringLiteral("select_tag_dialog"));
  setModal(true);
  setWindowTitle(AlbumListViewDialogZ("$$$/Fetchora/AlbumListView/Dialog=Select An Album"));
  constructDialog(mRemembered, root);
}

PtAlbumListViewDialog::~PtAlbumListViewDialog() {
  // The tree goes with the base's children, after this object's slots.
  if (mListView)
    mListView->blockSignals(true);
}

// The connections are made after the tree is built, so a signal the tree emits inside its own
// constructor does not reach these slots.
void PtAlbumListViewDialog::constructDialog(const CPropTagInfo& remembered, ICollection* root) {
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(15, 15, 15, 15);
  main->setSpacing(6);

  mToolBar = new PtTagToolBar(this, nullptr, Qt::WindowFlags());
  mListView = new PtAlbumListView(remembered, root, this, "Album_list_view", 0);

  connect(mListView, &PtAlbumListView::AlbumGroupSelected, this,
          &PtAlbumListViewDialog::SlotAlbumGroupSelected);
  connect(mListView, &PtAlbumListView::AlbumSelected, this,
          &PtAlbumListViewDialog::SlotAlbumSelected);
  connect(mListView, &PtAlbumListView::neitherClicked, this,
          &PtAlbumListViewDialog::SlotNeitherSelected);
  connect(mListView, &PtAlbumListView::currentSelectionChanged, this,
          &PtAlbumListViewDialog::SlotCurrentSelectionChanged);
  connect(mToolBar, &PtTagToolBar::signalCreateNewAlbum, mListView,
          &PtAlbumListView::newAlbumButtonClicked);
  connect(mToolBar, &PtTagToolBar::signalRenameAlbum, mListView,
          &PtAlbumListView::renameNewCreation);
  connect(mToolBar, &PtTagToolBar::signalDeleteAlbum, mListView,
          &PtAlbumListView::deleteNewCreation);
  connect(mListView, &PtAlbumListView::currentToolBarState, mToolBar,
          &PtTagToolBar::slotCurrentSelection);
  connect(mListView, &PtAlbumListView::signalDeleted, this,
          &PtAlbumListViewDialog::slotTagModified);
  connect(mListView, &PtAlbumListView::signalRenamed, this,
          &PtAlbumListViewDialog::slotTagModified);

  mTagSortRow = new QWidget(this);
  mTagSortLabel = new QLabel(AlbumListViewDialogZ("$$$/AlbumDialog/tagSortLabel=Name (Furigana):"), mTagSortRow);
  mTagSortLabel->setObjectName(QStringLiteral("Album_tagSort_label"));
  mTagSortEdit = new QLineEdit(mTagSortRow);
  mTagSortEdit->setMaxLength(62);
  mTagSortEdit->setFixedWidth(150);
  // Filled before textChanged is connected, so putting the kept reading back does not run
  // slotTagSortChanged.
  mTagSortEdit->setText(msTagSortStr);
  connect(mTagSortEdit, &QLineEdit::textChanged, this, &PtAlbumListViewDialog::slotTagSortChanged);
  auto* readingRow = new QHBoxLayout(mTagSortRow);
  readingRow->setContentsMargins(0, 0, 0, 0);
  readingRow->addWidget(mTagSortLabel);
  readingRow->addSpacing(3);
  readingRow->addWidget(mTagSortEdit);
  readingRow->addStretch(1);
  if (!AlbumListViewDialogIsJapanese())
    mTagSortRow->hide();

  auto* buttons = new QWidget(this);
  mOkButton = new QPushButton(AlbumListViewDialogZ("$$$/PtZString/OK=OK"), buttons);
  mOkButton->setObjectName(QStringLiteral("default_ok_button"));
  mCancelButton = new QPushButton(AlbumListViewDialogZ("$$$/PtZString/Cancel=Cancel"), buttons);
  mCancelButton->setObjectName(QStringLiteral("default_cancel_button"));
  // Push buttons in a dialog are auto-default unless told otherwise. With both flags off, Return
  // has no button to press, so a Return typed in a field does not close the dialog.
  for (QPushButton* b : {mOkButton, mCancelButton}) {
    b->setDefault(false);
    b->setAutoDefault(false);
  }
  connect(mOkButton, &QPushButton::clicked, this, &PtAlbumListViewDialog::accept);
  connect(mCancelButton, &QPushButton::clicked, this, &PtAlbumListViewDialog::reject);
  PtButtonUtil::setMultButtonsMinWidth(mOkButton, mCancelButton);
  auto* buttonRow = new QHBoxLayout(buttons);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  buttonRow->setSpacing(10);
  buttonRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
  buttonRow->addWidget(mOkButton);
  buttonRow->addWidget(mCancelButton);

  main->addWidget(mToolBar);
  main->addWidget(mListView);
  main->addWidget(mTagSortRow);
  main->addWidget(buttons);
  // Has to come after the widgets are added, because the hint is computed from the filled layout.
  // A hidden reading row takes no space in it.
  setFixedSize(sizeHint());
}

CPropTagInfo PtAlbumListViewDialog::selectedAlbumInfo() const { return mCurrent; }

CPropTagInfo PtAlbumListViewDialog::lastSessionSelection() const { return mRemembered; }

QString PtAlbumListViewDialog::getTagSortStr() { return msTagSortStr; }

void PtAlbumListViewDialog::SlotAlbumGroupSelected() { mOkButton->setEnabled(false); }

void PtAlbumListViewDialog::SlotAlbumSelected() { mOkButton->setEnabled(true); }

void PtAlbumListViewDialog::SlotNeitherSelected() { mOkButton->setEnabled(false); }

void PtAlbumListViewDialog::SlotCurrentSelectionChanged(const CPropTagInfo& record) {
  mCurrent = PtTagInfo::copy(record);
  // The reading can be edited while the id is -1, which covers a new album and the empty record.
  // Selecting a catalogue album, say id 12, greys the field but leaves its text alone.
  if (AlbumListViewDialogIsJapanese()) {
    mTagSortEdit->setEnabled(mCurrent.value1 == -1);
    mTagSortLabel->setEnabled(true);
  }
}

void PtAlbumListViewDialog::slotTagSortChanged(const QString& text) { msTagSortStr = text; }

// A renamed or deleted album must not be handed back under a name that is gone, so both held
// records are blanked when they match. The match is by name, whatever the ids.
void PtAlbumListViewDialog::slotTagModified(const CPropTagInfo& record) {
  if (PtTagInfo::equal(mRemembered, record))
    mRemembered = PtTagInfo::empty();
  if (PtTagInfo::equal(mCurrent, record))
    mCurrent = PtTagInfo::empty();
}

void PtAlbumListViewDialog::accept() { QDialog::accept(); }

// Escape and the window's close button also arrive here through QDialog, so they keep a new album
// just as Cancel does. The presence test comes first because addToCreations does not look for
// duplicates, and mCurrent is blanked only after it has been stored.
void PtAlbumListViewDialog::reject() {
  if (!PtAlbumListView::isPresent(mCurrent))
    PtAlbumListView::addToCreations(mCurrent);
  mCurrent = PtTagInfo::empty();
  QDialog::reject();
}

//===-- The worker's album support ------------------------------------------===//

namespace PtAlbumTagSupport {

namespace {

int32_t RunPicker(QWidget* parent, ICollection* root, CPropTagInfo* record) {
  // The dialog works from this normalised copy, and the caller's record stays untouched until
  // exec() has returned.
  const CPropTagInfo given = PtTagInfo::copy(*record);
  std::unique_ptr<PtAlbumListViewDialog> dialog;
  try {
    dialog = std::make_unique<PtAlbumListViewDialog>(given, root, parent);
  } catch (...) {
    return kQuixErrFail;
  }
  if (dialog->exec() == QDialog::Accepted) {
    CPropTagInfo chosen = dialog->selectedAlbumInfo();
    if (AlbumListViewDialogIsJapanese())
      PtTagInfo::setName(chosen, PtTagInfo::name(chosen) + QLatin1Char('%') +
                                     PtAlbumListViewDialog::getTagSortStr());
    *record = chosen;
    PtAlbumListView::removeEntryFromCreations(*record);
  } else {
    *record = dialog->lastSessionSelection();
    if (PtAlbumListView::isPresent(*record))
      PtAlbumListView::removeEntryFromCreations(*record);
  }
  return kQuixOk;
}

} // namespace

int32_t getNewOrExistingTag(QWidget* parent, ICollection* root, CPropTagInfo* record,
                            const std::function<bool()>& abandoned) {
  if (!record) {
    if (root)
      root->Release();
    return kQuixErrInvalidArg;
  }
  auto* app = QCoreApplication::instance();
  if (!app)
    return kQuixErrFail;
  // Queueing from the main thread and then waiting would block the loop that has to run the call,
  // so the picker runs in place.
  if (QThread::currentThread() == app->thread())
    return RunPicker(parent, root, record);
  // The caller waits on its own state rather than in a blocking call, so
  // that it can leave while the main thread itself waits for it.
  struct Call {
    std::mutex lock;
    std::condition_variable changed;
    bool started = false, finished = false, dropped = false;
    int32_t result = kQuixErrFail;
  };
  // Shared ownership, because the queued call can run after the caller has given up and returned.
  // It must still find the lock and the dropped flag.
  auto call = std::make_shared<Call>();
  QPointer<QWidget> owner(parent);
  PtBeforeQueuedCall(app);
  QMetaObject::invokeMethod(
      app,
      [call, owner, parent, root, record] {
        {
          // started and dropped are tested and set under one lock, so either the picker runs or
          // the caller withdraws, never both. That also settles who deals with root, and it keeps
          // record from being used after the caller has left.
          std::lock_guard<std::mutex> guard(call->lock);
          if (call->dropped)
            return;
          call->started = true;
        }
        // A parent that was given but destroyed meanwhile leaves owner null: root is released and
        // the call fails. A parent that was null from the start still gets a picker. The lock is
        // not held here, so the caller can keep polling while the dialog is open.
        const int32_t result =
            (parent && !owner) ? (root ? (root->Release(), kQuixErrFail) : kQuixErrFail)
                               : RunPicker(owner.data(), root, record);
        std::lock_guard<std::mutex> guard(call->lock);
        call->result = result;
        call->finished = true;
        call->changed.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> guard(call->lock);
  while (!call->finished) {
    // Once started is set, abandoned is no longer asked and the caller stays until finished, since
    // the picker writes through record. The callback runs with the lock held, so it must not wait
    // for the main thread, which may be waiting for that lock.
    if (!call->started && abandoned && abandoned()) {
      call->dropped = true;
      guard.unlock();
      if (root)
        root->Release();
      return kQuixErrFail;
    }
    // Nothing signals a change in abandoned, so the wait times out to ask again about every 20 ms.
    // It gives up the lock while sleeping, and the loop condition copes with early wake-ups.
    call->changed.wait_for(guard, std::chrono::milliseconds(20));
  }
  return call->result;
}

int32_t getUserCreations(CPropTagInfo* out, int count) {
  if (!out || count < 1)
    return kQuixErrInvalidArg;
  const auto& list = PtAlbumListView::getUserCreations();
  // With count 5 and two creations, two records are written and the other three slots keep what
  // they held. The number written is not reported, so the caller has to prepare the array
  // beforehand.
  const size_t n = std::min(size_t(count), list.size());
  std::copy_n(list.begin(), n, out);
  return kQuixOk;
}

} // namespace PtAlbumTagSupport
