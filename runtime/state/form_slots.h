// The table of the eight on-screen windows and dialogs, as the run-time state holds it.
#pragma once

#include <cstdint>

class TForm;

// Window kinds, the index into FormSlots.
constexpr std::int16_t KindConfig = 0;     // settings dialog (modal)
constexpr std::int16_t KindInfo = 1;       // info window
constexpr std::int16_t KindCmdwizard = 2;  // command wizard (modal)
constexpr std::int16_t KindFuncwizard = 3; // function wizard (modal)
constexpr std::int16_t KindBar = 4;        // bar window
constexpr std::int16_t KindTime = 5;       // clock window
constexpr std::int16_t KindList = 6;       // list chooser
constexpr std::int16_t KindInput = 7;      // input window
constexpr int FormSlotCount = 8;

// What the close of a list chooser or an input window hands the choice (NumberBuffer and
// TextBuffer) to. False keeps the window: the handler has shown its kind again.
using TChoiceClosed = bool (*)(std::int16_t kind);

struct TFormSlot {
    TForm* Form = nullptr;          // none until created; cleared when a dialog closes
    std::int16_t Countdown = 0;     // 100 ms ticks left before the window closes
    std::uint8_t Hold = 0;          // 1: neither counts down nor closes nor fades
    std::int32_t Color = 0;         // text colour, kept in the window's config.ini section
    TChoiceClosed Closed = nullptr; // set by the list's or input's last showing
};
