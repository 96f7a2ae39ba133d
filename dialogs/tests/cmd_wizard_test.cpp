// The command wizard as the user works it: every step type with each of its choices goes from
// the wizard's fields through the settings dialog's grid and the record file to the engine,
// which then does exactly that step; and the wizard's own rules (names, fields, filter, Del,
// dragging, storing, closing).
#include "wizard_fixture.h"

#include "allocation_hooks.h"
#include "cmd_func_files.h"
#include "language.h"
#include "win32sim/multimedia.h"
#include "win32sim/system.h"

#include <cp1251.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace wizard_test;
using engine_test::kA;
// A number buffer made x - 1 from its empty -1.
WizardStep NumberBecomes(int x) {
    // The step adds x + 1 to the number buffer. It pairs with NumberRow, the row the wizard must
    // write for it.
    return Step("changebuf", {Buffer(false), Pick(1, "iBuf + X"), Type(2, std::to_string(x + 1))});
}
// The grid row for NumberBecomes(x). If the two differ, RunCases' grid comparison fails before the
// engine runs.
std::vector<std::string> NumberRow(int x) {
    return {"changebuf", "Int", "iBuf + X", std::to_string(x + 1), ""};
}
std::vector<std::string> Plain(const std::string& type) {
    return {type, "", "", "", ""};
}

// before runs after the grid check and before the save and press; check runs after the press.
struct Case {
    std::string label;
    std::vector<WizardStep> steps;
    Rows rows; // the settings grid's columns 1 to 5
    std::function<void()> before;
    std::function<void()> check;
};

class CmdWizardTest : public WizardTest {
protected:
    // The player window opened here is the target that the message, foreground and drop checks
    // compare against.
    void SetUp() override {
        WizardTest::SetUp();
        player_ = OpenPlayerWindow();
        BindCmdToA();
    }

    // Builds the command "Cmd" in the wizard and stores it with OK.
    void BuildWithOk(const std::vector<WizardStep>& steps) {
        RunWizard(KindCmdwizard, [&] {
            AddSteps(*FCmdwizard, "Cmd", steps);
            toolkitsim::Click(*FCmdwizard->btnOk);
        });
    }

    // The settings grid saved for the player, then button A pressed.
    void SaveAndPress() {
        // Saving must succeed before pressing. The caches are emptied because every case stores a
        // different command under the same name Cmd.
        ASSERT_EQ(SaveCmdGrid("Player", false, *FConfig->stgCommand), 0);
        Runtime.FuncCache = {};
        Runtime.CmdCache = {};
        Runtime.RcMode = 1;
        Press(kA);
    }

    // An empty log gives a default event, so the expectations fail instead of reading past the
    // end.
    static win32sim::InputEvent LastInput() {
        const auto log = win32sim::InputLog();
        return log.empty() ? win32sim::InputEvent{} : log.back();
    }
    static win32sim::MessageRecord LastMessage() {
        const auto log = win32sim::MessageLog();
        return log.empty() ? win32sim::MessageRecord{} : log.back();
    }
    // Closes whichever list or input form a case left open, gives it one tick, and resets the
    // pending requests so the next case starts without them.
    static void EscapeList() {
        if (FList && FList->Visible)
            toolkitsim::PressKey(*FList, VK_ESCAPE);
        if (FInput && FInput->Visible)
            toolkitsim::PressKey(*FInput, VK_ESCAPE);
        Ticks(1);
        Runtime.PendingFunc = -1;
        Runtime.PendingList = 0;
        Runtime.PendingInput = 0;
        Runtime.ReplayRequest = 0;
    }

    // Each case starts from an empty command grid and a hidden info form. The wizard's rows must
    // equal the expected ones with Cmd prefixed to the first row only.
    void RunCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            EmptyConfigCommands();
            if (FInfo)
                FInfo->Visible = false;
            BuildWithOk(c.steps);
            Rows expected;
            for (std::size_t i = 0; i < c.rows.size(); ++i) {
                // Only the first row carries the command's name; later rows start with an empty
                // column 0.
                std::vector<std::string> row{i == 0 ? "Cmd" : ""};
                row.insert(row.end(), c.rows[i].begin(), c.rows[i].end());
                expected.push_back(row);
            }
            EXPECT_EQ(GridRows(*FConfig->stgCommand), expected);
            EXPECT_EQ(FConfig->stgCommand->Tag, 1);
            // The foreground is cleared so a later inFront check proves the press itself brought
            // the player forward.
            win32sim::ClearForeground();
            if (c.before)
                c.before();
            SaveAndPress();
            c.check();
        }
    }

    HWND player_ = nullptr;
};

TEST_F(CmdWizardTest, BuffersMessagesKeysAndCursorFromTheWizardToTheEngine) {
    static const char reply[] = "from player";
    const auto key = [](int n, int vk) { return PickRow(n, Runtime.VKEY, VKeyCount, vk); };
    // The message cases check the last message sent, which must go to the player window with
    // exactly these arguments.
    const auto message = [this](UINT msg, WPARAM w, LPARAM l) {
        return [=, this] {
            const win32sim::MessageRecord m = LastMessage();
            EXPECT_EQ(m.window, player_);
            EXPECT_EQ(m.message, msg);
            EXPECT_EQ(m.wParam, w);
            EXPECT_EQ(m.lParam, l);
        };
    };
    const std::vector<Case> cases = {
        {"show_txt Txt",
         {Step("show_txt", {Buffer(true)})},
         {{"show_txt", "Txt", "", "", ""}},
         [] { SetTextBuffer("hello"); },
         [] { EXPECT_EQ(InfoText(), "hello"); }},
        {"show_txt Int",
         {NumberBecomes(42), Step("show_txt", {Buffer(false)})},
         {NumberRow(42), {"show_txt", "Int", "", "", ""}},
         nullptr,
         [] { EXPECT_EQ(InfoText(), "42"); }},
        {"show_bar",
         {Step("show_bar")},
         {Plain("show_bar")},
         [] { SetTextBuffer("Level"); },
         [] {
             // show_bar shows the text buffer as the bar's message.
             ASSERT_TRUE(Shown(FBar));
             EXPECT_EQ(FBar->lblMsgtext->Caption, "Level");
         }},
        {"setcurpos",
         {Step("setcurpos", {Type(1, "100"), Type(2, "200")})},
         {{"setcurpos", "100", "200", "", ""}},
         nullptr,
         [] {
             // setcurpos sets the cursor to the two typed numbers, 100 and 200.
             const win32sim::InputEvent e = LastInput();
             EXPECT_EQ(e.kind, win32sim::InputEvent::Kind::CursorPos);
             EXPECT_EQ(e.cursor.x, 100);
             EXPECT_EQ(e.cursor.y, 200);
         }},
        {"sendmsg",
         {Step("sendmsg", {Type(2, "5"), Type(3, "7")})},
         {{"sendmsg", "1024", "5", "7", ""}},
         nullptr,
         message(1024, 5, 7)},
        {"buf=sendmsg Int",
         {Step("buf=sendmsg", {Buffer(false), Type(2, "0"), Type(3, "0")}),
          Step("show_txt", {Buffer(false)})},
         {{"buf=sendmsg", "Int", "1024", "0", "0"}, {"show_txt", "Int", "", "", ""}},
         [this] { win32sim::SetMessageResult(player_, 1024, 42); },
         [] { EXPECT_EQ(InfoText(), "42"); }},
        {"buf=sendmsg Txt",
         {Step("buf=sendmsg", {Buffer(true), Type(2, "1"), Type(3, "2")}),
          Step("show_txt", {Buffer(true)})},
         {{"buf=sendmsg", "Txt", "1024", "1", "2"}, {"show_txt", "Txt", "", "", ""}},
         [this] { win32sim::SetMessageResult(player_, 1024, reinterpret_cast<LRESULT>(reply)); },
         [message] {
             // Another program's answer is never read as text here: the command ends.
             message(1024, 1, 2)();
             // The info text reads "<hidden>" here, meaning show_txt never ran.
             EXPECT_EQ(InfoText(), "<hidden>");
         }},
        {"sendmsg=buf Int into the third argument",
         {NumberBecomes(5), Step("sendmsg=buf", {Buffer(false), Pick(1, "3"), Type(3, "7")})},
         {NumberRow(5), {"sendmsg=buf", "Int", "3", "1024", "7"}},
         nullptr,
         message(1024, 5, 7)},
        {"sendmsg=buf Int into the fourth argument",
         {NumberBecomes(5), Step("sendmsg=buf", {Buffer(false), Pick(1, "4"), Type(3, "7")})},
         {NumberRow(5), {"sendmsg=buf", "Int", "4", "1024", "7"}},
         nullptr,
         message(1024, 7, 5)},
        {"sendmsg=buf Txt",
         {Step("sendmsg=buf", {Buffer(true), Pick(1, "4"), Type(3, "1")})},
         {{"sendmsg=buf", "Txt", "4", "1024", "1"}},
         [] { SetTextBuffer("9"); },
         message(1024, 1, 9)},
        {"keybevent Ctrl+Alt+Del",
         {Step("keybevent", {key(1, VK_CONTROL), key(2, VK_MENU), key(3, VK_DELETE)})},
         {{"keybevent", "17", "0", "", ""},
          {"keybevent", "18", "0", "", ""},
          {"keybevent", "46", "0", "", ""},
          {"keybevent", "46", "2", "", ""},
          {"keybevent", "18", "2", "", ""},
          {"keybevent", "17", "2", "", ""}},
         nullptr,
         [] {
             // The last six input events are the three presses in order, then the three releases
             // in reverse.
             const auto log = win32sim::InputLog();
             ASSERT_GE(log.size(), 6u);
             const BYTE keys[] = {17, 18, 46, 46, 18, 17};
             for (std::size_t i = 0; i < 6; ++i) {
                 const win32sim::InputEvent& e = log[log.size() - 6 + i];
                 EXPECT_EQ(e.kind, win32sim::InputEvent::Kind::Key);
                 EXPECT_EQ(e.vk, keys[i]);
                 // The first three events are key-downs with flags 0; the rest carry
                 // KEYEVENTF_KEYUP.
                 EXPECT_EQ(e.flags, i < 3 ? 0u : static_cast<DWORD>(KEYEVENTF_KEYUP));
             }
         }},
        {"keybevent one key",
         {Step("keybevent", {key(1, VK_SPACE)})},
         {{"keybevent", "32", "0", "", ""}, {"keybevent", "32", "2", "", ""}},
         nullptr,
         [] {
             EXPECT_EQ(LastInput().vk, VK_SPACE);
             EXPECT_EQ(LastInput().flags, static_cast<DWORD>(KEYEVENTF_KEYUP));
         }},
    };
    RunCases(cases);
}

