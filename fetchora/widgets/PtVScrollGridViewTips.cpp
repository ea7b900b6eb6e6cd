// PtVScrollGridViewTips.cpp - the grid's tool tips: the active areas of the displayed cells and
// their texts, and the sorted, wrapped tag lists.
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/shell/IPtModelMediaInfo.h"
#include "fetchora/shellbase/IPtApplication.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"
#include "fetchora/widgets/PtGridBannerDescriptionRect.h"
#include "fetchora/widgets/PtMediaMenuHandler.h"
#include "fetchora/widgets/PtMediaThumbnailRect.h"
#include "fetchora/widgets/PtTagLayout.h"
#include "fetchora/widgets/PtVScrollGridView.h"

#include <QDir>
#include <QHelpEvent>
#include <QStringList>
#include <QTextCodec>
#include <QToolTip>

#include <cstring>
#include <memory>

namespace {

bool ValidDescription(const GridIndexDescription& d) { return !d.isEmpty(); }

// The whole literal is handed to the string look-up: a path, an equals sign and the English
// wording. In "$$$/VideoControls/Play=Play" the part after the equals sign is the English text.
QString zstr(const char* literal) { return PtZString::getZString(QString::fromUtf8(literal)); }

} // namespace

// Orders two names by their Shift_JIS bytes and returns a negative, zero or positive number. The
// encoded length of the first character decides first: a name starting with a one-byte character
// such as Z comes before one starting with a two-byte kana, and an empty name comes before both.
// Names whose first characters have the same length go on to a byte comparison of the whole text.
int PtVScrollGridView::shiftJISCompareStringslocal(const QString& a, const QString& b) {
  QTextCodec* codec = QTextCodec::codecForName("Shift_JIS");
  // Qt returns null when it has no such codec; the plain Unicode order then takes over.
  if (!codec)
    return QString::compare(a, b);
  const QByteArray firstA = codec->fromUnicode(a.left(1));
  const QByteArray firstB = codec->fromUnicode(b.left(1));
  if (firstA.size() != firstB.size())
    return firstA.size() < firstB.size() ? -1 : 1;
  const QByteArray wholeA = codec->fromUnicode(a);
  const QByteArray wholeB = codec->fromUnicode(b);
  // Two empty encodings compare as equal; if one alone is empty, it sorts first.
  if (wholeA.isEmpty() || wholeB.isEmpty())
    return int(!wholeA.isEmpty()) - int(!wholeB.isEmpty());
  return std::strcmp(wholeA.constData(), wholeB.constData());
}

// Appends the names to text, sorted and joined by commas, and leaves what text already holds, such
// as a heading, in place. A name is inserted before the first entry it is smaller than, so equal
// names stay in their incoming order and duplicates are kept.
void PtVScrollGridView::formatTagToolTipText(QString& text, const QStringList& names) {
  const bool japanese = LocaleSettings::mCurrentLocale == 2;
  QStringList sorted;
  for (const QString& name : names) {
    qsizetype at = sorted.size();
    for (qsizetype i = 0; i < sorted.size(); ++i) {
      const int c = japanese ? shiftJISCompareStringslocal(name, sorted[i])
                             : QString::localeAwareCompare(name.toLower(), sorted[i].toLower());
      if (c < 0) {
        at = i;
        break;
      }
    }
    sorted.insert(at, name);
  }
  qsizetype total = 0;
  for (qsizetype i = 0; i < sorted.size(); ++i) {
    total += sorted[i].size();
    // total counts the characters of the names on the current line, without the comma and space
    // between them. Names of 30, 30 and 10 characters give 30, 60 and 70, so the third starts a
    // new line and total restarts at 10.
    if (total > 65) {
      text += QLatin1Char('\n');
      total = sorted[i].size();
    }
    text += sorted[i];
    if (i + 1 < sorted.size())
      text += QStringLiteral(", ");
  }
}

