// PtBatchRenameWidget.cpp - one row of the Advanced Rename rule list.
#include "fetchora/dialog/rename/PtBatchRenameWidget.h"

#include "fetchora/ptplatform/gui/PtZString.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Implements one row of a rename rule list: a master combo picks the rule type, and a line edit
// and two more combos appear as that type needs them. The row's whole content lives in mState,
// which stores choices as positions in the shared string lists below, not as combo rows. A user
// action enters through a slot, which updates mState and then signals a pointer to it. Choosing a
// type also runs the handler from mMemFunArray that shows, hides and refills the other controls.
// Setting the line edit's text from code fires its change slot too, so state changes can be
// signalled from inside these handlers.
QStringList gPrimary, gSecondary, gThird;
QString defaultTextString, defaultExtensionString;

// Keeps the order of the keys, which matters because positions in the result are stored in rule
// states.
QStringList Look(std::initializer_list<const char*> keys) {
  QStringList out;
  for (const char* k : keys)
    out << PtZString::getZString(QString::fromLatin1(k));
  return out;
}

} // namespace

// Fills the lists once, on the first call, because the initializer of a local static runs a single
// time. The order of entries is fixed by their use as indexes: in gSecondary "Yesterday" sits at
// 9, in gThird "Four Digits" at 6 and "HHMMSS" at 19. An entry inserted in the middle would shift
// the meaning of stored states and of the constants used as indexes.
void PtBatchRenameWidget::initZStrings() {
  static const bool done = [] {
    gPrimary = Look({"$$$/PtBatchRenameConstants/TextPrimaryCombo=Text",
                     "$$$/PtBatchRenameConstants/NewExtensionPrimaryCombo=New Extension",
                     "$$$/PtBatchRenameConstants/CurrentFilenamePrimaryCombo=Current Filename",
                     "$$$/PtBatchRenameConstants/PreservedFilenamePrimaryCombo=Preserved Filename",
                     "$$$/PtBatchRenameConstants/SequenceNumberPrimaryCombo=Sequence Number",
                     "$$$/PtBatchRenameConstants/SequenceLetterPrimaryCombo=Sequence Letter",
                     "$$$/PtBatchRenameConstants/DateTimePrimaryCombo=Date Time",
                     "$$$/PtBatchRenameConstants/MetadataPrimaryCombo=Metadata"});
    gSecondary =
        Look({"$$$/PtBatchRenameConstants/NamePlusExtensionSecondaryCombo=Name + Extension",
              "$$$/PtBatchRenameConstants/NameSecondaryCombo=Name",
              "$$$/PtBatchRenameConstants/ExtensionSecondaryCombo=Extension",
              "$$$/PtBatchRenameConstants/OriginalCaseSecondaryCombo=Original Case",
              "$$$/PtBatchRenameConstants/UpperCaseSecondaryCombo=UPPERCASE",
              "$$$/PtBatchRenameConstants/LowerCaseSecondaryCombo=lowercase",
              "$$$/PtBatchRenameConstants/DateCreatedSecondaryCombo=Date Created",
              "$$$/PtBatchRenameConstants/DateFileModifiedSecondaryCombo=Date File Modified",
              "$$$/PtBatchRenameConstants/TodaySecondaryCombo=Today",
              "$$$/PtBatchRenameConstants/YesterdaySecondaryCombo=Yesterday",
              "$$$/PtBatchRenameConstants/ApertureValueSecondaryCombo=Aperture Value",
              "$$$/PtBatchRenameConstants/ExposureTimeSecondaryCombo=Exposure Time",
              "$$$/PtBatchRenameConstants/ExposureBiasValueSecondaryCombo=Exposure Bias Value",
              "$$$/PtBatchRenameConstants/ISORatingSecondaryCombo=ISO Rating",
              "$$$/PtBatchRenameConstants/BrightnessValueSecondaryCombo=Brightness Value",
              "$$$/PtBatchRenameConstants/LensSecondaryCombo=Lens",
              "$$$/PtBatchRenameConstants/FocalLengthSecondaryCombo=Focal Length",
              "$$$/PtBatchRenameConstants/WidthSecondaryCombo=Width",
              "$$$/PtBatchRenameConstants/HeightSecondaryCombo=Height",
              "$$$/PtBatchRenameConstants/ResolutionSecondaryCombo=Resolution",
              "$$$/PtBatchRenameConstants/ColorProfileSecondaryCombo=Color Profile",
              "$$$/PtBatchRenameConstants/WhiteBalanceSecondaryCombo=White Balance",
              "$$$/PtBatchRenameConstants/ImageUniqueIDSecondaryCombo=Image Unique ID",
              "$$$/PtBatchRenameConstants/CreatorSecondaryCombo=Creator",
              "$$$/PtBatchRenameConstants/HeadlineSecondaryCombo=Headline",
              "$$$/PtBatchRenameConstants/UrgencySecondaryCombo=Urgency",
              "$$$/PtBatchRenameConstants/TitleSecondaryCombo=Title"});
    // Added untranslated after the looked-up entries, at position 27. It counts in setValidWidths
    // like the others.
    gSecondary << QStringLiteral("Sentinel");
    gThird = Look({"$$$/PtBatchRenameConstants/OriginalCaseThirdCombo=Original Case",
                   "$$$/PtBatchRenameConstants/UpperCaseThirdCombo=UPPERCASE",
                   "$$$/PtBatchRenameConstants/LowerCaseThirdCombo=lowercase",
                   "$$$/PtBatchRenameConstants/OneDigitThirdCombo=One Digit",
                   "$$$/PtBatchRenameConstants/TwoDigitsThirdCombo=Two Digits",
                   "$$$/PtBatchRenameConstants/ThreeDigitsThirdCombo=Three Digits",
                   "$$$/PtBatchRenameConstants/FourDigitsThirdCombo=Four Digits",
                   "$$$/PtBatchRenameConstants/FiveDigitsThirdCombo=Five Digits",
                   "$$$/PtBatchRenameConstants/SixDigitsThirdCombo=Six Digits",
                   "$$$/PtBatchRenameConstants/MMDDYYYYThirdCombo=MMDDYYYY",
                   "$$$/PtBatchRenameConstants/MMDDYYThirdCombo=MMDDYY",
                   "$$$/PtBatchRenameConstants/YYYYMMDDThirdCombo=YYYYMMDD",
                   "$$$/PtBatchRenameConstants/YYMMDDThirdCombo=YYMMDD",
                   "$$$/PtBatchRenameConstants/DDMMYYYYThirdCombo=DDMMYYYY",
                   "$$$/PtBatchRenameConstants/DDMMYYThirdCombo=DDMMYY",
                   "$$$/PtBatchRenameConstants/YYYYThirdCombo=YYYY",
                   "$$$/PtBatchRenameConstants/YYThirdCombo=YY",
                   "$$$/PtBatchRenameConstants/MMThirdCombo=MM",
                   "$$$/PtBatchRenameConstants/DDThirdCombo=DD",
                   "$$$/PtBatchRenameConstants/HHMMSSThirdCombo=HHMMSS",
                   "$$$/PtBatchRenameConstants/HHMMThirdCombo=HHMM",
                   "$$$/PtBatchRenameConstants/MillisecondsCombo=Milliseconds"});
    gThird << QStringLiteral("Sentinel");
    // These two are put into the line edit as real text, not as Qt placeholder text, so they also
    // become the rule's value until the user enters something.
    defaultTextString = PtZString::getZString(
        QStringLiteral("$$$/PtBatchRenameConstants/TextPrimaryComboDefault=Type Text"));
    defaultExtensionString = PtZString::getZString(QStringLiteral(
        "$$$/PtBatchRenameConstants/NewExtensionPrimaryComboDefault=Type Extension"));
    return true;
  }();
  (void)done;
}

