#pragma once
// What the three program-level benchmarks share: a clock, medians, trees of files made with plain Win32,
// the bare loops the program is measured against, and one result line per comparison for scripts/bench.sh.
// The bare loops use Win32 directly and none of the program's code, so they are a baseline and not a copy.
#include "ui/Resources.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace bench {

// The look the benchmark's windows are lent, as start-up lends its own.
inline TResources& resources() {
    static TResources look;
    return look;
}

inline double nowMs() {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency);
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline std::string narrow(const std::wstring& text) {
    if (text.empty()) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                   nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// "--name value" from the command line as it stands, or the fallback.
inline std::wstring argText(const wchar_t* name, const std::wstring& fallback) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::wstring value = fallback;
    for (int i = 1; argv && i + 1 < argc; ++i)
        if (std::wstring(argv[i]) == name) value = argv[i + 1];
    if (argv) LocalFree(argv);
    return value;
}

// "--name value" from the command line as a number, or the fallback.
inline long long argValue(const wchar_t* name, long long fallback) {
    const std::wstring text = argText(name, L"");
    return text.empty() ? fallback : std::wcstoll(text.c_str(), nullptr, 10);
}

inline std::wstring join(const std::wstring& dir, const std::wstring& name) {
    return dir.empty() || dir.back() == L'\\' ? dir + name : dir + L"\\" + name;
}

