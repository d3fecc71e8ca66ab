// A fixture for tests of the functions that take work memory: each test starts with a
// fresh count of core-library requests and ends by checking that every block handed out
// was given back exactly once.
#pragma once

#include <gtest/gtest.h>

#include "support/core_double.h"

namespace coretest {

class CoreAccounting : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        EXPECT_EQ(liveBlocks(), 0) << "work blocks outlived the test";
        EXPECT_EQ(badReleases(), 0) << "releases of null or of unknown blocks";
    }
};

}  // namespace coretest