const QStringList& PtBatchRenameWidget::primaryComboZStrings() {
  initZStrings();
  return gPrimary;
}

const QStringList& PtBatchRenameWidget::secondaryComboZStrings() {
  initZStrings();
  return gSecondary;
}

const QStringList& PtBatchRenameWidget::thirdComboZStrings() {
  initZStrings();
  return gThird;
}

// With an id or type out of range the constructor stops early and leaves the controls without
// entries or layout. The handler table must be filled before showHideFor uses it. The master index
// is set at the end because the text and extension handlers do not call populateCombos, which sets
// it for the other types.
PtBatchRenameWidget::PtBatchRenameWidget(QWidget* parent, const PtBatchRenameWidgetState& state)
    : QWidget(parent), mState(state) {
  initZStrings();
  const bool created = createWidgets();
  if (!initializeMemFunArray() || !created || !stateUsable())
    return;
  setValidWidths();
  addContentsMasterCombo();
  layoutChildWidgets();
  setValidHeight();
  showHideFor(mState.type);
  mMasterCombo->setCurrentIndex(mState.type);
}

// The combos are connected through activated, which Qt emits only for a user's choice. With
// currentIndexChanged, each setCurrentIndex in this class would run the slots, and the master slot
// would wipe the state being shown.
bool PtBatchRenameWidget::createWidgets() {
  mMasterCombo = new QComboBox(this);
  mValueLineEdit = new QLineEdit(this);
  mSecondCombo = new QComboBox(this);
  mThirdCombo = new QComboBox(this);
  mValueLineEdit->installEventFilter(this);
  connect(mMasterCombo, qOverload<int>(&QComboBox::activated), this,
          &PtBatchRenameWidget::slotMasterCBActivated);
  connect(mSecondCombo, qOverload<int>(&QComboBox::activated), this,
          &PtBatchRenameWidget::slotSecondCBActivated);
  connect(mThirdCombo, qOverload<int>(&QComboBox::activated), this,
          &PtBatchRenameWidget::slotThirdCBActivated);
  connect(mValueLineEdit, &QLineEdit::textChanged, this,
          &PtBatchRenameWidget::slotValueLineEditChanged);
  return childrenExist();
}

