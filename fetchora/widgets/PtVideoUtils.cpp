// PtVideoUtils.cpp - the grid's player factory: null unless the engine or a test installs one.
#include "fetchora/widgets/PtVideoUtils.h"

#include <utility>

inline namespace PtGridLinks {
namespace PtVideoUtils {

namespace {
Factory& installed() {
  static Factory factory;
  return factory;
}
} // namespace

void setStreamingMediaFactory(Factory factory) { installed() = std::move(factory); }

PtStreamingMedia* createStreamingMediaObject(const QString& path, QWidget* widget,
                                             const QRect& rect, bool fit, eStreamingTechnology,
                                             bool) {
  if (!installed())
    return nullptr;
  PtStreamingMedia* player = installed()(path, widget, rect, fit);
  if (player && !player->isLoaded()) {
    delete player;
    return nullptr;
  }
  return player;
}

} // namespace PtVideoUtils
} // namespace PtGridLinks
