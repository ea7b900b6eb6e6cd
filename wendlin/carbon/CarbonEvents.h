//===- wendlin/carbon/CarbonEvents.h - Native key and mouse events --------===//
//
// Turns the platform's keyboard and mouse events (plat::Event records of the
// classes 'keyb', 'text' and 'mous') into the element model's key states,
// modifier and lock masks.
//
// Modifier words are the platform's: command bit 8, shift 9, capitals lock
// 10, option 11, control 12, num lock 16; the right-hand Shift, Option and
// Control keys add 0x2000, 0x4000 and 0x8000. The platform sets no
// right-hand bits, so they come from the native key of the event ('ksym').
// Main thread only.
//
//===----------------------------------------------------------------------===//
#pragma once

#include <cstdint>

#include "platform/loop/PlatEvent.h"
#include "wendlin/events/KeyState.h"

namespace Wendlin {

constexpr uint32_t kRightShiftBit = 0x2000;
constexpr uint32_t kRightOptionBit = 0x4000;
constexpr uint32_t kRightControlBit = 0x8000;

KeyModifierState modifiersFromCarbon(uint32_t word);
KeyModeState locksFromCarbon(uint32_t word);
/// From the keyboard held now.
KeyModifierState currentModifiers();
KeyModeState currentLocks();

/// 0 standard, 1 left, 2 right, 3 numeric keypad. rightBits holds the
/// right-hand bits of the modifier keys held (0x2000, 0x4000, 0x8000).
int32_t keyLocation(uint32_t keyCode, uint32_t modifierMask, uint32_t rightBits);

/// The right-hand bit of the modifier key an event's native key names; 0
/// for every other key.
uint32_t rightBitOfEvent(const plat::Event& event);

/// A raw key event ('keyb') with one MacRoman character, or a text event
/// ('text' kind 2) with one UTF-16 unit and its keyboard event; any other
/// event, or more text, gives the empty key state.
KeyState keyStateFromEvent(const plat::Event& event);

/// The one key among the codes 0 to 127 held now, the modifier keys aside,
/// as a key identifier; 255 when none or several are held.
int32_t currentKey();

/// 'mbtn': 1 → 0 (primary), 2 → 2 (secondary), others → 1; -1 without it.
int32_t mouseButtonOfEvent(const plat::Event& event);

/// 'cprt' when present, else 0.
int32_t controlPartOfEvent(const plat::Event& event);

} // namespace Wendlin
