// PtDialogWidgets.h - small widgets, records and orderings the download dialog is built from.
#ifndef FETCHORA_DIALOG_PTDIALOGWIDGETS_H
#define FETCHORA_DIALOG_PTDIALOGWIDGETS_H

#include "fetchora/engine/QuixInterfaces.h"
#include "fetchora/ptplatform/public/includes/PtUcs.h"
#include "fetchora/tovikqt/widgets/PtPopupTip.h"
#include "fetchora/widgets/PtMediaMenuHandler.h"

#include <QFrame>
#include <QLineEdit>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class IPtController;

// A sunken horizontal separator line.
class HorizontalBar : public QFrame {
public:
  explicit HorizontalBar(QWidget* parent);
};

// A sunken vertical separator line on white.
class VerticalBar : public QFrame {
public:
  explicit VerticalBar(QWidget* parent);
};

// A line edit that remembers whether the user has been in it: the first
// mouse press or focus-in sets the touched flag; leaving it empty (or only
// blanks) while enabled clears the flag again. Keeps the text it was made
// with (a hint the dialog passes) without showing it.
class PtCustomLineEdit : public QLineEdit {
public:
  PtCustomLineEdit(QWidget* parent, QString text, const char* name);

  bool isTouched() const { return mTouched; }
  void setTouched(bool on) { mTouched = on; }
  const QString& initialText() const { return mInitialText; }

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  bool mTouched = false;
  QString mInitialText;
};

// The rows of a pop-up tip (PtPopupTipItem: a picture of the atlas or -1,
// and a text).
typedef QList<PtPopupTipItem> PtPopupTipItems;

// The default name of custom groups ("Custom Name", localised), set by the
// download dialog when it is built. Main thread only.
extern QString gDefaultGroupNameStr;

// The process-wide record of the application window, visible to code loaded
// into the process; the program only writes it.
struct CAppWindowHandle {
  enum : uint32_t { kFlagSet0 = 1, kFlagSet1 = 2 };

  // What the download dialog writes when it is built: flag bits 0 and 1,
  // both words cleared, its caption and the client's identifier text.
  void setForDialog(const QString& caption, const QString& clientId);

  uint32_t mFlags = 0;
  uint32_t mWord1 = 0;
  uint32_t mWord2 = 0;
  QString mCaption;
  QString mClientId;
};
extern CAppWindowHandle appWndHnd;

// The download dialog's context menu on its grid: check and uncheck all or
// the selected items, rotate left and right. The rotation entries are not
// offered while the rotation-unavailable flag is set (the sink offers no
// rotation).
class PtMenuHandlerQuickViewer : public PtMediaMenuHandler {
  Q_OBJECT

public:
  PtMenuHandlerQuickViewer(IPtController* controller, unsigned int value);

  void setRotationUnavailable(bool on) { mRotationUnavailable = on; }
  bool rotationUnavailable() const { return mRotationUnavailable; }

  // Which media the rotation entries may turn (none without a test).
  void setRotatableTest(std::function<bool(unsigned long)> test) { mRotatable = std::move(test); }

  // Keeps the selected media (ids), then adds the entries from nextId on,
  // each emitting its signal, enabled by what the selected media, the
  // checked media and their total allow.
  void buildEntries(const PtModelMediaIdList& ids, QMenu* menu, int& nextId, int& startIndex,
                    const PtModelMediaIdList& checkedIds, unsigned int total) override;

  // The media the last menu was built for.
  const PtModelMediaIdList& selectedIds() const { return mSelectedIds; }

signals:
  void signalSelectAll();
  void signalClearAll();
  void signalSelectForImport();
  void signalUnselectForImport();
  void signalRotateLeft();
  void signalRotateRight();

private:
  bool mRotationUnavailable = false;
  std::function<bool(unsigned long)> mRotatable;
  PtModelMediaIdList mSelectedIds;
};

// The key of the dialog's shot-date counts; -1 in a part the date grouping
// leaves out.
struct DateValues {
  // Compares the keys as calendar dates at midnight; keys that form no valid
  // date are equal to one another and before every valid one.
  bool operator<(const DateValues& other) const;

  int32_t mYear = -1;
  int32_t mMonth = -1;
  int32_t mDay = -1;
};

// The device list's order: display names compared unit by unit, letter case
// included (upper case before lower case).
template <class T> struct QuixSourceSortPredicate;
template <> struct QuixSourceSortPredicate<CPropSource> {
  bool operator()(const CPropSource& a, const CPropSource& b) const {
    // Compared within the fixed arrays, even when a plug-in left one
    // without its terminator.
    uint16_t x[kQuixNameUnits], y[kQuixNameUnits];
    QuixCopyText(x, kQuixNameUnits, a.displayName);
    QuixCopyText(y, kQuixNameUnits, b.displayName);
    return ptucsicmp(reinterpret_cast<const unsigned short*>(x),
                     reinterpret_cast<const unsigned short*>(y)) < 0;
  }
};

#endif
