// DDE quotes: the formula split, the symbol's place in an item, the reply's
// numbers, "DDEINFO.INI", the client over a test transport (conversations
// shared or apart, one and four formulas), this system's transport that
// refuses naming the provider, and the settings written by the dialog's OK
// and read back by the start-up's reconnect.
#include "shell/AppDde.h"
#include "shell/DdeQuotes.h"
#include "fixtures/KestroConfigEnv.h"

#include "shell/KestroConfig.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A transport whose services answer from a table: "service|topic" opens,
// items answer their text; every call is recorded.
class TableTransport : public IDdeTransport {
public:
    std::map<std::string, bool> services;              // "service|topic" -> accepts
    std::map<std::string, std::string> items;          // item -> reply
    std::vector<std::string> connects, requests;
    int initialized = 0, uninitialized = 0, disconnects = 0;
    bool lastCsv = false;

    bool Initialize() override { return ++initialized, true; }
    void Uninitialize() override { ++uninitialized; }
    DdeConversation Connect(const std::string&, const std::string& service, const std::string& topic) override {
        const std::string key = service + "|" + topic;
        connects.push_back(key);
        auto it = services.find(key);
        return it != services.end() && it->second ? static_cast<DdeConversation>(connects.size()) : 0;
    }
    void Disconnect(DdeConversation) override { ++disconnects; }
    std::optional<std::string> Request(DdeConversation c, const std::string& item, bool csv, int timeoutMs) override {
        EXPECT_EQ(timeoutMs, 3000);
        lastCsv = csv;
        requests.push_back(std::to_string(c) + ":" + item);
        auto it = items.find(item);
        if (it == items.end()) return std::nullopt;
        return it->second;
    }
};

DDE_PROFILE Single(const std::string& formula, int format = 0) {
    DDE_PROFILE p;
    p.m_provider = "Test Link";
    p.m_oneFormula = 1;
    p.m_formula = formula;
    p.m_format = format;
    return p;
}

DDE_PROFILE Four(const std::string& last, const std::string& high, const std::string& low, const std::string& vol) {
    DDE_PROFILE p;
    p.m_provider = "Test Link";
    p.m_oneFormula = 0;
    p.m_lastForm = last, p.m_highForm = high, p.m_lowForm = low, p.m_volForm = vol;
    return p;
}

} // namespace

