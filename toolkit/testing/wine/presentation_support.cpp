// Helpers of the presentation tests under Wine.
#include "presentation_support.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

namespace wine_test {

// Runs at least one pass even for 0 ms: each pass dispatches every queued message of the thread,
// for any window, then sleeps 5 ms. The unsigned subtraction keeps the elapsed time right when
// GetTickCount wraps around.
void Pump(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    } while (GetTickCount() - start < milliseconds);
}

// Copies the client area with BitBlt into a 32-bit DIB section, then converts it into data_, one
// COLORREF per pixel. Row 0 of data_ is the top row, so At can index it as y * width + x.
Pixels::Pixels(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    width_ = client.right;
    height_ = client.bottom;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width_;
    // A negative height makes the DIB top-down, so the first row in memory is the top of the
    // window.
    bi.bmiHeader.biHeight = -height_;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    HBITMAP dib = CreateDIBSection(memory, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, width_, height_, source, 0, 0, SRCCOPY);
    // Makes sure the batched BitBlt has finished before the bits are read through the raw pointer.
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    data_.resize(static_cast<std::size_t>(width_) * height_);
    for (std::size_t i = 0; i < data_.size(); ++i) {
        const std::uint32_t v = p[i]; // 0x00RRGGBB
        // The DIB keeps blue in the low byte, while RGB() puts red there. For example, pure red
        // stored as 0x00FF0000 becomes 0x000000FF, so data_ compares equal to RGB(255, 0, 0).
        data_[i] = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(window, source);
}

// CLR_INVALID lies above every value RGB() can produce, so a point outside the area never matches
// any colour.
COLORREF Pixels::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return CLR_INVALID;
    return data_[static_cast<std::size_t>(y) * width_ + x];
}

int Pixels::Count(COLORREF color, RECT r) const {
    int n = 0;
    // Right and bottom are exclusive, and the bounds are clipped to the area, so a rectangle
    // wholly outside counts 0.
    for (int y = std::max<int>(0, r.top); y < std::min<int>(height_, r.bottom); ++y)
        for (int x = std::max<int>(0, r.left); x < std::min<int>(width_, r.right); ++x)
            if (At(x, y) == color)
                ++n;
    return n;
}

namespace {

// Little-endian, as the .bmp header needs.
void Put16(std::string& b, unsigned v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& b, unsigned v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

} // namespace

// With 8 bits, a first pass gives each distinct colour an index in the order it first appears.
// emplace keeps the first index, and palette.size() is read before the insertion.
void WriteBitmap(const std::string& path, int width, int height,
                 const std::function<COLORREF(int x, int y)>& pixel, int bitCount) {
    std::map<COLORREF, int> palette;
    if (bitCount == 8)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                palette.emplace(pixel(x, y), static_cast<int>(palette.size()));
    // Each row is padded to a multiple of 4 bytes. For example, width 5 at 24 bits gives (120 +
    // 31) / 32 * 4 = 16 bytes (15 of pixels and 1 of padding); at 8 bits it gives 8.
    const int rowBytes = (width * bitCount + 31) / 32 * 4;
    const unsigned paletteBytes = static_cast<unsigned>(palette.size()) * 4;
    // 14 bytes of file header, 40 of BITMAPINFOHEADER, then 4 bytes per palette entry.
    const unsigned offBits = 14 + 40 + paletteBytes;
    std::string b = "BM";
    Put32(b, offBits + static_cast<unsigned>(rowBytes * height));
    Put32(b, 0);
    Put32(b, offBits);
    Put32(b, 40);
    Put32(b, static_cast<unsigned>(width));
    // A positive height marks the rows as stored bottom-up.
    Put32(b, static_cast<unsigned>(height));
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(bitCount));
    Put32(b, 0);
    Put32(b, static_cast<unsigned>(rowBytes * height));
    // 2835 pixels per metre horizontally and vertically, which is about 72 dpi.
    Put32(b, 2835);
    Put32(b, 2835);
    // The number of colours used; this is 0 at 24 bits, where there is no palette.
    Put32(b, static_cast<unsigned>(palette.size()));
    Put32(b, 0);
    // Orders the colours by their index, so that palette entry i holds the colour the rows refer
    // to as i.
    std::vector<COLORREF> colours(palette.size());
    for (const auto& [c, i] : palette)
        colours[static_cast<std::size_t>(i)] = c;
    for (COLORREF c : colours) {
        b.push_back(static_cast<char>(GetBValue(c)));
        b.push_back(static_cast<char>(GetGValue(c)));
        b.push_back(static_cast<char>(GetRValue(c)));
        b.push_back(0);
    }
    // The last row is written first, matching the bottom-up header.
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const COLORREF c = pixel(x, y);
            if (bitCount == 8) {
                row.push_back(static_cast<char>(palette[c]));
            } else {
                row.push_back(static_cast<char>(GetBValue(c)));
                row.push_back(static_cast<char>(GetGValue(c)));
                row.push_back(static_cast<char>(GetRValue(c)));
            }
        }
        // Fills the row with zero bytes up to rowBytes.
        row.resize(static_cast<std::size_t>(rowBytes), '\0');
        b += row;
    }
    // When the file cannot be opened, nothing is written and no error is reported.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

