// PtMessageBox.h - forwards to the widget kit's message box.
//
// The alerts now come from the widget kit; this header only keeps code that
// still includes it building. Include fetchora/tovikqt/widgets/PtMessageBox.h
// instead; the arguments end with the escape result, then the default button.
#ifndef FETCHORA_SHELL_STANDINS_PTMESSAGEBOX_H
#define FETCHORA_SHELL_STANDINS_PTMESSAGEBOX_H

#include "fetchora/tovikqt/widgets/PtMessageBox.h"

#endif
