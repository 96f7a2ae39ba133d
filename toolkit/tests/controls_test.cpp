// Tests of the masked edit, the gauge, the timer's class and bitmaps loaded from files.
#include <toolkit.h>

#include <cp1251.h>
#include <toolkit_fixture.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Edit keeps the form it builds in form_, and Type sends every key to that form, so a test must
// call Edit before Type; each further call to Edit replaces form_ with a new form, which
// Application owns.
class ControlsTest : public ToolkitTest {
protected:
    // A form with a focused masked edit, as the input window has.
    TMaskEdit* Edit(const char* mask, const char* text) {
        auto* form = new TForm(Application);
        form->KeyPreview = true;
        auto* edit = new TMaskEdit(form);
        edit->Parent = form;
        edit->EditMask = mask;
        edit->Text = text;
        form->Show();
        form_ = form;
        return edit;
    }
    void Type(const std::string& keys) {
        // Each character goes to the form as its own key press, not to the edit, so these tests
        // also check that the form passes keys on to its focused masked edit.
        for (char c : keys)
            toolkitsim::KeyPress(*form_, c);
    }
    TForm* form_ = nullptr;
};

// Three literal characters come first (positions 0 to 2), then four optional digits (3 to 6), so
// the edit text is 7 characters long; the ";0" leaves the literals out of Text, and '_' marks an
// empty position in EditText.
constexpr char kNumberMask[] = "\xB9: 9999;0;_"; // "№: 9999;0;_"

// In "!90:00;1;_" positions 0 and 1 and 3 and 4 take digits and the colon at 2 is a literal; with
// ";1" Text keeps the colon, and an empty position shows as a space in Text but as '_' in
// EditText.
TEST_F(ControlsTest, TimeMaskKeepsItsLiteralAndSkipsIt) {
    TMaskEdit* e = Edit("!90:00;1;_", "00:00");
    EXPECT_EQ(e->EditText(), "00:00");
    EXPECT_EQ(e->Text(), "00:00");
    EXPECT_EQ(e->SelStart, 0);
    Type("07");
    // Typing '0' at position 0 and '7' at 1 leaves the caret at 2, on the literal, and the edit
    // moves it on to 3.
    EXPECT_EQ(e->SelStart, 3); // past the colon
    Type("3");
    EXPECT_EQ(e->Text(), "07:30");
    Type("5");
    EXPECT_EQ(e->SelStart, 5);
    Type("9"); // no position left
    EXPECT_EQ(e->Text(), "07:35");
    // Typing overwrites at the caret; a key that its position refuses is dropped, and the caret
    // stays where it was.
    e->SelStart = 0;
    Type("x"); // not a digit
    EXPECT_EQ(e->Text(), "07:35");
    EXPECT_EQ(e->SelStart, 0);
    e->SelStart = 3;
    // Backspace from position 3 steps back over the literal colon at 2, clears position 1 and
    // leaves the caret there.
    Type("\b");
    EXPECT_EQ(e->EditText(), "0_:35");
    EXPECT_EQ(e->Text(), "0 :35");
    EXPECT_EQ(e->SelStart, 1);
}

// After "12" the caret stands at 3 + 2 = 5; of "345", '3' and '4' fill 6 and 7 ... that is,
// positions 5 and 6, and '5' finds no position left, so the caret stops at 7, the end.
TEST_F(ControlsTest, NumberMaskDropsItsLiteralsFromText) {
    TMaskEdit* e = Edit(kNumberMask, "");
    EXPECT_EQ(e->EditText(), "\xB9: ____");
    EXPECT_EQ(e->Text(), "    ");
    Type("12");
    EXPECT_EQ(e->EditText(), "\xB9: 12__");
    EXPECT_EQ(e->Text(), "12  ");
    EXPECT_EQ(e->SelStart, 5);
    Type("345");
    EXPECT_EQ(e->Text(), "1234");
    EXPECT_EQ(e->SelStart, 7);
    e->SelStart = 3;
    // Typing at position 3 overwrites the first digit rather than inserting, so "1234" becomes
    // "9234".
    Type("9");
    EXPECT_EQ(e->Text(), "9234");
    EXPECT_EQ(Trim(e->Text), "9234");
}

TEST_F(ControlsTest, TheNumberMaskShowsABlankInEachEmptyPosition) {
    TMaskEdit* e = Edit(kNumberMask, "");
    EXPECT_EQ(e->GetEditText(), "\xB9: ____");
    // Only the four digit positions are blank while the edit is empty; the literals at 0 to 2 are
    // not, and neither is index 7, which is past the 7-character edit text.
    const bool blanks[] = {false, false, false, true, true, true, true, false};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(e->IsBlank(k), blanks[k]) << k;
    e->Text = "7";
    EXPECT_EQ(e->GetEditText(), "\xB9: 7___");
    EXPECT_FALSE(e->IsBlank(3));
    EXPECT_TRUE(e->IsBlank(4));
}

