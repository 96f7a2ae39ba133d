// Simulated modules: LoadLibraryA, GetProcAddress and FreeLibrary over a registry of modules.
#include "sim_state.h"
#include "win32sim/modules.h"

#include "cp1251.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

// A module's handle is set only while loads is above zero; an empty spec.fileName marks it
// unregistered.
struct Module {
    win32sim::ModuleSpec spec;
    HMODULE handle = nullptr;
    int loads = 0;
};

// Entry points may load further modules, as DllMain may.
std::recursive_mutex moduleLock;
// Registered and loaded modules; an unregistered module that is still loaded lives on here
// until its last reference is freed.
std::vector<std::shared_ptr<Module>> modules;
// Every first load takes the next value and advances it by 0x10000, so a module freed to zero and
// loaded again gets a new handle.
std::uintptr_t nextHandle = 0x10000000;

// The file name LoadLibraryA looks for: no folder, ".dll" when there is no extension.
std::string ModuleFileName(std::string_view name) {
    const auto slash = name.find_last_of("\\/");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    std::string result(name);
    if (result.find('.') == std::string::npos)
        result += ".dll";
    return result;
}

bool Registered(const Module& m) {
    return !m.spec.fileName.empty();
}

// Names compare without regard to case, in cp1251; the first registered match in list order wins.
std::shared_ptr<Module> FindRegistered(std::string_view fileName) {
    for (const auto& m : modules)
        if (Registered(*m) && cp1251::EqualNoCase(m->spec.fileName, fileName))
            return m;
    return nullptr;
}

// A null handle, or a module freed to zero loads, never matches.
std::shared_ptr<Module> FindLoaded(HMODULE handle) {
    for (const auto& m : modules)
        if (handle != nullptr && m->handle == handle && m->loads > 0)
            return m;
    return nullptr;
}

// Removes the shared pointer from the list; a caller holding its own copy keeps the Module alive
// until it drops that copy.
void Forget(const std::shared_ptr<Module>& module) {
    std::erase(modules, module);
}

// The system's own user32.dll is always loaded; the functions that not every Windows version has
// are looked up in it at run time.
constexpr std::uintptr_t kUser32Handle = 0x77D40000;

template <class F>
FARPROC Export(F* function) {
    // The export is cast through a pointer to a function taking nothing and returning void before
    // becoming a FARPROC.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

// user32 gets a fixed handle, one load and no entry function, so GetProcAddress finds it without
// any LoadLibraryA.
void LoadSystemModules() {
    auto user32 = std::make_shared<Module>();
    user32->spec.fileName = "user32.dll";
    user32->spec.exports = {{"SetLayeredWindowAttributes", 0, Export(&SetLayeredWindowAttributes)}};
    user32->handle = reinterpret_cast<HMODULE>(kUser32Handle);
    user32->loads = 1;
    modules.push_back(std::move(user32));
}

// Runs LoadSystemModules once during static initialisation; GetModuleHandleA refers to this flag.
const bool systemModulesLoaded = (LoadSystemModules(), true);

// The running program's own module handle.
constexpr std::uintptr_t kProgramHandle = 0x00400000;

} // namespace

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
    if (lpLibFileName == nullptr || *lpLibFileName == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lock(moduleLock);
    const auto module = FindRegistered(ModuleFileName(lpLibFileName));
    if (module == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (module->loads == 0) {
        module->handle = reinterpret_cast<HMODULE>(nextHandle);
        nextHandle += 0x10000;
        // On a refused attach, loads stays 0 and the handle is cleared; nextHandle has already
        // advanced, so that value is never handed out again.
        if (module->spec.entry && !module->spec.entry(module->handle, DLL_PROCESS_ATTACH)) {
            module->handle = nullptr;
            SetLastError(ERROR_DLL_INIT_FAILED);
            return nullptr;
        }
    }
    ++module->loads;
    return module->handle;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    (void)systemModulesLoaded;
    // A null name returns the program's fixed handle without taking the lock.
    if (lpModuleName == nullptr)
        return reinterpret_cast<HMODULE>(kProgramHandle);
    std::lock_guard lock(moduleLock);
    const auto module = FindRegistered(ModuleFileName(lpModuleName));
    // A registered module that is not loaded fails here, and a loaded one whose registration was
    // removed cannot be found by name.
    if (module == nullptr || module->loads == 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return module->handle;
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    std::lock_guard lock(moduleLock);
    const auto module = FindLoaded(hModule);
    if (module == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // A name whose pointer value fits in 16 bits is an ordinal, as on Windows.
    const auto value = reinterpret_cast<std::uintptr_t>(lpProcName);
    for (const auto& e : module->spec.exports) {
        // For example, (LPCSTR)5 has a value no greater than 0xFFFF and matches ordinal 5; ordinal
        // 0 never matches, and an export with an empty name is reachable only by ordinal.
        const bool match = value <= 0xFFFF ? (e.ordinal != 0 && e.ordinal == value)
                                           : (!e.name.empty() && e.name == lpProcName);
        if (match)
            return e.address;
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
    std::lock_guard lock(moduleLock);
    const auto module = FindLoaded(hLibModule);
    if (module == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    // The return value of the detach call is ignored; once unregistered, the module leaves the
    // list at this point.
    if (--module->loads == 0) {
        if (module->spec.entry)
            module->spec.entry(module->handle, DLL_PROCESS_DETACH);
        module->handle = nullptr;
        if (!Registered(*module))
            Forget(module);
    }
    return TRUE;
}

namespace win32sim {

void RegisterModule(ModuleSpec spec) {
    std::lock_guard lock(moduleLock);
    // Registering a name again replaces the old entry; if that entry is loaded, it lives on
    // unregistered until its last free.
    UnregisterModule(spec.fileName);
    auto module = std::make_shared<Module>();
    module->spec = std::move(spec);
    modules.push_back(std::move(module));
}

void UnregisterModule(const std::string& fileName) {
    std::lock_guard lock(moduleLock);
    const auto module = FindRegistered(fileName);
    if (module == nullptr)
        return;
    // A loaded module stays in the list with its name cleared, so existing handles keep working
    // while LoadLibraryA no longer finds it.
    if (module->loads == 0)
        Forget(module);
    else
        module->spec.fileName.clear();
}

void RemoveModuleExport(const std::string& fileName, const std::string& exportName) {
    std::lock_guard lock(moduleLock);
    if (const auto module = FindRegistered(fileName))
        std::erase_if(module->spec.exports,
                      [&](const ModuleExport& e) { return e.name == exportName; });
}

// Gives 0 both for an unknown name and for a module that is loaded but unregistered.
int ModuleLoadCount(const std::string& fileName) {
    std::lock_guard lock(moduleLock);
    const auto module = FindRegistered(fileName);
    return module == nullptr ? 0 : module->loads;
}

namespace detail {
// Drops every module without calling detach entries, restarts the handle count, and then adds
// user32 again.
void ResetModules() {
    std::lock_guard lock(moduleLock);
    modules.clear();
    nextHandle = 0x10000000;
    LoadSystemModules();
}
} // namespace detail

} // namespace win32sim