// Each row's expected values follow EncodeStep: a move of 5 sets dx and dy to ±5 by direction,
// buttons set flags 2 to 64, and 2 wheel notches give ±240.
TEST_F(CmdWizardTest, EveryMouseEventFromTheWizardToTheEngine) {
    struct Event {
        int value;
        DWORD flags;
        int dx, dy, wheel; // for the value 5 (moves) or 2 (wheel notches)
    };
    const Event events[] = {
        {0, 1, 0, -5, 0},  {1, 1, 0, 5, 0},   {2, 1, -5, 0, 0},      {3, 1, 5, 0, 0},
        {4, 1, -5, -5, 0}, {5, 1, 5, -5, 0},  {6, 1, -5, 5, 0},      {7, 1, 5, 5, 0},
        {8, 2, 0, 0, 0},   {9, 4, 0, 0, 0},   {10, 8, 0, 0, 0},      {11, 16, 0, 0, 0},
        {12, 32, 0, 0, 0}, {13, 64, 0, 0, 0}, {14, 2048, 0, 0, 240}, {15, 2048, 0, 0, -240},
    };
    std::vector<Case> cases;
    for (const Event& e : events) {
        const bool button = e.value >= 8 && e.value <= 13;
        const bool wheel = e.value >= 14;
        std::vector<Act> acts{PickRow(1, Runtime.MOUSEVENT, MousEventCount, e.value)};
        // Button events take no value; moves get 5 and wheel events 2.
        if (!button)
            acts.push_back(Type(2, wheel ? "2" : "5"));
        cases.push_back(Case{FieldText(Runtime.MOUSEVENT[e.value].Keyword),
                             {Step("mousevent", acts)},
                             {{"mousevent", std::to_string(e.flags), std::to_string(e.dx),
                               std::to_string(e.dy), std::to_string(e.wheel)}},
                             [] {
                                 // Acceleration 1 and no previous flags are set so the engine's dx
                                 // and dy must equal the encoded ones unchanged.
                                 Runtime.MouseAccel = 1.0f;
                                 Runtime.LastMouseFlags = 0.0f;
                             },
                             [e] {
                                 const win32sim::InputEvent got = LastInput();
                                 EXPECT_EQ(got.kind, win32sim::InputEvent::Kind::Mouse);
                                 EXPECT_EQ(got.flags, e.flags);
                                 EXPECT_EQ(got.dx, e.dx);
                                 EXPECT_EQ(got.dy, e.dy);
                                 // The wheel data is compared as a DWORD, so -240 is matched as
                                 // its unsigned form.
                                 EXPECT_EQ(got.data, static_cast<DWORD>(e.wheel));
                             }});
    }
    RunCases(cases);
}

TEST_F(CmdWizardTest, EveryBufferOperationFromTheWizardToTheEngine) {
    struct Op {
        bool text;
        const char* keyword;
        std::vector<std::string> values;
        std::string shown;
    };
    // The number buffer starts at 4 (5 for the text operations), the text buffer at "abcdef"
    // ("3" for the number operation that adds it).
    const Op ops[] = {
        {false, "iBuf + X", {"2"}, "6"},
        {false, "iBuf - X", {"2"}, "2"},
        {false, "iBuf * X", {"2"}, "8"},
        {false, "iBuf / X", {"2"}, "2"},
        {false, "X / iBuf", {"8"}, "2"},
        {false, "Clear", {}, "0"},
        {false, "iBuf + X", {"0.5"}, "4.5"},
        {false, "iBuf = iBuf + txtBuf", {}, "7"},
        {true, "Add", {"gh"}, "abcdefgh"},
        {true, "Left", {"2"}, "ab"},
        {true, "Right", {"2"}, "de"},
        {true, "Mid", {"2", "3"}, "bcd"},
        {true, "Txt = Txt + Int", {}, "abcdef5"},
        {true, "Txt = Int + Txt", {}, "5abcdef"},
        {true, "Clear", {}, ""},
    };
    std::vector<Case> cases;
    for (const Op& op : ops) {
        std::vector<Act> acts{Buffer(op.text), Pick(1, op.keyword)};
        std::vector<std::string> row{"changebuf", op.text ? "Txt" : "Int", op.keyword, "", ""};
        for (std::size_t i = 0; i < op.values.size(); ++i) {
            acts.push_back(Type(static_cast<int>(i) + 2, op.values[i]));
            // Typed values go to grid columns 4 and 5, indices 3 and 4 of the five-column row.
            row[3 + i] = op.values[i];
        }
        // The text operations that join the number buffer need a known number, hence 5 there.
        const int start = op.text ? 5 : 4;
        const std::string textStart =
            std::string(op.keyword) == "iBuf = iBuf + txtBuf" ? "3" : "abcdef";
        const std::string shown = op.shown;
        const bool text = op.text;
        cases.push_back(Case{
            std::string(op.text ? "Txt " : "Int ") + op.keyword,
            {NumberBecomes(start), Step("changebuf", acts), Step("show_txt", {Buffer(op.text)})},
            {NumberRow(start), row, {"show_txt", text ? "Txt" : "Int", "", "", ""}},
            [textStart] { SetTextBuffer(textStart); },
            [shown] { EXPECT_EQ(InfoText(), shown); }});
    }
    RunCases(cases);
}