// The enum values serve as indexes and must match the order of gPrimary, because the row chosen in
// the master combo is used as the type without translation.
bool PtBatchRenameWidget::initializeMemFunArray() {
  mMemFunArray[Text] = &PtBatchRenameWidget::showHideForText;
  mMemFunArray[NewExtension] = &PtBatchRenameWidget::showHideForNewExtension;
  mMemFunArray[CurrentFilename] = &PtBatchRenameWidget::showHideForCurrentFilename;
  mMemFunArray[PreservedFilename] = &PtBatchRenameWidget::showHideForPreservedFilename;
  mMemFunArray[SequenceNumber] = &PtBatchRenameWidget::showHideForSequenceNumber;
  mMemFunArray[SequenceLetter] = &PtBatchRenameWidget::showHideForSequenceLetter;
  mMemFunArray[Date] = &PtBatchRenameWidget::showHideForDateTime;
  mMemFunArray[Metadata] = &PtBatchRenameWidget::showHideForMetadata;
  return true;
}

void PtBatchRenameWidget::addContentsMasterCombo() {
  mMasterCombo->clear();
  mMasterCombo->addItems(gPrimary);
}

void PtBatchRenameWidget::layoutChildWidgets() {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(5);
  for (QWidget* w :
       std::initializer_list<QWidget*>{mMasterCombo, mValueLineEdit, mSecondCombo, mThirdCombo})
    row->addWidget(w);
  row->addStretch(1);
}

void PtBatchRenameWidget::setValidHeight() { setFixedHeight(mMasterCombo->sizeHint().height()); }

// Here -1 means that nothing has been chosen yet; populateCombos replaces it with a default. The
// id and type are left alone.
void PtBatchRenameWidget::initializeBatchRenameWidgetState() {
  mState.value.clear();
  mState.valueEntered = false;
  mState.valueIndex = -1;
  mState.formatIndex = -1;
}

bool PtBatchRenameWidget::childrenExist() const {
  return mMasterCombo && mValueLineEdit && mSecondCombo && mThirdCombo;
}

