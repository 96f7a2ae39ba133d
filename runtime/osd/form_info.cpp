// The info window.
#include "form_info.h"

#include "runtime_state.h"

// Set by CreateKindForm and read through KindForm. While it is non-null, ShowForm reuses the
// window.
TFInfo* FInfo = nullptr;

TFInfo::TFInfo(TComponent* owner) : TOsdWindow(owner, KindInfo), global_(FInfo, this) {
    SetUpPictureWindow("FInfo", 80);
    NewPictureBesideText(imMsgpict, lblMsgtext);
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

void TFInfo::FormCreate(TObject*) {
    NeedRegion = true;
    RgnCombined = RgnPicture = RgnText = nullptr;
}

void TFInfo::FormDestroy(TObject*) {
    FreeWindowRegion(HandleAllocated() ? Handle() : nullptr, RgnCombined, {&RgnPicture, &RgnText});
}

void TFInfo::ShowInfo(const std::string& picture, const std::string& text) {
    // The region is rebuilt only when the picture is not yet square or the text has changed.
    // Showing the same text again keeps the current shape.
    if (imMsgpict->Width != imMsgpict->Height || text != lblMsgtext->Caption) {
        NeedRegion = true;
        ClearRegion();
    }
    imMsgpict->Width = imMsgpict->Height;
    LoadWindowPicture(imMsgpict, picture);
    lblMsgtext->Caption = text;
    // The font is fitted to 5/7 of the client height, for example 50 for a client height of 70.
    FitFontSize(*this, static_cast<int>(ClientHeight * 5 / 7.0), ClientHeight);
    const int corner = CornerRoom(ClientHeight);
    const int w = Canvas.TextWidth(text) + imMsgpict->Width + corner;
    // The width is the text, the picture and the corner room. Once that reaches the screen width,
    // the window is capped at 95% of the screen, and FitTextWidth then fits the text into what is
    // left beside the picture.
    ClientWidth = w < Screen->Width() ? w : static_cast<int>(Screen->Width() * 0.95);
    FitTextWidth(*this, text, ClientWidth - imMsgpict->Width - corner);
    Left = CentredLeft(Width);
    ApplyColours();
    if (NeedRegion)
        MakeRegion(false);
    if (!Visible)
        Show();
}

void TFInfo::MakeRegion(bool force) {
    if (force || Runtime.Regions) {
        TransparentColor = false;
        const int W = Width, H = Height;
        FreeWindowRegion(Handle(), RgnCombined, {&RgnPicture, &RgnText});
        // All three shapes use corners of H/4. The picture covers x 0..H-1 and the text x H+1..W,
        // leaving a two-pixel gap between them. Only their OR is kept in RgnCombined.
        RgnCombined = CreateRoundRectRgn(0, 0, W, H, H / 4, H / 4);
        RgnPicture = CreateRoundRectRgn(0, 0, H - 1, H, H / 4, H / 4);
        RgnText = CreateRoundRectRgn(H + 1, 0, W, H, H / 4, H / 4);
        if (CombineRgn(RgnCombined, RgnPicture, RgnText, RGN_OR) != ERROR)
            InstallRegion(Handle(), RgnCombined);
        // Here the colour key follows Runtime.Alpha.
        TransparentColor = Runtime.Alpha != 0;
    }
    NeedRegion = false;
}

void TFInfo::ClearRegion() {
    SetWindowRgn(Handle(), nullptr, TRUE);
}
