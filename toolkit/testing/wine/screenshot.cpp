// Screenshot requests to the driver script and the pixels it hands back.
#include "screenshot.h"

#include "presentation_support.h"
#include "wine_path.h"

#include <cstdio>
#include <cstdlib>

namespace wine_test {

namespace {

// Empty when TAVRIN_E2E_SHOTS is unset or empty; otherwise the folder as WinePath gives it, with a
// trailing backslash.
std::string ShotFolder() {
    const char* folder = std::getenv("TAVRIN_E2E_SHOTS");
    return folder && *folder ? WinePath(folder) + "\\" : "";
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The next whitespace-separated number of a binary PPM header.
bool HeaderNumber(FILE* file, int& value) {
    int c = std::fgetc(file);
    // Skips whitespace and comments, where a '#' runs to the end of its line. For "P6\n640
    // 480\n255\n", the first call reads 640 and stops just after the space.
    while (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '#') {
        if (c == '#')
            while (c != '\n' && c != EOF)
                c = std::fgetc(file);
        c = std::fgetc(file);
    }
    if (c < '0' || c > '9')
        return false;
    value = 0;
    while (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        c = std::fgetc(file);
    }
    return true; // the one whitespace byte after the number is consumed
}

} // namespace

TRgb FromColorRef(COLORREF color) {
    return TRgb{static_cast<int>(GetRValue(color)), static_cast<int>(GetGValue(color)),
                static_cast<int>(GetBValue(color))};
}

bool Near(const TRgb& a, const TRgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

TRgb TScreenshot::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return TRgb{-1000, -1000, -1000}; // near nothing
    // Three bytes per pixel in red, green, blue order, rows top-down. For width 640, pixel (2, 1)
    // starts at (640 + 2) * 3 = 1926.
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
    return TRgb{pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

int TScreenshot::CountNear(const RECT& area, const TRgb& colour, int tolerance) const {
    int count = 0;
    // Nothing is clipped here: points outside the shot read as -1000 and match nothing unless the
    // tolerance reaches about 1000.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (Near(At(x, y), colour, tolerance))
                ++count;
    return count;
}

bool TScreenshot::Available() {
    return !ShotFolder().empty();
}

std::optional<TScreenshot> TScreenshot::Take(const std::string& name) {
    const std::string folder = ShotFolder();
    if (folder.empty())
        return std::nullopt;
    const std::string base = folder + name;
    // Stale answers are removed first, so a marker from an earlier request with this name cannot
    // end the wait.
    DeleteFileA((base + ".done").c_str());
    DeleteFileA((base + ".failed").c_str());
    HANDLE request = CreateFileA((base + ".request").c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (request == INVALID_HANDLE_VALUE)
        return std::nullopt;
    CloseHandle(request);
    // The driver is given up to 20 seconds. WaitFor only sleeps and pumps no messages, and only a
    // .done marker leads on to reading the pixels.
    if (!WaitFor([&] { return Exists(base + ".done") || Exists(base + ".failed"); }, 20000) ||
        !Exists(base + ".done"))
        return std::nullopt;

    TScreenshot shot;
    FILE* file = std::fopen((base + ".ppm").c_str(), "rb");
    if (file == nullptr)
        return std::nullopt;
    int maxValue = 0;
    // Only a binary P6 file with 255 as the maximum value is accepted, so each channel is exactly
    // one byte.
    const bool header = std::fgetc(file) == 'P' && std::fgetc(file) == '6' &&
                        HeaderNumber(file, shot.width_) && HeaderNumber(file, shot.height_) &&
                        HeaderNumber(file, maxValue) && maxValue == 255;
    bool complete = false;
    if (header) {
        shot.pixels_.resize(static_cast<std::size_t>(shot.width_) * shot.height_ * 3);
        complete =
            std::fread(shot.pixels_.data(), 1, shot.pixels_.size(), file) == shot.pixels_.size();
    }
    std::fclose(file);
    // The picture stays as the PNG; the raw pixels are only for this check.
    DeleteFileA((base + ".ppm").c_str());
    DeleteFileA((base + ".done").c_str());
    // A missing header or a short file yields nothing, but the .ppm and .done files are removed
    // all the same.
    if (!complete)
        return std::nullopt;
    return shot;
}

} // namespace wine_test
