// Forms as real windows: class, styles of the border styles, client size, stay-on-top, layered
// attributes, bounds both ways, background colour.
#include <presentation_support.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using wine_test::Pixels;
using wine_test::Pump;

namespace {

// Overrides ClassName so the tests can check that a form's window class takes its name from the
// form's class.
class TTestForm : public TForm {
public:
    using TForm::TForm;
    const char* ClassName() const override { return "TTestForm"; }
};

// Each form has no owner component and is placed at 120,90 with a size of 300 x 200, the window
// rect the first test expects. Nothing is shown until a test calls Show.
std::unique_ptr<TTestForm> NewForm(TFormBorderStyle border = bsNone) {
    auto form = std::make_unique<TTestForm>(nullptr);
    form->BorderStyle = border;
    form->SetBounds(120, 90, 300, 200);
    return form;
}

TEST(FormWindow, IsATopLevelWindowOfTheFormsClassWithItsCaptionAndBounds) {
    auto form = NewForm(bsSingle);
    form->Caption = "\xCF\xF0\xE8\xE2\xE5\xF2"; // "Привет"
    form->Show();
    HWND hwnd = form->Handle();
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(wine_test::ClassOf(hwnd), "TTestForm");
    char text[64] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    EXPECT_STREQ(text, "\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(GetParent(hwnd), nullptr);
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 90);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 200);
    form->Hide();
    EXPECT_FALSE(IsWindowVisible(hwnd));
}

TEST(FormWindow, BorderStylesGiveTheirWindowStylesAndClientSizeMapsThroughTheFrame) {
    // Every bit of styleOn and exOn must be set and every bit of styleOff must be clear. A zero
    // mask makes its check pass trivially.
    struct Case {
        const char* label;
        TFormBorderStyle border;
        DWORD styleOn;
        DWORD styleOff;
        DWORD exOn;
    };
    const Case cases[] = {
        {"none", bsNone, WS_POPUP, WS_CAPTION | WS_THICKFRAME, 0},
        {"single", bsSingle, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
         WS_THICKFRAME, 0},
        {"sizeable", bsSizeable, WS_CAPTION | WS_THICKFRAME, 0, 0},
        {"dialog", bsDialog, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_MINIMIZEBOX | WS_THICKFRAME,
         WS_EX_DLGMODALFRAME},
        {"tool window", bsToolWindow, WS_CAPTION, WS_THICKFRAME, WS_EX_TOOLWINDOW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto form = NewForm(c.border);
        // The client size is set before Show, so the frame must be sized around a 250 x 120 client
        // area, whatever the border adds.
        form->ClientWidth = 250;
        form->ClientHeight = 120;
        form->Show();
        HWND hwnd = form->Handle();
        const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
        const DWORD ex = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE));
        EXPECT_EQ(style & c.styleOn, c.styleOn);
        EXPECT_EQ(style & c.styleOff, 0u);
        EXPECT_EQ(ex & c.exOn, c.exOn);
        RECT client;
        GetClientRect(hwnd, &client);
        EXPECT_EQ(client.right, 250);
        EXPECT_EQ(client.bottom, 120);
        EXPECT_EQ(form->ClientWidth, 250);
        EXPECT_EQ(form->ClientHeight, 120);
        // With no frame, the outer width equals the client width. A framed style adds at least a
        // caption, so the outer height exceeds 120.
        if (c.border == bsNone) {
            EXPECT_EQ(form->Width, 250);
        } else {
            EXPECT_GT(form->Height, 120);
        }
    }
}

TEST(FormWindow, BorderIconsAndAChangedBorderStyleReachTheWindow) {
    auto form = NewForm(bsSingle);
    form->BorderIcons = TBorderIcons{biSystemMenu};
    form->Show();
    HWND hwnd = form->Handle();
    DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));

    // The border style changes on a window that is already shown, and hwnd is not fetched again.
    // The existing handle must be restyled in place. Once the frame is gone, client width and
    // outer width coincide.
    form->ClientWidth = 200;
    form->BorderStyle = bsNone;
    style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_VISIBLE) << "the window stays shown";
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, form->ClientWidth);
    EXPECT_EQ(form->ClientWidth, form->Width);
}

