#pragma once
// The two store changes made outside the dialog's tasks: a new, empty copy and a rewritten name file.
// Both end with a refresh of copyList; a name-file failure throws IoError before the refresh.
#include <string>

class TMCList;

// Makes minecrafts\<folderName> with its name file, then offers to start the game on it.
void createCopy(TMCList& copyList, const std::wstring& folderName, const std::wstring& displayName,
                const std::wstring& descr);
// Rewrites <folder>\name; the folder must exist.
void writeCopyInfo(TMCList& copyList, const std::wstring& folder, const std::wstring& displayName,
                   const std::wstring& descr);
