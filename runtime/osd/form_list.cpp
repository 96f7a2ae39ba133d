// The list chooser.
#include "form_list.h"

#include "runtime_state.h"

// Set by CreateKindForm. ShowForm clears lBox's items on each reuse of this window.
TFList* FList = nullptr;

namespace {

// Closes the chooser at the next tick.
void EndChoice(TFList* list) {
    // With the countdown and hold at zero and no alpha left to fade, OsdTick closes the slot on
    // its next pass, and the close hands the choice to the slot's Closed callback.
    TFormSlot& slot = Runtime.FormSlots[KindList];
    slot.Countdown = 0;
    slot.Hold = 0;
    list->AlphaBlendValue = 0;
}

} // namespace

// Set up directly as a borderless, topmost, alpha-blended form. The black colour is its colour
// key. KeyPreview lets FormKeyDown see keys before lBox does.
TFList::TFList(TComponent* owner) : TForm(owner), global_(FList, this) {
    Name = "FList";
    BorderStyle = bsNone;
    FormStyle = fsStayOnTop;
    AlphaBlend = true;
    Color = clBlack;
    TransparentColor = true;
    Font.Name = "Courier New";
    Font.Style = TFontStyles{fsBold};
    Font.Height = -47;
    Font.Color = 11466791;
    KeyPreview = true;

    lBox = new TListBox(this);
    lBox->Name = "lBox";
    lBox->Parent = this;
    lBox->Align = alClient;
    lBox->BorderStyle = bsNone;
    lBox->Ctl3D = false;
    lBox->BevelKind = bkNone;
    lBox->AutoComplete = false;
    lBox->ItemHeight = 53;
    lBox->ParentColor = true;
    lBox->OnClick = [this](TObject* s) { lBoxClick(s); };
    lBox->OnKeyPress = [this](TObject* s, char& k) { lBoxKeyPress(s, k); };
    lBox->OnDblClick = [this](TObject* s) { lBoxDblClick(s); };

    ApplicationEvents = new TApplicationEvents(this);
    ApplicationEvents->Name = "ApplicationEvents";
    ApplicationEvents->OnDeactivate = [this](TObject* s) { ApplicationEventsDeactivate(s); };

    OnKeyDown = [this](TObject* s, WORD& k, TShiftState& sh) { FormKeyDown(s, k, sh); };
    OnCanResize = [this](TObject* s, int& w, int& h, bool& r) { FormCanResize(s, w, h, r); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

void TFList::FormCreate(TObject*) {
    NeedRegion = true;
    Region = nullptr;
}

void TFList::FormDestroy(TObject*) {
    FreeWindowRegion(HandleAllocated() ? Handle() : nullptr, Region);
}

void TFList::ShowList(const TStringList& list) {
    // An empty list hides the chooser and leaves its items untouched. OsdShowList shows a notice
    // in that case.
    if (list.Text().empty()) {
        Hide();
        return;
    }
    // The region is rebuilt only when the item text changes.
    if (lBox->Items.Text() != list.Text()) {
        NeedRegion = true;
        ClearRegion();
    }
    ClientWidth = static_cast<int>(Screen->Width() * 0.95);
    ClientHeight = static_cast<int>(Screen->Height() * 0.95);
    Left = (Screen->Width() - Width) / 2;
    // The starting font size is 1/15 of the client height, for example 68 for a client height of
    // 1026.
    Font.Size = ClientHeight / 15;
    Font.Color = Runtime.FormSlots[KindList].Color;

    int widest = 0;
    for (const std::string& item : list) {
        const int w = Canvas.TextWidth(item);
        if (w > widest)
            widest = w;
    }
    // Scales the font down so the widest item fits. For example, a 2400-pixel item at size 68 in a
    // 1824-pixel client gives 1824/2400·68 ≈ 51.
    if (ClientWidth < widest)
        Font.Size = static_cast<int>(static_cast<double>(ClientWidth) / widest * Font.Size);
    // Each row as high as its text, so that no item is cut.
    const int textHeight = Canvas.TextHeight("1");
    lBox->ItemHeight = textHeight;
    // The window shrinks to the rows when they fit. For example, 5 rows of 60 pixels give 300.
    // Otherwise it stays at 95% of the screen and the list scrolls.
    if (textHeight * list.Count() < ClientHeight)
        ClientHeight = textHeight * list.Count();
    Top = (Screen->Height() - Height) / 2;

    lBox->Items.Assign(list);
    // Selects the first item, so Return without moving chooses item 0.
    lBox->ItemIndex = 0;

    if (Runtime.Infobackground) {
        Color = clBlack;
        TransparentColor = true;
    } else {
        Color = Font.Color ^ 0xFFFFFF;
        TransparentColor = false;
    }
    if (NeedRegion)
        MakeRegion(false);
    if (!Visible)
        Show();
}

void TFList::MakeRegion(bool force) {
    if (Runtime.Regions && (!Runtime.Infobackground || force)) {
        TransparentColor = false;
        const int e = lBox->ItemHeight / 2;
        const int W = Width, H = Height;
        FreeWindowRegion(Handle(), Region);
        // The corners are half a row high. With more than 10 items, the region leaves out the
        // rightmost 15 pixels.
        Region = CreateRoundRectRgn(0, 0, lBox->Items.Count() > 10 ? W - 15 : W, H, e, e);
        InstallRegion(Handle(), Region);
        TransparentColor = Runtime.Alpha != 0;
    }
    NeedRegion = false;
}

void TFList::ClearRegion() {
    SetWindowRgn(Handle(), nullptr, TRUE);
}

// Alt+F4 is swallowed, so the chooser closes only through EndChoice or OsdTick.
void TFList::FormKeyDown(TObject*, WORD& key, TShiftState& shift) {
    if (key == VK_F4 && shift.Contains(ssAlt)) {
        key = 0;
        shift = TShiftState();
    }
}

// Asks for a new region only when the width and the height both change.
void TFList::FormCanResize(TObject*, int& newWidth, int& newHeight, bool&) {
    if (newWidth != Width && newHeight != Height)
        NeedRegion = true;
}

// A click restarts the countdown and, when alpha is enabled, brings back the configured alpha if
// the window has faded.
void TFList::lBoxClick(TObject*) {
    Runtime.FormSlots[KindList].Countdown = DisplayTime * 10;
    if (!Runtime.NoLayeredWindows && Runtime.Alpha &&
        AlphaBlendValue != (Runtime.Alphavalue & 0xFF))
        AlphaBlendValue = Runtime.Alphavalue & 0xFF;
}

// Return writes the selected item's text and index, guarded against a -1 or stale index. Escape
// closes without writing, leaving the -1 and the empty text from OsdShowList.
void TFList::lBoxKeyPress(TObject*, char& key) {
    if (key == VK_RETURN) {
        const int index = lBox->ItemIndex;
        if (index >= 0 && index < lBox->Items.Count()) {
            SetField(Runtime.TextBuffer, lBox->Items[index]);
            Runtime.NumberBuffer = static_cast<float>(index);
        }
    }
    if (key == VK_RETURN || key == VK_ESCAPE)
        EndChoice(this);
}

// A double-click closes without writing the buffers.
void TFList::lBoxDblClick(TObject*) {
    EndChoice(this);
}

// Only the live, visible chooser reclaims the foreground. It also selects the first item again if
// none is selected.
void TFList::ApplicationEventsDeactivate(TObject*) {
    if (FList != this || !Visible)
        return;
    SetForegroundWindow(Handle());
    if (lBox->ItemIndex < 0)
        lBox->ItemIndex = 0;
}
