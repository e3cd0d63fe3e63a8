#pragma once
// The level II window: a thin toolkit window over CMarketBook. It takes the
// quote hub's WM_DEPTHBOOK_CHANGE and WM_QUOTE_CHANGE through its
// message-layer handle, paints the book into its back buffer and shows it,
// scrolls, watches a maker on a click, forwards typed characters to the
// notify window, and offers its context menu (menu 8005) with the font,
// watch-list and property commands.
//
// Host calling order: construct, Create, InitRealTime, SetNotifyWindow,
// optionally SetMarketList, then SetSymbol for each symbol. Destroying the
// window ends the hub subscription (Reset).
#include "libs/depthbook/MarketBook.h"
#include "platform/ui/MessageWindow.h"

#include <wx/bitmap.h>
#include <wx/window.h>

#include <chrono>
#include <list>
#include <memory>
#include <string>

class CMarketWnd : public wxWindow {
public:
    // Menu 8005 and its commands.
    static constexpr int kMenuId = 8005;
    static constexpr int ID_MM_PROPERTIES = 32771;
    static constexpr int ID_MM_FONT = 32772;
    static constexpr int ID_MM_HEADERFONT = 32773;
    static constexpr int ID_MM_EDITWATCHLIST = 32774;
    static constexpr int ID_MM_CLEARWATCHLIST = 32775;
    // The command of an item of the context menu (0 for none): the items
    // carry ids of the toolkit's range, which any host's toolkit takes.
    static int MenuCommand(int itemId);

    CMarketWnd();
    ~CMarketWnd() override;

    // Creates the window as a child of `parent` (client edge, both scroll
    // bars); fonts and colours take their defaults.
    bool Create(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    // ---- the host protocol
    void InitRealTime(pv::HWND hub) { m_book.InitRealTime(hub); }
    void SetNotifyWindow(pv::HWND notify) { m_book.SetNotifyWindow(notify); }
    int SetSymbol(const char* symbol, int kind) { return m_book.SetSymbol(symbol, kind); }
    void Reset() { m_book.Reset(); }
    std::string GetSymbol() const { return m_book.GetSymbol(); }
    int GetType() const { return m_book.GetType(); }
    pv::HWND GetMessageHwnd() const { return m_msg.GetSafeHwnd(); }

    // ---- the watch list
    void SetMarketList(std::list<std::string>& list) { m_book.SetMarketList(list); }
    void GetMarketList(std::list<std::string>& list) const { m_book.GetMarketList(list); }
    void AddMarketList(const char* id) { m_book.AddMarketList(id); }
    void DelMarketList(const char* id) { m_book.DelMarketList(id); }
    int IsInMarketList(const char* id) const { return m_book.IsInMarketList(id); }
    void ClearMarketList() { m_book.ClearMarketList(); }

    // ---- display
    void UseFractions(int flag) { m_book.UseFractions(flag); }
    int IsUsingFractions() const { return m_book.IsUsingFractions(); }
#define DEPTHBOOK_COLOR(name, slot)                                                            \
    pv::gfx::COLORREF Get##name() const { return m_book.GetColor(CMarketBook::slot); }         \
    pv::gfx::COLORREF Set##name(pv::gfx::COLORREF c) { return m_book.SetColor(CMarketBook::slot, c); }
    DEPTHBOOK_COLOR(TxtColor1, kTxt1)
    DEPTHBOOK_COLOR(TxtColor2, kTxt2)
    DEPTHBOOK_COLOR(TxtColor3, kTxt3)
    DEPTHBOOK_COLOR(TxtColor4, kTxt4)
    DEPTHBOOK_COLOR(CurTxtColor, kCurTxt)
    DEPTHBOOK_COLOR(SelTxtColor, kSelTxt)
    DEPTHBOOK_COLOR(ClosedTxtColor, kClosedTxt)
    DEPTHBOOK_COLOR(ExchTxtColor, kExchTxt)
    DEPTHBOOK_COLOR(HeaderTxtColor, kHeaderTxt)
    DEPTHBOOK_COLOR(BkColor1, kBk1)
    DEPTHBOOK_COLOR(BkColor2, kBk2)
    DEPTHBOOK_COLOR(BkColor3, kBk3)
    DEPTHBOOK_COLOR(BkColor4, kBk4)
    DEPTHBOOK_COLOR(CurBkColor, kCurBk)
    DEPTHBOOK_COLOR(SelBkColor, kSelBk)
    DEPTHBOOK_COLOR(ClosedBkColor, kClosedBk)
    DEPTHBOOK_COLOR(ExchBkColor, kExchBk)
    DEPTHBOOK_COLOR(HeaderBkColor, kHeaderBk)
    DEPTHBOOK_COLOR(WndBkColor, kWndBk)
#undef DEPTHBOOK_COLOR
    using wxWindow::GetFont;
    using wxWindow::SetFont;
    // The body and header fonts; the getters return the bytes written.
    int GetFont(pv::gfx::LogFont* lf) const;
    int SetFont(pv::gfx::LogFont* lf);
    int GetHeaderFont(pv::gfx::LogFont* lf) const;
    int SetHeaderFont(pv::gfx::LogFont* lf);
    void SetExchCols(int count, int* ids, int flag) { m_book.SetExchCols(count, ids, flag); }
    int GetExchCols() const { return m_book.GetExchCols(); }
    int GetExchCols(int* ids, int* count) const { return m_book.GetExchCols(ids, count); }
    int GetExchCols(int** out) const { return m_book.GetExchCols(out); }

    // ---- commands (menu 8005)
    void OnProperties();
    void OnFont();
    void OnHeaderFont();
    void OnEditWatchList();
    void OnClearWatchList();
    void OnMenuCommand(int id);

    // ---- inspection
    CMarketBook& Book() { return m_book; }
    // What the window shows (its back buffer, painted when stale).
    wxBitmap Picture();
    // How many times the back buffer was painted, how many paints came (each
    // shows the buffer's pixels as they are) and how many toolkit pictures
    // of it were made.
    int Paints() const { return m_paints; }
    int Shows() const { return m_shows; }
    int PicturesMade() const { return m_pictures; }
    // The font dialog a command opens; a test or a host may replace it
    // (true on OK with the chosen font).
    static bool (*s_fontDialog)(wxWindow* parent, pv::gfx::LogFont& lf);

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void PaintBuffer();
    void PaintNow();
    void RunFontDialog(bool header);

    CMarketBook m_book;
    pv::ui::MessageWindow m_msg;
    std::unique_ptr<pv::gfx::Canvas> m_buffer;
    std::unique_ptr<pv::gfx::Bitmap> m_bitmap;
    bool m_stale = true;
    int m_paints = 0;
    int m_shows = 0;
    int m_pictures = 0;
    std::chrono::steady_clock::time_point m_lastPaint{};
};
