// The step interpreter's entry and the steps on buffers, messages, keys, mouse and conditions.
#include "command_steps.h"

#include "application_windows.h"
#include "keyword_lists.h"
#include "osd.h"
#include "runtime_state.h"

#include <toolkit.h>
#include <windows.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr std::int32_t kCmdTypes = 24;
constexpr float kMaxMouseAccel = 100.0f;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number result that a float cannot hold is a floating-point error: the step fails and the
// buffer keeps its value.
float ToNumberBuffer(double value) {
    // A double such as 1e39 is finite yet beyond FLT_MAX, so both tests are needed. Throwing
    // before ChangeBuf assigns leaves NumberBuffer with its old value, and ExecuteFunction's catch
    // ends the command.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
        throw Exception("Floating point overflow");
    return static_cast<float>(value);
}

double Divide(double a, double b) {
    if (b == 0.0)
        throw Exception("Floating point division by zero");
    return a / b;
}

// Index -1 (no application entry matched the function) sends to every top-level window through
// HWND_BROADCAST. An index outside the application table gives a null window instead.
HWND TargetWindow(std::int32_t applIndex) {
    if (applIndex == -1)
        return HWND_BROADCAST;
    const TRuntimeState& rt = Runtime;
    if (applIndex < 0 || applIndex >= rt.ApplCount ||
        applIndex >= static_cast<std::int32_t>(rt.ApplTable.size()))
        return nullptr;
    return WndHandle(rt.ApplTable[applIndex].Wnd);
}

// Message arguments as a 32-bit program passes them.
WPARAM AsWParam(std::int32_t v) {
    // Going through DWORD zero-extends on a 64-bit WPARAM, so -1 arrives as 0xFFFFFFFF as a 32-bit
    // sender would pass it. LPARAM is signed, so it keeps -1 as is.
    return static_cast<WPARAM>(static_cast<DWORD>(v));
}
LPARAM AsLParam(std::int32_t v) {
    return static_cast<LPARAM>(v);
}

// The window of an on-screen chooser when it exists and is visible.
HWND ShownWindow(std::int16_t kind) {
    TForm* form = Runtime.FormSlots[kind].Form;
    return form && form->Visible ? form->Handle() : nullptr;
}

// Substring from position s (1-based), c characters, of text.
std::string Substring(const std::string& text, std::int64_t s, std::int64_t c) {
    // Positions are clamped before substr so it never throws. For "abcdef" with s=5, c=4, c
    // shrinks to 6-5+1=2 and gives "ef". An s of 0 or below starts at 1, and an s beyond the
    // length gives "".
    const auto length = static_cast<std::int64_t>(text.size());
    if (s > length || c < 1)
        return std::string();
    if (s < 1)
        s = 1;
    if (c > length - s + 1)
        c = length - s + 1;
    return text.substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(c));
}

std::string NumberText() {
    return FloatToStr(Runtime.NumberBuffer);
}

std::int16_t ShowText(const std::string& P1) {
    if (P1 == "Txt")
        OsdShowText(Runtime.TextBuffer, "txtbuf");
    else
        OsdShowText(NumberText(), "txtbuf");
    return StepNext;
}

std::int16_t ShowBar() {
    OsdShowBar(Runtime.TextBuffer, Truncate(Runtime.NumberBuffer), "bar");
    return StepNext;
}

std::int16_t SetCurPos(const std::string& P1, const std::string& P2) {
    SetCursorPos(IntValue(P1), IntValue(P2));
    return StepNext;
}

std::int16_t SendMsg(std::int32_t applIndex, const std::string& P1, const std::string& P2,
                     const std::string& P3) {
    // Each parameter is read as a decimal and cut toward zero, so "12.7" sends 12 and text with no
    // number sends 0.
    SendMessageA(TargetWindow(applIndex), static_cast<UINT>(Truncate(DecimalValue(P1))),
                 AsWParam(Truncate(DecimalValue(P2))), AsLParam(Truncate(DecimalValue(P3))));
    return StepNext;
}

