// Add Trade, rebalancing, the row count and cost mode of the properties,
// and the server portfolio lists.
#include "shell/KestroConfig.h"
#include "portfolio/PMonitorCore.h"
#include "server/CallBuilder.h"
#include "server/ResultSet.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace pv::portfolio {

namespace {

// Only strings that end together match, so "shorts" is not "short". The casts are needed because
// tolower is undefined for negative char values.
bool OpsSameNoCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

// A number with the fewest decimals that keep it (up to 6) as a call
// argument.
CallBuilder& NumberArg(CallBuilder& b, double value) {
    const std::string text = PlainNumber(value);
    const std::size_t point = text.find('.');
    return b.Float(value, point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1));
}

} // namespace

// ---- Add Trade

void CPMonitorCore::AddTrade(const TradeRequest& trade) {
    const long n = trade.shares;
    const float p = static_cast<float>(Atof(trade.price));
    // A commission above 0.0001 and below 1 is a rate per share, so 0.01 on 500 shares becomes 5;
    // from 1 up it is one amount for the whole trade. Anything else, negative values included,
    // counts as none.
    float c = static_cast<float>(Atof(trade.commission));
    if (c > 0.0001f && c < 1.0f) c = static_cast<float>(n) * c;  // per share
    if (c <= 0.0001f) c = 0;
    const int t = trade.transaction;
    const bool reducing = t == 1 || t == 3;
    // The symbol as the sheet stores it: without capitals it is upper-cased.
    std::string symbol = trade.symbol;
    CKestroConfig::MakeSymbolUpper(symbol);
    const std::vector<SYMBOL_ROW>* rows = symbol.empty() ? nullptr : RowsOf(symbol);
    if (rows) {
        const int r = rows->front().row;
        const long s0 = static_cast<long>(m_grid.GetNumber(r, kColShares));
        const bool shortRow = OpsSameNoCase(m_grid.GetValue(r, kColType), "short");
        // A short row takes only codes 2 and 3, other rows only 0 and 1. A buy on a short row
        // therefore opens a row of its own, whereas a sell there ends without a change.
        const bool match = shortRow ? (t == 2 || t == 3) : (t == 0 || t == 1);
        if (match) {
            const int basisCol = m_wCostMode == 0 ? kColShrCost : kColTotalCost;
            const float b0 = static_cast<float>(m_grid.GetNumber(r, basisCol));
            auto shares = [&](long v) { m_grid.SetNumberText(r, kColShares, std::to_string(v)); };
            auto cost = [&](int col, float v) { SetNumber(r, col, v, 7); };
            switch (t) {
            case 0:  // Buy
                shares(s0 + n);
                // The new cost per share is the weighted average with the commission spread over
                // it: 100 at 10 plus 50 at 16 and a commission of 30 gives 1830 / 150 = 12.2.
                if (m_wCostMode == 0) {
                    if (s0 + n != 0) cost(kColShrCost, (static_cast<float>(s0) * b0 + static_cast<float>(n) * p + c) /
                                                           static_cast<float>(s0 + n));
                } else {
                    cost(kColTotalCost, b0 + static_cast<float>(n) * p + c);
                }
                break;
            case 1:  // Sell
                // Selling more than is held ends before anything is written. Otherwise selling 40
                // of 100 shares turns a total of 1000 into 1000 * 60 / 100 = 600; in mode 0 only
                // the share count changes.
                if (n > s0) return;
                shares(s0 - n);
                // The entered total shrinks with the shares, so the cost per
                // share stays what it was.
                if (m_wCostMode != 0 && s0 != 0)
                    cost(kColTotalCost, b0 * static_cast<float>(s0 - n) / static_cast<float>(s0));
                break;
            case 2: {  // Sell Short
                const long s1 = s0 - n;
                shares(s1);
                if (m_wCostMode == 0) {
                    // Short counts are negative: 50 more against -100 makes -150. The average uses
                    // the magnitudes 100 and 150, because signed counts would set the old holding
                    // against the new sale instead of adding them.
                    const long held = std::labs(s0), now = std::labs(s1);
                    if (now != 0)
                        cost(kColShrCost, (static_cast<float>(held) * b0 + static_cast<float>(n) * p + c) /
                                              static_cast<float>(now));
                } else {
                    // A total kept negative grows in magnitude too.
                    const float added = static_cast<float>(n) * p + c;
                    cost(kColTotalCost, b0 < 0 ? b0 - added : b0 + added);
                }
                break;
            }
            default:  // Buy to Cover
                // Covering moves the count towards zero and may not pass it. With -100 shares and
                // a total of 2000, buying back 40 leaves 2000 * -60 / -100 = 1200; both counts are
                // negative, so the total keeps its sign.
                if (n > std::labs(s0)) return;
                shares(s0 + n);
                if (m_wCostMode != 0 && s0 != 0)
                    cost(kColTotalCost, b0 * static_cast<float>(s0 + n) / static_cast<float>(s0));
                break;
            }
            m_bModified = true;
            RedrawAll();
            return;
        }
        if (reducing) return;  // a row of the other type
    } else if (reducing) {
        Message("Unable to find position for " + trade.symbol, 1);
        return;
    }
    // A new position: the first empty row, else one more row.
    int row = 0;
    for (int r = kFirstPositionRow; r <= m_grid.RowCount() && !row; ++r)
        if (Symbol(r).empty()) row = r;
    bool inserted = false;
    if (!row) {
        row = m_grid.RowCount() + 1;
        m_grid.InsertRows(row, 1);
        FormatRows(row, row, true);
        inserted = true;
    }
    if (symbol.empty()) return;
    m_grid.SetText(row, kColSymbol, symbol);
    m_grid.SetNumberText(row, kColShares, std::to_string(t == 2 ? -n : n));
    if (t == 2) m_grid.SetText(row, kColType, "Short");
    if (m_wCostMode == 0) {
        // Mode 0 keeps the commission in its own column, because that mode's total cost formula
        // adds it to shares times cost. In the other modes it is already inside the total.
        SetNumber(row, kColShrCost, p, 7);
        if (c > 0.0001f) SetNumber(row, kColAddtlCost, c, 7);
    } else {
        SetNumber(row, kColTotalCost, static_cast<float>(n) * p + c, 7);
    }
    SetupPositionRow(row);
    if (inserted) WriteTotals();
    m_grid.Recalc();
    ColorRows();
    m_bModified = true;
    RedrawAll();
}

