// PtDialogWidgets.cpp - separator lines, the touched line edit, the window record, the grid menu
// and the date order.
#include "fetchora/dialog/PtDialogWidgets.h"

#include "fetchora/ptplatform/gui/PtZString.h"

#include <QDate>
#include <QFocusEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>

CAppWindowHandle appWndHnd;

HorizontalBar::HorizontalBar(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::HLine | QFrame::Sunken);
  setLineWidth(1);
}

VerticalBar::VerticalBar(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::VLine | QFrame::Sunken);
  QPalette p = palette();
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
  if (text().trimmed().isEmpty() && isEnabled())
    mTouched = false;
  deselect();
  QLineEdit::focusOutEvent(event);
}

//===-- CAppWindowHandle ---------------------------------------------------------------===//

void CAppWindowHandle::setForDialog(const QString& caption, const QString& clientId) {
  mFlags |= kFlagSet0 | kFlagSet1;
  mWord1 = 0;
  mWord2 = 0;
  mCaption = caption;
  mClientId = clientId;
}

//===-- PtMenuHandlerQuickViewer ----------------------------------------------------------===//

PtMenuHandlerQuickViewer::PtMenuHandlerQuickViewer(IPtController* controller, unsigned int value)
    : PtMediaMenuHandler(controller, value, "FetchoraGridHandler") {}

void PtMenuHandlerQuickViewer::buildEntries(QMenu* menu, int firstId) {
  int id = firstId;
  const auto add = [&](const char* key, const QKeySequence& keys,
                       void (PtMenuHandlerQuickViewer::*signal)()) {
    QAction* action = menu->addAction(PtZString::getZString(QString::fromLatin1(key)));
    action->setData(id++);
    if (!keys.isEmpty())
      action->setShortcut(keys);
    connect(action, &QAction::triggered, this, signal);
  };
  add("$$$/PtMenuHandlerQuickViewer/CheckAll=Check All", QKeySequence(),
      &PtMenuHandlerQuickViewer::signalSelectAll);
  add("$$$/PtMenuHandlerQuickViewer/UncheckAll=Uncheck All", QKeySequence(),
      &PtMenuHandlerQuickViewer::signalClearAll);
  add("$$$/PtMenuHandlerQuickViewer/CheckSelected=Check Selected",
      QKeySequence(QStringLiteral("Ctrl+I")), &PtMenuHandlerQuickViewer::signalSelectForImport);
  add("$$$/PtMenuHandlerQuickViewer/UncheckSelected=Uncheck Selected",
      QKeySequence(QStringLiteral("Ctrl+Shift+I")),
      &PtMenuHandlerQuickViewer::signalUnselectForImport);
  if (mRotationUnavailable)
    return;
  add("$$$/PtMenuHandlerQuickViewer/RotateCCW=Rotate Left", QKeySequence(),
      &PtMenuHandlerQuickViewer::signalRotateLeft);
  add("$$$/PtMenuHandlerQuickViewer/RotateCW=Rotate Right", QKeySequence(),
      &PtMenuHandlerQuickViewer::signalRotateRight);
}

//===-- DateValues -------------------------------------------------------------------===//

namespace {

// The key as a calendar date; invalid when a part is -1 or the day does not
// exist in its month. Compared as dates, not as local times at midnight,
// which a daylight-saving change at midnight would leave without a value.
QDate KeyDate(const DateValues& key) { return QDate(key.mYear, key.mMonth, key.mDay); }

} // namespace

bool DateValues::operator<(const DateValues& other) const {
  const QDate a = KeyDate(*this), b = KeyDate(other);
  if (!a.isValid())
    return b.isValid();
  return b.isValid() && a < b;
}