TEST_F(CmdWizardTest, EveryConditionOnBothBuffersFromTheWizardToTheEngine) {
    // The number buffer 3 against X 3; the text "abc" against "abd".
    struct Cond {
        const char* keyword;
        bool number;
        bool text;
    };
    // With 3 against 3, only <=, >= and = hold; with abc against abd, <, <= and <> hold.
    const Cond conds[] = {{"Buf < X", false, true}, {"Buf > X", false, false},
                          {"Buf <= X", true, true}, {"Buf >= X", true, false},
                          {"Buf = X", true, false}, {"Buf <> X", false, true}};
    std::vector<Case> cases;
    for (const Cond& c : conds) {
        for (const bool text : {false, true}) {
            const std::string label = std::string(text ? "Txt " : "Int ") + c.keyword;
            const bool holds = text ? c.text : c.number;
            std::vector<WizardStep> steps;
            Rows rows;
            // Only the number cases set the buffer with a step; the text buffer is set in before.
            if (!text) {
                steps.push_back(NumberBecomes(3));
                rows.push_back(NumberRow(3));
            }
            const std::string x = text ? "abd" : "3";
            steps.push_back(
                Step("continue_if_condition", {Buffer(text), Pick(1, c.keyword), Type(2, x)}));
            rows.push_back({"continue_if_condition", text ? "Txt" : "Int", c.keyword, x, ""});
            steps.push_back(Step("show_bar"));
            rows.push_back(Plain("show_bar"));
            cases.push_back(Case{label, steps, rows,
                                 [text] {
                                     // The number cases give the text buffer any value; the bar is
                                     // hidden so that Shown reports this press alone.
                                     SetTextBuffer(text ? "abc" : "shown");
                                     if (FBar)
                                         FBar->Visible = false;
                                 },
                                 [holds] { EXPECT_EQ(Shown(FBar), holds); }});
        }
    }
    // next_if_condition skips only the next step.
    for (const bool holds : {true, false}) {
        // When the condition fails, the show_txt after it is skipped and the info stays hidden. In
        // both cases the show_bar after that step runs.
        cases.push_back(Case{std::string("next_if_condition ") + (holds ? "holds" : "fails"),
                             {NumberBecomes(3),
                              Step("next_if_condition",
                                   {Buffer(false), Pick(1, "Buf = X"), Type(2, holds ? "3" : "4")}),
                              Step("show_txt", {Buffer(true)}), Step("show_bar")},
                             {NumberRow(3),
                              {"next_if_condition", "Int", "Buf = X", holds ? "3" : "4", ""},
                              {"show_txt", "Txt", "", "", ""},
                              Plain("show_bar")},
                             [] {
                                 SetTextBuffer("next");
                                 if (FBar)
                                     FBar->Visible = false;
                             },
                             [holds] {
                                 EXPECT_EQ(InfoText(), holds ? "next" : "<hidden>");
                                 EXPECT_TRUE(Shown(FBar)) << "the step after the skipped one runs";
                             }});
    }
    RunCases(cases);
}

TEST_F(CmdWizardTest, ProgramsListsTimerModeVolumeAndShutdownFromTheWizardToTheEngine) {
    // The favourite and playlist files the list steps read, each line one entry.
    PutFile(Prog("Bin\\favoritVideo.bin"), "Player\r\nViewer\r\n");
    PutFile(Prog("Bin\\favoritAudio.bin"), "Player\r\n");
    PutFile(Prog("PL\\playlists.aud"), "Rock\r\nJazz\r\n");
    PutFile(Prog("PL\\playlists.vid"), "Films\r\n");
    PutFile(Prog("PL\\Jazz.aud"), "C:\\Music\\a.mp3\r\n");
    const auto inFront = [this] { EXPECT_EQ(GetForegroundWindow(), player_); };
    const auto listShows = [](std::vector<std::string> items) {
        return [items] {
            ASSERT_TRUE(Shown(FList));
            EXPECT_EQ(engine_test::Lines(FList->lBox->Items), items);
            EXPECT_EQ(Runtime.PendingList, 1);
        };
    };
    const auto volume = [](DWORD expected) {
        return [expected] { EXPECT_EQ(win32sim::WaveOutVolume(0), expected); };
    };
    // The device volume 0x80008000 puts 0x8000 in both the left and right halves.
    const auto halfVolume = [] {
        Runtime.VolumeKind = 3;
        Runtime.VolumeMuted = 0;
        win32sim::WaveOutDevice device;
        device.volume = 0x80008000;
        win32sim::SetWaveOutDevices({device});
    };
    std::vector<Case> cases = {
        {"runappl Video",
         {Step("runappl", {Pick(1, "Video")})},
         {{"runappl", "1", "", "", ""}},
         nullptr,
         [&] {
             inFront();
             // runappl 1 brings the player forward and shows its name in the info form.
             EXPECT_EQ(InfoText(), "Player");
         }},
        {"time", {Step("time")}, {Plain("time")}, nullptr, [] { EXPECT_TRUE(Shown(FTime)); }},
        {"systemshutdown with an empty number buffer asks",
         {Step("systemshutdown")},
         {Plain("systemshutdown")},
         nullptr,
         [&] {
             // An empty number buffer makes systemshutdown ask with a yes/no list, which is then
             // escaped.
             listShows(
                 {std::string(engine_test::kYes.view()), std::string(engine_test::kNo.view())})();
             EscapeList();
         }},
        {"systemshutdown with 0 shuts down",
         {Step("changebuf", {Buffer(false), Pick(1, "Clear")}), Step("systemshutdown")},
         {{"changebuf", "Int", "Clear", "", ""}, Plain("systemshutdown")},
         nullptr,
         [] {
             // After Clear has set the buffer to 0, exactly one shutdown call is made.
             ASSERT_EQ(win32sim::ExitWindowsLog().size(), 1u);
             EXPECT_EQ(win32sim::ExitWindowsLog()[0].flags, 5u);
         }},
        {"timer",
         {NumberBecomes(90), Step("timer")},
         {NumberRow(90), Plain("timer")},
         nullptr,
         [] {
             // The timer is read from the number buffer, 90; it and the pending function are reset
             // so later cases are not affected.
             EXPECT_EQ(Runtime.SleepTimer, 90);
             Runtime.SleepTimer = -1;
             Runtime.PendingFunc = -1;
         }},
        {"show_timer",
         {Step("show_timer")},
         {Plain("show_timer")},
         [] { Runtime.TimerDisplay = 0; },
         [] { EXPECT_EQ(Runtime.TimerDisplay, 1); }},
        {"showfavorites Video and the runappl of the choice",
         {Step("showfavorites", {Pick(1, "Video")})},
         {{"showfavorites", "1", "", "", ""}, {"runappl", "1", "", "", ""}},
         nullptr,
         [&] {
             // Choosing the first favourite, Player, runs the runappl row and brings the player
             // forward.
             listShows({"Player", "Viewer"})();
             ChooseLine(0);
             Ticks(1);
             inFront();
         }},
        {"showfunction",
         {Step("showfunction")},
         {Plain("showfunction")},
         nullptr,
         [] {
             ASSERT_TRUE(Shown(FList));
             EXPECT_EQ(Runtime.ReplayRequest, 1);
             EscapeList();
         }},
        {"showruning and the runappl of the choice",
         {Step("showruning")},
         {Plain("showruning"), {"runappl", "-1", "", "", ""}},
         nullptr,
         [&] {
             ASSERT_TRUE(Shown(FList));
             // The running list names the open player window; choosing it activates it.
             const int line = FList->lBox->Items.IndexOf("Player");
             ASSERT_GE(line, 0);
             ChooseLine(line);
             Ticks(1);
             inFront();
         }},
        {"showtimermode",
         {Step("showtimermode")},
         {Plain("showtimermode")},
         nullptr,
         [] {
             ASSERT_TRUE(Shown(FList));
             EXPECT_EQ(FList->lBox->Items.Count(), 6);
             EscapeList();
         }},
        {"showplaylist audio and the runappl of the choice",
         {Step("showplaylist", {Pick(1, "audio")})},
         {{"showplaylist", "0", "", "", ""}, {"runappl", "-1", "", "", ""}},
         nullptr,
         [&] {
             // The second audio playlist, Jazz, holds one file, which is dropped on the player
             // window.
             listShows({"Rock", "Jazz"})();
             EXPECT_EQ(Runtime.ListKind, 0);
             ChooseLine(1);
             Ticks(1);
             ASSERT_EQ(win32sim::Drops().size(), 1u);
             EXPECT_EQ(win32sim::Drops()[0].window, player_);
             EXPECT_EQ(win32sim::Drops()[0].files, std::vector<std::string>{"C:\\Music\\a.mp3"});
         }},
        {"showplaylist video",
         {Step("showplaylist", {Pick(1, "video")})},
         {{"showplaylist", "1", "", "", ""}, {"runappl", "-1", "", "", ""}},
         nullptr,
         [&] {
             listShows({"Films"})();
             EXPECT_EQ(Runtime.ListKind, 1);
             EscapeList();
         }},
        {"set_volume Volume +",
         {Step("set_volume", {Pick(1, "Volume +"), Type(2, "10")})},
         {{"set_volume", "Volume +", "10", "", ""}},
         halfVolume,
         volume((0x8000 + 6550) * 0x10001u)},
        {"set_volume Volume -",
         {Step("set_volume", {Pick(1, "Volume -"), Type(2, "10")})},
         {{"set_volume", "Volume -", "10", "", ""}},
         halfVolume,
         volume((0x8000 - 6550) * 0x10001u)},
        {"set_volume Mute",
         {Step("set_volume", {Pick(1, "Mute")})},
         {{"set_volume", "Mute", "", "", ""}},
         halfVolume,
         volume(0)},
    };
    // Format 0 is shown as time and 1 as number; the chosen index goes into column 2.
    for (int format = 0; format < 2; ++format)
        cases.push_back(Case{std::string("intbuf=number ") + (format ? "number" : "time"),
                             {Step("intbuf=number", {Pick(1, format ? "number" : "time")})},
                             {{"intbuf=number", std::to_string(format), "", "", ""}},
                             nullptr,
                             [] {
                                 EXPECT_TRUE(Shown(FInput));
                                 EXPECT_EQ(Runtime.PendingInput, 1);
                                 EscapeList();
                             }});
    // Each of the four RC modes is encoded by its index and set by the engine; mode 0 also shows
    // its message.
    for (int mode = 0; mode < 4; ++mode)
        cases.push_back(Case{"mode " + FieldText(Runtime.RCMODE[mode].Keyword),
                             {Step("mode", {PickRow(1, Runtime.RCMODE, RcModeCount, mode)})},
                             {{"mode", std::to_string(mode), "", "", ""}},
                             nullptr,
                             [mode] {
                                 EXPECT_EQ(Runtime.RcMode, mode);
                                 if (mode == 0) {
                                     EXPECT_EQ(InfoText(), GetLangText("Msg", "msg_remotehold"));
                                 }
                             }});
    RunCases(cases);
}

