// The real Orlimax.exe under Wine: the help box and its exit code, and the window the tray
// program waits for, by class and caption.
#include "cp1251.h"
#include "presentation_support.h"
#include "wine_path.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using wine_test::ClassOf;

// The expected caption of the help box, and the caption written into the language file and
// expected on the main window, both as code page 1251 bytes.
constexpr auto kTitle = cp1251::Literal("Поиск файлов");
constexpr auto kCaption = cp1251::Literal("Поиск приложений");

std::string WindowText(HWND window) {
    // Reads at most 511 characters; the buffer starts empty, so a window without text gives an
    // empty string.
    char text[512] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Owns the started process: the destructor ends one still running with code 255 and waits up to 5
// seconds before closing its handle.
class SearchProgram {
public:
    SearchProgram(const std::string& program, const std::string& arguments) {
        // The arguments bring their own leading blank, as in " help", so an empty string leaves
        // only the quoted path.
        std::string commandLine = "\"" + program + "\"" + arguments;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info = {};
        // On failure process_ stays null and Started reports false.
        if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                            nullptr, nullptr, &startup, &info))
            return;
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        pid_ = info.dwProcessId;
    }
    ~SearchProgram() {
        if (process_ == nullptr)
            return;
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_, 255);
            WaitForSingleObject(process_, 5000);
        }
        CloseHandle(process_);
    }
    bool Started() const { return process_ != nullptr; }

    // The program's top-level window of that class, waited for up to 30 s.
    // Waits until the window is shown: a box exists for a moment before its caption and texts.
    HWND WaitWindow(const char* className) const {
        // 300 rounds of a 100 ms wait on the process make the 30 seconds; once the process has
        // ended, one last lookup decides.
        for (int i = 0; i < 300; ++i) {
            if (HWND found = FindWindowOfClass(className); found && IsWindowVisible(found))
                return found;
            if (WaitForSingleObject(process_, 100) != WAIT_TIMEOUT)
                return FindWindowOfClass(className);
        }
        return nullptr;
    }
    HWND FindWindowOfClass(const char* className) const {
        struct TSearch {
            DWORD pid;
            const char* className;
            HWND found;
        } search{pid_, className, nullptr};
        // The captureless lambda converts to the callback pointer EnumWindows needs; the search
        // state travels through LPARAM, and returning FALSE stops at the first window matching
        // both process and class.
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
                auto& s = *reinterpret_cast<TSearch*>(param);
                DWORD pid = 0;
                GetWindowThreadProcessId(window, &pid);
                if (pid == s.pid && ClassOf(window) == s.className) {
                    s.found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    // The exit code, or -1 when the program has not ended within the time.
    long WaitExit(DWORD timeoutMs) const {
        // A timeout and a failed wait both give -1.
        if (WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return static_cast<long>(code);
    }

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

// The texts of a box's static children.
std::vector<std::string> StaticTexts(HWND box) {
    std::vector<std::string> texts;
    // EnumChildWindows visits descendants at every depth, and only those of class Static are
    // collected.
    EnumChildWindows(
        box,
        [](HWND child, LPARAM param) -> BOOL {
            if (ClassOf(child) == "Static")
                reinterpret_cast<std::vector<std::string>*>(param)->push_back(WindowText(child));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// A program folder of its own: the program and a language file that names its window.
class ProgramFolder {
public:
    ProgramFolder() {
        char base[MAX_PATH];
        GetTempPathA(sizeof base, base);
        // The current process id in the name keeps test processes that run at the same time apart.
        path_ = std::string(base) + "orlimax-" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(path_.c_str(), nullptr);
        CreateDirectoryA((path_ + "Lang").c_str(), nullptr);
        // made_ records only whether the program was copied; the writes of the language file are
        // not checked.
        made_ = CopyFileA(wine_test::WinePath(ORLIMAX_EXE).c_str(), Program().c_str(), FALSE) != 0;
        // One section line and one key line, with Windows line ends; the caption bytes go in
        // unchanged.
        const std::string lang = std::string("[Forms]\r\nFSetup=") + kCaption.c_str() + "\r\n";
        HANDLE file = CreateFileA((path_ + "Lang\\Rus.ini").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, lang.data(), static_cast<DWORD>(lang.size()), &written, nullptr);
        CloseHandle(file);
    }
    // Files go first and folders last, because a folder is removed only when it is empty;
    // config.ini is removed in case the program wrote one.
    ~ProgramFolder() {
        DeleteFileA((path_ + "Lang\\Rus.ini").c_str());
        RemoveDirectoryA((path_ + "Lang").c_str());
        DeleteFileA((path_ + "config.ini").c_str());
        DeleteFileA(Program().c_str());
        RemoveDirectoryA(path_.c_str());
    }
    std::string Program() const { return path_ + "Orlimax.exe"; }
    bool Made() const { return made_; }

private:
    std::string path_;
    bool made_ = false;
};

TEST(SearchProgramWine, HelpShowsItsBoxAndEndsWithCodeZero) {
    const ProgramFolder folder;
    ASSERT_TRUE(folder.Made());
    const SearchProgram program(folder.Program(), " help");
    ASSERT_TRUE(program.Started());
    // #32770 is the dialog class Windows gives message boxes.
    const HWND box = program.WaitWindow("#32770");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(WindowText(box), kTitle.c_str());
    bool helpShown = false;
    for (const std::string& text : StaticTexts(box))
        helpShown = helpShown || text.find("appllist.ini") != std::string::npos;
    EXPECT_TRUE(helpShown);
    EXPECT_EQ(program.FindWindowOfClass("TFSetup"), nullptr) << "no window for help";
    // Posting IDOK answers the box, after which the program must end with code 0.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(program.WaitExit(30000), 0);
}

TEST(SearchProgramWine, WindowHasTheClassAndCaptionTheTrayProgramWaitsFor) {
    const ProgramFolder folder;
    ASSERT_TRUE(folder.Made());
    const SearchProgram program(folder.Program(), "");
    ASSERT_TRUE(program.Started());
    const HWND window = program.WaitWindow("TFSetup");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowText(window), kCaption.c_str());
    // The lookup by class and caption together must find this same window.
    EXPECT_EQ(FindWindowA("TFSetup", kCaption.c_str()), window);
    // WM_CLOSE must end the program with code 0 within 30 seconds.
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitExit(30000), 0);
}

} // namespace
