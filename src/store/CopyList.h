#pragma once
// The list of game copies, rebuilt from the store folder on disk at every refresh.
#include <cstdint>
#include <future>
#include <optional>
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

    // Takes the texts over: a description can be megabytes.
    std::int32_t add(std::wstring Name, std::wstring Descr, std::wstring dirPath, std::wstring dirName,
                     std::int64_t sizeBytes);
    std::int32_t find(const std::wstring& dirPath, const std::wstring& dirName) const;
    void clear();
};

std::wstring getEnvVar(const std::wstring& name);
std::wstring getAppData();
// The program folder, a backslash and "minecrafts".
std::wstring storeFolder();
// Append the default entry, and every other listed copy, to copyList.
void loadDefaultCopy(TMCList& copyList);
void scanCopies(TMCList& copyList);
// scanCopies on the given store folder.
void scanStore(TMCList& copyList, const std::wstring& store);
// Rebuilds copyList from disk, then tells the store's host (which, with repaint, paints it at once and keeps
// the selection within it). A name-file failure throws IoError; the host hears of the shorter list first,
// without a repaint.
void refreshList(TMCList& copyList, bool repaint);

// The store listed on a thread of its own from the making of this object, so that the listing runs beside what
// start-up does meanwhile; the next refreshList takes it instead of listing again. A store whose listing would
// make a folder, write a name file or ask anything is not listed ahead, and a listing that failed is made
// again by the refresh, which reports the failure. What no refresh took is dropped.
class ListingAhead {
public:
    ListingAhead();
    ~ListingAhead();
    ListingAhead(const ListingAhead&) = delete;
    ListingAhead& operator=(const ListingAhead&) = delete;
    // The listing, once done, moved into copyList; false when there is none to take.
    bool take(TMCList& copyList);

private:
    std::wstring store_;
    std::future<std::optional<TMCList>> listing_;
};
