// The step encoding: the rows each step type becomes from the wizard's fields, plain decimal
// numbers, and the names of the keyword lists' rows with and without a language file.
#include "step_encoding.h"

#include "command_steps.h"
#include "records.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// Checks the step encoding through its public functions: IntToText and the two number-text
// predicates on fixed tables, ShownName and ShownToValue on a hand-built keyword list, and
// EncodeStep on a table of cases covering the step types. EncodeStep is tried first with the
// built-in lists, where every row is shown by its keyword, and then with copied lists whose rows
// carry display texts. Each table-driven test wraps its cases in SCOPED_TRACE so that a failing
// case names its input. The expected rows show that one step can become several rows, as keybevent
// and the three show steps do.
TEST(IntToText, PlainDecimal) {
    // Both ends of the 32-bit range are included so that INT32_MIN, whose magnitude has no
    // positive int32 counterpart, must still print in full.
    const std::pair<std::int32_t, const char*> cases[] = {{0, "0"},
                                                          {7, "7"},
                                                          {-240, "-240"},
                                                          {2048, "2048"},
                                                          {INT32_MAX, "2147483647"},
                                                          {INT32_MIN, "-2147483648"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(IntToText(value), text);
}

TEST(NumberTexts, WholeAndDecimal) {
    struct Case {
        const char* text;
        bool whole;
        bool decimal;
    };
    // Every case with whole true also has decimal true. A minus sign may only lead and must be
    // followed by digits. A point at either end of the digits, as in "1." or ".5", still counts as
    // decimal. A lone sign or point, empty text, a trailing sign, two points, a comma and a
    // leading space are all refused by both predicates.
    const Case cases[] = {{"5", true, true},     {"-12", true, true},  {"1.5", false, true},
                          {"-0.5", false, true}, {"1.", false, true},  {".5", false, true},
                          {"-", false, false},   {".", false, false},  {"-.", false, false},
                          {"", false, false},    {"1-", false, false}, {"1.2.3", false, false},
                          {"1,5", false, false}, {" 1", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsWholeNumberText(c.text), c.whole);
        EXPECT_EQ(IsDecimalNumberText(c.text), c.decimal);
    }
}

TEST(ShownNames, TheDisplayTextOrTheKeywordOfARowWithout) {
    // Zero-initialised so that row 1's Text stays empty, which is the case where ShownName falls
    // back to the keyword.
    TKeyword rows[3] = {};
    rows[0].Value = 0;
    SetField(rows[0].Keyword, "up");
    SetField(rows[0].Text, "Up");
    rows[1].Value = 1;
    SetField(rows[1].Keyword, "down");
    rows[2].Value = 2;
    SetField(rows[2].Keyword, "left");
    SetField(rows[2].Text, "down"); // a display text that is another row's keyword
    EXPECT_EQ(ShownName(rows[0]), "Up");
    EXPECT_EQ(ShownName(rows[1]), "down");
    EXPECT_EQ(ShownToValue(rows, 3, "up"), 0) << "display texts compare without case";
    EXPECT_EQ(ShownToValue(rows, 3, "down"), 2) << "a display text comes first";
    EXPECT_EQ(ShownToValue(rows, 3, "left"), -1) << "a row with a display text is not its keyword";
    EXPECT_EQ(ShownToValue(rows, 3, ""), -1) << "no choice is no row";
    EXPECT_EQ(ShownToValue(rows, 3, "nosuch"), -1);
}

// The built-in lists are the lists without a language file: every row is shown by its keyword.
const TStepLists kBuiltinLists{BuiltinCMDTYPE, BuiltinVKEY, BuiltinMOUSEVENT, BuiltinRCMODE};

using StepRows = std::vector<TStepRow>;

// Each type with its edge cases; fields the type does not read hold stale texts, as the wizard's
// hidden fields may.
TEST(EncodeStep, TheRowsOfEachType) {
    // One case holds a label for SCOPED_TRACE, the wizard's fields built with designated
    // initialisers, and the rows EncodeStep must return, in order.
    struct Case {
        const char* label;
        TStepFields step;
        StepRows rows;
    };
    // keybevent presses each key in order with flag 0 and then releases them in reverse with flag
    // 2, so Ctrl, Alt, Del gives 17, 18, 46 down and 46, 18, 17 up. An empty key ends the list, so
    // VK_DELETE after it is dropped. The Txt or Int texts follow TextBuffer. showfavorites is
    // followed by runappl with Chosen, while showruning and showplaylist are followed by runappl
    // -1, even with Chosen 0. For mousevent, up_left 5 gives offsets -5, -5 and down_right 5 gives
    // 5, 5.
    const Case cases[] = {
        {"a type without parameters", {.Type = kTime, .Params = {"x", "y"}}, {{"time"}}},
        {"runappl of the second group", {.Type = kRunAppl, .Chosen = 1}, {{"runappl", "1"}}},
        {"show_txt Txt", {.Type = kShowTxt, .TextBuffer = true}, {{"show_txt", "Txt"}}},
        {"show_txt without a text buffer", {.Type = kShowTxt}, {{"show_txt", "Int"}}},
        {"setcurpos",
         {.Type = kSetCurPos, .Params = {"100", "200"}},
         {{"setcurpos", "100", "200"}}},
        {"sendmsg",
         {.Type = kSendMsg, .Params = {"1024", "5", "7"}},
         {{"sendmsg", "1024", "5", "7"}}},
        {"buf=sendmsg Txt",
         {.Type = kBufSendMsg, .TextBuffer = true, .Params = {"1024", "1", "2"}},
         {{"buf=sendmsg", "Txt", "1024", "1", "2"}}},
        {"sendmsg=buf Int 4, 1024, 7",
         {.Type = kSendMsgBuf, .Params = {"4", "1024", "7"}},
         {{"sendmsg=buf", "Int", "4", "1024", "7"}}},
        {"keybevent Ctrl, Alt, Del",
         {.Type = kKeybEvent, .Params = {"VK_CONTROL", "VK_MENU", "VK_DELETE"}},
         {{"keybevent", "17", "0"},
          {"keybevent", "18", "0"},
          {"keybevent", "46", "0"},
          {"keybevent", "46", "2"},
          {"keybevent", "18", "2"},
          {"keybevent", "17", "2"}}},
        {"keybevent four keys",
         {.Type = kKeybEvent, .Params = {"VK_A", "VK_B", "VK_C", "VK_D"}},
         {{"keybevent", "65", "0"},
          {"keybevent", "66", "0"},
          {"keybevent", "67", "0"},
          {"keybevent", "68", "0"},
          {"keybevent", "68", "2"},
          {"keybevent", "67", "2"},
          {"keybevent", "66", "2"},
          {"keybevent", "65", "2"}}},
        {"keybevent stops at the first empty key",
         {.Type = kKeybEvent, .Params = {"VK_CONTROL", "", "VK_DELETE"}},
         {{"keybevent", "17", "0"}, {"keybevent", "17", "2"}}},
        {"mousevent up_left 5",
         {.Type = kMousEvent, .Params = {"up_left", "5"}},
         {{"mousevent", "1", "-5", "-5", "0"}}},
        {"mousevent down_right 5",
         {.Type = kMousEvent, .Params = {"down_right", "5"}},
         {{"mousevent", "1", "5", "5", "0"}}},
        {"mousevent whell_down 2",
         {.Type = kMousEvent, .Params = {"whell_down", "2"}},
         {{"mousevent", "2048", "0", "0", "-240"}}},
        {"mousevent button_right_press ignores a value",
         {.Type = kMousEvent, .Params = {"button_right_press", "7"}},
         {{"mousevent", "8", "0", "0", "0"}}},
        {"changebuf Int iBuf = iBuf + txtBuf takes no value",
         {.Type = kChangeBuf, .Params = {"iBuf = iBuf + txtBuf", "5"}},
         {{"changebuf", "Int", "iBuf = iBuf + txtBuf"}}},
        {"changebuf Txt Clear takes no value",
         {.Type = kChangeBuf, .TextBuffer = true, .Params = {"Clear", "5", "6"}},
         {{"changebuf", "Txt", "Clear"}}},
        {"changebuf Txt Mid 2 3",
         {.Type = kChangeBuf, .TextBuffer = true, .Params = {"Mid", "2", "3"}},
         {{"changebuf", "Txt", "Mid", "2", "3"}}},
        {"changebuf Txt Left takes one value",
         {.Type = kChangeBuf, .TextBuffer = true, .Params = {"Left", "2", "3"}},
         {{"changebuf", "Txt", "Left", "2"}}},
        {"mode digit", {.Type = kMode, .Params = {"digit"}}, {{"mode", "3"}}},
        {"continue_if_condition Txt",
         {.Type = kContinueIf, .TextBuffer = true, .Params = {"Buf < X", "abd"}},
         {{"continue_if_condition", "Txt", "Buf < X", "abd"}}},
        {"next_if_condition Int",
         {.Type = kNextIf, .Params = {"Buf = X", "3"}},
         {{"next_if_condition", "Int", "Buf = X", "3"}}},
        {"showfavorites Video, then its runappl",
         {.Type = kShowFavorites, .Params = {"Video"}, .Chosen = 1},
         {{"showfavorites", "1"}, {"runappl", "1"}}},
        {"showruning, then its runappl",
         {.Type = kShowRuning},
         {{"showruning"}, {"runappl", "-1"}}},
        {"showplaylist audio, then its runappl",
         {.Type = kShowPlaylist, .Params = {"audio"}, .Chosen = 0},
         {{"showplaylist", "0"}, {"runappl", "-1"}}},
        {"intbuf=number number", {.Type = kInputNumber, .Chosen = 1}, {{"intbuf=number", "1"}}},
        {"set_volume Volume + 10",
         {.Type = kSetVolume, .Params = {"Volume +", "10"}, .Chosen = 0},
         {{"set_volume", "Volume +", "10"}}},
        {"set_volume Mute takes no value",
         {.Type = kSetVolume, .Params = {"Mute", "10"}, .Chosen = 2},
         {{"set_volume", "Mute"}}},
    };
    // The whole vector is compared, so an extra, missing or reordered row fails the case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(EncodeStep(c.step, kBuiltinLists), c.rows);
    }
}

// With a language file the lists show display texts: a choice is the first row of that text.
TEST(EncodeStep, AChoiceByDisplayTextIsTheFirstRowOfThatText) {
    // The copy lets rows 0 and 1 share one display text, and lets row 2 take another row's keyword
    // as its display text, without changing the built-in tables that the other tests use.
    TKeyword mouse[MousEventCount];
    std::copy(BuiltinMOUSEVENT, BuiltinMOUSEVENT + MousEventCount, mouse);
    SetField(mouse[0].Text, "same");
    SetField(mouse[1].Text, "same");
    SetField(mouse[2].Text, "up"); // another row's keyword
    TKeyword keys[VKeyCount];
    std::copy(BuiltinVKEY, BuiltinVKEY + VKeyCount, keys);
    // Only the row whose value is VK_CONTROL gets a display text, so "ctrl" below can only be
    // found through that text, compared without case.
    for (TKeyword& k : keys)
        if (k.Value == VK_CONTROL)
            SetField(k.Text, "Ctrl");
    const TStepLists lists{BuiltinCMDTYPE, keys, mouse, BuiltinRCMODE};
    // Rows 0 and 1 both show "same". The offsets 0, -3 are taken from one row only, and only one
    // mousevent row results.
    EXPECT_EQ(EncodeStep({.Type = kMousEvent, .Params = {"same", "3"}}, lists),
              (StepRows{{"mousevent", "1", "0", "-3", "0"}}));
    EXPECT_EQ(EncodeStep({.Type = kMousEvent, .Params = {"UP", "3"}}, lists),
              (StepRows{{"mousevent", "1", "-3", "0", "0"}}))
        << "the display text counts before a keyword, without regard to case";
    // Both rows carry 17, the value of the VK_CONTROL row: once pressed with flag 0 and once
    // released with flag 2.
    EXPECT_EQ(EncodeStep({.Type = kKeybEvent, .Params = {"ctrl"}}, lists),
              (StepRows{{"keybevent", "17", "0"}, {"keybevent", "17", "2"}}));
}

} // namespace
