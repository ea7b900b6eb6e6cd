// Drops into the content pane and drags out of it.
#include <gtest/gtest.h>
