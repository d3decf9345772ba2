#pragma once
// What the store asks of the program around it, so that it knows no window: to show a message or a yes/no
// question and wait for the answer, to hear that a list was rebuilt, and to start the game on a copy (the
// launch sits above the store). Start-up installs the windows' host once the dialog is made; tests install
// their own.
#include <string>

class TMCList;

enum class Prompt { Message, Question };

class TStoreHost {
  public:
    virtual ~TStoreHost() = default;
    // Waits for the answer; true when a question was answered "Tak".
    virtual bool ask(const std::wstring& text, Prompt prompt) = 0;
    // The list was rebuilt from disk; with repaint, whoever shows it shows it at once.
    virtual void listChanged(const TMCList& list, bool repaint) = 0;
    // Starts the game on list.Items[index] (0-based, valid), as a double click on its tile does.
    virtual void launch(TMCList& list, int index) = 0;
};

// The installed host; until one is installed, one that shows nothing, answers "Nie" and starts nothing.
TStoreHost& storeHost();
// nullptr puts the silent one back.
void installStoreHost(TStoreHost* host);
