/*
 * Shows a company's SIC and industry in two editable combos above a list of its peers, and stores
 * what the user changes. The constructor loads the template, lets Init fill the controls and then
 * binds the handlers; choosing a combo item or looking up a ticker refills the list. List rows can
 * in turn set the combos through SelectCode. m_shown holds the classification that Apply compares
 * the combos with, and it moves on as codes are stored. Server access, questions and messages go
 * through m_services, whose members are tested before each use because they may be unset.
 */
#include "profile/IndustryConfigWnd.h"

#include "platform/ui/DialogTemplate.h"
#include "profile/IndustryConfig.h"
#include "res/Resources.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <memory>

namespace {

enum IndustryListColumn { kColSymbol, kColCompany, kColSic, kColIndustryCode, kColIndustryName };

bool IndustryPrefixNoCase(const wxString& text, const wxString& prefix) {
    return text.Lower().StartsWith(prefix.Lower());
}

} // namespace

CIndustryConfig::CIndustryConfig(wxWindow* parent, const CLASSIFICATION& shown, PEER_DIALOG_SERVICES services)
    : m_services(std::move(services)), m_shown(shown) {
    res::LoadResources();
    if (!pv::ui::LoadDialogTemplate(this, parent, "3738")) return;
    m_sic = dynamic_cast<wxComboBox*>(FindWindow(kSicCombo));
    m_industry = dynamic_cast<wxComboBox*>(FindWindow(kIndustryCombo));
    m_list = dynamic_cast<wxListCtrl*>(FindWindow(kList));
    m_caption = dynamic_cast<wxStaticText*>(FindWindow(kCaption));
    m_ticker = dynamic_cast<wxTextCtrl*>(FindWindow(kTicker));
    // A failed load or a missing control ends the constructor before Init and the bindings, so the
    // handlers below can use these pointers without testing them.
    if (!m_sic || !m_industry || !m_list || !m_caption || !m_ticker) return;
    // Init comes before the bindings, so filling the combos cannot set off a peer reload.
    Init();

    m_sic->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        const int item = m_sic->GetSelection();
        // -1 means no selection, and item 0 is "Unassigned", which has no peers to ask for.
        if (item <= 0) return;
        const std::string code = profile::IndustryCodeOf(pv::ui::ToCp(m_sic->GetString(item)));
        if (!code.empty()) ReloadPeers(code, "", "");
    });
    m_industry->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        const int item = m_industry->GetSelection();
        if (item <= 0) return;
        const std::string code = profile::IndustryCodeOf(pv::ui::ToCp(m_industry->GetString(item)));
        // IndustryChanges treats code 0 as no industry, so it asks for no peers wherever it stands
        // in the list.
        if (!code.empty() && code != "0") ReloadPeers("", code, "");
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { LookupTicker(); }, kLookupSic);
    // Enter in the ticker edit looks the ticker up and never closes the dialog.
    m_ticker->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { LookupTicker(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MakeDefaultIndustry(); }, kMakeDefault);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The event is not skipped, so the default closing does not happen, and a refused or
        // failed Apply leaves the dialog open with its texts.
        if (Apply()) EndModal(wxID_OK);
    }, wxID_OK);
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) {
        // Activating a row fills only a combo that is empty. The Set commands of the context menu
        // replace whatever is there.
        if (m_sic->GetValue().empty()) SelectCode(m_sic, RowText(e.GetIndex(), kColSic));
        if (m_industry->GetValue().empty()) SelectCode(m_industry, RowText(e.GetIndex(), kColIndustryCode));
    });
    m_list->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        const wxPoint at = e.GetPosition();
        // A menu opened from the keyboard has no mouse position and appears at a fixed point.
        // Otherwise the screen position is converted to the dialog's coordinates, not the list's,
        // because ShowListMenu pops the menu up on the dialog.
        ShowListMenu(at == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(at));
    });
    // wxWidgets can ask for these states while the menu is up, so they use the same test as
    // ShowListMenu; a different one could undo its Enable calls.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_menuRow >= 0); }, kSetSic);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_menuRow >= 0); }, kSetIndustry);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (m_menuRow >= 0) SelectCode(m_sic, RowText(m_menuRow, kColSic));
    }, kSetSic);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (m_menuRow >= 0) SelectCode(m_industry, RowText(m_menuRow, kColIndustryCode));
    }, kSetIndustry);
    // Item 0 is "Unassigned", which Apply writes as NULL if a SIC is shown. Selecting from code
    // raises no combo event, so the peer list stays.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { if (m_sic->GetCount() > 0) m_sic->SetSelection(0); }, kClearSic);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (m_industry->GetCount() > 0) m_industry->SetSelection(0);
    }, kClearIndustry);
}

