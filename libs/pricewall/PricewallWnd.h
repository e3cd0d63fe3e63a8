#pragma once
// The quote monitor window: a thin wx window over CPricewallCore. It lays
// the grid out (MonitorLayout, measured on its back buffer), paints the
// cells into a back buffer and copies it to the screen, scrolls by moving
// the buffer's pixels, hit-tests clicks, opens the in-place editor and the
// context menu (menu 999), and runs the font, print and property commands.
// The core receives the hub's quotes and runs the blink timer on the
// program's message layer; the host hears of everything as WM_NOTIFY,
// WM_CHAR and WM_OPENCHART on its message window.
#include "libs/pricewall/MonitorCommands.h"
#include "libs/pricewall/MonitorPaint.h"
#include "libs/pricewall/MonitorProps.h"
#include "platform/gfx/ImageCanvas.h"

#include <wx/scrolbar.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class wxMenu;
class CPricewallWnd;

// The in-place editor: Enter, Escape and Tab end it through the monitor;
// losing the focus is an Escape.
class CEditCell : public wxTextCtrl {
public:
    CEditCell(CPricewallWnd* monitor, const wxRect& box, const wxFont& font, const wxString& text, bool selectAll);
    bool m_bClosing = false;

private:
    CPricewallWnd* m_monitor;
};

class CPricewallWnd : public wxWindow,
                      public CPricewallCore,
                      private IPricewallView,
                      private IPricewallDialogs,
                      private IPricewallClipboard,
                      private IPricewallProgress {
public:
    static constexpr int kMenuId = 999;

    // The cell font (the window's own font is the toolkit's).
    using CPricewallCore::m_font;

    CPricewallWnd();
    ~CPricewallWnd() override;

    // Creates the child window (fonts, layout, the 150 ms blink timer).
    bool Create(wxWindow* parent, int id, const std::string& title);

    // ---- Host accessors
    // The host's message window (WM_NOTIFY, WM_CHAR, WM_OPENCHART); null
    // drops every notification.
    void SetNotifyWnd(pv::HWND host);
    // Whether the window itself shows the scroll bar (0 horizontal, 1
    // vertical); a monitor in a tab leaves the horizontal one to the host.
    void ActivateScroll(int bar, int on);
    void GetMonitorScrollRange(int bar, int& min, int& max) const;
    int GetMonitorScrollPos(int bar) const;
    // Scrolls to a first column (the host's scroll bar).
    void ScrollToColumn(int col) { DoHScroll(kScrollThumbPosition, col); }
    bool AreColHeadingsVisible() const { return m_layout.AreColHeadingsVisible(*this); }

    // ---- Layout and geometry
    void RecalcFormat() override;
    void RecalcLayout(int cx, int cy);
    void RecalcLayout() override { RecalcLayout(0, 0); }
    const MonitorLayout& Layout() const { return m_layout; }
    int PtToCell(const wxPoint& p) const { return m_layout.PtToCell(*this, p.x, p.y); }
    bool GetVisibleCellRect(int flat, wxRect& r) const;

    // ---- Commands (menu 999)
    // The context menu; its items take ids that any host's toolkit takes
    // (platform/ui/LibraryMenuIds.h).
    wxMenu* MakeContextMenu(const wxPoint& at);
    // The command of an item of the menu as it was last built (0 for none).
    unsigned MenuCommand(int itemId) const;
    void OnCommand(unsigned id);
    void OnSetfont();
    void OnPrintPricewall();
    void OnProperties();
    void OnColumnProperties();
    int ContextColumn() const { return m_nContextCol; }
    CEditCell* GetEditor() const { return m_pEditCell; }
    void EndEditor(unsigned key);

    // ---- What tests and the host replace
    // The file dialog (true with a path), the font dialog, a modal sheet or
    // dialog run, and the PDF file printing writes to (empty: the printer).
    std::function<bool(const FileDialogRequest&, std::string& path)> m_chooseFile;
    std::function<bool(pv::gfx::LogFont& font)> m_chooseFont;
    std::function<int(wxWindow& dialog)> m_runModal;
    std::string m_printPdfPath;
    // The text of the last message box the monitor showed.
    std::string m_lastMessage;

    wxBitmap Picture();
    int RowMoves() const { return m_rowMoves; }
    int ColumnMoves() const { return m_colMoves; }
    bool PendingDestroy() const { return m_bDestroyPending; }
    // Deferred while a bulk load lets messages through (its progress box).
    bool Destroy() override;

    // The update of the window (UpdateNow) is gathered: however many quote
    // changes and blink steps ask for it while messages wait in the queue,
    // the window paints once, right after the messages already queued.
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM lParam) override;
    // The parts waiting to be painted (kept to kMaxDirty rectangles; past
    // that, the whole window waits).
    static constexpr std::size_t kMaxDirty = 64;
    std::size_t DirtyCount() const { return m_dirty.size(); }
    bool WholeWindowDirty() const { return m_dirtyAll; }
    bool UpdatePending() const { return m_updatePosted; }

