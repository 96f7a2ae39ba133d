// The on-screen window manager: creating, showing, counting down, fading and closing windows.
#include "osd.h"

#include "dialog_forms.h"
#include "form_bar.h"
#include "form_info.h"
#include "form_input.h"
#include "form_layout.h"
#include "form_list.h"
#include "form_time.h"
#include "language.h"
#include "runtime_state.h"

#include <toolkit.h>
#include <windows.h>

#include <array>

namespace {

// Bumped by every ShowForm, so that whoever a close hands its choice to can tell whether it has
// shown the same kind of window again.
std::array<unsigned, FormSlotCount> ShowCount{};

bool IsOnScreen(int kind) {
    return kind == KindInfo || kind == KindBar || kind == KindTime || kind == KindList ||
           kind == KindInput;
}

TForm* CreateKindForm(int kind) {
    switch (kind) {
    case KindConfig:
    case KindCmdwizard:
    case KindFuncwizard:
        return CreateDialogOfKind(static_cast<std::int16_t>(kind), Application);
    case KindInfo:
        return FInfo = new TFInfo(Application);
    case KindBar:
        return FBar = new TFBar(Application);
    case KindTime:
        return FTime = new TFTime(Application);
    case KindList:
        return FList = new TFList(Application);
    case KindInput:
        return FInput = new TFInput(Application);
    default:
        return nullptr;
    }
}

bool IsVisible(const TForm* form) {
    return form && form->Visible;
}

void SaveMovedLayout(TFormSlot& slot, TForm* form) {
    if (form->Tag != 1)
        return;
    std::int32_t top = form->Top, left = form->Left, height = form->Height, width = form->Width;
    try {
        ReadWriteFormLayout(false, form->Name, top, left, height, width, slot.Color, nullptr);
    } catch (const Exception&) {
        // An unwritable config.ini loses the position, not the close.
    }
}

void CloseSlot(int kind) {
    TFormSlot& slot = Runtime.FormSlots[kind];
    TForm* form = slot.Form;
    SaveMovedLayout(slot, form);
    if (slot.Closed && !slot.Closed(static_cast<std::int16_t>(kind)))
        return;
    // What the close handed the choice to may have freed a dialog or closed the window itself.
    if (KindForm(kind) != form)
        return;
    form->Close();
    if (!IsOnScreen(kind))
        slot.Form = nullptr;
}

void BringToFront(TForm* form) {
    if (IsVisible(form))
        SetForegroundWindow(form->Handle());
}

std::string TwoDigits(int value) {
    const char text[3] = {static_cast<char>('0' + value / 10 % 10),
                          static_cast<char>('0' + value % 10), '\0'};
    return text;
}

// A time in the long time format of the program's locale, H:mm:ss.
std::string LongTimeText(int hours, int minutes, int seconds) {
    return IntToStr(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds);
}

} // namespace

TForm* KindForm(int kind) {
    switch (kind) {
    case KindConfig:
    case KindCmdwizard:
    case KindFuncwizard:
        return DialogOfKind(static_cast<std::int16_t>(kind));
    case KindInfo:
        return FInfo;
    case KindBar:
        return FBar;
    case KindTime:
        return FTime;
    case KindList:
        return FList;
    case KindInput:
        return FInput;
    default:
        return nullptr;
    }
}

unsigned OsdShowCount(std::int16_t kind) {
    return kind >= 0 && kind < FormSlotCount ? ShowCount[kind] : 0;
}

bool ShowForm(std::int16_t kind) {
    if (kind < 0 || kind >= FormSlotCount)
        return false;
    TFormSlot& slot = Runtime.FormSlots[kind];
    ++ShowCount[kind];
    TForm* form = KindForm(kind);
    const bool created = form == nullptr;
    if (!created) {
        if (kind == KindList)
            FList->lBox->Items.Clear();
    } else {
        form = CreateKindForm(kind);
    }
    slot.Form = form;
    // A dialog kind the program did not register.
    if (!form)
        return false;

    slot.Hold = 1;
    slot.Countdown = DisplayTime;
    if (kind == KindList || kind == KindInput)
        slot.Countdown = static_cast<std::int16_t>(slot.Countdown * 10);

    if (Runtime.NoLayeredWindows) {
        form->AlphaBlendValue = 0;
    } else {
        if (IsOnScreen(kind)) {
            form->TransparentColor = Runtime.Infobackground != 0;
            form->AlphaBlendValue = Runtime.Alpha ? (Runtime.Alphavalue & 0xFF) : 255;
        } else {
            form->AlphaBlendValue = 255;
        }
        form->AlphaBlend = true;
    }

    if (!created)
        return true;

    // Unchanged when config.ini cannot be read.
    std::int32_t top = form->Top, left = form->Left, height = form->Height, width = form->Width;
    if (form->Name != "FInput" && form->Name != "FList")
        ReadWriteFormLayout(true, form->Name, top, left, height, width, slot.Color, form);
    else
        ReadWriteFormLayout(true, "FInfo", top, left, height, width, slot.Color, nullptr);
    form->SetBounds(left, top, width, height);

    if (!IsOnScreen(kind)) {
        form->ShowModal();
    } else {
        form->Font.Color = slot.Color;
        form->Show();
    }
    return KindForm(kind) != nullptr;
}

