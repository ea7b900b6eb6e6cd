// PtVScrollQXFGridView.cpp - the download grid's banners: painting, clicks on the triangle, the
// name field and the rest, the name editor, roll-overs, tool tips, the banner's selection colour,
// keyboard moves and the group look-ups of the naming code and the download worker.
#include "fetchora/widgets/PtVScrollQXFGridView.h"

#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/ptplatform/gui/PtDate.h"
#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/shell/IPtController.h"
#include "fetchora/shell/IPtModelMediaInfo.h"
#include "fetchora/shellbase/IPtApplication.h"
#include "fetchora/tovikqt/widgets/PtGlobalPalette.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"
#include "fetchora/widgets/PtQXFVGridSelectionHelper.h"

#include <QComboBox>
#include <QEvent>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <memory>

// updateRollOvers removes a hover frame by drawing over it in the banner's colour, so it must use
// the same two colours as drawBanner.
const QColor kNormalBannerColor(190, 190, 190);
const QColor kSelectedBannerColor(190, 198, 225);

namespace {

// One of these bits in mAttributes is enough for modifySelection to act.
constexpr unsigned kVScrollQXFGridViewKeyboardAttributes = 0x305;

bool VScrollQXFGridViewJapanese() { return LocaleSettings::mCurrentLocale == 2; }
bool VScrollQXFGridViewValid(const GridIndexDescription& d) { return !d.isEmpty(); }
QString Z(const char* key) { return PtZString::getZString(QString::fromUtf8(key)); }

PtGlobalPalette* VScrollQXFGridViewPalette() {
  PtGlobalPalette* palette = TovikQt::gPtApp ? TovikQt::gPtApp->getGlobalPalette() : nullptr;
  return palette ? palette : PtGlobalPalette::getGlobalPalette();
}

// Gives a null pixmap for a negative id or when there is no depot. Its size is empty, so a click
// area built from it contains no point.
QPixmap VScrollQXFGridViewBitmap(int id) {
  PtPixmaps* depot = TovikQt::pixDepot();
  return depot && id >= 0 ? depot->getPixmap(id) : QPixmap();
}

// A name that would become "." or "..", or carries control characters,
// would make a subfolder that leaves or breaks the target folder.
bool AcceptableGroupName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    return false;
  return std::none_of(name.begin(), name.end(), [](QChar c) {
    // Other_Format covers invisible characters such as zero-width joiners and text direction
    // marks, which could make two different names look alike.
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
  });
}

// Looks the media up in model 1 and gives null if a link of the chain is missing. The caller hands
// a non-null result back with DecrRefCount, as bannerText does.
IPtModelMediaInfo* PreviewMedia(unsigned long id) {
  IPtController* controller = TovikQt::gPtApp ? TovikQt::gPtApp->getIPtController() : nullptr;
  IPtModel* model = controller ? controller->getIPtModel(1) : nullptr;
  return model ? model->getModelMediaInfoPtr(id) : nullptr;
}

} // namespace

//===-- Construction -------------------------------------------------------===//

PtVScrollQXFGridView::PtVScrollQXFGridView(IPtQXFGridDialog* dialog, QWidget* parent,
                                           IPtController* controller, int thumbSize,
                                           unsigned attributes, unsigned displayFlags,
                                           int widgetFlags, eModelId model)
    : PtVScrollGridView(parent, controller, thumbSize, attributes, displayFlags, widgetFlags,
                        model),
      mQuickViewer(dialog) {
  setObjectName(QStringLiteral("PtVScrollQXFGridView"));
  mBannerFont = VScrollQXFGridViewPalette()->mPrimaryFont;
  // The first grid made for a dialog registers itself there; a later one leaves the entry alone.
  // The destructor checks for the same reason that the entry is its own before clearing it.
  if (mQuickViewer && !mQuickViewer->mGrid)
    mQuickViewer->mGrid = this;
  // Without tracking, Qt reports mouse moves only while a button is held down, which is not enough
  // for hover frames.
  setMouseTracking(true);
  setMinimumSize(480, 256);
  mCustomNameEdit = new PtEnterKeyEaterLineEdit(this, "banner.customfolder.text");
  // Refuses typed characters that Windows does not allow in file names. An empty field is still
  // possible while typing; slotSaveCustomName then keeps the old name.
  mCustomNameEdit->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[^?/|\\\\\"<>*:]+")), this));
  mCustomNameEdit->setMaxLength(50);
  mCustomNameEdit->hide();
  mCustomNameEdit->installEventFilter(this);
  connect(mCustomNameEdit, &PtEnterKeyEaterLineEdit::signalReturnFocus, this,
          &PtVScrollQXFGridView::slotSaveCustomName);
}