// Guards the constructor, the slots and setBatchRenameWidgetState. Types 0 to 7 are the rows of
// gPrimary and the slots of mMemFunArray.
bool PtBatchRenameWidget::stateUsable() const {
  return mState.id >= 0 && mState.id <= 9 && mState.type >= 0 && mState.type <= 7;
}

// Gives all four controls the width of the longest entry in any list plus 25, so a row does not
// change size with its type. At most three controls show at once, with two gaps of 5: a longest
// entry of 120 gives controls of 145 and a row of 3 * 145 + 10 = 445.
void PtBatchRenameWidget::setValidWidths() {
  const QFontMetrics metrics(font());
  int widest = 0;
  for (const QStringList* list : {&gPrimary, &gSecondary, &gThird})
    for (const QString& t : *list)
      widest = std::max(widest, metrics.horizontalAdvance(t));
  for (QWidget* w :
       std::initializer_list<QWidget*>{mMasterCombo, mValueLineEdit, mSecondCombo, mThirdCombo})
    w->setFixedWidth(widest + 25);
  setFixedWidth(3 * (widest + 25) + 10);
}

// Refills the combos for a type and brings the stored indexes into its range. Bounds are inclusive
// list positions, and a negative first one means the type has no such combo. A combo row is the
// list position minus the first bound: with bounds 6 to 9, a stored 8 selects row 2.
void PtBatchRenameWidget::populateCombos(int type) {
  mMasterCombo->setCurrentIndex(type);
  const auto [vFirst, vLast] = initQueryObject.getSecondComboBounds(type);
  if (vFirst >= 0) {
    mSecondCombo->clear();
    for (int i = vFirst; i <= vLast; ++i)
      mSecondCombo->addItem(gSecondary[i]);
    // A combo filled after clear() selects row 0 by itself, so an unset index becomes the first
    // bound.
    if (mState.valueIndex == -1) {
      mState.valueIndex = vFirst + mSecondCombo->currentIndex();
    } else if (mState.valueIndex - vFirst >= 0 && mState.valueIndex <= vLast) {
      mSecondCombo->setCurrentIndex(mState.valueIndex - vFirst);
    } else {
      // The stored index belongs to another range. With bounds 6 to 9 a stored 2 falls back to row
      // 0 and is rewritten as 6, so that state and display agree.
      mSecondCombo->setCurrentIndex(0);
      mState.valueIndex = vFirst;
    }
  }
  const auto [fFirst, fLast] = initQueryObject.getThirdComboBounds(type);
  if (fFirst >= 0) {
    mThirdCombo->clear();
    for (int i = fFirst; i <= fLast; ++i)
      mThirdCombo->addItem(gThird[i]);
    // Sequence numbers default to row 3 instead of row 0. With a first bound of 3 that is position
    // 6, "Four Digits"; the fallback below stores FourDigits directly, so that constant must equal
    // the first bound plus 3.
    const bool sequence = type == SequenceNumber;
    if (mState.formatIndex == -1) {
      if (sequence)
        mThirdCombo->setCurrentIndex(3);
      mState.formatIndex = fFirst + mThirdCombo->currentIndex();
    } else if (mState.formatIndex - fFirst >= 0 && mState.formatIndex <= fLast) {
      mThirdCombo->setCurrentIndex(mState.formatIndex - fFirst);
    } else {
      mThirdCombo->setCurrentIndex(sequence ? 3 : 0);
      mState.formatIndex = sequence ? FourDigits : fFirst;
    }
  }
}

// Types outside 0 to 7 are ignored, which keeps the index inside the handler table.
void PtBatchRenameWidget::showHideFor(int type) {
  if (type >= 0 && type <= 7 && mMemFunArray[type])
    (this->*mMemFunArray[type])();
}

