// Test fixture: a started support layer, and a raise caught as a value.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStartup.h"

class SupportLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZQZoneInitialize(PtZQHeapZone());
    ZQInitialize();
  }
  void TearDown() override { ZQShutdown(); }
};

// Runs `body` in a guarded region; the raised code, or nothing.
template <typename Body>
std::optional<int32_t> RaisedBy(Body&& body) {
  return ZQGuard(
      [&]() -> std::optional<int32_t> {
        body();
        return std::nullopt;
      },
      [](int32_t code, const char*) -> std::optional<int32_t> { return code; });
}
