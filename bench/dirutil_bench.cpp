// Folder utilities against bare loops of the same Win32 calls over the same tree.
// Usage: dirutil.exe [files=20000] [folders=200] [rounds=5]
// Builds the tree under the temp folder, then per round times measureDir, copyDir and deleteDir (A) and the
// bare loops (B), alternating which goes first, and prints the medians and the ratio A / B per operation.
// copyDir and deleteDir count the tree before they walk it, as they must; the bare loops only walk, so that
// counting pass (about one measureDir) is part of what the ratio shows.
#include "BenchSupport.h"

#include "store/DirUtil.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The frequency is fixed while the system runs, so the static reads it once, on the first call.
// Multiplying by 1000.0 first keeps fractions of a millisecond: 25,000 ticks at 10,000,000 per
// second give 2.5.
double nowMs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Sorts its own copy, so the caller's samples keep their order. With 3, 9, 4, 6 the sorted middle
// pair is 4 and 6 and the result is 5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Matches exactly "." and "..", which a search lists in ordinary folders; a walk that entered them
// would recurse without end. A name such as ".git" does not match.
bool isDots(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// The bare loops: FindFirstFileExW with the same flags, CopyFileW, DeleteFileW, RemoveDirectoryW, and just
// the path building any walk needs.
void bareMeasure(std::wstring& path, std::int64_t& bytes, std::int64_t& files) {
    // The path must come in ending with a backslash, because the pattern is appended directly. One
    // string serves the whole recursion, and this length is what every level cuts it back to.
    const std::size_t length = path.size();
    path += L'*';
    WIN32_FIND_DATAW data;
    // FindExInfoBasic leaves out the short 8.3 names and the large fetch asks for more entries per
    // query.
    HANDLE find = FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    path.resize(length);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // In a do-while, continue jumps to the condition, so FindNextFileW still advances the
            // search.
            if (isDots(data.cFileName)) continue;
            path += data.cFileName;
            path += L'\\';
            bareMeasure(path, bytes, files);
            path.resize(length);
        } else {
            ++files;
            // The size comes in two 32-bit halves, and the high one is widened before the shift:
            // high 1 and low 5 give 4,294,967,301.
            bytes += (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// Both paths must end with a backslash and the destination folder must already exist. The first
// failure ends the walk at every level, and both strings come back as they were passed in.
bool bareCopy(std::wstring& source, std::wstring& dest) {
    const std::size_t sourceLength = source.size(), destLength = dest.size();
    source += L'*';
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(source.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    source.resize(sourceLength);
    if (find == INVALID_HANDLE_VALUE) return true;
    bool ok = true;
    do {
        const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (folder && isDots(data.cFileName)) continue;
        source += data.cFileName;
        dest += data.cFileName;
        if (folder) {
            // The folder is made before the recursion because CopyFileW does not create missing
            // folders.
            ok = CreateDirectoryW(dest.c_str(), nullptr) != 0;
            if (ok) {
                source += L'\\';
                dest += L'\\';
                ok = bareCopy(source, dest);
            }
        } else {
            ok = CopyFileW(source.c_str(), dest.c_str(), FALSE) != 0;
        }
        source.resize(sourceLength);
        dest.resize(destLength);
    } while (ok && FindNextFileW(find, &data));
    FindClose(find);
    return ok;
}

// Empties the folder but leaves the folder itself, so callers follow up with RemoveDirectoryW.
bool bareDelete(std::wstring& path) {
    const std::size_t length = path.size();
    path += L'*';
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    path.resize(length);
    if (find == INVALID_HANDLE_VALUE) return true;
    bool ok = true;
    do {
        const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (folder && isDots(data.cFileName)) continue;
        path += data.cFileName;
        if (folder) {
            path += L'\\';
            // The order matters: RemoveDirectoryW takes only an empty folder, and the recursive
            // call has closed its search handle by the time it returns.
            ok = bareDelete(path) && RemoveDirectoryW(path.c_str()) != 0;
        } else {
            ok = DeleteFileW(path.c_str()) != 0;
        }
        path.resize(length);
    } while (ok && FindNextFileW(find, &data));
    FindClose(find);
    return ok;
}

// Fills the callback parameter of copyDir and deleteDir, so reporting adds no work of its own to
// their times.
void noProgress(std::uint8_t, std::int64_t, std::int64_t) {}

// The root must not exist yet, since CreateDirectoryW fails on an existing folder and that ends
// the build.
bool buildTree(const std::wstring& root, int files, int folders) {
    if (!CreateDirectoryW(root.c_str(), nullptr)) return false;
    std::vector<char> content(64 * 1024);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 31 + 7);
    // A fixed seed gives the same file sizes on every run with the same arguments.
    std::uint32_t seed = 12345;
    for (int f = 0; f < folders; ++f) {
        wchar_t name[32];
        swprintf(name, 32, L"\\folder%03d", f);
        const std::wstring folder = root + name;
        if (!CreateDirectoryW(folder.c_str(), nullptr)) return false;
        // The remainder goes to the first folders, one file each: 10 files in 3 folders become 4,
        // 3 and 3.
        const int count = files / folders + (f < files % folders ? 1 : 0);
        for (int i = 0; i < count; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The remainder is at most 64,512, so the size ends at 65,536, exactly the length of
            // content, and the write never reads past it.
            const DWORD size = 1024 + (seed >> 8) % (63 * 1024 + 1); // 1 to 64 KiB
            swprintf(name, 32, L"\\file%05d.dat", i);
            HANDLE file = CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE) return false;
            DWORD written = 0;
            const bool ok = WriteFile(file, content.data(), size, &written, nullptr) && written == size;
            CloseHandle(file);
            if (!ok) return false;
        }
    }
    return true;
}

// An even count gives both sides the same number of samples: three each per turn, six each per
// round.
constexpr int kMeasureRepeats = 6;

// Samples in ms for one operation: a holds the DirUtil calls, b the bare loops.
struct Timings {
    std::vector<double> a, b;
};

} // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int folders = argc > 2 ? std::atoi(argv[2]) : 200;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;

    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring work =
        std::wstring(temp) + L"tarrowin-bench-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring source = work + L"\\source";
    // The process id in the name keeps simultaneous runs apart; a folder already there ends the
    // run.
    if (!CreateDirectoryW(work.c_str(), nullptr)) {
        std::fprintf(stderr, "cannot create %ls\n", work.c_str());
        return 1;
    }
    std::printf("building %d files in %d folders...\n", files, folders);
    std::fflush(stdout);
    if (!buildTree(source, files, folders)) {
        std::fprintf(stderr, "cannot build the tree (error %lu)\n", GetLastError());
        return 1;
    }
    // These totals are the reference for every later measurement, so a walk that skips files fails
    // the run instead of looking fast.
    std::int64_t treeBytes = 0, treeFiles = 0;
    measureDir(source, treeBytes, treeFiles);
    std::printf("tree: %lld files, %.1f MiB\n", static_cast<long long>(treeFiles),
                static_cast<double>(treeBytes) / (1024.0 * 1024.0));

    Timings measure, copy, remove;
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        for (int turn = 0; turn < 2 && ok; ++turn) {
            // Even rounds run A first, odd rounds B first, so a drift of the machine favours neither.
            const bool runA = (turn == 0) == (round % 2 == 0);
            // Must name the same folder as the copyDir call below. The delete at the end of the
            // turn removes it, so the next round can create it again.
            const std::wstring target = work + (runA ? L"\\copyA" : L"\\copyB");
            // Measuring is quick and the machine is noisy, so it is sampled several times per turn.
            for (int repeat = 0; repeat < kMeasureRepeats && ok; ++repeat) {
                // The sides alternate within the turn as well, starting with the one whose turn it
                // is.
                const bool measureA = runA == (repeat % 2 == 0);
                std::int64_t bytes = 0, count = 0;
                const double start = nowMs();
                if (measureA) {
                    measureDir(source, bytes, count);
                } else {
                    // Building the path counts towards the bare time.
                    std::wstring path = source + L"\\";
                    bareMeasure(path, bytes, count);
                }
                (measureA ? measure.a : measure.b).push_back(nowMs() - start);
                // Checked after the time is taken, so the comparison is not part of the sample.
                ok = count == treeFiles && bytes == treeBytes;
            }

            double start = nowMs();
            if (runA) {
                ok = ok && copyDir(source, work, L"copyA", noProgress);
            } else {
                std::wstring from = source + L"\\", to = target + L"\\";
                // bareCopy expects an existing destination, so making the top folder belongs to
                // the timed work.
                ok = ok && CreateDirectoryW(target.c_str(), nullptr) && bareCopy(from, to);
            }
            (runA ? copy.a : copy.b).push_back(nowMs() - start);

            // Deletes the copy just made, so both sides remove a tree with the same contents.
            start = nowMs();
            if (runA) {
                ok = ok && deleteDir(target, noProgress);
            } else {
                std::wstring path = target + L"\\";
                ok = ok && bareDelete(path) && RemoveDirectoryW(target.c_str());
            }
            (runA ? remove.a : remove.b).push_back(nowMs() - start);
        }
    }
    // Runs after a failed round too. Contents go before their folder, and source before work.
    std::wstring cleanup = source + L"\\";
    bareDelete(cleanup);
    RemoveDirectoryW(source.c_str());
    RemoveDirectoryW(work.c_str());
    if (!ok) {
        std::fprintf(stderr, "a run failed (error %lu)\n", GetLastError());
        return 1;
    }

    std::printf("\n%d rounds, medians in ms\n", rounds);
    std::printf("%-12s %12s %12s %8s\n", "operation", "DirUtil (A)", "bare (B)", "A / B");
    // A ratio above 1 means DirUtil was slower: 110 ms against 100 ms prints 1.100.
    const auto row = [](const char* name, const Timings& t) {
        const double a = median(t.a), b = median(t.b);
        std::printf("%-12s %12.1f %12.1f %8.3f\n", name, a, b, a / b);
    };
    row("measureDir", measure);
    row("copyDir", copy);
    row("deleteDir", remove);
    std::printf("\n");
    // The ratio is rounded to three decimals before it is judged: 1.1004 meets the goal, 1.101
    // misses it.
    bench::result("measureDir", "measureDir", "bare FindFirstFileExW walk", median(measure.a), median(measure.b),
                  bench::ratioAtMost(1.10));
    bench::result("copyDir", "copyDir", "bare CopyFileW loop", median(copy.a), median(copy.b),
                  bench::ratioAtMost(1.10));
    bench::result("deleteDir", "deleteDir", "bare DeleteFileW/RemoveDirectoryW loop", median(remove.a),
                  median(remove.b), bench::ratioAtMost(1.10));
    // Failed runs have already returned 1, so this yields 0, or 3 when a goal was missed.
    return bench::exitStatus(false);
}
