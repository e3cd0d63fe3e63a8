#pragma once
// The vertical stock ticker window: a thin window over CStockTickerCore
// (whose members the host writes directly). It takes the hub's
// WM_QUOTE_CHANGE on its message-layer handle, runs the scroll timer,
// slides the trade strips by moving the back buffer's pixels, scrolls its
// rows with a vertical scroll bar, opens the in-place symbol editor
// (CSymEdit) and offers the context menu (Load File / Browse List, Clear
// All, Remove Row, Font, Properties). Its host hears of changes as WM_NOTIFY
// (STN_ codes) and gets the characters as WM_CHAR.
#include "libs/tapeline/BackBufferWnd.h"
#include "libs/tapeline/StockTickerCore.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/MessageWindow.h"

#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <chrono>
#include <functional>
#include <string>

class wxMenu;
class CStockTicker;

// The in-place editor: Enter and Escape close it through the ticker;
// losing the focus is an Escape.
class CSymEdit : public wxTextCtrl {
public:
    CSymEdit(CStockTicker* ticker, const wxRect& box, const wxFont& font, const wxString& text);
    bool m_bClosing = false;

private:
    CStockTicker* m_ticker;
};

class CStockTicker : public wxWindow, public tapeline::CStockTickerCore, private tapeline::StockView {
public:
    static constexpr int kMenuId = 7001;
    static constexpr int kIdLoadFile = 32773;
    static constexpr int kIdBrowseList = 32789;
    static constexpr int kIdClearAll = 32787;
    static constexpr int kIdRemoveRow = 32788;
    static constexpr int kIdFont = 32786;
    static constexpr int kIdProperties = 32785;

    CStockTicker();
    ~CStockTicker() override;
    // The ticker's font (the window's own is the toolkit's).
    using tapeline::CStockTickerCore::m_font;

    // Creates the ticker as a visible child (the font, the layout).
    bool Create(wxWindow* parent, int id, const wxString& text);
    pv::HWND GetMessageHwnd() const { return m_msg.GetSafeHwnd(); }
    void SetNotifyWnd(pv::HWND host) { m_pNotifyWnd = host; }

    // Closes the editor: Enter takes its text (CStockTickerCore::EditDone),
    // any other key drops it.
    void EditDone(int key);
    CSymEdit* GetEditor() const { return m_pEdit; }

    // The context menu for a client point (the row under it is the menu's
    // row); the caller owns it. Its items take ids that any host's toolkit
    // takes (platform/ui/LibraryMenuIds.h).
    wxMenu* MakeContextMenu(const wxPoint& at);
    // The command of an item of the menu (0 for none).
    static int MenuCommand(int itemId);
    void OnCommand(int id);
    // Layout after options changed (the host's and the sheet's).
    void ApplyOptions();

    // Choices the test display replaces: the file dialog (true with a path),
    // the font dialog and the properties sheet run.
    std::function<bool(std::string& path)> m_chooseFile;
    std::function<bool(pv::gfx::LogFont& font)> m_chooseFont;
    std::function<int(wxDialog& sheet)> m_runSheet;

    // The window's picture (the changed quotes painted first).
    wxBitmap Picture();
    int StripMoves() const { return m_stripMoves; }

private:
    // StockView
    bool IsWindowVisible() const override { return IsShownOnScreen(); }
    void ScrollStrip(const pv::gfx::Rect& strip, int dx) override;
    void ScrollBand(const pv::gfx::Rect& band, int dy) override;
    void RepaintRect(const pv::gfx::Rect& r) override;
    void InvalidateRect(const pv::gfx::Rect& r) override;
    void RepaintAll() override;
    void SetTimer(int id, int ms) override;
    void KillTimer(int id) override;
    void SetScrollRange(int max, int pos) override;

    void Render(const pv::gfx::Rect& r);
    void ArmNextTick();
    void OpenEditor(const tapeline::ClickAction& a);
    void CloseEditorWithoutText();
    void OnPaint(wxPaintEvent& e);
    void OnSizeEvent(wxSizeEvent& e);
    void OnLeftDown(wxMouseEvent& e);
    void OnLeftDClick(wxMouseEvent& e);
    void OnKey(wxKeyEvent& e);
    void OnCharEvent(wxKeyEvent& e);
    void OnContextMenu(wxContextMenuEvent& e);
    void OnScroll(wxScrollWinEvent& e);
    void LoadFile();
    void FontCommand();
    void Properties();

    pv::ui::MessageWindow m_msg;
    pv::ui::CommandTable m_commands;
    tapeline::BackBuffer m_back;
    pv::gfx::ImageCanvas m_measure{8, 8};
    wxTimer m_timer;  // one-shot, armed for each tick (ArmNextTick)
    std::chrono::milliseconds m_tickInterval{0};
    std::chrono::steady_clock::time_point m_nextTick;
    CSymEdit* m_pEdit = nullptr;
    int m_stripMoves = 0;
    bool m_bPainting = false;
};

// The exported window class without behaviour of its own.
class CLineTicker : public wxWindow {
public:
    CLineTicker();
    ~CLineTicker() override;
};
