// ParamStr and ParamCount over GetCommandLineA.
#include "toolkit/params.h"

#include <windows.h>

#include <vector>

namespace {

// Splits the command line into words: bytes at or below space separate them, and a double quote
// switches a mode in which those bytes stay in the word. The quotes are dropped, so `"a b"c`
// becomes `a bc`.
std::vector<std::string> SplitCommandLine() {
    std::vector<std::string> params;
    const char* p = GetCommandLineA();
    if (p == nullptr)
        return params;
    for (;;) {
        while (*p != '\0' && static_cast<unsigned char>(*p) <= ' ')
            ++p;
        if (*p == '\0')
            return params;
        std::string param;
        bool quoted = false;
        while (*p != '\0' && (quoted || static_cast<unsigned char>(*p) > ' ')) {
            if (*p == '"')
                quoted = !quoted;
            else
                param += *p;
            ++p;
        }
        params.push_back(param);
    }
}

} // namespace

// The first word is the program's own, so a line of three words gives 2, and an empty list gives
// 0.
int ParamCount() {
    const auto params = SplitCommandLine();
    return params.empty() ? 0 : static_cast<int>(params.size()) - 1;
}

// Index 0 comes from the module's file name, not from the first word. A name that fills the whole
// buffer yields an empty string.
std::string ParamStr(int index) {
    if (index == 0) {
        char path[MAX_PATH] = "";
        const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
        return std::string(path, n < MAX_PATH ? n : 0);
    }
    const auto params = SplitCommandLine();
    if (index < 0 || index >= static_cast<int>(params.size()))
        return std::string();
    return params[static_cast<std::size_t>(index)];
}
