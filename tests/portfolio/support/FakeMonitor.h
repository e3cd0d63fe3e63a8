/*
 * Lets a test run the monitor core with no real hub, price store or database behind it. The
 * constructor fills the core's service callbacks with lambdas that log their calls and answer from
 * the public members, then creates the sheet. A test seeds hub through Quote and daily directly,
 * enters rows with Position or Type, and checks the cells and the logs. Lookups happen at call
 * time, so a symbol must be seeded before the core asks for it.
 */
#pragma once
// A position monitor core with a fake hub (quote records it hands out and
// the calls it got), fake local prices, and the messages and calls the
// monitor made.
#include "portfolio/PMonitorCore.h"
#include "server/ResultSet.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pvtest {

// The callbacks capture this, so the object has to stay where it was constructed.
struct FakeMonitor {
    pv::portfolio::CPMonitorCore m;
    std::map<std::string, std::unique_ptr<RTQUOTE>> hub;      // symbols the hub knows
    std::map<std::string, pv::portfolio::DailyPrices> daily;  // local prices
    std::vector<std::string> subscribed, unsubscribed, messages, updates, queries;
    std::vector<unsigned> notes;
    int unsubscribeAll = 0;
    int batches = 0;
    bool connected = true;
    // A negative value never cancels; 2 reports Cancel from the second progressPos call after
    // progressBegin, which resets steps.
    int cancelAfter = -1;  // progress steps before Cancel
    int steps = 0;
    // Read on every update call, so a test can swap in a failing result at any time after
    // construction.
    std::function<int(const std::string&)> updateResult = [](const std::string&) { return 1; };
    std::function<std::unique_ptr<CResultSet>(const std::string&)> queryResult = [](const std::string&) {
        return std::unique_ptr<CResultSet>();
    };

    FakeMonitor() {
        auto& s = m.m_services;
        s.subscribe = [this](const std::string& sym) -> const RTQUOTE* {
            subscribed.push_back(sym);
            const auto it = hub.find(sym);
            return it == hub.end() ? nullptr : it->second.get();
        };
        s.unsubscribe = [this](const std::string& sym) { unsubscribed.push_back(sym); };
        s.unsubscribeAll = [this] { ++unsubscribeAll; };
        s.beginBatch = [this] { ++batches; };
        s.endBatch = [](int) {};
        s.companyName = [](const std::string& sym) { return sym + " Corp"; };
        // For an unknown symbol, out is left untouched and the result is false.
        s.loadDaily = [this](const std::string& sym, pv::portfolio::DailyPrices& out) {
            const auto it = daily.find(sym);
            if (it == daily.end()) return false;
            out = it->second;
            return true;
        };
        s.lastDateText = [] { return std::string("12/11/26"); };
        s.message = [this](const std::string& text, int) { messages.push_back(text); };
        s.progressBegin = [this](const std::string&, int) { steps = 0; };
        s.progressPos = [this](int) { ++steps; };
        s.progressCancelled = [this] { return cancelAfter >= 0 && steps >= cancelAfter; };
        s.notify = [this](unsigned code) { notes.push_back(code); };
        s.connected = [this] { return connected; };
        s.update = [this](const std::string& call) {
            updates.push_back(call);
            return updateResult(call);
        };
        s.query = [this](const std::string& call) {
            queries.push_back(call);
            return queryResult(call);
        };
        s.dateSuffix = [] { return std::string("_121126"); };
        // Comes last so that any service the sheet's creation calls is already set.
        m.CreateSheet();
    }

    RTQUOTE& Quote(const std::string& sym, float last, float prev, float sharesOut = 0) {
        // An existing record is refilled in place, so pointers that subscribe handed out earlier
        // see the new prices.
        auto& q = hub[sym];
        if (!q) q = std::make_unique<RTQUOTE>();
        // Clears what an earlier call left: a second Quote without sharesOut puts
        // sharesOutstanding back to 0.
        std::memset(q.get(), 0, sizeof(RTQUOTE));
        CopySymbolField(q->symbol, sizeof q->symbol, sym);
        q->last = last;
        q->previousClose = prev;
        q->sharesOutstanding = sharesOut;
        return *q;
    }

    // Types a symbol into a row as the grid's editing does.
    void Type(int row, int col, const std::string& text) {
        // Must run while the cell still holds its old text; validation follows once the new text
        // is in.
        m.OnCellEditStart(row, col);
        m.m_grid.SetValue(row, col, text);
        m.OnCellValidate(row, col);
    }
    // A position as the user enters it: shares and total cost, then the
    // symbol typed.
    void Position(int row, const std::string& symbol, const char* shares, const char* totalCost) {
        // Shares and cost go straight into the grid without the edit calls, so both are in place
        // when the typed symbol is validated.
        m.m_grid.SetNumberText(row, pv::portfolio::kColShares, shares);
        m.m_grid.SetNumberText(row, pv::portfolio::kColTotalCost, totalCost);
        Type(row, pv::portfolio::kColSymbol, symbol);
    }
    std::string V(int row, int col) const { return m.m_grid.GetValue(row, col); }
    double N(int row, int col) const { return m.m_grid.GetNumber(row, col); }
    std::string F(int row, int col) const { return m.m_grid.GetStored(row, col); }
};

} // namespace pvtest
