// Tests of the on-screen window manager: creation, display time, fading, closing, hand-back.
#include "osd.h"

#include "choice_windows.h"
#include "command_executor.h"

#include "dialog_forms.h"
#include "form_bar.h"
#include "form_info.h"
#include "form_input.h"
#include "form_list.h"
#include "form_time.h"
#include "osd_fixture.h"
#include "runtime_fixture.h"

#include <win32sim/regions.h>

#include <toolkit.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A string list of the given lines, in order.
TStringList Lines(std::initializer_list<const char*> lines) {
    TStringList list;
    for (const char* line : lines)
        list.Add(line);
    return list;
}

class OsdTest : public OsdFixture {};

// Step types seen in these runs: kShowRuning lists applications with a window, kIntBuf asks for a
// number, and kTimer and kMode are seen setting SleepTimer and RcMode.
constexpr int kMode = 11;
constexpr int kTimer = 13;
constexpr int kShowRuning = 19;
constexpr int kIntBuf = 21;

// A command of the System application bound in function slot 0 and run, as a button would.
class OsdResumeTest : public OsdFixture {
protected:
    // System has no window handle and Player has one, so the running list shows only Player.
    void SetUp() override {
        OsdFixture::SetUp();
        TApplEntry system{};
        SetField(system.Name, "System");
        TApplEntry player{};
        SetField(player.Name, "Player");
        player.Wnd = 0x1234;
        Runtime.ApplTable = {system, player};
        Runtime.ApplCount = 2;
    }
    void RunCommand(const std::vector<TCmdStep>& steps) {
        // Writes the steps as System's command file, then points function slot 0 at the first
        // step's name as a matched press would.
        PutFile(Prog("Bin\\defcmdSystem.bin"), Bytes(steps));
        TFuncCacheSlot& f = Runtime.FuncCache[0];
        SetField(f.ApplName, "System");
        SetField(f.Func.CmdName, steps[0].Name);
        f.Func.RcMode = 1;
        f.CmdSlot = -1;
        f.Active = -1;
        f.Hits = 1;
        // ExecuteFunction takes the slot by reference, hence the local.
        std::int16_t slot = 0;
        ExecuteFunction(slot);
    }
};

TEST_F(OsdResumeTest, AnInputResumesTheWaitingCommandAtTheNextTick) {
    Runtime.RcMode = 1;
    // Asking for a number suspends the command at its first step and sets RcMode to 3 while the
    // window is up.
    RunCommand({Step("Sleep", 1, 2, kIntBuf, "1"), Step("", 2, 2, kTimer)});
    ASSERT_NE(FInput, nullptr);
    ASSERT_TRUE(FInput->Visible);
    EXPECT_EQ(Runtime.PendingInput, 1);
    EXPECT_EQ(Runtime.RcMode, 3);
    FInput->mEdit->Text = "42";
    toolkitsim::PressKey(*FInput, VK_RETURN);
    EXPECT_EQ(Runtime.SleepTimer, -1) << "nothing resumes before the tick";
    // The tick closes the input and hands 42 to the waiting command, whose timer step sets
    // SleepTimer. It then clears the number buffer and gives back mode 1.
    Ticks(1);
    EXPECT_EQ(Runtime.SleepTimer, 42);
    EXPECT_FALSE(FInput->Visible);
    EXPECT_EQ(Runtime.PendingInput, 0);
    EXPECT_EQ(Runtime.NumberBuffer, -1.0f);
    EXPECT_EQ(Runtime.RcMode, 1);
}

TEST_F(OsdResumeTest, AResumedCommandMayAskAgainInTheSameWindow) {
    // Each kIntBuf step asks in turn, and the second question reuses the window the first one
    // opened.
    RunCommand(
        {Step("Twice", 1, 3, kIntBuf, "1"), Step("", 2, 3, kIntBuf, "1"), Step("", 3, 3, kTimer)});
    FInput->mEdit->Text = "5";
    toolkitsim::PressKey(*FInput, VK_RETURN);
    Ticks(1);
    EXPECT_TRUE(FInput->Visible) << "the second question stays on screen";
    EXPECT_EQ(Runtime.PendingInput, 1);
    EXPECT_EQ(Runtime.NumberBuffer, -1.0f);
    // The second question restarts the full input time instead of keeping the first one's
    // remainder.
    EXPECT_EQ(Runtime.FormSlots[KindInput].Countdown, DisplayTime * 10);
    FInput->mEdit->Text = "7";
    toolkitsim::PressKey(*FInput, VK_RETURN);
    Ticks(1);
    EXPECT_FALSE(FInput->Visible);
    EXPECT_EQ(Runtime.SleepTimer, 7);
}

