// The main program's run-time state and the data module's start and end.
#include "runtime_state.h"

#include <algorithm>
#include <iterator>

namespace {
// N is deduced from both arrays, so a list and its built-in source of different lengths do not
// compile.
template <std::size_t N>
void CopyRows(TKeyword (&to)[N], const TKeyword (&from)[N]) {
    std::copy(std::begin(from), std::end(from), std::begin(to));
}
} // namespace

// Each keyword list starts as a copy of its built-in rows, so changing Text fields leaves the
// built-ins intact and a fresh state restores them.
TRuntimeState::TRuntimeState() {
    CopyRows(FAVORITE, BuiltinFAVORITE);
    CopyRows(RCMODE, BuiltinRCMODE);
    CopyRows(CMDTYPE, BuiltinCMDTYPE);
    CopyRows(MOUSEVENT, BuiltinMOUSEVENT);
    CopyRows(INTOPERATION, BuiltinINTOPERATION);
    CopyRows(TXTOPERATION, BuiltinTXTOPERATION);
    CopyRows(VKEY, BuiltinVKEY);
    CopyRows(CONDITIONS, BuiltinCONDITIONS);
    CopyRows(TIMERMODE, BuiltinTIMERMODE);
    CopyRows(VOLSETTINGS, BuiltinVOLSETTINGS);
    CopyRows(INPUTFORMAT, BuiltinINPUTFORMAT);
    CopyRows(PLTYPE, BuiltinPLTYPE);
}

TRuntimeState Runtime;

void ResetRuntimeState() {
    // Assigning a fresh object also replaces LangIni, releasing the old language file object.
    Runtime = TRuntimeState();
}

void InitDefaultData() {
    Runtime.ComboTimeout = DisplayTime;
    Runtime.language = "";
}

void FreeDefaultData() {
    // Swapping with an empty string releases the storage, which clear alone need not do.
    std::string().swap(Runtime.language);
}
