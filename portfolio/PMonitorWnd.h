#pragma once
// CPMonitor: the position monitor's window, a wxGrid over the sheet of
// CPMonitorCore, shown as a "Position %d" tab of the Quote Monitors bar.
// Typing goes through the grid's editors into the sheet's hooks (a changed
// symbol, a changed Type, the CASH row); the context menu carries the
// sheet's commands; quotes come from the hub as WM_QUOTE_CHANGE to the
// window's message handle. What only the host can give (its progress box,
// the Save List dialog, the symbol of the top chart, the documents folder)
// comes in through PositionHostHooks.
#include "platform/base/Messages.h"
#include "platform/ui/MessageWindow.h"
#include "portfolio/PMonitorCore.h"

#include <wx/dialog.h>
#include <wx/grid.h>

#include <functional>
#include <memory>
#include <string>

class CQuoteFactoryWnd;

namespace pv::portfolio {

// The context menu's commands.
namespace pmcmd {
constexpr int kLoad = 32993;
constexpr int kSaveFile = 32997;
constexpr int kSaveServer = 36931;
constexpr int kSortAscending = 33619;
constexpr int kSortDescending = 33620;
constexpr int kCopy = 33002;
constexpr int kCut = 33004;
constexpr int kPaste = 33003;
constexpr int kAddTrade = 36907;
constexpr int kInsertRow = 33618;
constexpr int kRemoveRow = 33000;
constexpr int kClearMonitor = 34226;
constexpr int kPrint = 32994;
constexpr int kNewPosition = 32995;
constexpr int kNewQuote = 32996;
constexpr int kRemoveMonitor = 33578;
constexpr int kDetach = 33586;
constexpr int kProperties = 33001;
} // namespace pmcmd

// Notification codes of the host family (the quote monitor library's).
constexpr unsigned kPwnNewMonitor = 1027;
constexpr unsigned kPwnRemoveMonitor = 1028;
constexpr unsigned kPwnNewPositionMonitor = 1032;
constexpr unsigned kPwnDetach = 1033;
constexpr unsigned kPwnReattach = 1034;

class CPMonitor;

// The record of a position monitor's notifications.
struct PMN_RECORD {
    pv::NMHDR hdr;
    CPMonitor* monitor;  // the sending sheet (Detach and Re-Attach)
};

struct PositionHostHooks {
    // The host's progress box (caption, range); null: no box.
    std::function<void(const std::string& caption, int range)> progressBegin;
    std::function<void(int position)> progressPos;
    std::function<bool()> progressCancelled;
    std::function<void()> progressEnd;
    // The Save List dialog for a new server list; false when cancelled.
    std::function<bool(SaveListValues& values)> saveListDialog;
    // The symbol of the topmost chart window ("" when none).
    std::function<std::string()> topChartSymbol;
    // The documents folder and its change by a file dialog.
    std::function<std::string()> documentsFolder;
    std::function<void(const std::string& folder)> setDocumentsFolder;
};

class CPMonitor : public wxGrid, public CPMonitorCore {
public:
    static constexpr int kFirstId = 3200;
    static constexpr int kLastId = 3299;

    CPMonitor();
    ~CPMonitor() override;

    // Creates the grid window and sets up a new sheet (false when the window
    // cannot be made).
    bool Create(wxWindow* parent, int id, const std::string& title);

    pv::HWND GetSafeHwnd() const { return m_msg.GetSafeHwnd(); }
    void SetNotifyWnd(pv::HWND host) { m_hNotify = host; }
    pv::HWND GetNotifyWnd() const { return m_hNotify; }
    PositionHostHooks m_hooks;

    // The commands of the context menu (and of tests).
    void OnCommand(int id);
    // The context menu at a point of the grid window (client coordinates of
    // the grid's cell area; (-1, -1) from the keyboard).
    void ShowContextMenu(const wxPoint& atGridWindow);
    // The menu as it would open now (tests look at it).
    std::unique_ptr<wxMenu> MakeContextMenu();

    // Destroys the window now, or once a pass with a progress box ends.
    void SafeDestroy();

    // Tests: file dialogs answered here (save: whether it is a save; the
    // path and filter index chosen), modal dialogs run here; the PDF file
    // printing goes to (else PALVENOR_PRINT_PDF, else the printer).
    std::function<bool(bool save, std::string& path, int& filterIndex)> m_chooseFile;
    std::function<int(wxDialog& dialog)> m_runModal;
    std::string m_printPdfPath;
    std::string m_lastMessage;

    // The sheet's picture (docs, tests).
    wxBitmap Picture();

    void RedrawRow(int row) override;
    void RedrawAll() override;

private:
    class Table;
    void InstallServices();
    void SyncTable();
    void OnEditorShown(wxGridEvent& e);
    void OnCellChanged(wxGridEvent& e);
    void OnRightClick(wxGridEvent& e);
    void OnKeyMenu(wxContextMenuEvent& e);
    void SendHostNotify(unsigned code);
    int RunModal(wxDialog& dialog);
    void OnLoad();
    void OnSaveFile();
    void OnSaveToServer();
    void OnAddTrade();
    void OnPrint();
    void OnProperties();
    void Copy(bool cut);
    void Paste();
    bool ChooseFile(bool save, const std::string& title, const std::string& filter, std::string& path,
                    int& filterIndex);
    void PassEnded() override;

    pv::ui::MessageWindow m_msg;
    pv::HWND m_hNotify = nullptr;
    Table* m_table = nullptr;
    int m_tableRows = 0;
    bool m_destroyPending = false;
};

} // namespace pv::portfolio
