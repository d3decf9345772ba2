#pragma once
// Folder utilities: measuring, copying and deleting whole trees with progress. They return bool and never show
// anything; the caller decides what a failure means to the user.
#include <cstdint>
#include <string>

// percent is computed from bytes (or from files when the tree holds no bytes); filesDone counts files only.
using TProgressProc = void (*)(std::uint8_t percent, std::int64_t filesTotal, std::int64_t filesDone);

std::wstring parentDir(const std::wstring& path);
bool isValidDirName(const std::wstring& name);
// Adds the tree's byte and file counts to bytes and files; a missing folder leaves them alone.
void measureDir(const std::wstring& path, std::int64_t& bytes, std::int64_t& files);
bool copyDir(const std::wstring& source, const std::wstring& destParent, const std::wstring& newName,
             TProgressProc progress);
bool deleteDir(const std::wstring& folder, TProgressProc progress);
