// The application object: title, the application window, the message loop and the exception box.
#include "toolkit/forms.h"

#include "toolkit/appevnts.h"
#include "toolkit/dialogs.h"
#include "toolkit/sysutils.h"

#include "internal.h"

#include <limits>
#include <new>

// Both globals are built during static initialisation and have no owner. The TApplication
// destructor sets Application back to null only when it is the object being destroyed.
TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

namespace {

std::string ProgramPath() {
    // The buffer is zero-filled and one byte longer than MAX_PATH. When the path is truncated, the
    // returned length is capped at MAX_PATH, so the string never reads past the bytes that were
    // filled.
    char path[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, n < MAX_PATH ? n : MAX_PATH);
}

} // namespace

// ---- TApplication ----

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication() {
    // The forms go first, while the application still answers their questions.
    while (ComponentCount() > 0)
        Components(ComponentCount() - 1)->Free();
    mainForm_ = nullptr;
    if (handle_)
        toolkit_detail::DestroyPresentedWindow(handle_);
    if (Application == this)
        Application = nullptr;
}

std::string TApplication::ExeName() const {
    return ProgramPath();
}

// Without a title that was set, the title is the program's file name without its extension. For
// example, "Calc.exe" gives name "Calc.exe" and ext ".exe", so the title is "Calc".
std::string TApplication::GetTitle() const {
    if (titleSet_)
        return title_;
    const std::string name = ExtractFileName(ProgramPath());
    const std::string ext = ExtractFileExt(name);
    return name.substr(0, name.size() - ext.size());
}

void TApplication::SetTitle(std::string v) {
    title_ = std::move(v);
    // Any call marks the title as set, even to "" or to the derived text, so GetTitle stops
    // deriving it. The caption only follows if the window already exists.
    titleSet_ = true;
    if (handle_)
        toolkit_detail::SetPresentedCaption(handle_, title_);
}

void TApplication::SetHint(std::string v) {
    // Setting the same text again fires no hint handlers.
    if (v == hint_)
        return;
    hint_ = std::move(v);
    toolkit_detail::FireHint();
}

