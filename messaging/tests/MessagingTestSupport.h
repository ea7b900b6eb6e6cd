// Helpers shared by the messaging tests.
#pragma once

#include <string>

#include "messaging/runtime/SoString.h"

namespace messaging_testing {

inline std::string Text(const NbObjects::SoString& s) { return std::string(s.data, std::size_t(s.length)); }

} // namespace messaging_testing