// ---- the wizard's own rules ----

class CmdWizardRulesTest : public WizardTest {
protected:
    static std::string Lang(const char* key) { return GetLangText("Msg", key); }
    static std::string LabelTextOf(const char* key) { return GetLangText("Labels", key); }
    static std::vector<std::string> Texts(const TStringList& items) {
        return std::vector<std::string>(items.begin(), items.end());
    }
};

TEST_F(CmdWizardRulesTest, OpensEmptyAndTheNameOpensTheGroups) {
    RunWizard(KindCmdwizard, [] {
        TFCmdwizard& w = *FCmdwizard;
        EXPECT_EQ(w.Caption, std::string(cp1251::Literal("Мастер команд").view()));
        EXPECT_FALSE(w.grbType->Enabled);
        EXPECT_EQ(w.grbType->Font.Color, clInactiveCaption);
        EXPECT_FALSE(w.grbParam->Enabled);
        for (int n = 1; n <= 4; ++n)
            EXPECT_FALSE(w.Param(n)->Visible);
        EXPECT_FALSE(w.panBuffertype->Visible);
        for (TButton* b : {w.btnAdd, w.btnDel, w.btnOk, w.btnApply})
            EXPECT_FALSE(b->Enabled) << b->Name;
        EXPECT_TRUE(w.btnCancel->Enabled);
        // The type box lists every CMDTYPE keyword in order, matching the type numbers EncodeStep
        // switches on: 0 runappl, 23 showplaylist.
        EXPECT_EQ(w.cmbType->Items.Count(), CmdTypeCount);
        EXPECT_EQ(w.cmbType->Items[0], "runappl");
        EXPECT_EQ(w.cmbType->Items[23], "showplaylist");

        toolkitsim::TypeText(*w.eCmdName, "Play");
        EXPECT_TRUE(w.grbType->Enabled);
        EXPECT_EQ(w.grbType->Font.Color, clWindowText);
        EXPECT_TRUE(w.grbParam->Enabled);
        toolkitsim::ChooseItem(*w.cmbType, "time");
        EXPECT_TRUE(w.btnAdd->Enabled);
        EXPECT_EQ(w.lblType->Caption, KeywordToText(Runtime.CMDTYPE, CmdTypeCount, "time"));
        // Typing into the name after a complete step disables Add until the step changes.
        toolkitsim::TypeText(*w.eCmdName, "s");
        EXPECT_FALSE(w.btnAdd->Enabled);
        toolkitsim::ChooseItem(*w.cmbType, "show_bar");
        EXPECT_TRUE(w.btnAdd->Enabled);
        // Five backspaces erase all of "Plays", and an empty name closes both groups again.
        toolkitsim::TypeText(*w.eCmdName, std::string(5, '\b'));
        EXPECT_EQ(w.eCmdName->Text(), "");
        EXPECT_FALSE(w.grbType->Enabled);
        EXPECT_EQ(w.grbParam->Font.Color, clInactiveCaption);
        toolkitsim::Click(*w.btnCancel);
    });
}

TEST_F(CmdWizardRulesTest, TheNumericKeyFilter) {
    struct Case {
        const char* type;
        std::vector<Act> before;
        int field;
        std::string typed;
        std::string shown;
    };
    // Number fields turn a comma into a point, keep one point, allow a minus only first, and take
    // at most four characters. set_volume takes no minus. sendmsg field 2 and the text buffer's
    // value take any text.
    const Case cases[] = {
        {"setcurpos", {}, 1, "1,5", "1.5"},
        {"setcurpos", {}, 1, "1..2", "1.2"},
        {"setcurpos", {}, 1, "1.2,3", "1.23"},
        {"setcurpos", {}, 1, "-5", "-5"},
        {"setcurpos", {}, 1, "5-", "5"},
        {"setcurpos", {}, 1, "--5", "-5"},
        {"setcurpos", {}, 1, "a1b+", "1"},
        {"setcurpos", {}, 2, "12\b3", "13"},
        {"setcurpos", {}, 2, "12345", "1234"},
        {"set_volume", {Pick(1, "Volume +")}, 2, "-5", "5"},
        {"changebuf", {Buffer(false), Pick(1, "iBuf + X")}, 2, "-1,5", "-1.5"},
        {"sendmsg", {}, 2, "-a.,", "-a.,"},
        {"continue_if_condition", {Buffer(true)}, 2, "-a.,", "-a.,"},
        {"continue_if_condition", {Buffer(false)}, 2, "-a.,", "-."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.typed);
        RunWizard(KindCmdwizard, [&] {
            TFCmdwizard& w = *FCmdwizard;
            toolkitsim::TypeText(*w.eCmdName, "Cmd");
            toolkitsim::ChooseItem(*w.cmbType, c.type);
            for (const Act& a : c.before)
                a(w);
            toolkitsim::TypeText(*w.Param(c.field), c.typed);
            EXPECT_EQ(w.Param(c.field)->Text(), c.shown);
            toolkitsim::Click(*w.btnCancel);
        });
    }
}

