//===- core/nodes/cache/ExtensionStandIn.cpp - Handlers and models --------===//

#include "core/nodes/cache/ExtensionStandIn.h"

namespace KelvraCore {
inline namespace cache_standin {

FileSystemModel::~FileSystemModel() = default;

} // namespace cache_standin
} // namespace KelvraCore
