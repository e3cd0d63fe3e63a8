// The "Symbol Entry" window: the template, the seeded edit, the completion
// pop-up under the edit with its owner-drawn rows, the list's keys, and the
// result fields a caller reads.
#include "tests/ui/support/DialogChecks.h"
#include "tests/ui/support/RealInput.h"
#include "tests/ui/support/WxTestEnv.h"

#include "app/ui/SymbolDlg.h"
#include "platform/ui/WxEventLoop.h"
#include "server/ResultSet.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdlib>

namespace {

using uitest::Pump;
using uitest::PumpUntil;

CResultSet* Directory() {
    const std::vector<std::string> lines = {
        "x;delimiter=~;field_count=5;row_count=3;", "Ticker~Company Name~Exchange~Security Type~ID",
        "TRIB~Tribrizel Partners~OTB~stock~127", "AJZ~Tribeltri Bond Fund~PVX~fund~277",
        "KTR~Kastri Holdings~KSE~stock~88"};
    return ParseResultSetLines(lines, 0);
}

struct Services {
    SymbolEntryServices s;
    std::vector<std::string> calls;
    Services() {
        s.isConnected = [] { return true; };
        s.query = [this](std::string& call) -> CResultSet* {
            calls.push_back(call);
            return call.rfind("symbol_directory_lookup", 0) == 0 ? Directory() : nullptr;
        };
        s.execute = [this](const std::string& call) { calls.push_back(call); };
        s.addMruSymbol = [](const std::string&) {};
    }
};

// Paints the dialog and its pop-up into one picture (docs/images when asked).
void SavePicture(CSymbolDlg& dlg, const char* name) {
    const char* dir = std::getenv("PV_UI_SCREENSHOT_DIR");
    if (!dir || !*dir)
        return;
    const wxRect d = dlg.GetScreenRect();
    const wxRect p = dlg.Popup()->GetScreenRect();
    const wxRect all = d.Union(p);
    wxBitmap picture(all.width, all.height);
    wxMemoryDC mem(picture);
    mem.SetBackground(*wxWHITE_BRUSH);
    mem.Clear();
    for (wxWindow* w : {static_cast<wxWindow*>(&dlg), static_cast<wxWindow*>(dlg.Popup())}) {
        const wxRect r = w->GetScreenRect();
        wxBitmap shot(r.width, r.height);
        {
            wxMemoryDC part(shot);
            wxClientDC src(w);
            part.Blit(0, 0, r.width, r.height, &src, 0, 0);
        }
        mem.DrawBitmap(shot, r.x - all.x, r.y - all.y);
    }
    mem.SelectObject(wxNullBitmap);
    picture.SaveFile(wxString::FromUTF8(std::string(dir) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
}

TEST(SymbolDlgGui, TypingShowsTheDirectoryRowsAndARowIsChosen) {
    pv::ui::WxEventLoop loop;
    uitest::PromptScope prompt;
    Services services;
    wxFrame owner(nullptr, wxID_ANY, "owner", wxPoint(40, 40), wxSize(640, 480));
    owner.Show();
    CSymbolDlg dlg(&owner, &services.s);
    dlg.SetInitialChar('T');
    dlg.Show();
    Pump();
    EXPECT_EQ(dlg.GetTitle(), "Symbol Entry");
    uitest::ExpectNothingClipped(&dlg);
    EXPECT_EQ(dlg.SymbolEdit()->GetValue(), "T");
    EXPECT_EQ(dlg.RsCombo()->GetCount(), 5u);
    EXPECT_EQ(dlg.RsCombo()->GetString(3), "MID.X");
    ASSERT_NE(dlg.Popup(), nullptr);
    EXPECT_FALSE(dlg.Popup()->IsShown());

    // Typing: one lookup half a second after the last change (the edit has
    // the focus, else the core waits for it).
    dlg.SymbolEdit()->SetFocus();
    dlg.SymbolEdit()->AppendText("RI");
    // Without the focus (a display that never gives it) no lookup is made:
    // then the test asks for it. A loaded machine may take long to fire the
    // timer, so wait for the call itself before asking.
    if (!PumpUntil([&] { return !services.calls.empty(); }, 15000))
        dlg.Entry().LookupSymbol("TRI");
    PumpUntil([&] { return dlg.Popup()->IsShown(); }, 15000);
    ASSERT_TRUE(dlg.Popup()->IsShown());
    ASSERT_EQ(services.calls.size(), 1u);
    EXPECT_EQ(services.calls[0], "symbol_directory_lookup('TRI',NULL)");
    CSearchLB* list = dlg.Popup()->m_list;
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetText(1), "AJZ\tTribeltri Bond Fund\tPVX\tfund");
    EXPECT_EQ(list->m_searchText, "tri");
    EXPECT_GT(list->m_columns.ticker, 0);
    // Three rows high, under the edit.
    EXPECT_EQ(dlg.Popup()->GetSize().y, 3 * list->GetItemHeight() + 2);
    EXPECT_NEAR(dlg.Popup()->GetScreenRect().GetTop(), dlg.SymbolEdit()->GetScreenRect().GetBottom() + 1, 2);
    Pump();
    SavePicture(dlg, "symbol-entry");

    // Down moves into the list on its first row; Down again and Enter take
    // the second row.
    // Other windows on a shared test display can take the focus, which hides
    // the pop-up as a click elsewhere would: then it is asked for again.
    if (!dlg.Popup()->IsShown()) {
        dlg.SymbolEdit()->SetFocus();
        dlg.Entry().LookupSymbol("TRI");
        PumpUntil([&] { return dlg.Popup()->IsShown(); }, 15000);
    }
    dlg.Entry().OnEditDown();
    EXPECT_TRUE(dlg.ListHasFocus());
    EXPECT_EQ(list->GetSelection(), 0);
    dlg.OnListChoose(1);
    EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dlg.m_symbolText, "AJZ");
    EXPECT_EQ(dlg.m_securityId, 277);
    EXPECT_FALSE(dlg.Popup()->IsShown());
}

TEST(SymbolDlgGui, OkReturnsTypedSymbolsAndRefusesBadOnes) {
    pv::ui::WxEventLoop loop;
    uitest::PromptScope prompt;
    Services services;
    CSymbolDlg dlg(nullptr, &services.s);
    dlg.SetInitialChar(13); // Enter leaves the edit empty
    dlg.Show();
    Pump();
    EXPECT_EQ(dlg.SymbolEdit()->GetValue(), "");
    dlg.SymbolEdit()->ChangeValue("IBM, X')");
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dlg.ProcessWindowEvent(ok);
    ASSERT_EQ(prompt.prompt.texts.size(), 1u);
    EXPECT_EQ(prompt.prompt.texts[0], "\"X')\" is not a valid symbol");
    EXPECT_TRUE(services.calls.empty());

    dlg.SymbolEdit()->ChangeValue("IBM MSFT");
    dynamic_cast<wxCheckBox*>(dlg.FindWindow(CSymbolDlg::kLoadAllCheck))->SetValue(true);
    dlg.RsCombo()->SetValue("I:DJI");
    dlg.ProcessWindowEvent(ok);
    EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dlg.m_symbolText, "IBM MSFT");
    EXPECT_EQ(dlg.m_securityId, 0);
    EXPECT_EQ(dlg.m_rsSymbol, "I:DJI");
    EXPECT_EQ(dlg.m_loadAll, 1);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"mru_add('SECURITY',fn_security_id('IBM',NULL))",
                                                        "mru_add('SECURITY',fn_security_id('MSFT',NULL))"}));
}

