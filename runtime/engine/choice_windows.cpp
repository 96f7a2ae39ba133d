// The list chooser and the input window as the remote drives them.
#include "choice_windows.h"

#include "command_executor.h"
#include "osd.h"
#include "runtime_state.h"

namespace {

constexpr std::int16_t ListMode = 2;
constexpr std::int16_t InputMode = 3;

bool IsVisible(int kind) {
    const TForm* form = KindForm(kind);
    return form && form->Visible;
}

// What the window's close does with a waiting command. False when the resumed command has shown
// the same kind of window again, which then stays.
bool ChoiceClosed(std::int16_t kind) {
    const bool list = kind == KindList;
    // Whatever the outcome, the remote must not stay in the window's mode with no window to
    // drive.
    if (Runtime.RcMode == (list ? ListMode : InputMode))
        Runtime.RcMode = Runtime.SavedRcMode;
    const bool chosen = Runtime.NumberBuffer != -1.0f;
    // A functions list left without a choice must not make the next list replay its line.
    if (list && !chosen && Runtime.ReplayRequest == 1)
        Runtime.ReplayRequest = 0;
    std::uint8_t& pending = list ? Runtime.PendingList : Runtime.PendingInput;
    if (!pending)
        return true;
    // Cleared before a resume, so that a wait the resumed command starts again is kept.
    pending = 0;
    if (!chosen || (list && Runtime.ReplayRequest == 1)) {
        if (list)
            Runtime.ListKind = -1;
        if (chosen) {
            Runtime.RcMode = Runtime.SavedRcMode;
            Runtime.ReplayRequest = 2;
        }
        return true;
    }
    Runtime.RcMode = Runtime.SavedRcMode;
    // The answered window goes first: the resumed command must neither bring it back in front of
    // the application it activates nor send it its keys.
    KindForm(kind)->Hide();
    const unsigned shown = OsdShowCount(kind);
    std::int16_t resume = -1;
    // ListKind is kept for the resumed command: after a playlist its runappl step drops the files.
    ExecuteFunction(resume);
    if (OsdShowCount(kind) != shown)
        return false;
    if (list)
        Runtime.ListKind = -1;
    Runtime.NumberBuffer = -1.0f;
    Runtime.TextBuffer[0] = '\0';
    return true;
}

// A window replacing one of its kind still on screen keeps the mode from before the first.
void EnterMode(std::int16_t mode, bool replacing) {
    if (!replacing)
        Runtime.SavedRcMode = Runtime.RcMode;
    Runtime.RcMode = mode;
}

} // namespace

void ShowChoiceList(const TStringList& list) {
    const bool replacing = IsVisible(KindList) && Runtime.RcMode == ListMode;
    OsdShowList(list, ChoiceClosed);
    EnterMode(ListMode, replacing);
    // An empty list shows a notice instead and the chooser hides at once: nothing will close it,
    // so the remote gets its mode back now.
    if (!IsVisible(KindList))
        Runtime.RcMode = Runtime.SavedRcMode;
}

void ShowChoiceInput(std::int16_t mode) {
    const bool replacing = IsVisible(KindInput) && Runtime.RcMode == InputMode;
    OsdShowInput(mode, ChoiceClosed);
    EnterMode(InputMode, replacing);
}
