// Symbol translation, the side INI files, the number formats, the DDE link
// settings and the path functions of the settings object.
#include "shell/KestroConfig.h"

#include "fixtures/KestroConfigEnv.h"

#include <algorithm>
#include <set>

namespace {

// Checks the settings object's text helpers mostly as tables of input and expected output, then
// its two side files and the stored DDE profiles. The formatting and path tests need no loaded
// settings: they call static functions or set the one member a function reads. The side file tests
// share a fixture that points the data path at a temporary folder and loads the settings from
// there. Index aliases are looked up in their file on demand, whereas DDE symbols come from a map
// that must be loaded again to follow a change.
TEST(KestroConfigFormats, FeedSymbols) {
    // With qsDtn 1 only symbols with the "I:" prefix change: known indices get their feed name,
    // others lose the prefix and gain ".X" in the case they were typed, and a bare "I:" stays.
    // With 0 the known names are matched without regard to case. Otherwise one separator is
    // replaced: the last "#" becomes "/", so "A#B#C" gives "A#B/C", and "^" becomes "w" only if
    // there is no "#".
    const struct {
        int qsDtn;
        const char* symbol;
        const char* feed;
    } cases[] = {
        {1, "I:SPX", "SPX.XO"},   {1, "i:dji", "INDU.X"}, {1, "I:COMP", "COMPX.X"},
        {1, "I:Vix", "VIX.XO"},   {1, "i:ndx", "ndx.X"},  {1, "I:", "I:"},
        {1, "IBM", "IBM"},        {1, "SPX", "SPX"},      {1, "BRK#A", "BRK#A"},
        {0, "SPX", "I:SPX"},      {0, "Spx.X", "I:SPX"},  {0, "nasdaq", "I:COMP"},
        {0, "DJIA", "I:DJI"},     {0, "r2000", "I:RUT"},  {0, "SPMID", "MID.X"},
        {0, "nqind", "INDS"},     {0, "sp100", "OEX.X"},  {0, "BRK#A", "BRK/A"},
        {0, "ABC^B", "ABCwB"},    {0, "A#B#C", "A#B/C"},  {0, "A^B#C", "A^B/C"},
        {0, "I:SPX", "I:SPX"},    {0, "", ""},
    };
    CKestroConfig c;
    for (const auto& k : cases) {
        c.m_qsDtn = k.qsDtn;
        EXPECT_EQ(c.GetFeedSymbol(k.symbol), k.feed) << k.symbol << " qsDtn=" << k.qsDtn;
    }
}

TEST(KestroConfigFormats, SymbolTexts) {
    // One capital letter is enough to leave a text as typed, so "Ibm" stays and returns false.
    // Texts without any letters, even an empty one, return true though nothing changes. The bytes
    // E9 and C9 are a small and a capital letter here, so upper case is not limited to ASCII.
    // Stripping takes out just the first separator: "a/b#c" gives "ab#c".
    const struct {
        const char* in;
        const char* stripped;
        const char* upper;
        bool converted;
    } cases[] = {
        {"BRK/A", "BRKA", "BRK/A", false}, {"BRK#A", "BRKA", "BRK#A", false},
        {"IBM", "IBM", "IBM", false},      {"ibm", "ibm", "IBM", true},
        {"Ibm", "Ibm", "Ibm", false},      {"123", "123", "123", true},
        {"", "", "", true},                {"a/b#c", "ab#c", "A/B#C", true},
        {"caf\xE9", "caf\xE9", "CAF\xC9", true}, {"caf\xC9", "caf\xC9", "caf\xC9", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.in);
        EXPECT_EQ(CKestroConfig::StripSymbolSeparator(k.in), k.stripped);
        std::string text = k.in;
        EXPECT_EQ(CKestroConfig::MakeSymbolUpper(text), k.converted);
        EXPECT_EQ(text, k.upper);
    }
    EXPECT_EQ(CKestroConfig::MapNasdaqSymbol("NasDaq"), "NQCMP");
    EXPECT_EQ(CKestroConfig::MapNasdaqSymbol("QQQ"), "QQQ");
}

TEST(KestroConfigFormats, Prices) {
    // Prices show two decimals, or three where the third counts, and no zero before the point.
    // Whole numbers end in a blank instead of decimals, and zero is empty. Rounding comes before
    // that choice: 25.9996 carries over to 26 and is shown as a whole number. The plus flag marks
    // rises only, so -25 keeps its minus sign.
    const struct {
        float value;
        int plus;
        const char* text;
    } cases[] = {
        {25.5f, 0, "25.50"},   {25.125f, 0, "25.125"}, {0.5f, 0, ".50"},
        {-3.75f, 0, "-3.75"},  {25.5f, 1, "+25.50"},   {25.0f, 0, "25 "},
        {0.0f, 0, ""},         {0.0f, 1, ""},          {25.9996f, 0, "26 "},
        {25.0003f, 0, "25.00"}, {-5e-7f, 0, "-"},      {-25.0f, 1, "-25 "},
        {0.9999f, 0, "1 "},    {1234567.0f, 0, "1234567 "},
    };
    for (const auto& k : cases)
        EXPECT_EQ(CKestroConfig::FormatPrice(k.value, k.plus), k.text) << k.value << " plus=" << k.plus;
}

TEST(KestroConfigFormats, FractionsAndLargeNumbers) {
    // Unlike prices, fractions keep the leading zero and show whole values with decimals. Only
    // values next to zero are empty; 0.0004 still prints as "0.00".
    const struct {
        double value;
        const char* text;
    } fractions[] = {{0.0000005, ""}, {-0.0000005, ""}, {0.1, "0.10"}, {0.5, "0.50"},
                     {0.125, "0.125"}, {0.0004, "0.00"}, {-0.25, "-0.25"}, {3.0, "3.00"}};
    for (const auto& k : fractions) EXPECT_EQ(CKestroConfig::FormatFraction(k.value), k.text) << k.value;

    // The decimal belongs to the scaled units alone: 1234567 gives "1.2M" with it and "1M"
    // without, but 999.4 stays "999" either way. The unit is chosen by size without the sign, so
    // -2500 becomes "-2.5K".
    const struct {
        float value;
        int oneDecimal;
        const char* text;
    } large[] = {
        {1234567.0f, 1, "1.2M"}, {1234567.0f, 0, "1M"},  {999.0f, 1, "999"},   {999.0f, 0, "999"},
        {-2500.0f, 1, "-2.5K"},  {1000.0f, 0, "1K"},     {2.5e9f, 1, "2.5B"},  {-1e9f, 0, "-1B"},
        {999.4f, 1, "999"},      {0.0f, 1, "0"},
    };
    for (const auto& k : large)
        EXPECT_EQ(CKestroConfig::FormatLargeNumber(k.value, k.oneDecimal), k.text) << k.value;
}

TEST(KestroConfigFormats, ColourNamesAndFilterFields) {
    // Red is the lowest byte: 0x102030 has 0x30 = 48 as red, 32 as green and 16 as blue. A colour
    // without a name is spelled out from its three low bytes, and a fourth byte is dropped.
    const struct {
        uint32_t colour;
        const char* name;
    } colours[] = {{0x00FF00, "rgb(0,255,0)"}, {0x0000FF, "red"},      {0xFF0000, "blue"},
                   {0x408080, "brown"},        {0xFFFFFF, "white"},    {0x102030, "rgb(48,32,16)"},
                   {0x01000000, "rgb(0,0,0)"}};
    for (const auto& k : colours) EXPECT_EQ(CKestroConfig::GetColorName(k.colour), k.name);

    // Numbers outside the fields, such as -1 and 82, get kind 2, the same as several fields inside
    // the range.
    const struct {
        int field;
        int kind;
    } kinds[] = {{-1, 2}, {0, 2}, {3, 0},  {4, 0},  {5, 1},  {7, 2},  {9, 0},  {10, 1}, {23, 1},
                 {24, 2}, {26, 1}, {29, 2}, {30, 0}, {38, 1}, {43, 1}, {44, 0}, {48, 0}, {49, 1},
                 {50, 2}, {55, 1}, {61, 1}, {62, 2}, {65, 1}, {66, 0}, {77, 0}, {81, 1}, {82, 2}};
    for (const auto& k : kinds) EXPECT_EQ(CKestroConfig::GetFilterFieldKind(k.field), k.kind) << k.field;

    int order[CKestroConfig::kFilterFields + 1];
    // The extra slot behind the table holds a marker that must survive the call, which shows a
    // write past the end.
    order[CKestroConfig::kFilterFields] = -99;
    EXPECT_EQ(CKestroConfig::GetFilterFieldOrder(order, 5), order);
    EXPECT_EQ(order[0], 76);
    EXPECT_EQ(order[79], 74);
    EXPECT_EQ(order[CKestroConfig::kFilterFields], -99);
    std::set<int> fields(order, order + CKestroConfig::kFilterFields);
    // The numbers 0 to 81 are 82; without 24 and 25 that leaves 80, so the set also shows that no
    // field is listed twice.
    EXPECT_EQ(fields.size(), 80u);
    EXPECT_EQ(fields.count(24) + fields.count(25), 0u);
    EXPECT_EQ(*fields.rbegin(), 81);
}

class KestroConfigSideFiles : public KestroConfigEnv {
protected:
    // The base set-up comes first, because the folder name is built from its root. The settings
    // then have to be loaded before a side file can be found, since its folder comes from the
    // [Paths] section.
    void SetUp() override {
        KestroConfigEnv::SetUp();
        UseIni("[Paths]\r\nData=" + DataFolder() + "\r\n");
        m_config.Load("/opt/palvenor/bin");
    }
    std::string DataFolder() const { return m_root + "/DATA/"; }
    CKestroConfig m_config;
};

TEST_F(KestroConfigSideFiles, IndexAliases) {
    EXPECT_EQ(m_config.GetIndexAlias("I:DJI"), "I:DJI"); // no file
    WriteFile(
        DataFolder() + "INDICES.INI",
        "[Symbols]\r\nI:DJI=$INDU\r\nLONG=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\r\nODD=A'B\r\nEMPTY=\r\n");
    // The file appeared after the first lookup and is seen without a reload. The key is matched
    // without regard to case.
    EXPECT_EQ(m_config.GetIndexAlias("i:dji"), "$INDU");
    // An alias that fails the symbol rule is never cut into another symbol.
    EXPECT_EQ(m_config.GetIndexAlias("LONG"), "LONG");
    // A refused or empty alias falls back to the symbol that was asked for, so the caller still
    // gets a usable name.
    EXPECT_EQ(m_config.GetIndexAlias("ODD"), "ODD");
    EXPECT_EQ(m_config.GetIndexAlias("EMPTY"), "EMPTY");
    EXPECT_EQ(m_config.GetIndexAlias("IBM"), "IBM");
}

TEST_F(KestroConfigSideFiles, DdeSymbols) {
    m_config.LoadDdeSymbols();
    EXPECT_TRUE(m_config.m_ddeSymbols.empty());
    EXPECT_EQ(m_config.GetDdeSymbol("IBM"), "IBM");

    WriteFile(DataFolder() + "DDESYM.INI",
              "[Other]\r\nIBM=WRONG\r\n[kestrotodde]\r\nIBM=IBM.N\r\n=NOKEY\r\nNOVALUE=\r\n"
              "NOEQUALS\r\n\r\nI:SPX=$SPX\r\nIBM=IBM.NYSE\r\n[After]\r\nMSFT=MSFT.O\r\n");
    m_config.LoadDdeSymbols();
    // Only IBM and I:SPX remain: lines without a key, a value or an equals sign are skipped, other
    // sections are ignored, and the second IBM line replaces the first.
    EXPECT_EQ(m_config.m_ddeSymbols.size(), 2u);
    EXPECT_EQ(m_config.GetDdeSymbol("IBM"), "IBM.NYSE");
    EXPECT_EQ(m_config.GetDdeSymbol("ibm"), "ibm"); // exact, case-sensitive
    EXPECT_EQ(m_config.GetDdeSymbol("I:SPX"), "$SPX");
    EXPECT_EQ(m_config.GetDdeSymbol("MSFT"), "MSFT");

    // A reload starts from an empty map.
    WriteFile(DataFolder() + "DDESYM.INI", "");
    m_config.LoadDdeSymbols();
    EXPECT_TRUE(m_config.m_ddeSymbols.empty());
}

TEST_F(KestroConfigSideFiles, DdeProfileRoundTrip) {
    DDE_PROFILE empty;
    // Stale values go in first, to show that a load from a missing section sets the defaults and
    // does not merely leave the fields alone.
    empty.m_oneFormula = 0;
    empty.m_provider = "stale";
    empty.m_timerInterval = 1;
    m_config.LoadDdeSettings(&empty, "DDE Settings");
    EXPECT_EQ(empty, DDE_PROFILE());
    EXPECT_EQ(empty.m_oneTopic, 1);
    EXPECT_EQ(empty.m_timerInterval, 30);

    DDE_PROFILE p;
    // Each text field gets a value of its own, so two keys mixed up in saving or loading would
    // fail the comparison.
    p.m_oneFormula = 0;
    p.m_provider = "QuoteLink";
    p.m_lastForm = "Last";
    p.m_highForm = "High";
    p.m_lowForm = "Low";
    p.m_volForm = "Volume";
    // The formula contains an equals sign itself, so reading must split the line at the first one
    // only.
    p.m_formula = "=QL|Q!'%s'";
    p.m_format = 2;
    p.m_oneTopic = 0;
    p.m_item = "I";
    p.m_lastItem = "L";
    p.m_highItem = "H";
    p.m_lowItem = "W";
    p.m_volItem = "V";
    p.m_timerInterval = 5;
    EXPECT_TRUE(m_config.SaveDdeSettings(&p, "DDE User Defined"));
    DDE_PROFILE back;
    m_config.LoadDdeSettings(&back, "DDE User Defined");
    EXPECT_EQ(back, p);
    EXPECT_FALSE(m_config.SaveDdeSettings(nullptr, "DDE User Defined"));
    // A null profile must be tolerated here too; there is no result to check, only that the call
    // returns.
    m_config.LoadDdeSettings(nullptr, "DDE User Defined");

    // Read-only: the last write's refusal is the result.
    UseIni("", 1);
    EXPECT_FALSE(m_config.SaveDdeSettings(&p, "DDE Settings"));
}

TEST(KestroConfigPaths, PathFunctions) {
    // The folder keeps its final slash, so folder and file name put together give the path again.
    const struct {
        const char* path;
        const char* file;
        const char* folder;
    } cases[] = {{"/a/b/c.lst", "c.lst", "/a/b/"}, {"c.lst", "c.lst", ""}, {"/a/b/", "", "/a/b/"}, {"", "", ""}};
    for (const auto& k : cases) {
        EXPECT_EQ(CKestroConfig::GetFileName(k.path), k.file) << k.path;
        EXPECT_EQ(CKestroConfig::GetFolder(k.path), k.folder) << k.path;
    }

    CKestroConfig c;
    // A slash at the end of the data path makes no difference. "DATA/" has no folder above it and
    // gives the name itself, while "/DATA/" gives the root.
    const struct {
        const char* data;
        const char* parent;
    } parents[] = {{"/x/DATA/", "/x/"}, {"/x/DATA", "/x/"}, {"DATA/", "DATA"}, {"/DATA/", "/"}};
    for (const auto& k : parents) {
        c.m_dataPath = k.data;
        EXPECT_EQ(c.GetDataParentPath(), k.parent) << k.data;
    }

    // The folder is removed before the extension, or the dot in "v1.2" would cut the path there.
    // Only the last extension goes, so "Growth.old.chm" keeps ".old".
    const struct {
        const char* macro;
        const char* name;
    } macros[] = {{"/home/u/v1.2/Growth", "Growth"}, {"/home/u/Growth.chm", "Growth"},
                  {"Growth.old.chm", "Growth.old"}, {"", ""}};
    for (const auto& k : macros) {
        c.m_chartMacro = k.macro;
        EXPECT_EQ(c.GetChartMacroName(), k.name) << k.macro;
    }
}

} // namespace