TEST_F(OsdResumeTest, AListChoiceRestoresTheModeBeforeTheCommandGoesOn) {
    Runtime.RcMode = 1;
    // While the list is up, RcMode is 2. The tick restores 1 before the command's kMode step sets
    // 3.
    RunCommand({Step("Pick", 1, 2, kShowRuning), Step("", 2, 2, kMode, "3")});
    ASSERT_TRUE(FList->Visible);
    EXPECT_EQ(FList->lBox->Items.Text(), "Player\r\n");
    EXPECT_EQ(Runtime.RcMode, 2);
    toolkitsim::PressKey(*FList, VK_RETURN);
    Ticks(1);
    EXPECT_FALSE(FList->Visible);
    EXPECT_EQ(Runtime.RcMode, 3) << "the command's own mode step wins";
    EXPECT_EQ(Runtime.PendingList, 0);
    // The chosen text does not stay in the text buffer once the command goes on.
    EXPECT_STREQ(Runtime.TextBuffer, "");
}

TEST_F(OsdTest, InfoWindowIsCreatedOnFirstUseAndKeptWhenItCloses) {
    EXPECT_EQ(FInfo, nullptr);
    OsdShowText("Hello", "");
    ASSERT_NE(FInfo, nullptr);
    TFInfo* first = FInfo;
    const TFormSlot& slot = Runtime.FormSlots[KindInfo];
    EXPECT_EQ(slot.Form, first);
    EXPECT_TRUE(first->Visible);
    // The info window counts from DisplayTime, not the DisplayTime * 10 of the list and input
    // windows.
    EXPECT_EQ(slot.Countdown, DisplayTime);
    EXPECT_EQ(slot.Hold, 0);
    // With no config.ini entry, the slot and the font take 11466791.
    EXPECT_EQ(slot.Color, 11466791);
    EXPECT_EQ(first->Font.Color, 11466791);

    Ticks(DisplayTime + 1);
    EXPECT_EQ(FInfo, first) << "a closed on-screen window is hidden, not freed";
    EXPECT_FALSE(first->Visible);
    EXPECT_EQ(Runtime.FormSlots[KindInfo].Form, first);

    OsdShowText("Again", "");
    EXPECT_EQ(FInfo, first);
    EXPECT_TRUE(first->Visible);
}

TEST_F(OsdTest, FadesOutOverTenTicksAndClosesAtTheEleventh) {
    Runtime.Animation = 1;
    // With Animation on, the window starts fading only after its countdown reaches 0.
    OsdShowText("Fade", "");
    ASSERT_EQ(FInfo->AlphaBlendValue, 255);
    Ticks(DisplayTime);
    EXPECT_EQ(Runtime.FormSlots[KindInfo].Countdown, 0);
    EXPECT_EQ(FInfo->AlphaBlendValue, 255);
    // Each tick takes 25 off the alpha, from 255 - 25 = 230 down to 255 - 250 = 5. The eleventh
    // tick hides the window instead of going below 0.
    const int expected[] = {230, 205, 180, 155, 130, 105, 80, 55, 30, 5};
    for (int alpha : expected) {
        Ticks(1);
        ASSERT_TRUE(FInfo->Visible);
        EXPECT_EQ(FInfo->AlphaBlendValue, alpha);
    }
    Ticks(1);
    EXPECT_FALSE(FInfo->Visible);
}

