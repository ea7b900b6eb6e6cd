// PtTagLayout.cpp - a cell's tag categories, their shortened names and the entries of its tag line.
#include "fetchora/widgets/PtTagLayout.h"

#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/shell/IPtModelMediaInfo.h"
#include "fetchora/shellbase/IPtApplication.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"
#include "fetchora/widgets/PtMediaThumbnailRect.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

enum { kTagGenericIcon = 85, kTagFavoritesIcon = 17, kTagHiddenIcon = 18, kTagCollectionsIcon = 285 };
constexpr int kMaxTags = 100;
constexpr int kTagLayoutJapanese = 2;

// Collections count as named although they have a fixed icon, so they get text like the ordinary
// categories.
bool Named(int category) {
  return category != PtTagLayoutListItem::kFavorites && category != PtTagLayoutListItem::kHidden;
}

// Negative when a sorts before b.
int CompareNames(const QString& a, const QString& b) {
  if (LocaleSettings::mCurrentLocale == kTagLayoutJapanese)
    return AppUtils::shiftJISCompareStrings(a, b);
  // Lowering both names makes those that differ only in case compare as equal.
  return QString::localeAwareCompare(a.toLower(), b.toLower());
}

} // namespace

template <>
void PtTagList<PtTagLayoutListItem>::buildList(const IPtModelMediaInfo* media, bool withTags) {
  IPtApplication* app = TovikQt::gPtApp;
  // These early returns leave the list as it was. Items are added to what is there, so a caller
  // that rebuilds must clear() first.
  if (!media || media->isEmpty() || !app)
    return;
  const unsigned long* tags = media->getTagInfoArray();
  if (!tags)
    return;
  for (int i = 0; i < kMaxTags && tags[i] != 0; ++i) {
    const unsigned long tag = tags[i];
    const int category = app->getCategoryIdxFromTagId(tag);
    if (category == PtTagLayoutListItem::kNoCategory)
      continue;
    auto it = std::find_if(mItems.begin(), mItems.end(), [category](const auto& item) {
      return item->categoryIndex == category;
    });
    if (it == mItems.end()) {
      auto item = std::make_unique<PtTagLayoutListItem>();
      item->categoryIndex = category;
      if (withTags)
        item->tagIds.push_back(tag);
      mItems.push_back(std::move(item));
      continue;
    }
    // Without tags, one item for the category is enough, and the name lookups below are avoided.
    if (!withTags)
      continue;
    std::vector<unsigned long>& ids = (*it)->tagIds;
    const QString name = app->getTagName(tag);
    auto place = ids.begin();
    // Stepping over equal names as well keeps tags of the same name in the order of the media's
    // array.
    while (place != ids.end() && CompareNames(app->getTagName(*place), name) <= 0)
      ++place;
    ids.insert(place, tag);
  }
  // Special categories have negative numbers and so come first: 5, -2, 0 becomes -2, 0, 5.
  std::stable_sort(mItems.begin(), mItems.end(),
                   [](const auto& a, const auto& b) { return compareItems(*a, *b) < 0; });
}

void buildFormattedTagIconText(PtTagList<PtTagLayoutListItem>& list, int width,
                               const QFontMetrics& metrics, QStringList& names,
                               std::vector<int>& widths) {
  if (width <= 0)
    return;
  IPtApplication* app = TovikQt::gPtApp;
  // The results are added behind existing entries. names and widths must come in equally long,
  // since one index is used for both below.
  const size_t first = names.size();
  int total = 0;
  for (size_t i = 0; i < list.count(); ++i) {
    const PtTagLayoutListItem& item = list.at(i);
    if (!Named(item.categoryIndex))
      continue;
    QStringList parts;
    // The list has to be built with tags; otherwise tagIds is empty and so is the text.
    for (unsigned long tag : item.tagIds)
      parts << (app ? app->getTagName(tag) : QString());
    const QString text = parts.join(QStringLiteral(", "));
    names << text;
    widths.push_back(metrics.horizontalAdvance(text));
    total += widths.back();
  }
  const int named = int(names.size() - first);
  const int categories = int(list.count());
  // Each category, named or not, is counted with 24 pixels: the 20 for its icon slot and the 4
  // added beside a name. Testing named here also keeps the division below from dividing by zero.
  if (width >= total + 24 * categories || named == 0)
    return;
  const int share = (width - 24 * categories) / named;
  // Room that short names leave over goes to the long ones. For a width of 300 and names of 50 and
  // 300, share is (300 - 48) / 2 = 126, spare is 76, and the second name may take 202.
  int spare = 0;
  for (size_t i = first; i < size_t(names.size()); ++i)
    if (widths[i] < share)
      spare += share - widths[i];
  for (size_t i = first; i < size_t(names.size()); ++i) {
    if (widths[i] <= share)
      continue;
    const int limit = spare + share;
    const QString shortened = AppUtils::ellipsizeString(limit, 0, metrics, names[int(i)]);
    const int shortWidth = metrics.horizontalAdvance(shortened);
    // A name that cannot be shortened usefully becomes empty but keeps its entry, so the names
    // still line up with the categories.
    if (shortWidth > limit || shortened == QLatin1String("...")) {
      names[int(i)] = QString();
      widths[i] = 0;
    } else {
      names[int(i)] = shortened;
      widths[i] = shortWidth;
    }
    // What this name did not use passes to the next long one.
    spare = limit - widths[i];
  }
}

