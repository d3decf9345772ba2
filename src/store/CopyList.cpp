#include "store/CopyList.h"

#include "store/DirUtil.h"
#include "store/FileSystem.h"
#include "store/NameFile.h"
#include "store/StoreHost.h"

#include <windows.h>

#include <cmath>
#include <utility>

namespace {

const wchar_t* const kDefaultFolder = L"0default";
const wchar_t* const kNameFile = L"name";
// Enumeration mask of the scan: folders and plain files, hidden and system entries left out.
constexpr std::uint32_t kScanMask = 16;

std::wstring defaultFolder() { return joinPath(storeFolder(), kDefaultFolder); }

std::int64_t measuredBytes(const std::wstring& folder) {
    std::int64_t bytes = 0;
    std::int64_t files = 0;
    measureDir(folder, bytes, files);
    return bytes;
}

void addDefaultEntry(TMCList& copyList, const std::wstring& nameFile) {
    TNameFile file;
    file.open(nameFile);
    // No fallback texts for the default entry: a missing line is just empty.
    std::wstring name = file.readLine();
    std::wstring descr = file.readLine();
    file.close();

    const std::wstring appData = getAppData();
    const std::int64_t bytes = measuredBytes(joinPath(appData, L".minecraft"));
    copyList.add(std::move(name), std::move(descr), appData, L".", bytes);
}

// The listing ahead that the next refresh takes; set and read on the thread that made it.
ListingAhead* listingAhead = nullptr;

} // namespace

std::int32_t TMCList::add(std::wstring Name, std::wstring Descr, std::wstring dirPath, std::wstring dirName,
                          std::int64_t sizeBytes) {
    ++ItemsCount;
    Items.resize(static_cast<std::size_t>(ItemsCount));
    MCDir& entry = Items.back();
    entry.dirPath = std::move(dirPath);
    entry.dirName = std::move(dirName);
    entry.Name = std::move(Name);
    entry.Descr = std::move(Descr);
    // The megabytes in floating point, floored and held in 32 bits: for every real folder size, its whole
    // megabytes.
    const double megabytes = static_cast<double>(sizeBytes) / 1024.0 / 1024.0;
    entry.Size = static_cast<std::int64_t>(static_cast<std::int32_t>(std::floor(megabytes)));
    return ItemsCount - 1;
}

std::int32_t TMCList::find(const std::wstring& dirPath, const std::wstring& dirName) const {
    for (std::int32_t i = 0; i < ItemsCount; ++i) {
        const MCDir& entry = Items[static_cast<std::size_t>(i)];
        if (entry.dirPath == dirPath && entry.dirName == dirName) return i;
    }
    return -1;
}

void TMCList::clear() {
    ItemsCount = 0;
    Items.clear();
}

std::wstring getEnvVar(const std::wstring& name) {
    const DWORD needed = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (needed == 0) return {};
    std::wstring value(needed - 1, L'\0');
    GetEnvironmentVariableW(name.c_str(), value.data(), needed);
    return value;
}

std::wstring getAppData() { return getEnvVar(L"APPDATA"); }

std::wstring storeFolder() { return joinPath(programFolder(), L"minecrafts"); }

void loadDefaultCopy(TMCList& copyList) {
    const std::wstring folder = defaultFolder();
    const std::wstring nameFile = joinPath(folder, kNameFile);
    if (!(folderExists(folder) && fileExists(nameFile))) {
        if (!folderExists(folder) && !createFolder(folder))
            storeHost().ask(L"BŁĄD: Nie można utworzyć folderu na opis podstawowej wersji gry.",
                            Prompt::Message);
        // Written once; from then on only the edit command rewrites it.
        if (!fileExists(nameFile) && folderExists(folder))
            writeNameFile(nameFile, L"Domyślny (%APPDATA%)",
                          L"Domyślny katalog Minecraft w danych aplikacji użytkownika.");
    }

    addDefaultEntry(copyList, nameFile);
}

void scanCopies(TMCList& copyList) { scanStore(copyList, storeFolder()); }

void scanStore(TMCList& copyList, const std::wstring& store) {
    enumerateDir(store, L"*", kScanMask, [&](const DirEntry& entry) {
        if (entry.name == L"." || entry.name == L".." || entry.name == kDefaultFolder) return true;
        // Win32 paths drop a trailing dot or space, so minecrafts\X. would read and delete X instead.
        if (entry.name.back() == L'.' || entry.name.back() == L' ') return true;
        const std::wstring copyFolder = joinPath(store, entry.name);
        const std::wstring nameFile = joinPath(copyFolder, kNameFile);
        if (!fileExists(nameFile)) return true;

        TNameFile file;
        file.open(nameFile);
        std::wstring name = file.eof() ? std::wstring(L"Brak nazwy") : file.readLine();
        std::wstring descr = file.eof() ? std::wstring(L"Brak opisu") : file.readLine();
        const std::int64_t bytes = measuredBytes(copyFolder);
        copyList.add(std::move(name), std::move(descr), store, entry.name, bytes);
        file.close();
        return true;
    });
}

ListingAhead::ListingAhead() : store_(storeFolder()) {
    const std::wstring nameFile = joinPath(defaultFolder(), kNameFile);
    // A store the refresh would have to make, or write the default entry's name file in, is left to it.
    if (!folderExists(store_) || !fileExists(nameFile)) return;
    try {
        listing_ = std::async(std::launch::async, [nameFile, store = store_]() -> std::optional<TMCList> {
            try {
                TMCList list;
                addDefaultEntry(list, nameFile);
                scanStore(list, store);
                return list;
            } catch (...) {
                // The refresh lists again and reports what failed.
                return std::nullopt;
            }
        });
    } catch (...) {
        return; // no thread to be had: the refresh lists on its own
    }
    if (!listingAhead) listingAhead = this;
}

ListingAhead::~ListingAhead() {
    if (listingAhead == this) listingAhead = nullptr;
    if (listing_.valid()) listing_.wait();
}

bool ListingAhead::take(TMCList& copyList) {
    if (listingAhead == this) listingAhead = nullptr;
    if (!listing_.valid()) return false;
    std::optional<TMCList> list = listing_.get();
    // Listed from another program folder than the refresh's (a test may change it): not this store's list.
    if (!list || store_ != storeFolder()) return false;
    copyList = std::move(*list);
    return true;
}

void refreshList(TMCList& copyList, bool repaint) {
    copyList.clear();
    if (listingAhead && listingAhead->take(copyList)) {
        storeHost().listChanged(copyList, repaint);
        return;
    }
    try {
        loadDefaultCopy(copyList);
        scanCopies(copyList);
    } catch (...) {
        // The list is already another one: the host must still follow it, or a selection kept by its place
        // would point at a different copy. No repaint before the error is reported.
        storeHost().listChanged(copyList, false);
        throw;
    }
    storeHost().listChanged(copyList, repaint);
}
