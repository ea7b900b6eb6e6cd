// NJSelectionDlg.cpp - building the downloader chooser, highlighting an entry and its layout measures.
#include "fetchora/engine/chooser/NJSelectionDlg.h"

#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/tovikqt/widgets/PtOkCancelPair.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The built-in application entry, which can never become the default.
const char16_t nameVQH3[] = u"Tovik Tessaline Halvex 3.0";

// The key holds a path, then "=", then the English wording, so the whole literal is passed to the
// lookup and must not be shortened to its text.
QString Z(const char* key) { return PtZString::getZString(QString::fromUtf8(key)); }

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// " (default)", localised.
QString DefaultSuffix() {
  // slotCheckBoxClicked appends this suffix and slotAppSelected searches for it, so both must take
  // it from here; the leading space belongs to it, which leaves no trailing blank once a name is
  // cut.
  return QStringLiteral(" (") + Z("$$$/NJSelectionDlg/DefaultText=default") + QStringLiteral(")");
}

// Without a depot the result is a null pixmap of size 0 x 0, so callers can size their icon labels
// from it without a check.
QPixmap Pixmap(int number) {
  PtPixmaps* depot = TovikQt::pixDepot();
  return depot ? depot->getPixmap(number) : QPixmap();
}

// The entry's extensions of one media type, joined with ", ".
QString Extensions(const appInfo_tag& entry, const char16_t* mediaType) {
  QStringList list;
  // The media type is compared by exact content, so "IMAGE" does not count as "image". Formats jpg
  // and png of type image give "jpg, png"; no match gives an empty string.
  for (const ffInfo_tag& format : entry.formats)
    if (format.mediaType == mediaType)
      list << Q(format.extension);
  return list.join(QStringLiteral(", "));
}

// The parent owns the returned label, so callers only place it in a layout.
QLabel* WrappingLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

} // namespace

