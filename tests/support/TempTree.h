#pragma once
// Fixture library shared by every test area: throw-away folder trees inside the Wine drive, files of given
// sizes and attributes, a file held open by another process, and real folder links.
//
// Everything here uses Win32 directly and none of the program's own file code, so a fault in the code under
// test cannot hide itself in the fixture.
#include <cstdint>
#include <string>
#include <vector>

// "/a/b" -> "Z:\a\b" (Wine maps the Unix root to drive Z:).
std::wstring unixToWine(const std::string& unixPath);
// The Unix path Wine uses for a Windows path; empty when not running under Wine or the path cannot be mapped.
std::string wineToUnix(const std::wstring& winePath);
// Runs a Unix program to its end (under Wine only); true when it exited with 0.
bool runUnix(const std::vector<std::string>& argv);
std::string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& text);
// Full Windows path of tests/helpers/<name>.cpp built as <build>/helpers/<name>.exe.
std::wstring helperExe(const std::wstring& name);

// File, folder or link; Wine shows no link whose target is gone, so such a link counts as missing.
bool pathExists(const std::wstring& path);
// The whole content of a file; an unreadable file fails the running test and gives "".
std::string readFile(const std::wstring& path);
// The deterministic content makeFile writes for a size, to compare copies against.
std::string patternContent(std::int64_t size);
// Every entry below folder, relative, sorted; folders and folder links end with '\'. Links are not entered.
std::vector<std::wstring> listTree(const std::wstring& folder);
// Removes a tree: clears read-only, removes links without entering them. True when nothing is left.
bool removeTree(const std::wstring& path);
// Makes a Unix symbolic link (Wine shows it as a folder link, attributes DIRECTORY|REPARSE_POINT, when the
// target is a folder). Both arguments are Windows paths; the target must exist. True when the link was made.
bool makeUnixSymlink(const std::wstring& linkPath, const std::wstring& targetPath);

// A unique folder under the Wine temp folder (GetTempPathW), inside a folder for this process so test
// programs running side by side never meet; removed with everything in it when the object goes.
// Relative paths may use '/' or '\'.
class TempTree {
  public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::wstring& root() const { return root_; }
    std::wstring path(const std::wstring& rel = L"") const; // root for ""
    std::wstring makeDir(const std::wstring& rel);          // every missing level; returns the full path
    std::wstring makeFile(const std::wstring& rel, std::int64_t size); // patternContent(size); parents made
    std::wstring makeFile(const std::wstring& rel, const std::string& content);
    void setAttributes(const std::wstring& rel, std::uint32_t attributes);
    std::uint32_t attributes(const std::wstring& rel) const; // INVALID_FILE_ATTRIBUTES when missing
    bool exists(const std::wstring& rel) const;

  private:
    std::wstring root_;
};

// Keeps a file open with no sharing in another process (tests/helpers/holdfile.exe) until the object goes,
// so every attempt to open, copy or delete it fails the way a file in use by another program does.
class HeldFile {
  public:
    explicit HeldFile(const std::wstring& path);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return held_; } // the helper reported the file open

  private:
    void* process_ = nullptr;
    void* stdinWrite_ = nullptr;
    bool held_ = false;
};
