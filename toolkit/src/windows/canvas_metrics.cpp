// Fonts of the Windows presentation and the canvas's text metrics from a real device context.
#include "widgets.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace toolkit_detail {
namespace win {

HFONT MakeFont(const TFont& font) {
    const TFontStyles style = font.GetStyle();
    // The texts are code page 1251 bytes: a Cyrillic font shows them whatever the system's code
    // page, since the ANSI text functions convert by the font's character set.
    return CreateFontA(font.GetHeight(), 0, 0, 0, style.Contains(fsBold) ? FW_BOLD : FW_NORMAL,
                       style.Contains(fsItalic), style.Contains(fsUnderline),
                       style.Contains(fsStrikeOut), RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       font.GetName().c_str());
}

HBITMAP MakePixelBitmap(HDC dc, int width, int height, std::uint32_t*& bits) {
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap || !pixels) {
        if (bitmap)
            DeleteObject(bitmap);
        return nullptr;
    }
    bits = static_cast<std::uint32_t*>(pixels);
    return bitmap;
}

int PaintedWidth(HFONT font, const std::string& text) {
    if (text.empty())
        return 0;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    // Drawn black on white in the screen's depth, with room after the text for ink that passes
    // it: what a glyph paints can differ from its advance and from its ABC widths.
    const int width = size.cx + size.cy + 4;
    const int height = std::max<int>(1, size.cy);
    std::uint32_t* pixels = nullptr;
    HBITMAP bitmap = MakePixelBitmap(dc, width, height, pixels);
    int painted = size.cx;
    if (bitmap) {
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        std::fill_n(pixels, width * height, 0xFFFFFFu);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        RECT r{0, 0, size.cx, height};
        DrawTextA(dc, text.data(), static_cast<int>(text.size()), &r,
                  DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        GdiFlush();
        for (int x = width - 1; x >= size.cx && painted == size.cx; --x)
            for (int y = 0; y < height; ++y)
                if ((pixels[y * width + x] & 0xFFFFFFu) != 0xFFFFFFu) {
                    painted = x + 1;
                    break;
                }
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
    }
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    return painted;
}

COLORREF ToColorRef(TColor color) {
    return static_cast<COLORREF>(ColorToRGB(color));
}

} // namespace win

int PaintedWidth(const TFont& font, const std::string& text) {
    HFONT hfont = win::MakeFont(font);
    const int width = win::PaintedWidth(hfont, text);
    DeleteObject(hfont);
    return width;
}

Extent TextExtent(const TFont& font, const std::string& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT hfont = win::MakeFont(font);
    HGDIOBJ old = SelectObject(dc, hfont);
    Extent e;
    SIZE size{0, 0};
    if (!text.empty() &&
        GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size)) {
        e = Extent{size.cx, size.cy};
    } else {
        TEXTMETRICA tm;
        std::memset(&tm, 0, sizeof tm);
        GetTextMetricsA(dc, &tm);
        e = Extent{0, tm.tmHeight};
    }
    SelectObject(dc, old);
    DeleteObject(hfont);
    DeleteDC(dc);
    return e;
}

} // namespace toolkit_detail
