/*
 * Builds the built-in lists of fundamental items from semicolon-separated label texts and writes
 * or reads single templates through the archive classes. BuildTemplates fills both sets through
 * AddRun, which pairs the label at position i with item id start + i; the id gives the data code
 * and the label gives the column name. The order of the label texts is therefore data: an inserted
 * entry shifts the codes of those behind it. Formats are set by position once a run is in place.
 * Templates own their items, the manager owns the templates, and GetTemplate lends plain pointers.
 */
#include "fundamentals/FundTemplates.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string_view>

namespace {

// The label texts of each run of items, in item order.
const char* const kGeneralIncome =
    "Operating Revenue;Cost of Sales;Gross Op Profit;Gen Admin Expense;Other Taxes;Oper Profit bef Depr;"
    "Depreciation;Oper Income aft Depr;Other Income Net;Income Avail Int Exp;Interest Expense;Minority Interest;"
    "Pre Tax Income;Income Taxes;Net Inc Cont Oper;Net Inc Disc Ops;Net Inc Tot Op;Special Income;Norm Income;"
    "Extra Income;Inc Cum Eff Acct;Inc Tax Loss Carry;Other Gains;Total Net Income;Pref Dividend;"
    "Net Inc Avail Common;Pri Eps Cont Ops;Pri Eps Disc Ops;Pri Eps Tot Ops;Pri Eps Extra Inc;Pri Eps Cum Effect;"
    "Pri Eps Tax Loss;Pri Eps Other Gains;Pri Eps Total;Pri Normal Net Income;Dil Eps Cont Ops;Dil Eps Disc Ops;"
    "Dil Eps Total Ops;Dil Eps Extra Inc;Dil Eps Cum Effect;Dil Eps Tax Loss;Dil Other Gains;Dil Eps Total;"
    "Dil Normal Net Income;Divd Paid Per Share;Revenue Ytd;Inc Ytd Fr Cont Ops;Eps Ytd Fr Total Ops;"
    "Divd Paid Per Share Ytd";
// Entry 0 takes id 1650 and entry 42, Preferred Dividends, takes 1692, whose code ITD is the run's
// given end code and not the one that counting would reach.
const char* const kFinancialIncome =
    "Loans;Investment Securities;Lease Financing Inc;Oth Interest Inc;Fed Funds Sold/Purch;Int Bearing Deposits;"
    "Loans Held for Resale;Trading Acct Securities;Time Deposits Placed;Oth Mon Mkt Investmts;"
    "Tot Mon Mkt Investmts;Total Interest Inc;Deposits;Short Term Deposits;Long Term Deposits;"
    "Fed Funds Purch/Sec Sold;Cap Lease Obligations;Other Interest Expense;Total Interest Expense;"
    "Net Interest Inc;Prov for Loan Loss;Trust Fees by Commission;Svc Charge on Dep Accts;Other Service Chgs;"
    "Security Transactions;Premiums Earned;Net Realized Cap Gains;Invest Banking Prof;Other Non-Interest Inc;"
    "Total Non-Interest Inc;Salary and Benefits;Net Occupancy Exp;Promotions & Advertising;"
    "Prop-Liab Insur Claims;Policy Acq Costs;Amort Def Policy Acq Cost;Cur and Fut Benefits;"
    "Other Non-Interest Exp;Total Non-Interest Exp;Premium Tax;Minority Interest;Income Taxes;"
    "Preferred Dividends";
const char* const kGeneralAssets =
    "Cash;Receivables;Inventories;Other Current Assets;Gross Fixed Assets;Total Cur Assets;Accum Depreciation;"
    "Net Fixed Assets;Intangibles;Oth Non Cur Assets;Tot Non Cur Assets;Total Assets";
const char* const kFinancialAssets =
    "Cash and Due from Banks;Fed Fnds Sold/Sec Purch;Int-Bearing Dep at Oth Bks;Invest Sec Net;Loans;"
    "Unearned Premiums;Allow. for Loans & Lease Losses;Net Loans;Premises and Equipment;Due frm Cust Acceptance;"
    "Trading Acct Sec;Other Receivables;Accrued Interest;Deferred Acq Cost;Accrued Invest Inc;"
    "Sep Acct Business;Time Deps Placed;Intangible Assets;Other Assets;Total Assets";
// Entry 18, Free Cash Flow Share, gets the per-share format by its position in BuildTemplates, so
// an insertion before it must move that index too.
const char* const kGeneralLiabilities =
    "Accounts Payable;Short Term Debt;Other Current Liab;Total Current Liab;Long Term Debt;Def Income Taxes;"
    "Other Non Cur Liab;Minority Interest;Total Non Cur Liab;Total Liabilities;Pref Stock Equity;"
    "Comm Stock Equity;Retained Earnings;Total Equity;Tot Lia Stk Equity;Cash Flow;Working Capital;"
    "Free Cash Flow;Free Cash Flow Share;Invested Capital;Tot Comm Shares Out;Preferred Shares;"
    "Total Ord Shares;Shares Out Comm Class;Treasury Shares";
const char* const kFinancialLiabilities =
    "Non-Int Bearing Deposits;Int Bearing Deposits;Short Term Debt;Other Liabilities;"
    "Bankers Accept Outstanding;Fed Funds Purch/Sec Sold;Accrued Taxes;Accrued Int Payables;Other Payables;"
    "Cap Lease Oblig;Claims & Claim Exp;Fut Policy Benefits;Unearned Prem;Policy Holder Funds;"
    "Particip Policyhld Equ;Sep Accts Business;Minority Int;Long Term Debt;Pref Stock Equity;Cmn Stock Equity;"
    "Retained Earnings;Foreign Curr Adj;Net Unreal Loss/Gain Invest;Net Unreal Loss/Gain Foreign;"
    "Net Other Unearned Loss/Gain;Total Equity;Total Liabilities";
const char* const kGeneralOperating =
    "Net Income;Depr Amortization;Deferred Inc Taxes;Operating Gains;Extraord Gains;Oth Non Cash Items;"
    "Incdec Receiveable;Incdec Inventory;Incdec Other Assets;Incdec Payables;Incdec Othcurr Lia;"
    "Net Cash Cont Oper;Net Cash Disc Oper;Net Cash Oper Act";
const char* const kGeneralInvesting =
    "Sale Prop Plnt Equip;Sale Short Trm Invest;Purch Prop Plnt Equip;Purch Shrt Trm Invest;Oth Invest Chg Net;"
    "Net Cash Invest Act";
// Cash Begin Period is entry 8 of the run from 2120, so its id is 2128, one of the two that
// FundItemCode answers before it looks at the runs.
const char* const kGeneralFinancing =
    "Issuance Debt;Issuance Cap Stock;Repay Long Term Debt;Repur Cap Stock;Pay Cash Dividends;"
    "Oth Finance Charges;Net Cash Fin Activity;Eff Exch Rate Chng;Cash Begin Period;Net Chng Cash Equiv";
// This list and the two below share one code run: 13 entries from 2050, 6 from 2063 and 14 from
// 2069, ending at 2082. A longer list here needs the later start ids in BuildTemplates and the run
// table changed with it.
const char* const kFinancialOperating =
    "Net Income;Prov for Loan Loss;Depr Amortization;Deferred Inc Taxes;Change in Assets;Change in Liab;"
    "Invest Sec Gain;Net Policy Acq Costs;Realized Invest Gains;Net Prem Receivables;Chg in Inc Taxes;"
    "Oth Non-Cash Items;Net Cash Oper Act";
const char* const kFinancialInvesting =
    "Proc Sale/Mat. Inv;Purch of Inv Sec;Net Incr Fed Funds Sold;Purch of Ppty & Equip;Oth Invest Chg Net;"
    "Net Cash Invest Act";
const char* const kFinancialFinancing =
    "Net Chg in Deposits;Cash Div Paid;Repaymet LT Debt;Change of ST Debt;Issu of LT Debt;Issu of Pref Stock;"
    "Issu of Common Stock;Purchase of Treas;Other Fin Act;Net Cash Fin Act;Effect of Exch Rt Chgs;"
    "Net Chg Cash & Equ;Cash at Begin Per;Tier 1 Capital";
// Entry 6, Operating Margin, gets id 2206 and with it the out-of-order code E1D.
const char* const kRatios =
    "P/E on Close;P/E Range (High);P/E Range (Low);Effec Tax Rate;Gross Profit Margin;Net Profit Margin;"
    "Operating Margin;Quick Ratio;Current Ratio;Debt To Equity;Price To Rev;Price To Equity;"
    "Pre Tax Profit Margin;Pst Tax Profit Margin;Leverage;Asset Turnover;Cash As Pct Revenue;"
    "Recv As Pct Revenue;Rev Per Cash;Rev Per Plant;Rev Per Common Equity;Rev Per Invest Equity;Recv Turnover;"
    "Inven Turnover;Recv Per Day Sales;Sales Per Recv;Sales Per Inv;Num Day Cost Good Sld;"
    "Int Covr Fr Cont Ops;Int As Pct Inv Capital;Lng Trm Dbt Pct Inv Cap;Lng Trm Dbt Pct Tot Dbt;"
    "Lng Trm Dbt Pct Tot Ass;Wrkng Cap As Pct Price;Revenue To Assets;Wrk Capital To Shares;"
    "Lng Trm Dbt To Shares;Curr Assets To Shares;Curr Liab To Shares;Tot Assets Per Share;"
    "Book Value Per Share;Intan Pct Of Bk Value;Inv As Pct Of Revenue;Ret On Stock Equity;"
    "Ret On Invest Capital;Ret On Assets;Price Cash Flow;Foreign Sales;Domestic Sales";
const char* const kIndustry =
    "Pct Sales To Industry;Pct Earnings To Ind;Pct Eps To Industry;Pct Price To Industry;Pct To Industry;"
    "Pct Price Book To Ind;Pct Debt Equity To Ind;Pct Curr Ratio To Ind;Pct Pre Tax Prmar Ind;"
    "Pct Pst Tax Prmar Ind;Pct Ret Equity To Ind;Pct Lev Ratio To Ind;Pct Asset Turn To Ind";

// The runs of item codes by string id: the first code of the run counts up
// (second letter, then first), the last is the one given; a few ids break
// the order.
struct FundCodeRun {
    // Both ends belong to the run: 1600 to 1648 is 49 ids.
    int first, last;
    // Only the first two letters are read; FundItemCode adds the closing D itself.
    const char* start;
    const char* end;
};
// The ranges do not overlap, so the first match is the only one. In the runs from 1600, 1650 and
// 2200 the end code is not what counting gives: 1648 would count to BWD but is BZD.
const FundCodeRun kFundCodeRuns[] = {
    {1600, 1648, "AAD", "BZD"}, {1650, 1692, "HAD", "ITD"}, {1800, 1811, "CAD", "CLD"},
    {1850, 1874, "CMD", "DKD"}, {2030, 2049, "IUD", "JND"}, {2050, 2082, "KPD", "LVD"},
    {2100, 2129, "DLD", "EOD"}, {2130, 2156, "JOD", "KOD"}, {2200, 2248, "ERD", "GZD"},
    {2400, 2412, "GHD", "GTD"}};

// Turns an item id into its code by treating the two letters as a base 26 number. For 1864 in the
// run from 1850, CM is 2 * 26 + 12 = 64, plus 14 is 78, which is 3 * 26 + 0 and gives DAD. An id
// outside the runs gives an empty code.
std::string FundItemCode(int id) {
    // These two ids lie inside runs, so they must be answered before the loop, which would count
    // 2206 to EXD and 2128 to END.
    if (id == 2206) return "E1D";
    if (id == 2128) return "EPD";
    for (const FundCodeRun& run : kFundCodeRuns) {
        if (id < run.first || id > run.last) continue;
        if (id == run.last) return run.end;
        const int n = (run.start[0] - 'A') * 26 + (run.start[1] - 'A') + (id - run.first);
        return std::string{static_cast<char>('A' + n / 26), static_cast<char>('A' + n % 26), 'D'};
    }
    return std::string();
}

// The data column of a label: its letters and digits in lower case run
// together, with the few names the data spells out in full.
std::string FundColumnName(std::string_view label) {
    // The plain rule would give grossopprofit, peonclose and preferreddividends for these three.
    // The match is on the exact label, so a reworded label text falls back to the rule.
    if (label == "Gross Op Profit") return "grossoperatingprofit";
    if (label == "P/E on Close") return "closeearnings";
    if (label == "Preferred Dividends") return "prefdividends";
    std::string out;
    // The unsigned type matters: isalnum and tolower are undefined for negative char values.
    // Blanks and punctuation drop out, so "P/E Range (High)" becomes perangehigh.
    for (unsigned char c : label)
        if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
    return out;
}

// Cuts the text at semicolons without copying: the pieces point into the text, so it must outlive
// them, as the literals here do. An empty text gives no pieces, two semicolons in a row give an
// empty piece that still takes a position, and a semicolon at the end adds nothing.
std::vector<std::string_view> SplitLabels(const char* text) {
    std::vector<std::string_view> out;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t semi = rest.find(';');
        // With no semicolon left, semi is npos and substr takes the whole rest as the last label.
        out.push_back(rest.substr(0, semi));
        if (semi == std::string_view::npos) break;
        rest.remove_prefix(semi + 1);
    }
    return out;
}