// ---- properties and rebalancing

bool CPMonitorCore::ApplyRowCount(int rows) {
    rows = std::max(rows, 3);
    const int old = m_grid.RowCount();
    if (rows == old) return true;
    // Rows that go leave their symbols' chains (a symbol without rows is
    // unsubscribed).
    for (int r = rows + 1; r <= old; ++r)
        if (const std::string s = Symbol(r); !s.empty()) RemoveRowFromSymbol(s, r);
    if (!m_grid.SetRowCount(rows)) {
        Message("Failed to set the number of Rows", 0);
        return false;
    }
    if (rows > old) FormatRows(old + 1, rows, true);
    WriteTotals();
    RedrawAll();
    return true;
}

// Mode 0 keeps the cost per share as a number and computes the total, mode 1 does the reverse, and
// any other mode keeps both as plain numbers. The caller sets m_wCostMode first.
void CPMonitorCore::ApplyCostMode() {
    for (int i = kFirstPositionRow; i <= m_grid.RowCount(); ++i) {
        if (Symbol(i).empty()) continue;
        // Both values are read before either cell is overwritten, so a computed result can become
        // the entered number. 100 shares at 10 with 5 additional make 1005; mode 1 stores that and
        // computes (1005 - 5) / 100 = 10.
        const double k = m_grid.GetNumber(i, kColShrCost), m = m_grid.GetNumber(i, kColTotalCost);
        if (m_wCostMode == 0) {
            SetNumber(i, kColShrCost, k, 13);
            SetFormula(i, kColTotalCost, "=(K%d*C%d)+L%d");
        } else if (m_wCostMode == 1) {
            SetNumber(i, kColTotalCost, m, 13);
            SetFormula(i, kColShrCost, "=IF(ABS(C%d)<=0,0,(ABS(M%d)-ABS(L%d))/ABS(C%d))");
        } else {
            SetNumber(i, kColShrCost, k, 13);
            SetNumber(i, kColTotalCost, m, 13);
        }
    }
    RedrawAll();
}

