// PtWidgetStatics.cpp - the grid's and widgets' process-wide constants.
#include "fetchora/shell/PtWidgetStatics.h"

const QColor kVideoBackgroundColor(222, 222, 222);