// Builds the widgets from top to bottom, connects them, shows the dialog and only then fixes the
// container's height from the measures. The type and the flag are merely stored, while the
// identifier decides whether there is a header.
NJSelectionDlg::NJSelectionDlg(QWidget* parent, const QString& type, const QString& id, const QString& displayName,
                               bool flag)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      deviceType(type), deviceId(id), deviceDisplayName(displayName), flag_(flag) {
  // 1.
  setObjectName(QStringLiteral("fetchora selection dialog"));
  setModal(true);
  setWindowTitle(Z("$$$/NJSelectionDlg/Caption=Tovik Fetchora"));
  setWindowIcon(QIcon(Pixmap(174)));

  // 2.
  auto* dialogLayout = new QVBoxLayout(this);
  dialogLayout->setContentsMargins(0, 0, 0, 0);
  container_ = new QWidget(this);
  dialogLayout->addWidget(container_);
  auto* main = new QVBoxLayout(container_);
  main->setContentsMargins(15, 15, 15, 15);
  main->setSpacing(10);

  // 3.
  if (!deviceId.isEmpty()) {
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(container_);
    const QPixmap picture = Pixmap(411);
    icon->setPixmap(picture);
    icon->setFixedSize(picture.size());
    icon->setAlignment(Qt::AlignCenter);
    icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* texts = new QVBoxLayout;
    QLabel* top = WrappingLabel(
        Z("$$$/NJSelectionDlg/TopMessageText=Tovik Fetchora has detected media files (image, video, audio) on"),
        container_);
    // A device without a display name is shown by its identifier, for example "/media/card".
    auto* device = new QLabel(deviceDisplayName.isEmpty() ? deviceId : deviceDisplayName, container_);
    // Plain text keeps Qt from reading markup in a device name.
    device->setTextFormat(Qt::PlainText);
    device->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    texts->addWidget(top);
    texts->addWidget(device);
    header->addWidget(icon);
    header->addLayout(texts);
    main->addLayout(header);
    // The header is as tall as the icon or the two texts stacked, whichever is larger: an icon of
    // 48 beside texts of 17 and 17 gives 48.
    headerHeight_ = std::max(icon->height(), top->sizeHint().height() + device->sizeHint().height());
  }

  // 4 to 7.
  main->addWidget(WrappingLabel(Z("$$$/NJSelectionDlg/MidMessageText=You have more than one downloader on your "
                                  "system. Please select a program to use its downloader for import."),
                                container_));
  listBox_ = new QListWidget(container_);
  listBox_->setFixedSize(350, 100);
  // Depending on the style, one double-click can emit both itemActivated and itemDoubleClicked, so
  // the slot has to tolerate being run twice.
  connect(listBox_, &QListWidget::itemActivated, this, &NJSelectionDlg::slotDoubleClicked);
  connect(listBox_, &QListWidget::itemDoubleClicked, this, &NJSelectionDlg::slotDoubleClicked);
  // slotAppSelected checks only listBox_ before it uses the check box and the detail labels, so no
  // row may become current until all of those are created below.
  connect(listBox_, &QListWidget::currentRowChanged, this, &NJSelectionDlg::slotAppSelected);
  main->addWidget(listBox_);

  checkBox_ = new QCheckBox(Z("$$$/NJSelectionDlg/SetAsDefault=&Set as default and do not show this dialog again."),
                            container_);
  // clicked is emitted for user clicks and click() but not for setChecked(), so the ticking done
  // in slotAppSelected does not run slotCheckBoxClicked and empty the list.
  connect(checkBox_, &QCheckBox::clicked, this, &NJSelectionDlg::slotCheckBoxClicked);
  main->addWidget(checkBox_);

  auto* details = new QGroupBox(container_);
  auto* strips = new QHBoxLayout(details);
  auto* left = new QVBoxLayout;
  entryIcon_ = new QLabel(details);
  left->addWidget(entryIcon_);
  auto* right = new QVBoxLayout;
  right->setSpacing(0);
  description_ = new QLabel(details);
  name_ = new QLabel(details);
  pictures_ = new QLabel(details);
  audio_ = new QLabel(details);
  movies_ = new QLabel(details);
  right->addWidget(description_);
  right->addWidget(name_);
  right->addWidget(WrappingLabel(Z("$$$/NJSelectionDlg/FileFormatsSupported=File Formats supported:"), details));
  right->addWidget(pictures_);
  right->addWidget(audio_);
  right->addWidget(movies_);
  strips->addLayout(left);
  // The stretch of 1 gives spare width to the texts, not to the icon column.
  strips->addLayout(right, 1);
  main->addWidget(details);

  // 8.
  auto* buttons = new PtOkCancelPair(container_, main, true, true, false, "ok cancel");
  connect(buttons->mOkButton, &QPushButton::clicked, this, &NJSelectionDlg::slotOK);
  connect(buttons->mCancelButton, &QPushButton::clicked, this, &QDialog::reject);

  // 9.
  listBox_->clear();
  // Showing comes before measuring because getStringLabelLength reads the container's width, which
  // the layout sets.
  setVisible(true);
  // With no header and an empty list this is 0 + 100 + 200 = 300.
  container_->setFixedHeight(headerHeight_ + getLargestHeightForAppInfo() + 200);
  adjustSize();
}

NJSelectionDlg::~NJSelectionDlg() = default;

// Uses one index twice: for the row's text in the list and for the details in entries_. The two
// may differ in length, so each lookup has its own fallback, an empty name or an empty entry.
void NJSelectionDlg::slotAppSelected(int index) {
  if (!listBox_)
    return;
  // 1.
  checkBox_->setChecked(false);
  QListWidgetItem* item = listBox_->item(index);
  QString name = item ? item->text() : QString();
  // The stored default name includes the suffix, so this comparison has to run before the suffix
  // is cut from name.
  if (name == Q(defaultEntryName_))
    checkBox_->setChecked(true);
  // 2.
  if (name != QString::fromUtf16(nameVQH3)) {
    checkBox_->setEnabled(true);
    // "Other Importer (default)" has the suffix at position 14 and becomes "Other Importer"; a
    // name without it gives -1 and stays whole.
    const int cut = name.indexOf(DefaultSuffix());
    if (cut >= 0)
      name.truncate(cut);
  } else {
    // Disabling alone would keep an earlier tick visible, so the box is cleared as well.
    checkBox_->setChecked(false);
    checkBox_->setEnabled(false);
  }
  // 3.
  const QPixmap icon = Pixmap(174);
  entryIcon_->setPixmap(icon);
  // The extra 5 pixels separate the icon from the texts.
  entryIcon_->setFixedWidth(icon.width() + 5);
  entryIcon_->setFixedHeight(icon.height());
  entryIcon_->setAlignment(Qt::AlignVCenter);
  // 4. No entries exist: the details come from an empty one.
  const appInfo_tag entry = index >= 0 && index < int(entries_.size()) ? entries_[size_t(index)] : appInfo_tag();
  // 5.
  for (QLabel* label : {description_, name_, pictures_, audio_, movies_})
    label->setText(QStringLiteral(" "));
  description_->setText(Q(entry.appDescription));
  description_->setWordWrap(true);
  name_->setText(QStringLiteral("<B>%1</B>").arg(name));
  const struct {
    QLabel* label;
    const char* title;
    const char16_t* type;
  } lines[] = {{pictures_, "$$$/NJSelectionDlg/PicturesText=Pictures", u"image"},
               {audio_, "$$$/NJSelectionDlg/AudioText=Audio", u"audio"},
               {movies_, "$$$/NJSelectionDlg/MovieText=Movies", u"video"}};
  for (const auto& line : lines) {
    // arg() applies to the last literal only, so a percent sign in the localised title is left
    // alone. A jpg image format gives "<B>Pictures:</B> jpg"; no formats leave nothing after the
    // blank.
    line.label->setText(QStringLiteral("<B>") + Z(line.title) + QStringLiteral(":</B> %1").arg(Extensions(entry, line.type)));
    line.label->setWordWrap(true);
  }
  // 6.
  container_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  layout()->activate();
  // Highlighting a row therefore also makes a hidden dialog visible.
  show();
}