// Sets aside an equal part of the cash for each row with a symbol, so a symbol on two rows gets
// two parts. Share counts are replaced, not added to; cash therefore has to be the whole amount to
// distribute.
void CPMonitorCore::Rebalance(double cash, long roundShares) {
    const int n = m_grid.RowCount();
    if (n <= 2) return;
    int k = 0;
    for (int r = kFirstPositionRow; r <= n; ++r)
        if (!Symbol(r).empty()) ++k;
    if (k == 0) return;
    PassGuard guard(*this);
    const double part = cash / k;
    if (m_services.progressBegin) m_services.progressBegin("Rebalance Portfolio", k);
    double invested = 0;
    int done = 0;
    for (int i = kFirstPositionRow; i <= n; ++i) {
        // Cancelling undoes nothing: the rows already done keep their new counts, and the cash row
        // is still written from what those rows used.
        if (ProgressCancelled()) break;
        if (Symbol(i).empty()) continue;
        const double last = m_grid.GetNumber(i, kColLast);
        // A row without a usable last price is passed over. Its part was counted in k and is not
        // given to the other rows, so it stays in cash.
        if (last > 0.001) {
            const double q = part / last;
            // Rounding down keeps the row within its part. A part of 10000 at a price of 33 gives
            // 303, and a roundShares of 100 makes that 300, worth 9900. A count not above
            // roundShares is left alone, so 85 stays 85 instead of dropping to 0.
            long s = static_cast<long>(std::floor(q));
            if (roundShares > 1 && s > roundShares) s = roundShares * (s / roundShares);
            m_grid.SetNumberText(i, kColShares, std::to_string(s));
            if (m_wCostMode == 1) SetNumber(i, kColTotalCost, static_cast<double>(s) * last, 13);
            if (m_wCostMode == 0) SetNumber(i, kColShrCost, last, 13);
            invested += static_cast<double>(s) * last;
        }
        ProgressPos(++done);
    }
    ProgressEnd();
    // What was not invested stays in cash.
    SetNumber(kCashRow, kColShares, cash - invested, 13);
    m_grid.Recalc();
    ColorRows();
    m_bModified = true;
    RedrawAll();
}

// ---- server portfolio lists

