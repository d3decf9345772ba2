#pragma once
// The list of game copies, rebuilt from the store folder on disk at every refresh.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct MCDir {
    std::wstring Name;
    std::wstring Descr;
    std::wstring dirPath;
    std::wstring dirName;
    std::int64_t Size = 0; // whole megabytes
};

class TMCList {
public:
    std::vector<MCDir> Items;
    std::int32_t ItemsCount = 0;

    std::int32_t add(const std::wstring& Name, const std::wstring& Descr, const std::wstring& dirPath,
                     const std::wstring& dirName, std::int64_t sizeBytes);
    std::int32_t find(const std::wstring& dirPath, const std::wstring& dirName) const;
    void clear();
};

// Made by the main window's creation, released by its destruction.
extern std::unique_ptr<TMCList> copyList;

std::wstring getEnvVar(const std::wstring& name);
std::wstring getAppData();
// The program folder, a backslash and "minecrafts".
std::wstring storeFolder();
void loadDefaultCopy();
void scanCopies();
// Rebuilds copyList from disk; with repaint, runs the main window's paint handler at once.
void refreshList(bool repaint);
