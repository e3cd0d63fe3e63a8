#pragma once
// The ticker tape window: a thin window over CTickerTapeCore (whose members
// the host writes directly). It takes the hub's WM_NEWTICKERITEM on its
// message-layer handle, paints the core's picture into its back buffer,
// moves the buffer's pixels up a line when a new line starts, and offers the
// context menu (data sources, Clear, the two fonts, Properties) whose
// effects it reports to its host as WM_NOTIFY (TKN_ codes). Characters go
// on to the host as WM_CHAR.
#include "libs/tapeline/BackBufferWnd.h"
#include "libs/tapeline/TapeCore.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/MessageWindow.h"

#include <wx/dialog.h>
#include <wx/window.h>

#include <functional>
#include <string>

class wxMenu;

constexpr unsigned TKN_CONTEXTMENU = 1114;
constexpr unsigned TKN_SOURCELIST = 1116;
constexpr unsigned TKN_PROPERTIES = 1117;
constexpr unsigned TKN_FONTCHANGED = 1118;
constexpr unsigned TKN_SETDATASOURCE = 1119;
struct NMTICKERSOURCE {
    pv::NMHDR hdr;
    int index;
    int state;
};
// A character typed in a ticker window, forwarded to its host.
constexpr pv::UINT kWmChar = 0x0102;
// Forwards the character of `e` to `host` (none: nothing) when it types
// one: with Ctrl, Alt or Meta the key is a command, which goes on to the
// frame's menus and accelerators. The event goes on either way.
void ForwardTickerChar(pv::HWND host, wxKeyEvent& e);
// The name the items of the tickers' menus take their ids by.
constexpr const char* kTickerMenus = "tapeline";
// Runs the command of a chosen menu item (none: nothing) as the item's own
// command event would: the window's table first, then up the window chain
// to the host's router.
void RunTickerMenuCommand(wxWindow* owner, int command);

class CTickerWnd : public wxWindow, public tapeline::CTickerTapeCore, private tapeline::TapeView {
public:
    static constexpr int kMenuId = 7007;
    static constexpr int kIdSymbolFont = 32771;
    static constexpr int kIdFont = 32772;
    static constexpr int kIdClear = 32787;
    static constexpr int kIdProperties = 32785;
    static constexpr int kIdSourceList = 32790;
    static constexpr int kIdAddSymbol = 32791;
    static constexpr int kIdEditTickers = 32792;

    CTickerWnd();
    ~CTickerWnd() override;

    // Creates the tape as a visible child: the empty page, the two fonts
    // and the layout.
    bool Create(wxWindow* parent, int id);

    // The host: its message-layer handle, which gets the TKN_ codes and the
    // characters.
    pv::HWND m_pNotifyWnd = nullptr;
    // The tape's own handle (what the hub sends WM_NEWTICKERITEM to).
    pv::HWND GetMessageHwnd() const { return m_msg.GetSafeHwnd(); }

    void ReCalcLayout();
    void ReformatItems(int recalcWidths, int reformatTexts);
    int AddQuote(const CTickerData* data);
    int AddBidAskQuote(const CTickerData* data);
    int AddAlarm(const char* symbol, const char* text, int colorFlag);
    int AddText(const char* text, int colorFlag);
    void Clear();

    // The context menu as it opens at a client point (TKN_CONTEXTMENU sent
    // first); the caller owns it. Its items take ids that any host's toolkit
    // takes (platform/ui/LibraryMenuIds.h).
    wxMenu* MakeContextMenu();
    // The command of an item of the menu (0 for none).
    static int MenuCommand(int itemId);
    // Runs a command of the menu (or of the tape's message map).
    void OnCommand(int id);

    // Choices the test display replaces: the font dialog (true with the
    // chosen font) and the properties sheet run (the sheet's result).
    std::function<bool(pv::gfx::LogFont& font)> m_chooseFont;
    std::function<int(wxDialog& sheet)> m_runSheet;

    // What the window shows.
    wxBitmap Picture() const { return m_back.ToBitmap(); }
    int Repaints() const { return m_repaints; }

private:
    void ScrollBandUp(int top, int bottom, int dy) override;
    void RepaintRect(const pv::gfx::Rect& r) override;
    void Render(const pv::gfx::Rect& r);
    void RenderAll();
    void Notify(unsigned code, int index = 0, int state = 0);
    void OnPaint(wxPaintEvent& e);
    void OnSizeEvent(wxSizeEvent& e);
    void OnContextMenu(wxContextMenuEvent& e);
    void OnCharEvent(wxKeyEvent& e);
    void FontCommand(pv::gfx::LogFont& font);
    void Properties();
    pv::gfx::Canvas* MeasureDc() { return &m_measure; }

    pv::ui::MessageWindow m_msg;
    pv::ui::CommandTable m_commands;
    tapeline::BackBuffer m_back;
    pv::gfx::ImageCanvas m_measure{8, 8};
    int m_repaints = 0;
    bool m_left = false;
};

// Conversions between the Canvas's fonts and the toolkit's (96 pixels an
// inch on both sides).
wxFont TapelineWxFont(const pv::gfx::LogFont& font);
pv::gfx::LogFont TapelineLogFont(const wxFont& font);
// A font dialog of screen fonts without effects; true with the choice.
bool TapelineChooseFont(wxWindow* parent, pv::gfx::LogFont& font);