void CPMonitorCore::LoadFromServerList(const PositionServerList* source) {
    // A null source reloads the list already described by m_ServerList. Positions are cleared
    // before the query, so without a query service or a result the sheet stays without them.
    PassGuard guard(*this);
    ClearPositions();
    if (source) m_ServerList = *source;
    m_bServerList = 1;
    // The result carries a total basis for each holding, so the total is the entered number and
    // the cost per share a formula.
    m_wCostMode = 1;
    std::unique_ptr<CResultSet> rs;
    if (m_services.query)
        rs = m_services.query(BuildCall("work_list_view_format", m_ServerList.instanceId, 0, 0, "QUOTE", kSqlNull));
    if (rs) {
        const int count = rs->GetStoredRowCount();
        if (m_grid.RowCount() - 2 < count) m_grid.SetRowCount(count + 2);
        const int n = m_grid.RowCount();
        FormatRows(1, n, true);
        if (m_services.beginBatch) m_services.beginBatch();
        ProgressBegin(n - 2);
        const bool hasLast = rs->FindColumn("Last Sale") >= 0, hasPrev = rs->FindColumn("Prev") >= 0;
        // r is counted apart from the result's row, because the cash record and records without a
        // ticker take no position row and must leave no gap.
        int r = kFirstPositionRow;
        for (int row = 0; row < count; ++row) {
            if (ProgressCancelled()) break;
            const std::string ticker = rs->GetField(row, "Ticker");
            const std::string shares = rs->GetField(row, "Shares");
            const std::string basis = rs->GetField(row, "Basis");
            const double lastSale = hasLast ? Atof(rs->GetField(row, "Last Sale")) : 0;
            const double prev = hasPrev ? Atof(rs->GetField(row, "Prev")) : 0;
            if (OpsSameNoCase(ticker, "-cash-")) {
                if (!shares.empty()) SetNumber(kCashRow, kColShares, Atof(shares), 13);
            } else if (!ticker.empty()) {
                m_grid.SetText(r, kColSymbol, ticker);
                const RTQUOTE* q = JoinSymbol(ticker, r);
                m_grid.SetText(r, kColName, rs->GetField(row, "Company Name"));
                const double c = Atof(shares);
                SetNumber(r, kColShares, c, 13);
                const bool isShort = c < 0;
                SetNumber(r, kColTotalCost, Atof(basis), 13);
                SetNumber(r, kColAddtlCost, 0, 13);
                if (q) {
                    SetNumber(r, kColLast, q->last, 7);
                    SetNumber(r, kColChange, q->previousClose > 0.0001f ? q->last - q->previousClose : 0.0f, 7);
                } else {
                    SetNumber(r, kColLast, lastSale, 7);
                    SetNumber(r, kColChange, prev > 0.0001 ? lastSale - prev : 0, 7);
                }
                SetFormula(r, kColShrCost, "=IF(ABS(C%d)<=0,0,(ABS(M%d)-ABS(L%d))/ABS(C%d))");
                SetFormula(r, kColMktVal, "=C%d*D%d");
                SetFormula(r, kColNetChgPct, "=IF(ABS(M%d)<=0,0,G%d/ABS(M%d)*100.0)");
                SetFormula(r, kColPctPort, "=IF(F1<=0,0,F%d/F1*100.0)");
                if (isShort) {
                    // For -100 shares sold for 2000 and now worth -1800, the gain is 2000 - 1800 =
                    // 200. The inner IF gives the same 200 when the total is kept as -2000:
                    // -(-2000 + 1800).
                    SetFormula(r, kColNetChg, "=IF(C%d<0,IF(M%d>0,M%d-ABS(F%d),-(M%d-F%d)),M%d-F%d)");
                    SetFormula(r, kColNet1Dy, "=IF(C%d<0,C%d*E%d,C%d*E%d*(-1.0))");
                    // The divisor is the value of the day before. A short gains what its value
                    // loses, so 1800 now after a gain of 50 was 1850, and 50 / 1850 is 2.7
                    // percent. A long row subtracts the gain instead.
                    SetFormula(r, kColNet1DyPct, "=IF((ABS(F%d)+I%d)<=0,0,I%d/(ABS(F%d)+I%d)*100.0)");
                } else {
                    SetFormula(r, kColNetChg, "=F%d-M%d");
                    SetFormula(r, kColNet1Dy, "=C%d*E%d");
                    SetFormula(r, kColNet1DyPct, "=IF((ABS(F%d)-I%d)<=0,0,I%d/(ABS(F%d)-I%d)*100.0)");
                }
                m_grid.SetText(r, kColType, isShort ? "Short" : "Long");
                ++r;
            }
            ProgressPos(row + 1);
        }
        if (m_services.endBatch) m_services.endBatch(m_ServerList.instanceId);
        WriteTotals();
        ProgressEnd();
        UpdateQuotes(false);
        if (!m_ServerList.title.empty()) {
            m_strTitle = m_ServerList.title;
            Notify(PMN_TITLECHANGED);
        }
    }
    RedrawAll();
}

// Builds the call that stores one position row. An empty string means that the shares or the total
// cost is not a strict number, and SaveToServerList tests for it before it sends anything.
std::string CPMonitorCore::ImportCall(int row, bool first) const {
    double shares = 0, cost = 0;
    if (!ParseStrictNumber(m_grid.GetValue(row, kColShares), shares)) return std::string();
    if (!ParseStrictNumber(m_grid.GetValue(row, kColTotalCost), cost)) return std::string();
    CallBuilder b("import_portfolio");
    b.Int(m_ServerList.listId).Call(CallBuilder("fn_get_security_id").Str(Symbol(row)));
    NumberArg(b, shares);
    NumberArg(b, cost);
    b.Str(first ? "Y" : "N");
    return b.Text();
}