std::int16_t BufSendMsg(std::int32_t applIndex, const std::string& P1, const std::string& P2,
                        const std::string& P3, const std::string& P4) {
    // The message is sent in every case, so a "Txt" step still has its effect on the window before
    // it fails.
    const LRESULT r =
        SendMessageA(TargetWindow(applIndex), static_cast<UINT>(Truncate(DecimalValue(P2))),
                     AsWParam(Truncate(DecimalValue(P3))), AsLParam(Truncate(DecimalValue(P4))));
    if (P1 == "Txt") {
        // The answer of another program's window is never an address in this program's
        // memory, so it is not read as one: the step fails as for an unreadable address.
        throw Exception("Answer " + IntToStr(static_cast<long long>(r)) + " is no readable text");
    }
    Runtime.NumberBuffer = static_cast<float>(r);
    return StepNext;
}

std::int16_t SendMsgBuf(std::int32_t applIndex, const std::string& P1, const std::string& P2,
                        const std::string& P3, const std::string& P4) {
    // The held value comes from the text buffer's leading integer (" 42abc" gives 42) or the
    // number buffer cut toward zero (3.9 gives 3). It then passes through a float, where integers
    // above 2^24 round; 16777217 becomes 16777216.
    const auto held = static_cast<float>(P1 == "Txt" ? IntValue(Runtime.TextBuffer)
                                                     : Truncate(Runtime.NumberBuffer));
    const std::int32_t v = Truncate(held);
    const auto message = static_cast<UINT>(Truncate(DecimalValue(P3)));
    const std::int32_t other = Truncate(DecimalValue(P4));
    // P2 of 3 puts the buffer value in wParam and P4 in lParam. Any other P2 swaps the two.
    if (IntValue(P2) == 3)
        SendMessageA(TargetWindow(applIndex), message, AsWParam(v), AsLParam(other));
    else
        SendMessageA(TargetWindow(applIndex), message, AsWParam(other), AsLParam(v));
    return StepNext;
}

std::int16_t KeybEvent(std::int32_t applIndex, const std::string& P1, const std::string& P2) {
    const TRuntimeState& rt = Runtime;
    // keybd_event goes to whichever window has the focus, so the target is brought forward first.
    // A visible list chooser wins, then the input window, then the function's application. Entry 0
    // is never activated, and an application already active is not re-activated.
    if (HWND list = ShownWindow(KindList)) {
        SetForegroundWindow(list);
    } else if (HWND input = ShownWindow(KindInput)) {
        SetForegroundWindow(input);
    } else if (applIndex > 0 && applIndex < rt.ApplCount &&
               applIndex < static_cast<std::int32_t>(rt.ApplTable.size())) {
        const HWND appl = WndHandle(rt.ApplTable[applIndex].Wnd);
        if (GetActiveWindow() != appl)
            SetForegroundWindow(appl);
    }
    keybd_event(static_cast<BYTE>(IntValue(P1)), 0, static_cast<DWORD>(IntValue(P2)), 0);
    return StepNext;
}

std::int16_t MousEvent(const std::string& P1, const std::string& P2, const std::string& P3,
                       const std::string& P4) {
    TRuntimeState& rt = Runtime;
    // The flags are compared as numbers with MOUSEEVENTF_MOVE and MOUSEEVENTF_WHEEL. Repeating
    // exactly the same move or wheel step adds MouseSpeedStep to the multiplier while it is below
    // kMaxMouseAccel. With a step of 2 it goes 1, 3, 5, and from 99 to 101. Any other event resets
    // it to 1.
    const auto f = static_cast<float>(IntValue(P1));
    const auto dx = static_cast<float>(IntValue(P2));
    const auto dy = static_cast<float>(IntValue(P3));
    if (f == MOUSEEVENTF_MOVE || f == MOUSEEVENTF_WHEEL) {
        rt.RepeatCountdown = 0;
        if (f == rt.LastMouseFlags && dx == rt.LastMouseDx && dy == rt.LastMouseDy)
            rt.MouseAccel =
                rt.MouseAccel < kMaxMouseAccel ? rt.MouseAccel + rt.MouseSpeedStep : kMaxMouseAccel;
        else
            rt.MouseAccel = 1.0f;
    } else {
        rt.MouseAccel = 1.0f;
    }
    rt.LastMouseFlags = f;
    rt.LastMouseDx = dx;
    rt.LastMouseDy = dy;
    // The multiplier scales both deltas: a dx of 5 at 3.0 moves 15. Negative deltas reach
    // mouse_event as their two's-complement bit pattern.
    mouse_event(static_cast<DWORD>(Truncate(f)),
                static_cast<DWORD>(Truncate(static_cast<double>(dx) * rt.MouseAccel)),
                static_cast<DWORD>(Truncate(static_cast<double>(dy) * rt.MouseAccel)),
                static_cast<DWORD>(IntValue(P4)), 0);
    return StepNext;
}

