#include <gtest/gtest.h>

#include <windows.h>

int main(int argc, char** argv) {
    // A failed assertion must not wait for a click on a crash box under Wine.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