void SendMouse(DWORD flags, POINT screen, DWORD data) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    // Absolute input is scaled to 0..65535 across the primary screen. On a 1024-wide screen, x =
    // 512 gives 512 * 65535 / 1023 = 32799, and x = 1023 gives 65535.
    in.mi.dx = screen.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = screen.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.mouseData = data;
    // MOUSEEVENTF_MOVE is always added, so every event first moves the cursor to the point.
    in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    SendInput(1, &in, sizeof in);
}

void SendClick(POINT screen) {
    // Moves the cursor first, then presses and releases at the same point, as three separate
    // inputs.
    SendMouse(0, screen);
    SendMouse(MOUSEEVENTF_LEFTDOWN, screen);
    SendMouse(MOUSEEVENTF_LEFTUP, screen);
}

void SendKey(WORD key, bool ctrl) {
    INPUT in[4] = {};
    int n = 0;
    const auto add = [&](WORD vk, DWORD flags) {
        in[n].type = INPUT_KEYBOARD;
        in[n].ki.wVk = vk;
        in[n].ki.dwFlags = flags;
        ++n;
    };
    if (ctrl)
        add(VK_CONTROL, 0);
    add(key, 0);
    add(key, KEYEVENTF_KEYUP);
    if (ctrl)
        add(VK_CONTROL, KEYEVENTF_KEYUP);
    // Sends two events, or four with Ctrl, in a single SendInput call so that other input cannot
    // slip between them.
    SendInput(static_cast<UINT>(n), in, sizeof in[0]);
}

std::string TestFolder() {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "toolkit_wine_test\\";
    // This fails harmlessly when the folder already exists, so every call returns the same path.
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

std::string ClassOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

HWND ChildOf(HWND parent, const char* windowClass) {
    return FindWindowExA(parent, nullptr, windowClass, nullptr);
}

std::vector<HWND> DescendantsOf(HWND parent, const char* windowClass) {
    struct TSearch {
        const char* windowClass;
        std::vector<HWND> found;
    } search{windowClass, {}};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<TSearch*>(param);
            // _stricmp makes the class match case-insensitive. Returning TRUE keeps the
            // enumeration going through all descendants.
            if (_stricmp(ClassOf(child).c_str(), s->windowClass) == 0)
                s->found.push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string WindowText(HWND window) {
    char text[1024] = {};
    DWORD_PTR copied = 0;
    // A hung window, or one that does not answer within 2 seconds, gives "" instead of blocking
    // the test.
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, 2000, &copied))
        return "";
    // The last byte is forced to zero so that a full buffer still ends the string.
    text[sizeof text - 1] = 0;
    return text;
}

std::vector<std::string> ChildTexts(HWND window, const char* className) {
    std::vector<std::string> texts;
    for (HWND child : DescendantsOf(window, className))
        texts.push_back(WindowText(child));
    return texts;
}

namespace {

// These function-local statics are the state that ActFromTimer, OnActionTimer and DropTimerAction
// share.
std::function<void()>& TimerAction() {
    static std::function<void()> action;
    return action;
}

UINT_PTR& ActionTimer() {
    static UINT_PTR timer = 0;
    return timer;
}

void CALLBACK OnActionTimer(HWND, UINT, UINT_PTR id, DWORD) {
    // A thread timer repeats, so it is killed on its first tick; this makes each action fire at
    // most once.
    KillTimer(nullptr, id);
    // An id other than the current one belongs to an action that has been replaced or dropped.
    if (id != ActionTimer())
        return;
    ActionTimer() = 0;
    // Taken before it runs: the action may open another loop that starts the next one.
    std::function<void()> action = std::move(TimerAction());
    TimerAction() = nullptr;
    if (action)
        action();
}

} // namespace

void ActFromTimer(UINT delayMs, std::function<void()> action) {
    DropTimerAction();
    TimerAction() = std::move(action);
    // A null HWND makes this a thread timer. It fires only while this thread dispatches messages,
    // for example in a modal loop or in Pump.
    ActionTimer() = SetTimer(nullptr, 0, delayMs, OnActionTimer);
}

void DropTimerAction() {
    if (ActionTimer() != 0)
        KillTimer(nullptr, ActionTimer());
    ActionTimer() = 0;
    TimerAction() = nullptr;
}

} // namespace wine_test