PtVScrollQXFGridView::~PtVScrollQXFGridView() {
  if (mQuickViewer && mQuickViewer->mGrid == this)
    mQuickViewer->mGrid = nullptr;
  // The records are owned through plain pointers, so they are deleted here under the mutex that
  // guards the list.
  std::lock_guard<std::recursive_mutex> lock(mBannersMutex);
  for (PtQXFGridBannerDescriptionRect* banner : mBanners)
    delete banner;
  mBanners.clear();
}

// Leaving the name field saves it just as Return does. Saving hides the editor, and
// slotSaveCustomName does nothing while it is hidden, so a later call does not save twice. The
// event still goes on to the base class.
bool PtVScrollQXFGridView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mCustomNameEdit && event->type() == QEvent::FocusOut)
    slotSaveCustomName();
  return PtVScrollGridView::eventFilter(watched, event);
}

//===-- Content ------------------------------------------------------------===//

void PtVScrollQXFGridView::reloadGrid(const PtModelMediaIdList& media,
                                      std::vector<unsigned int> groupEnds, bool) {
  // A name still being typed belongs to a group of the old list, so it is saved before the groups
  // change.
  slotSaveCustomName();
  // This value is larger than any banner index, so slotSaveCustomName finds no record to write to
  // until a name field is clicked again.
  mEditedBannerIndex = ~0u;
  const bool banners = customGroupsMode();
  {
    std::lock_guard<std::recursive_mutex> lock(mBannersMutex);
    mGroupedMedia = media;
    // Group ends are running totals, one past the last media of a group. Without banners there is
    // one group that ends at the media count, so getBannerIndexForMediaId puts every media in
    // group 0.
    mGroupedEnds = banners ? groupEnds : std::vector<unsigned int>{unsigned(media.size())};
  }
  if (banners) {
    auto* calculator = new PtQXFGridHBannersLayoutCalculator(mQuickViewer);
    // The calculator gets its metrics before setCalculator installs it in the view.
    calculator->setMetrics(mMetrics);
    setCalculator(calculator);
    calculator->disableBannerGroupingSupport(false);
    load(media, groupEnds, kReloadKeepMedia, 0, kReloadSelectKeptAlone, nullptr, true);
  } else {
    auto* calculator = new PtVGridLayoutCalculator;
    calculator->setMetrics(mMetrics);
    setCalculator(calculator);
    // append() adds to what is shown: the old list goes first.
    if (!mMediaIds.empty())
      clearView();
    append(media, false);
  }
}

void PtVScrollQXFGridView::clearBanners() {
  if (mCustomNameEdit->isVisible())
    mCustomNameEdit->hide();
  std::lock_guard<std::recursive_mutex> lock(mBannersMutex);
  // If the number of records still equals the dialog's number of groups, they are kept, and with
  // them the typed names and the open or closed states. Otherwise they are deleted, and
  // bannerRecord makes new ones on demand.
  if (mQuickViewer && mBanners.size() == mQuickViewer->mGroupSizes.size())
    return;
  for (PtQXFGridBannerDescriptionRect* banner : mBanners)
    delete banner;
  mBanners.clear();
}

// Returns the record of a group and first creates those missing up to it, so that the position in
// mBanners equals the group number. With two records, asking for group 4 adds 2, 3 and 4. The
// callers hold mBannersMutex. The list owns the records and stores pointers, so a record stays
// where it is when the list grows.
PtQXFGridBannerDescriptionRect* PtVScrollQXFGridView::bannerRecord(unsigned int group) {
  while (mBanners.size() <= group)
    mBanners.push_back(new PtQXFGridBannerDescriptionRect(mQuickViewer, QSize(mBannerWidth, 22),
                                                          unsigned(mBanners.size())));
  return mBanners[group];
}

// Hands out a copy made under the lock, so the caller can use it without holding the mutex. A
// group without a record gets a stand-alone record of width 0.
PtQXFGridBannerDescriptionRect PtVScrollQXFGridView::banner(unsigned int group) const {
  std::lock_guard<std::recursive_mutex> lock(mBannersMutex);
  if (group < mBanners.size())
    return *mBanners[group];
  return PtQXFGridBannerDescriptionRect(mQuickViewer, QSize(0, 22), group);
}

// Gives the media of a group as first up to, but not including, end. Ends of 3, 5 and 9 give group
// 1 the range 3 to 5, which is media 3 and 4. An unknown group gives 0 and 0, and an end smaller
// than the one before it gives an empty range instead of a count that wraps round.
void PtVScrollQXFGridView::groupRange(unsigned int group, unsigned& first, unsigned& end) const {
  const std::vector<unsigned>& ends = mMetrics.groupEnds;
  first = end = 0;
  if (group >= ends.size())
    return;
  end = ends[group];
  first = group > 0 ? ends[group - 1] : 0;
  if (first > end)
    first = end;
}

//===-- Look-ups -----------------------------------------------------------===//