// Each bad value is refused with a message naming the field's label, and the step stays described
// so it can be corrected.
TEST_F(CmdWizardRulesTest, AValueThatIsNoNumberOfItsKindAddsNoStepAndNoRow) {
    struct Case {
        const char* label;
        WizardStep step;
        int field;
        const char* key;
    };
    // MOUSEVENT value 0 is a move and so wants a whole number.
    const auto mouse = PickRow(1, Runtime.MOUSEVENT, MousEventCount, 0);
    const Case cases[] = {
        {"a lone minus", Step("setcurpos", {Type(1, "-"), Type(2, "2")}), 1, "err_notinteger"},
        {"a lone point", Step("setcurpos", {Type(1, "1"), Type(2, ".")}), 2, "err_notinteger"},
        {"a decimal", Step("setcurpos", {Type(1, "1.5"), Type(2, "2")}), 1, "err_notinteger"},
        {"a decimal move", Step("mousevent", {mouse, Type(2, "1.5")}), 2, "err_notinteger"},
        {"a minus move", Step("mousevent", {mouse, Type(2, "-")}), 2, "err_notinteger"},
        {"a decimal volume", Step("set_volume", {Pick(1, "Volume -"), Type(2, "2.")}), 2,
         "err_notinteger"},
        {"a message number", Step("sendmsg", {Type(1, "."), Type(2, "1"), Type(3, "2")}), 1,
         "err_notinteger"},
        {"a decimal Mid start",
         Step("changebuf", {Buffer(true), Pick(1, "Mid"), Type(2, "1.5"), Type(3, "2")}), 2,
         "err_notinteger"},
        {"a decimal Right count",
         Step("changebuf", {Buffer(true), Pick(1, "Right"), Type(2, "0.5")}), 2, "err_notinteger"},
        {"a lone minus for the number buffer",
         Step("changebuf", {Buffer(false), Pick(1, "iBuf * X"), Type(2, "-")}), 2, "err_notnumber"},
        {"a decimal to compare the number buffer with",
         Step("continue_if_condition", {Buffer(false), Pick(1, "Buf = X"), Type(2, "2.5")}), 2,
         "err_notinteger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        toolkitsim::ClearBoxes();
        RunWizard(KindCmdwizard, [&] {
            TFCmdwizard& w = *FCmdwizard;
            // A valid first step is added so the refused step would have been its second row.
            AddSteps(w, "Cmd", {Step("time")});
            toolkitsim::ChooseItem(*w.cmbType, c.step.type);
            c.step.fill(w);
            ASSERT_TRUE(w.btnAdd->Enabled);
            toolkitsim::Click(*w.btnAdd);
            // Only the first step's row is there; the refused one added nothing.
            EXPECT_EQ(GridRows(*w.stgCommand), (Rows{{"Cmd", "time", "", "", "", ""}}));
            const auto boxes = toolkitsim::Boxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, SpliceString(Lang(c.key), w.ParamLabel(c.field)->Caption));
            EXPECT_NE(boxes[0].text.find(w.ParamLabel(c.field)->Caption), std::string::npos);
            // The step is still described, for a correction.
            EXPECT_EQ(w.cmbType->Text(), c.step.type);
            EXPECT_TRUE(w.Param(c.field)->Visible);
            toolkitsim::Click(*w.btnCancel);
        });
    }
    // Corrected, the step goes in.
    toolkitsim::ClearBoxes();
    // A decimal with a minus is accepted for the number buffer, and a whole negative number for
    // setcurpos.
    EXPECT_EQ(BuildRows({Step("changebuf", {Buffer(false), Pick(1, "iBuf * X"), Type(2, "-1.5")}),
                         Step("setcurpos", {Type(1, "-3"), Type(2, "0")})}),
              (Rows{{"Cmd", "changebuf", "Int", "iBuf * X", "-1.5", ""},
                    {"", "setcurpos", "-3", "0", "", ""}}));
    EXPECT_TRUE(toolkitsim::Boxes().empty());
}

// The text to add may be typed up to 76 characters, but a step's parameter holds 24: a longer
// one is refused instead of being cut by the saver.
TEST_F(CmdWizardRulesTest, AParameterLongerThanTheStepRecordsFieldIsRefused) {
    // 24 characters exactly fill the parameter and are accepted.
    const std::string fits(24, 'a');
    Rows rows;
    RunWizard(KindCmdwizard, [&] {
        TFCmdwizard& w = *FCmdwizard;
        AddSteps(w, "Cmd", {Step("changebuf", {Buffer(true), Pick(1, "Add"), Type(2, fits)})});
        toolkitsim::ChooseItem(*w.cmbType, "changebuf");
        toolkitsim::Click(*w.rbtnText);
        toolkitsim::ChooseItem(*w.cmbParam1, "Add");
        toolkitsim::TypeText(*w.cmbParam2, std::string(80, 'b'));
        // Typing 80 characters keeps only the first 76.
        EXPECT_EQ(w.cmbParam2->Text().size(), 76u);
        toolkitsim::Click(*w.btnAdd);
        rows = GridRows(*w.stgCommand);
        toolkitsim::Click(*w.btnCancel);
    });
    EXPECT_EQ(rows, (Rows{{"Cmd", "changebuf", "Txt", "Add", fits, ""}}));
    const auto boxes = toolkitsim::Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, SpliceString(Lang("err_longparam"), LabelTextOf("lbl_addparam")));
}

// The title bar's close only marks the wizard done; the window manager's next tick closes it
// and the second close frees it, storing nothing.
TEST_F(CmdWizardRulesTest, TheTitleBarCloseClosesInTwoStagesAndStoresNothing) {
    EmptyConfigCommands();
    for (const std::int16_t kind : {KindCmdwizard, KindFuncwizard}) {
        SCOPED_TRACE(kind);
        bool checked = false;
        toolkitsim::OnModal([&](TCustomForm& form) {
            TDialogForm* wizard = DialogOfKind(kind);
            if (&form != wizard)
                return;
            // The command wizard gets a step, so there is something a close could have stored.
            if (kind == KindCmdwizard)
                AddSteps(*FCmdwizard, "Cmd", {Step("time")});
            form.Close();
            // At 50 the close has only been marked: the form is still the dialog of its kind,
            // still visible, and holds nothing.
            toolkitsim::At(50, [&, wizard] {
                EXPECT_TRUE(wizard->CloseDone);
                EXPECT_EQ(Runtime.FormSlots[kind].Hold, 0);
                EXPECT_EQ(DialogOfKind(kind), wizard) << "refused: still there until the tick";
                EXPECT_TRUE(wizard->Visible);
                checked = true;
            });
            // At 150 the window manager's tick performs the close that frees the form.
            toolkitsim::At(150, [] { OsdTick(nullptr); });
        });
        ShowForm(kind);
        toolkitsim::RunFor(10);
        toolkitsim::OnModal(nullptr);
        EXPECT_TRUE(checked);
        EXPECT_EQ(DialogOfKind(kind), nullptr) << "the tick's close frees it";
    }
    // Both settings grids keep their single empty row, so neither wizard stored anything.
    EXPECT_EQ(GridRows(*FConfig->stgCommand), (Rows{{"", "", "", "", "", ""}}));
    EXPECT_EQ(GridRows(*FConfig->stgFunc), (Rows{{"", "", ""}}));
}

