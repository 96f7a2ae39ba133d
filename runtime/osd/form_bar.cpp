// The bar window.
#include "form_bar.h"

#include "runtime_state.h"

#include <algorithm>

// Points to the bar window. CreateKindForm in osd.cpp assigns it and KindForm returns it, so
// ShowForm creates a new bar only while this is null.
TFBar* FBar = nullptr;

// Lays out three controls: a picture panel 81 pixels wide on the left, a text panel filling the
// rest, and a gauge docked to the bottom of the text panel. The panels take the form's colour, so
// ApplyColours reaches them.
TFBar::TFBar(TComponent* owner) : TOsdWindow(owner, KindBar), global_(FBar, this) {
    SetUpPictureWindow("FBar", 47);

    panImage = new TPanel(this);
    panImage->Name = "panImage";
    panImage->Parent = this;
    panImage->Align = alLeft;
    panImage->Width = 81;
    panImage->ParentColor = true;

    imMsgpict = NewPicture(panImage, alClient);

    panTxt = new TPanel(this);
    panTxt->Name = "panTxt";
    panTxt->Parent = this;
    panTxt->Align = alClient;
    panTxt->ParentColor = true;

    lblMsgtext = NewText(panTxt);

    cgBar = new TGauge(this);
    cgBar->Name = "cgBar";
    cgBar->Parent = panTxt;
    cgBar->Align = alBottom;
    cgBar->Height = 43;
    cgBar->BorderStyle = bsNone;
    cgBar->ForeColor = clBlue;
    cgBar->BackColor = clSkyBlue;

    WirePictureAndText(imMsgpict, lblMsgtext);
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

void TFBar::FormCreate(TObject*) {
    NeedRegion = true;
    RgnCombined = RgnPicture = RgnText = RgnGauge = nullptr;
    PictureName.clear();
}

void TFBar::FormDestroy(TObject*) {
    FreeWindowRegion(HandleAllocated() ? Handle() : nullptr, RgnCombined,
                     {&RgnPicture, &RgnText, &RgnGauge});
}

void TFBar::ShowBar(const std::string& picture, const std::string& text, std::int32_t& value) {
    const bool square = panImage->Width == panImage->Height;
    // A changed text or a picture panel that is not square means the old shape no longer fits.
    // Removing the region first lets the window resize unclipped until MakeRegion builds a new
    // one.
    if (!square || text != lblMsgtext->Caption) {
        NeedRegion = true;
        ClearRegion();
    }
    if (!AnsiSameText(picture, PictureName) || !PictureName.empty() || square) {
        PictureName = picture;
        // Makes the picture panel square at its current height before the picture loads.
        panImage->Width = panImage->Height;
        LoadWindowPicture(imMsgpict, picture);
    }
    lblMsgtext->Caption = text;
    // The gauge takes the lower half of the client area. MakeRegion's gauge shape likewise starts
    // just below H/2.
    cgBar->Height = ClientHeight / 2;
    // The text stands above the gauge.
    FitFontSize(*this, static_cast<int>(ClientHeight * 5 / 14.0), lblMsgtext->Height);
    // The gauge shows 0..100; a value beyond that would draw past its end.
    cgBar->Progress = std::clamp<std::int32_t>(value, 0, 100);
    // The bar always spans 95% of the screen, for example 1824 pixels on a 1920-pixel screen.
    ClientWidth = static_cast<int>(Screen->Width() * 0.95);
    FitTextWidth(*this, text, lblMsgtext->Width);
    Left = CentredLeft(Width);
    ApplyColours();
    if (NeedRegion)
        MakeRegion(false);
    if (!Visible)
        Show();
}

void TFBar::MakeRegion(bool force) {
    if (force || Runtime.Regions) {
        TransparentColor = false;
        const int W = Width, H = Height;
        FreeWindowRegion(Handle(), RgnCombined, {&RgnPicture, &RgnText, &RgnGauge});
        const int T = Canvas.TextWidth(lblMsgtext->Caption) + H + 1;
        RgnCombined = CreateRectRgn(0, 0, W, H);
        RgnPicture = CreateRectRgn(0, 0, H - 1, H);
        RgnText = CreateRoundRectRgn(H + 1, 0, T, H / 2, H / 8, H / 8);
        RgnGauge = CreateRoundRectRgn(H + 1, H / 2 + 2, W, H, 3 * H, 3 * H);
        if (CombineRgn(RgnCombined, RgnPicture, RgnText, RGN_OR) != ERROR &&
            CombineRgn(RgnCombined, RgnCombined, RgnGauge, RGN_OR) != ERROR)
            InstallRegion(Handle(), RgnCombined);
        // The colour key is switched off while the shape is rebuilt. It comes back only when
        // Runtime.Infobackground is set.
        TransparentColor = Runtime.Infobackground != 0;
    }
    // Cleared even when regions are disabled, so ShowBar does not try again until the text or the
    // picture width changes.
    NeedRegion = false;
}

// Passing a null region removes any clipping, and TRUE makes the window redraw at once.
void TFBar::ClearRegion() {
    SetWindowRgn(Handle(), nullptr, TRUE);
}
