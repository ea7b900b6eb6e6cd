//===- core/metadata/TemplateProperties.h - What templates leave alone ----===//
//
// A metadata template brings descriptive metadata to files, never what
// belongs to one file alone: the raw converter's settings, the label and
// rating, the history and unique id, the orientation, dimensions, bit
// depth and resolution. Templates applied through the metadata panel and
// the publish operator's templates both drop these first.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_METADATA_TEMPLATEPROPERTIES_H
#define CORE_METADATA_TEMPLATEPROPERTIES_H

#include "platform/xmp/XMPClient.h"

namespace KelvraCore {

/// Removes those properties from a template packet; never throws.
void RemoveTemplateExcludedProperties(SXMPMeta& packet);

} // namespace KelvraCore

#endif
