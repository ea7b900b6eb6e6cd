//===- platform/app/PlatHelp.h - The help client --------------------------===//
//
// The program's help pages, shown in the desktop's web browser, in place of
// the suite's help-viewer client. A product keeps its pages as HTML files
// among the program's resources:
//
//   <resources>/Help/<product key>/<locale>/<page>.html
//
// A page is looked for in the client's locale ("de_DE"), then in its
// language alone ("de"), then in "en_US" and "en". Found, it opens through
// the desktop's opener (xdg-open), the way the desktop opens any HTML file.
//
// Answers are File Manager result codes. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_APP_PLATHELP_H
#define PLATFORM_APP_PLATHELP_H

#include <cstdint>
#include <string>

namespace plat::help {

/// Readies the client for the pages of PRODUCTKEY in LOCALE (UTF-8, such
/// as "en_US"); OPTIONS is unused. 0, or -50 for an empty or unsafe key.
int32_t InitializeTovikHelpClient(const std::string& productKey, const std::string& locale, int32_t options);
/// Shows PAGE (a page name such as "HV_HOME") of the product readied last:
/// 0 when the browser was started, -50 for a bad name or a client not
/// readied, -43 when no locale has the page, -10814 when no web browser is
/// set up to open it (no application listed for HTML files themselves, no
/// x-www-browser or www-browser on PATH, no $BROWSER), -50 when the opener
/// cannot start.
int32_t DisplayTovikHelpClientPage(const std::string& page);
/// Whether a web browser is set up to open an HTML file, as above.
bool HaveWebBrowser();

/// The file that a page of a product in a locale is read from under
/// HELPFOLDER ("" when none): the lookup above, for the client and tests.
std::string HelpPageFile(const std::string& helpFolder, const std::string& productKey, const std::string& locale,
                         const std::string& page);

} // namespace plat::help

#endif