private:
    // IPricewallView
    void InvalidateCell(const CQuoteCell* cell) override;
    void InvalidateFlat(int flat) override;
    void InvalidateAll() override;
    void UpdateNow() override;
    void SetWindowText(const std::string& text) override;
    void ScrollToFlat(int flat, bool rows) override;
    void ScrollRowsTo(int row) override { DoVScroll(kScrollThumbPosition, row); }
    void ScrollColsTo(int col) override { DoHScroll(kScrollThumbPosition, col); }
    void OpenEditor(const std::string& text, bool selectAll) override;
    void CloseEditor() override;
    bool IsVisible() const override { return IsShownOnScreen(); }
    // IPricewallDialogs
    bool AskFile(const FileDialogRequest& request, std::string& path, int& filterIndex) override;
    void Message(const std::string& text, int icon) override;
    // IPricewallClipboard
    bool HasText() override;
    bool GetText(std::string& text) override;
    bool SetText(const std::string& text) override;
    // IPricewallProgress
    void Begin(const std::string& caption, int low, int high) override;
    void SetPos(int pos) override;
    bool TestCancel() override;
    void End() override;

    void Invalidate(const pv::gfx::Rect& r);
    void PaintDirty();
    void DoVScroll(int code, int thumb);
    void DoHScroll(int code, int thumb);
    void UpdateScrollBars();
    int RunModal(wxWindow& dialog);
    void OnPaint(wxPaintEvent& e);
    void OnSizeEvent(wxSizeEvent& e);
    void OnLeftDown(wxMouseEvent& e);
    void OnLeftDClick(wxMouseEvent& e);
    void OnKey(wxKeyEvent& e);
    void OnCharEvent(wxKeyEvent& e);
    void OnContextMenu(wxContextMenuEvent& e);
    void OnScroll(wxScrollWinEvent& e);
    void OnShow(wxShowEvent& e);

    MonitorLayout m_layout;
    std::unique_ptr<pv::gfx::ImageCanvas> m_back;
    pv::gfx::ImageCanvas m_measure{8, 8};
    std::vector<pv::gfx::Rect> m_dirty;
    bool m_dirtyAll = false;
    bool m_updatePosted = false;
    // The menu as it was built: its states answer the update passes. Its
    // items' ids with their commands.
    std::vector<MonitorMenuItem> m_menuModel;
    std::map<int, unsigned> m_menuCommands;
    std::unique_ptr<MessageNotify> m_notify;
    pv::HWND m_hNotify = nullptr;
    CEditCell* m_pEditCell = nullptr;
    class CQMProgressDlg* m_progressDlg = nullptr;
    int m_nContextCol = 0;
    int m_rowMoves = 0, m_colMoves = 0;
    bool m_bDestroyPending = false;
    // While the context menu is open: the menu takes the keyboard from the
    // monitor, but the selection it works on stays.
    bool m_inMenu = false;
};