// Replaces the rows of the server's list in three steps: build the calls, clear the list, send the
// calls. Without a list id there is nothing to send, and that counts as success. A null problem
// makes the messages add that the monitor keeps its changes.
bool CPMonitorCore::SaveToServerList(std::string* problem) {
    if (m_ServerList.listId <= 0) return true;
    const std::string name = !m_strTitle.empty()           ? m_strTitle
                             : !m_ServerList.title.empty() ? m_ServerList.title
                                                           : std::to_string(m_ServerList.listId);
    if (!m_services.connected || !m_services.connected() || !m_services.update) {
        TellSaveProblem("The portfolio list \"" + name + "\" was not saved: the server is not connected." +
                            (problem ? "" : " The monitor keeps its changes."),
                        1, problem);
        return false;
    }
    // Every call is made before anything is sent: a row whose shares or
    // total cost is not a number stops the save with the server list as it
    // was.
    struct Import {
        std::string call;
        std::string what; // the row as the user is told of it
    };
    std::vector<Import> imports;
    const std::string cashText = m_grid.GetValue(kCashRow, kColShares);
    // A cash cell that is blank or exactly "0" produces no call, while "0.00" does, since the text
    // is compared and not the value.
    if (!cashText.empty() && cashText != "0") {
        double cash = 0;
        if (!ParseStrictNumber(cashText, cash)) {
            TellSaveProblem("The portfolio list \"" + name + "\" was not saved: the cash amount \"" +
                                cashText + "\" is not a number.",
                            1, problem);
            return false;
        }
        CallBuilder b("import_portfolio");
        b.Int(m_ServerList.listId).Call(CallBuilder("fn_security_id").Str("-cash-").Int(0));
        NumberArg(b, cash);
        NumberArg(b, cash);
        b.Str("Y");
        imports.push_back({b.Text(), "the cash amount"});
    }
    std::unordered_map<std::string, bool> seen;
    for (int i = kFirstPositionRow; i <= m_grid.RowCount(); ++i) {
        const std::string s = Symbol(i);
        if (s.empty()) continue;
        // emplace reports true only when the symbol was not yet in the map, so a symbol's first
        // row sends "Y" and its further rows "N".
        const bool first = seen.emplace(s, true).second;
        std::string call = ImportCall(i, first);
        if (call.empty()) {
            TellSaveProblem("The portfolio list \"" + name +
                                "\" was not saved: the shares or total cost of " + s + " (row " +
                                std::to_string(i - 2) + ") is not a number.",
                            1, problem);
            return false;
        }
        imports.push_back({std::move(call), s + " (row " + std::to_string(i - 2) + ")"});
    }
    if (m_services.query) m_services.query(BuildCall("list_clear_detail", "LIST", m_ServerList.listId));
    // The list is empty now: every row goes, whatever the server answers to
    // the one before, so that a refused row costs the list that row alone.
    // A failed request (no answer) leaves the rest unsent.
    std::vector<std::string> refused, unsent;
    for (const Import& import : imports) {
        if (!unsent.empty()) {
            unsent.push_back(import.what);
            continue;
        }
        const int result = m_services.update(import.call);
        if (result == 0)
            refused.push_back(import.what);
        else if (result < 0)
            unsent.push_back(import.what);
    }
    if (refused.empty() && unsent.empty()) {
        m_bModified = false;
        return true;
    }
    const auto join = [](const std::vector<std::string>& parts) {
        std::string text;
        for (std::size_t i = 0; i < parts.size(); ++i)
            text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
        return text;
    };
    // With one refusal and two unsent rows the text reads: saved without AAA (row 1): the server
    // refused it; and without BBB (row 2) and CCC (row 3): the server did not answer, so they were
    // not sent.
    std::string text = "The portfolio list \"" + name + "\" was saved without ";
    if (!refused.empty())
        text += join(refused) + ": the server refused " + (refused.size() == 1 ? "it" : "them");
    if (!unsent.empty())
        text += std::string(refused.empty() ? "" : "; and without ") + join(unsent) +
                ": the server did not answer, so " + (unsent.size() == 1 ? "it was" : "they were") +
                " not sent";
    text += problem ? "." : ". The monitor keeps its changes.";
    TellSaveProblem(text, 1, problem);
    return false;
}