HWND TApplication::Handle() {
    // The window is created on first use; Initialize and Run both call this so it exists before
    // the loop. Its window procedure ignores every message.
    if (!handle_) {
        // A window of no size that stands for the program on the task bar.
        toolkit_detail::WindowSpec spec;
        spec.className = "TApplication";
        spec.caption = GetTitle();
        spec.visible = true;
        spec.bounds = RECT{0, 0, 0, 0};
        handle_ = toolkit_detail::CreatePresentedWindow(
            spec, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    }
    return handle_;
}

void TApplication::Initialize() {
    Handle();
}

void TApplication::FormCreated(TCustomForm* form) {
    // AfterConstruction runs first. Only the first form created becomes the main form; later forms
    // never replace it.
    form->AfterConstruction();
    if (!mainForm_)
        mainForm_ = form;
}

void TApplication::Run() {
    Handle();
    // The stop flag is cleared before the loop so an earlier Stop cannot end this run at once. It
    // is cleared again afterwards so this run's Stop does not carry into the next one. The loop
    // ends on Terminate, Stop or the spent run budget.
    toolkit_detail::RequestStop(false);
    toolkit_detail::RunWithin([this] { return terminated_ || toolkit_detail::StopRequested(); },
                              toolkit_detail::RunBudget());
    toolkit_detail::RequestStop(false);
}

void TApplication::Terminate() {
    // This only sets the flag; Run's loop returns when it next checks its condition.
    terminated_ = true;
}

void TApplication::ProcessMessages() {
    toolkit_detail::Pump();
}

void TApplication::HandleException(TObject* Sender) {
    // Called outside a handler it does nothing. Otherwise it rethrows the exception in flight to
    // sort it by type. Failure propagates to the caller and EAbort is silent. An Exception goes to
    // OnException when set, otherwise to the box. bad_alloc becomes an out-of-memory box, other
    // std::exception types are wrapped by their message, and unknown exceptions get an empty
    // message.
    if (!std::current_exception())
        return;
    try {
        throw;
    } catch (const toolkit_detail::Failure&) {
        throw;
    } catch (const EAbort&) {
    } catch (Exception& e) {
        if (OnException)
            OnException(Sender, &e);
        else
            ShowException(&e);
    } catch (const std::bad_alloc&) {
        EOutOfMemory e("Out of memory");
        ShowException(&e);
    } catch (const std::exception& e) {
        Exception wrapped(e.what());
        ShowException(&wrapped);
    } catch (...) {
        Exception wrapped("");
        ShowException(&wrapped);
    }
}

// A null E gives an empty text. The box offers no choice, so it answers without a queued answer.
void TApplication::ShowException(const Exception* E) {
    toolkit_detail::BoxRequest box;
    box.kind = toolkit_detail::BoxKind::Exception;
    box.caption = GetTitle();
    box.text = E ? E->Message : std::string();
    box.buttons = 0x10; // stop icon, OK
    toolkit_detail::PresentBox(box);
}

int TApplication::MessageBox(const char* Text, const char* Caption, int Flags) {
    toolkit_detail::BoxRequest box;
    box.kind = toolkit_detail::BoxKind::MessageBox;
    box.caption = Caption ? Caption : GetTitle();
    box.text = Text ? Text : "";
    box.buttons = Flags;
    // The low four bits select the button set, and 0 means OK alone. For example, Flags 0x24 has
    // low bits 4, so the box is a choice. A null Caption falls back to the title.
    box.choice = (Flags & 0xF) != 0; // anything but MB_OK
    box.defaultAnswer = 1;           // IDOK
    return toolkit_detail::PresentBox(box);
}

const char* TApplication::ClassName() const {
    return "TApplication";
}

// ---- TScreen ----

TScreen::TScreen(TComponent* owner)
    : TComponent(owner), pixelsPerInch_(toolkit_detail::SystemPixelsPerInch()) {}

int TScreen::GetWidth() const {
    return toolkit_detail::ScreenWidth();
}

int TScreen::GetHeight() const {
    return toolkit_detail::ScreenHeight();
}

const char* TScreen::ClassName() const {
    return "TScreen";
}

// ---- TApplicationEvents ----

TApplicationEvents::TApplicationEvents(TComponent* owner) : TComponent(owner) {
    toolkit_detail::RegisterAppEvents(this);
}

TApplicationEvents::~TApplicationEvents() {
    toolkit_detail::UnregisterAppEvents(this);
}

const char* TApplicationEvents::ClassName() const {
    return "TApplicationEvents";
}

// ---- boxes ----

namespace {

int ButtonBits(TMsgDlgButtons buttons) {
    // Sets bit b for each button from mbYes to mbHelp, so {mbOK} gives 1 << mbOK, as ShowMessage
    // uses.
    int bits = 0;
    for (int b = mbYes; b <= mbHelp; ++b)
        if (buttons.Contains(static_cast<TMsgDlgBtn>(b)))
            bits |= 1 << b;
    return bits;
}

// The programs speak Russian: the boxes are captioned as the Russian system captions them.
const char* DialogCaption(TMsgDlgType type) {
    switch (type) {
    case mtWarning:
        return "\xCF\xF0\xE5\xE4\xF3\xEF\xF0\xE5\xE6\xE4\xE5\xED\xE8\xE5"; // Предупреждение
    case mtError:
        return "\xCE\xF8\xE8\xE1\xEA\xE0"; // Ошибка
    case mtInformation:
        return "\xC8\xED\xF4\xEE\xF0\xEC\xE0\xF6\xE8\xFF"; // Информация
    case mtConfirmation:
        return "\xCF\xEE\xE4\xF2\xE2\xE5\xF0\xE6\xE4\xE5\xED\xE8\xE5"; // Подтверждение
    default:
        // Any other type returns null, and MessageDlg then uses the application title.
        return nullptr;
    }
}

} // namespace

void ShowMessage(const std::string& Msg) {
    toolkit_detail::BoxRequest box;
    box.kind = toolkit_detail::BoxKind::Message;
    // ShowMessage works without an application, using an empty caption. Its box offers only OK and
    // answers mrOk.
    box.caption = Application ? Application->GetTitle() : std::string();
    box.text = Msg;
    box.buttons = 1 << mbOK;
    box.defaultAnswer = mrOk;
    toolkit_detail::PresentBox(box);
}

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
    toolkit_detail::BoxRequest box;
    box.kind = toolkit_detail::BoxKind::Dialog;
    const char* caption = DialogCaption(DlgType);
    box.caption = caption ? caption : (Application ? Application->GetTitle() : std::string());
    box.text = Msg;
    box.dialogType = DlgType;
    box.buttons = ButtonBits(Buttons);
    // The last argument is not used. An empty button set, like OK alone, counts as no choice and
    // answers mrOk.
    box.choice = box.buttons != 0 && box.buttons != (1 << mbOK);
    box.defaultAnswer = mrOk;
    return toolkit_detail::PresentBox(box);
}
