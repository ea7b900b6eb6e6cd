// NJSelectionDlg.h - the chooser of another installed application's downloader for the current device.
//
// The download dialog opens it from its switch-downloader action with the
// device's type, identifier and display name, runs it with exec() and
// closes itself when the chooser is accepted. The chooser shows a header
// naming the device (only with an identifier), a list of downloader
// entries, a set-as-default check box and a panel describing the
// highlighted entry.
//
// No downloader but this program exists on this platform: the list starts
// empty and nothing fills it, the details come from an empty entry, and OK
// never accepts (it does so only without a list, which always exists); only
// Cancel ends the dialog, rejected.
#ifndef FETCHORA_ENGINE_CHOOSER_NJSELECTIONDLG_H
#define FETCHORA_ENGINE_CHOOSER_NJSELECTIONDLG_H

#include <QDialog>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;

// One file format of an application entry.
struct ffInfo_tag {
  std::u16string extension; // without the dot
  std::u16string mediaType; // "image", "audio" or "video", compared exactly
};

// One application entry: its title (the first text) and description (the
// third); the other texts and the two numbers are carried, never read.
struct appInfo_tag {
  std::u16string appTitle;
  std::u16string text2;
  std::u16string appDescription;
  std::u16string text4;
  std::u16string text5;
  std::u16string text6;
  int32_t number1 = 0;
  int32_t number2 = 0;
  std::vector<ffInfo_tag> formats;
};

class CQXFBootInformationHandler {
public:
  std::u16string appName;
  std::vector<appInfo_tag> apps;
};

class CQXFBootCommandHandler : public CQXFBootInformationHandler {};

class NJSelectionDlg : public QDialog {
  Q_OBJECT

public:
  // Builds and shows the dialog; the download dialog passes flag true.
  NJSelectionDlg(QWidget* parent, const QString& deviceType, const QString& deviceId,
                 const QString& deviceDisplayName, bool flag);
  ~NJSelectionDlg() override;

  //===-- Layout measures ---------------------------------------------------===//

  // Height of a label as wide as the container less 120 (260 without one)
  // holding value, after title and "<B>\n" when title is not null.
  int getStringLabelLength(QString title, QString value);
  // The six measures of an entry: its picture, audio and movie extensions,
  // its title, its description and the formats heading.
  int getHeightForAppInfo(appInfo_tag entry);
  // The largest entry height, at least 100.
  int getLargestHeightForAppInfo();

  //===-- For the download dialog and tests ---------------------------------===//

  QWidget* container() const { return container_; }
  QListWidget* listBox() const { return listBox_; }
  QCheckBox* checkBox() const { return checkBox_; }
  // 0 without a header.
  int headerHeight() const { return headerHeight_; }
  const std::u16string& defaultEntryName() const { return defaultEntryName_; }
  const std::vector<appInfo_tag>& entries() const { return entries_; }

public slots:
  void slotOK();
  void slotAppSelected(int index);
  void slotCheckBoxClicked();
  void slotDoubleClicked(QListWidgetItem* item);

private:
  QString deviceType;
  QString deviceId;
  QString deviceDisplayName;
  QWidget* container_ = nullptr;
  QLabel* entryIcon_ = nullptr;
  QListWidget* listBox_ = nullptr;
  QLabel* description_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* pictures_ = nullptr;
  QLabel* audio_ = nullptr;
  QLabel* movies_ = nullptr;
  QCheckBox* checkBox_ = nullptr;
  bool flag_;
  std::u16string carried_;
  std::u16string defaultEntryName_;
  std::u16string defaultEntryPlainName_;
  std::vector<appInfo_tag> entries_;
  CQXFBootCommandHandler bootHandler_;
  int headerHeight_ = 0;
};

#endif