TEST(SymbolDlgGui, RunningModallyARowClickedInThePopupEndsIt) {
    pv::ui::WxEventLoop loop;
    Services services;
    wxFrame owner(nullptr, wxID_ANY, "owner", wxPoint(40, 40), wxSize(640, 480));
    owner.Show();
    CSymbolDlg dlg(&owner, &services.s);
    dlg.SetInitialChar('T');
    // The dialog keeps the other windows disabled, not grabbed: the pop-up,
    // a window of its own, takes the click.
    int step = 0, clickedAt = 0;
    bool ownerEnabled = true;
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++step;
        if (step == 1) {
            ownerEnabled = owner.IsEnabled();
            dlg.Entry().LookupSymbol("TRI");
            return;
        }
        CSearchLB* list = dlg.Popup()->m_list;
        if (!clickedAt) {
            // the second row, once the pop-up shows its rows where it placed them
            if (!dlg.IsPopupVisible() || list->GetCount() < 2 || !uitest::WaitPlaced(list, 0)) return;
            const wxRect r = list->GetScreenRect();
            const wxPoint at(r.x + 20, r.y + list->GetItemHeight() + list->GetItemHeight() / 2);
            wxUIActionSimulator().MouseMove(at);
            wxUIActionSimulator().MouseClick();
            clickedAt = step;
        } else if (clickedAt ? step == clickedAt + 50 : step == 100) { // ten seconds on
            ADD_FAILURE() << (clickedAt ? "the row was clicked, the dialog stays" : "no rows showed");
            dlg.EndDialog(pv::IDCANCEL);
        }
    });
    driver.Start(200);
    const int answer = dlg.DoModal();
    driver.Stop();
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(owner.IsEnabled());
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(dlg.m_symbolText, "AJZ");
    EXPECT_EQ(dlg.m_securityId, 277);
}

} // namespace
