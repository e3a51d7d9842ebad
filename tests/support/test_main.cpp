// Main of the plain test programs: a QCoreApplication (timers and nested
// event loops work, no display needed) inside the test sandbox.
#include "test_env.h"

#include <QCoreApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    kvtest::kv_test_env_init();
    int rc = 0;
    {
        QCoreApplication app(argc, argv);
        testing::InitGoogleMock(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    kvtest::kv_test_env_cleanup();
    return rc;
}