// A heading takes an index in the template but no item id, so after it the index and the id offset
// part: in the general cash flow, index 16 is id 2114.
void AddHeading(CFundTemplate& t, const char* label) {
    auto item = std::make_unique<CFundItemDef>();
    item->m_kind = 1;
    item->m_label = label;
    t.AddItem(std::move(item));
}

// A run of data items: codes from `codeId`, labels from `labels`; the
// column names are left out for the "Sales and Earnings" view.
void AddRun(CFundTemplate& t, int codeId, const char* labels, std::size_t count, bool columns = true) {
    const std::vector<std::string_view> texts = SplitLabels(labels);
    // The shorter of count and the label list ends the run. FillSalesEarnings uses the count to
    // take just the first 7 of the 49 income labels, codes AAD to AGD.
    for (std::size_t i = 0; i < count && i < texts.size(); ++i) {
        auto item = std::unique_ptr<CFundItemDef>(new (std::nothrow) CFundItemDef);
        if (!item) continue;
        item->m_label = std::string(texts[i]);
        // The code follows i and not the index in the template, so headings added before the run
        // do not shift it.
        item->m_code = FundItemCode(codeId + static_cast<int>(i));
        if (columns) item->m_columnName = FundColumnName(texts[i]);
        t.AddItem(std::move(item));
    }
}

