// What the presentation tests under Wine share: pumping the real message queue, reading back a
// window's pixels, pictures written as .bmp files, windows' classes and texts, waiting for a
// condition, and acting on windows a modal loop opens.
#pragma once

#include <toolkit.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace wine_test {

// Dispatches the thread's messages (with key translation) for a while, so that posted
// messages and paints are done.
void Pump(DWORD milliseconds = 50);

// The pixels of a window's client area as painted (read from its device context).
class Pixels {
public:
    explicit Pixels(HWND window);
    int Width() const { return width_; }
    int Height() const { return height_; }
    COLORREF At(int x, int y) const;
    // How many pixels of the rectangle (clipped to the area) have exactly that colour.
    int Count(COLORREF color, RECT r) const;
    int Count(COLORREF color) const { return Count(color, RECT{0, 0, width_, height_}); }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<COLORREF> data_;
};

// A bottom-up .bmp file: 24 bits per pixel, or 8 bits with a palette of the colours used.
void WriteBitmap(const std::string& path, int width, int height,
                 const std::function<COLORREF(int x, int y)>& pixel, int bitCount = 24);
// Real input as a user gives it; neither pumps. The mouse moves to the screen point with the
// buttons or wheel of the flags; the key is pressed and released, with Ctrl held when asked.
void SendMouse(DWORD flags, POINT screen, DWORD data = 0);
void SendClick(POINT screen);
void SendKey(WORD key, bool ctrl = false);

// A folder of its own for the test's files, with its trailing backslash.
std::string TestFolder();

// The class name of a window.
std::string ClassOf(HWND window);
// The first child window of that class.
HWND ChildOf(HWND parent, const char* windowClass);
// Every descendant window of the class (its name in any case), in the order Windows keeps them.
std::vector<HWND> DescendantsOf(HWND parent, const char* windowClass);
// The window's text, asked from its own process.
std::string WindowText(HWND window);
// The texts of the window's descendants of the class, in their order.
std::vector<std::string> ChildTexts(HWND window, const char* className);

// Polls the condition until it holds or the time is up; true when it held.
template <class Condition>
bool WaitFor(Condition condition, DWORD timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Acts on a window that a modal loop opens, from a thread timer that fires inside the loop: the
// action runs once, after the delay. One action waits at a time; a new one replaces it.
void ActFromTimer(UINT delayMs, std::function<void()> action);
// Drops the action not yet run, so that it cannot act on a later test's windows.
void DropTimerAction();

} // namespace wine_test
