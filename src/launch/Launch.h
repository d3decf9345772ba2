#pragma once
// Starting the game's launcher on one copy: APPDATA is pointed at the copy, then Minecraft.exe is started
// through the shell, and the program ends on success.
#include <windows.h>

#include <cstdint>
#include <string>

class TMCList;

// Sets a variable of the program's own environment, inherited by every process started afterwards.
// Returns 0 on success, otherwise the system's error code.
int setEnvVar(const std::wstring& name, const std::wstring& value);

// The Polish text for a result of the shell-open call; starts with a small letter, no full stop.
std::wstring shellErrorText(std::int32_t code);

// The shell-open call as the program makes it: "open", the file, no parameters, no working folder,
// SW_SHOWNORMAL; the result as a signed 32-bit value (> 32 is success). Tests replace it to see the call
// or to return an error code; nullptr is not allowed.
extern std::int32_t (*shellOpen)(HWND owner, const std::wstring& file);
std::int32_t shellOpenDefault(HWND owner, const std::wstring& file);

// What the launch needs of the program besides the store's host: the window a started program belongs to, and
// the end of the program once the game runs. The windows install theirs with the store's; tests their own.
class TLaunchHost {
  public:
    virtual ~TLaunchHost() = default;
    virtual HWND ownerWindow() = 0;
    // The event loop ends, without the close question.
    virtual void quit() = 0;
};

// The installed host; until one is installed, one that names no window and ends nothing.
TLaunchHost& launchHost();
// nullptr puts the silent one back.
void installLaunchHost(TLaunchHost* host);

// Launches copyList.Items[index] (0-based, valid). Ends the program on success; otherwise shows exactly
// one message (through the store's host) and leaves the program running.
void launchCopy(TMCList& copyList, int index);
