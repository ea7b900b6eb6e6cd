//===- platform/app/PlatClipboard.h - Text on the desktop's clipboard -----===//
//
// Puts plain text on the desktop's general clipboard, for copies made
// outside text fields (which reach the clipboard through plat::txn), and
// reads it back. The clipboard is QClipboard's; text goes in and comes out
// as UTF-8, without a terminator and unchanged.
//
// Main thread only, once the event loop is set up.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_APP_PLATCLIPBOARD_H
#define PLATFORM_APP_PLATCLIPBOARD_H

#include <string>
#include <string_view>

namespace plat::app {

/// Replaces the clipboard's contents by the text.
void PutClipboardText(std::string_view utf8);
/// The clipboard's text; empty when it holds none.
std::string ClipboardText();

} // namespace plat::app

#endif // PLATFORM_APP_PLATCLIPBOARD_H
