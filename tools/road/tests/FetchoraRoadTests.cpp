// FetchoraRoadTests.cpp - Fetchora, started from Kelvra, downloading a card.
#include <gtest/gtest.h>

#include "tools/road/RoadTest.h"

using namespace road;

namespace {

}  // namespace
