#pragma once
// What the store and the launch ask of the program around them, so that neither knows a window: to show a
// message or a yes/no question and wait for the answer, to hear that a list was rebuilt, to start the game on
// a copy (the launch sits above the store), the window a started program belongs to, and the end of the
// program. The windows install theirs at start-up; tests install their own.
#include <windows.h>

#include <string>

class TMCList;

enum class Prompt { Message, Question };

class TStoreHost {
  public:
    virtual ~TStoreHost() = default;
    // Waits for the answer; true when a question was answered "Tak".
    virtual bool ask(const std::wstring& text, Prompt prompt) = 0;
    // list was rebuilt from disk. With repaint it is shown at once; then a selection past its end falls to
    // its last entry.
    virtual void listChanged(const TMCList& list, bool repaint) = 0;
    // Starts the game on list.Items[index] (0-based, valid), as a double click on its tile does.
    virtual void launch(TMCList& list, int index) = 0;
    virtual HWND ownerWindow() = 0;
    // The game has started: the event loop ends, without the close question.
    virtual void quit() = 0;
};

// The installed host; until one is installed, one that shows nothing, answers "Nie" and ends nothing.
TStoreHost& storeHost();
// nullptr puts the silent one back.
void installStoreHost(TStoreHost* host);