std::int16_t ChangeBuf(const std::string& P1, const std::string& P2, const std::string& P3,
                       const std::string& P4) {
    TRuntimeState& rt = Runtime;
    // "Clear" names an operation of both buffers: on a step for the text buffer (the wizard
    // writes "Txt") it must empty the text, not the number.
    if (P1 == "Txt" && KeywordToValue(rt.TXTOPERATION, TxtOperationCount, P2) == 4 &&
        KeywordToValue(rt.INTOPERATION, IntOperationCount, P2) == 5) {
        SetTextBuffer("");
        return StepNext;
    }
    // P3 is read both ways: as a decimal for the number operations and as an integer count or
    // start for the text ones. P4 is used only as the length of the middle-part operation.
    const double x = DecimalValue(P3);
    const std::int32_t n = IntValue(P3);
    const std::int32_t m = IntValue(P4);
    const double buf = rt.NumberBuffer;
    // Number operations are tried first. A keyword that is not one of them falls to the text
    // operations. A keyword in neither list stops the command.
    switch (KeywordToValue(rt.INTOPERATION, IntOperationCount, P2)) {
    case 0:
        rt.NumberBuffer = ToNumberBuffer(buf + x);
        return StepNext;
    case 1:
        rt.NumberBuffer = ToNumberBuffer(buf - x);
        return StepNext;
    case 2:
        rt.NumberBuffer = ToNumberBuffer(buf * x);
        return StepNext;
    case 3:
        rt.NumberBuffer = ToNumberBuffer(Divide(buf, x));
        return StepNext;
    case 4:
        // This is the reversed quotient, P3 divided by the buffer, so a buffer of 0 fails the
        // step.
        rt.NumberBuffer = ToNumberBuffer(Divide(x, buf));
        return StepNext;
    case 5:
        rt.NumberBuffer = 0.0f;
        return StepNext;
    case 6:
        // The text buffer's leading decimal is added, so "2.5x" adds 2.5 and text without digits
        // adds 0.
        rt.NumberBuffer = ToNumberBuffer(buf + DecimalValue(rt.TextBuffer));
        return StepNext;
    default:
        break;
    }
    // A copy is taken because every text case below writes the very field it reads.
    const std::string text = rt.TextBuffer;
    const auto length = static_cast<std::int64_t>(text.size());
    switch (KeywordToValue(rt.TXTOPERATION, TxtOperationCount, P2)) {
    case 0:
        SetTextBuffer(text + P3);
        return StepNext;
    case 1: // Left: the first n characters
        SetTextBuffer(Substring(text, 1, n));
        return StepNext;
    case 2:
        SetTextBuffer(Substring(text, length - n, n));
        return StepNext;
    case 3:
        // n is a 1-based start and m a count, with the same clamping as Substring.
        SetTextBuffer(Substring(text, n, m));
        return StepNext;
    case 4:
        SetTextBuffer("");
        return StepNext;
    case 5:
        // The number is formatted by FloatToStr before it is appended; the next case puts it in
        // front instead.
        SetTextBuffer(text + NumberText());
        return StepNext;
    case 6:
        SetTextBuffer(NumberText() + text);
        return StepNext;
    default:
        return StepStop;
    }
}

std::int16_t Condition(std::int16_t type, const std::string& P1, const std::string& P2,
                       const std::string& P3) {
    const TRuntimeState& rt = Runtime;
    // An operator keyword that is not known makes the condition a no-op, and the following step
    // runs.
    const std::int16_t op = KeywordToValue(rt.CONDITIONS, ConditionsCount, P2);
    if (op < 0)
        return StepNext;
    int sign;
    // Text compares without regard to case. Numbers compare with P3's integer part only, so a
    // buffer of 2.5 against "2.5" counts as greater.
    if (AnsiSameText(P1, "Txt")) {
        sign = AnsiCompareText(rt.TextBuffer, P3);
    } else {
        const auto x = static_cast<float>(IntValue(P3));
        sign = rt.NumberBuffer < x ? -1 : (rt.NumberBuffer > x ? 1 : 0);
    }
    bool holds = false;
    switch (op) {
    case 0:
        holds = sign < 0;
        break;
    case 1:
        holds = sign > 0;
        break;
    case 2:
        holds = sign <= 0;
        break;
    case 3:
        holds = sign >= 0;
        break;
    case 4:
        holds = sign == 0;
        break;
    case 5:
        holds = sign != 0;
        break;
    default:
        return StepNext;
    }
    if (holds)
        return StepNext;
    // A failed ContinueIf ends the command. A failed NextIf returns StepSkip, which makes
    // ExecuteFunction pass over the step after it.
    return type == kContinueIf ? StepStop : StepSkip;
}

} // namespace

