// Reading and writing the per-window sections of config.ini; translating the dialogs.
#include "form_layout.h"

#include "dialog_forms.h"
#include "form_translation.h"
#include "language.h"
#include "program_folder.h"

#include <toolkit.h>

#include <memory>
#include <new>

namespace {

// Open only for the duration of one ReadWriteFormLayout call.
std::unique_ptr<TIniFile> ConfigIni;

// Its destructor drops ConfigIni on every exit from ReadWriteFormLayout after the file is opened,
// including when a read, write or translation throws.
struct TConfigIniScope {
    ~TConfigIniScope() { ConfigIni.reset(); }
};

// Lists the control classes handed to TranslateForm, each paired with a language-file section name
// or nullptr. TTabSheet is the only row whose flag is false.
constexpr TTranslation Translations[] = {
    {"TLabel", "Labels", true},       {"TCheckBox", "Labels", true},
    {"TGroupBox", "Labels", true},    {"TButton", "Buttons", true},
    {"TRadioButton", "Labels", true}, {"TPanel", "Labels", true},
    {"TTabSheet", "Labels", false},   {"TValueListEditor", nullptr, true},
    {"TStringGrid", nullptr, true},   {"TComboBox", nullptr, true},
    {"TTrackBar", nullptr, true},
};

// Leaves the form untranslated when EnsureLangIni yields no file.
void TranslateDialog(TForm* form) {
    TIniFile* lang = EnsureLangIni();
    if (!lang)
        return;
    TranslateForm(*lang, form, Translations);
}

// A null form gives false here, so the save path and the FInput/FList load path, which both pass
// nullptr, never translate.
bool IsDialog(const TForm* form) {
    return dynamic_cast<const TDialogForm*>(form) != nullptr;
}

} // namespace

// The caller's values are only overwritten when loading. On a failed open they stay as passed,
// which ShowForm relies on to keep a form's own bounds.
std::int32_t ReadWriteFormLayout(bool load, const std::string& section, std::int32_t& top,
                                 std::int32_t& left, std::int32_t& height, std::int32_t& width,
                                 std::int32_t& color, TForm* form) {
    try {
        ConfigIni = std::make_unique<TIniFile>(ProgramFolder() + "config.ini");
    } catch (const std::bad_alloc&) {
        // Only allocation failure is caught here. Other exceptions from opening, reading or
        // writing reach the caller, and SaveMovedLayout catches them.
        return 3;
    }
    TConfigIniScope scope;

    if (load) {
        top = ConfigIni->ReadInteger(section, "Top", 0);
        left = ConfigIni->ReadInteger(section, "Left", 0);
        height = ConfigIni->ReadInteger(section, "Height", Screen->Height() / 2);
        width = ConfigIni->ReadInteger(section, "Width", Screen->Width() / 2);
        color = ConfigIni->ReadInteger(section, "Color", DefaultWindowColor);
        // A hand-edited file must not give a window no size or a colour that is none.
        if (height <= 0)
            height = Screen->Height() / 2;
        if (width <= 0)
            width = Screen->Width() / 2;
        // Accepts only 0..0xFFFFFF. Values such as -1 or 0x1000000 fall back to
        // DefaultWindowColor.
        if (color < 0 || color > 0xFFFFFF)
            color = DefaultWindowColor;
        if (IsDialog(form))
            TranslateDialog(form);
    } else {
        ConfigIni->WriteInteger(section, "Top", top);
        ConfigIni->WriteInteger(section, "Left", left);
        ConfigIni->WriteInteger(section, "Height", height);
        ConfigIni->WriteInteger(section, "Width", width);
        ConfigIni->WriteInteger(section, "Color", color);
    }
    return 0;
}