void CIndustryConfig::Init() {
    SetTitle(pv::ui::FromCp(m_shown.symbol + " Industry Config"));
    // The order must match IndustryListColumn, whose values address these columns. Each width is
    // that of the sample text in the dialog's font.
    const struct { const char* title; const char* sample; } columns[] = {
        {"Symbol", "00000000000"}, {"Company", "REALLY REALLY LONG SEC DESCRIPTION"}, {"SIC", "00000000000"},
        {"Ind Code", "00000000000"}, {"Ind Name", "INDUSTRY NAME LENGTH"}};
    for (const auto& c : columns) m_list->AppendColumn(c.title, wxLIST_FORMAT_LEFT, GetTextExtent(c.sample).x);
    // The items: "Unassigned" and the SIC lookup; the industry lookup.
    m_sic->Append("Unassigned");
    // The unique_ptr owns the reply. Without a service or a reply SicItems gets null, and
    // "Unassigned" stays the only item.
    std::unique_ptr<CResultSet> sic(m_services.queryData ? m_services.queryData(profile::SicLookupCall()) : nullptr);
    for (const std::string& item : profile::SicItems(sic.get())) m_sic->Append(pv::ui::FromCp(item));
    std::unique_ptr<CResultSet> ind(m_services.queryData ? m_services.queryData(profile::IndustryLookupCall()) : nullptr);
    for (const std::string& item : profile::IndustryItems(ind.get()))
        m_industry->Append(pv::ui::FromCp(item));
    // Set as text instead of by selection, so a shown code that the lookup lacks still appears.
    // Left untouched, the text gives the same code back in Apply, and nothing is written.
    m_sic->SetValue(pv::ui::FromCp(profile::ClassificationText(m_shown.sicCode, m_shown.sicDesc)));
    m_industry->SetValue(
        pv::ui::FromCp(profile::ClassificationText(m_shown.industryCode, m_shown.industryName)));
    // The peers of the classification shown.
    const std::optional<std::string> call =
        profile::IndustryPeersCall(m_shown.sicCode, m_shown.industryCode, m_shown.symbol, true);
    // When a shown code is not plain there is no call, and the list stays empty under the
    // template's caption.
    std::unique_ptr<CResultSet> peers(call && m_services.queryData ? m_services.queryData(*call) : nullptr);
    if (peers) {
        m_caption->SetLabel(pv::ui::FromCp("Industry List for " + m_shown.symbol));
        FillList(peers.get());
    }
}

std::string CIndustryConfig::RowText(long row, int col) const {
    // m_menuRow may be -1 or outlast the rows it was taken from, so a row outside the list reads
    // as empty text.
    if (row < 0 || row >= m_list->GetItemCount()) return std::string();
    return pv::ui::ToCp(m_list->GetItemText(row, col));
}

void CIndustryConfig::FillList(CResultSet* reply) {
    for (const profile::INDUSTRY_PEER& p : profile::IndustryPeers(reply)) {
        // InsertItem returns the row the item really took, or -1 on failure; the other columns
        // must go to that row.
        const long row = m_list->InsertItem(m_list->GetItemCount(), pv::ui::FromCp(p.symbol));
        if (row < 0) continue;
        m_list->SetItem(row, kColCompany, pv::ui::FromCp(p.company));
        m_list->SetItem(row, kColSic, pv::ui::FromCp(p.sic));
        m_list->SetItem(row, kColIndustryCode, pv::ui::FromCp(p.industryCode));
        m_list->SetItem(row, kColIndustryName, pv::ui::FromCp(p.industryName));
    }
}

void CIndustryConfig::ReloadPeers(const std::string& sic, const std::string& industry, const std::string& symbol) {
    // The old rows go before the call is built, so a refused code or a missing reply leaves an
    // empty list under the previous caption.
    m_list->DeleteAllItems();
    // Codes from the editable combos stand unquoted: anything but a plain
    // code asks nothing.
    const std::optional<std::string> call = profile::IndustryPeersCall(sic, industry, symbol, false);
    std::unique_ptr<CResultSet> reply(call && m_services.queryData ? m_services.queryData(*call) : nullptr);
    if (!reply) return;
    m_caption->SetLabel(pv::ui::FromCp(profile::IndustryReloadCaption(sic, industry, symbol)));
    FillList(reply.get());
}

void CIndustryConfig::LookupTicker() {
    const std::string ticker = pv::ui::ToCp(m_ticker->GetValue());
    if (ticker.empty()) return;
    m_list->DeleteAllItems();
    // Here the caption changes before the reply is known, unlike in ReloadPeers: a ticker without
    // a reply stands above an empty list, since FillList takes null as no rows.
    m_caption->SetLabel(pv::ui::FromCp("Industry List for " + ticker));
    const std::optional<std::string> call = profile::IndustryPeersCall("", "", ticker, false);
    std::unique_ptr<CResultSet> reply(call && m_services.queryData ? m_services.queryData(*call) : nullptr);
    FillList(reply.get());
}