TEST(DdeFormula, SplitAtTheFirstBarAndBang) {
    const struct {
        const char* formula;
        bool valid;
        const char* service;
        const char* topic;
        const char* item;
    } cases[] = {
        {"QLINK|QUOTE!SYM.LAST", true, "QLINK", "QUOTE", "SYM.LAST"},
        {"QLINK|QUOTE!'SYM,LAST'", true, "QLINK", "QUOTE", "SYM,LAST"},  // apostrophes around the item go
        {"Q|T!''", true, "Q", "T", ""},
        {"Q|T!a|b!c", true, "Q", "T", "a|b!c"},                         // the first of each
        {"QLINK QUOTE!LAST", false, "", "", ""},                        // no "|"
        {"QLINK|QUOTE LAST", false, "", "", ""},                        // no "!"
        {"Q!T|I", false, "", "", ""},                                   // "!" before "|"
        {"", false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        const DDE_FORMULA f = SplitDdeFormula(c.formula);
        EXPECT_EQ(f.valid, c.valid);
        EXPECT_EQ(f.service, c.service);
        EXPECT_EQ(f.topic, c.topic);
        EXPECT_EQ(f.item, c.item);
    }
}

TEST(DdeFormula, SymbolSubstitutionAndReplyNumbers) {
    EXPECT_EQ(DdeItem("SYM.LAST", "IBM"), "IBM.LAST");
    EXPECT_EQ(DdeItem(".LAST", "IBM"), "IBM.LAST");  // no SYM: the symbol in front
    EXPECT_EQ(DdeItem("SYM;SYM", "IBM"), "IBM;IBM");
    EXPECT_EQ(DdeItem("", "IBM"), "IBM");
    EXPECT_EQ(DdeReplyNumbers("12.5\t13,12 \r\n900"), (std::vector<float>{12.5f, 13, 12, 900}));
    EXPECT_TRUE(DdeReplyNumbers(" ,\t").empty());
    std::string reply(1022, ' ');
    reply += "7 8";  // past 1024 bytes: only the "7" is read
    EXPECT_EQ(DdeReplyNumbers(reply), (std::vector<float>{7}));
}

TEST(DdeFormula, ProvidersOfDdeInfo) {
    const std::string text =
        "[Skipped]\r\nFormula=X|Y!Z\r\n"
        "[First]\r\nProvider=Quote Link\r\nSingle Formula=YES\r\nFormula=QL|Q!'SYM'\r\nLast=ignored\r\nFormat=Comma\r\n"
        "[Second]\r\nProvider=Four Fields\r\nSingle Formula=no\r\nLast=A|B!SYM.L\r\nHigh=A|B!SYM.H\r\n"
        "Low=A|B!SYM.W\r\nVol=A|B!SYM.V\r\nFormat=tab\r\n"
        "[Long]\r\nProvider=" + std::string(300, 'p') + "\r\n";
    const std::vector<DDE_PROFILE> p = ParseDdeInfo(text);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].m_provider, "Quote Link");
    EXPECT_EQ(p[0].m_oneFormula, 1);
    EXPECT_EQ(p[0].m_formula, "QL|Q!'SYM'");
    EXPECT_EQ(p[0].m_lastForm, "");
    EXPECT_EQ(p[0].m_format, 1);
    EXPECT_EQ(p[1].m_oneFormula, 0);
    EXPECT_EQ(p[1].m_volForm, "A|B!SYM.V");
    EXPECT_EQ(p[1].m_format, 0);
    EXPECT_EQ(p[1].m_oneTopic, 1);
    EXPECT_EQ(p[1].m_timerInterval, 30);
    EXPECT_EQ(p[2].m_provider.size(), 255u);
    EXPECT_TRUE(LoadDdeInfo("/nonexistent/DDEINFO.INI").empty());
}

TEST(DdeClient, OneFormulaOneConversation) {
    auto owned = std::make_unique<TableTransport>();
    TableTransport& t = *owned;
    t.services["QL|QUOTE"] = true;
    t.items["IBM.ALL"] = "101.5,102,100,25000";
    t.items["ONE.ALL"] = "7.25";
    CDdeQuoteClient client(std::move(owned));
    ASSERT_TRUE(client.Connect(Single("QL|QUOTE!'SYM.ALL'", 1)));
    EXPECT_EQ(client.OpenConversations(), 1);
    EXPECT_EQ(client.Profile().m_item, "SYM.ALL");

    RTQUOTE q{};
    EXPECT_EQ(client.Request("IBM", &q), 1);
    EXPECT_TRUE(t.lastCsv);
    EXPECT_FLOAT_EQ(q.last, 101.5f);
    EXPECT_FLOAT_EQ(q.high, 102);
    EXPECT_FLOAT_EQ(q.low, 100);
    EXPECT_FLOAT_EQ(q.volume, 25000);
    // One number: last, high and low take it, volume 0.
    RTQUOTE one{};
    one.volume = 9;
    EXPECT_EQ(client.Request("ONE", &one), 1);
    EXPECT_FLOAT_EQ(one.high, 7.25f);
    EXPECT_FLOAT_EQ(one.low, 7.25f);
    EXPECT_FLOAT_EQ(one.volume, 0);
    // No answer: the record stays as the caller made it.
    RTQUOTE none{};
    none.last = 3;
    EXPECT_EQ(client.Request("NONE", &none), 0);
    EXPECT_FLOAT_EQ(none.last, 3);

    // A formula without its separators opens nothing, and nothing is asked.
    EXPECT_FALSE(client.Connect(Single("QL QUOTE SYM")));
    EXPECT_EQ(t.connects.size(), 1u);
    EXPECT_EQ(client.Request("IBM", &q), 0);
    client.Disconnect();
    EXPECT_EQ(t.initialized, 2);
    EXPECT_EQ(t.uninitialized, 2);
}

