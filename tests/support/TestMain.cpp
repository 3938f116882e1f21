#include <gtest/gtest.h>

#include "platform/Dispatch.h"

int main(int argc, char** argv) {
    platform::setCurrentThreadAsMain();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
