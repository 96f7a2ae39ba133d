// The command engine through the running program: bindings of any steps (any type, any
// parameters, any numbering) for "System" and an application, then any sequence of button
// presses on the receiver, ticks, keys to the list chooser and the input window, and windows
// coming to the front.
#include "fuzz_input.h"
#include "fuzz_machine.h"

#include "command_steps.h"
#include "form_input.h"
#include "form_list.h"
#include "main_form.h"
#include "receiver_binding.h"
#include "records.h"
#include "runtime_state.h"
#include "tick_rig.h"

#include <toolkit.h>
#include <toolkitsim/control.h>
#include <win32sim/desktop.h>

#include <cstddef>
#include <cstdint>
#include <string>

using namespace fuzz_support;

namespace {

// The button names in order: the code of kButtons[i] is kFirstCode + i, and Act presses a button
// by queuing one of those four consecutive codes.
const char* const kButtons[] = {"A", "B", "C", "D"};
constexpr std::int64_t kFirstCode = 0x1A5;
// Picture files of the windows; any bitmap will do.
const char* const kPictures[] = {"keylist", "rchold", "txtbuf",  "bar",    "Vol",
                                 "Mute",    "clock",  "warning", "runappl"};
constexpr char kBitmap[] = "BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0"
                           "\x18\0\0\0\0\0\x04\0\0\0\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0"
                           "\x7f\x7f\x7f\0";

// A button expression of one to three buttons.
std::string Keys(FuzzInput& in) {
    // One byte decides both how many buttons the expression has and which ones they are.
    const std::uint8_t b = in.Byte();
    std::string keys;
    // b % 3 runs the loop one to three times, and each pass takes the next two bits above bit 1.
    // For b = 29 (0b00011101), 29 % 3 = 2 gives three buttons: (29 >> 2) % 4 = 3 is "D", (29 >> 4)
    // % 4 = 1 is "B", and (29 >> 6) % 4 = 0 is "A". The result is "D"+"B"+"A", each name quoted.
    // The same button may appear twice.
    for (int i = 0; i <= b % 3; ++i) {
        if (i > 0)
            keys += "+";
        keys += std::string("\"") + kButtons[(b >> (2 + 2 * i)) % 4] + "\"";
    }
    return keys;
}

// A step parameter: a text of the input.
std::string Param(FuzzInput& in) {
    return in.Text();
}

// The function and command files of one application, from the input.
void WriteBindings(FuzzInput& in, const std::string& appl) {
    std::string funcs, cmds;
    // Zero to five bindings per application, named Cmd0, Cmd1 and so on. With zero, both files are
    // still written, empty.
    const int bindings = in.Byte() % 6;
    for (int b = 0; b < bindings; ++b) {
        const std::string name = "Cmd" + std::to_string(b);
        TFuncEntry f{};
        SetField(f.CmdName, name);
        // The same byte gives RcMode (mode % 6, so 0 to 5) and, through its high bit, whether the
        // expression is raw input text.
        const std::uint8_t mode = in.Byte();
        f.RcMode = static_cast<std::int16_t>(mode % 6);
        // Now and then the expression is whatever the input says.
        SetField(f.Keys, mode & 0x80 ? in.Text() : Keys(in));
        tick_rig::Append(funcs, f);
        const std::uint8_t shape = in.Byte();
        // Each binding has one to eight steps.
        const int count = 1 + shape % 8;
        // Now and then the numbering is whatever the input says.
        const bool rawNumbers = shape & 0x80;
        for (int i = 0; i < count; ++i) {
            TCmdStep s{};
            // Only the first step of a binding carries the command name; the later steps leave
            // Name empty.
            if (i == 0)
                SetField(s.Name, name);
            // In the regular shape, steps are numbered 1..count and each says count. The raw shape
            // reads two U16 values per step, and the cast can make them negative.
            s.Step =
                rawNumbers ? static_cast<std::int16_t>(in.U16()) : static_cast<std::int16_t>(i + 1);
            s.StepCount =
                rawNumbers ? static_cast<std::int16_t>(in.U16()) : static_cast<std::int16_t>(count);
            // Byte % 26 minus one puts CmdType in -1..24.
            s.CmdType = static_cast<std::int16_t>(static_cast<int>(in.Byte() % 26) - 1);
            SetField(s.Param1, Param(in));
            SetField(s.Param2, Param(in));
            SetField(s.Param3, Param(in));
            SetField(s.Param4, Param(in));
            tick_rig::Append(cmds, s);
        }
    }
    // The application name is part of the file name, for example "Bin\\deffuncSystem.bin" and
    // "Bin\\defcmdSystem.bin".
    PutFile(Prog("Bin\\deffunc" + appl + ".bin"), funcs);
    PutFile(Prog("Bin\\defcmd" + appl + ".bin"), cmds);
}

void WriteProgramFolder(FuzzInput& in) {
    std::string codes, appls;
    // The last button's name may be any text.
    const std::string odd = in.Text();
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        TCodeEntry c{};
        // An empty text leaves the last button as "D".
        SetField(c.Name, i + 1 == std::size(kButtons) && !odd.empty() ? odd : kButtons[i]);
        c.Code = kFirstCode + static_cast<std::int64_t>(i);
        tick_rig::Append(codes, c);
    }
    // "System" gets only a name. "Player" also has the class "PlayerMain", the same class as in
    // appllist.ini and the one Act can give a foreign window.
    TApplEntry system{}, player{};
    SetField(system.Name, "System");
    SetField(player.Name, "Player");
    SetField(player.ClassName, "PlayerMain");
    SetField(player.Path, "C:\\Apps\\Player.exe");
    tick_rig::Append(appls, system);
    tick_rig::Append(appls, player);
    PutFile(Prog("Bin\\defcode.bin"), codes);
    PutFile(Prog("Bin\\defappl.bin"), appls);
    // One input byte sets showcmdtext to 0 or 1.
    PutFile(Prog("config.ini"), "[Tuning]\r\npassed=1\r\n[Interface]\r\nshowcmdtext=" +
                                    std::to_string(in.Byte() % 2) + "\r\n");
    PutFile(Prog("LANG\\Rus.ini"),
            "[Msg]\r\nmsg_remotehold=Hold\r\nmsg_volume=Volume\r\nmsg_noitems=Empty\r\n"
            "[ConfirmOff]\r\nYes=Yes\r\nNo=No\r\n[TIMERMODE]\r\n0=Off\r\n1=30\r\n5=At\r\n");
    PutFile(Prog("appllist.ini"), "[Player]\r\nName=Player.exe\r\nCLSName=PlayerMain\r\n"
                                  "Group=Audio\r\n");
    PutFile(Prog("Bin\\favoritAudio.bin"), "Player\r\nViewer\r\n");
    PutFile(Prog("PL\\playlists.aud"), "Rock\r\nJazz\r\n");
    PutFile(Prog("PL\\Rock.aud"), "C:\\Music\\one.mp3\r\n");
    // Every picture gets the same bytes. The explicit length keeps the embedded zero bytes, and
    // sizeof - 1 drops the literal's closing NUL.
    for (const char* picture : kPictures)
        PutFile(Prog(std::string("Data\\") + picture + ".bmp"),
                std::string(kBitmap, sizeof kBitmap - 1));
    // System's bindings are read from the input before Player's.
    WriteBindings(in, "System");
    WriteBindings(in, "Player");
}

