// Program folders, processes and windows of the end-to-end runs.
#include "tray_program_run.h"

#include "presentation_support.h"
#include "records.h"
#include "wine_path.h"

#include <cstdio>
#include <cstring>

using wine_test::WinePath;

namespace {

// The copy or recursion call sits left of && ok, so it still runs after an earlier failure; the
// result is false if any entry failed. It is also false when the source cannot be listed at all.
bool CopyTree(const std::string& from, const std::string& to) {
    // A failure here, for example when the target already exists, is ignored; the copies below
    // show whether the folder is usable.
    CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((from + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    do {
        const std::string name = found.cFileName;
        // Skipping . and .. keeps the walk from recursing into the folder itself or its parent. In
        // a do-while, continue still reaches FindNextFileA, so the search goes on.
        if (name == "." || name == "..")
            continue;
        const std::string source = from + "\\" + name, target = to + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = CopyTree(source, target) && ok;
        else
            ok = CopyFileA(source.c_str(), target.c_str(), FALSE) && ok;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return ok;
}

// Deletes depth first: files and subfolders go before the folder itself, since RemoveDirectoryA
// only removes an empty folder. Failures are ignored, and a missing folder leaves nothing to do.
void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            const std::string path = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

// Drops one trailing backslash, because CopyTree and RemoveTree add their own separator before
// each name.
std::string WithoutTrailingSeparator(const std::string& path) {
    return path.empty() || path.back() != '\\' ? path : path.substr(0, path.size() - 1);
}

} // namespace

// ---- TProgramFolder ----

TProgramFolder::TProgramFolder(TReceiver receiver) {
    static int made = 0;
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp) + "tavrin_e2e_" + std::to_string(GetCurrentProcessId()) + "_" +
            std::to_string(++made) + "\\";
    // Clears anything left under the same name before copying, so the folder starts from the
    // example data alone.
    RemoveTree(WithoutTrailingSeparator(path_));
    // made_ is true only when both the data tree and the program copied; FALSE lets CopyFileA
    // overwrite.
    made_ = CopyTree(WinePath(EXAMPLE_DATA_DIR), WithoutTrailingSeparator(path_)) &&
            CopyFileA(WinePath(TAVRIN_RC_EXE).c_str(), ProgramPath().c_str(), FALSE);
    const std::string library = path_ + "VarnUSB.dll";
    // With TReceiver::None no library is copied. Each copy sits left of && made_, so it runs even
    // after an earlier failure.
    if (receiver == TReceiver::Test)
        made_ = CopyFileA(WinePath(TEST_RECEIVER_DLL).c_str(), library.c_str(), FALSE) && made_;
    else if (receiver == TReceiver::MissingExport)
        made_ =
            CopyFileA(WinePath(TEST_RECEIVER_DLL_MISSING_EXPORT).c_str(), library.c_str(), FALSE) &&
            made_;
    // The search for applications has run: no question at start.
    SetConfig("Tuning", "passed", "1");
}

TProgramFolder::~TProgramFolder() {
    RemoveTree(WithoutTrailingSeparator(path_));
}

void TProgramFolder::SetConfig(const char* section, const char* key,
                               const std::string& value) const {
    // WritePrivateProfileStringA creates the file or section when it is missing.
    WritePrivateProfileStringA(section, key, value.c_str(), (path_ + "config.ini").c_str());
}

std::string TProgramFolder::LanguageText(const char* section, const char* key) const {
    char text[1024] = {};
    // Text longer than the 1023 characters the buffer holds comes back cut short; a missing key
    // gives the "" default.
    GetPrivateProfileStringA(section, key, "", text, sizeof text,
                             (path_ + "LANG\\Rus.ini").c_str());
    return text;
}

// Reads fixed-size records one after another and returns the first whose name matches. It returns
// -1 when the file cannot be opened or no name matches; a partial record at the end stops the
// loop.
std::int64_t TProgramFolder::ButtonCode(const std::string& button) const {
    FILE* file = std::fopen((path_ + "Bin\\defcode.bin").c_str(), "rb");
    if (file == nullptr)
        return -1;
    std::int64_t code = -1;
    TCodeEntry entry;
    while (std::fread(&entry, sizeof entry, 1, file) == 1) {
        // Terminates the name fields before comparing, so a field filled to its full size still
        // reads as a bounded string.
        TerminateFields(entry);
        if (FieldView(entry.Name) == button) {
            code = entry.Code;
            break;
        }
    }
    std::fclose(file);
    return code;
}

// ---- TReceiverFeed ----

TReceiverFeed::TReceiverFeed() {
    // A named mapping backed by the paging file, sized to one TFeed; the library finds it under
    // the same kFeedName.
    mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                  sizeof(test_receiver::TFeed), test_receiver::kFeedName);
    if (mapping_ == nullptr)
        return;
    feed_ = static_cast<test_receiver::TFeed*>(
        MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(test_receiver::TFeed)));
    // Zeroes the feed, also when the name already existed, so counts start at 0.
    if (feed_)
        std::memset(static_cast<void*>(feed_), 0, sizeof *feed_);
}

