// LocaleScope.h - sets the date locale (LC_TIME, with LC_ALL cleared) and
// TZ for one test and puts the old values back afterwards. ICU's data is
// used, not the C library's, so the locales need not be generated.
#ifndef CORE_METADATA_TESTS_LOCALESCOPE_H
#define CORE_METADATA_TESTS_LOCALESCOPE_H

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace test_locale {

class LocaleScope {
public:
  explicit LocaleScope(const char* locale, const char* tz = "UTC")
      : fAll(Get("LC_ALL")), fTime(Get("LC_TIME")), fTZ(Get("TZ")) {
    unsetenv("LC_ALL");
    setenv("LC_TIME", locale, 1);
    setenv("TZ", tz, 1);
    tzset();
  }
  ~LocaleScope() {
    Put("LC_ALL", fAll);
    Put("LC_TIME", fTime);
    Put("TZ", fTZ);
    tzset();
  }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

private:
  static std::optional<std::string> Get(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void Put(const char* name, const std::optional<std::string>& v) {
    if (v)
      setenv(name, v->c_str(), 1);
    else
      unsetenv(name);
  }
  std::optional<std::string> fAll, fTime, fTZ;
};

} // namespace test_locale

#endif
