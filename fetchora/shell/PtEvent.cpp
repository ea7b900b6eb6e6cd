// PtEvent.cpp - out-of-line destructors, so each event class has one home for its type information.
#include "fetchora/shell/PtEvent.h"

PtEvent::~PtEvent() = default;

PtImageViewUpdateEvent::~PtImageViewUpdateEvent() = default;