void NJSelectionDlg::slotCheckBoxClicked() {
  // Qt does not support exceptions thrown through its signal delivery, so none may leave the slot.
  try {
    if (checkBox_->isChecked()) {
      // The row has to be read before the list is cleared below, which resets it to -1.
      const int current = listBox_->currentRow();
      if (current >= 0 && current < int(entries_.size())) {
        defaultEntryPlainName_ = entries_[size_t(current)].appTitle;
        // Stored with the suffix to match the row text that slotAppSelected compares: "Importer"
        // becomes "Importer (default)". A row without an entry leaves both names unchanged.
        defaultEntryName_ = defaultEntryPlainName_ + DefaultSuffix().toStdU16String();
      }
    } else {
      defaultEntryName_.clear();
      defaultEntryPlainName_.clear();
    }
    // A cleared list highlights nothing (no slotAppSelected(-1)).
    const QSignalBlocker quiet(listBox_);
    // Only the rows are removed; entries_ keeps its contents.
    listBox_->clear();
  } catch (...) {
  }
}

void NJSelectionDlg::slotOK() {
  try {
    // Only a chooser without a list accepts; this one always has one.
    if (!listBox_)
      accept();
  } catch (...) {
  }
}

void NJSelectionDlg::slotDoubleClicked(QListWidgetItem*) { slotOK(); }

int NJSelectionDlg::getStringLabelLength(QString title, QString value) {
  // The test is for null, not empty: an empty but non-null title still adds the markup. That
  // markup makes Qt treat the text as rich text, where the newline counts as a blank and not as a
  // line break.
  const QString text = title.isNull() ? value : title + QStringLiteral("<B>\n") + value;
  auto* label = new QLabel(text, this);
  // A container 380 wide gives 260, the same as the fallback.
  label->setFixedWidth(container_ ? container_->width() - 120 : 260);
  label->adjustSize();
  const int height = label->height();
  delete label;
  return height;
}

// An entry without formats or texts still counts six labels, since an empty label also has a
// height.
int NJSelectionDlg::getHeightForAppInfo(appInfo_tag entry) {
  return getStringLabelLength(Z("$$$/NJSelectionDlg/MeasuringInfoLength/Pictures=Pictures:"),
                              Extensions(entry, u"image")) +
         getStringLabelLength(Z("$$$/NJSelectionDlg/MeasuringInfoLength/Audio=Audio:"), Extensions(entry, u"audio")) +
         getStringLabelLength(Z("$$$/NJSelectionDlg/MeasuringInfoLength/Video=Movies:"),
                              Extensions(entry, u"video")) +
         getStringLabelLength(QString(), Q(entry.appTitle)) + getStringLabelLength(QString(), Q(entry.appDescription)) +
         getStringLabelLength(QString(), Z("$$$/NJSelectionDlg/FileFormatsSupported=File Formats supported:"));
}

int NJSelectionDlg::getLargestHeightForAppInfo() {
  // This is the floor: entry heights of 60 and 90 give 100, while 90 and 130 give 130. Without a
  // list, or with an empty one, the loop does not run and 100 is returned.
  int largest = 100;
  for (int i = 0; listBox_ && i < listBox_->count(); ++i)
    largest = std::max(largest, getHeightForAppInfo(i < int(entries_.size()) ? entries_[size_t(i)] : appInfo_tag()));
  return largest;
}