// Splits the tags by categoryIndex into collections and the rest, then writes a headed block for
// each of the two that has names. The first heading is assigned rather than appended, so anything
// text held before is lost when there are ordinary tags; the callers pass an empty string.
void PtVScrollGridView::getTagToolTipText(QString& text, PtTagList<PtTagLayoutListItem>& tags) {
  QStringList names;
  QStringList collections;
  for (size_t i = 0; i < tags.count(); ++i) {
    const PtTagLayoutListItem& item = tags.at(i);
    for (unsigned long id : item.tagIds) {
      const QString name = TovikQt::gPtApp ? TovikQt::gPtApp->getTagName(id) : QString();
      (item.categoryIndex == PtTagLayoutListItem::kCollections ? collections : names) << name;
    }
  }
  if (!names.isEmpty()) {
    text = zstr("$$$/Tagging/TagsAttached=Tags Attached:") + QLatin1Char('\n');
    formatTagToolTipText(text, names);
  }
  if (!collections.isEmpty()) {
    if (!names.isEmpty())
      text += QLatin1Char('\n');
    text += zstr("$$$/Tagging/InCollections=In Collections:") + QLatin1Char('\n');
    formatTagToolTipText(text, collections);
  }
}

// Builds or empties the list that event() searches. Asking for the state already reached returns
// early, so after a layout change the tips must be removed before they can be installed again with
// new areas. mToolTipsShown is set at the very end, which lets a subclass find out whether the
// call took effect.
void PtVScrollGridView::setToolTips(bool install) {
  if (mMediaIds.empty() || !initialised() || !ValidDescription(mFirstDisplayed) ||
      !ValidDescription(mLastDisplayed) || install == mToolTipsShown)
    return;
  if (!hasDetails() &&
      (!TovikQt::gPtApp || TovikQt::gPtApp->getCurrentGridArrangementType() != 3))
    return;
  mToolTips.clear();
  if (install) {
    // Layout rows minus this value are widget rows, the coordinates in which event() receives the
    // pointer.
    const int top = mPixmapTop + mPixmapOffset;
    const QFontMetrics metrics = fontMetrics();
    std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
    for (it->set(mFirstDisplayed); !it->atEnd() && it->pos()->ordinal <= mLastDisplayed.ordinal;
         it->advanceToNextObject()) {
      const PtGridLayoutPosition pos = *it->pos();
      const int y = pos.y - top;
      if (pos.type == kGridObjectBanner) {
        PtGridBannerDescriptionRect banner(mCalculator->bannerSize(), unsigned(pos.index));
        if (banner.hasInstantTag())
          mToolTips.push_back(
              {banner.instantTagRect(metrics, pos.x, y),
               zstr("$$$/InstantTag/InstantTagTip=Tag photos with their folder name")});
        continue;
      }
      if (pos.index < 0 || pos.index >= int(mMediaIds.size()))
        continue;
      const unsigned flags = mMetrics.displayFlags;
      const unsigned long id = mMediaIds[unsigned(pos.index)];
      PtMediaThumbnailRect cell(mCalculator->getThumbnailSize(), id,
                                (flags & 0x20) ? QString::number(pos.index + 1) : QString(), flags,
                                mModelId);
      if (cell.isEmptyMedia())
        continue;
      // Cells are moved right by the calculator's left offset; the banner case above uses pos.x as
      // it is.
      const int x = pos.x + mCalculator->leftOffset();
      // event() takes the first area that holds the pointer, so the order of these entries decides
      // which tip wins where areas overlap.
      if (cell.hasCaption())
        mToolTips.push_back(
            {cell.captionPosition(x, y),
             zstr("$$$/ScalableThumbs/ClickHereToAddCaption=Click here to add caption")});
      if (cell.hasAudioIcon())
        mToolTips.push_back(
            {cell.audioIconPosition(x, y), zstr("$$$/PtMediaGeneralInfoView/ChangeAudioAnnotation/"
                                                "AudioCaption=Record Audio Caption")});
      if (cell.hasDuplicateIcon() && (flags & 0x20000))
        mToolTips.push_back({cell.duplicateIconRect(x, y),
                             zstr("$$$/PtMediaGeneralInfoView/ChangeAudioAnnotation/"
                                  "DuplicateFile=Reveal duplicate file in Explorer")});
      IPtModelMediaInfo* info = cell.mediaInfo();
      if (info && cell.hasFileName() && !info->getCurrentPath().isEmpty() &&
          !info->getCurrentFileName().isEmpty()) {
        // Model 0 shows the full path with native separators, the other models just the file name.
        const QString text =
            mModelId != 0 ? info->getCurrentFileName()
                          : QDir::toNativeSeparators(info->getCurrentPath() + QLatin1Char('/') +
                                                     info->getCurrentFileName());
        mToolTips.push_back({cell.fileNamePosition(x, y), AppUtils::visibleBidiControls(text)});
      }
      if (info) {
        PtTagList<PtTagLayoutListItem> tags;
        tags.buildList(info, true);
        if (!tags.isEmpty()) {
          if (cell.hasTagIcons()) {
            std::vector<TagTextLayout> entries;
            const int kind = cell.buildTagTextLayoutInformation(metrics, entries, true, x, y);
            auto area = [](const TagTextLayout& e) {
              // The area begins as the 16 by 16 icon and is stretched to the right edge of the
              // text when there is any. An icon at x 10 with text ending at x 80 is active from 10
              // to 80, still 16 high.
              QRect r(e.iconPosition, QSize(16, 16));
              if (e.textRect.right() >= e.textRect.left() &&
                  e.textRect.bottom() >= e.textRect.top())
                r.setRight(e.textRect.right());
              return r;
            };
            // Kind 2 puts the full tag list on the last entry; otherwise an entry's tip names just
            // the tags in its own tagIds.
            if (kind == 2 && !entries.empty()) {
              QString text;
              getTagToolTipText(text, tags);
              mToolTips.push_back({area(entries.back()), text});
            } else {
              for (const TagTextLayout& e : entries) {
                QStringList names;
                for (unsigned long tag : e.tagIds)
                  names << (TovikQt::gPtApp ? TovikQt::gPtApp->getTagName(tag) : QString());
                QString text;
                formatTagToolTipText(text, names);
                mToolTips.push_back({area(e), text});
              }
            }
          } else {
            QString text;
            getTagToolTipText(text, tags);
            mToolTips.push_back(
                {QRect(cell.pixmapTinyTagIconsPosition(x, y), QSize(16, 16)), text});
          }
        }
      }
      if (cell.includeVideoControls())
        mToolTips.push_back({cell.videoPlayAndStopRect(x, y), zstr("$$$/VideoControls/Play=Play")});
    }
  }
  mToolTipsShown = install;
}

