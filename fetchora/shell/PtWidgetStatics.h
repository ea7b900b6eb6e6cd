// PtWidgetStatics.h - process-wide constants of the thumbnail grid and widgets.
#ifndef FETCHORA_SHELL_PTWIDGETSTATICS_H
#define FETCHORA_SHELL_PTWIDGETSTATICS_H

#include <QColor>

// The background of the video widgets: red, green and blue 222.
extern const QColor kVideoBackgroundColor;

#endif