void CIndustryConfig::SelectCode(wxComboBox* combo, const std::string& code) {
    const wxString wanted = pv::ui::FromCp(code);
    const int n = static_cast<int>(combo->GetCount());
    // The item of exactly that code first ("12" is not "120 - ..."), then the
    // first item that begins with it, from item 1 on and item 0 last.
    int found = -1;
    // With three items the order is 1, 2, 0. An empty combo skips the loop, so the modulo never
    // divides by zero.
    for (int k = 0; k < n && found < 0; ++k) {
        const int i = (k + 1) % n;
        if (pv::ui::FromCp(profile::IndustryCodeOf(pv::ui::ToCp(combo->GetString(i))))
                .IsSameAs(wanted, false))
            found = i;
    }
    // Every text begins with the empty text, so an empty code has to skip this pass or it would
    // select an arbitrary item.
    for (int k = 0; k < n && found < 0 && !wanted.empty(); ++k) {
        const int i = (k + 1) % n;
        if (IndustryPrefixNoCase(combo->GetString(i), wanted)) found = i;
    }
    // A code that no item carries still goes in as text, which is what Apply reads. Neither way
    // raises wxEVT_COMBOBOX, so the peer list stays as it is.
    if (found >= 0)
        combo->SetSelection(found);
    else
        combo->SetValue(wanted);
}

void CIndustryConfig::ShowListMenu(const wxPoint& client) {
    // LoadMenu hands the menu to the caller and PopupMenu does not take it over, so the unique_ptr
    // destroys it on return.
    std::unique_ptr<wxMenu> menu(wxXmlResource::Get()->LoadMenu(wxString::Format("%d", static_cast<int>(kMenuId))));
    if (!menu) return;
    const wxString symbol = pv::ui::FromCp(m_shown.symbol);
    // Only a single selected row can supply codes; with none or several the value is -1 and both
    // Set commands are disabled. It is a member because the command handlers read it once an item
    // is chosen.
    m_menuRow = m_list->GetSelectedItemCount() == 1
        ? static_cast<int>(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) : -1;
    if (m_menuRow >= 0) {
        menu->SetLabel(kSetSic, wxString::Format("Set %s SIC Code to %s", symbol,
                                                 pv::ui::FromCp(RowText(m_menuRow, kColSic))));
        menu->SetLabel(kSetIndustry, wxString::Format("Set %s Industry Code to %s", symbol,
                                                      pv::ui::FromCp(RowText(m_menuRow, kColIndustryCode))));
    }
    menu->Enable(kSetSic, m_menuRow >= 0);
    menu->Enable(kSetIndustry, m_menuRow >= 0);
    menu->SetLabel(kClearSic, wxString::Format("Clear %s SIC Code", symbol));
    menu->SetLabel(kClearIndustry, wxString::Format("Clear %s Industry Code", symbol));
    PopupMenu(menu.get(), client);
}

void CIndustryConfig::MakeDefaultIndustry() {
    const std::string text = pv::ui::ToCp(m_industry->GetValue());
    if (text.empty()) return;
    const std::string industry = profile::IndustryCodeOf(text);
    const std::string sic = profile::IndustryCodeOf(pv::ui::ToCp(m_sic->GetValue()));
    // Without an ask service the question cannot be put, and nothing is written.
    if (!m_services.ask || !m_services.ask("Make " + text + " default industry for SIC " + sic + "?")) return;
    const std::optional<std::string> call = profile::DefaultIndustryCall(sic, industry);
    if (!call) {
        if (m_services.message) m_services.message("\"" + sic + "\" and \"" + industry + "\" are not a SIC and an industry code.");
        return;
    }
    // A negative result means failure; zero counts as success.
    if (!m_services.update || m_services.update(*call, kServerEdgar) < 0) {
        if (m_services.message) m_services.message("The server did not make " + text + " the default industry.");
        return;
    }
    // The default is on the server by now, and leaving through this button does not take it back.
    if (wxWindow* cancel = FindWindow(wxID_CANCEL)) cancel->SetLabel("Close");
    // Apply compares with this code, so OK with the same industry still in the combo sends no
    // industry update.
    m_shown.industryCode = industry;
}

bool CIndustryConfig::Apply() {
    profile::INDUSTRY_CONFIG_INPUT in;
    in.symbol = m_shown.symbol;
    in.companyId = m_shown.companyId;
    in.sicCode = m_shown.sicCode;
    in.industryCode = m_shown.industryCode;
    in.sicText = pv::ui::ToCp(m_sic->GetValue());
    in.industryText = pv::ui::ToCp(m_industry->GetValue());
    const profile::INDUSTRY_CHANGES changes = profile::IndustryChanges(in);
    if (!changes.refused.empty()) {
        if (m_services.message) m_services.message(changes.refused);
        return false;
    }
    // Updates go out one at a time, SIC first, and stop at the first failure. If the SIC is stored
    // and the industry fails, m_shown already holds the new SIC, so the next OK sends only the
    // industry.
    for (const profile::INDUSTRY_UPDATE& u : changes.updates) {
        const bool sic = u.kind == profile::INDUSTRY_UPDATE::kSic;
        if (!m_services.update || m_services.update(u.call, kServerEdgar) < 0) {
            if (m_services.message)
                m_services.message(std::string("The server did not store the ") + (sic ? "SIC" : "industry") +
                                   " code of " + m_shown.symbol + ".");
            return false;
        }
        // Stored: a second OK does not write it again.
        (sic ? m_shown.sicCode : m_shown.industryCode) = u.code;
    }
    return true;
}
