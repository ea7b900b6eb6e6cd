//===- application/shell/PreviewItemActions.h - Item actions --------------===//
//
// Rating, labelling, rotating and opening the items of a preview
// browser (application/dialogs/OperationDialogs.h implements it).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_PREVIEWITEMACTIONS_H
#define APPLICATION_SHELL_PREVIEWITEMACTIONS_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "core/nodes/InfosetValue.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {

/// What rating, labelling, rotating and opening the items of a preview
/// browser (the Preview panel, review mode) does.
class PreviewItemActions {
public:
  virtual ~PreviewItemActions() = default;

  using Node = boost::shared_ptr<KelvraCore::KelvraNode>;

  /// Turns the item by degrees (a multiple of 90).
  virtual void Rotate(const Node& node, int32_t degrees) = 0;
  /// label 1..4; rating 0..5, 255 the reject; the rating a step up or
  /// down; the rating toggled.
  virtual void Label(const Node& node, int32_t label) = 0;
  virtual void Rate(const Node& node, int32_t rating) = 0;
  virtual void AdjustRating(const Node& node, int32_t step) = 0;
  virtual void ToggleRating(const Node& node) = 0;
  /// Opens the items in the raw converter, or in their applications.
  virtual void OpenInRawConverter(const KelvraCore::NodeList& nodes) = 0;
  virtual void Open(const KelvraCore::NodeList& nodes) = 0;
};

} // namespace KelvraUI

#endif
