// PtAlbumListViewDialog.h - the album picker: the dialog in which the user chooses or creates
// the album a plug-in files downloaded media into.
#ifndef FETCHORA_DIALOG_ALBUMS_PTALBUMLISTVIEWDIALOG_H
#define FETCHORA_DIALOG_ALBUMS_PTALBUMLISTVIEWDIALOG_H

#include "fetchora/engine/QuixInterfaces.h"

#include <QDialog>
#include <QString>
#include <functional>

class PtAlbumListView;
class PtTagToolBar;
class QLabel;
class QLineEdit;
class QPushButton;

// A modal, fixed-size dialog of the tool bar, the album tree, the reading
// field (shown only in Japanese) and OK and Cancel. It is given the record
// of the album chosen last time and the catalogue root, whose one reference
// it takes over. OK is available only while an album is selected. Cancel
// keeps a just-named new album in the creation list for the rest of the run.
class PtAlbumListViewDialog : public QDialog {
  Q_OBJECT

public:
  PtAlbumListViewDialog(const CPropTagInfo& remembered, ICollection* root, QWidget* parent);
  ~PtAlbumListViewDialog() override;

  CPropTagInfo selectedAlbumInfo() const;
  CPropTagInfo lastSessionSelection() const;
  // The last reading typed in this run; never stored on disk.
  static QString getTagSortStr();

  PtAlbumListView* albumListView() const { return mListView; }
  PtTagToolBar* toolBar() const { return mToolBar; }
  QPushButton* okButton() const { return mOkButton; }
  QPushButton* cancelButton() const { return mCancelButton; }
  QLineEdit* readingField() const { return mTagSortEdit; }
  QWidget* readingRow() const { return mTagSortRow; }

  static QString msTagSortStr;

public slots:
  void SlotAlbumGroupSelected();
  void SlotAlbumSelected();
  void SlotNeitherSelected();
  void SlotCurrentSelectionChanged(const CPropTagInfo& record);

private slots:
  void slotTagSortChanged(const QString& text);
  void slotTagModified(const CPropTagInfo& record);

protected slots:
  void accept() override;
  void reject() override;

private:
  void constructDialog(const CPropTagInfo& remembered, ICollection* root);

  QPushButton* mOkButton = nullptr;
  QPushButton* mCancelButton = nullptr;
  PtAlbumListView* mListView = nullptr;
  PtTagToolBar* mToolBar = nullptr;
  CPropTagInfo mCurrent;
  QLabel* mTagSortLabel = nullptr;
  QLineEdit* mTagSortEdit = nullptr;
  QWidget* mTagSortRow = nullptr;
  CPropTagInfo mRemembered;
};

// The download worker's album support, for plug-ins that keep a catalogue.
namespace PtAlbumTagSupport {

// Opens the picker over parent with the plug-in's record and root (whose
// reference the picker takes over) and writes the choice back into record:
// the chosen album (in Japanese its name followed by '%' and the reading),
// or on Cancel the record as it was given. 0, or kQuixErrFail when the
// picker cannot be made, kQuixErrInvalidArg without a record. Called on
// another thread, it runs on the main thread while the caller waits; when
// abandoned answers true before the picker has started (the dialog that
// would hold it is going away and its thread waits for the caller), the
// picker never runs, the caller goes on with kQuixErrFail and root is
// released.
int32_t getNewOrExistingTag(QWidget* parent, ICollection* root, CPropTagInfo* record,
                            const std::function<bool()>& abandoned = {});

// Copies the first count albums of the creation list into out; 0, or
// kQuixErrInvalidArg without an array or with a count below 1.
int32_t getUserCreations(CPropTagInfo* out, int count);

} // namespace PtAlbumTagSupport

#endif