// Act picks keys from this table by bits of its action byte, or by a byte's value.
const WORD kKeys[] = {VK_RETURN, VK_ESCAPE, VK_UP, VK_DOWN, VK_BACK, VK_LEFT, VK_RIGHT, VK_SPACE};

void Act(FuzzInput& in) {
    const std::uint8_t what = in.Byte();
    // what % 8 picks the action. Cases 0 to 2 press a button (three of eight values), 3 lets time
    // pass, 4 keys the list, 5 keys the input window, 6 opens a window, and 7 queues an answer.
    switch (what % 8) {
    case 0:
    case 1:
    case 2:
        // Bits above the low three pick the button. For what = 42: 42 % 8 = 2 is a press, and 42 /
        // 8 % 4 = 1 queues kFirstCode + 1, the code of "B".
        tick_rig::QueueCode(kFirstCode + what / 8 % 4);
        toolkitsim::RunFor(100);
        break;
    case 3:
        // Runs for 100 to 25600 time units (100 * (1 + 255)).
        toolkitsim::RunFor(100u * (1 + in.Byte()));
        break;
    case 4:
        // The line byte is read only while the list is visible, so whether a byte is consumed here
        // shifts how the rest of the input is read.
        if (FList && FList->Visible) {
            const int line = in.Byte();
            // A line at or past the item count leaves the selection as it was.
            if (line < FList->lBox->Items.Count())
                FList->lBox->ItemIndex = line;
            // The key comes from the action byte itself, not from another byte.
            toolkitsim::PressKey(*FList, kKeys[what / 8 % std::size(kKeys)]);
        }
        break;
    case 5:
        if (FInput && FInput->Visible) {
            const char key = static_cast<char>(in.Byte());
            // Digits are typed as characters. Any other byte value picks one of the navigation
            // keys.
            if (key >= '0' && key <= '9')
                toolkitsim::KeyPress(*FInput, key);
            else
                toolkitsim::PressKey(*FInput,
                                     kKeys[static_cast<std::uint8_t>(key) % std::size(kKeys)]);
        }
        break;
    case 6: {
        win32sim::WindowSpec spec;
        spec.className = in.Flag() ? "PlayerMain" : "Other";
        // Both numbers are derived from the action byte.
        win32sim::CreateForeignWindow(spec, 500 + what, 501 + what);
        break;
    }
    default:
        // The answer waits in the queue for a later question.
        toolkitsim::QueueAnswer(in.Flag() ? mrYes : mrNo);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    // State from the previous input is dropped, and the fake receiver is registered before any
    // setup.
    FreshRuntime();
    tick_rig::RegisterFakeReceiver();
    // All setup bytes come from the front of the input, and the actions use what is left.
    WriteProgramFolder(in);
    try {
        Application->CreateForm(FMain);
        toolkitsim::RunFor(100);
        // At most 64 actions; the loop stops early once the input runs out.
        for (int i = 0; i < 64 && !in.AtEnd(); ++i)
            Act(in);
        // A long final run lets pending timers fire before the main form is closed.
        toolkitsim::RunFor(1000);
        if (FMain)
            FMain->Close();
    } catch (const toolkitsim::Failure&) {
        // A question no answer was queued for: the run ends here.
    }
    // Teardown also runs after a Failure, because the catch falls through to here.
    EndRuntime();
    UnbindReceiverLibrary();
    return 0;
}