// Answers Qt's tool tip request from mToolTips. Passing the area to showText makes Qt hide the tip
// once the pointer leaves it. With no match the shown tip is hidden and the event ignored, so that
// a parent widget may still answer it.
bool PtVScrollGridView::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    for (const ToolTipArea& tip : mToolTips)
      if (tip.area.contains(help->pos())) {
        QToolTip::showText(help->globalPos(), tip.text, this, tip.area);
        return true;
      }
    QToolTip::hideText();
    e->ignore();
    return true;
  }
  return QFrame::event(e);
}

// The view owns its handler and deletes the old one here. The test for the same pointer comes
// first, or the handler would be deleted and then kept.
void PtVScrollGridView::setContextMenuHandler(PtMediaMenuHandler* handler) {
  if (handler == mMenuHandler)
    return;
  delete mMenuHandler;
  mMenuHandler = handler;
}

void PtVScrollGridView::displayContextMenu(const PtGridLayoutPosition& pos, int, int) {
  if (!mMenuHandler || pos.type == kGridObjectBanner)
    return;
  const bool inList = pos.index >= 0 && pos.index < int(mMediaIds.size());
  // While a selection exists, a click outside it opens no menu. Selection numbers start at 1 and
  // list indexes at 0, hence the added 1.
  if (mSelection && !mSelection->list().isEmpty() &&
      !(inList && mSelection->isSelected(unsigned(pos.index) + 1)))
    return;
  const unsigned long focus = inList ? mMediaIds[unsigned(pos.index)] : 0;
  PtModelMediaIdList ids;
  // The menu works on the whole selection, or on the clicked cell when nothing is selected.
  if (mSelection && !mSelection->list().isEmpty())
    getSelectedModelMediaIdList(ids);
  else if (focus)
    ids.push_back(focus);
  PtModelMediaIdList checked;
  if (mAlternateSelection)
    getAlternateSelectionModelMediaIdList(checked);
  if (!ids.empty())
    mMenuHandler->executeMenu(this, ids, focus, checked, unsigned(mMediaIds.size()));
}