TEST_F(OsdTest, WithoutFadingTheWindowClosesWhenItsCountdownHasRunOut) {
    struct Case {
        const char* name;
        std::uint8_t noLayered;
        std::uint8_t animation;
        int alpha; // after the show
    };
    // Either setting stops the fade. Without layered windows the alpha is 0 after the show; with
    // animation off it is 255. Both close on the tick after the countdown ends.
    const Case cases[] = {
        {"no layered windows, animation on", 1, 1, 0},
        {"layered windows, animation off", 0, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime.NoLayeredWindows = c.noLayered;
        Runtime.Animation = c.animation;
        OsdShowText("Text", "");
        EXPECT_EQ(FInfo->AlphaBlendValue, c.alpha);
        Ticks(DisplayTime);
        EXPECT_TRUE(FInfo->Visible);
        Ticks(1);
        EXPECT_FALSE(FInfo->Visible);
    }
}

TEST_F(OsdTest, TransparencyFollowsTheSettings) {
    Runtime.Alpha = 1;
    Runtime.Alphavalue = 0x1C8; // only the low byte is an alpha value
    Runtime.Infobackground = 1;
    OsdShowText("Text", "");
    EXPECT_TRUE(FInfo->AlphaBlend);
    // 0x1C8 keeps only its low byte, 0xC8, which is 200.
    EXPECT_EQ(FInfo->AlphaBlendValue, 0xC8);
    // Infobackground makes the background colour transparent.
    EXPECT_TRUE(FInfo->TransparentColor);

    Runtime.Alpha = 0;
    Runtime.Infobackground = 0;
    OsdShowText("Text", "");
    EXPECT_EQ(FInfo->AlphaBlendValue, 255);
    EXPECT_FALSE(FInfo->TransparentColor);
}

TEST_F(OsdTest, EveryTextShownRestartsTheDisplayTime) {
    OsdShowText("One", "");
    Ticks(15);
    EXPECT_EQ(Runtime.FormSlots[KindInfo].Countdown, DisplayTime - 15);
    // After 15 ticks the countdown is DisplayTime - 15; new text sets it back to the full
    // DisplayTime.
    OsdShowText("Two", "");
    EXPECT_EQ(Runtime.FormSlots[KindInfo].Countdown, DisplayTime);
    Ticks(DisplayTime);
    EXPECT_TRUE(FInfo->Visible);
    Ticks(1);
    EXPECT_FALSE(FInfo->Visible);
}

TEST_F(OsdTest, AHiddenWindowNeitherCountsDownNorFades) {
    Runtime.Animation = 1;
    OsdShowText("Text", "");
    Ticks(DisplayTime);
    // Once the window is hidden by hand, the tick no longer fades it or counts it down.
    FInfo->Hide();
    Ticks(50);
    EXPECT_EQ(FInfo->AlphaBlendValue, 255);
    // A countdown set on the hidden window stays at 7 through 50 ticks.
    Runtime.FormSlots[KindInfo].Countdown = 7;
    Ticks(50);
    EXPECT_EQ(Runtime.FormSlots[KindInfo].Countdown, 7);
}

TEST_F(OsdTest, AHeldClockStaysAndTheToggleClosesItAtOnce) {
    Runtime.Consttime = 1;
    Runtime.Animation = 1;
    OsdShowClock(false);
    ASSERT_NE(FTime, nullptr);
    // Consttime holds the clock, so neither the countdown nor the fade touches it.
    EXPECT_EQ(Runtime.FormSlots[KindTime].Hold, 1);
    Ticks(500);
    EXPECT_TRUE(FTime->Visible);
    EXPECT_EQ(FTime->AlphaBlendValue, 255);

    OsdShowClock(true);
    EXPECT_FALSE(FTime->Visible) << "closed without fading, hold or not";
}

TEST_F(OsdTest, TheClockRefreshKeepsItsCountdown) {
    OsdShowClock(false);
    EXPECT_EQ(Runtime.FormSlots[KindTime].Countdown, DisplayTime);
    EXPECT_EQ(Runtime.FormSlots[KindTime].Hold, 0);
    Ticks(5);
    // Showing the clock again refreshes its text but not its time, unlike OsdShowText.
    OsdShowClock(false);
    EXPECT_EQ(Runtime.FormSlots[KindTime].Countdown, DisplayTime - 5);
    EXPECT_EQ(FTime->lblMsgtext->Caption().find(':') != std::string::npos, true);
}

TEST_F(OsdTest, AClockShownAgainAfterItFadedIsSeenForTheFullTime) {
    Runtime.Animation = 1;
    OsdShowClock(false);
    // DisplayTime ticks of countdown plus eleven of fading close it, with alpha 5 left from the
    // last fade step.
    Ticks(DisplayTime + 11);
    ASSERT_FALSE(FTime->Visible);
    EXPECT_EQ(FTime->AlphaBlendValue, 5);
    // Showing it again must restore alpha 255 and the full countdown, or the clock would come back
    // nearly transparent.
    OsdShowClock(false);
    EXPECT_TRUE(FTime->Visible);
    EXPECT_EQ(FTime->AlphaBlendValue, 255);
    EXPECT_EQ(Runtime.FormSlots[KindTime].Countdown, DisplayTime);
}

TEST_F(OsdTest, TheBarWindowShowsItsValue) {
    OsdShowBar("Volume", 40, "Vol");
    ASSERT_NE(FBar, nullptr);
    EXPECT_TRUE(FBar->Visible);
    EXPECT_EQ(FBar->cgBar->Progress, 40);
    EXPECT_EQ(FBar->lblMsgtext->Caption(), "Volume");
    EXPECT_EQ(Runtime.FormSlots[KindBar].Hold, 0);
    OsdShowBar("Volume", 250, "Vol");
    // A value over 100 shows as a full bar.
    EXPECT_EQ(FBar->cgBar->Progress, 100);
}

TEST_F(OsdTest, AListLeftAloneClosesAfterTwentySecondsWithoutAResult) {
    Runtime.RcMode = 1;
    Runtime.PendingList = 1;
    Runtime.ListKind = 0;
    // A command is suspended on this list; its PendingFunc of 4 must survive the timeout.
    Runtime.PendingFunc = 4;
    ShowChoiceList(Lines({"Alpha", "Beta", "Gamma"}));
    ASSERT_NE(FList, nullptr);
    EXPECT_TRUE(FList->Visible);
    // Showing the list saves the remote's mode 1 in SavedRcMode and sets RcMode to 2.
    EXPECT_EQ(Runtime.RcMode, 2);
    EXPECT_EQ(Runtime.SavedRcMode, 1);
    EXPECT_EQ(Runtime.FormSlots[KindList].Countdown, DisplayTime * 10);

    // The list waits ten times the info window's time.
    Ticks(DisplayTime * 10);
    EXPECT_TRUE(FList->Visible);
    Ticks(1);
    EXPECT_FALSE(FList->Visible);
    EXPECT_EQ(Runtime.PendingList, 0);
    // ListKind -1 and NumberBuffer -1 are the no-list and no-result values the timeout leaves.
    EXPECT_EQ(Runtime.ListKind, -1);
    EXPECT_EQ(Runtime.NumberBuffer, -1.0f);
    EXPECT_EQ(Runtime.RcMode, 1) << "the remote gets its mode back";
    EXPECT_EQ(Runtime.PendingFunc, 4) << "the command stays suspended";
}

TEST_F(OsdTest, AnInputLeftAloneClosesAfterTwentySecondsWithoutAResult) {
    Runtime.RcMode = 0;
    Runtime.PendingInput = 1;
    ShowChoiceInput(1);
    ASSERT_NE(FInput, nullptr);
    EXPECT_EQ(FInput->InputMode, 1);
    // The input window sets RcMode to 3, and the timeout restores the 0 saved before it.
    EXPECT_EQ(Runtime.RcMode, 3);
    Ticks(DisplayTime * 10);
    EXPECT_TRUE(FInput->Visible);
    Ticks(1);
    EXPECT_FALSE(FInput->Visible);
    EXPECT_EQ(Runtime.PendingInput, 0);
    EXPECT_EQ(Runtime.RcMode, 0);
}

TEST_F(OsdTest, AListReplacingOneOnScreenKeepsTheModeFromBefore) {
    Runtime.RcMode = 1;
    ShowChoiceList(Lines({"a"}));
    // The second list must not save the first list's mode 2, or the timeout would leave the remote
    // in list mode.
    ShowChoiceList(Lines({"b", "c"}));
    EXPECT_EQ(Runtime.SavedRcMode, 1);
    Ticks(DisplayTime * 10 + 1);
    EXPECT_FALSE(FList->Visible);
    EXPECT_EQ(Runtime.RcMode, 1);

    ShowChoiceInput(0);
    // The same holds for the input window: the second showing keeps 1 as the mode to go back to.
    ShowChoiceInput(1);
    EXPECT_EQ(Runtime.SavedRcMode, 1);
}

TEST_F(OsdTest, AFunctionListChoiceIsReplayedNotResumed) {
    Runtime.RcMode = 1;
    Runtime.PendingList = 1;
    // With ReplayRequest 1, the tick after the choice sets it to 2 and keeps the buffers, instead
    // of resuming a suspended command.
    Runtime.ReplayRequest = 1;
    ShowChoiceList(Lines({"first line", "second line"}));
    FList->lBox->ItemIndex = 1;
    toolkitsim::PressKey(*FList, VK_RETURN);
    EXPECT_EQ(Runtime.NumberBuffer, 1.0f);
    Ticks(1);
    EXPECT_FALSE(FList->Visible);
    // The chosen text and index stay in the buffers for the replay to read, while a choice with
    // nothing waiting has them cleared.
    EXPECT_EQ(Runtime.ReplayRequest, 2);
    EXPECT_STREQ(Runtime.TextBuffer, "second line");
    EXPECT_EQ(Runtime.NumberBuffer, 1.0f);
    EXPECT_EQ(Runtime.RcMode, 1);
    EXPECT_EQ(Runtime.PendingList, 0);
    EXPECT_EQ(Runtime.ListKind, -1);
}

TEST_F(OsdTest, EscapeAndDoubleClickCloseTheListWithoutAResult) {
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "Esc" : "double click");
        Runtime.RcMode = 1;
        Runtime.PendingList = 1;
        Runtime.ReplayRequest = 1;
        ShowChoiceList(Lines({"a", "b"}));
        // Both ways set the alpha to 0 at once and leave the closing to the next tick.
        if (way == 0)
            toolkitsim::PressKey(*FList, VK_ESCAPE);
        else
            toolkitsim::DblClick(*FList->lBox);
        EXPECT_EQ(FList->AlphaBlendValue, 0);
        Ticks(1);
        EXPECT_FALSE(FList->Visible);
        EXPECT_EQ(Runtime.ReplayRequest, 0) << "nothing to replay, and the request ends";
        EXPECT_EQ(Runtime.NumberBuffer, -1.0f);
        EXPECT_EQ(Runtime.PendingList, 0);
        EXPECT_EQ(Runtime.RcMode, 1);
    }
}