// Reading skips blanks, takes one optional sign, and stops at the first non-digit; empty text
// gives 0. Digits stop accumulating once the value passes the 32-bit maximum, so the 64-bit sum
// cannot overflow. "99999999999" clamps to 2147483647 and its negative to the minimum.
std::int32_t IntValue(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        if (value <= std::numeric_limits<std::int32_t>::max())
            value = value * 10 + (text[i] - '0');
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// For "  -3.5e2xyz", "-3.5e2" is converted, giving -350. An exponent marker without digits is
// dropped, so "4e" gives 4. A lone "-" or "." has no digits and gives 0. An out-of-range result
// comes back as infinity, which ToNumberBuffer rejects.
double DecimalValue(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // Only sign, digits, one point and an exponent are copied, so that the conversion sees no
    // hexadecimal or special value.
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        number += text[i++];
    bool digits = false;
    for (; i < text.size() && IsDigit(text[i]); ++i, digits = true)
        number += text[i];
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        for (; i < text.size() && IsDigit(text[i]); ++i, digits = true)
            number += text[i];
    }
    if (!digits)
        return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            exponent += text[j++];
        if (j < text.size() && IsDigit(text[j])) {
            for (; j < text.size() && IsDigit(text[j]); ++j)
                exponent += text[j];
            number += exponent;
        }
    }
    return std::strtod(number.c_str(), nullptr);
}

// The cut is toward zero, so -2.7 gives -2. NaN gives 0, and anything at or beyond the 32-bit
// bounds gives the bound, so 3e9 gives 2147483647.
std::int32_t Truncate(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

void SetTextBuffer(const std::string& text) {
    SetField(Runtime.TextBuffer, text);
}

// The result tells ExecuteFunction how to go on: next step, skip one, stop, or suspend until a
// chooser answers. WorkList is emptied at the start of every step.
std::int16_t ExecuteCommand(std::int32_t& applIndex, std::int16_t type, const std::string& P1,
                            const std::string& P2, const std::string& P3, const std::string& P4) {
    TRuntimeState& rt = Runtime;
    rt.WorkList.Clear();
    // A type beyond the known ones does nothing. It still drops any mouse acceleration, so a later
    // move starts again at 1.
    if (type < 0 || type >= kCmdTypes) {
        if (rt.MouseAccel > 1.0f)
            rt.MouseAccel = 1.0f;
        return StepNext;
    }
    switch (type) {
    case kRunAppl:
        return StepRunAppl(P1);
    case kShowTxt:
        return ShowText(P1);
    case kShowBar:
        return ShowBar();
    case kSetCurPos:
        return SetCurPos(P1, P2);
    case kSendMsg:
        return SendMsg(applIndex, P1, P2, P3);
    case kBufSendMsg:
        return BufSendMsg(applIndex, P1, P2, P3, P4);
    case kSendMsgBuf:
        return SendMsgBuf(applIndex, P1, P2, P3, P4);
    case kKeybEvent:
        return KeybEvent(applIndex, P1, P2);
    case kMousEvent:
        return MousEvent(P1, P2, P3, P4);
    case kChangeBuf:
        return ChangeBuf(P1, P2, P3, P4);
    case kTime:
        return StepTime();
    case kMode:
        return StepMode(P1);
    case kSystemShutdown:
        return StepSystemShutdown();
    case kTimer:
        return StepTimer();
    case kShowTimer:
        return StepShowTimer();
    case kContinueIf:
    case kNextIf:
        return Condition(type, P1, P2, P3);
    case kShowFavorites:
        return StepShowFavorites(P1);
    case kShowFunction:
        return StepShowFunction(applIndex);
    case kShowRuning:
        return StepShowRuning();
    case kShowTimerMode:
        return StepShowTimerMode();
    case kInputNumber:
        return StepInputNumber(P1);
    case kSetVolume:
        return StepSetVolume(P1, P2);
    case kShowPlaylist:
        return StepShowPlaylist(P1);
    default:
        return StepNext;
    }
}
