// Tests of the list chooser and the input window.
#include "choice_windows.h"
#include "form_info.h"
#include "form_input.h"
#include "form_list.h"
#include "osd.h"
#include "osd_fixture.h"

#include <win32sim/machine.h>
#include <win32sim/regions.h>

#include <toolkit.h>

#include <algorithm>
#include <string>

namespace {

// Lines Item 0 to Item count-1.
TStringList Numbered(int count) {
    TStringList list;
    for (int i = 0; i < count; ++i)
        list.Add("Item " + std::to_string(i));
    return list;
}

// Sets the simulated local clock; the time tests compare entered times of day with it.
void SetTimeOfDay(WORD hour, WORD minute, WORD second) {
    SYSTEMTIME t{};
    t.wYear = 2024;
    t.wMonth = 5;
    t.wDay = 17;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    win32sim::SetLocalTime(t);
}

class ListInputTest : public OsdFixture {};

TEST_F(ListInputTest, TheListFillsMostOfTheScreenAndSelectsTheFirstItem) {
    OsdShowList(Numbered(3));
    EXPECT_EQ(FList->lBox->Items.Count(), 3);
    EXPECT_EQ(FList->lBox->ItemIndex, 0);
    // 972 is 95 percent of 1024, rounded down, and 26 on each side fills the rest: 972 + 2 * 26 =
    // 1024, the width the input window is centred in below.
    EXPECT_EQ(FList->ClientWidth, 972);
    EXPECT_EQ(FList->Left, 26);
    EXPECT_EQ(FList->ClientHeight, FList->Canvas.TextHeight("1") * 3)
        << "a short list is as high as its lines";
    EXPECT_EQ(FList->lBox->ItemHeight, FList->Canvas.TextHeight("1"))
        << "each row as high as its text";
    // Centred vertically in a height of 768.
    EXPECT_EQ(FList->Top, (768 - FList->Height) / 2);
}

TEST_F(ListInputTest, ALongListKeepsNinetyFivePercentOfTheScreenHeight) {
    OsdShowList(Numbered(40));
    // Forty lines would be taller than the screen, so the height stops at 729, which is 95 percent
    // of 768 rounded down. The font is sized for 15 lines of that height: 729 / 15 = 48.
    EXPECT_EQ(FList->ClientHeight, 729);
    EXPECT_EQ(FList->Font.Size, 729 / 15);
}

TEST_F(ListInputTest, AnItemTooWideForTheScreenShrinksTheFont) {
    TStringList list;
    list.Add(std::string(200, 'x'));
    TCanvas canvas;
    OsdShowList(list);
    // The font the list starts from, as wide as the item is then.
    canvas.Font.Assign(FList->Font);
    canvas.Font.Size = 729 / 15;
    // Measured at size 48, the 200-character item must be wider than 972 for any shrinking to
    // happen.
    const int widest = canvas.TextWidth(list[0]);
    ASSERT_GT(widest, 972);
    // The shrunk size scales 48 by 972 over the item's width and cuts it to an integer. An item
    // 1944 wide would give 24.
    EXPECT_EQ(FList->Font.Size, static_cast<int>(972.0 / widest * (729 / 15)));
}

TEST_F(ListInputTest, ElevenItemsLeaveTheScrollBarOutsideTheRegion) {
    // Turns on window regions, so the list gets a shaped region whose bounds can be read.
    Runtime.Regions = 1;
    struct Case {
        int items;
        int cut;
    };
    // Ten items fit without a scroll bar. The eleventh adds one, and the region then stops 15
    // pixels short of the right edge so the bar lies outside it.
    for (const Case c : {Case{10, 0}, Case{11, 15}}) {
        SCOPED_TRACE(c.items);
        OsdShowList(Numbered(c.items));
        const HRGN region = win32sim::WindowRegion(FList->Handle());
        ASSERT_NE(region, nullptr);
        // A rounded shape leaves out the last column of its box, as on Windows.
        EXPECT_EQ(win32sim::RegionBounds(region).right, FList->Width - c.cut - 1);
        // Runs out the list's full time of DisplayTime * 10 so it closes before the next case
        // shows it again.
        Ticks(DisplayTime * 10 + 1);
    }
}

TEST_F(ListInputTest, EnterStoresTheChosenTextCutToTheBuffer) {
    TStringList list;
    list.Add("short");
    list.Add(std::string(100, 'L'));
    OsdShowList(list);
    FList->lBox->ItemIndex = 1;
    toolkitsim::PressKey(*FList, VK_RETURN);
    // The 100-character line comes back as its first 77 characters, and the number buffer holds
    // the chosen index, 1.
    EXPECT_EQ(std::string(Runtime.TextBuffer), std::string(77, 'L'));
    EXPECT_EQ(Runtime.NumberBuffer, 1.0f);
    // A choice releases the hold and zeroes the countdown, so the next tick closes the list.
    EXPECT_EQ(Runtime.FormSlots[KindList].Hold, 0);
    EXPECT_EQ(Runtime.FormSlots[KindList].Countdown, 0);
}

TEST_F(ListInputTest, EnterWithNothingSelectedClosesWithoutAResult) {
    // A pending list makes ShowChoiceList treat the choice as the answer to a waiting request,
    // which the next tick ends.
    Runtime.PendingList = 1;
    ShowChoiceList(Numbered(2));
    FList->lBox->ItemIndex = -1;
    toolkitsim::PressKey(*FList, VK_RETURN);
    // With ItemIndex -1 there is nothing to store, so the number buffer keeps -1, the no-result
    // value.
    EXPECT_EQ(Runtime.NumberBuffer, -1.0f);
    Ticks(1);
    EXPECT_FALSE(FList->Visible);
    EXPECT_EQ(Runtime.PendingList, 0);
}

TEST_F(ListInputTest, AClickOnTheListRestartsItsTime) {
    // With Alpha on, the list is shown at Alphavalue 180. It is then lowered by hand to 90 so the
    // click can be seen to restore it.
    Runtime.Alpha = 1;
    Runtime.Alphavalue = 180;
    OsdShowList(Numbered(2));
    Ticks(150);
    FList->AlphaBlendValue = 90;
    toolkitsim::Click(*FList->lBox);
    // The click sets the countdown back to its full DisplayTime * 10 and the transparency back to
    // the value it was shown with.
    EXPECT_EQ(Runtime.FormSlots[KindList].Countdown, DisplayTime * 10);
    EXPECT_EQ(FList->AlphaBlendValue, 180);
}

TEST_F(ListInputTest, AClickOnTheInputRestoresTheAlphaItWasShownWith) {
    struct Case {
        std::uint8_t alpha;
        int expected;
    };
    // With Alpha on, the input window is shown at Alphavalue 150; with Alpha off, it is opaque at
    // 255. A click brings back whichever value it was shown with.
    for (const Case c : {Case{1, 150}, Case{0, 255}}) {
        SCOPED_TRACE(static_cast<int>(c.alpha));
        Runtime.Alpha = c.alpha;
        Runtime.Alphavalue = 150;
        OsdShowInput(0);
        EXPECT_EQ(FInput->AlphaBlendValue, c.expected);
        Ticks(30);
        FInput->AlphaBlendValue = 40;
        toolkitsim::Click(*FInput->mEdit);
        EXPECT_EQ(FInput->AlphaBlendValue, c.expected);
        EXPECT_EQ(Runtime.FormSlots[KindInput].Countdown, DisplayTime * 10);
    }
}

TEST_F(ListInputTest, TheInputWindowEntersATimeAsSecondsFromNow) {
    struct Case {
        WORD hour, minute, second;
        const char* text;
        float seconds;
    };
    // Entered times fall on the clock's day with seconds 0. So 07:30 at 08:00:00 gives -1800,
    // 23:59 at midnight gives 86340 rather than wrapping, and 12:01 at 12:00:30 gives 30.
    const Case cases[] = {
        {8, 0, 0, "07:30", -1800.0f},
        {0, 0, 0, "23:59", 86340.0f},
        {12, 0, 30, "12:01", 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetTimeOfDay(c.hour, c.minute, c.second);
        Runtime.PendingInput = 1;
        // Mode 0 is the time entry, which starts at 00:00.
        ShowChoiceInput(0);
        EXPECT_EQ(FInput->mEdit->Text(), "00:00");
        FInput->mEdit->Text = c.text;
        toolkitsim::PressKey(*FInput, VK_RETURN);
        EXPECT_EQ(Runtime.NumberBuffer, c.seconds);
        // Enter drops the alpha to 0 at once; the next tick hides the window.
        EXPECT_EQ(FInput->AlphaBlendValue, 0);
        Ticks(1);
        EXPECT_FALSE(FInput->Visible);
    }
}

TEST_F(ListInputTest, TheInputWindowEntersANumber) {
    OsdShowInput(1);
    // Mode 1 is the number entry: a three-character prefix plus four digit positions make the 7.
    EXPECT_EQ(FInput->mEdit->MaxLength, 7);
    EXPECT_EQ(Trim(FInput->mEdit->Text()), "");
    FInput->mEdit->Text = "42";
    toolkitsim::PressKey(*FInput, VK_RETURN);
    EXPECT_EQ(Runtime.NumberBuffer, 42.0f);
}

TEST_F(ListInputTest, AnEmptyEntryClosesWithoutAResult) {
    // An empty entry ends the same way in both modes: no result, countdown 0, no message box, and
    // closed at the next tick.
    for (std::int16_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        OsdShowInput(mode);
        FInput->mEdit->Text = "";
        // Drops boxes from earlier steps, so the check below sees only what Enter produced.
        toolkitsim::ClearBoxes();
        toolkitsim::PressKey(*FInput, VK_RETURN);
        EXPECT_EQ(Runtime.NumberBuffer, -1.0f);
        EXPECT_EQ(Runtime.FormSlots[KindInput].Countdown, 0);
        EXPECT_TRUE(toolkitsim::Boxes().empty());
        Ticks(1);
        EXPECT_FALSE(FInput->Visible);
    }
}

TEST_F(ListInputTest, AnEntryThatIsNoNumberIsReportedAndTheWindowStays) {
    OsdShowInput(1);
    FInput->mEdit->Text = "1 2"; // the blank between the digits leaves a position empty
    toolkitsim::ClearBoxes();
    toolkitsim::PressKey(*FInput, VK_RETURN);
    EXPECT_EQ(Runtime.NumberBuffer, -1.0f);
    const auto boxes = toolkitsim::Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // An entry that cannot be converted shows one exception box. The countdown and alpha stay, so
    // the window remains for another try.
    EXPECT_EQ(boxes[0].kind, toolkitsim::BoxKind::Exception);
    EXPECT_NE(Runtime.FormSlots[KindInput].Countdown, 0);
    EXPECT_NE(FInput->AlphaBlendValue, 0);
    Ticks(1);
    EXPECT_TRUE(FInput->Visible);
}

TEST_F(ListInputTest, TheTimeFilterRefusesImpossibleDigits) {
    OsdShowInput(0);
    struct Case {
        const char* text;
        int caret;
        char key;
        char result;
        int caretAfter;
    };
    // Caret positions count over 00:00. Position 0 is the first hour digit (0 to 2) and 1 the
    // second (0 to 3 after a 2, any after a 1). Position 3 is the first minute digit (0 to 5) and
    // 4 the second. At 5, past the end, a digit is taken and the caret goes to 0. Backspace and
    // letters are refused everywhere, and a refused key comes back as 0.
    const Case cases[] = {
        {"00:00", 0, '\b', 0, 0},  {"00:00", 0, 'a', 0, 0},   {"00:00", 0, '3', 0, 0},
        {"00:00", 0, '2', '2', 0}, {"20:00", 1, '4', 0, 1},   {"20:00", 1, '3', '3', 1},
        {"10:00", 1, '9', '9', 1}, {"12:00", 3, '6', 0, 3},   {"12:00", 3, '5', '5', 3},
        {"12:00", 4, '9', '9', 4}, {"12:34", 5, '9', '9', 0}, {"12:34", 5, 'a', 0, 0},
        {"12:34", 5, '\b', 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " caret " + std::to_string(c.caret) + " key " +
                     std::to_string(c.key));
        FInput->mEdit->Text = c.text;
        FInput->mEdit->SelStart = c.caret;
        char key = c.key;
        // FilterKey takes the key by reference and sets it to 0 to refuse it.
        FInput->FilterKey(key);
        EXPECT_EQ(key, c.result);
        EXPECT_EQ(FInput->mEdit->SelStart, c.caretAfter);
    }
}

TEST_F(ListInputTest, TheNumberFilterWrapsFromTheEndToTheFirstDigit) {
    OsdShowInput(1);
    FInput->mEdit->Text = "1234";
    // Caret 7 is past the last of the seven characters. A digit there is kept, and the caret moves
    // to 3, the first digit after the three-character prefix.
    FInput->mEdit->SelStart = 7;
    char key = '5';
    FInput->FilterKey(key);
    EXPECT_EQ(key, '5');
    EXPECT_EQ(FInput->mEdit->SelStart, 3);
}

TEST_F(ListInputTest, AKeyRestartsTheInputTime) {
    OsdShowInput(0);
    Ticks(100);
    // The input window counts down one per tick from DisplayTime * 10.
    EXPECT_EQ(Runtime.FormSlots[KindInput].Countdown, DisplayTime * 10 - 100);
    FInput->mEdit->SelStart = 0;
    // At caret 0, 1 is an allowed hour digit, so the key passes the filter and counts as input.
    toolkitsim::KeyPress(*FInput, '1');
    EXPECT_EQ(Runtime.FormSlots[KindInput].Countdown, DisplayTime * 10);
}

TEST_F(ListInputTest, EveryShowingMakesTheInputWindowLowerDownToTwelvePixels) {
    OsdShowInput(0);
    int height = FInput->ClientHeight;
    // Each showing sets the font to five sevenths of the last client height, then the height to
    // that font at 96 pixels per 72 points, at least 12. From 100, the font is 71 and the height
    // 94. At 12, the font is 8 and the formula gives 10, so 12 holds.
    for (int i = 0; i < 40; ++i) {
        const int font = height * 5 / 7;
        const int expected = std::max(12, 96 * font / 72);
        OsdShowInput(0);
        ASSERT_EQ(FInput->ClientHeight, expected) << "showing " << i;
        height = expected;
    }
    EXPECT_EQ(height, 12);
}

TEST_F(ListInputTest, TheInputWindowIsCentredAndAsLargeAsItsEdit) {
    OsdShowInput(1);
    EXPECT_EQ(FInput->ClientWidth, FInput->mEdit->Width);
    EXPECT_EQ(FInput->ClientHeight, FInput->mEdit->Height);
    // The text fits the edit, with the edit's margins beside it.
    EXPECT_LE(FInput->Canvas.TextHeight("1"), FInput->mEdit->Height);
    // The edit is four pixels wider than the widest text its mask shows: the prefix and four zero
    // digits.
    EXPECT_EQ(FInput->mEdit->Width, FInput->Canvas.TextWidth("\xB9: 0000") + 4);
    // Centred in 1024 by 768.
    EXPECT_EQ(FInput->Left, (1024 - FInput->Width) / 2);
    EXPECT_EQ(FInput->Top, (768 - FInput->Height) / 2);
    // The four 9s are the digit positions, the 0 keeps the literal prefix out of the stored text,
    // and _ marks an empty position.
    EXPECT_EQ(FInput->mEdit->EditMask(), "\xB9: 9999;0;_");
}

} // namespace