// The default flag is 1 just when the format is 0, so both fields are written together; setting
// m_format alone would leave a record that contradicts itself. An index with no item is ignored.
void SetFormat(CFundTemplate& t, int index, int format) {
    if (CFundItemDef* item = t.GetItem(index)) {
        item->m_format = format;
        item->m_defaultFormat = format == 0 ? 1 : 0;
    }
}

void FillRatios(CFundTemplate& t) {
    t.m_name = "Ratios";
    AddRun(t, 2200, kRatios, 49);
    // Three entries keep the amount format: 27 is a number of days, 47 and 48 are sales figures.
    for (int i = 0; i < 49; ++i)
        if (i != 27 && i != 47 && i != 48) SetFormat(t, i, 1);
}

void FillIndustry(CFundTemplate& t) {
    t.m_name = "Industry Comparison";
    AddRun(t, 2400, kIndustry, 13);
    for (int i = 0; i < 13; ++i) SetFormat(t, i, 2);
}

// Both sets are filled from the general income labels and ids here; the financial set does not use
// its own run from 1650.
void FillSalesEarnings(CFundTemplate& t) {
    t.m_name = "Sales and Earnings";
    AddRun(t, 1600, kGeneralIncome, 7, false);
}

} // namespace

// ----- CFundItemDef