void PtBatchRenameWidget::showHideForText() { showHideForTextOrExtension(defaultTextString); }
void PtBatchRenameWidget::showHideForNewExtension() {
  showHideForTextOrExtension(defaultExtensionString);
}
void PtBatchRenameWidget::showHideForCurrentFilename() { showHideForTwoCombos(); }
void PtBatchRenameWidget::showHideForPreservedFilename() { showHideForCurrentFilename(); }
void PtBatchRenameWidget::showHideForDateTime() { showHideForTwoCombos(); }
void PtBatchRenameWidget::showHideForSequenceLetter() { showHideForOneCombo(); }
void PtBatchRenameWidget::showHideForMetadata() { showHideForOneCombo(); }

// Shows the entered value or else the given default. The length limit is set first and the text is
// read back afterwards, so mState.value holds what the line edit really accepted, at most 140
// characters. valueEntered stays false for a default, which lets the first focus clear it.
void PtBatchRenameWidget::showHideForTextOrExtension(const QString& placeholder) {
  if (!childrenExist())
    return;
  mSecondCombo->hide();
  mThirdCombo->hide();
  mValueLineEdit->show();
  mValueLineEdit->setMaxLength(140);
  const bool entered = mState.valueEntered;
  const QString text = entered ? mState.value : placeholder;
  mValueLineEdit->setText(text);
  mState.value = mValueLineEdit->text();
}

void PtBatchRenameWidget::showHideForSequenceNumber() {
  if (!childrenExist())
    return;
  mSecondCombo->hide();
  mThirdCombo->show();
  mValueLineEdit->show();
  mValueLineEdit->setMaxLength(6);
  // An empty or untouched value starts the sequence at 1.
  const QString text =
      !mState.value.isEmpty() && mState.valueEntered ? mState.value : QStringLiteral("1");
  mValueLineEdit->setText(text);
  mState.value = mValueLineEdit->text();
  populateCombos(SequenceNumber);
}

void PtBatchRenameWidget::showHideForTwoCombos() {
  if (!childrenExist())
    return;
  mValueLineEdit->hide();
  mSecondCombo->show();
  mThirdCombo->show();
  populateCombos(mState.type);
}

// Only the second combo is visible, yet populateCombos also fills the hidden third one and sets
// formatIndex if the type has bounds for it.
void PtBatchRenameWidget::showHideForOneCombo() {
  if (!childrenExist())
    return;
  mThirdCombo->hide();
  mValueLineEdit->hide();
  mSecondCombo->show();
  populateCombos(mState.type);
}

// Removes from the highest row down, because removing row 10 first would move the old row 11 into
// its place.
void PtBatchRenameWidget::showHideForDateTimeYesterday() {
  for (int entry : {12, 11, 10})
    mThirdCombo->removeItem(entry);
}

// The order must follow gThird, since slotThirdCBActivated turns a row into a list position by
// adding the first bound. With a first bound of 9, "HHMMSS" at position 19 belongs on row 10.
void PtBatchRenameWidget::showHideForDateTimeOthers() {
  mThirdCombo->addItem(gThird[HHMMSS]);
  mThirdCombo->addItem(gThird[HHMM]);
  mThirdCombo->addItem(gThird[MS]);
}

// Clears the old value and indexes first, as they mean nothing for another type; picking the same
// type again resets the row too. The type must be set before showHideFor, because the handlers and
// the line edit's slot read it. The signal passes the address of the live member, which is valid
// only while this widget exists.
void PtBatchRenameWidget::slotMasterCBActivated(int index) {
  if (!childrenExist() || index < 0 || index > 7)
    return;
  initializeBatchRenameWidgetState();
  mState.type = index;
  showHideFor(index);
  emit signalBatchRenameWidgetStateChanged(&mState);
}

void PtBatchRenameWidget::slotSecondCBActivated(int index) {
  if (!childrenExist() || !stateUsable())
    return;
  const auto [first, last] = initQueryObject.getSecondComboBounds(mState.type);
  // Rejects a row beyond the type's range; with bounds 6 to 9 the rows 0 to 3 are accepted, and
  // row 3 becomes position 9.
  if (first < 0 || index < 0 || index > last - first)
    return;
  // Has to be read before the next line overwrites it, or the tests for a move to or from
  // Yesterday would compare the new choice with itself.
  const int previous = mState.valueIndex;
  mState.valueIndex = first + index;
  if (mState.type == Date) {
    if (previous == Yesterday && mState.valueIndex != Yesterday)
      showHideForDateTimeOthers();
    else if (previous != Yesterday && mState.valueIndex == Yesterday)
      showHideForDateTimeYesterday();
  }
  emit signalBatchRenameWidgetStateChanged(&mState);
}