// Both wizards keep their designed pixel sizes on a denser screen; a screen without a density
// leaves them as designed.
TEST_F(CmdWizardRulesTest, TheWizardsScaleBy96OverTheScreensDensity) {
    struct Case {
        int ppi;
        int editWidth;
        int boxWidth;
    };
    // 144 dpi scales by 96/144: 339 becomes 226 and 236 becomes 157 after truncation. 96 and 0
    // keep the designed widths.
    for (const Case c : {Case{144, 157, 226}, Case{96, 236, 339}, Case{0, 236, 339}}) {
        SCOPED_TRACE(c.ppi);
        toolkitsim::SetScreen(1024, 768, c.ppi);
        RunWizard(KindCmdwizard, [&] {
            EXPECT_EQ(FCmdwizard->eCmdName->Width, c.editWidth);
            toolkitsim::Click(*FCmdwizard->btnCancel);
        });
        RunWizard(KindFuncwizard, [&] {
            EXPECT_EQ(FFuncwizard->cmbCmdname->Width, c.boxWidth);
            toolkitsim::Click(*FFuncwizard->btnCancel);
        });
    }
}

TEST_F(CmdWizardRulesTest, TheStatusBarShowsTheApplicationsHint) {
    RunWizard(KindCmdwizard, [] {
        Application->Hint = "a hint";
        EXPECT_EQ(FCmdwizard->StatusBar->SimpleText(), "a hint");
        toolkitsim::Click(*FCmdwizard->btnCancel);
    });
    RunWizard(KindFuncwizard, [] {
        Application->Hint = "another hint";
        EXPECT_EQ(FFuncwizard->StatusBar->SimpleText(), "another hint");
        toolkitsim::Click(*FFuncwizard->btnCancel);
    });
}