// A fresh folder of this process under the system's temporary folder, or under the folder given as --root
// (written without a trailing backslash: the command line reads \" as a quote).
inline std::wstring scratchRoot(const wchar_t* label) {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring parent = argText(L"--root", temp);
    if (parent.rfind(L"--", 0) == 0) {
        std::fprintf(stderr, "--root wants a folder\n");
        std::exit(2);
    }
    const std::wstring root =
        join(parent, std::wstring(L"tarrowin-") + label + L"-" + std::to_wstring(GetCurrentProcessId()));
    // Left by an earlier run that stopped half-way under the same process id, it is used again.
    if (!CreateDirectoryW(root.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        const unsigned long error = GetLastError();
        std::fprintf(stderr, "cannot make the scratch folder %s (error %lu)\n", narrow(root).c_str(), error);
        std::exit(1);
    }
    return root;
}

// Deterministic sizes: a small linear congruential generator, so every run builds the same tree.
class Sizes {
public:
    explicit Sizes(std::uint32_t seed) : state_(seed) {}
    std::int64_t next(std::int64_t low, std::int64_t high) {
        state_ = state_ * 1664525u + 1013904223u;
        return low + static_cast<std::int64_t>((state_ >> 8) % static_cast<std::uint32_t>(high - low + 1));
    }

private:
    std::uint32_t state_;
};

// Makes the folder and writes its name file with exactly these bytes.
inline void writeNameBytes(const std::wstring& folder, const std::string& lines) {
    CreateDirectoryW(folder.c_str(), nullptr);
    HANDLE f = CreateFileW(join(folder, L"name").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(f, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
    CloseHandle(f);
}

inline bool writeFile(const std::wstring& path, std::int64_t size) {
    static std::vector<char> block = [] {
        std::vector<char> b(64 * 1024);
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>((i * 131 + 7) & 0xFF);
        return b;
    }();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    while (size > 0 && ok) {
        DWORD chunk = static_cast<DWORD>(std::min<std::int64_t>(size, static_cast<std::int64_t>(block.size())));
        DWORD written = 0;
        ok = WriteFile(file, block.data(), chunk, &written, nullptr) && written == chunk;
        size -= chunk;
    }
    CloseHandle(file);
    return ok;
}

struct TreeShape {
    std::int64_t files = 0;
    std::int64_t bytes = 0;
};

// `files` files of minBytes..maxBytes spread over folders of perFolder files, two levels deep, the way a game
// folder spreads its files over versions, saves and assets.
inline TreeShape makeTree(const std::wstring& root, std::int64_t files, std::int64_t minBytes, std::int64_t maxBytes,
                          std::int64_t perFolder, std::uint32_t seed) {
    TreeShape shape;
    Sizes sizes(seed);
    CreateDirectoryW(root.c_str(), nullptr);
    std::wstring folder;
    for (std::int64_t i = 0; i < files; ++i) {
        if (i % perFolder == 0) {
            const std::int64_t n = i / perFolder;
            const std::wstring outer = join(root, L"group" + std::to_wstring(n / 10));
            CreateDirectoryW(outer.c_str(), nullptr);
            folder = join(outer, L"folder" + std::to_wstring(n % 10));
            CreateDirectoryW(folder.c_str(), nullptr);
        }
        const std::int64_t size = sizes.next(minBytes, maxBytes);
        if (!writeFile(join(folder, L"file" + std::to_wstring(i) + L".dat"), size)) {
            std::fprintf(stderr, "cannot write the benchmark tree under %s\n", narrow(root).c_str());
            std::exit(2);
        }
        ++shape.files;
        shape.bytes += size;
    }
    return shape;
}

// The baselines: the plainest Win32 loops that do the same job on the same tree.
inline std::int64_t bareCopy(const std::wstring& from, const std::wstring& to) {
    std::int64_t files = 0;
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(join(from, L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            files += bareCopy(join(from, name), join(to, name));
        else if (CopyFileW(join(from, name).c_str(), join(to, name).c_str(), FALSE))
            ++files;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return files;
}

inline std::int64_t bareDelete(const std::wstring& folder) {
    std::int64_t files = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(join(folder, L"*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                files += bareDelete(join(folder, name));
            else if (DeleteFileW(join(folder, name).c_str()))
                ++files;
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
    return files;
}

inline void bareMeasure(const std::wstring& folder, std::int64_t& bytes, std::int64_t& files) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(join(folder, L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            bareMeasure(join(folder, name), bytes, files);
        } else {
            ++files;
            bytes += (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// What a result is held to. A ratio is judged as printed (three decimals), so a row never reads 1.100 and
// "missed" against a goal of 1.10.
struct Goal {
    enum class Kind { None, RatioAtMost, MeasuredBelowMs, ExtraAtMostMs, CountAtMost } kind = Kind::None;
    double limit = 0;
    std::string text;

    bool judged() const { return kind != Kind::None; }
    bool met(double measured, double baseline) const {
        switch (kind) {
        case Kind::RatioAtMost:
            return baseline > 0 && std::round(measured / baseline * 1000) / 1000 <= limit;
        case Kind::MeasuredBelowMs:
            return measured < limit;
        case Kind::ExtraAtMostMs:
            return measured - baseline <= limit;
        case Kind::CountAtMost:
            return measured <= limit;
        case Kind::None:
            break;
        }
        return true;
    }
};

inline std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

inline Goal ratioAtMost(double limit) { return {Goal::Kind::RatioAtMost, limit, "<= " + fixed(limit, 2)}; }
inline Goal measuredBelowMs(double ms) { return {Goal::Kind::MeasuredBelowMs, ms, "< " + fixed(ms, 0) + " ms"}; }
// The measured time may exceed the baseline by at most `ms`, which is itself measured (what it stands for).
inline Goal extraAtMostMs(double ms, const std::string& what) {
    return {Goal::Kind::ExtraAtMostMs, ms, "extra <= " + what + " (" + fixed(ms, 1) + " ms)"};
}
inline Goal countAtMost(long long count, const std::string& unit) {
    return {Goal::Kind::CountAtMost, static_cast<double>(count), std::to_string(count) + " " + unit};
}
// Printed for the reader, held to nothing.
inline Goal reportedOnly() { return {Goal::Kind::None, 0, "none"}; }

// The rows whose goal was missed, for the end of the run.
inline std::vector<std::string>& missedGoals() {
    static std::vector<std::string> missed;
    return missed;
}

inline const char* verdict(const Goal& goal, double measured, double baseline) {
    if (!goal.judged()) return "no goal";
    return goal.met(measured, baseline) ? "met" : "missed";
}

inline void noteVerdict(const char* benchmark, const char* measured, const Goal& goal, const char* said) {
    if (std::string(said) == "missed") missedGoals().push_back(std::string(benchmark) + ": " + measured + " (goal " +
                                                               goal.text + ")");
}

// One comparison, as a line scripts/bench.sh gathers into its table, and the same in words for a reader; both
// say whether the goal was met.
inline void result(const char* benchmark, const char* measured, const char* baseline, double measuredMs,
                   double baselineMs, const Goal& goal) {
    const double ratio = baselineMs > 0 ? measuredMs / baselineMs : 0;
    const char* said = verdict(goal, measuredMs, baselineMs);
    std::printf("RESULT|%s|%s|%s|%.1f ms|%.1f ms|%.3f|%s|%s\n", benchmark, measured, baseline, measuredMs,
                baselineMs, ratio, goal.text.c_str(), said);
    const std::string against = goal.judged() ? "goal " + goal.text + ": " + said : said;
    std::printf("%s: %s %.1f ms, %s %.1f ms, ratio %.3f (%s)\n", benchmark, measured, measuredMs, baseline,
                baselineMs, ratio, against.c_str());
    noteVerdict(benchmark, measured, goal, said);
    std::fflush(stdout);
}

// A count held to a goal of its own (repaints that should not happen), as a row of the same table.
inline void countResult(const char* benchmark, const char* measured, long long count, const char* unit,
                        const Goal& goal) {
    const char* said = verdict(goal, static_cast<double>(count), 0);
    std::printf("RESULT|%s|%s|-|%lld %s|-|-|%s|%s\n", benchmark, measured, count, unit, goal.text.c_str(), said);
    std::printf("%s: %s %lld %s (goal %s: %s)\n", benchmark, measured, count, unit, goal.text.c_str(), said);
    noteVerdict(benchmark, measured, goal, said);
    std::fflush(stdout);
}

// The exit status of a benchmark: 1 when it could not measure what it should, else 3 when a goal was missed
// (scripts/bench.sh tells the two apart), else 0.
inline int exitStatus(bool failed) {
    for (const std::string& missed : missedGoals()) std::printf("goal missed: %s\n", missed.c_str());
    if (failed) return 1;
    return missedGoals().empty() ? 0 : 3;
}

} // namespace bench