int PtVScrollQXFGridView::getBannerIndexForMediaId(unsigned long mediaId, bool& firstChecked) {
  // Walks the grouped list until it meets the id, counting groups on the way, and sets
  // firstChecked if the media is the first one in its group checked for import. An id that is not
  // in the list ends up with the group of the last media, with firstChecked false. The returned
  // index has a record in mBanners, which the two name look-ups below rely on when they index
  // without a test.
  firstChecked = false;
  std::lock_guard<std::recursive_mutex> lock(mBannersMutex);
  const std::vector<unsigned int>& ends = mGroupedEnds;
  unsigned int group = 0;
  unsigned long firstCheckedId = 0;
  bool haveChecked = false;
  for (unsigned i = 0; i < mGroupedMedia.size(); ++i) {
    // A loop rather than a single test, so that empty groups are stepped over. With ends of 3, 3
    // and 6, media 3 goes straight from group 0 to group 2. The first checked media is looked for
    // anew in each group.
    while (group + 1 < ends.size() && i >= ends[group]) {
      ++group;
      haveChecked = false;
    }
    const unsigned long id = mGroupedMedia[i];
    if (!haveChecked && mQuickViewer && mQuickViewer->isCheckedForImport(id)) {
      firstCheckedId = id;
      haveChecked = true;
    }
    if (id == mediaId) {
      firstChecked = haveChecked && firstCheckedId == id;
      break;
    }
  }
  // Records are otherwise made when a banner is painted or clicked, so a group that was not
  // scrolled into view may have none. It is filled here much as drawBanner does it, starting from
  // the default name.
  if (group >= mBanners.size()) {
    PtQXFGridBannerDescriptionRect* record = bannerRecord(group);
    bool needsCustomName = true;
    QString dateTimeText;
    const QString description =
        mQuickViewer
            ? mQuickViewer->getCustomGroupFolderDescription(mediaId, needsCustomName, dateTimeText)
            : QString();
    record->prepareCustomFolderInfo(QFontMetrics(mBannerFont), description,
                                    record->defaultGroupName(), needsCustomName);
    // When an earlier group has the same description, the text with date and time takes its place
    // to tell the two apart.
    if (!needsCustomName)
      for (unsigned k = 0; k < group; ++k)
        if (mBanners[k]->folderDescription() == record->folderDescription())
          record->setFolderDescription(dateTimeText);
  }
  return int(group);
}

QString PtVScrollQXFGridView::getCustomFolderNameFromMediaId(unsigned long mediaId,
                                                             bool& firstChecked) {
  // Held across look-up and access so that the index cannot go stale in between.
  // getBannerIndexForMediaId locks again, which works because the mutex is recursive.
  std::lock_guard<std::recursive_mutex> lock(mBannersMutex);
  const int group = getBannerIndexForMediaId(mediaId, firstChecked);
  return mBanners[unsigned(group)]->subFolderName();
}

QString PtVScrollQXFGridView::getCustomGroupNameFromMediaId(unsigned long mediaId) {
  std::lock_guard<std::recursive_mutex> lock(mBannersMutex);
  bool firstChecked = false;
  const int group = getBannerIndexForMediaId(mediaId, firstChecked);
  return mBanners[unsigned(group)]->groupNameText();
}

// Counts existing records alone, so a group without one is not counted as collapsed;
// isBannerDisclosed likewise reports it as open.
int PtVScrollQXFGridView::getCollapsedBannerCount() const {
  std::lock_guard<std::recursive_mutex> lock(mBannersMutex);
  return int(
      std::count_if(mBanners.begin(), mBanners.end(),
                    [](const PtQXFGridBannerDescriptionRect* b) { return !b->isDisclosed(); }));
}

bool PtVScrollQXFGridView::isBannerDisclosed(int group) const {
  std::lock_guard<std::recursive_mutex> lock(mBannersMutex);
  return group < 0 || unsigned(group) >= mBanners.size() ||
         mBanners[unsigned(group)]->isDisclosed();
}

//===-- Painting -----------------------------------------------------------===//

