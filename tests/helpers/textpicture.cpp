// textpicture <font file> <requests> <output>: draws texts the way GDI draws them in the font of that file, for
// the end-to-end suite, which compares them with the pixels of Tarrowin's windows. Plain GDI on its own, none
// of the program's code: the reference must not share a fault with what it checks.
//
// <requests> holds UTF-8 lines "<points><TAB><text>". <output> gets, for each request in order, a line
// "<width> <height>" and then <height> lines of <width> characters, '1' where the text set a pixel.
// The font is the face "Minecraft" at -MulDiv(points, 96, 72) pixels without smoothing, as the program asks.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::wstring fromUtf8(const std::string& text) {
    if (text.empty()) return {};
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

bool readWhole(const std::wstring& path, std::string& content) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    GetFileSizeEx(file, &size);
    content.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
    BOOL ok = ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &got, nullptr);
    CloseHandle(file);
    return ok && got == content.size();
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: textpicture <font file> <requests> <output>\n");
        return 2;
    }
    if (AddFontResourceExW(argv[1], FR_PRIVATE, nullptr) == 0) {
        std::fprintf(stderr, "textpicture: the font file cannot be registered\n");
        return 1;
    }
    std::string requests;
    if (!readWhole(argv[2], requests)) {
        std::fprintf(stderr, "textpicture: the requests cannot be read\n");
        return 1;
    }

    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);

    std::string out;
    std::size_t pos = 0;
    while (pos < requests.size()) {
        std::size_t end = requests.find('\n', pos);
        if (end == std::string::npos) end = requests.size();
        std::string line = requests.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const int points = std::atoi(line.substr(0, tab).c_str());
        const std::wstring text = fromUtf8(line.substr(tab + 1));

        LOGFONTW lf{};
        lf.lfHeight = -MulDiv(points, dpi, 72);
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = NONANTIALIASED_QUALITY;
        lstrcpynW(lf.lfFaceName, L"Minecraft", LF_FACESIZE);
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ oldFont = SelectObject(dc, font);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        // A margin on the right: a glyph may reach past its advance.
        const int width = extent.cx + 8;
        const int height = tm.tmHeight + 2;

        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, width, height, BLACKNESS);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        TextOutW(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
        GdiFlush();

        out += std::to_string(width) + " " + std::to_string(height) + "\n";
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) out += (pixels[y * width + x] & 0xFFFFFF) ? '1' : '0';
            out += '\n';
        }
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    DeleteDC(dc);
    RemoveFontResourceExW(argv[1], FR_PRIVATE, nullptr);

    HANDLE file = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    BOOL ok = WriteFile(file, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == out.size() ? 0 : 1;
}