// Forms are owned by the application's window. Wine 8 keeps an owned window in the topmost band
// when it is asked to leave it (Windows takes it out), so the way back is not checked here; no
// form of the system leaves the band at run time.
TEST(FormWindow, StayOnTopIsTheTopmostBand) {
    auto form = NewForm();
    form->Show();
    HWND hwnd = form->Handle();
    EXPECT_FALSE(GetWindowLongPtrA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Setting FormStyle on a shown window must flip WS_EX_TOPMOST on the live handle. The second
    // form checks the same when the style is set before the window exists.
    form->FormStyle = fsStayOnTop;
    EXPECT_TRUE(GetWindowLongPtrA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);

    auto created = NewForm();
    created->FormStyle = fsStayOnTop;
    created->Show();
    EXPECT_TRUE(GetWindowLongPtrA(created->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST(FormWindow, FormsAreOwnedByTheApplicationWindow) {
    auto form = NewForm();
    form->Show();
    // GW_OWNER reads the owner link of a top-level window, not its parent, which the first test
    // shows is null.
    EXPECT_EQ(GetWindow(form->Handle(), GW_OWNER), Application->Handle());
}

TEST(FormWindow, AlphaBlendAndTransparentColorAreTheLayeredAttributes) {
    // value is the alpha and keyColor is the colour key. flags is the LWA_ mask expected back,
    // where 0 means the window must not be layered at all.
    struct Case {
        const char* label;
        bool alpha;
        BYTE value;
        bool key;
        TColor keyColor;
        DWORD flags;
    };
    const Case cases[] = {
        {"alpha", true, 128, false, clBlack, LWA_ALPHA},
        {"colour key", false, 255, true, clBlack, LWA_COLORKEY},
        {"both", true, 40, true, clFuchsia, LWA_ALPHA | LWA_COLORKEY},
        {"neither", false, 255, false, clBlack, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto form = NewForm();
        form->Show();
        HWND hwnd = form->Handle();
        // The values are assigned before the switches, so each case checks that enabling a switch
        // picks up a value already stored on a shown window.
        form->AlphaBlendValue = c.value;
        form->TransparentColorValue = c.keyColor;
        form->AlphaBlend = c.alpha;
        form->TransparentColor = c.key;
        const bool layered = (GetWindowLongPtrA(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
        EXPECT_EQ(layered, c.flags != 0);
        if (!layered)
            continue;
        COLORREF key = CLR_INVALID;
        BYTE alpha = 0;
        DWORD flags = 0xDEAD;
        ASSERT_TRUE(GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags));
        EXPECT_EQ(flags, c.flags);
        // Alpha and key are compared only when their flag is set, since the other output is not
        // meaningful then.
        if (c.flags & LWA_ALPHA) {
            EXPECT_EQ(alpha, c.value);
        }
        if (c.flags & LWA_COLORKEY) {
            EXPECT_EQ(key, static_cast<COLORREF>(c.keyColor));
        }
    }
}

TEST(FormWindow, BoundsFollowTheModelAndTheModelFollowsTheWindow) {
    auto form = NewForm(bsSizeable);
    form->Show();
    HWND hwnd = form->Handle();
    form->SetBounds(60, 70, 340, 260);
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 60);
    EXPECT_EQ(r.top, 70);
    // Right and bottom are left + width and top + height: 60 + 340 = 400 and 70 + 260 = 330.
    EXPECT_EQ(r.right, 400);
    EXPECT_EQ(r.bottom, 330);

    int resized = 0;
    form->OnResize = [&](TObject*) { ++resized; };
    // Moving the native window directly must update the model, and this single size change must
    // fire OnResize exactly once.
    SetWindowPos(hwnd, nullptr, 10, 20, 310, 230, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(form->Left, 10);
    EXPECT_EQ(form->Top, 20);
    EXPECT_EQ(form->Width, 310);
    EXPECT_EQ(form->Height, 230);
    EXPECT_EQ(resized, 1);

    // With MaxWidth at 320, a request for 500 is clamped, and both the model and the native window
    // end at 320.
    form->Constraints.MaxWidth = 320;
    SetWindowPos(hwnd, nullptr, 10, 20, 500, 230, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(form->Width, 320);
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.right - r.left, 320) << "the window takes the model's limit";
}

TEST(FormWindow, TheBackgroundIsTheFormsColourAndFollowsIt) {
    auto form = NewForm();
    form->Color = clMaroon;
    form->Show();
    Pump();
    {
        const Pixels p(form->Handle());
        EXPECT_EQ(p.At(5, 5), static_cast<COLORREF>(clMaroon));
        // Count equal to Width × Height means every captured pixel is the form colour.
        EXPECT_EQ(p.Count(static_cast<COLORREF>(clMaroon)), p.Width() * p.Height());
    }
    // Setting Color on a shown form must repaint it, and the pump lets that happen before the
    // second capture.
    form->Color = 5310424;
    Pump();
    const Pixels p(form->Handle());
    EXPECT_EQ(p.At(150, 100), static_cast<COLORREF>(5310424));
}

TEST(FormWindow, CloseMessageClosesTheFormThroughItsEvents) {
    auto form = NewForm();
    int asked = 0;
    bool allow = false;
    form->OnCloseQuery = [&](TObject*, bool& canClose) {
        ++asked;
        canClose = allow;
    };
    form->Show();
    HWND hwnd = form->Handle();
    // SendMessageA delivers synchronously, so OnCloseQuery has already run on the next line. With
    // canClose false the form stays visible.
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form->Visible);
    EXPECT_TRUE(IsWindow(hwnd)) << "WM_CLOSE never destroys the window";
    allow = true;
    // A permitted close hides the window.
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(form->Visible);
    EXPECT_FALSE(IsWindowVisible(hwnd));
}

TEST(FormWindow, TextMetricsComeFromTheFontOnARealDeviceContext) {
    TCanvas canvas;
    canvas.Font.Name = "Arial";
    canvas.Font.Height = -40;
    canvas.Font.Style = TFontStyles{fsBold};
    const std::string text = "\xCF\xF0\xE8\xE2\xE5\xF2 12:30"; // "Привет 12:30"

    // The expected extents come from GDI directly, with the same face, height and weight as the
    // canvas font, so the canvas must measure through a real font on a device context.
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontA(-40, 0, 0, 0, FW_BOLD, 0, 0, 0, RUSSIAN_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE expected{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &expected);
    SIZE narrow{};
    GetTextExtentPoint32A(dc, "iiii", 4, &narrow);
    // The old font is selected back before DeleteObject, because a font still selected into a DC
    // should not be deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);

    EXPECT_EQ(canvas.TextWidth(text), expected.cx);
    EXPECT_EQ(canvas.TextHeight(text), expected.cy);
    EXPECT_EQ(canvas.TextWidth("iiii"), narrow.cx);
    EXPECT_LT(canvas.TextWidth("iiii"), canvas.TextWidth("WWWW")) << "proportional, not fixed";
    // Empty text has zero width, but it still has the height of a line.
    EXPECT_EQ(canvas.TextWidth(""), 0);
    EXPECT_GT(canvas.TextHeight(""), 0);
}

} // namespace

namespace {

// The user's application: a window of a thread of its own, in front, counting its keys.
class TUserApplication {
public:
    // Starts the message thread and sleeps until Run publishes the handle, so Window() is valid
    // once the constructor returns.
    TUserApplication() {
        thread_ = std::thread([this] { Run(); });
        while (!window_.load())
            Sleep(10);
    }
    // WM_CLOSE is posted so that the window's own thread destroys it and posts quit. That ends the
    // GetMessage loop and lets join return.
    ~TUserApplication() {
        PostMessageA(window_, WM_CLOSE, 0, 0);
        thread_.join();
    }
    HWND Window() const { return window_; }
    int Keys() const { return keys_; }

private:
    // GWLP_USERDATA is still null for messages that arrive before Run stores this pointer, such as
    // those sent during CreateWindowEx, hence the self check.
    static LRESULT CALLBACK Procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<TUserApplication*>(GetWindowLongPtrA(w, GWLP_USERDATA));
        if (m == WM_KEYDOWN && self)
            ++self->keys_;
        if (m == WM_CLOSE) {
            DestroyWindow(w);
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcA(w, m, wp, lp);
    }
    void Run() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Procedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "TestUserApplication";
        RegisterClassA(&wc);
        HWND w = CreateWindowExA(0, wc.lpszClassName, "User", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500,
                                 400, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetForegroundWindow(w);
        // window_ is stored last, after the user data and the foreground request, because storing
        // it releases the waiting constructor.
        window_ = w;
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    std::thread thread_;
    // Both are atomic because the message thread writes them while the test thread reads them.
    std::atomic<HWND> window_{nullptr};
    std::atomic<int> keys_{0};
};

// Polls up to 100 times, pumping between tries, and reports whether the window ended in the
// foreground. It returns at once if the window already is.
bool WaitForForeground(HWND window) {
    for (int i = 0; i < 100 && GetForegroundWindow() != window; ++i)
        Pump(20);
    return GetForegroundWindow() == window;
}

} // namespace

TEST(FormWindow, ANoActivateFormNeverTakesTheActivationFromTheUsersApplication) {
    // In the tray, as the program runs: the application's window hidden.
    ShowWindow(Application->Handle(), SW_HIDE);
    TUserApplication user;
    ASSERT_TRUE(WaitForForeground(user.Window()));
    auto clock = NewForm();
    clock->FormStyle = fsStayOnTop;
    clock->NoActivate = true;
    clock->SetBounds(40, 40, 200, 80);
    clock->Show();
    Pump(200);
    // The flag is on the native window, and showing the form left the user's window in front.
    EXPECT_TRUE(GetWindowLongA(clock->Handle(), GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    EXPECT_EQ(GetForegroundWindow(), user.Window()) << "showing it took the activation";

    // A dialog of the program comes and goes, as when the user ticks the constant clock.
    auto dialog = NewForm(bsDialog);
    dialog->SetBounds(100, 100, 300, 200);
    // The timer fires inside ShowModal's loop. It disables itself first so it acts once, records
    // whether the dialog is in front, then ends the loop through ModalResult.
    TTimer close(nullptr);
    close.Interval = 600;
    bool wasInFront = false;
    close.OnTimer = [&](TObject*) {
        close.Enabled = false;
        wasInFront = GetForegroundWindow() == dialog->Handle();
        dialog->ModalResult = mrOk;
    };
    close.Enabled = true;
    SetForegroundWindow(Application->Handle()); // as the tray menu does
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_TRUE(wasInFront) << "the dialog itself is in front while it is open";
    // Once the dialog is gone, activation must return to the user's window and not pass to the
    // clock.
    const bool userInFront = WaitForForeground(user.Window());

    EXPECT_NE(GetForegroundWindow(), clock->Handle()) << "the clock took the activation";
    EXPECT_NE(GetActiveWindow(), clock->Handle());
    EXPECT_TRUE(userInFront);
    const int before = user.Keys();
    // The user's window counts WM_KEYDOWN, so a rising count shows the Enter reached it. The loop
    // waits a bounded time for the count to rise.
    wine_test::SendKey(VK_RETURN);
    for (int i = 0; i < 50 && user.Keys() == before; ++i)
        Pump(20);
    EXPECT_GT(user.Keys(), before) << "the remote's Enter went elsewhere";
    // The user drags the clock aside: the keys stay with the application.
    wine_test::SendClick(POINT{60, 60});
    Pump(300);
    EXPECT_EQ(GetForegroundWindow(), user.Window()) << "a click made the clock active";
    EXPECT_TRUE(IsWindowVisible(clock->Handle()));
    // The application window hidden at the start is shown again without activating it.
    ShowWindow(Application->Handle(), SW_SHOWNA);
}
