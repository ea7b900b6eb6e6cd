// PtExColor.cpp - STAND-IN colour-management exception.
#include "fetchora/shell/standins/PtExColor.h"

#include <cstring>

// Keeps the message in the object's own array, so it outlives the caller's text; null text gives
// an empty message.
PtExColor::PtExColor(const unsigned short* text, const PtExWhere& where, const PtException* cause)
    : PtException(where, cause)
{
  unsigned int n = 0;
  for (; text && text[n] && n < 255; ++n)
    message[n] = text[n];
  message[n] = 0;
}

PtExColor::PtExColor(const PtExColor& other) : PtException(other)
{
  std::memcpy(message, other.message, sizeof message);
}