// Stores the list position, not the row: with a first bound of 9, row 2 becomes 11, "YYYYMMDD".
void PtBatchRenameWidget::slotThirdCBActivated(int index) {
  if (!childrenExist() || !stateUsable())
    return;
  const auto [first, last] = initQueryObject.getThirdComboBounds(mState.type);
  if (first < 0 || index < 0 || index > last - first)
    return;
  mState.formatIndex = first + index;
  emit signalBatchRenameWidgetStateChanged(&mState);
}

// Runs for typed text and for setText from code alike, which is how stepSequence and the focus
// handling get their changes into mState.
void PtBatchRenameWidget::slotValueLineEditChanged(const QString& text) {
  if (!childrenExist() || !stateUsable())
    return;
  static const QRegularExpression nonDigit(QStringLiteral("\\D"));
  // For a sequence number the text is replaced by its digits and nothing is stored yet. That
  // setText calls this slot again with the filtered text, which is then stored and signalled once:
  // "1a2" comes back as "12", and "abc" as an empty text.
  if (mState.type == SequenceNumber && !text.isEmpty() && text.contains(nonDigit)) {
    QString digits = text;
    digits.remove(nonDigit);
    mValueLineEdit->setText(digits);
    return;
  }
  mState.value = text;
  emit signalBatchRenameWidgetStateChanged(&mState);
}

// Returns true only if it changed the number, so the callers let other keys through. An empty
// field counts as 0: Up makes it 1, while Down at 0 does nothing and returns false. The new value
// reaches mState through the text change slot.
bool PtBatchRenameWidget::stepSequence(int key) {
  if (mState.type != SequenceNumber || (key != Qt::Key_Up && key != Qt::Key_Down))
    return false;
  const QString text =
      mValueLineEdit->text().isEmpty() ? QStringLiteral("0") : mValueLineEdit->text();
  bool ok = false;
  const long long n = text.toLongLong(&ok);
  if (!ok)
    return false;
  if (key == Qt::Key_Up)
    mValueLineEdit->setText(QString::number(n + 1));
  else if (n > 0)
    mValueLineEdit->setText(QString::number(n - 1));
  else
    return false;
  return true;
}

bool PtBatchRenameWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mValueLineEdit) {
    // The first focus removes the default text of a text or extension rule, while a sequence
    // number keeps its 1 for editing. From then on the value counts as entered even if nothing is
    // typed, so an emptied field does not get its default back.
    if (event->type() == QEvent::FocusIn && !mState.valueEntered) {
      if (mState.type == Text || mState.type == NewExtension)
        mValueLineEdit->clear();
      mState.valueEntered = true;
    } else if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Returning true keeps the handled arrow key from the line edit.
      if (stepSequence(key->key())) {
        key->accept();
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Gets key presses that the focused child did not consume. The focus test keeps arrow keys meant
// for a combo from changing the number.
void PtBatchRenameWidget::keyPressEvent(QKeyEvent* event) {
  if (mValueLineEdit && mValueLineEdit->hasFocus() && stepSequence(event->key())) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The new state is copied in first because stateUsable checks mState; if its id or type is out of
// range, the old state returns and the controls stay untouched. Setting the master index from code
// does not emit activated, so the incoming state is not reset.
void PtBatchRenameWidget::setBatchRenameWidgetState(const PtBatchRenameWidgetState& state) {
  const PtBatchRenameWidgetState kept = mState;
  mState = state;
  if (!stateUsable()) {
    mState = kept;
    return;
  }
  mMasterCombo->setCurrentIndex(mState.type);
  showHideFor(mState.type);
}
