// Finding the binding of a button expression for an application, and the function cache.
#include "function_lookup.h"

#include "record_file.h"
#include "records.h"
#include "runtime_state.h"

#include <toolkit.h>

#include <cstring>

namespace {

constexpr int kFuncSlots = 20;

// A binding with an empty key never matches; the key compare ignores case.
bool Matches(const TFuncEntry& f, std::string_view expression) {
    return f.Keys[0] != 0 && AnsiSameText(FieldView(f.Keys), expression) &&
           RcModeMatches(f.RcMode, Runtime.RcMode);
}

// Pass 1 over the user file notes every command it names, so that pass 2 over the default
// file skips all of that command's bindings.
bool SearchFile(const std::string& path, bool userPass, std::string_view expression,
                TFuncEntry& found) {
    TRecordReader<TFuncEntry> file(path);
    if (!file.IsOpen())
        return false;
    TFuncEntry f;
    while (file.Read(f)) {
        const std::string name = FieldText(f.CmdName);
        // In the default pass a command already named in the user file is skipped whole, so the
        // user file overrides it for every key.
        if (!userPass && Runtime.WorkList.IndexOf(name) >= 0)
            continue;
        if (Matches(f, expression)) {
            found = f;
            return true;
        }
        if (userPass)
            Runtime.WorkList.Add(name);
    }
    return false;
}

} // namespace

bool RcModeMatches(std::int16_t bindingMode, std::int16_t currentMode) {
    if (bindingMode == currentMode)
        return true;
    // An exact mode match always applies; nohold applies in modes 1 to 3 only.
    return bindingMode == RcModeNoHold && currentMode >= 1 && currentMode <= 3;
}

std::int16_t FindButtonFunc(std::string_view applName, std::string_view expression) {
    TRuntimeState& rt = Runtime;
    // The scan stops at the first empty slot, since slots are filled from the front; a hit raises
    // the slot's count and so its chance to stay.
    for (int i = 0; i < kFuncSlots; ++i) {
        TFuncCacheSlot& slot = rt.FuncCache[i];
        if (slot.ApplName[0] == 0)
            break;
        if (FieldView(slot.ApplName) == applName && Matches(slot.Func, expression)) {
            ++slot.Hits;
            return static_cast<std::int16_t>(i);
        }
    }

    // WorkList is the scratch set of command names shared by both passes, so it is cleared before
    // the user pass.
    rt.WorkList.Clear();
    TFuncEntry found{};
    if (!SearchFile(BinPath(std::string("userfunc").append(applName).append(".bin")), true,
                    expression, found) &&
        !SearchFile(BinPath(std::string("deffunc").append(applName).append(".bin")), false,
                    expression, found))
        return -1;

    std::int32_t index = -1;
    for (int i = 0; i < kFuncSlots && index < 0; ++i)
        if (rt.FuncCache[i].ApplName[0] == 0)
            index = i;
    if (index < 0)
        index = PickCacheSlot();
    if (index < 0)
        return -1;
    TFuncCacheSlot& slot = rt.FuncCache[index];
    SetField(slot.ApplName, applName);
    slot.Hits = 1;
    // A new slot is tied to no command and is idle (Active -1), so it can itself be reused later.
    slot.CmdSlot = -1;
    slot.Active = -1;
    slot.Func = found;
    return static_cast<std::int16_t>(index);
}

std::int32_t PickCacheSlot() {
    TRuntimeState& rt = Runtime;
    std::int32_t chosen = -1;
    for (int i = 0; i < kFuncSlots; ++i) {
        const TFuncCacheSlot& slot = rt.FuncCache[i];
        if (slot.Active != -1)
            continue;
        // A slot used at most once is taken at once; otherwise the fewest hits win, ties going to
        // the lower index: hits 5, 3, 3 pick slot 1.
        if (slot.Hits <= 1) {
            chosen = i;
            break;
        }
        if (chosen < 0 || slot.Hits < rt.FuncCache[chosen].Hits)
            chosen = i;
    }
    if (chosen < 0)
        return -1;
    // The command cache entry that pointed at the reused slot loses its link.
    const std::int32_t cmd = rt.FuncCache[chosen].CmdSlot;
    if (cmd >= 0 && cmd < static_cast<std::int32_t>(rt.CmdCache.size()))
        rt.CmdCache[cmd].FuncSlot = -1;
    return chosen;
}