TEST_F(OsdTest, AChoiceWithNothingSuspendedClearsTheBuffers) {
    Runtime.RcMode = 1;
    Runtime.PendingList = 1;
    ShowChoiceList(Lines({"only"}));
    toolkitsim::PressKey(*FList, VK_RETURN);
    // Enter puts the text in the buffer at once. The tick then clears both buffers, since no
    // command waits to read them.
    EXPECT_STREQ(Runtime.TextBuffer, "only");
    Ticks(1);
    EXPECT_FALSE(FList->Visible);
    EXPECT_EQ(Runtime.NumberBuffer, -1.0f);
    EXPECT_STREQ(Runtime.TextBuffer, "");
    EXPECT_EQ(Runtime.RcMode, 1);
    EXPECT_EQ(Runtime.PendingList, 0);
}

TEST_F(OsdTest, ShowingAListTakesTheInfoWindowAwayAtTheNextTick) {
    OsdShowText("Info", "");
    OsdShowList(Lines({"a"}));
    // The info window is faded to 0 with a zero countdown at once, so the next tick hides it and
    // only the list stays.
    EXPECT_EQ(FInfo->AlphaBlendValue, 0);
    EXPECT_EQ(Runtime.FormSlots[KindInfo].Countdown, 0);
    Ticks(1);
    EXPECT_FALSE(FInfo->Visible);
    EXPECT_TRUE(FList->Visible);
}