// Works in two stages: a monitor without a list id first creates the list from the values askList
// fills in, then the rows are saved. If askList is missing or answers false, nothing has changed.
// When only the rows fail, the new id stays, so the next save skips the first stage.
bool CPMonitorCore::SaveToServer(const std::function<bool(SaveListValues& values)>& askList) {
    const bool wasServer = m_bServerList != 0;
    const int oldId = m_ServerList.listId;
    if (m_ServerList.listId < 1) {
        SaveListValues v;
        v.title = v.name = m_strTitle;
        if (!askList || !askList(v)) return false;
        const int listType = std::max(v.listType, 1), access = std::max(v.access, 0);
        const int listId = std::max(v.listId, 0);
        std::string name = v.name;
        // A title of up to 14 characters serves as the name unchanged. A longer one loses its
        // spaces and is then cut: "Long Term Growth Fund" becomes "LongTermGrowth".
        if (name.empty()) {
            name = v.title;
            if (name.size() > 14) {
                std::string packed;
                for (char ch : name)
                    if (ch != ' ') packed += ch;
                name = packed.size() > 14 ? packed.substr(0, 14) : packed;
            }
        }
        auto call = [&](const std::string& listName) {
            return CallBuilder("list_set_properties")
                .Int(listId).Str(listName).Str(v.title).Null().Int(listType).Int(access).Null()
                .Str(v.history ? "Y" : "N").Str(v.sendTo ? "Y" : "N").Int(v.stopLoss)
                .Text();
        };
        const std::string first = call(name);
        // A missing update service counts as -1 and returns below, which is why the later calls
        // can use m_services.update without testing it. A result of 0 leads to one retry under a
        // shortened name.
        int result = m_services.update ? m_services.update(first) : -1;
        if (result < 0) {
            Message(first, 1);
            return false;
        }
        if (result == 0) {
            // The name is cut before it goes into the call (which escapes it).
            const std::string retry = name.substr(0, 7) + (m_services.dateSuffix ? m_services.dateSuffix() : "");
            result = m_services.update(call(retry));
            if (result <= 0) {
                Message("Unable to save portfolio list to server", 1);
                return false;
            }
        }
        // A positive result is the id of the list. The fields are filled only now, so a failed
        // attempt leaves m_ServerList without an id and the next save asks again.
        m_ServerList.listId = result;
        m_ServerList.title = v.title;
        m_ServerList.name = name;
        m_ServerList.access = access;
        m_ServerList.listType = listType;
        m_ServerList.history = v.history;
        m_ServerList.sendTo = v.sendTo;
        m_ServerList.stopLoss = v.stopLoss;
        if (v.history)
            m_services.update(BuildCall("list_history_config", result, kSqlNull, v.bandColour, v.shade ? "Y" : "N",
                                        v.onlyWhenActive ? "N" : "Y"));
        // The rows are sent with their total cost, so the totals are turned into entered numbers
        // before SaveToServerList reads them.
        if (m_wCostMode != 1) {
            m_wCostMode = 1;
            ApplyCostMode();
        }
    }
    const bool saved = SaveToServerList();
    // This has to follow SaveToServerList, which clears the flag when all rows went through. A
    // monitor that has just become a server list, or has a new id, still counts as modified.
    if (!wasServer || oldId != m_ServerList.listId) m_bModified = true;
    if (!saved) m_bModified = true;
    m_bServerList = 1;
    return saved;
}

} // namespace pv::portfolio
