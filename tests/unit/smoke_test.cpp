/*
 * Checks the ANSI code page the tests run under.
 */
#include <gtest/gtest.h>

#include <windows.h>

// Under another page, the store tests' expected name-file bytes would differ.
TEST(Platform, PolishCodePageUnderTests) { EXPECT_EQ(GetACP(), 1250u); }
