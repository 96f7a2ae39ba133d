// The hidden window that receives the timers' and the tray icons' notifications.
#include "shell.h"

namespace toolkit_detail::shell {
namespace {

constexpr char kClassName[] = "TShellNotifyWindow";

// Timer messages, the tray icons' callback message and the registered taskbar-created message each
// go to their own handler; every other message gets the default window handling.
LRESULT CALLBACK NotifyWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER)
        return OnTimerMessage(wParam);
    if (message == kTrayCallback)
        return OnTrayCallback(static_cast<UINT>(wParam), static_cast<UINT>(lParam));
    // RegisterWindowMessageA yields 0 when it fails, so without the first test a message numbered
    // 0 would be taken for the taskbar-created message.
    if (message != 0 && message == TaskbarCreatedMessage())
        return OnTaskbarCreated();
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace

HWND NotifyWindow() {
    // The class is registered and the window is made only on the first call, as a function-local
    // static; every later call returns that same handle, including nullptr if the creation failed.
    static HWND window = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = NotifyWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClassName;
        RegisterClassA(&wc);
        return CreateWindowExA(WS_EX_TOOLWINDOW, kClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    }();
    return window;
}

UINT TaskbarCreatedMessage() {
    // Registered once and cached; the same message name gives the same number in every process.
    static const UINT message = RegisterWindowMessageA("TaskbarCreated");
    return message;
}

} // namespace toolkit_detail::shell