void CFundItemDef::Serialize(pv::ArchiveWriter& out) const {
    // The order of these calls is the archive format. The reader below takes the fields in the
    // same order with no tags between them, so the two must change together, and any change makes
    // stored archives read wrongly.
    out.WriteI32(m_kind);
    out.WriteString(m_label);
    out.WriteString(m_code);
    out.WriteI32(m_reserved1);
    out.WriteI32(m_reserved2);
    out.WriteI32(m_format);
    out.WriteI32(m_defaultFormat);
    out.WriteString(m_columnName);
}

bool CFundItemDef::Serialize(pv::ArchiveReader& in) {
    // Fields go straight into this item and the stream is asked once at the end, so after false
    // the item may hold part of a record. CFundTemplate reads into new items and drops such a one.
    m_kind = in.I32();
    m_label = in.String();
    m_code = in.String();
    m_reserved1 = in.I32();
    m_reserved2 = in.I32();
    m_format = in.I32();
    m_defaultFormat = in.I32();
    m_columnName = in.String();
    return in.Ok();
}

// ----- CFundTemplate

CFundItemDef* CFundTemplate::GetItem(int index) const {
    // The getters below rest on this bounds check. A slot that holds a null item answers null as
    // well, so a valid index alone does not promise an item.
    if (index < 0 || index >= GetItemCount()) return nullptr;
    return m_items[static_cast<std::size_t>(index)].get();
}

int CFundTemplate::GetItemKind(int index) const {
    const CFundItemDef* item = GetItem(index);
    return item ? item->m_kind : -1;
}

std::string CFundTemplate::GetItemLabel(int index) const {
    const CFundItemDef* item = GetItem(index);
    return item ? item->m_label : std::string();
}

int CFundTemplate::GetItemFormat(int index) const {
    const CFundItemDef* item = GetItem(index);
    return item ? item->m_format : 0;
}

