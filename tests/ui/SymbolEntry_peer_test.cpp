// The symbol entry against the stand-in's security directory, through the
// program's own session: the calls it makes (request log) and the rows the
// pop-up shows; OK records typed symbols, and the recent list brings them back.
#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/SymbolEntry.h"
#include "platform/base/EventLoop.h"
#include "platform/base/Prompt.h"
#include "server/KestroServer.h"
#include "tests/support/StandinSuite.h"
#include "support/StandinSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

class RowsView : public ISymbolEntryView {
public:
    bool EditHasFocus() const override { return true; }
    std::string EditText() const override { return edit; }
    bool IsPopupVisible() const override { return popup; }
    void ShowPopup(bool show) override { popup = show; }
    void ResetList(const std::string& searchLower) override {
        rows.clear();
        search = searchLower;
    }
    int MeasureText(const std::string& text, bool) override { return static_cast<int>(text.size()) * 7; }
    int AverageCharWidth() override { return 7; }
    void SetColumns(const SEARCH_COLUMNS&) override {}
    void AddItem(const std::string& item) override { rows.push_back(SplitSearchItem(item)); }
    int RowHeight() const override { return 14; }
    int PopupHeight() const override { return 142; }
    void SetPopupHeight(int) override {}
    void FocusList() override {}
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void EndDialog(int result) override { ended = result; }

    std::string edit;
    bool popup = false;
    std::string search;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> messages;
    int ended = 0;
};

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

class SymbolEntryPeer : public pv::test::StandinSuite {
protected:
    void SetUp() override {
        uitest::LogOnToStandin(*standin_);
    }
    void TearDown() override { theApp.m_server.Logoff(); }

    std::vector<std::string> CallTexts() const { return uitest::CallTexts(*standin_); }

    pv::FakeEventLoop loop;
    RowsView view;
};

TEST_F(SymbolEntryPeer, TypedTextLooksUpTheDirectoryOnceAndShowsItsRows) {
    CSymbolEntry entry(&view, DefaultSymbolEntryServices(), &loop);
    entry.m_popupMaxHeight = 142;
    entry.SetInitialChar('T');
    view.edit = entry.OnInitDialog("I:SPX");
    for (const char* text : {"TR", "TRI"}) {
        view.edit = text;
        entry.OnEditChange(view.edit);
        loop.AdvanceTime(100);
    }
    loop.AdvanceTime(1000);
    EXPECT_EQ(CallTexts(), (std::vector<std::string>{"wp_symbol_directory_lookup('TRI',NULL)"}));
    ASSERT_TRUE(view.popup);
    ASSERT_FALSE(view.rows.empty());
    EXPECT_EQ(view.search, "tri");
    // Tickers starting with the text come first; every row holds the text in
    // its ticker or its name, and has an exchange and a type.
    EXPECT_EQ(view.rows.front()[0].rfind("TRI", 0), 0u);
    for (const auto& row : view.rows) {
        ASSERT_EQ(row.size(), 4u);
        EXPECT_TRUE(Lower(row[0]).find("tri") != std::string::npos || Lower(row[1]).find("tri") != std::string::npos)
            << row[0] << " " << row[1];
        EXPECT_FALSE(row[2].empty());
        EXPECT_FALSE(row[3].empty());
    }
    // A row chosen from the pop-up gives its ticker and the directory's id.
    ASSERT_TRUE(entry.SelectResult(0));
    EXPECT_EQ(entry.m_symbolText, view.rows.front()[0]);
    EXPECT_GT(entry.m_securityId, 0);
    EXPECT_EQ(CallTexts().size(), 1u); // not recorded as recently used
}

TEST_F(SymbolEntryPeer, TypedSymbolsComeBackAsRecentSecurities) {
    std::string first, second;
    {
        CSymbolEntry probe(&view, DefaultSymbolEntryServices(), &loop);
        probe.m_popupMaxHeight = 142;
        probe.LookupSymbol("TRI");
        ASSERT_GE(view.rows.size(), 2u);
        first = view.rows[0][0];
        second = view.rows[1][0];
    }
    standin_->ClearLog();
    {
        CSymbolEntry entry(&view, DefaultSymbolEntryServices(), &loop);
        entry.OnInitDialog("I:SPX");
        view.popup = false;
        ASSERT_TRUE(entry.OnOK(second + ", " + first, "I:SPX"));
        EXPECT_EQ(view.ended, pv::IDOK);
    }
    EXPECT_EQ(CallTexts(), (std::vector<std::string>{
                               "wp_mru_add('SECURITY',fn_security_id('" + second + "',NULL))",
                               "wp_mru_add('SECURITY',fn_security_id('" + first + "',NULL))"}));
    EXPECT_EQ(g_config.m_mruSymbols.front(), first);

    standin_->ClearLog();
    CSymbolEntry entry(&view, DefaultSymbolEntryServices(), &loop);
    entry.OnInitDialog("I:SPX");
    const std::vector<std::string> recent = entry.OnRecentDropDown();
    ASSERT_GE(recent.size(), 2u);
    EXPECT_EQ(recent[0], first);
    EXPECT_EQ(recent[1], second);
    const auto calls = CallTexts();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "wp_work_list_clear(0)");
    EXPECT_EQ(calls[1].rfind("wp_work_list_mru(", 0), 0u);
    EXPECT_EQ(calls[2].rfind("wp_work_list_view(", 0), 0u);
    EXPECT_EQ(calls[3].rfind("wp_work_list_reset(", 0), 0u);
    // Filled once per dialog.
    EXPECT_TRUE(entry.OnRecentDropDown().empty());
    EXPECT_EQ(CallTexts().size(), 4u);
}

// A lookup text reaches the server only quoted by the call builder; a text
// that is not a symbol is refused at OK before anything is sent.
TEST_F(SymbolEntryPeer, BadTextsNeverReachTheServerUnquoted) {
    CSymbolEntry entry(&view, DefaultSymbolEntryServices(), &loop);
    entry.OnInitDialog("I:SPX");
    entry.LookupSymbol("TR'I");
    const std::vector<std::string> lookups = CallTexts();
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_NE(lookups[0].find("symbol_directory_lookup('TR\\'I',NULL)"), std::string::npos) << lookups[0];
    EXPECT_FALSE(entry.OnOK("IBM, X');--", "I:SPX"));
    EXPECT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(CallTexts().size(), 1u);
}

} // namespace
