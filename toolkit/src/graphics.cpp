// Colours, fonts and the canvas's deterministic text metrics.
#include "toolkit/graphics.h"

#include "toolkit/forms.h"

#include "internal.h"

namespace {

// Rounds half away from zero by adding half the divisor's magnitude in the direction of the
// result's sign before truncating: 13*72/96 is 936/96 = 9.75, and (936+48)/96 gives 10. A zero
// denominator returns -1.
int RoundedMulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    const long long product = static_cast<long long>(number) * numerator;
    const long long half = (denominator < 0 ? -denominator : denominator) / 2;
    const long long adjusted = (product < 0) != (denominator < 0) ? product - half : product + half;
    return static_cast<int>(adjusted / denominator);
}

int PixelsPerInch() {
    // The screen's value when Screen exists, else the system's.
    return Screen ? Screen->PixelsPerInch() : toolkit_detail::SystemPixelsPerInch();
}

} // namespace

std::int32_t ColorToRGB(TColor color) {
    // A colour with every clSystemColor bit set is resolved as a system colour from its low byte;
    // any other keeps its low 24 bits.
    if ((color & clSystemColor) == clSystemColor)
        return toolkit_detail::SystemColor(color & 0xFF);
    return color & 0xFFFFFF;
}

// ---- TFont ----

TFont::TFont() = default;

void TFont::Changed() {
    if (OnChange)
        OnChange(this);
}

void TFont::SetName(std::string name) {
    if (name == name_)
        return;
    name_ = std::move(name);
    Changed();
}

void TFont::SetHeight(int height) {
    if (height == height_)
        return;
    height_ = height;
    Changed();
}

// Height is negative for a size in points: at 96 pixels per inch, height -16 gives size 12, and
// SetSize(12) gives height -16 again.
int TFont::GetSize() const {
    return -RoundedMulDiv(height_, 72, PixelsPerInch());
}

void TFont::SetSize(int size) {
    SetHeight(-RoundedMulDiv(size, PixelsPerInch(), 72));
}

void TFont::SetStyle(TFontStyles style) {
    if (style == style_)
        return;
    style_ = style;
    Changed();
}

void TFont::SetColor(TColor color) {
    if (color == color_)
        return;
    color_ = color;
    Changed();
}

void TFont::Assign(const TFont& source) {
    if (&source == this)
        return;
    // Identical values return without calling Changed, so OnChange listeners hear only real
    // changes.
    if (name_ == source.name_ && height_ == source.height_ && style_ == source.style_ &&
        color_ == source.color_)
        return;
    name_ = source.name_;
    height_ = source.height_;
    style_ = source.style_;
    color_ = source.color_;
    Changed();
}

const char* TFont::ClassName() const {
    return "TFont";
}

// ---- TCanvas ----

TCanvas::TCanvas() = default;

int TCanvas::TextWidth(const std::string& text) const {
    // Width and height come from TextExtent for the font rather than from a device, so the same
    // text always measures the same.
    return toolkit_detail::TextExtent(Font, text).width;
}

int TCanvas::TextHeight(const std::string& text) const {
    return toolkit_detail::TextExtent(Font, text).height;
}

const char* TCanvas::ClassName() const {
    return "TCanvas";
}
