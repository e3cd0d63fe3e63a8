/*
 * Turns alarms into coloured list rows, announces them and carries out the list's commands.
 * CMsgBoard gets events from the hub's messages, makes a record for an event not met before, keeps
 * it in m_items and has CAlarmList insert a row whose item data is a bare pointer to that record.
 * Sorting, symbol lookup and clearing go through this pointer, so a record must outlive its row;
 * the list deletes the row first and then lets the board drop the record through freeRow. A list
 * with board 0 leaves its records to their owner.
 */
#include "app/ui/AlertsBoard.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/ProgressDlg.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ScrollBarRoom.h"
#include "platform/ui/SymbolKeys.h"
#include "quotes/QuoteHub.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/sound.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>

namespace {

AlertFormats BoardFormats() {
    AlertFormats f;
    f.price = [](float v, int plus) { return CKestroConfig::FormatPrice(v, plus); };
    f.large = [](float v, int oneDecimal) { return CKestroConfig::FormatLargeNumber(v, oneDecimal); };
    return f;
}

std::string AlertLower(std::string s) {
    // tolower takes values of unsigned char: the byte 0xE9 would be -23 as a signed char, which is
    // outside its range.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The sort hands over the item data of two rows, which are the record pointers set by InsertRow
// and not row numbers. The third value is the list itself, because a plain function has no other
// way to reach m_sort.
int wxCALLBACK AlertCompare(wxIntPtr a, wxIntPtr b, wxIntPtr list) {
    const auto* l = reinterpret_cast<const CAlarmList*>(list);
    return CompareAlertItems(*reinterpret_cast<const CMsgItem*>(a), *reinterpret_cast<const CMsgItem*>(b),
                             l->m_sort.column, l->m_sort.ascending);
}

} // namespace

bool LetterToSymbolEntry(const wxKeyEvent& key) {
    const int code = key.GetKeyCode();
    // The range is tested before isalpha, which is not defined for large key codes: 'A' is 65 and
    // passes, the left arrow is 314 and stops here.
    if (code <= 0 || code >= 128 || !std::isalpha(code) || !pv::ui::TypesSymbolCharacter(key)) return false;
    theApp.EnterSymbol(code);
    return true;
}

wxColour AlertRowColour(int direction) {
    switch (direction) {
    case 1: return wxColour(0, 128, 0);
    case 2: return wxColour(128, 0, 0);
    default: return wxColour(0, 0, 128);
    }
}

CAlarmList::CAlarmList(wxWindow* parent, int id, int board)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | (board ? wxBORDER_SUNKEN : wxBORDER_NONE)),
      m_board(board) {
    // Set before the columns are made, because their widths are measured with the list's font.
    SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    SetBackgroundColour(*wxWHITE);
    for (int c = 0; c < kAlertColumns; ++c)
        AppendColumn(kAlertHeaders[c], wxLIST_FORMAT_LEFT, GetTextExtent(kAlertSamples[c]).x + 12);  // with the cell margins
    Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortBy(e.GetColumn()); });
    Bind(wxEVT_LIST_ITEM_SELECTED, &CAlarmList::OnSelected, this);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) {
        const std::string symbol = RowSymbol(e.GetIndex());
        if (!symbol.empty()) theApp.OpenChart(symbol, -1);
    });
    // The list's own key event (its list event carries no modifiers).
    Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& e) {
        if (!LetterToSymbolEntry(e)) e.Skip();
    });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        const wxPoint at = e.GetPosition();
        // A menu opened from the keyboard has no mouse position and appears near the list's
        // corner; a mouse position comes in screen coordinates.
        ShowContextMenu(at == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(at));
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ChartFirstSelected(); }, kIdChart);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CopyToBrowseList(); }, kIdCopyToBrowse);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ClearAll(); }, kIdClearAll);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ClearSelected(); }, kIdClearSelected);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { RefreshAlarms(); }, kIdRefresh);
    for (int id : {kIdChart, kIdCopyToBrowse})
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(GetItemCount() > 0); }, id);
    // These stay enabled on an empty list, since Refresh is a way to fill it and clearing nothing
    // does no harm.
    for (int id : {kIdClearAll, kIdClearSelected, kIdRefresh})
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, id);
}

