//===- framework/runtime/CError.cpp - A failure with texts of its own -----===//
#include "framework/runtime/CError.h"

namespace Tarvo {

CError::CError(const std::exception&) : fSilent(false), fShowAlert(true) {}

} // namespace Tarvo
