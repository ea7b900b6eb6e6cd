//===- application/browser/MessagingTargets.h - Other programs -----------===//
//
// What the browser asks of the inter-application messaging layer: the
// display names its target registry knows, the installed targets (the
// image editor "tessaline" among them), whether one runs, bringing one to
// the front and launching one. Without a registry (messaging not set up)
// nothing is known, installed or running, and nothing is launched.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_MESSAGINGTARGETS_H
#define APPLICATION_BROWSER_MESSAGINGTARGETS_H

#include <vector>

#include "framework/text/CString.h"

namespace KelvraUI {

/// The display name the registry holds for the application a target
/// specifier names (name, version and locale); empty when it has none.
Tarvo::CString GetTargetDisplayName(const Tarvo::CString& specifier);
/// Whether an installed target's name holds "tessaline"; asked once per
/// run.
bool IsTessalineInstalled();
/// The specifiers of the installed targets, in the registry's order.
std::vector<Tarvo::CString> GetKnownTargetNames();
bool IsTargetRunning(const Tarvo::CString& specifier);
void BringTargetToFront(const Tarvo::CString& specifier);
/// Starts the target with the launch parameters the messaging layer adds;
/// nothing when it is running already or not installed.
void LaunchTarget(const Tarvo::CString& specifier, const Tarvo::CString& arguments);

} // namespace KelvraUI

#endif
