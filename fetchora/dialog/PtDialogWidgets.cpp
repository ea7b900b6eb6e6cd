// PtDialogWidgets.cpp - separator lines, the touched line edit, the window record, the grid menu
// and the date order.
#include "fetchora/dialog/PtDialogWidgets.h"

#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/tovikqt/widgets/PtKeyAccel.h"

#include <QDate>
#include <QFocusEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>

// Gives the download dialog its separator lines, a line edit that tracks whether the user has been
// in it, the window record, the grid's context menu and the order of date keys. The menu keeps the
// selection it was built for, so that a slot reached through one of its signals can ask for those
// media. The two globals hold state shared by the whole process.
CAppWindowHandle appWndHnd;
QString gDefaultGroupNameStr;

HorizontalBar::HorizontalBar(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::HLine | QFrame::Sunken);
  setLineWidth(1);
}

VerticalBar::VerticalBar(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::VLine | QFrame::Sunken);
  QPalette p = palette();
  // Changes the background role in a copy of the palette, so the other colours stay as they were.
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  setLineWidth(1);
}

//===-- PtCustomLineEdit ---------------------------------------------------------------===//

PtCustomLineEdit::PtCustomLineEdit(QWidget* parent, QString text, const char* name)
    : QLineEdit(parent), mInitialText(std::move(text)) {
  setObjectName(QString::fromLatin1(name));
}

void PtCustomLineEdit::mousePressEvent(QMouseEvent* event) {
  mTouched = true;
  QLineEdit::mousePressEvent(event);
}

void PtCustomLineEdit::focusInEvent(QFocusEvent* event) {
  mTouched = true;
  QLineEdit::focusInEvent(event);
}

void PtCustomLineEdit::focusOutEvent(QFocusEvent* event) {
  // A disabled edit keeps its flag even when empty; blanks count as empty, so a field left holding
  // two spaces is untouched again.
  if (text().trimmed().isEmpty() && isEnabled())
    mTouched = false;
  deselect();
  QLineEdit::focusOutEvent(event);
}

//===-- CAppWindowHandle ---------------------------------------------------------------===//

void CAppWindowHandle::setForDialog(const QString& caption, const QString& clientId) {
  // Or-ing keeps flag bits that are already set, while both words are overwritten.
  mFlags |= kFlagSet0 | kFlagSet1;
  mWord1 = 0;
  mWord2 = 0;
  mCaption = caption;
  mClientId = clientId;
}

//===-- PtMenuHandlerQuickViewer ----------------------------------------------------------===//

PtMenuHandlerQuickViewer::PtMenuHandlerQuickViewer(IPtController* controller, unsigned int value)
    : PtMediaMenuHandler(controller, value, "FetchoraGridHandler") {}

void PtMenuHandlerQuickViewer::buildEntries(const PtModelMediaIdList& ids, QMenu* menu, int& nextId,
                                            int& startIndex, const PtModelMediaIdList& checkedIds,
                                            unsigned int total) {
  mSelectedIds = ids;
  bool someSelectedChecked = false, someSelectedUnchecked = false, rotatable = false;
  for (unsigned int i = 0; i < ids.size(); ++i) {
    bool checked = false;
    for (unsigned int j = 0; j < checkedIds.size() && !checked; ++j)
      checked = checkedIds[j] == ids[i];
    (checked ? someSelectedChecked : someSelectedUnchecked) = true;
    // One selected medium that passes the test is enough; without a test this stays false and both
    // rotation entries are greyed.
    rotatable = rotatable || (mRotatable && mRotatable(ids[i]));
  }
  // Compares counts alone: with 10 media and 10 checked there is nothing left to check.
  const bool checkAll = total != checkedIds.size();

  const auto add = [&](const char* key, const QKeySequence& keys, bool enabled,
                       void (PtMenuHandlerQuickViewer::*signal)()) {
    QAction* action = menu->addAction(PtZString::getZString(QString::fromLatin1(key)));
    // Consecutive numbers go back to the caller through nextId, and startIndex grows by one per
    // action; separators take neither.
    action->setData(nextId++);
    if (!keys.isEmpty())
      action->setShortcut(keys);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, signal);
    ++startIndex;
  };
  add("$$$/PtMenuHandlerQuickViewer/CheckAll=Check All", KeyAccelSelectAll(), checkAll,
      &PtMenuHandlerQuickViewer::signalSelectAll);
  add("$$$/PtMenuHandlerQuickViewer/UncheckAll=Uncheck All", KeyAccelSelectNone(),
      !checkedIds.empty(), &PtMenuHandlerQuickViewer::signalClearAll);
  menu->addSeparator();
  // With 10 media, 5 checked and 2 selected, 5 < 2 fails, so the entry is enabled only if one of
  // the 2 is unchecked. Fewer checked than selected media settles it without the scan's answer.
  add("$$$/PtMenuHandlerQuickViewer/CheckSelected=Check Selected",
      QKeySequence(QStringLiteral("Ctrl+I")),
      checkAll && (checkedIds.size() < ids.size() || someSelectedUnchecked),
      &PtMenuHandlerQuickViewer::signalSelectForImport);
  add("$$$/PtMenuHandlerQuickViewer/UncheckSelected=Uncheck Selected",
      QKeySequence(QStringLiteral("Ctrl+Shift+I")), !checkedIds.empty() && someSelectedChecked,
      &PtMenuHandlerQuickViewer::signalUnselectForImport);
  // Leaves before the second separator, so the menu does not end in a stray line.
  if (mRotationUnavailable)
    return;
  menu->addSeparator();
  const bool rotate = !ids.empty() && rotatable;
  add("$$$/PtMenuHandlerQuickViewer/RotateCCW=Rotate Left", KeyAccelRotateCCW(), rotate,
      &PtMenuHandlerQuickViewer::signalRotateLeft);
  add("$$$/PtMenuHandlerQuickViewer/RotateCW=Rotate Right", KeyAccelRotateCW(), rotate,
      &PtMenuHandlerQuickViewer::signalRotateRight);
}

//===-- DateValues -------------------------------------------------------------------===//

namespace {

// The key as a calendar date; invalid when a part is -1 or the day does not
// exist in its month. Compared as dates, not as local times at midnight,
// which a daylight-saving change at midnight would leave without a value.
QDate KeyDate(const DateValues& key) { return QDate(key.mYear, key.mMonth, key.mDay); }

} // namespace

// Keeps a strict order that sorted containers can use: 30 February is invalid and comes before 1
// March, while of two invalid keys neither is less than the other.
bool DateValues::operator<(const DateValues& other) const {
  const QDate a = KeyDate(*this), b = KeyDate(other);
  if (!a.isValid())
    return b.isValid();
  return b.isValid() && a < b;
}
