// PtExColor.h - STAND-IN for the imaging code's colour-management exception.
//
// STAND-IN until "Fetchora metadata and imaging" lands: a PtException with a
// message, so that start-up can catch and show it.
#ifndef FETCHORA_SHELL_STANDINS_PTEXCOLOR_H
#define FETCHORA_SHELL_STANDINS_PTEXCOLOR_H

#include "fetchora/ptplatform/public/includes/PtException.h"

class PtExColor : public PtException {
public:
  // The message is cut to 255 units.
  PtExColor(const unsigned short* message, const PtExWhere& where, const PtException* cause);
  PtExColor(const PtExColor& other);

  const unsigned short* what() const override { return message; }
  PtExColor* cloneMe() const override { return new PtExColor(*this); }

  unsigned short message[256];
};

#endif
