/*
 * Checks that a freshly started headless device's clock reads zero.
 */
#include "tests/device_fixture.h"

using DeviceStart = DeviceTest;

TEST_F(DeviceStart, ClockStartsAtZero) { EXPECT_EQ(headless::Now(), 0u); }