TEST(DdeClient, FourFormulasShareAConversationOrOpenTheirOwn) {
    auto owned = std::make_unique<TableTransport>();
    TableTransport& t = *owned;
    t.services["A|B"] = t.services["H|T"] = t.services["L|T"] = t.services["V|T"] = true;
    t.items["IBM.L"] = "50";
    t.items["IBM.H"] = "51";
    t.items["IBM.V"] = "1200";
    CDdeQuoteClient client(std::move(owned));
    // Services and topics equal without regard to case: one conversation.
    ASSERT_TRUE(client.Connect(Four("A|B!SYM.L", "a|b!SYM.H", "A|b!SYM.W", "a|B!SYM.V")));
    EXPECT_EQ(t.connects, (std::vector<std::string>{"A|B"}));
    EXPECT_EQ(client.OpenConversations(), 1);
    RTQUOTE q{};
    EXPECT_EQ(client.Request("IBM", &q), 1);
    EXPECT_FALSE(t.lastCsv);
    EXPECT_EQ(t.requests, (std::vector<std::string>{"1:IBM.L", "1:IBM.H", "1:IBM.W", "1:IBM.V"}));
    EXPECT_FLOAT_EQ(q.last, 50);
    EXPECT_FLOAT_EQ(q.high, 51);
    EXPECT_FLOAT_EQ(q.low, 50);  // no answer for the low: it keeps the last
    EXPECT_FLOAT_EQ(q.volume, 1200);
    client.Disconnect();
    EXPECT_EQ(t.disconnects, 1);  // the shared conversation once

    // Different services: four conversations.
    t.connects.clear();
    ASSERT_TRUE(client.Connect(Four("A|B!SYM.L", "H|T!SYM.H", "L|T!SYM.W", "V|T!SYM.V")));
    EXPECT_EQ(t.connects, (std::vector<std::string>{"A|B", "H|T", "L|T", "V|T"}));
    EXPECT_EQ(client.OpenConversations(), 4);
    // A part missing: nothing opens.
    t.connects.clear();
    EXPECT_FALSE(client.Connect(Four("A|B!SYM.L", "H|T!SYM.H", "|T!SYM.W", "V|T!SYM.V")));
    EXPECT_TRUE(t.connects.empty());
    // The last conversation refused: the others are not tried.
    EXPECT_FALSE(client.Connect(Four("X|B!SYM.L", "H|T!SYM.H", "L|T!SYM.W", "V|T!SYM.V")));
    EXPECT_EQ(t.connects, (std::vector<std::string>{"X|B"}));
}

TEST(DdeClient, ThisSystemsTransportRefusesNamingTheProvider) {
    CDdeQuoteClient client;
    EXPECT_FALSE(client.Connect(Single("QLINK|QUOTE!SYM")));
    EXPECT_TRUE(client.HasInstance());
    EXPECT_FALSE(client.IsConnected());
    EXPECT_NE(client.Why().find("\"Test Link\""), std::string::npos) << client.Why();
    EXPECT_NE(client.Why().find("QLINK|QUOTE"), std::string::npos);
    RTQUOTE q{};
    EXPECT_EQ(client.Request("IBM", &q), 0);
}