TReceiverFeed::~TReceiverFeed() {
    if (feed_)
        UnmapViewOfFile(feed_);
    if (mapping_)
        CloseHandle(mapping_);
}

void TReceiverFeed::Press(std::int64_t code) {
    // Writes the code into its ring slot before the count grows, so a reader that sees the new Fed
    // finds the code in place. A code kQueueLength presses older than an unread one is
    // overwritten. Needs a mapped feed.
    feed_->Codes[feed_->Fed % test_receiver::kQueueLength] = code;
    InterlockedIncrement(&feed_->Fed);
}

bool TReceiverFeed::WaitHandedOut(DWORD timeoutMs) const {
    // Polls until the library has handed out as many codes as were pressed.
    return wine_test::WaitFor([this] { return feed_->HandedOut == feed_->Fed; }, timeoutMs);
}

// ---- TTrayProgram ----

TTrayProgram::TTrayProgram(const TProgramFolder& folder) {
    const std::string program = folder.ProgramPath();
    // The path holds blanks, so the command line quotes it. CreateProcessA may write into its
    // command line, hence the mutable copy.
    std::string commandLine = "\"" + program + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.Path().c_str(), &startup, &info))
        return;
    // Only the process handle is kept. If the start fails, process_ stays null and Started reports
    // false.
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
}

TTrayProgram::~TTrayProgram() {
    if (process_ == nullptr)
        return;
    if (Running()) {
        // The main form's close ends the program as its tray menu's exit does.
        if (HWND main = FindWindowOfClass("TFMain"))
            PostMessageA(main, WM_CLOSE, 0, 0);
        // Waits three seconds for the close; otherwise it ends the process with code 255 and waits
        // up to five seconds more.
        if (!WaitExit(3000)) {
            TerminateProcess(process_, 255);
            WaitForSingleObject(process_, 5000);
        }
    }
    CloseHandle(process_);
}

bool TTrayProgram::Running() const {
    // A zero timeout only tests whether the process has exited, without waiting.
    return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> TTrayProgram::WaitExit(DWORD timeoutMs) const {
    // nullopt both when there is no process and when it is still running at the timeout.
    if (process_ == nullptr || WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

std::vector<HWND> TTrayProgram::Windows() const {
    struct TSearch {
        DWORD pid;
        std::vector<HWND> found;
    } search{pid_, {}};
    // The captureless lambda converts to the callback type. The search state travels through the
    // LPARAM, and returning TRUE keeps the enumeration going over every top-level window.
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<TSearch*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->pid)
                s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND TTrayProgram::FindWindowOfClass(const char* className) const {
    // Returns the first match in EnumWindows order.
    for (HWND window : Windows())
        if (wine_test::ClassOf(window) == className)
            return window;
    return nullptr;
}

std::vector<HWND> TTrayProgram::VisibleWindows() const {
    std::vector<HWND> visible;
    for (HWND window : Windows())
        if (IsWindowVisible(window))
            visible.push_back(window);
    return visible;
}