// The wizard's fields as the user left them, hidden ones included, become its grid's rows: the
// command's name on the first row only, a step of several rows in order.
TEST_F(CmdWizardRulesTest, TheFieldsAsTheUserLeftThemBecomeTheGridsRows) {
    const auto key = [](int n, int vk) { return PickRow(n, Runtime.VKEY, VKeyCount, vk); };
    const auto mouse = [](int value) {
        return PickRow(1, Runtime.MOUSEVENT, MousEventCount, value);
    };
    struct Case {
        const char* label;
        std::vector<WizardStep> steps;
        Rows rows;
    };
    // Emptying field 2 stops encoding there, so field 3's Del is ignored. A button event drops the
    // move value typed before it. Mute drops the volume value typed for Volume +.
    const Case cases[] = {
        {"the first step lands in row 1 with the name, the second in row 2 without",
         {Step("time"), Step("show_bar")},
         {{"Cmd", "time", "", "", "", ""}, {"", "show_bar", "", "", "", ""}}},
        {"a step of two rows after a step",
         {Step("time"), Step("showfavorites", {Pick(1, "Video")})},
         {{"Cmd", "time", "", "", "", ""},
          {"", "showfavorites", "1", "", "", ""},
          {"", "runappl", "1", "", "", ""}}},
        {"keybevent with F2 emptied but F3 still showing a key",
         {Step("keybevent", {key(1, VK_CONTROL), key(2, VK_MENU), key(3, VK_DELETE), Pick(2, "")})},
         {{"Cmd", "keybevent", "17", "0", "", ""}, {"", "keybevent", "17", "2", "", ""}}},
        {"mousevent button_right_press after a value was typed for a move",
         {Step("mousevent", {mouse(0), Type(2, "7"), mouse(10)})},
         {{"Cmd", "mousevent", "8", "0", "0", "0"}}},
        {"changebuf Txt Add takes a text longer than a number field",
         {Step("changebuf", {Buffer(true), Pick(1, "Add"), Type(2, "-a.b,c")})},
         {{"Cmd", "changebuf", "Txt", "Add", "-a.b,c", ""}}},
        {"set_volume Mute after a value was typed for Volume +",
         {Step("set_volume", {Pick(1, "Volume +"), Type(2, "10"), Pick(1, "Mute")})},
         {{"Cmd", "set_volume", "Mute", "", "", ""}}},
        {"sendmsg=buf with the message number it offers",
         {Step("sendmsg=buf", {Buffer(false), Pick(1, "4"), Type(3, "7")})},
         {{"Cmd", "sendmsg=buf", "Int", "4", "1024", "7"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(BuildRows(c.steps), c.rows);
    }
}

// With no language file every display text is empty: the lists show the keywords, and each
// choice is encoded as the row it names, never as the first row of the list.
TEST_F(CmdWizardRulesTest, WithoutALanguageFileTheListsShowKeywordsAndEncodeTheRowChosen) {
    // A language name with no file leaves every display text empty.
    Runtime.language = "Nosuch";
    Rows rows;
    std::vector<std::string> keys;
    RunWizard(KindCmdwizard, [&] {
        TFCmdwizard& w = *FCmdwizard;
        AddSteps(w, "Cmd",
                 {Step("keybevent", {Pick(1, "VK_CONTROL")}),
                  Step("mousevent", {Pick(1, "whell_down"), Type(2, "1")}),
                  Step("mousevent", {Pick(1, "button_middle_unpress")}),
                  Step("mode", {Pick(1, "digit")})});
        rows = GridRows(*w.stgCommand);
        toolkitsim::ChooseItem(*w.cmbType, "keybevent");
        keys.assign(w.cmbParam1->Items.begin(), w.cmbParam1->Items.end());
        toolkitsim::Click(*w.btnCancel);
    });
    ASSERT_EQ(keys.size(), static_cast<std::size_t>(VKeyCount));
    EXPECT_EQ(keys[0], "VK_LBUTTON");
    EXPECT_EQ(keys[VKeyCount - 1], "VK_OEM_CLEAR");
    // whell_down with 1 is flags 2048 and wheel -120; button_middle_unpress is flags 64; digit is
    // mode 3.
    EXPECT_EQ(rows, (Rows{{"Cmd", "keybevent", "17", "0", "", ""},
                          {"", "keybevent", "17", "2", "", ""},
                          {"", "mousevent", "2048", "0", "0", "-120"},
                          {"", "mousevent", "64", "0", "0", "0"},
                          {"", "mode", "3", "", "", ""}}));
}

TEST_F(CmdWizardRulesTest, AChangebufStepNeedsItsOperationNotAStaleValue) {
    RunWizard(KindCmdwizard, [] {
        TFCmdwizard& w = *FCmdwizard;
        toolkitsim::TypeText(*w.eCmdName, "Cmd");
        toolkitsim::ChooseItem(*w.cmbType, "changebuf");
        EXPECT_FALSE(w.cmbParam1->Visible) << "the operation waits for the buffer";
        toolkitsim::Click(*w.rbtnInteger);
        EXPECT_TRUE(w.cmbParam1->Visible);
        // The number buffer offers exactly IntOperationCount operations.
        EXPECT_EQ(Texts(w.cmbParam1->Items).size(), static_cast<std::size_t>(IntOperationCount));
        toolkitsim::ChooseItem(*w.cmbParam1, "iBuf + X");
        toolkitsim::TypeText(*w.cmbParam2, "5");
        EXPECT_TRUE(w.btnAdd->Enabled);
        // Another buffer: the operations are offered anew, the value is hidden but kept.
        toolkitsim::Click(*w.rbtnText);
        EXPECT_EQ(w.cmbParam1->Items[0], "Add");
        EXPECT_EQ(w.cmbParam1->Text(), "");
        EXPECT_FALSE(w.cmbParam2->Visible);
        EXPECT_EQ(w.cmbParam2->Text(), "5");
        EXPECT_FALSE(w.IsStepComplete());
        EXPECT_FALSE(w.btnAdd->Enabled);
        // The click handler is called directly, past the disabled button, to show it adds nothing
        // without an operation.
        w.btnAddClick(w.btnAdd);
        EXPECT_EQ(w.stgCommand->Cells(1, 1), "") << "no step without an operation";
        // Operations without a value complete the step at once, the others want one.
        toolkitsim::ChooseItem(*w.cmbParam1, "Txt = Int + Txt");
        EXPECT_TRUE(w.btnAdd->Enabled);
        toolkitsim::ChooseItem(*w.cmbParam1, "Left");
        EXPECT_TRUE(w.cmbParam2->Visible);
        EXPECT_EQ(w.cmbParam2->Text(), "") << "the value field comes back emptied";
        EXPECT_FALSE(w.btnAdd->Enabled);
        toolkitsim::Click(*w.btnCancel);
    });
}

TEST_F(CmdWizardRulesTest, KeyFieldsOfferTheRemainingKeysAndANewFirstKeyResetsTheSecond) {
    const auto key = [](int vk) { return ShownAs(Runtime.VKEY, VKeyCount, vk); };
    Rows rows;
    RunWizard(KindCmdwizard, [&] {
        TFCmdwizard& w = *FCmdwizard;
        toolkitsim::TypeText(*w.eCmdName, "Cmd");
        toolkitsim::ChooseItem(*w.cmbType, "keybevent");
        EXPECT_FALSE(w.cmbParam2->Visible);
        toolkitsim::ChooseItem(*w.cmbParam1, key(VK_CONTROL));
        ASSERT_TRUE(w.cmbParam2->Visible);
        // Box 2 holds an empty entry plus every key but Ctrl, VKeyCount items in all. Box 4 lacks
        // Alt and Del as well but has the same empty entry, leaving VKeyCount - 2.
        EXPECT_EQ(w.cmbParam2->Items.Count(), VKeyCount) << "an empty entry, less the first key";
        EXPECT_EQ(w.cmbParam2->Items[0], "");
        EXPECT_EQ(w.cmbParam2->ItemIndex, 0);
        EXPECT_EQ(w.cmbParam2->Items.IndexOf(key(VK_CONTROL)), -1);
        toolkitsim::ChooseItem(*w.cmbParam2, key(VK_MENU));
        toolkitsim::ChooseItem(*w.cmbParam3, key(VK_DELETE));
        toolkitsim::ChooseItem(*w.cmbParam4, key(VK_SPACE));
        EXPECT_EQ(w.cmbParam4->Items.Count(), VKeyCount - 2);
        // A new first key empties box 2 but keeps boxes 3 and 4 and their keys.
        toolkitsim::ChooseItem(*w.cmbParam1, key(VK_SHIFT));
        EXPECT_EQ(w.cmbParam2->Text(), "");
        EXPECT_TRUE(w.cmbParam3->Visible);
        EXPECT_EQ(w.cmbParam3->Text(), key(VK_DELETE));
        EXPECT_TRUE(w.cmbParam4->Visible);
        EXPECT_EQ(w.lblType->Caption, KeywordToText(Runtime.CMDTYPE, CmdTypeCount, "keybevent") +
                                          "\n\n" + key(VK_SHIFT) + " + " + key(VK_DELETE) + " + " +
                                          key(VK_SPACE));
        toolkitsim::Click(*w.btnAdd);
        rows = GridRows(*w.stgCommand);
        // Emptying a field hides every later one.
        toolkitsim::ChooseItem(*w.cmbType, "keybevent");
        toolkitsim::ChooseItem(*w.cmbParam1, key(VK_SHIFT));
        toolkitsim::ChooseItem(*w.cmbParam2, key(VK_MENU));
        toolkitsim::ChooseItem(*w.cmbParam3, key(VK_DELETE));
        toolkitsim::ChooseItem(*w.cmbParam2, "");
        EXPECT_FALSE(w.cmbParam3->Visible);
        EXPECT_FALSE(w.cmbParam4->Visible);
        EXPECT_EQ(w.cmbParam3->Items.Count(), 0);
        toolkitsim::Click(*w.btnCancel);
    });
    // Only Shift, 16, is encoded, because field 2 is empty and encoding stops there.
    EXPECT_EQ(rows, (Rows{{"Cmd", "keybevent", "16", "0", "", ""},
                          {"", "keybevent", "16", "2", "", ""}}));
}

TEST_F(CmdWizardRulesTest, DelRemovesTheCurrentRowAndTheNameMovesOntoTheNewFirstRow) {
    RunWizard(KindCmdwizard, [] {
        TFCmdwizard& w = *FCmdwizard;
        AddSteps(
            w, "Cmd",
            {Step("keybevent", {PickRow(1, Runtime.VKEY, VKeyCount, VK_SPACE)}), Step("show_bar")});
        EXPECT_FALSE(w.eCmdName->Enabled) << "the name is fixed while the grid holds steps";
        // A one-key keybevent takes two rows and show_bar a third, so row 3 is current.
        EXPECT_EQ(w.stgCommand->Row, 3) << "the last row is current after Add";
        // Deleting the press row leaves the release row first, and it takes the name Cmd.
        toolkitsim::ClickCell(*w.stgCommand, 2, 1);
        toolkitsim::Click(*w.btnDel);
        EXPECT_EQ(GridRows(*w.stgCommand), (Rows{{"Cmd", "keybevent", "32", "2", "", ""},
                                                 {"", "show_bar", "", "", "", ""}}));
        toolkitsim::ClickCell(*w.stgCommand, 1, 2);
        toolkitsim::Click(*w.btnDel);
        EXPECT_EQ(GridRows(*w.stgCommand), (Rows{{"Cmd", "keybevent", "32", "2", "", ""}}));
        EXPECT_TRUE(w.btnOk->Enabled);
        toolkitsim::Click(*w.btnDel);
        EXPECT_EQ(GridRows(*w.stgCommand), (Rows{{"", "", "", "", "", ""}}));
        EXPECT_TRUE(w.eCmdName->Enabled);
        for (TButton* b : {w.btnDel, w.btnOk, w.btnApply})
            EXPECT_FALSE(b->Enabled) << b->Name;
        toolkitsim::Click(*w.btnCancel);
    });
}

TEST_F(CmdWizardRulesTest, DraggedRowsKeepExactlyOneNamedFirstRowAndAreStoredInTheirNewOrder) {
    EmptyConfigCommands();
    RunWizard(KindCmdwizard, [] {
        TFCmdwizard& w = *FCmdwizard;
        AddSteps(w, "Cmd", {Step("time"), Step("show_bar"), Step("show_timer")});
        // Dragging row 1 to row 3 moves time last; the name stays on whichever step is now first.
        toolkitsim::DragRow(*w.stgCommand, 1, 3);
        EXPECT_EQ(GridRows(*w.stgCommand), (Rows{{"Cmd", "show_bar", "", "", "", ""},
                                                 {"", "show_timer", "", "", "", ""},
                                                 {"", "time", "", "", "", ""}}));
        toolkitsim::DragRow(*w.stgCommand, 3, 2);
        toolkitsim::DragRow(*w.stgCommand, 2, 1);
        EXPECT_EQ(GridRows(*w.stgCommand), (Rows{{"Cmd", "time", "", "", "", ""},
                                                 {"", "show_bar", "", "", "", ""},
                                                 {"", "show_timer", "", "", "", ""}}));
        toolkitsim::DragRow(*w.stgCommand, 2, 3);
        toolkitsim::Click(*w.btnOk);
    });
    EXPECT_EQ(GridRows(*FConfig->stgCommand), (Rows{{"Cmd", "time", "", "", "", ""},
                                                    {"", "show_timer", "", "", "", ""},
                                                    {"", "show_bar", "", "", "", ""}}));
}

TEST_F(CmdWizardRulesTest, StoringAppendsAfterTheOtherCommandsAndADuplicateNameIsAsked) {
    TStringGrid& config = *FConfig->stgCommand;
    // The settings grid already holds the command CMD in rows 1 and 2; the wizard's cmd matches it
    // without regard to case.
    config.RowCount = 3;
    config.Cells(0, 1) = "CMD";
    config.Cells(1, 1) = "time";
    config.Cells(1, 2) = "show_bar";
    config.Tag = 0;
    FConfig->btnDel->Enabled = false;
    const Rows before = GridRows(config);
    // No to the question: nothing is stored and the wizard stays open.
    toolkitsim::QueueAnswer(mrNo);
    const bool stayed = RunWizard(KindCmdwizard, [] {
        AddSteps(*FCmdwizard, "cmd", {Step("show_timer")});
        toolkitsim::Click(*FCmdwizard->btnOk);
        EXPECT_FALSE(FCmdwizard->CloseDone);
    });
    EXPECT_TRUE(stayed);
    const auto boxes = toolkitsim::Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, toolkitsim::BoxKind::Dialog);
    // The question names the stored command as it is spelled in the grid, CMD.
    EXPECT_EQ(boxes[0].text, SpliceString(Lang("msg_duplcmd"), "CMD"));
    EXPECT_EQ(GridRows(config), before);
    EXPECT_EQ(config.Tag, 0);

    // Another name goes after the commands there; Apply starts over for the next one.
    RunWizard(KindCmdwizard, [] {
        TFCmdwizard& w = *FCmdwizard;
        AddSteps(w, "Other", {Step("show_timer"), Step("time")});
        toolkitsim::Click(*w.btnApply);
        EXPECT_FALSE(w.CloseDone) << "Apply keeps the wizard open";
        EXPECT_TRUE(w.eCmdName->Enabled);
        EXPECT_EQ(w.eCmdName->Text(), "");
        EXPECT_FALSE(w.grbType->Enabled) << "back to a wizard without a name";
        EXPECT_EQ(w.cmbType->ItemIndex, -1);
        EXPECT_EQ(GridRows(*w.stgCommand), (Rows{{"", "", "", "", "", ""}}));
        for (TButton* b : {w.btnDel, w.btnOk, w.btnApply})
            EXPECT_FALSE(b->Enabled) << b->Name;
        AddSteps(w, "Third", {Step("show_bar")});
        toolkitsim::Click(*w.btnCancel);
    });
    EXPECT_EQ(GridRows(config), (Rows{{"CMD", "time", "", "", "", ""},
                                      {"", "show_bar", "", "", "", ""},
                                      {"Other", "show_timer", "", "", "", ""},
                                      {"", "time", "", "", "", ""}}))
        << "Cancel drops the unstored command, Apply's stays";
    EXPECT_EQ(config.Tag, 1);
    // Apply appended two rows after the existing two, so row 4, the last appended, is current.
    EXPECT_EQ(config.Row, 4);
    EXPECT_TRUE(FConfig->btnDel->Enabled);
}

TEST_F(CmdWizardRulesTest, YesToTheDuplicateReplacesTheCommandWhichMovesToTheEnd) {
    FConfig->btnDel->Enabled = false;
    TStringGrid& config = *FConfig->stgCommand;
    config.RowCount = 4;
    config.Cells(0, 1) = "CMD";
    config.Cells(1, 1) = "time";
    config.Cells(1, 2) = "show_bar";
    config.Cells(0, 3) = "Other";
    config.Cells(1, 3) = "show_timer";
    toolkitsim::QueueAnswer(mrYes);
    EXPECT_FALSE(RunWizard(KindCmdwizard, [] {
        AddSteps(*FCmdwizard, "cmd", {Step("showfunction")});
        toolkitsim::Click(*FCmdwizard->btnOk);
    }));
    // The old command's rows are removed and the new one is appended after Other.
    EXPECT_EQ(GridRows(config), (Rows{{"Other", "show_timer", "", "", "", ""},
                                      {"cmd", "showfunction", "", "", "", ""}}))
        << "the old rows go, the new command stands at the end in the wizard's letter case";
    EXPECT_EQ(config.Tag, 1);
    EXPECT_EQ(config.Row, 2);
    EXPECT_TRUE(FConfig->btnDel->Enabled);
    // The only command replaced: its block goes, and its empty row is reused.
    EmptyConfigCommands();
    config.Cells(0, 1) = "Solo";
    config.Cells(1, 1) = "time";
    toolkitsim::QueueAnswer(mrYes);
    EXPECT_FALSE(RunWizard(KindCmdwizard, [] {
        AddSteps(*FCmdwizard, "SOLO", {Step("show_bar"), Step("show_timer")});
        toolkitsim::Click(*FCmdwizard->btnOk);
    }));
    EXPECT_EQ(GridRows(config),
              (Rows{{"SOLO", "show_bar", "", "", "", ""}, {"", "show_timer", "", "", "", ""}}));
}

TEST_F(CmdWizardRulesTest, TheWizardsGridHasTheCommandGridsTitles) {
    RunWizard(KindCmdwizard, [] {
        const char* keys[] = {"lbl_cmdname", "lbl_cmd",    "lbl_param1",
                              "lbl_param2",  "lbl_param3", "lbl_param4"};
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(FCmdwizard->stgCommand->Cells(c, 0), GetLangText("Labels", keys[c]));
        EXPECT_FALSE(FCmdwizard->stgCommand->Cells(0, 0).empty());
        toolkitsim::Click(*FCmdwizard->btnCancel);
    });
}

TEST_F(CmdWizardRulesTest, AMovedWizardSavesItsLayoutWhenItCloses) {
    RunWizard(KindCmdwizard, [] {
        FCmdwizard->Left = FCmdwizard->Left + 17;
        toolkitsim::Click(*FCmdwizard->btnCancel);
        EXPECT_EQ(FCmdwizard->Tag, 1);
    });
    TIniFile config(Prog("config.ini"));
    // A moved wizard writes its Left to the program's config file when it closes.
    EXPECT_NE(config.ReadInteger("FCmdwizard", "Left", -1), -1);
    RunWizard(KindCmdwizard, [] {
        toolkitsim::Click(*FCmdwizard->btnCancel);
        EXPECT_EQ(FCmdwizard->Tag, 0) << "unmoved";
    });
}

// The keyword lists cannot be read: the message, and the wizard closes at once by itself,
// with nothing stored.
TEST_F(CmdWizardRulesTest, WithoutItsKeywordListsTheWizardClosesAtOnceAndStoresNothing) {
    EmptyConfigCommands();
    ASSERT_EQ(Runtime.KeywordsLoaded, 0);
    auto* wizard = static_cast<TFCmdwizard*>(CreateDialogOfKind(KindCmdwizard, Application));
    ASSERT_EQ(wizard, FCmdwizard);
    bool shown = false;
    toolkitsim::OnModal([&](TCustomForm&) {
        allocation_hooks::FailFrom(0);
        shown = true;
    });
    // Reading the language file fails for want of memory, after the form was made.
    allocation_hooks::FailFrom(4096);
    wizard->ShowModal();
    allocation_hooks::FailFrom(0);
    toolkitsim::RunFor(10);
    toolkitsim::OnModal(nullptr);
    EXPECT_TRUE(shown);
    // The wizard closed and freed itself without OsdTick, unlike the title bar close.
    EXPECT_EQ(FCmdwizard, nullptr) << "closed and freed without a tick of the window manager";
    EXPECT_EQ(DialogOfKind(KindCmdwizard), nullptr);
    const auto boxes = toolkitsim::Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, toolkitsim::BoxKind::Message);
    // The lists remain unloaded, so the next opening tries again and succeeds.
    EXPECT_EQ(Runtime.KeywordsLoaded, 0);
    EXPECT_EQ(Runtime.FormSlots[KindCmdwizard].Hold, 0);
    EXPECT_EQ(GridRows(*FConfig->stgCommand), (Rows{{"", "", "", "", "", ""}}));
    EXPECT_EQ(FConfig->stgCommand->Tag, 0);
    // The next opening loads the lists and works.
    EXPECT_EQ(BuildRows({Step("time")}), (Rows{{"Cmd", "time", "", "", "", ""}}));
}
} // namespace
