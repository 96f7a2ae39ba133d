// The behaviour the on-screen windows share.
#include "osd_window.h"

#include "form_layout.h"
#include "program_folder.h"
#include "runtime_state.h"

// Centres the window, and a window wider than the screen is shifted so its right edge meets the
// screen's right edge: on an 800 wide screen, width 1000 gives (800-1000)/2 = -100, and -100+1000
// = 900 > 800, so left becomes -200.
int CentredLeft(int width) {
    int left = (Screen->Width() - width) / 2;
    if (left + width > Screen->Width())
        left = Screen->Width() - width;
    return left;
}

void LoadWindowPicture(TImage* picture, const std::string& name) {
    if (name.empty())
        return;
    const std::string path = ProgramFolder() + "Data\\" + name + ".bmp";
    if (!FileExists(path))
        return;
    try {
        picture->Picture.LoadFromFile(path);
    } catch (const Exception&) {
        // A damaged picture file keeps the picture shown before.
    }
}

// Steps down one point at a time and measures the height of "1" after each change; size 1 is the
// floor, so a tiny room still returns 1.
int FitFontSize(TCustomForm& window, int size, int room) {
    window.Font.Size = size;
    while (size > 1 && window.Canvas.TextHeight("1") > room)
        window.Font.Size = --size;
    return size;
}

// Starts from the font size already set, usually by FitFontSize, so height and width fitting
// compose; nothing is returned because the font keeps the result.
void FitTextWidth(TCustomForm& window, const std::string& text, int room) {
    int size = window.Font.Size;
    while (size > 1 && window.Canvas.TextWidth(text) > room)
        window.Font.Size = --size;
}

// For example, the first 86 high picture window leaves 86/8 = 10 pixels.
int CornerRoom(int height) {
    return height / 8;
}

void InstallRegion(HWND window, HRGN& region) {
    if (SetWindowRgn(window, region, TRUE))
        region = nullptr;
}

void FreeWindowRegion(HWND window, HRGN& region, std::initializer_list<HRGN*> objects) {
    if (region) {
        SetWindowRgn(window, nullptr, TRUE);
        DeleteObject(region);
        region = nullptr;
    }
    for (HRGN* object : objects) {
        if (*object) {
            DeleteObject(*object);
            *object = nullptr;
        }
    }
}

TOsdWindow::TOsdWindow(TComponent* owner, std::int16_t kind) : TForm(owner), kind_(kind) {}

// A negative Font.Height gives the character height in pixels rather than points; with
// TransparentColor on, the black background is drawn see-through.
void TOsdWindow::SetUpWindow(int fontHeight, const char* fontName) {
    BorderStyle = bsNone;
    BorderIcons = TBorderIcons();
    FormStyle = fsStayOnTop;
    AlphaBlend = true;
    Color = clBlack;
    TransparentColor = true;
    Font.Name = fontName;
    Font.Style = TFontStyles{fsBold};
    Font.Color = DefaultWindowColor;
    Font.Height = -fontHeight;
    KeyPreview = true;
    // Only the input window is brought to the front on purpose; the others only show things.
    NoActivate = kind_ != KindInput;
    OnKeyDown = [this](TObject* s, WORD& k, TShiftState& sh) { FormKeyDown(s, k, sh); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

void TOsdWindow::SetUpPictureWindow(const char* name, int fontHeight) {
    Name = name;
    SetUpWindow(fontHeight, "Arial");
    ClientWidth = 301;
    ClientHeight = 86;
    Constraints.MinHeight = 12;
    Constraints.MaxHeight = 150;
}

// The same handlers go on the window and on the control covering it, so a press anywhere starts a
// drag.
void TOsdWindow::WireMouse(TControl* control) {
    auto down = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        FormMouseDown(s, b, sh, x, y);
    };
    auto move = [this](TObject* s, TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
    auto up = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        FormMouseUp(s, b, sh, x, y);
    };
    OnMouseDown = down;
    OnMouseMove = move;
    OnMouseUp = up;
    control->OnMouseDown = down;
    control->OnMouseMove = move;
    control->OnMouseUp = up;
}

// Stretch with Proportional and Center fits the bitmap inside the area without distorting it.
TImage* TOsdWindow::NewPicture(TWinControl* parent, TAlign align) {
    auto* picture = new TImage(this);
    picture->Name = "imMsgpict";
    picture->Parent = parent;
    picture->Align = align;
    picture->Center = true;
    picture->Proportional = true;
    picture->Stretch = true;
    picture->Transparent = true;
    return picture;
}

TLabel* TOsdWindow::NewText(TWinControl* parent) {
    auto* text = new TLabel(this);
    text->Name = "lblMsgtext";
    text->Parent = parent;
    text->Align = alClient;
    text->AutoSize = false;
    return text;
}

void TOsdWindow::WirePictureAndText(TImage* picture, TLabel* text) {
    WireMouse(picture);
    WireMouse(text);
    auto dblClick = [this](TObject* s) { lblMsgtextDblClick(s); };
    text->OnDblClick = dblClick;
    picture->OnDblClick = dblClick;
}

void TOsdWindow::NewPictureBesideText(TImage*& picture, TLabel*& text) {
    picture = NewPicture(this, alLeft);
    picture->Width = 89;
    text = NewText(this);
    WirePictureAndText(picture, text);
}

// The XOR flips every colour channel, so yellow text (0x00FFFF) gets a 0xFF0000 background.
void TOsdWindow::ApplyColours() {
    if (Runtime.Infobackground)
        Color = clBlack;
    else
        Color = Font.Color ^ 0xFFFFFF;
    TransparentColor = Runtime.Infobackground != 0;
}

// Alt+F4 is swallowed and its shift state cleared, so these windows cannot be closed from the
// keyboard.
void TOsdWindow::FormKeyDown(TObject*, WORD& key, TShiftState& shift) {
    if (key == VK_F4 && shift.Contains(ssAlt)) {
        key = 0;
        shift = TShiftState();
    }
}

void TOsdWindow::FormMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    if (button != mbLeft)
        return;
    Dragging = true;
    DragX = x;
    DragY = y;
}

// Moving by the offset from the press point keeps that point under the cursor; subclasses react to
// each step through DragMoved.
void TOsdWindow::FormMouseMove(TObject*, TShiftState, int x, int y) {
    if (!Dragging)
        return;
    SetBounds(Left + x - DragX, Top + y - DragY, Width, Height);
    DragMoved();
}

// A release away from the press point sets Tag to 1, marking that the window was moved; FormClose
// clears it again.
void TOsdWindow::FormMouseUp(TObject*, TMouseButton button, TShiftState, int x, int y) {
    if (button == mbLeft)
        Dragging = false;
    if (x != DragX || y != DragY)
        Tag = 1;
}

// Zeroing the slot's hold and countdown ends the window's display time, and alpha 0 hides it at
// once instead of letting it fade out.
void TOsdWindow::lblMsgtextDblClick(TObject*) {
    TFormSlot& slot = Runtime.FormSlots[kind_];
    slot.Hold = 0;
    slot.Countdown = 0;
    AlphaBlendValue = 0;
}

// Clearing the drag state and the moved mark lets the next showing start without either.
void TOsdWindow::FormClose(TObject*, TCloseAction&) {
    Dragging = false;
    Tag = 0;
}