QString PtVScrollQXFGridView::bannerText(unsigned int group) const {
  // Describes a group by the dates of its first and last media and its count. Within one day the
  // time is shown as well, for example "Mar 4, 09 10:15 AM - Mar 4, 09 11:40 AM (12 Item(s))" with
  // English texts; over several days just the dates appear.
  unsigned first, end;
  groupRange(group, first, end);
  const unsigned count = end - first;
  // An empty group, or one whose end lies past the media list, gets no text, so the two index
  // accesses below stay in range.
  if (count == 0 || end > mMediaIds.size())
    return QString();
  const unsigned last = end - 1;
  PtDate firstDate(0LL), lastDate(0LL);
  const unsigned long firstId = mMediaIds[first], lastId = mMediaIds[last];
  // A media that cannot be looked up leaves its date at the initial value of 0. The reference is
  // given back as soon as the date has been read.
  if (IPtModelMediaInfo* m = PreviewMedia(firstId)) {
    firstDate = PtDate(m->getMediaDateTime());
    m->DecrRefCount();
  }
  if (IPtModelMediaInfo* m = PreviewMedia(lastId)) {
    lastDate = PtDate(m->getMediaDateTime());
    m->DecrRefCount();
  }
  // The C locale gives English month names whatever the system language is.
  const QLocale c = QLocale::c();
  QString text;
  if (firstDate.year() == lastDate.year() && firstDate.month() == lastDate.month() &&
      firstDate.day() == lastDate.day()) {
    const QString format =
        VScrollQXFGridViewJapanese() ? QStringLiteral("yy MM dd hh:mm AP") : QStringLiteral("MMM d, yy hh:mm AP");
    text = c.toString(firstDate.dateTime(), format);
    if (text.isEmpty())
      text = Z("$$$/PtVScrollQXFGridView/UnknownDate=Unknown Date");
    if (count > 1) {
      const QString first = c.toString(firstDate.dateTime(), format);
      const QString lastText = c.toString(lastDate.dateTime(), format);
      // An invalid date formats as an empty string, and then the whole text is replaced rather
      // than just one half of the range. Times that agree to the minute are shown once, since the
      // texts are compared.
      if (first.isEmpty() || lastText.isEmpty())
        text = Z("$$$/PtVScrollQXFGridView/UnknownDateRange=Unknown Date Range");
      else if (first != lastText)
        text += QStringLiteral(" - ") + lastText;
    }
  } else {
    const QString format = VScrollQXFGridViewJapanese() ? QStringLiteral("yy MM dd") : QStringLiteral("MMM d, yy");
    const QString first = c.toString(firstDate.dateTime().date(), format);
    text = first.isEmpty() ? Z("$$$/PtVScrollQXFGridView/UnknownDate=Unknown Date") : first;
    if (firstId != lastId) {
      const QString lastText = c.toString(lastDate.dateTime().date(), format);
      if (first.isEmpty() || lastText.isEmpty())
        text = Z("$$$/PtVScrollQXFGridView/UnknownRange=Unknown Range");
      else
        text += QStringLiteral(" - ") + lastText;
    }
  }
  text += QStringLiteral(" (") + QString::number(count) +
          Z("$$$/PtVScrollQXFGridView/Items= Item(s)") + QStringLiteral(")");
  return text;
}

void PtVScrollQXFGridView::updateGrid(QPainter* painter, const PtGridLayoutPosition& pos,
                                      bool requestThumbnails) {
  // Cells are left to the base class, banners are drawn here, and other object types draw nothing.
  if (pos.type == kGridObjectThumbnail)
    PtVScrollGridView::updateGrid(painter, pos, requestThumbnails);
  else if (pos.type == kGridObjectBanner)
    drawBanner(painter, pos);
}

// first and end are list indexes counted from 0, while the selection counts from 1.
bool PtVScrollQXFGridView::groupHasSelection(unsigned first, unsigned end) const {
  if (!mSelection || mSelection->list().isEmpty())
    return false;
  for (unsigned i = first; i < end; ++i)
    if (mSelection->isSelected(i + 1))
      return true;
  return false;
}