bool CAlarmList::InsertRow(CMsgItem* item, const ALARM_EVENT* event) {
    const long row = InsertItem(0, pv::ui::FromCp(item->symbol));
    if (row < 0) return false;
    // The row keeps the address alone, so whoever owns the record must hold it until the row is
    // deleted.
    SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(item));
    const AlertRowTexts texts = AlertRowText(*item, event, BoardFormats());
    // Column 0 got the symbol when the row was inserted.
    for (int c = 1; c < kAlertColumns; ++c)
        if (!texts[static_cast<std::size_t>(c)].empty())
            SetItem(row, c, pv::ui::FromCp(texts[static_cast<std::size_t>(c)]));
    SetItemTextColour(row, AlertRowColour(item->direction));
    SetItemBackgroundColour(row, *wxWHITE);
    return true;
}

std::string CAlarmList::RowSymbol(long row) const {
    // GetNextItem gives -1 when no row is selected; callers pass that straight in and get an empty
    // symbol.
    if (row < 0 || row >= GetItemCount()) return std::string();
    const CMsgItem* item = Item(row);
    return item ? item->symbol : std::string();
}

void CAlarmList::SortBy(int column) {
    m_sort.Click(column);
    SortNow();
}

void CAlarmList::SortNow() { SortItems(AlertCompare, reinterpret_cast<wxIntPtr>(this)); }

void CAlarmList::OnSelected(wxListEvent& event) {
    event.Skip();
    // While several rows are being selected the charts are left alone.
    if (GetItemCount() == 0 || GetSelectedItemCount() != 1) return;
    const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    const std::string symbol = RowSymbol(row);
    // Case is ignored, so picking "ibm" after "IBM" does not load the same symbol again.
    if (symbol.empty() || AlertLower(symbol) == AlertLower(m_lastSelected)) return;
    m_lastSelected = symbol;
    if (g_config.GetStartupOption(4)) theApp.LoadSymbolInCharts(symbol, -1);
    if (g_config.GetStartupOption(5)) theApp.SetCurrentSymbol(symbol, -1, nullptr);
}

