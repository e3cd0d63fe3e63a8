/*
 * Holds the logic of the annotation dialog apart from its window. DoModal goes through s_runner,
 * and whatever shows the dialog passes the chosen values to Accept. The chosen icon is also stored
 * in a static, from which the next dialog's constructor takes its starting icon.
 */
#include "chartwnd/AnnotationDlg.h"

#include "chartwnd/ChartDoc.h"
#include "chartwnd/DialogRun.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/GlyphLibrary.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

std::function<int(CAddAnnDlg&)> CAddAnnDlg::s_runner;
int CAddAnnDlg::s_lastIcon = 0;

CAddAnnDlg::CAddAnnDlg() : m_icon(s_lastIcon) {}

int CAddAnnDlg::DoModal() { return RunDialogCopy(*this, s_runner); }

std::string CAddAnnDlg::Caption() const { return m_addMode ? "Add Annotation" : "Modify Annotation"; }

std::vector<ACCESS_ITEM> CAddAnnDlg::LoadAccessItems(CKestroServer* server) {
    std::vector<ACCESS_ITEM> items;
    std::unique_ptr<CResultSet> rs;
    if (server) {
        std::string call = BuildCall("lookup", "Access");
        rs.reset(server->Query(call, kServerData));
    }
    // No server and no result set end up here alike, so the combo still gets items. A result set
    // without rows gives an empty list instead.
    if (!rs) return {{"Private", 0}, {"Shared", 1}, {"Read Only", 2}};
    const bool hasId = rs->FindColumn("access_id") >= 0;
    for (int row = 0; row < rs->GetStoredRowCount(); ++row) {
        ACCESS_ITEM item;
        item.name = rs->GetField(row, "access_name");
        item.id = hasId ? std::atoi(rs->GetField(row, "access_id").c_str()) : 0;
        items.push_back(std::move(item));
    }
    return items;
}

int CAddAnnDlg::AccessSelection(const std::vector<ACCESS_ITEM>& items) const {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].id == m_access) return static_cast<int>(i);
    return -1;
}

int CAddAnnDlg::IconCount(const pv::gfx::GlyphLibrary* glyphs) {
    // Starts at 1 for the first icon, which is counted without a load test. If 101 to 105 load and
    // 106 does not, the count is 6.
    int count = 1;
    if (!glyphs) return count;
    pv::gfx::Bitmap bitmap;
    for (int id = 101; id <= 199 && glyphs->LoadBitmap(id, bitmap); ++id) ++count;
    return count;
}

void CAddAnnDlg::Accept(int icon, int controlDate, int accessId) {
    // A negative icon means no selection and leaves both the member and the remembered icon alone.
    if (icon >= 0) {
        m_icon = icon;
        s_lastIcon = icon;
    }
    if (controlDate > 0 && !IsEmptyDialogDate(controlDate)) m_date = controlDate;
    if (accessId >= 0) m_access = accessId;
}

std::vector<std::string> CAddAnnDlg::LinkedSymbols(const std::string& ownSymbol) const {
    std::vector<std::string> out;
    std::string word;
    auto flush = [&] {
        if (word.empty()) return;
        // Comparison happens after casing, so ownSymbol must already be in the form
        // ChartSymbolCase returns.
        std::string symbol = ChartSymbolCase(word);
        // Cleared before the duplicate test can return, or the next word would be joined to this
        // one.
        word.clear();
        if (symbol == ownSymbol || std::find(out.begin(), out.end(), symbol) != out.end()) return;
        out.push_back(std::move(symbol));
    };
    for (char c : m_linkSymbols) {
        if (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
            flush();
        else
            word += c;
    }
    // The last word has no separator after it and would otherwise be lost.
    flush();
    return out;
}

bool IsEmptyDialogDate(int ymd) { return ymd == 18991231 || ymd == 19000101; }
