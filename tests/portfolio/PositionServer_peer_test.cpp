// A server portfolio list against the stand-in: made from a sheet, loaded
// into another sheet, edited and saved again; an import the server refuses
// is told and leaves the sheet modified, and the other rows are saved.
#include "lists/ISList.h"
#include "portfolio/PMonitorCore.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"
#include "tests/support/LoggedOnPeer.h"

#include <gtest/gtest.h>

using namespace pv::portfolio;

class PositionServerPeer : public LoggedOnPeer {
protected:
    void SetUp() override {
        LoggedOnPeer::SetUp();
        CISList::SetServer(&server);
    }
    void TearDown() override { CISList::SetServer(nullptr); }

    // A sheet on the session, without a hub.
    void Wire(CPMonitorCore& m) {
        m.m_services.query = [this](const std::string& call) {
            std::string text = call;
            return std::unique_ptr<CResultSet>(server.QueryData(text));
        };
        m.m_services.update = [this](const std::string& call) {
            std::string text = call;
            const int result = server.Update(text, 0);
            if (result <= 0) replies.push_back(text);
            return result;
        };
        m.m_services.connected = [this] { return server.IsConnected() != 0; };
        m.m_services.message = [this](const std::string& text, int) { messages.push_back(text); };
        m.CreateSheet();
    }
    void Row(CPMonitorCore& m, int row, const char* symbol, const char* shares, const char* cost) {
        m.m_grid.SetNumberText(row, kColShares, shares);
        m.m_grid.SetNumberText(row, kColTotalCost, cost);
        m.m_grid.SetText(row, kColSymbol, symbol);
        m.SetupPositionRow(row);
    }
    // The list loaded into a work-list instance, then into a new sheet.
    void Load(CPMonitorCore& m, int listId) {
        CISList list;
        ASSERT_TRUE(list.Load(listId, true));
        PositionServerList source;
        source.listId = listId;
        source.instanceId = list.m_instanceId;
        source.title = list.m_title;
        m.LoadFromServerList(&source);
    }

    std::vector<std::string> messages;
    std::vector<std::string> replies;  // what the server said to refused updates
};

TEST_F(PositionServerPeer, AListIsMadeLoadedEditedAndSaved) {
    CPMonitorCore made;
    Wire(made);
    made.m_strTitle = "Peer Book";
    Row(made, 3, "ZEL", "100", "10000");
    Row(made, 4, "OLBE", "-20", "6000");
    made.m_grid.SetNumberText(kCashRow, kColShares, "2500");
    ASSERT_TRUE(made.SaveToServer([](SaveListValues& v) {
        v.name = "";
        v.title = "Peer Book";
        return true;
    })) << (messages.empty() ? "" : messages.back()) << (replies.empty() ? "" : replies.back());
    const int listId = made.m_ServerList.listId;
    ASSERT_GT(listId, 0);
    EXPECT_EQ(made.m_bServerList, 1);

    CPMonitorCore loaded;
    Wire(loaded);
    Load(loaded, listId);
    EXPECT_EQ(loaded.m_strTitle, "Peer Book");
    EXPECT_EQ(loaded.m_grid.GetValue(3, kColSymbol), "ZEL");
    EXPECT_EQ(loaded.m_grid.GetValue(3, kColShares), "100");
    EXPECT_EQ(loaded.m_grid.GetValue(3, kColTotalCost), "10000");
    EXPECT_DOUBLE_EQ(loaded.m_grid.GetNumber(3, kColShrCost), 100);
    EXPECT_EQ(loaded.m_grid.GetValue(4, kColType), "Short");
    EXPECT_EQ(loaded.m_grid.GetValue(kCashRow, kColShares), "2500");

    // An edit (a sale) and the save back into the bound list.
    TradeRequest sell;
    sell.transaction = 1;
    sell.symbol = "zel";
    sell.shares = 40;
    sell.price = "120";
    loaded.AddTrade(sell);
    EXPECT_TRUE(loaded.m_bModified);
    ASSERT_TRUE(loaded.SavePositions());
    EXPECT_FALSE(loaded.m_bModified);

    CPMonitorCore again;
    Wire(again);
    Load(again, listId);
    EXPECT_EQ(again.m_grid.GetValue(3, kColShares), "60");
    EXPECT_EQ(again.m_grid.GetValue(3, kColTotalCost), "6000");
    EXPECT_EQ(again.m_grid.GetValue(4, kColShares), "-20");
    EXPECT_EQ(again.m_grid.GetValue(kCashRow, kColShares), "2500");
}

// The stand-in knows no security IBM (its securities are generated), so it
// refuses IBM's import as a server refuses a position in a security it does
// not know; the rows before and after it are saved all the same.
TEST_F(PositionServerPeer, ARefusedImportIsToldAndTheOtherRowsAreSaved) {
    CPMonitorCore sheet;
    Wire(sheet);
    sheet.m_strTitle = "MIXPF";
    Row(sheet, 3, "ZEL", "10", "100");
    Row(sheet, 4, "IBM", "5", "180");
    Row(sheet, 5, "NEXN", "20", "800");
    ASSERT_FALSE(sheet.SaveToServer([](SaveListValues& v) {
        v.name = "MIXPF";
        return true;
    }));
    const int listId = sheet.m_ServerList.listId;
    ASSERT_GT(listId, 0);
    EXPECT_TRUE(sheet.m_bModified);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_NE(replies[0].find("Incorrect"), std::string::npos) << replies[0];
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("without IBM (row 2): the server refused it"), std::string::npos)
        << messages[0];
    CPMonitorCore loaded;
    Wire(loaded);
    Load(loaded, listId);
    EXPECT_EQ(loaded.m_grid.GetValue(3, kColSymbol), "ZEL");
    EXPECT_EQ(loaded.m_grid.GetValue(4, kColSymbol), "NEXN");
    EXPECT_EQ(loaded.m_grid.GetValue(4, kColShares), "20");
    EXPECT_EQ(loaded.m_grid.GetValue(4, kColTotalCost), "800");
    EXPECT_EQ(loaded.m_grid.GetValue(5, kColSymbol), "");
}