void CAlarmList::ChartFirstSelected() {
    const std::string symbol = RowSymbol(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    if (!symbol.empty()) theApp.OpenChart(symbol, -1);
}

std::vector<std::string> CAlarmList::CopySymbols() const {
    std::vector<std::string> symbols;
    // One selected row does not count as a choice: of five rows with symbols, one selected still
    // copies five, and two selected copy two. Repeated symbols are kept.
    const bool selected = GetSelectedItemCount() > 1;
    for (long row = 0; row < GetItemCount(); ++row) {
        if (selected && !(GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED)) continue;
        const std::string symbol = RowSymbol(row);
        if (!symbol.empty()) symbols.push_back(symbol);
    }
    return symbols;
}

void CAlarmList::CopyToBrowseList() {
    std::vector<std::string> symbols = CopySymbols();
    if (symbols.empty()) return;
    CISList& active = theApp.m_activeList;
    active.EnsureInstance();
    // EnsureInstance comes first because the server call needs the instance id. If the server
    // refuses, the active list keeps its properties and its modified mark.
    if (!theApp.m_server.AddToWorkList(&symbols, 1, active.m_instanceId)) return;
    active.ClearProperties();
    active.m_modified = true;
    std::string call = "work_list_clear(0)";
    std::unique_ptr<CResultSet> set(theApp.m_server.Query(call, kServerData));
    active.UpdateFromInstanceTable(set.get());
    theApp.UpdateListCaptions(1, 1, 1);
}

void CAlarmList::ClearSelected() {
    // Goes from the bottom up because deleting a row moves the later ones: with rows 1 and 2
    // selected, deleting 1 first would put the other at 1 while the loop went on to 2.
    for (long row = GetItemCount() - 1; row >= 0; --row) {
        if (!(GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED)) continue;
        // Read before the row goes, and freed after it, so that no row points to a freed record.
        CMsgItem* item = Item(row);
        DeleteItem(row);
        if (m_board && freeRow) freeRow(item);
    }
}

void CAlarmList::ClearAll() {
    std::vector<CMsgItem*> items;
    // The pointers are collected first, as they cannot be read from the list once its rows are
    // deleted.
    for (long row = 0; row < GetItemCount(); ++row) items.push_back(Item(row));
    DeleteAllItems();
    if (m_board && freeRow)
        for (CMsgItem* item : items) freeRow(item);
}

void CAlarmList::RefreshAlarms() {
    ClearAll();
    Refresh();
    if (!g_config.m_alarmsEnabled) {
        if (pv::MessageBox("Alarms are disabled, do you want to enable Alarms?", pv::MB_YESNO | pv::MB_ICONQUESTION) !=
            pv::IDYES)
            return;
        g_config.m_alarmsEnabled = 1;  // for this run; the settings file keeps its value
    }
    // The rows are already gone by now, so answering No above leaves an empty list.
    if (CQuoteFactoryWnd* hub = theApp.m_quoteFactory.get()) hub->PollAlarms(1, m_board ? 1 : 2);
    if (refreshAlarms) refreshAlarms();
}

void CAlarmList::ShowContextMenu(const wxPoint& at) {
    std::unique_ptr<wxMenu> menu(wxXmlResource::Get()->LoadMenu(wxString::Format("%d", kMenuId)));
    if (!menu) return;
    // The menu pops up on the list itself, so its commands arrive at the wxEVT_MENU handlers bound
    // in the constructor.
    PopupMenu(menu.get(), at);
}

// ---------------------------------------------------------------------------

CMsgBoard::CMsgBoard(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    SetName("CMsgBoard");
    m_msg.Attach(this);
    m_msg.On(WM_ALARM_EVENT, [this](pv::WPARAM, pv::LPARAM l) -> pv::LRESULT {
        if (l) AddAlarm(reinterpret_cast<const ALARM_EVENT*>(l), false);
        return 0;
    });
    m_msg.On(WM_ALARM_LOADALL, [this](pv::WPARAM, pv::LPARAM) -> pv::LRESULT {
        LoadAll();
        return 0;
    });
    m_list = new CAlarmList(this, 1, 1);
    // Erasing the map entry destroys the record, so the list calls this after its row is gone.
    m_list->freeRow = [this](CMsgItem* item) { m_items.erase(item); };
    // Made smaller than the list's scroll bars need (its neighbours dragged
    // over the bar), the board clips the list.
    m_list->SetMinSize(pv::ui::ScrollBarRoom(wxSize()));
    auto* sizer = new pv::ui::LeastSizeBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND);
    SetSizer(sizer);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

CMsgBoard::~CMsgBoard() {
    // The message handlers capture this and use m_list and m_items, so the message target is taken
    // down while those members still exist.
    m_msg.Attach(nullptr);
    m_msg.DestroyTarget();
}

void CMsgBoard::Own(std::unique_ptr<CMsgItem> item) {
    CMsgItem* raw = item.get();
    // The record is stored before the row refers to it; if the row cannot be inserted, erasing the
    // entry destroys the record again.
    m_items.emplace(raw, std::move(item));
    if (!m_list->InsertRow(raw, nullptr)) m_items.erase(raw);
}

void CMsgBoard::AddAlarm(const ALARM_EVENT* event, bool bulk) {
    // The new row goes in at the top, so the list no longer keeps the order of a clicked column.
    m_list->m_sort.Reset();
    // insert both tests and records the event's address, so an event that was posted live and
    // turns up again in LoadAll makes one row.
    if (!event || !m_shown.insert(event).second) return;
    std::unique_ptr<CMsgItem> item = MakeAlarmItem(*event, std::time(nullptr));
    if (!item) return;
    CMsgItem* raw = item.get();
    // Copied now, because item is empty once it has been moved into the map.
    const bool hasQuote = item->hasQuote;
    const int direction = item->direction;
    m_items.emplace(raw, std::move(item));
    if (!m_list->InsertRow(raw, event)) {
        m_items.erase(raw);
        return;
    }
    if (setIndicator) setIndicator(AlertIndicatorState(direction));
    // The callback may fill scratch and return its address, so scratch has to live until the
    // decision below is made.
    ALARM_NOTIFY scratch;
    const ALARM_NOTIFY* entry = notifyEntry ? notifyEntry(event->alarmId, scratch) : nullptr;
    Announce(DecideAlarmAnnounce(entry, hasQuote, bulk, g_config.m_soundPopupOnMonitored,
                                 g_config.m_alarmSoundsEnabled));
}

void CMsgBoard::AddMonitorAlarm(const std::string& symbol, const std::string& text, int direction,
                                const RTQUOTE* quote) {
    // There is no hub event behind this alert, so no duplicate check applies: two equal calls give
    // two rows. The quote is copied into the record, and no sound or popup is asked for here.
    auto item = std::make_unique<CMsgItem>();
    item->symbol = symbol;
    item->alertText = text;
    item->direction = direction;
    item->time = std::time(nullptr);
    if (quote) {
        item->quote = *quote;
        item->hasQuote = true;
    }
    Own(std::move(item));
    if (setIndicator) setIndicator(AlertIndicatorState(direction));
    m_list->m_sort.Reset();
}

void CMsgBoard::SortAlarms() {
    m_list->m_sort.ByTime();
    m_list->SortNow();
}

void CMsgBoard::LoadAll() {
    CQuoteFactoryWnd* hub = theApp.m_quoteFactory.get();
    if (!hub) return;
    const auto& events = hub->AlarmEvents();
    // A long load shows its progress and can be cancelled.
    std::unique_ptr<CProgressDlg> progress;
    // 99 events load without a dialog, 100 bring one up; if it cannot be created, the load runs on
    // without it.
    if (events.size() >= 100) {
        progress = std::make_unique<CProgressDlg>();
        if (progress->Create(this)) {
            progress->GetDialog()->SetTitle("Loading Alarms");
            progress->SetRange(0, static_cast<int>(events.size()));
        } else {
            progress.reset();
        }
    }
    for (const auto& event : events) {
        // Cancelling keeps the rows added so far. The remaining events were not yet entered in
        // m_shown, so a later load can still add them.
        if (progress && progress->CheckCancelButton()) break;
        AddAlarm(event.get(), true);
        if (progress) progress->StepIt();
    }
    if (progress) progress->DestroyWindow();
}

void CMsgBoard::Announce(const AlarmAnnounce& a) {
    m_lastSound.clear();
    if (a.beep) {
        wxBell();
        // A sound file handled below replaces this text, so m_lastSound names the last sound made.
        m_lastSound = "beep";
    }
    if (a.play) {
        struct stat st {};
        // A directory also passes stat, hence the test for a regular file.
        const bool exists = ::stat(a.file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        // A file that is not there, or that the desktop cannot play, rings
        // the default sound instead.
        if (exists && wxSound::Play(pv::ui::FromPath(a.file), wxSOUND_ASYNC)) {
            m_lastSound = "play " + a.file;
        } else {
            wxBell();
            m_lastSound = "bell";
        }
    }
    if (a.popup) {
        ++m_popups;
        if (showBoard) showBoard();
    }
}