void PtVScrollQXFGridView::drawBanner(QPainter* painter, const PtGridLayoutPosition& pos) {
  // Painting a banner also brings its record up to date: selected flag, folder texts and duplicate
  // mark. updateSelection compares against that flag, and updateRollOvers and setToolTips read the
  // record for their areas, so they depend on the banner having been painted.
  if (pos.index < 0)
    return;
  const unsigned group = unsigned(pos.index);
  std::lock_guard<std::recursive_mutex> lock(mBannersMutex);
  mBannerWidth = std::max(mCalculator->bannerWidth(), 0);
  PtQXFGridBannerDescriptionRect* rec = bannerRecord(group);
  rec->updateBanner(mCalculator->bannerSize(), group);

  unsigned first, end;
  groupRange(group, first, end);
  const QString text = bannerText(group);
  // An empty group gives id 0, for which the dialog is not asked; the description then stays empty
  // and a custom name is assumed.
  unsigned long firstId = first < mMediaIds.size() && end > first ? mMediaIds[first] : 0;

  bool needsCustomName = true;
  QString dateTimeText;
  const QString description =
      mQuickViewer && firstId != 0
          ? mQuickViewer->getCustomGroupFolderDescription(firstId, needsCustomName, dateTimeText)
          : QString();

  const int x = pos.x;
  // The painter works on the memory pixmap, so the pixmap's top row is subtracted, not the scroll
  // position.
  const int y = pos.y - mPixmapTop;

  // Background: blue-grey while a media of the group is selected.
  const QColor saved = mBackground;
  // mBackground is replaced just for the background drawing and restored afterwards, so that other
  // painting keeps its own colour.
  mBackground = kNormalBannerColor;
  rec->setSelected(false);
  if (end > first && groupHasSelection(first, end)) {
    rec->setSelected(true);
    mBackground = kSelectedBannerColor;
  }
  drawRectBackground(painter, rec->boundingRect(x, y));
  mBackground = saved;

  // Triangle.
  painter->drawPixmap(rec->bannerIconPosition(x, y), VScrollQXFGridViewBitmap(rec->bannerIcon()));

  // Main text.
  const QFontMetrics fm(mBannerFont);
  painter->setFont(mBannerFont);
  painter->setPen(Qt::black);
  const QRect textRect = rec->textPosition(fm, x, y);
  QString shown = text;
  if (fm.horizontalAdvance(shown) > textRect.width())
    shown = AppUtils::ellipsizeString(textRect.width(), 0, mBannerFont, shown);
  painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);

  // Passing the record's present name back in keeps what the user typed when the other folder
  // texts are renewed.
  rec->prepareCustomFolderInfo(fm, description, rec->groupNameText(), needsCustomName);

  // An earlier group giving the same subfolder name (letter case aside).
  for (int k = int(group) - 1; k >= 0; --k) {
    // The earlier records exist because bannerRecord filled the list up to this group. A shared
    // description is first replaced by the text with date and time, so that the name comparison
    // below sees the changed subfolder name. The search ends at the first clash, which leaves the
    // duplicate mark set; without a clash the mark ends up cleared.
    const PtQXFGridBannerDescriptionRect* earlier = mBanners[unsigned(k)];
    if (!rec->hasCustomName() && rec->folderDescription() == earlier->folderDescription())
      rec->setFolderDescription(dateTimeText);
    if (rec->subFolderName().toLower() == earlier->subFolderName().toLower()) {
      rec->setFolderPixmapIndex(true);
      break;
    }
    rec->setFolderPixmapIndex(false);
  }

  // Shortens a text to its rectangle, measured in the font it is drawn with, as the italic name
  // differs in width from the plain font.
  auto fitted = [&](const QString& s, const QRect& r, const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(s) > r.width()
               ? AppUtils::ellipsizeString(r.width(), 0, font, s)
               : s;
  };
  const QRect descRect = rec->dateInFolderTextPosition(fm, x, y);
  painter->drawText(descRect, Qt::AlignRight | Qt::AlignVCenter,
                    fitted(rec->folderDescription(), descRect, mBannerFont));
  const QRect sepRect = rec->separatorTextPosition(fm, x, y);
  painter->drawText(sepRect, Qt::AlignCenter,
                    fitted(rec->groupNameSeparator(), sepRect, mBannerFont));
  if (rec->hasCustomName()) {
    QFont italic = mBannerFont;
    // The custom name is set in italics except in the Japanese locale.
    italic.setItalic(!VScrollQXFGridViewJapanese());
    painter->setFont(italic);
    const QRect nameRect = rec->customNameTextPosition(fm, x, y);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                      fitted(rec->groupNameText(), nameRect, italic));
    painter->setFont(mBannerFont);
  }
  if (rec->subFolderIcon() >= 0)
    painter->drawPixmap(rec->subFolderIconPosition(x, y), VScrollQXFGridViewBitmap(rec->subFolderIcon()));
}

void PtVScrollQXFGridView::refreshVisibleGrid() {
  const GridIndexDescription first = mFirstDisplayed, last = mLastDisplayed;
  // The displayed range is emptied while the rows are redrawn from the saved copies. It must be
  // put back afterwards, because setToolTips, updateRollOvers and updateSelection do nothing while
  // it is empty.
  mFirstDisplayed = mLastDisplayed = GridIndexDescription();
  updateMemoryPixmapRows(first, last, false, false);
  mFirstDisplayed = first;
  mLastDisplayed = last;
  repaint(0, 0, visibleWidth(), height());
}

//===-- Clicks and the name editor ------------------------------------------===//

