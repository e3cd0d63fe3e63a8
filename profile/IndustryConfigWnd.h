#pragma once
// The "Industry Config" dialog (template 3738): a company's SIC and industry
// codes chosen from the server's lookups, the securities that share a code or
// a ticker's classification, a SIC's default industry, and OK, which writes
// the codes that changed. The rules are profile/IndustryConfig.h's.
#include "profile/PeerDialogServices.h"

#include <wx/dialog.h>

#include <string>

class wxComboBox;
class wxListCtrl;
class wxStaticText;
class wxTextCtrl;
class wxButton;

class CIndustryConfig : public wxDialog {
public:
    enum {
        kTemplate = 3738, kSicCombo = 2188, kIndustryCombo = 2189, kMakeDefault = 2190, kTicker = 2184,
        kLookupSic = 2182, kList = 2178, kCaption = 2186, kMenuId = 3739,
        kSetSic = 36959, kSetIndustry = 36960, kClearSic = 36962, kClearIndustry = 36963
    };
    // The classification shown; set before ShowModal.
    struct CLASSIFICATION {
        std::string symbol;
        long securityId = -1;
        int companyId = 0;
        std::string sicCode, sicDesc, industryCode, industryName;
    };
    CIndustryConfig(wxWindow* parent, const CLASSIFICATION& shown,
                    PEER_DIALOG_SERVICES services = ProgramPeerDialogServices());

    PEER_DIALOG_SERVICES m_services;
    const CLASSIFICATION& Shown() const { return m_shown; }

    // The dialog's steps, as its controls run them.
    void ReloadPeers(const std::string& sic, const std::string& industry, const std::string& symbol);
    void LookupTicker();
    void MakeDefaultIndustry();
    // OK: writes what changed; false (the dialog stays) when a code was
    // refused or the server refused an update.
    bool Apply();
    // A code chosen in a combo: the item of that code, else the code typed in.
    static void SelectCode(wxComboBox* combo, const std::string& code);
    // The menu of the list at a client point of the dialog.
    void ShowListMenu(const wxPoint& client);

    wxComboBox* SicCombo() const { return m_sic; }
    wxComboBox* IndustryCombo() const { return m_industry; }
    wxListCtrl* List() const { return m_list; }
    wxStaticText* Caption() const { return m_caption; }
    wxTextCtrl* Ticker() const { return m_ticker; }
    int MenuRow() const { return m_menuRow; }

private:
    void Init();
    void FillList(CResultSet* reply);
    std::string RowText(long row, int col) const;

    CLASSIFICATION m_shown;
    wxComboBox* m_sic = nullptr;
    wxComboBox* m_industry = nullptr;
    wxListCtrl* m_list = nullptr;
    wxStaticText* m_caption = nullptr;
    wxTextCtrl* m_ticker = nullptr;
    int m_menuRow = -1;
};
