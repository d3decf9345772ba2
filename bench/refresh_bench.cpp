// refreshList on a store of 20 copies of 2,000 files each, against a bare enumeration of the same trees (the
// store folder and everything in it, sizes summed). The refresh does what the bare loop does plus the scan of
// the store folder, the name files and the list; the goal is that all of that costs at most a tenth more.
//
//   refresh_bench.exe [--copies 20] [--files 2000] [--rounds 15]
#include "BenchSupport.h"

#include "store/CopyList.h"
#include "store/FileSystem.h"

#include <cstdio>
#include <string>
#include <vector>

int main() {
    const long long copies = bench::argValue(L"--copies", 20);
    const long long files = bench::argValue(L"--files", 2000);
    const int rounds = static_cast<int>(bench::argValue(L"--rounds", 15));

    const std::wstring root = bench::scratchRoot(L"refresh-bench");
    const std::wstring prog = bench::join(root, L"prog");
    const std::wstring appdata = bench::join(root, L"appdata");
    CreateDirectoryW(prog.c_str(), nullptr);
    CreateDirectoryW(appdata.c_str(), nullptr);
    // The default entry measures APPDATA\.minecraft; here there is none, so both sides walk the store only.
    SetEnvironmentVariableW(L"APPDATA", appdata.c_str());
    setProgramFolderOverride(prog);
    const std::wstring store = storeFolder();
    CreateDirectoryW(store.c_str(), nullptr);

    std::printf("refresh_bench: building %lld copies of %lld files under %s\n", copies, files,
                bench::narrow(root).c_str());
    std::fflush(stdout);
    std::int64_t totalFiles = 0;
    for (long long c = 0; c < copies; ++c) {
        const std::wstring copy = bench::join(store, L"kopia" + std::to_wstring(c));
        CreateDirectoryW(copy.c_str(), nullptr);
        // The name file as the program writes it: two lines, CR LF.
        const std::string lines = "Kopia " + std::to_string(c) + "\r\nOpis kopii\r\n";
        HANDLE f = CreateFileW(bench::join(copy, L"name").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(f, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
        CloseHandle(f);
        // Enumeration does not read content, so small files make the same tree shape quickly.
        totalFiles += bench::makeTree(bench::join(copy, L".minecraft"), files, 1, 4096, 100,
                                      static_cast<std::uint32_t>(c + 1))
                          .files;
    }

    TMCList copyList;
    refreshList(copyList, false); // writes 0default\name once; not counted
    if (copyList.ItemsCount != copies + 1) {
        std::fprintf(stderr, "refresh_bench: the list holds %d entries, expected %lld\n", copyList.ItemsCount,
                     copies + 1);
        return 1;
    }

    std::vector<double> refresh, bare;
    bool failed = false;
    for (int round = 0; round <= rounds; ++round) {
        double tRefresh = 0, tBare = 0;
        std::int64_t bytes = 0, counted = 0;
        auto doRefresh = [&] {
            const double t0 = bench::nowMs();
            refreshList(copyList, false);
            tRefresh = bench::nowMs() - t0;
            // A refresh that lost copies would be fast for the wrong reason.
            if (copyList.ItemsCount != copies + 1) {
                std::fprintf(stderr, "refresh_bench: round %d listed %d entries, expected %lld\n", round,
                             copyList.ItemsCount, copies + 1);
                failed = true;
            }
        };
        auto doBare = [&] {
            const double t0 = bench::nowMs();
            bench::bareMeasure(store, bytes, counted);
            bench::bareMeasure(bench::join(appdata, L".minecraft"), bytes, counted);
            tBare = bench::nowMs() - t0;
        };
        if (round % 2 == 0) {
            doRefresh();
            doBare();
        } else {
            doBare();
            doRefresh();
        }
        std::printf("round %d%s: refreshList %.1f ms, bare enumeration %.1f ms (%lld files)\n", round,
                    round == 0 ? " (warm-up)" : "", tRefresh, tBare, static_cast<long long>(counted));
        if (round == 0) continue;
        refresh.push_back(tRefresh);
        bare.push_back(tBare);
    }
    std::printf("refresh_bench: %lld files in %lld copies\n", static_cast<long long>(totalFiles), copies);

    setProgramFolderOverride(L"");
    bench::bareDelete(root);
    bench::result("refreshList", "refreshList(false)", "bare FindFirstFileW walk", bench::median(refresh),
                  bench::median(bare), bench::ratioAtMost(1.10));
    return bench::exitStatus(failed);
}