TEST_F(OsdTest, AnEmptyListShowsANoticeAndGivesTheRemoteItsModeBack) {
    // The notice comes from the language file named by Runtime.language, key msg_noitems under
    // [Msg].
    PutFile(Prog("LANG\\Rus.ini"), "[Msg]\r\nmsg_noitems=Nothing here\r\n");
    Runtime.language = "Rus";
    Runtime.RcMode = 1;
    // An empty list is never shown, though FList is still made, and the remote gets its mode
    // straight back.
    ShowChoiceList(TStringList());
    ASSERT_NE(FList, nullptr);
    EXPECT_FALSE(FList->Visible);
    ASSERT_NE(FInfo, nullptr);
    EXPECT_TRUE(FInfo->Visible);
    EXPECT_EQ(FInfo->lblMsgtext->Caption(), "Nothing here");
    EXPECT_EQ(Runtime.RcMode, 1);
}

TEST_F(OsdTest, AMovedWindowSavesItsLayoutUnderItsOwnNameWhenItCloses) {
    OsdShowText("Drag me", "");
    const int left = FInfo->Left, top = FInfo->Top;
    // Dragging the label moves the form by the mouse's move, 10 right and 20 down; Tag 1 marks it
    // as moved.
    toolkitsim::MouseDown(*FInfo->lblMsgtext, mbLeft, 5, 5);
    toolkitsim::MouseMove(*FInfo->lblMsgtext, 15, 25);
    toolkitsim::MouseUp(*FInfo->lblMsgtext, mbLeft, 15, 25);
    EXPECT_EQ(FInfo->Left, left + 10);
    EXPECT_EQ(FInfo->Top, top + 20);
    EXPECT_EQ(FInfo->Tag, 1);
    // On closing, a moved window writes Left, Top and Color to config.ini under its own name, then
    // clears Tag.
    Ticks(DisplayTime + 1);
    EXPECT_FALSE(FInfo->Visible);
    EXPECT_EQ(ConfigValue("FInfo", "Left"), std::to_string(left + 10));
    EXPECT_EQ(ConfigValue("FInfo", "Top"), std::to_string(top + 20));
    EXPECT_EQ(ConfigValue("FInfo", "Color"), "11466791");
    EXPECT_EQ(FInfo->Tag, 0);

    OsdShowInput(0);
    // The input window is dragged by the form itself and saved under FInput.
    toolkitsim::MouseDown(*FInput, mbLeft, 2, 2);
    toolkitsim::MouseMove(*FInput, 4, 2);
    toolkitsim::MouseUp(*FInput, mbLeft, 4, 2);
    OsdTick(FInput);
    EXPECT_FALSE(FInput->Visible);
    EXPECT_EQ(ConfigValue("FInput", "Left"), std::to_string(FInput->Left));
}