void PtVScrollQXFGridView::handleItemClicked(const PtGridLayoutPosition& pos, int x, int y,
                                             Qt::KeyboardModifiers state) {
  // An open editor is saved before anything else, since the click may select, re-arrange or start
  // editing another name.
  slotSaveCustomName();
  const int scroll = mScrollBar->value();
  // The click in layout coordinates, the system of pos.x and pos.y. A click at row 40 with the
  // view scrolled by 1000 lies at row 1040.
  const QPoint lp(x, y + scroll);
  if (pos.type == kGridObjectThumbnail) {
    if (pos.index >= 0 && pos.index < int(mMediaIds.size()) && hasDetails()) {
      const unsigned index = unsigned(pos.index);
      PtMediaThumbnailRect cell(mCalculator->getThumbnailSize(), mMediaIds[index],
                                calcNumber(index + 1), mMetrics.displayFlags, mModelId);
      IPtModelMediaInfo* info = cell.mediaInfo();
      // A click on the duplicate badge is kept from the base class, so it does not act as a click
      // on the cell.
      const bool onBadge =
          info && info->getIsDuplicate() && (mMetrics.displayFlags & 0x20000) &&
          cell.duplicateIconRect(pos.x + mCalculator->leftOffset(), pos.y).contains(lp);
      if (!onBadge)
        PtVScrollGridView::handleItemClicked(pos, x, y, state);
      mCustomNameEdit->hide();
    }
    return;
  }
  if (pos.type != kGridObjectBanner || pos.index < 0)
    return;
  const unsigned group = unsigned(pos.index);
  const QFontMetrics fm(mBannerFont);
  bool relayout = false;
  {
    std::lock_guard<std::recursive_mutex> lock(mBannersMutex);
    PtQXFGridBannerDescriptionRect* rec = bannerRecord(group);
    rec->updateBanner(mCalculator->bannerSize(), group);
    const QRect triangle(rec->bannerIconPosition(pos.x, pos.y), VScrollQXFGridViewBitmap(rec->bannerIcon()).size());
    const QRect field = rec->customNameTextPosition(fm, pos.x, pos.y);
    if (triangle.contains(lp)) {
      // With Ctrl the whole grid follows the clicked banner: if it opens, the others open too,
      // whatever state they were in.
      if (state & Qt::ControlModifier) {
        const bool disclosed = !rec->isDisclosed();
        for (unsigned g = 0; g < mMetrics.groupEnds.size(); ++g)
          bannerRecord(g)->setDisclosed(disclosed);
      } else {
        rec->setDisclosed(!rec->isDisclosed());
      }
      // Just noted here; the new layout is made after the block, when the mutex has been released.
      relayout = true;
    } else if (rec->hasCustomName() && field.contains(lp)) {
      // Remembers which record slotSaveCustomName has to write to when the editor closes.
      mEditedBannerIndex = group;
      mCustomNameEdit->setFixedSize(field.width(), field.height());
      mCustomNameEdit->setAlignment(Qt::AlignLeft);
      mCustomNameEdit->setText(rec->groupNameText());
      // An untouched default name is selected so that typing replaces it; a name already given
      // stays unselected for small changes.
      if (rec->groupNameText() == rec->defaultGroupName())
        mCustomNameEdit->selectAll();
      // The field is in layout coordinates, but the editor is a child of the view, so the scroll
      // position is subtracted again.
      mCustomNameEdit->move(field.left(), field.top() - scroll);
      mCustomNameEdit->show();
      mCustomNameEdit->setFocus();
      return;
    } else if (group < mMetrics.groupEnds.size() && mSelection) {
      // The list is copied before the change because updateSelection is given the old selection to
      // compare with.
      const PtSelectionList previous = mSelection->list();
      unsigned first, end;
      groupRange(group, first, end);
      const bool control = state & Qt::ControlModifier;
      if (!control || !rec->isSelected()) {
        // The range counts from 1 and includes its end: first 3 and end 5 select items 4 and 5.
        // The flag passed with it is true when neither Ctrl nor Shift is held.
        if (end > first)
          mSelection->addRange(first + 1, end, !(state & (Qt::ControlModifier | Qt::ShiftModifier)),
                               false);
      } else if (!mSelection->list().isEmpty()) {
        // Ctrl on a banner marked as selected passes its selected items to add() one by one;
        // unselected items of the group are left alone.
        for (unsigned i = first; i < end; ++i)
          if (mSelection->isSelected(i + 1))
            mSelection->add(i + 1, state);
      }
      // updateSelection takes mBannersMutex again while it is held here, so the mutex has to be
      // recursive.
      updateSelection(previous, false);
    }
  }
  if (relayout) {
    // Tips and editor sit at places of the old layout, so they go before the metrics change and
    // the grid is drawn anew.
    resetAllTemporaryUIVariables();
    metricsChanged(false);
    refreshAll();
  }
  setGridCursor();
}

void PtVScrollQXFGridView::handleClickNotOnGridItem(int, int) { slotSaveCustomName(); }

// Ends the editing of a group name. A visible editor is the sign that there is something to save.
// Surrounding blanks are cut off, and an unacceptable name leaves the old one in place. The dialog
// is told only if the name really changed, but the focus moves to its button in either case.
void PtVScrollQXFGridView::slotSaveCustomName() {
  if (!mCustomNameEdit || !mCustomNameEdit->isVisible())
    return;
  const QString text = mCustomNameEdit->text().trimmed();
  bool changed = false;
  {
    std::lock_guard<std::recursive_mutex> lock(mBannersMutex);
    // The list may have been rebuilt since the click, so the remembered index is tested before
    // use.
    if (mEditedBannerIndex < mBanners.size()) {
      PtQXFGridBannerDescriptionRect* rec = mBanners[mEditedBannerIndex];
      const QString old = rec->groupNameText();
      if (AcceptableGroupName(text))
        rec->setGroupName(text);
      changed = rec->groupNameText() != old;
    }
  }
  mCustomNameEdit->hide();
  if (changed) {
    refreshVisibleGrid();
    // The preset is selected again with its current index so that the dialog can take in the new
    // name; without a combo box index 0 is used.
    if (mQuickViewer)
      mQuickViewer->slotSubFolderPresetSelected(
          mQuickViewer->mSubFolderPresetCombo ? mQuickViewer->mSubFolderPresetCombo->currentIndex()
                                              : 0);
  }
  if (mQuickViewer && mQuickViewer->mGetPhotoButton)
    mQuickViewer->mGetPhotoButton->setFocus();
}

