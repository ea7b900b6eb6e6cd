//===- messaging/scripting/ExternalObjectTesting.h - Stand-in program folders ===//
//
// How tests point the library search of messaging/scripting/ExternalObject.h
// at folders of their own. Only the tests include it, besides the file that
// implements it.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_SCRIPTING_EXTERNALOBJECTTESTING_H
#define MESSAGING_SCRIPTING_EXTERNALOBJECTTESTING_H

#include "messaging/scripting/ExternalObject.h"

namespace NbObjects {

/// The folders the external libraries' search starts from (null: the
/// running program's).
void SetExternalObjectLayoutForTesting(const plat::app::BundleLayout* layout);

/// What the setters above change, which the implementation reads.
extern const plat::app::BundleLayout* gExternalObjectLayout;

} // namespace NbObjects

#endif
