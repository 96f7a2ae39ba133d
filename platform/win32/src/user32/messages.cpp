// Window messages: sent and posted messages, the per-thread posted queues and the drop protocol.
#include "desktop_state.h"

#include <shlobj.h>

#include "cp1251.h"

#include <cstring>

using namespace win32sim::detail;

namespace {

// The 8-bit form of a UTF-16 character, '?' where the code page has none.
char FromUtf16(char16_t c) {
    // Characters below 0x80 pass through unchanged, and any other character becomes byte 0x80 + i,
    // where i is its index in kHighToUnicode; so the entry at index 0 becomes byte 0x80.
    if (c < 0x80)
        return static_cast<char>(c);
    for (std::size_t i = 0; i < cp1251::kHighToUnicode.size(); ++i)
        if (cp1251::kHighToUnicode[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

// Reads the block of a WM_DROPFILES message as the receiving window would.
win32sim::DropRecord ParseDrop(HWND window, HANDLE memory) {
    // The window and block size are recorded first, so even an unreadable block still shows up in
    // the drop log with those two fields set.
    win32sim::DropRecord drop;
    drop.window = window;
    const auto block = GlobalBlock(memory);
    drop.blockSize = block.size;
    // A missing block, or one too small for the header, returns with no files and with wellFormed
    // left at its default.
    if (block.data == nullptr || block.size < sizeof(DROPFILES))
        return drop;
    DROPFILES header;
    std::memcpy(&header, block.data, sizeof header);
    drop.pFiles = header.pFiles;
    drop.pt = header.pt;
    drop.fNC = header.fNC;
    drop.fWide = header.fWide;
    // Reading stops once fewer than one unit of bytes remains, so a list with no final terminator
    // keeps only the names that were already ended, and the unfinished one is lost.
    const std::size_t unit = header.fWide ? 2 : 1;
    std::size_t at = header.pFiles;
    std::string name;
    // Example: narrow bytes "a\0b\0\0" at pFiles give files {"a", "b"}, and the second zero in a
    // row sets wellFormed.
    while (at + unit <= block.size) {
        char16_t c;
        if (header.fWide) {
            std::uint16_t raw;
            // memcpy is used because pFiles can be any offset, including an odd one, so a direct
            // 16-bit read could be unaligned.
            std::memcpy(&raw, block.data + at, 2);
            c = raw;
        } else {
            c = block.data[at];
        }
        at += unit;
        if (c != 0) {
            name += header.fWide ? FromUtf16(c) : static_cast<char>(c);
            continue;
        }
        // An empty name means two terminators in a row, which ends the list; that is the only
        // place wellFormed becomes true.
        if (name.empty()) {
            drop.wellFormed = true;
            break;
        }
        drop.files.push_back(std::move(name));
        name.clear();
    }
    return drop;
}

void Log(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, bool posted) {
    // Callers already hold DesktopMutex, which guards the message log.
    TheDesktop().messages.push_back({window, msg, wParam, lParam, posted});
}

// A foreign window handles what it receives: a drop is read and its memory released.
void ForeignReceives(HWND window, UINT msg, WPARAM wParam) {
    // Messages other than WM_DROPFILES are only logged by the caller; nothing else reacts to them.
    if (msg != WM_DROPFILES)
        return;
    const HANDLE memory = reinterpret_cast<HANDLE>(wParam);
    // The block is parsed before it is freed, because after delivery it belongs to the receiver.
    // It is freed only while GlobalBlock still finds its data.
    TheDesktop().drops.push_back(ParseDrop(window, memory));
    if (GlobalBlock(memory).data != nullptr)
        GlobalFree(memory);
}

} // namespace

// Broadcasts and foreign windows are logged and answered from the results table, with 0 when no
// result is set. For the program's own windows, the window procedure is copied and called after
// the lock is released, so the procedure can call back into functions that take DesktopMutex.
LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    win32sim::WindowProc proc;
    {
        std::lock_guard lock(DesktopMutex());
        auto& d = TheDesktop();
        const auto result = [&] {
            const auto it = d.results.find({hWnd, Msg});
            return it == d.results.end() ? LRESULT{0} : it->second;
        };
        // A broadcast reaches no window; it is only logged.
        if (hWnd == HWND_BROADCAST) {
            Log(hWnd, Msg, wParam, lParam, false);
            return result();
        }
        const auto* w = FindDesktopWindow(hWnd);
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (!w->own) {
            Log(hWnd, Msg, wParam, lParam, false);
            ForeignReceives(hWnd, Msg, wParam);
            return result();
        }
        proc = w->proc;
    }
    // An own window with no procedure answers 0.
    return proc ? proc(hWnd, Msg, wParam, lParam) : 0;
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(DesktopMutex());
    auto& d = TheDesktop();
    MSG msg{hWnd, Msg, wParam, lParam, GetTickCount(), d.cursor};
    // A null window posts a thread message to the caller's queue; it is not logged.
    if (hWnd == nullptr) {
        // A thread message, for the calling thread's own loop.
        d.queues[GetCurrentThreadId()].push_back(msg);
        return TRUE;
    }
    if (hWnd == HWND_BROADCAST) {
        Log(hWnd, Msg, wParam, lParam, true);
        return TRUE;
    }
    const auto* w = FindDesktopWindow(hWnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The message goes to the queue of the thread that owns the window, and waits for that
    // thread's PeekMessageA or PeekPostedMessage. A foreign window instead takes the message at
    // once, below.
    if (w->own) {
        d.queues[w->threadId].push_back(msg);
        return TRUE;
    }
    Log(hWnd, Msg, wParam, lParam, true);
    ForeignReceives(hWnd, Msg, wParam);
    return TRUE;
}

// The oldest posted message of the calling thread that passes the filters: a window (with its
// thread messages left out), or (HWND)-1 for thread messages only, and a range of messages
// (0, 0: all).
BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                         UINT wRemoveMsg) {
    if (lpMsg == nullptr) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    std::lock_guard lock(DesktopMutex());
    auto& queues = TheDesktop().queues;
    const auto queue = queues.find(GetCurrentThreadId());
    // A thread that never had anything queued gets FALSE, and no queue is created for it.
    if (queue == queues.end())
        return FALSE;
    const bool anyMessage = wMsgFilterMin == 0 && wMsgFilterMax == 0;
    const HWND threadOnly = reinterpret_cast<HWND>(-1);
    for (auto it = queue->second.begin(); it != queue->second.end(); ++it) {
        // A null hWnd matches every message. Example: with a queue of a thread message followed by
        // a message for W, PeekMessageA(W) skips the first and returns the second, while (HWND)-1
        // returns only the first.
        if (hWnd == threadOnly ? it->hwnd != nullptr : hWnd != nullptr && it->hwnd != hWnd)
            continue;
        // The range includes both ends: min 0x100, max 0x108 accepts 0x100 and 0x108.
        if (!anyMessage && (it->message < wMsgFilterMin || it->message > wMsgFilterMax))
            continue;
        *lpMsg = *it;
        // The message is copied before erase, which invalidates the iterator. Without PM_REMOVE
        // the next peek returns the same message.
        if ((wRemoveMsg & PM_REMOVE) != 0)
            queue->second.erase(it);
        return TRUE;
    }
    return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
    return lpMsg == nullptr ? 0 : win32sim::DispatchPostedMessage(*lpMsg);
}

namespace win32sim {

// The log is returned as a copy made under the lock, so callers can read it while other threads
// keep sending.
std::vector<MessageRecord> MessageLog() {
    std::lock_guard lock(DesktopMutex());
    return TheDesktop().messages;
}

void SetMessageResult(HWND window, UINT message, LRESULT result) {
    std::lock_guard lock(DesktopMutex());
    // A later call for the same (window, message) pair replaces the earlier result. Results are
    // read only for broadcasts and foreign windows in SendMessageA.
    TheDesktop().results[{window, message}] = result;
}

std::vector<DropRecord> Drops() {
    std::lock_guard lock(DesktopMutex());
    return TheDesktop().drops;
}

// Unlike PeekMessageA, this takes the oldest message with no filter and always removes it. It
// returns false when the thread has no queue or an empty one.
bool PeekPostedMessage(MSG& msg) {
    std::lock_guard lock(DesktopMutex());
    auto& queues = TheDesktop().queues;
    const auto it = queues.find(GetCurrentThreadId());
    if (it == queues.end() || it->second.empty())
        return false;
    msg = it->second.front();
    it->second.pop_front();
    return true;
}

// Unknown windows, foreign windows and own windows without a procedure all give 0. The procedure
// runs outside the lock, as in SendMessageA.
LRESULT DispatchPostedMessage(const MSG& msg) {
    WindowProc proc;
    {
        std::lock_guard lock(DesktopMutex());
        const auto* w = FindDesktopWindow(msg.hwnd);
        if (w == nullptr || !w->own)
            return 0;
        proc = w->proc;
    }
    return proc ? proc(msg.hwnd, msg.message, msg.wParam, msg.lParam) : 0;
}

} // namespace win32sim
