// The input window.
#include "form_input.h"

#include "runtime_state.h"

// Set by CreateKindForm. Checked in ApplicationEventsDeactivate so that only the live instance
// reclaims the foreground.
TFInput* FInput = nullptr;

namespace {

// Ten times the display time, matching the countdown ShowForm gives the list and input kinds.
// Every keystroke, click or drag restarts it.
constexpr std::int16_t InputTime = DisplayTime * 10;

// "№: 9999;0;_" in code page 1251.
constexpr char NumberMask[] = "\xB9: 9999;0;_";
// The literal prefix followed by four digits. It is measured in place of the number mask to size
// the edit in number mode.
constexpr char NumberSample[] = "\xB9: 0000";

} // namespace

// Starts in time mode. ShowInput resets the mask, length and text on each showing anyway.
TFInput::TFInput(TComponent* owner) : TOsdWindow(owner, KindInput), global_(FInput, this) {
    Name = "FInput";
    SetUpWindow(56, "Courier New");
    // Keeps the window height between 12 and 150 pixels.
    Constraints.MinHeight = 12;
    Constraints.MaxHeight = 150;

    mEdit = new TMaskEdit(this);
    mEdit->Name = "mEdit";
    mEdit->Parent = this;
    mEdit->BorderStyle = bsNone;
    mEdit->Ctl3D = false;
    mEdit->BevelKind = bkNone;
    mEdit->AutoSize = false;
    mEdit->AutoSelect = false;
    mEdit->ParentColor = true;
    mEdit->EditMask = "!90:00;1;_";
    mEdit->MaxLength = 5;
    mEdit->Text = "00:00";
    mEdit->OnClick = [this](TObject* s) { mEditClick(s); };
    mEdit->OnDblClick = [this](TObject* s) { mEditDblClick(s); };
    mEdit->OnKeyPress = [this](TObject* s, char& k) { mEditKeyPress(s, k); };
    WireMouse(mEdit);

    ApplicationEvents = new TApplicationEvents(this);
    ApplicationEvents->Name = "ApplicationEvents";
    ApplicationEvents->OnDeactivate = [this](TObject* s) { ApplicationEventsDeactivate(s); };

    OnShow = [this](TObject* s) { FormShow(s); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

void TFInput::FormCreate(TObject*) {
    // Only these ten digits pass FilterKey in time mode. Any other key there is dropped.
    for (char c = '0'; c <= '9'; ++c)
        TimeChars.insert(c);
    Region = nullptr;
}

void TFInput::FormDestroy(TObject*) {
    FreeWindowRegion(HandleAllocated() ? Handle() : nullptr, Region);
}

void TFInput::FormShow(TObject*) {
    // Each showing restarts the window's countdown.
    Runtime.FormSlots[KindInput].Countdown = InputTime;
}

void TFInput::ShowInput() {
    // The region is removed first and rebuilt at the end of every call, since this window keeps no
    // NeedRegion flag.
    ClearRegion();
    // A point size of 5/7 of the client height, for example 50 for 70. At 96 pixels per inch, the
    // next line turns it into an edit height of 66 pixels.
    const int size = static_cast<int>(ClientHeight * 5 / 7.0);
    Font.Color = Runtime.FormSlots[KindInput].Color;
    // The edit is as high as the size's characters; the text gets the largest font that fits it.
    mEdit->Height = static_cast<int>(Screen->PixelsPerInch() * size / 72.0);
    FitFontSize(*this, size, mEdit->Height);
    // With the edit's own margins on either side of the text.
    mEdit->Width = Canvas.TextWidth(InputMode == 0 ? "00:00" : NumberSample) + 4;
    mEdit->Left = 0;
    mEdit->Top = 0;
    ClientWidth = mEdit->Width;
    ClientHeight = mEdit->Height;
    // Centred on the screen in both directions.
    Left = (Screen->Width() - Width) / 2;
    Top = (Screen->Height() - Height) / 2;
    if (InputMode == 0) {
        mEdit->MaxLength = 5;
        mEdit->EditMask = "!90:00;1;_";
        mEdit->Text = "00:00";
    } else {
        // Seven positions: the mask's three leading literal characters and four digits. The text
        // starts empty.
        mEdit->MaxLength = 7;
        mEdit->EditMask = NumberMask;
        mEdit->Text = "";
    }
    mEdit->Visible = true;
    if (Runtime.Infobackground) {
        Color = clBlack;
        TransparentColor = true;
    } else {
        // XOR with 0xFFFFFF inverts each RGB channel, so the background contrasts with the text.
        // For example, 0x0000FF becomes 0xFFFF00.
        Color = Font.Color ^ 0xFFFFFF;
        TransparentColor = false;
    }
    MakeRegion(false);
    if (!Visible)
        Show();
}

void TFInput::MakeRegion(bool force) {
    // Builds the region only when regions are enabled, and with an Infobackground only when
    // forced. The corners are H/4.
    if (Runtime.Regions && (!Runtime.Infobackground || force)) {
        TransparentColor = false;
        const int W = Width, H = Height;
        FreeWindowRegion(Handle(), Region);
        Region = CreateRoundRectRgn(0, 0, W, H, H / 4, H / 4);
        InstallRegion(Handle(), Region);
        TransparentColor = Runtime.Alpha != 0;
    }
}

void TFInput::ClearRegion() {
    SetWindowRgn(Handle(), nullptr, TRUE);
}

// Time mode accepts hours 00..23 and minutes 00..59: at caret 0 up to '2', at caret 1 up to '3'
// when the hour starts with '2', and at caret 3 up to '5'. For example, with "2" typed, '5' at
// caret 1 is dropped and '3' is kept. A dropped key is set to 0.
void TFInput::FilterKey(char& key) {
    int caret = mEdit->SelStart;
    if (InputMode == 0) {
        const std::string text = mEdit->Text;
        if (!TimeChars.count(key) || (caret == 0 && key > '2') ||
            (caret == 1 && !text.empty() && text[0] == '2' && key > '3') ||
            (caret == 3 && key > '5'))
            key = 0;
        // Past the last digit the caret starts over, whether or not this key was kept.
        if (caret == 5)
            mEdit->SelStart = 0;
    } else {
        // In number mode the caret wraps from past the last digit back to position 3, the first
        // digit after the literal prefix.
        if (caret == 7)
            mEdit->SelStart = 3;
    }
}

// Return reads the entry into Runtime.NumberBuffer and then closes the window. Escape closes it
// without writing, leaving the -1 OsdShowInput stored.
void TFInput::mEditKeyPress(TObject*, char& key) {
    TFormSlot& slot = Runtime.FormSlots[KindInput];
    if (key == VK_RETURN) {
        const std::string text = mEdit->Text;
        // The edit shows untouched positions as blanks: an untouched field is no entry.
        std::string entered;
        for (char c : text)
            if (c != ' ')
                entered += c;
        // A text of only blanks and the colon means nothing was typed. The window then closes with
        // NumberBuffer unchanged.
        if (!entered.empty() && entered != ":") {
            try {
                if (InputMode == 0) {
                    const int hours = StrToInt(Trim(text.substr(0, 2)));
                    const int minutes = StrToInt(Trim(text.size() > 3 ? text.substr(3, 2) : ""));
                    SYSTEMTIME now;
                    GetLocalTime(&now);
                    // Stores the seconds from now until the entered time today. For example, 15:00
                    // entered at 14:30:15 gives 54000 − 52215 = 1785. An earlier time gives a
                    // negative number.
                    Runtime.NumberBuffer =
                        static_cast<float>(hours * 3600 + minutes * 60 -
                                           (now.wHour * 3600 + now.wMinute * 60 + now.wSecond));
                } else {
                    Runtime.NumberBuffer = static_cast<float>(StrToInt(Trim(text)));
                }
            } catch (const EConvertError&) {
                // Not a value: the window stays and keeps counting down.
                Application->HandleException(this);
                // Returning here also skips the countdown reset below, so the window keeps
                // counting toward its close.
                return;
            }
        }
    }
    if (key == VK_RETURN || key == VK_ESCAPE) {
        // With the countdown and hold at zero and alpha at 0, the next OsdTick neither counts down
        // nor fades, and closes the slot. That close hands the choice to the Closed callback.
        slot.Countdown = 0;
        slot.Hold = 0;
        AlphaBlendValue = 0;
        return;
    }
    // Any other key is filtered and restarts the countdown, so typing keeps the window open.
    FilterKey(key);
    slot.Countdown = InputTime;
}

// Closes the window the same way as Escape, without writing NumberBuffer.
void TFInput::mEditDblClick(TObject*) {
    TFormSlot& slot = Runtime.FormSlots[KindInput];
    slot.Hold = 0;
    slot.Countdown = 0;
    AlphaBlendValue = 0;
}

void TFInput::mEditClick(TObject*) {
    Runtime.FormSlots[KindInput].Countdown = InputTime;
    // Back to the alpha value the window was shown with.
    if (!Runtime.NoLayeredWindows)
        AlphaBlendValue = Runtime.Alpha ? (Runtime.Alphavalue & 0xFF) : 255;
}

// Dragging the window counts as activity and restarts the countdown.
void TFInput::DragMoved() {
    Runtime.FormSlots[KindInput].Countdown = InputTime;
}

// While this window is shown, it takes the foreground back whenever the application loses
// activation, so keystrokes keep reaching the edit.
void TFInput::ApplicationEventsDeactivate(TObject*) {
    if (FInput == this && Visible)
        SetForegroundWindow(Handle());
}
