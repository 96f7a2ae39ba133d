// The main program's language file: lookups by key and the translation of the tray menu.
#include "language.h"

#include "program_folder.h"
#include "runtime_state.h"

#include <exception>
#include <memory>

TIniFile* EnsureLangIni() {
    // The object is made once and kept, so a later change of Runtime.language does not switch
    // files; if making it throws, LangIni stays empty and the next call tries again.
    if (!Runtime.LangIni) {
        try {
            Runtime.LangIni =
                std::make_unique<TIniFile>(ProgramFolder() + "LANG\\" + Runtime.language + ".ini");
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    return Runtime.LangIni.get();
}

std::string GetLangText(const std::string& section, const std::string& key) {
    try {
        TIniFile* ini = EnsureLangIni();
        if (ini && ini->ValueExists(section, key))
            return ini->ReadString(section, key, "");
    } catch (const std::exception&) {
    }
    // Reached when the file object could not be made, the key is absent, or a lookup threw.
    return std::string();
}

void TranslateMenu(TMenuItem* menu) {
    if (!menu)
        return;
    try {
        TIniFile* ini = EnsureLangIni();
        if (!ini)
            return;
        // Each item's current caption is the key, so a second call looks up already translated
        // captions by their new text.
        for (int i = 0; i < menu->Count(); ++i) {
            TMenuItem* item = menu->Items(i);
            if (ini->ValueExists("Menu", item->Caption))
                item->Caption = ini->ReadString("Menu", item->Caption, "");
        }
    } catch (const std::exception&) {
    }
}
