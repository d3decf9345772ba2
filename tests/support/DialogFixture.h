#pragma once
// The dialog Form2 on its own in a test process: the look loaded, a program folder of the test's own with an
// empty store, and the window's pixels as they stand on the screen.
#include "TempTree.h"

#include "ui/Dialog.h"
#include "ui/toolkit/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The window's client area as it stands on the screen, read back from its device context.
std::vector<std::uint32_t> windowPixels(const tk::TWindow& window);

class DialogFixture : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A task window over source, as the commands open it, with the question given.
    void openTask(std::int8_t task, const std::wstring& source, const std::wstring& target,
                  const std::wstring& question, bool fromDefault = false);
    // A copy task's window shown as it looks while the task runs: "Tak" and "Nie" gone, the running text.
    void showRunningCopy();

    TempTree tree;
    std::wstring store;
    // What the window openTask opened works on, and the task's outcome.
    DialogTask openedTask;
};