class DdeSettings : public KestroConfigEnv {
protected:
    void SetUp() override {
        KestroConfigEnv::SetUp();
        UseIni("");
        g_config.m_dataPath = m_root + "/data/";
        std::filesystem::create_directories(g_config.m_dataPath);
        theApp.ClearDdeFlags();
    }
    void TearDown() override {
        theApp.ClearDdeFlags();
        KestroConfigEnv::TearDown();
    }
    // The program's services with the warnings and the timer recorded.
    DDE_APP_SERVICES Services() {
        DDE_APP_SERVICES app = MakeDdeServices();
        app.warn = [this](const std::string& text) { warnings.push_back(text); };
        app.setRefreshTimer = [this](int seconds) { timer = seconds; };
        app.refreshProfileAndStatus = [this] { ++refreshes; };
        return app;
    }
    std::vector<std::string> warnings;
    int timer = -1, refreshes = 0;
};

TEST_F(DdeSettings, TheDialogsChoiceIsStoredAndTheStartUpReconnectsIt) {
    WriteFile(g_config.m_dataPath + "DDEINFO.INI",
              "[P1]\r\nProvider=Quote Link\r\nSingle Formula=yes\r\nFormula=QL|Q!SYM\r\nFormat=comma\r\n");
    DDE_PROFILE user = Four("U|T!SYM.L", "U|T!SYM.H", "U|T!SYM.W", "U|T!SYM.V");
    g_config.SaveDdeSettings(&user, "DDE User Defined");

    CEditDdeModel dialog;
    dialog.Load(Services(), g_config.m_dataPath + "DDEINFO.INI", 45);
    EXPECT_EQ(dialog.Entries(), (std::vector<std::string>{"User Defined", "Quote Link"}));
    EXPECT_EQ(dialog.Selection(), 0);
    EXPECT_FALSE(dialog.m_single);
    EXPECT_TRUE(dialog.FourEnabled());
    EXPECT_EQ(dialog.m_high, "U|T!SYM.H");
    // Edits of "User Defined" are kept when another entry is shown.
    dialog.m_high = "U|T!SYM.HIGH";
    dialog.Select(1);
    EXPECT_TRUE(dialog.m_single);
    EXPECT_TRUE(dialog.m_comma);
    EXPECT_EQ(dialog.m_formula, "QL|Q!SYM");
    EXPECT_FALSE(dialog.RadiosEnabled());
    EXPECT_FALSE(dialog.FormulaEnabled());
    dialog.Select(0);
    EXPECT_EQ(dialog.m_high, "U|T!SYM.HIGH");
    dialog.m_interval = 12;
    dialog.Ok();

    // This system refuses: the warning names the provider's conversation,
    // the settings say not connected, the user's profile is kept.
    CDdeQuoteClient refusing;
    EXPECT_FALSE(ApplyDdeSettings(refusing, dialog, Services()));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind(dde::kUnableToConnect, 0), 0u);
    EXPECT_NE(warnings[0].find("U|T"), std::string::npos);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(g_config.GetProfileInt("DDE Settings", "Connected", -1), 0);
    EXPECT_EQ(g_config.GetProfileInt("DDE Settings", "Selection", -1), 0);
    DDE_PROFILE stored;
    g_config.LoadDdeSettings(&stored, "DDE User Defined");
    EXPECT_EQ(stored.m_highForm, "U|T!SYM.HIGH");
    EXPECT_EQ(stored.m_timerInterval, 12);
    CDdeQuoteClient startup;
    EXPECT_FALSE(ReconnectDdeAtStartup(startup, Services()));
    EXPECT_EQ(startup.OpenConversations(), 0);
    EXPECT_FALSE(startup.HasInstance());  // "Connected" 0: nothing is tried

    // A provider that answers: connected, the switches on, the timer at the interval.
    auto owned = std::make_unique<TableTransport>();
    owned->services["U|T"] = true;
    CDdeQuoteClient answering(std::move(owned));
    EXPECT_TRUE(ApplyDdeSettings(answering, dialog, Services()));
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(timer, 12);
    EXPECT_EQ(theApp.m_ddeChartQuoteActive, 1);
    EXPECT_EQ(theApp.m_ddeQuotesOn, 1);
    EXPECT_EQ(g_config.GetProfileInt("DDE Settings", "Connected", -1), 1);
    EXPECT_EQ(g_config.GetProfileInt("DDE Settings", "Active", -1), 1);

    // The next start reads [DDE Settings] back and connects the same profile,
    // with "Active" as the chart-quote switch.
    g_config.WriteProfileInt("DDE Settings", "Active", 0);
    theApp.ClearDdeFlags();
    auto again = std::make_unique<TableTransport>();
    again->services["U|T"] = true;
    TableTransport& seen = *again;
    CDdeQuoteClient next(std::move(again));
    EXPECT_TRUE(ReconnectDdeAtStartup(next, Services()));
    EXPECT_EQ(seen.connects, (std::vector<std::string>{"U|T"}));
    EXPECT_EQ(next.Profile().m_highForm, "U|T!SYM.HIGH");
    EXPECT_EQ(next.Profile().m_timerInterval, 12);
    EXPECT_EQ(theApp.m_ddeQuotesOn, 1);
    EXPECT_EQ(theApp.m_ddeChartQuoteActive, 0);

    // A stored selection beyond the providers becomes "User Defined".
    g_config.WriteProfileInt("DDE Settings", "Selection", 5);
    CEditDdeModel later;
    later.Load(Services(), g_config.m_dataPath + "DDEINFO.INI", 30);
    EXPECT_EQ(later.Selection(), 0);
}