bool CFundTemplate::AddItem(std::unique_ptr<CFundItemDef> item) {
    try {
        // When the vector cannot grow, push_back throws before it takes the pointer: the list is
        // unchanged and the item is freed with the parameter on return.
        m_items.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CFundTemplate::Serialize(pv::ArchiveWriter& out) const {
    out.WriteI32(1001);
    out.WriteString(m_name);
    out.WriteI32(static_cast<int32_t>(m_items.size()));
    const CFundItemDef blank;
    // AddItem does not refuse a null item. One is written as a blank record so that the records
    // match the count before them; read back, it is a data item with empty texts.
    for (const auto& item : m_items) (item ? *item : blank).Serialize(out);
}

bool CFundTemplate::Serialize(pv::ArchiveReader& in) {
    in.I32();  // version
    std::string name = in.String();
    const int32_t count = in.I32();
    if (!in.Ok()) return false;
    // Every record takes at least its numbers and three length bytes: a
    // count the bytes left cannot hold is a damaged archive.
    if (count < 0 || static_cast<std::size_t>(count) > in.Remaining() / fund::kMinItemRecord) {
        in.Fail();
        return false;
    }
    // Name and items are gathered in locals and moved in together at the end, so a failure in a
    // late record leaves the old template whole. A count of 0 is valid and empties the list.
    std::vector<std::unique_ptr<CFundItemDef>> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto item = std::make_unique<CFundItemDef>();
        if (!item->Serialize(in)) return false;
        items.push_back(std::move(item));
    }
    m_name = std::move(name);
    m_items = std::move(items);
    return true;
}

// ----- CFundTemplateMgr

void CFundTemplateMgr::BuildTemplates() {
    // Set even when the allocation below fails, which is why GetTemplate tests the array as well
    // as the index.
    m_count = kTemplates;
    // Another call would free the arrays of the one before, so pointers from GetTemplate do not
    // survive it.
    m_general.reset(new (std::nothrow) CFundTemplate[kTemplates]);
    m_financial.reset(new (std::nothrow) CFundTemplate[kTemplates]);
    // Both sets exist or neither does, so a template is never found in one set and missing from
    // the other.
    if (!m_general || !m_financial) {
        m_general.reset();
        m_financial.reset();
        return;
    }
    CFundTemplate* g = m_general.get();
    CFundTemplate* f = m_financial.get();
    g[0].m_name = "Income Statement";
    AddRun(g[0], 1600, kGeneralIncome, 49);
    // From entry 26 on the per-share format applies, except for 45 and 46, Revenue Ytd and Inc Ytd
    // Fr Cont Ops, which stay amounts.
    for (int i = 26; i <= 48; ++i)
        if (i != 45 && i != 46) SetFormat(g[0], i, 1);
    f[0].m_name = "Income Statement";
    AddRun(f[0], 1650, kFinancialIncome, 43);

    g[1].m_name = "Assets";
    AddRun(g[1], 1800, kGeneralAssets, 12);
    f[1].m_name = "Assets";
    AddRun(f[1], 2030, kFinancialAssets, 20);

    g[2].m_name = "Liab & Sh Hld Equity";
    AddRun(g[2], 1850, kGeneralLiabilities, 25);
    SetFormat(g[2], 18, 1);
    f[2].m_name = "Liab & Sh Hld Equity";
    AddRun(f[2], 2130, kFinancialLiabilities, 27);

    const char* const operating = "Cash Flow from Operating Activities";
    const char* const investing = "Cash Flow from Investing Activities";
    const char* const financing = "Cash Flow from Financing Activities";
    g[3].m_name = "Cash Flow";
    // The ids run on without a gap, 2100 to 2113, 2114 to 2119 and 2120 to 2129, while each
    // heading takes an index of its own: 30 ids make 33 items.
    AddHeading(g[3], operating);
    AddRun(g[3], 2100, kGeneralOperating, 14);
    AddHeading(g[3], investing);
    AddRun(g[3], 2114, kGeneralInvesting, 6);
    AddHeading(g[3], financing);
    AddRun(g[3], 2120, kGeneralFinancing, 10);
    f[3].m_name = "Cash Flow";
    AddHeading(f[3], operating);
    AddRun(f[3], 2050, kFinancialOperating, 13);
    AddHeading(f[3], investing);
    AddRun(f[3], 2063, kFinancialInvesting, 6);
    AddHeading(f[3], financing);
    AddRun(f[3], 2069, kFinancialFinancing, 14);

    // From here on both sets get equal contents in separate copies, so changing an item in one set
    // leaves the other alone.
    FillRatios(g[4]);
    FillRatios(f[4]);
    FillIndustry(g[5]);
    FillIndustry(f[5]);
    FillSalesEarnings(g[6]);
    FillSalesEarnings(f[6]);
}

CFundTemplate* CFundTemplateMgr::GetTemplate(int index, int set) const {
    if (index < 0 || index >= m_count) return nullptr;
    CFundTemplate* templates = set == 1 ? m_financial.get() : m_general.get();
    return templates ? &templates[index] : nullptr;
}