TEST_F(OsdTest, AClickWithoutMovementDoesNotMarkTheWindowMoved) {
    OsdShowText("Click", "");
    toolkitsim::MouseDown(*FInfo, mbLeft, 5, 5);
    toolkitsim::MouseUp(*FInfo, mbLeft, 5, 5);
    EXPECT_EQ(FInfo->Tag, 0);
    OsdTick(FInfo);
    EXPECT_EQ(ConfigValue("FInfo", "Left"), "<none>");
}

TEST_F(OsdTest, ANewWindowTakesItsLayoutAndColourFromConfigIni) {
    PutFile(Prog("config.ini"), "[FTime]\r\nTop=40\r\nLeft=70\r\nHeight=60\r\nColor=255\r\n"
                                "[FInfo]\r\nTop=300\r\nColor=65280\r\n");
    // FTime takes its position, size and colour from its own section.
    OsdShowClock(false);
    EXPECT_EQ(FTime->Top, 40);
    EXPECT_EQ(FTime->Left, 70) << "the clock keeps its position";
    EXPECT_EQ(FTime->Height, 60);
    EXPECT_EQ(Runtime.FormSlots[KindTime].Color, 255);
    EXPECT_EQ(FTime->Font.Color, 255);

    // The input window has no section of its own and takes its colour from [FInfo], 65280 here.
    OsdShowInput(0);
    EXPECT_EQ(Runtime.FormSlots[KindInput].Color, 65280) << "the input window reads FInfo";
}

TEST_F(OsdTest, DoubleClickOnTheTextClosesTheWindowAtTheNextTick) {
    Runtime.Animation = 1;
    Runtime.Consttime = 1;
    OsdShowClock(false);
    // A double click releases even a held clock: hold, countdown and alpha go to 0, and the next
    // tick hides it.
    toolkitsim::DblClick(*FTime->lblMsgtext);
    EXPECT_EQ(Runtime.FormSlots[KindTime].Hold, 0);
    EXPECT_EQ(Runtime.FormSlots[KindTime].Countdown, 0);
    EXPECT_EQ(FTime->AlphaBlendValue, 0);
    Ticks(1);
    EXPECT_FALSE(FTime->Visible);
}

