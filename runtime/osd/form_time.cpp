// The clock window.
#include "form_time.h"

#include "runtime_state.h"

// Set by CreateKindForm. OsdShowClock uses its visibility to choose between a toggle, a refresh
// and a fresh showing.
TFTime* FTime = nullptr;
// Compared in ShowTime with the width of the new text in the font current at that moment. A tick
// whose text keeps the same pixel width keeps the region.
std::int32_t LastTextWidth = 0;

TFTime::TFTime(TComponent* owner) : TOsdWindow(owner, KindTime), global_(FTime, this) {
    SetUpPictureWindow("FTime", 80);
    NewPictureBesideText(imMsgpict, lblMsgtext);
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

void TFTime::FormCreate(TObject*) {
    NeedRegion = true;
    RgnCombined = RgnDisc = RgnText = nullptr;
    PictureName.clear();
}

void TFTime::FormDestroy(TObject*) {
    FreeWindowRegion(HandleAllocated() ? Handle() : nullptr, RgnCombined, {&RgnDisc, &RgnText});
}

void TFTime::ShowTime(const std::string& picture, const std::string& text) {
    const bool square = imMsgpict->Width == imMsgpict->Height;
    // The region is rebuilt when the picture is not square or the text's pixel width changed since
    // the last showing.
    if (!square || Canvas.TextWidth(text) != LastTextWidth) {
        NeedRegion = true;
        ClearRegion();
    }
    if (!AnsiSameText(picture, PictureName) || !PictureName.empty() || !square) {
        PictureName = picture;
        // Squares the picture at its current height before loading it.
        imMsgpict->Width = imMsgpict->Height;
        LoadWindowPicture(imMsgpict, picture);
    }
    lblMsgtext->Caption = text;
    FitFontSize(*this, static_cast<int>(ClientHeight * 5 / 7.0), ClientHeight);
    const int corner = CornerRoom(ClientHeight);
    const int w = Canvas.TextWidth(text) + imMsgpict->Width + corner;
    // The width is the text, the picture and the corner room, capped at 95% of the screen once it
    // reaches the screen width.
    ClientWidth = w < Screen->Width() ? w : static_cast<int>(Screen->Width() * 0.95);
    FitTextWidth(*this, text, ClientWidth - imMsgpict->Width - corner);
    // Measured after FitTextWidth and stored only after MakeRegion. The next call then compares
    // against the width the current region was built for.
    const int textWidth = Canvas.TextWidth(text);
    ApplyColours();
    if (NeedRegion)
        MakeRegion(false);
    LastTextWidth = textWidth;
    if (!Visible)
        Show();
}

// The window is fully opaque while the region is rebuilt, then returns to the configured alpha.
// The shapes are a disc inset one pixel in the H square and a rounded text box starting at H-1
// that overlaps the disc's edge. For example, with H 80, the disc spans 1..79 and the text box has
// corners of 20.
void TFTime::MakeRegion(bool force) {
    if (force || Runtime.Regions) {
        AlphaBlendValue = 255;
        const int W = Width, H = Height;
        FreeWindowRegion(Handle(), RgnCombined, {&RgnDisc, &RgnText});
        RgnCombined = CreateRectRgn(0, 0, W, H);
        RgnDisc = CreateEllipticRgn(1, 1, H - 1, H - 1);
        RgnText = CreateRoundRectRgn(H - 1, 1, W - 1, H - 1, H / 4, H / 4);
        if (CombineRgn(RgnCombined, RgnDisc, RgnText, RGN_OR) != ERROR)
            InstallRegion(Handle(), RgnCombined);
        AlphaBlendValue = Runtime.Alpha ? (Runtime.Alphavalue & 0xFF) : 255;
    }
    NeedRegion = false;
}

void TFTime::ClearRegion() {
    SetWindowRgn(Handle(), nullptr, TRUE);
}