void PtVScrollQXFGridView::deleteActiveCustomName() {
  if (mCustomNameEdit->isVisible())
    mCustomNameEdit->hide();
}

// Tool tip areas and the name editor are fixed to places in the view, so they go before scrolling,
// resizing or a change of thumb size moves the banners. The editor's text is saved, not dropped.
void PtVScrollQXFGridView::resetAllTemporaryUIVariables() {
  setToolTips(false);
  slotSaveCustomName();
}

void PtVScrollQXFGridView::aboutToScroll(int) { resetAllTemporaryUIVariables(); }

void PtVScrollQXFGridView::changeThumbSize(int size, bool refresh) {
  resetAllTemporaryUIVariables();
  setThumbSize(size, refresh);
}

void PtVScrollQXFGridView::resizeEvent(QResizeEvent* event) {
  resetAllTemporaryUIVariables();
  PtVScrollGridView::resizeEvent(event);
}

//===-- Roll-overs, tips and the selection ---------------------------------===//

void PtVScrollQXFGridView::updateRollOvers(const QPoint& point) {
  // mRollOver still holds the previous pointer place here; it is read before the base class
  // receives the new point at the end.
  const QPoint before = mRollOver;
  if (VScrollQXFGridViewValid(mLastDisplayed) && VScrollQXFGridViewValid(mFirstDisplayed) && initialised() && !mMemoryPixmap.isNull()) {
    const int scroll = mScrollBar->value();
    const QFontMetrics fm(mBannerFont);
    bool changed = false;
    std::lock_guard<std::recursive_mutex> lock(mBannersMutex);
    std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
    for (it->set(mFirstDisplayed); !it->atEnd() && it->pos()->ordinal <= mLastDisplayed.ordinal;
         it->advanceToNextObject()) {
      const PtGridLayoutPosition pos = *it->pos();
      if (pos.type != kGridObjectBanner)
        continue;
      if (pos.index < 0 || unsigned(pos.index) >= mBanners.size() ||
          !mBanners[unsigned(pos.index)]->hasCustomName())
        break;
      const PtQXFGridBannerDescriptionRect* rec = mBanners[unsigned(pos.index)];
      // Subtracting the scroll position gives view coordinates, to match the pointer.
      const QRect field = rec->customNameTextPosition(fm, pos.x, pos.y - scroll);
      const bool in = field.contains(point);
      // The frame changes only when the pointer crosses the field's edge, so moves within or
      // outside it paint nothing.
      if (in == field.contains(before))
        continue;
      QPainter painter(&mMemoryPixmap);
      // Entering draws a frame; leaving draws it again in the banner's own colour, which makes it
      // disappear without a full repaint.
      painter.setPen(in ? VScrollQXFGridViewPalette()->mColor18
                        : (rec->isSelected() ? kSelectedBannerColor : kNormalBannerColor));
      painter.setBrush(Qt::NoBrush);
      // mPixmapOffset leads from view rows to pixmap rows. drawRect extends one pixel beyond the
      // given width and height, so both are reduced by 1 to stay inside the field.
      painter.drawRect(field.translated(0, mPixmapOffset).adjusted(0, 0, -1, -1));
      changed = true;
    }
    if (changed)
      update(0, 0, visibleWidth(), height());
  }
  PtVScrollGridView::updateRollOvers(point);
}