TEST_F(OsdTest, AltF4IsSwallowed) {
    OsdShowText("Stay", "");
    // Alt+F4 on an on-screen window is ignored, so only the manager closes it.
    toolkitsim::KeyDown(*FInfo, VK_F4, TShiftState{ssAlt});
    EXPECT_TRUE(FInfo->Visible);
    OsdShowList(Lines({"a"}));
    toolkitsim::KeyDown(*FList, VK_F4, TShiftState{ssAlt});
    EXPECT_TRUE(FList->Visible);
}

TEST_F(OsdTest, SecondsBecomeATimeOfDay) {
    struct Case {
        std::int32_t seconds;
        const char* text;
    };
    // Hours are not taken modulo a day: 90061 seconds are 25 hours, 1 minute and 1 second, and
    // 3909 are 1:05:09.
    const Case cases[] = {
        {3909, "1:05:09"},   {0, "0:00:00"},      {59, "0:00:59"},
        {86399, "23:59:59"}, {90061, "25:01:01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(SecondsToTimeText(c.seconds), c.text);
    }
}

TEST_F(OsdTest, FreeWindowRegionDeletesWhatItIsGivenAndClearsTheHandles) {
    OsdShowText("Region", "");
    const HWND window = FInfo->Handle();
    HRGN installed = CreateRectRgn(0, 0, 10, 10);
    ASSERT_TRUE(SetWindowRgn(window, installed, TRUE));
    HRGN a = CreateRectRgn(0, 0, 5, 5);
    HRGN none = nullptr;
    HRGN c = CreateEllipticRgn(0, 0, 5, 5);
    const std::size_t held = win32sim::HeldGdiObjectCount();
    // Each non-null handle in the list is deleted and set to null, null entries are passed over,
    // and the window loses its region.
    FreeWindowRegion(window, installed, {&a, &none, &c});
    EXPECT_EQ(installed, nullptr);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(win32sim::WindowRegion(window), nullptr);
    EXPECT_EQ(win32sim::HeldGdiObjectCount(), held - 2);
}

// The settings dialog closes in two stages: its own close releases the hold, the manager's
// tick fades and closes it, and the slot is cleared.
TEST_F(OsdTest, ADialogIsShownModallyAndClosedByTheTickOnceReleased) {
    Runtime.Animation = 1;
    std::vector<int> alphas;
    bool reshown = false;
    // OnModal runs while ShowForm below is in its modal loop, and At schedules each step at a
    // simulated time within it.
    toolkitsim::OnModal([&](TCustomForm& form) {
        ASSERT_EQ(&form, TestConfig());
        // A modal dialog is held while open, so ticks neither count it down nor fade it.
        EXPECT_EQ(Runtime.FormSlots[KindConfig].Hold, 1);
        toolkitsim::At(100, [&] {
            Ticks(5);
            EXPECT_EQ(TestConfig()->AlphaBlendValue, 255) << "held while open";
            TestConfig()->Close(); // refused, marks it done
        });
        toolkitsim::At(200, [&] {
            ASSERT_NE(TestConfig(), nullptr);
            // After the refused close the hold is gone, so three ticks fade it: 255 - 3 * 25 =
            // 180.
            EXPECT_EQ(Runtime.FormSlots[KindConfig].Hold, 0);
            Ticks(3);
            alphas.push_back(TestConfig()->AlphaBlendValue);
            // Shown again while it fades: held again, not shown a second time.
            reshown = ShowForm(KindConfig);
            // The reshow set the alpha back to 255 and held the dialog again, so three more ticks
            // leave 255.
            Ticks(3);
            alphas.push_back(TestConfig()->AlphaBlendValue);
            TestConfig()->Finish();
        });
        toolkitsim::At(300, [&] {
            // Ticks until the manager has faded the dialog and cleared its slot, at most 20 times.
            for (int i = 0; i < 20 && Runtime.FormSlots[KindConfig].Form; ++i)
                Ticks(1);
        });
    });
    ShowForm(KindConfig);
    EXPECT_TRUE(reshown);
    // The first sample is mid-fade; the second follows the reshow's reset.
    EXPECT_EQ(alphas, (std::vector<int>{180, 255}));
    EXPECT_EQ(Runtime.FormSlots[KindConfig].Form, nullptr);
    // The dialog is freed only after the slot is cleared, once the simulation runs on.
    toolkitsim::RunFor(10);
    EXPECT_EQ(TestConfig(), nullptr) << "the dialog is freed";
}

} // namespace