TEST_F(ControlsTest, SettingTextFillsPositionsTheMaskAccepts) {
    struct Case {
        const char* mask;
        const char* text;
        const char* editText;
        const char* result;
    };
    // The text "1234" has no colon, yet it fills the digit positions on both sides of the literal;
    // in "1a:34" position 1 refuses 'a' and stays blank; in the last case the leading literals of
    // the text match the mask's own and are not read as digits.
    const Case cases[] = {
        {"!90:00;1;_", "12:34", "12:34", "12:34"}, {"!90:00;1;_", "1234", "12:34", "12:34"},
        {"!90:00;1;_", "1a:34", "1_:34", "1 :34"}, {"!90:00;1;_", "", "__:__", "  :  "},
        {kNumberMask, "42", "\xB9: 42__", "42  "}, {kNumberMask, "\xB9: 7", "\xB9: 7___", "7   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " <- " + c.text);
        TMaskEdit* e = Edit(c.mask, c.text);
        EXPECT_EQ(e->EditText(), c.editText);
        EXPECT_EQ(e->Text(), c.result);
    }
}

// The handler sees each key before the edit applies it, and setting the key to 0 drops it: '1'
// fills position 0, '9' is dropped and '\r' changes nothing, so OnChange fires once.
TEST_F(ControlsTest, KeyPressHandlerSeesAndMayDropKeysFirst) {
    TMaskEdit* e = Edit("!90:00;1;_", "00:00");
    std::string seen;
    e->OnKeyPress = [&](TObject*, char& key) {
        seen += key;
        if (key == '9')
            key = 0;
    };
    int changes = 0;
    e->OnChange = [&](TObject*) { ++changes; };
    Type("19\r");
    EXPECT_EQ(seen, "19\r");
    EXPECT_EQ(e->Text(), "10:00");
    EXPECT_EQ(changes, 1);
}

// Progress is clamped into the gauge's range, 0 to 100 until MaxValue changes; PercentDone then
// scales by the new maximum: 50 * 100 / 200 = 25.
TEST_F(ControlsTest, GaugeKeepsProgressInItsRange) {
    TCGauge gauge(nullptr);
    EXPECT_STREQ(gauge.ClassName(), "TCGauge");
    gauge.Progress = 55;
    EXPECT_EQ(gauge.Progress, 55);
    gauge.Progress = 130;
    EXPECT_EQ(gauge.Progress, 100);
    gauge.Progress = -4;
    EXPECT_EQ(gauge.Progress, 0);
    gauge.MaxValue = 200;
    gauge.Progress = 50;
    EXPECT_EQ(gauge.PercentDone(), 25);
}

// A bitmap file: 14-byte file header, 40-byte information header, 24-bit pixels.
std::string Bmp(int width, int height, int bits = 24) {
    // Each pixel row is padded to a whole number of 4-byte words: 3 pixels of 24 bits give (72 +
    // 31) / 32 * 4 = 12 bytes, and 16 pixels of 8 bits give 16.
    const int row = (width * bits + 31) / 32 * 4;
    // Up to 8 bits per pixel the file carries a palette of 2^bits entries of 4 bytes each, so 8
    // bits add 1024 bytes before the pixels.
    const int palette = bits <= 8 ? (1 << bits) * 4 : 0;
    const int off = 14 + 40 + palette;
    // A negative height is counted by its size, so Bmp(16, -16, 8) is 54 + 1024 + 16 * 16 = 1334
    // bytes long.
    const int size = off + row * (height < 0 ? -height : height);
    std::string b(static_cast<std::size_t>(size), '\0');
    // Every header field is written little-endian; bytes that are never written, including the
    // palette and the pixels, stay zero.
    auto put16 = [&](int at, int v) {
        b[at] = static_cast<char>(v & 0xFF);
        b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&](int at, int v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, (v >> 16) & 0xFFFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, off);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    put16(26, 1);
    put16(28, bits);
    return b;
}

// The file is written as "Data\\Vol.bmp" but read as "DATA\\vol.BMP", so loading must find it
// whatever the case of the path; the height of -16 is reported as 16.
TEST_F(ControlsTest, BitmapLoadsFromAWindowsPath) {
    PutFile(Prog("Data\\Vol.bmp"), Bmp(3, 2));
    PutFile(Prog("Data\\timer.bmp"), Bmp(16, -16, 8));
    TImage image(nullptr);
    image.Picture.LoadFromFile(Prog("DATA\\vol.BMP"));
    EXPECT_EQ(image.Picture.Width(), 3);
    EXPECT_EQ(image.Picture.Height(), 2);
    image.Picture.LoadFromFile(Prog("Data\\timer.bmp"));
    EXPECT_EQ(image.Picture.Bitmap.Width(), 16);
    EXPECT_EQ(image.Picture.Bitmap.Height(), 16);
    EXPECT_EQ(image.Picture.Bitmap.BitCount(), 8);
}

TEST_F(ControlsTest, BitmapKeepsItsInformationAndPixelsAsTheFileHoldsThem) {
    const std::string colour = Bmp(3, 2);
    const std::string palette = Bmp(16, -16, 8);
    PutFile(Prog("Data\\Vol.bmp"), colour);
    PutFile(Prog("Data\\timer.bmp"), palette);
    TBitmap bitmap;
    bitmap.LoadFromFile(Prog("Data\\Vol.bmp"));
    // InfoBytes starts after the 14-byte file header; for a 24-bit file it is the 40-byte header
    // alone, and for an 8-bit file it runs on through the 1024-byte palette.
    EXPECT_EQ(bitmap.InfoBytes(), colour.substr(14, 40)) << "the header alone";
    EXPECT_EQ(bitmap.PixelBytes(), colour.substr(54)) << "two rows of 12 bytes";
    EXPECT_EQ(bitmap.PixelBytes().size(), 24u);
    bitmap.LoadFromFile(Prog("Data\\timer.bmp"));
    EXPECT_EQ(bitmap.InfoBytes(), palette.substr(14, 40 + 256 * 4)) << "with its palette";
    EXPECT_EQ(bitmap.PixelBytes().size(), 16u * 16u);
    // A 30-byte file ends inside the information header; the load raises and leaves the bitmap
    // loaded before it untouched.
    PutFile(Prog("Data\\bad.bmp"), colour.substr(0, 30));
    EXPECT_THROW(bitmap.LoadFromFile(Prog("Data\\bad.bmp")), EInvalidGraphic);
    EXPECT_EQ(bitmap.InfoBytes().size(), 40u + 1024u) << "a failed load keeps the bitmap";
    TBitmap copy;
    copy.Assign(bitmap);
    EXPECT_EQ(copy.InfoBytes(), bitmap.InfoBytes());
    copy.Clear();
    EXPECT_TRUE(copy.InfoBytes().empty());
    EXPECT_TRUE(copy.PixelBytes().empty());
}

TEST_F(ControlsTest, DamagedOrMissingBitmapsRaiseAndKeepThePicture) {
    const std::string good = Bmp(4, 4);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Bmp(4, 4) has 12-byte rows and is 54 + 48 = 102 bytes long; each copy below damages one
    // field: the planes at 26, the bit count at 28, the header size at 14, the high byte of the
    // pixel offset at 11 (which puts it far past the 102 bytes) and the only non-zero byte of the
    // width at 18.
    std::string badMagic = good;
    badMagic[0] = 'X';
    std::string badPlanes = good;
    badPlanes[26] = 2;
    std::string badBits = good;
    badBits[28] = 7;
    std::string badHeader = good;
    badHeader[14] = 41;
    std::string offPastEnd = good;
    offPastEnd[11] = 0x7F;
    std::string zeroWidth = good;
    zeroWidth[18] = 0;
    const Case cases[] = {
        {"empty file", ""},
        {"short header", good.substr(0, 20)},
        {"not BM", badMagic},
        {"two planes", badPlanes},
        {"7 bits per pixel", badBits},
        {"unknown header size", badHeader},
        {"pixels past the end", offPastEnd},
        {"cut pixels", good.substr(0, good.size() - 1)},
        {"zero width", zeroWidth},
    };
    TPicture picture;
    PutFile(Prog("Data\\ok.bmp"), good);
    picture.LoadFromFile(Prog("Data\\ok.bmp"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutFile(Prog("Data\\bad.bmp"), c.bytes);
        EXPECT_THROW(picture.LoadFromFile(Prog("Data\\bad.bmp")), EInvalidGraphic);
        EXPECT_EQ(picture.Width(), 4);
    }
    // A missing file raises EFOpenError rather than EInvalidGraphic, and a valid bitmap stored
    // under a .gif name is still refused; after each failure the picture keeps its width of 4.
    EXPECT_THROW(picture.LoadFromFile(Prog("Data\\none.bmp")), EFOpenError);
    PutFile(Prog("Data\\pic.gif"), good);
    EXPECT_THROW(picture.LoadFromFile(Prog("Data\\pic.gif")), EInvalidGraphic);
    EXPECT_EQ(picture.Width(), 4);
}

TEST_F(ControlsTest, ExactClassNames) {
    TForm form(nullptr);
    const std::pair<TComponent*, const char*> cases[] = {
        {new TLabel(&form), "TLabel"},
        {new TImage(&form), "TImage"},
        {new TPanel(&form), "TPanel"},
        {new TListBox(&form), "TListBox"},
        {new TMaskEdit(&form), "TMaskEdit"},
        {new TTimer(&form), "TTimer"},
        {new TPopupMenu(&form), "TPopupMenu"},
        {new TImageList(&form), "TImageList"},
        {new TTrayIcon(&form), "TTrayIcon"},
        {new TApplicationEvents(&form), "TApplicationEvents"},
        {&form, "TForm"}};
    // ClassName must give the exact name for each kind of component, the form included.
    for (const auto& [c, name] : cases)
        EXPECT_STREQ(c->ClassName(), name);
}

} // namespace