// "Chart Quote Active": nothing without a conversation; with one the switch
// turns over each time and [DDE Settings] "Active" follows it, which the
// next start's reconnect reads back.
TEST_F(DdeSettings, ChartQuoteActiveTurnsTheSwitchOnlyWhileConnected) {
    g_config.WriteProfileInt("DDE Settings", "Active", 7);
    CDdeQuoteClient none(std::make_unique<TableTransport>());
    EXPECT_EQ(ToggleDdeChartQuote(none, 1, Services()), -1);
    EXPECT_EQ(g_config.GetProfileInt("DDE Settings", "Active", -1), 7);

    auto transport = std::make_unique<TableTransport>();
    transport->services["U|T"] = true;
    CDdeQuoteClient client(std::move(transport));
    ASSERT_TRUE(ConnectDdeQuotes(client, Single("U|T!SYM"), Services()));
    ASSERT_EQ(theApp.m_ddeChartQuoteActive, 1);
    EXPECT_EQ(ToggleDdeChartQuote(client, theApp.m_ddeChartQuoteActive, Services()), 0);
    EXPECT_EQ(theApp.m_ddeChartQuoteActive, 0);
    EXPECT_EQ(g_config.GetProfileInt("DDE Settings", "Active", -1), 0);
    EXPECT_EQ(ToggleDdeChartQuote(client, theApp.m_ddeChartQuoteActive, Services()), 1);
    EXPECT_EQ(g_config.GetProfileInt("DDE Settings", "Active", -1), 1);
    EXPECT_EQ(ToggleDdeChartQuote(client, theApp.m_ddeChartQuoteActive, Services()), 0);

    // The next start: connected again, the switch as it was left.
    g_config.WriteProfileInt("DDE Settings", "Connected", 1);
    g_config.SaveDdeSettings(&client.Profile(), "DDE Settings");
    theApp.ClearDdeFlags();
    auto again = std::make_unique<TableTransport>();
    again->services["U|T"] = true;
    CDdeQuoteClient next(std::move(again));
    EXPECT_TRUE(ReconnectDdeAtStartup(next, Services()));
    EXPECT_EQ(theApp.m_ddeChartQuoteActive, 0);

    // Disconnected (the hub announced itself): the command does nothing.
    next.Disconnect();
    EXPECT_EQ(ToggleDdeChartQuote(next, 0, Services()), -1);
    EXPECT_EQ(theApp.m_ddeChartQuoteActive, 0);
}
