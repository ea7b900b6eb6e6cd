// CUIOrderingOptionsEnum.h - the enumerator through which the sink orders or hides the dialog's
// option sections.
#ifndef FETCHORA_DIALOG_CUIORDERINGOPTIONSENUM_H
#define FETCHORA_DIALOG_CUIORDERINGOPTIONSENUM_H

#include "fetchora/engine/CBaseImpl.h"

#include <cstdint>
#include <vector>

// One section of the options column: its place (smaller first; -1 hides it)
// and its identifier.
struct CPropUIOrderOptions {
  enum { kVersion = 0, kSize = 16 };
  CProp hdr;
  int32_t order;
  int32_t identifier;
};
static_assert(sizeof(CPropUIOrderOptions) == CPropUIOrderOptions::kSize);

// Identifiers (and initial orders) of the download dialog's four sections.
enum : int32_t {
  kOrderLocationSection = 0, // target folder, subfolder, rename
  kOrderMetadataSection = 1,
  kOrderCustomSection = 2,   // the sink's own
  kOrderAutoDownloadRow = 3, // -1 also marks automatic download unavailable
};
constexpr int32_t kOrderHidden = -1;

template <class T> struct UIOrderOptionsSortPredicate {
  bool operator()(const T& a, const T& b) const { return a.order < b.order; }
};

// The dialog's four-section list handed to the sink's UI capabilities. The
// sink may walk it with Reset and Next and change the entry the last Next
// handed out with Set; it must release any reference it added before the
// call returns. Used on the main thread; only the count is atomic.
class CUIOrderingOptionsEnum : public CBaseImpl<IUIOrderingOptionsEnum> {
public:
  explicit CUIOrderingOptionsEnum(std::vector<CPropUIOrderOptions> list);
  CUIOrderingOptionsEnum& operator=(const CUIOrderingOptionsEnum& other);

  // The four sections in identifier order, each at its own order.
  static std::vector<CPropUIOrderOptions> dialogSections();

  // kQuixErrFail for a null count; else the number of entries and kQuixOk.
  int32_t GetCount(int32_t* count) override;
  // Copies the next entry's order and identifier into the record (whose
  // header is neither read nor written) and moves on; kQuixEnumEnd at the
  // end, until Reset.
  int32_t Next(CProp* item) override;
  int32_t Reset() override;
  // Copies order and identifier into the entry the last Next handed out;
  // kQuixErrFail when no Next has done so since the start or the last Reset.
  int32_t Set(CProp* item) override;

  // Sorts by order, smallest first (equal orders in any order); the position
  // goes back to the first entry.
  int32_t SortByOrder();

  const std::vector<CPropUIOrderOptions>& entries() const { return mList; }

private:
  std::vector<CPropUIOrderOptions> mList;
  std::size_t mPosition = 0;
};

#endif
