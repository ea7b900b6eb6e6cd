//===- core/fileops/SetRatingsOperator.h - Star ratings of files ---===//
//
// SetRatingsOperator gives files a rating (xmp "Rating": -1 rejected, 1 to
// 5 stars, none for no rating) as one operation over a list of requests,
// absolute or (mode 1) relative to the file's current rating and kept
// between -1 and 5. Files go to XMP or to their folder's labels-and-
// ratings file as labels do (SetLabelsOperator.h); a request that changes
// nothing writes nothing. The rating -42 clears the rating and the label
// of an XMP file at once.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_FILES_SETRATINGSOPERATOR_H
#define CORE_OPERATORS_FILES_SETRATINGSOPERATOR_H

#include <cstdint>
#include <vector>

#include "core/fileops/SetLabelsOperator.h"

namespace KelvraCore {

struct RatingEntry {
  KelvraNodeRef node;
  int32_t rating = 0;
};

class SetRatingsOperator : public SetXMPOperator {
public:
  enum : int32_t { kRatingAbsolute = 0, kRatingRelative = 1 };
  /// The rating that clears the rating and the label of an XMP file.
  static constexpr int32_t kClearRatingAndLabel = -42;

  static boost::shared_ptr<SetRatingsOperator> Create(const std::vector<RatingEntry>& ratings,
                                                      int32_t mode, const CallbackRef& callback,
                                                      int32_t option, bool noDialog,
                                                      const Tarvo::CString& progressMessage);

  void Start() override;
  boost::shared_ptr<MutableMetadata> GetMetadataToWrite(const KelvraNodeRef& node) override;

  /// The rating a request asks for, given the file's current one.
  static int32_t NewRating(int32_t requested, int32_t current, int32_t mode);

protected:
  SetRatingsOperator(const std::vector<RatingEntry>& ratings, int32_t mode,
                     const CallbackRef& callback, int32_t option, bool noDialog,
                     const Tarvo::CString& progressMessage);

private:
  const RatingEntry* Find(const KelvraNodeRef& node) const;

  std::vector<RatingEntry> fRatingEntries;
  int32_t fRatingMode;
};

} // namespace KelvraCore

#endif
