#include "platform/WindowsEnv.h"

#include <gtest/gtest.h>

TEST(WindowsEnv, IsTheDefault) {
    EXPECT_NE(dynamic_cast<WindowsEnv*>(Env::Default()), nullptr);
}