PtTagList<PtTagLayoutListItem>& PtMediaThumbnailRect::tagCategoryList(bool withTags) {
  // A list built without tags is thrown away once tags are wanted. A list with tags also serves
  // callers that do not need them, so it is never reduced.
  if (withTags && !mTagListHasTags) {
    mTagList.clear();
    mTagList.buildList(mMediaInfo, true);
    mTagListHasTags = true;
  } else if (!mTagListBuilt) {
    mTagList.buildList(mMediaInfo, false);
  }
  mTagListBuilt = true;
  return mTagList;
}

int PtMediaThumbnailRect::buildTagTextLayoutInformation(const QFontMetrics& metrics,
                                                        std::vector<TagTextLayout>& out,
                                                        bool forToolTips, int x, int y) {
  if (!hasTagIcons())
    return 0;
  return buildTagTextLayoutInformation(metrics, out, forToolTips, tagIconsPosition(x, y, metrics));
}

int PtMediaThumbnailRect::buildTagTextLayoutInformation(const QFontMetrics& metrics,
                                                        std::vector<TagTextLayout>& out,
                                                        bool forToolTips, const QRect& line) {
  // The list without tags answers this, so a media without categories causes no name lookups.
  if (tagCategoryList(false).isEmpty())
    return 0;
  const bool namesWanted = mFlags & kThumbTagNames;
  PtTagList<PtTagLayoutListItem>& list = tagCategoryList(forToolTips || namesWanted);
  const int slotCount = std::max(line.width() / 20, 1);
  const int categories = int(list.count());
  const bool overflow = slotCount < categories;
  // 0 means that every category has a slot, 1 that some share the generic icon, 2 that the line is
  // too narrow for more than that icon. A width of 50 gives 2 slots, so 3 categories answer 2; a
  // width of 100 gives 5, so 7 categories answer 1.
  const int answer = overflow ? (slotCount <= 3 ? 2 : 1) : 0;
  const bool showNames = namesWanted && !overflow;

  QStringList names;
  std::vector<int> widths;
  // showNames implies that the list already has its tags, so this call does not rebuild it and the
  // reference held in list stays good.
  if (showNames)
    buildFormattedTagIconText(tagCategoryList(true), line.width(), metrics, names, widths);

  const int iconTop = line.top() + (line.height() - 16) / 2;
  // Entries are placed from right to left, each moving left by 20 first, so the first icon starts
  // 16 before the right edge. On overflow the generic icon takes that place.
  int left = line.right() + 4;
  TagTextLayout generic;
  if (overflow) {
    generic.iconIndex = kTagGenericIcon;
    generic.iconPosition = QPoint(line.right() - 16, iconTop);
    left = line.right() - 16;
  }
  // With answer 2 only the generic icon is shown, but tooltips still need the loop to collect the
  // tags behind it.
  if (answer != 2 || forToolTips) {
    IPtApplication* app = TovikQt::gPtApp;
    // names has entries for named categories only, so it gets its own index, which goes down only
    // when a name is used.
    int name = int(names.size()) - 1;
    for (int c = categories - 1; c >= 0; --c) {
      const PtTagLayoutListItem& item = list.at(size_t(c));
      const int category = item.categoryIndex;
      const bool named = Named(category);
      int textWidth = -1;
      QString text;
      if (named && name >= 0 && showNames) {
        text = names[name];
        textWidth = widths[size_t(name)];
        --name;
      }
      left -= 20;
      if (textWidth >= 0)
        left -= textWidth + 4;
      TagTextLayout entry;
      entry.categoryIndex = category;
      entry.iconPosition = QPoint(left, iconTop);
      if (category == PtTagLayoutListItem::kFavorites || category == PtTagLayoutListItem::kHidden ||
          category == PtTagLayoutListItem::kCollections) {
        entry.tagIds = item.tagIds;
        entry.iconIndex = category == PtTagLayoutListItem::kFavorites ? kTagFavoritesIcon
                          : category == PtTagLayoutListItem::kHidden  ? kTagHiddenIcon
                                                                      : kTagCollectionsIcon;
      } else if (!overflow) {
        entry.tagIds = item.tagIds;
        if (app)
          entry.pixmap = app->getCategoryIcon(category, 16);
      } else {
        // The generic entry gathers the tags of the ordinary categories it stands for.
        if (forToolTips)
          generic.tagIds.insert(generic.tagIds.end(), item.tagIds.begin(), item.tagIds.end());
        // Gives the slot back. Names are off during overflow, so exactly 20 was taken.
        left += 20;
        continue;
      }
      entry.text = text;
      // The corners of a QRect belong to it, hence the - 1: text 40 wide with left at 100 covers
      // 116 to 155.
      if (textWidth >= 0)
        entry.textRect = QRect(QPoint(left + 16, iconTop),
                               QPoint(left + 16 + textWidth - 1, iconTop + line.height() - 1));
      if (entry.iconIndex != -1 || !entry.pixmap.isNull())
        out.push_back(entry);
    }
  }
  if (overflow)
    out.push_back(generic);
  return answer;
}
