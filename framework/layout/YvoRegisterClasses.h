//===- framework/layout/YvoRegisterClasses.h - The framework's builders ---===//
//
// Every framework view class that a layout description can name has a
// builder that registers itself under the class name when first asked for
// (its class's GetBuilder). YvoRegisterClasses asks each of them once, so
// that all are linked into the program and present in the registry before
// a description is evaluated; it has no other effect and may be called any
// number of times. It also runs before main, once the layout layer is
// linked (the process keeps it linked, FrameworkStatics.h).
//
// The classes whose own code has not been written yet (the tab panes and
// frames, the tab enclosure and the size bars) are not listed: a
// description that names one finds no builder and makes no view there.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_LAYOUT_YVOREGISTERCLASSES_H
#define FRAMEWORK_LAYOUT_YVOREGISTERCLASSES_H

namespace Tarvo {

void YvoRegisterClasses();

} // namespace Tarvo

#endif
