//===- platform/text/PlatLocale.h - The user's locale as ICU sees it ------===//
#ifndef PLATFORM_TEXT_PLATLOCALE_H
#define PLATFORM_TEXT_PLATLOCALE_H

#include <string>

namespace plat::text {

/// ICU's default locale as language and country, lower-cased ("en_us");
/// "en_us" when it names no language. At most 16 bytes.
std::string DefaultLocaleIdentifier();

} // namespace plat::text

#endif