void OsdTick(TForm* form) {
    for (int kind = 0; kind < FormSlotCount; ++kind) {
        TFormSlot& slot = Runtime.FormSlots[kind];
        // A dialog frees itself; its slot must not outlive it.
        if (slot.Form && slot.Form != KindForm(kind))
            slot.Form = nullptr;
        TForm* window = slot.Form;
        if (!IsVisible(window))
            continue;
        if (!form || form != window) {
            if (IsOnScreen(kind) && slot.Countdown > 0 && slot.Hold == 0) {
                --slot.Countdown;
                continue;
            }
            if (slot.Hold != 0)
                continue;
            if (!Runtime.NoLayeredWindows && Runtime.Animation &&
                window->AlphaBlendValue > FadeStep) {
                window->AlphaBlendValue -= FadeStep;
                continue;
            }
        }
        CloseSlot(kind);
    }
}

void OsdShowText(const std::string& text, const std::string& picture) {
    ShowForm(KindInfo);
    FInfo->ShowInfo(picture, text);
    BringToFront(FList);
    BringToFront(FInput);
    Runtime.FormSlots[KindInfo].Hold = 0;
}

void OsdShowClock(bool toggle) {
    if (IsVisible(FTime) && toggle) {
        OsdTick(FTime);
        return;
    }
    // A clock closed before comes back with a fresh display time and its alpha value, which
    // its fade-out left near 0; only the refresh of a visible clock must keep its countdown.
    if (!IsVisible(FTime))
        ShowForm(KindTime);
    SYSTEMTIME now;
    GetLocalTime(&now);
    FTime->ShowTime("clock", LongTimeText(now.wHour, now.wMinute, now.wSecond));
    Runtime.FormSlots[KindTime].Hold = Runtime.Consttime;
}

void OsdShowBar(const std::string& text, std::int32_t value, const std::string& picture) {
    ShowForm(KindBar);
    FBar->ShowBar(picture, text, value);
    if (!FBar->Visible)
        FBar->Show();
    Runtime.FormSlots[KindBar].Hold = 0;
}

void OsdShowList(const TStringList& list, TChoiceClosed closed) {
    if (IsVisible(FInfo)) {
        if (!Runtime.NoLayeredWindows)
            FInfo->AlphaBlendValue = 0;
        Runtime.FormSlots[KindInfo].Countdown = 0;
    }
    ShowForm(KindList);
    // An empty list shows a notice instead, and the chooser hides.
    if (list.Text().empty())
        OsdShowText(GetLangText("Msg", "msg_noitems"), "");
    FList->ShowList(list);
    BringToFront(FList);
    Runtime.NumberBuffer = -1.0f;
    Runtime.TextBuffer[0] = '\0';
    Runtime.FormSlots[KindList].Hold = 0;
    Runtime.FormSlots[KindList].Closed = closed;
}

void OsdShowInput(std::int16_t mode, TChoiceClosed closed) {
    ShowForm(KindInput);
    FInput->InputMode = mode;
    FInput->ShowInput();
    BringToFront(FInput);
    Runtime.NumberBuffer = -1.0f;
    Runtime.FormSlots[KindInput].Hold = 0;
    Runtime.FormSlots[KindInput].Closed = closed;
}

std::string SecondsToTimeText(std::int32_t seconds) {
    // A sleep timer of a day or more counts on in hours rather than failing every second.
    if (seconds < 0)
        seconds = 0;
    const int h = seconds / 3600;
    const int m = (seconds - 3600 * h) / 60;
    const int s = seconds - 3600 * h - 60 * m;
    return LongTimeText(h, m, s);
}
