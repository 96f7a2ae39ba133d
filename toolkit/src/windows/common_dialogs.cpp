// The file-open and colour dialogs as the system's own (comdlg32), owned by the active window.
#include "../dialogs_std.h"
#include "../internal.h"

#include <commdlg.h>

#include <vector>

namespace toolkit_detail {
namespace {

// The active window of this thread owns the dialog; without one the application's window does, and
// with neither the dialog has no owner.
HWND DialogOwner() {
    HWND active = GetActiveWindow();
    if (active)
        return active;
    return Application ? Application->Handle() : nullptr;
}

struct OpenFlag {
    TOpenOption option;
    DWORD flag;
};
// Each toolkit open option is paired with the comdlg32 flag it turns on; options missing from the
// table add nothing to OFN_EXPLORER.
constexpr OpenFlag kOpenFlags[] = {
    {ofReadOnly, OFN_READONLY},
    {ofOverwritePrompt, OFN_OVERWRITEPROMPT},
    {ofHideReadOnly, OFN_HIDEREADONLY},
    {ofNoChangeDir, OFN_NOCHANGEDIR},
    {ofShowHelp, OFN_SHOWHELP},
    {ofNoValidate, OFN_NOVALIDATE},
    {ofAllowMultiSelect, OFN_ALLOWMULTISELECT},
    {ofExtensionDifferent, OFN_EXTENSIONDIFFERENT},
    {ofPathMustExist, OFN_PATHMUSTEXIST},
    {ofFileMustExist, OFN_FILEMUSTEXIST},
    {ofCreatePrompt, OFN_CREATEPROMPT},
    {ofShareAware, OFN_SHAREAWARE},
    {ofNoReadOnlyReturn, OFN_NOREADONLYRETURN},
    {ofNoTestFileCreate, OFN_NOTESTFILECREATE},
    {ofNoNetworkButton, OFN_NONETWORKBUTTON},
    {ofNoLongNames, OFN_NOLONGNAMES},
    {ofNoDereferenceLinks, OFN_NODEREFERENCELINKS},
    {ofEnableIncludeNotify, OFN_ENABLEINCLUDENOTIFY},
    {ofEnableSizing, OFN_ENABLESIZING},
};

} // namespace

bool PresentOpenDialog(TOpenDialog& dialog) {
    // The filter's parts end with NUL instead of '|', the whole with a second NUL.
    std::string filter = dialog.Filter;
    for (char& c : filter)
        if (c == '|')
            c = '\0';
    // Two NULs are appended here, and c_str adds its own, so "Text|*.txt" becomes
    // "Text\0*.txt\0\0\0".
    filter.append(2, '\0');
    // The dialog writes the chosen name into this zeroed buffer. At most size minus one characters
    // of the initial name are copied in, so the buffer always stays terminated.
    std::vector<char> file(32 * 1024, '\0');
    dialog.FileName.copy(file.data(), file.size() - 1);

    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = DialogOwner();
    // An empty filter passes null rather than a list made only of NULs.
    ofn.lpstrFilter = dialog.Filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(dialog.FilterIndex);
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = dialog.InitialDir.empty() ? nullptr : dialog.InitialDir.c_str();
    ofn.lpstrTitle = dialog.Title.empty() ? nullptr : dialog.Title.c_str();
    ofn.lpstrDefExt = dialog.DefaultExt.empty() ? nullptr : dialog.DefaultExt.c_str();
    ofn.Flags = OFN_EXPLORER;
    for (const OpenFlag& f : kOpenFlags)
        if (dialog.Options.Contains(f.option))
            ofn.Flags |= f.flag;
    // Cancel and failure both return false and leave FileName and FilterIndex as they were.
    if (!GetOpenFileNameA(&ofn))
        return false;
    // Takes the text up to the first NUL in the buffer.
    dialog.FileName = file.data();
    dialog.FilterIndex = static_cast<int>(ofn.nFilterIndex);
    return true;
}

bool PresentColorDialog(TColorDialog& dialog) {
    // Static, so the sixteen custom colours the user defines are kept for later colour dialogs in
    // the process.
    static COLORREF custom[16] = {};
    CHOOSECOLORA cc = {};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = DialogOwner();
    cc.rgbResult = static_cast<COLORREF>(ColorToRGB(dialog.Color));
    cc.lpCustColors = custom;
    // CC_RGBINIT makes the dialog open on the colour given in rgbResult.
    cc.Flags = CC_RGBINIT;
    if (dialog.Options.Contains(cdFullOpen))
        cc.Flags |= CC_FULLOPEN;
    if (dialog.Options.Contains(cdPreventFullOpen))
        cc.Flags |= CC_PREVENTFULLOPEN;
    if (dialog.Options.Contains(cdShowHelp))
        cc.Flags |= CC_SHOWHELP;
    if (dialog.Options.Contains(cdSolidColor))
        cc.Flags |= CC_SOLIDCOLOR;
    if (dialog.Options.Contains(cdAnyColor))
        cc.Flags |= CC_ANYCOLOR;
    if (!ChooseColorA(&cc))
        return false;
    // Only an accepted dialog changes Color.
    dialog.Color = static_cast<TColor>(cc.rgbResult);
    return true;
}

} // namespace toolkit_detail