void PtVScrollQXFGridView::setToolTips(bool install) {
  if (mMediaIds.empty() || !initialised() || !VScrollQXFGridViewValid(mFirstDisplayed) || !VScrollQXFGridViewValid(mLastDisplayed))
    return;
  // Read before the base call, which changes it. The banner tips are added only when that call has
  // just turned the tips on; otherwise the fresh list is missing and the same entries would be
  // added twice.
  const bool wasShown = toolTipsShown();
  PtVScrollGridView::setToolTips(install);
  if (!install || wasShown || !toolTipsShown())
    return;
  const int top = mPixmapTop + mPixmapOffset;
  const QFontMetrics fm(mBannerFont);
  std::lock_guard<std::recursive_mutex> lock(mBannersMutex);
  std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
  for (it->set(mFirstDisplayed); !it->atEnd() && it->pos()->ordinal <= mLastDisplayed.ordinal;
       it->advanceToNextObject()) {
    const PtGridLayoutPosition pos = *it->pos();
    if (pos.type != kGridObjectBanner)
      continue;
    if (pos.index < 0 || unsigned(pos.index) >= mBanners.size())
      break;
    const PtQXFGridBannerDescriptionRect* rec = mBanners[unsigned(pos.index)];
    // Same conversion to widget rows as in the base class, whose list these entries extend.
    const int y = pos.y - top;
    mToolTips.push_back({QRect(rec->bannerIconPosition(pos.x, y), VScrollQXFGridViewBitmap(rec->bannerIcon()).size()),
                         rec->isDisclosed() ? Z("$$$/PtVScrollQXFGridView/CloseBanner=Close")
                                            : Z("$$$/PtVScrollQXFGridView/OpenBanner=Open")});
    if (rec->isDuplicate())
      mToolTips.push_back({rec->subFolderIconRect(pos.x, y),
                           Z("$$$/PtVScrollQXFGridView/DuplicateFolderTip=A Group with this name "
                             "already exists.")});
    // The tip invites the user to enter a name while the default is in place, and afterwards shows
    // the name in full, which the banner itself may have shortened.
    if (rec->hasCustomName())
      mToolTips.push_back(
          {rec->customNameTextPosition(fm, pos.x, y),
           rec->groupNameText() == rec->defaultGroupName()
               ? Z("$$$/PtVScrollQXFGridView/EnterCustomNameTip=Click here to create a group name")
               : rec->groupNameText()});
  }
}

// Repaints the displayed banners whose groups gained their first or lost their last selected
// media, then lets the base class handle the cells.
void PtVScrollQXFGridView::updateSelection(const PtSelectionList& previous, bool redrawAll) {
  if (!mMemoryPixmap.isNull() && mSelection && initialised() && !mMediaIds.empty() &&
      (mMetrics.displayFlags & (0x80 | 0x40)) && VScrollQXFGridViewValid(mFirstDisplayed) && VScrollQXFGridViewValid(mLastDisplayed)) {
    bool banners = false;
    {
      std::lock_guard<std::recursive_mutex> lock(mBannersMutex);
      QPainter painter(&mMemoryPixmap);
      std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
      for (it->set(mFirstDisplayed); !it->atEnd() && it->pos()->ordinal <= mLastDisplayed.ordinal;
           it->advanceToNextObject()) {
        const PtGridLayoutPosition pos = *it->pos();
        if (pos.type != kGridObjectBanner || pos.index < 0 ||
            unsigned(pos.index) >= mBanners.size() ||
            unsigned(pos.index) >= mMetrics.groupEnds.size())
          continue;
        unsigned first, end;
        groupRange(unsigned(pos.index), first, end);
        // isSelected() holds the state from the last painting. drawBanner stores the new one, so
        // an unchanged banner is not painted again by the next call.
        if (groupHasSelection(first, end) != mBanners[unsigned(pos.index)]->isSelected()) {
          drawBanner(&painter, pos);
          banners = true;
        }
      }
    }
    // The painter has ended with the block above. Qt allows one active painter on a pixmap at a
    // time, so it must be gone before the base class may paint there.
    if (banners)
      update(0, 0, visibleWidth(), height());
  }
  PtVScrollGridView::updateSelection(previous, redrawAll);
}

// Carries out a keyboard move: the helper works out the target from the selection and the
// displayed range, and its index is then used for scrolling, redrawing and the signal.
void PtVScrollQXFGridView::modifySelection(eSelectionModifier modifier, bool extend) {
  if (!mSelection || !(mAttributes & kVScrollQXFGridViewKeyboardAttributes) || !initialised() || count() == 0)
    return;
  // Copied before the helper gets hold of the selection, so that updateSelection can compare old
  // and new.
  const PtSelectionList previous = mSelection->list();
  PtQXFVGridSelectionHelper helper(mSelection, mCalculator);
  unsigned index;
  switch (modifier) {
  // Left, right and upward moves are given the first displayed object, downward moves the last
  // one.
  case kSelectLeft: index = helper.left(mFirstDisplayed, extend); break;
  case kSelectRight: index = helper.right(mFirstDisplayed, extend); break;
  case kSelectLineUp: index = helper.lineUp(mFirstDisplayed, extend); break;
  case kSelectLineDown: index = helper.lineDown(mLastDisplayed, extend); break;
  case kSelectPageUp: index = helper.pageUp(mFirstDisplayed, extend); break;
  case kSelectPageDown: index = helper.pageDown(mLastDisplayed, extend); break;
  case kSelectFirst: index = helper.first(extend); break;
  case kSelectLast: index = helper.last(extend); break;
  // An unknown modifier leaves before any scrolling, redrawing or signal.
  default: return;
  }
  // Scrolling comes before updateSelection, which goes through the objects displayed at that
  // moment.
  ensureThumbIsInFullView(unsigned(objectAtIndex(int(index)).y));
  updateSelection(previous, false);
  emit signalThumbnailAddedToSelection(int(index));
  testForMissingFile();
}
