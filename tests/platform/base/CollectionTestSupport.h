// Shared by the array and list tests.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>

// A bad index or position asserts in debug builds and throws in optimised ones.
#ifdef NDEBUG
#define EXPECT_OUT_OF_RANGE(statement) EXPECT_THROW(statement, std::out_of_range)
#else
#define EXPECT_OUT_OF_RANGE(statement) EXPECT_DEATH(statement, "out of range")
#endif
