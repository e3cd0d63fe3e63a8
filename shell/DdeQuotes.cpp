/*
 * Turns provider profiles into live quotes and carries out the decisions of the settings dialog. A
 * profile comes from the provider file or the user's own entry; its formulas are split into
 * service, topic and item, Connect opens one to four conversations from them, and Request asks for
 * a symbol's item and reads numbers out of the reply. The client must be connected before Request
 * gives anything, and each Connect first drops what was open. The free functions at the end wrap
 * the client in the application's steps: switches, symbols, timer, stored settings. Their
 * callbacks are tested before use, so an empty one skips its step.
 */
#include "shell/DdeQuotes.h"

#include "platform/base/FileIO.h"
#include "platform/base/IniFile.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool EqualNoCase(const std::string& a, const std::string& b) { return pv::ProfileNamesEqual(a, b); }

// A text of nothing but blanks comes back empty. The carriage return is in the set because lines
// are cut at the newline alone, so one from a file with CR LF endings still carries it.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// "DDEINFO.INI" is a small hand-kept file.
constexpr std::size_t kInfoFileMax = 1 << 20;

} // namespace

DdeConversation NoDdeTransport::Connect(const std::string& provider, const std::string& service,
                                        const std::string& topic) {
    // A profile without a provider name is reported under the service of its formula, so the text
    // still names something.
    const std::string name = provider.empty() ? service : provider;
    m_why = "Cannot connect to the DDE provider \"" + name + "\" (" + service + "|" + topic +
            "): this system has no DDE, so no provider can answer.";
    return 0;
}

// Example: "SRV|Quotes!'SYM.last'" gives service SRV, topic Quotes and item SYM.last. When a
// separator is absent or the "!" comes before the "|", the result has empty parts and `valid`
// false. Empty parts do not clear `valid`; Complete() is the stricter test.
DDE_FORMULA SplitDdeFormula(const std::string& formula) {
    DDE_FORMULA f;
    const std::size_t bar = formula.find('|');
    const std::size_t bang = formula.find('!');
    if (bar == std::string::npos || bang == std::string::npos || bang < bar) return f;
    f.service = formula.substr(0, bar);
    f.topic = formula.substr(bar + 1, bang - bar - 1);
    std::string item = formula.substr(bang + 1);
    const std::size_t first = item.find_first_not_of('\'');
    const std::size_t last = item.find_last_not_of('\'');
    // An item made of apostrophes alone has no first position to cut from, so it becomes empty.
    f.item = first == std::string::npos ? std::string() : item.substr(first, last - first + 1);
    f.valid = true;
    return f;
}

// For symbol ABC both "SYM.last" and ".last" give "ABC.last". An empty template gives the bare
// symbol.
std::string DdeItem(const std::string& itemTemplate, const std::string& symbol) {
    if (itemTemplate.find("SYM") == std::string::npos) return symbol + itemTemplate;
    std::string item;
    std::size_t at = 0;
    // The search runs over the template and not over the result, so a symbol that itself contains
    // "SYM" is not replaced again. The step of 3 is the length of "SYM".
    for (std::size_t found; (found = itemTemplate.find("SYM", at)) != std::string::npos; at = found + 3)
        item += itemTemplate.substr(at, found - at) + symbol;
    return item + itemTemplate.substr(at);
}

std::vector<float> DdeReplyNumbers(const std::string& reply) {
    std::vector<float> numbers;
    const std::string text = reply.substr(0, std::min(reply.size(), dde::kReplyMax));
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t,\r\n", at);
        // A token that begins with a NUL ends the reply, so padding after the text adds no
        // numbers.
        if (start == std::string::npos || text[start] == '\0') break;
        std::size_t end = text.find_first_of(" \t,\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string token = text.substr(start, end - start);
        // A token that does not start with a number is stored as 0 and keeps its place, so the
        // numbers after it do not move up.
        numbers.push_back(std::strtof(token.c_str(), nullptr));
        at = end;
    }
    return numbers;
}

// Works in two passes: the text is scanned for section names in file order, then each section's
// values are looked up by name through the ini reader.
std::vector<DDE_PROFILE> ParseDdeInfo(const std::string& text) {
    std::vector<DDE_PROFILE> providers;
    pv::IniText ini(text);
    std::vector<std::string> sections;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trimmed(text.substr(at, end - at));
        if (line.size() > 2 && line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close != std::string::npos) {
                const std::string name = line.substr(1, close - 1);
                bool seen = false;
                // A section name that comes again, in whatever case, is listed once; otherwise the
                // lookup by name would yield the same provider twice.
                for (const std::string& s : sections) seen = seen || EqualNoCase(s, name);
                if (!seen) sections.push_back(name);
            }
        }
        at = end + 1;
    }
    auto value = [&ini](const std::string& section, const char* key) {
        std::string v = ini.GetString(section, key, "");
        if (v.size() > dde::kInfoValueMax) v.resize(dde::kInfoValueMax);
        return v;
    };
    for (const std::string& section : sections) {
        DDE_PROFILE p;
        p.m_provider = value(section, "Provider");
        if (p.m_provider.empty()) continue;
        // Only "yes" in any case selects the single formula. A missing key reads as empty and so
        // means four formulas.
        p.m_oneFormula = EqualNoCase(value(section, "Single Formula"), "yes") ? 1 : 0;
        if (p.m_oneFormula) {
            p.m_formula = value(section, "Formula");
        } else {
            p.m_lastForm = value(section, "Last");
            p.m_highForm = value(section, "High");
            p.m_lowForm = value(section, "Low");
            p.m_volForm = value(section, "Vol");
        }
        // 1 asks for the comma form; any other value, or none, gives 0.
        p.m_format = EqualNoCase(value(section, "Format"), "comma") ? 1 : 0;
        p.m_oneTopic = 1;
        p.m_timerInterval = 30;
        providers.push_back(std::move(p));
    }
    return providers;
}

std::vector<DDE_PROFILE> LoadDdeInfo(const std::string& path) {
    std::string text;
    // A file that is missing or fails the bounded read gives an empty list, which leaves the
    // dialog with "User Defined" alone.
    if (!pv::ReadFileBounded(path, text, kInfoFileMax)) return {};
    return ParseDdeInfo(text);
}

// ---- the client

CDdeQuoteClient::CDdeQuoteClient(std::unique_ptr<IDdeTransport> transport) : m_transport(std::move(transport)) {}

CDdeQuoteClient::~CDdeQuoteClient() { Disconnect(); }

int CDdeQuoteClient::OpenConversations() const {
    // With a shared conversation all four slots hold the same handle, so counting the slots would
    // report 4 for one conversation.
    if (m_shared) return m_conversations[0] ? 1 : 0;
    int n = 0;
    for (DdeConversation c : m_conversations) n += c ? 1 : 0;
    return n;
}

// Can be called at any time, also twice: closed slots are 0 and the instance flag is cleared.
// Conversations are closed before the instance they belong to is ended.
void CDdeQuoteClient::Disconnect() {
    for (DdeConversation& c : m_conversations) {
        // A shared handle is closed through slot 0 alone; the other three slots hold copies and
        // are just zeroed. For this m_shared must keep its value until the loop is over.
        if (c && !(m_shared && &c != &m_conversations[0])) m_transport->Disconnect(c);
        c = 0;
    }
    m_shared = false;
    if (m_instance) m_transport->Uninitialize();
    m_instance = false;
}

DdeConversation CDdeQuoteClient::Open(const DDE_FORMULA& formula) {
    const DdeConversation c = m_transport->Connect(m_profile.m_provider, formula.service, formula.topic);
    // The reason is taken over only on a refusal. When several conversations are refused, the last
    // one's text remains.
    if (!c) m_why = m_transport->Why();
    return c;
}

// A failure after Initialize leaves the instance running with no conversation open; the next
// Disconnect, from a new Connect or the destructor, ends it.
bool CDdeQuoteClient::Connect(const DDE_PROFILE& profile) {
    Disconnect();
    m_why.clear();
    if (!m_transport->Initialize()) {
        m_why = m_transport->Why();
        return false;
    }
    m_instance = true;
    m_profile = profile;
    if (profile.m_oneFormula) {
        const DDE_FORMULA f = SplitDdeFormula(profile.m_formula);
        if (!f.valid) {
            m_why = "The formula \"" + profile.m_formula + "\" is not of the form Server|Topic!Item.";
            return false;
        }
        // The stored copy of the profile gets the parsed item, which is what Request later uses as
        // its template.
        m_profile.m_item = f.item;
        m_conversations[0] = Open(f);
        return IsConnected();
    }
    const DDE_FORMULA f[4] = {SplitDdeFormula(profile.m_lastForm), SplitDdeFormula(profile.m_highForm),
                              SplitDdeFormula(profile.m_lowForm), SplitDdeFormula(profile.m_volForm)};
    // All four formulas are checked before the first conversation is opened, so a bad one leaves
    // none open.
    for (const DDE_FORMULA& one : f)
        if (!one.Complete()) {
            m_why = "Each of the four formulas needs the form Server|Topic!Item.";
            return false;
        }
    m_profile.m_lastItem = f[0].item;
    m_profile.m_highItem = f[1].item;
    m_profile.m_lowItem = f[2].item;
    m_profile.m_volItem = f[3].item;
    // Four formulas often differ in the item alone. When service and topic agree, ignoring case,
    // one conversation is enough for all four.
    bool same = true;
    for (int i = 1; i < 4; ++i)
        same = same && EqualNoCase(f[i].service, f[0].service) && EqualNoCase(f[i].topic, f[0].topic);
    if (same) {
        m_conversations[0] = Open(f[0]);
        if (m_conversations[0]) {
            m_shared = true;
            for (int i = 1; i < 4; ++i) m_conversations[i] = m_conversations[0];
        }
        return IsConnected();
    }
    // The first conversation decides whether the client counts as connected, so the others are
    // tried only after it opens. One of those may be refused: its slot stays 0 and Request leaves
    // out that value.
    m_conversations[0] = Open(f[0]);
    if (m_conversations[0])
        for (int i = 1; i < 4; ++i) m_conversations[i] = Open(f[i]);
    return IsConnected();
}

int CDdeQuoteClient::Request(const std::string& symbol, RTQUOTE* quote) {
    if (!m_instance || !m_conversations[0] || !quote) return 0;
    if (m_profile.m_oneFormula) {
        const auto reply = m_transport->Request(m_conversations[0], DdeItem(m_profile.m_item, symbol),
                                                m_profile.m_format == 1, dde::kRequestTimeoutMs);
        if (!reply) return 0;
        const std::vector<float> n = DdeReplyNumbers(*reply);
        if (n.empty()) return 0;
        // The first number stands in for high and low until the reply supplies them. "10.5" gives
        // 10.5 for all three and volume 0; "10.5,11,10,2000" gives last 10.5, high 11, low 10,
        // volume 2000.
        quote->last = quote->high = quote->low = n[0];
        quote->volume = 0;
        if (n.size() > 1) quote->high = n[1];
        if (n.size() > 2) quote->low = n[2];
        if (n.size() > 3) quote->volume = n[3];
        return 1;
    }
    // Asks one conversation for one value. No conversation, no reply or an empty reply gives
    // nothing; a reply without a number in it gives 0, which still counts as an answer.
    auto ask = [this, &symbol](int which, const std::string& itemTemplate) -> std::optional<float> {
        const DdeConversation c = m_conversations[which];
        if (!c) return std::nullopt;
        const auto reply = m_transport->Request(c, DdeItem(itemTemplate, symbol), false, dde::kRequestTimeoutMs);
        if (!reply || reply->empty()) return std::nullopt;
        const std::vector<float> n = DdeReplyNumbers(*reply);
        return n.empty() ? 0.0f : n[0];
    };
    int result = 0;
    // The last price is asked first because it also presets high, low and volume; asked later, it
    // would overwrite their answers. The tests are for an answer and not for its value, so a price
    // of 0 is accepted. Each request has its own timeout of 3000 ms, so four silent ones can take
    // 12 seconds.
    if (const auto last = ask(0, m_profile.m_lastItem)) {
        quote->last = quote->high = quote->low = *last;
        quote->volume = 0;
        result = 1;
    }
    // These are asked even when the last price gave no answer; the result then stays 0 although
    // fields of the quote may have been filled.
    if (const auto high = ask(1, m_profile.m_highItem)) quote->high = *high;
    if (const auto low = ask(2, m_profile.m_lowItem)) quote->low = *low;
    if (const auto volume = ask(3, m_profile.m_volItem)) quote->volume = *volume;
    return result;
}

// ---- the application's steps

bool ConnectDdeQuotes(CDdeQuoteClient& client, const DDE_PROFILE& profile, const DDE_APP_SERVICES& app) {
    // The chart-quote switch is off while the old connection is dropped and the new one made, and
    // it stays off when connecting fails.
    if (app.setChartQuoteActive) app.setChartQuoteActive(0);
    const bool connected = client.Connect(profile);
    if (app.setQuotesOn) app.setQuotesOn(connected ? 1 : 0);
    if (!connected) return false;
    if (app.setChartQuoteActive) app.setChartQuoteActive(1);
    if (app.loadDdeSymbols) app.loadDdeSymbols();
    if (app.setRefreshTimer) app.setRefreshTimer(profile.m_timerInterval);
    return true;
}

bool ReconnectDdeAtStartup(CDdeQuoteClient& client, const DDE_APP_SERVICES& app) {
    if (!app.getInt || app.getInt(dde::kSettings, "Connected", 0) == 0) return false;
    // Without a loadProfile callback the defaults stand; their single formula is empty, so
    // connecting fails.
    DDE_PROFILE profile;
    if (app.loadProfile) app.loadProfile(&profile, dde::kSettings);
    // A failed reconnect leaves DDE off without a message.
    if (!ConnectDdeQuotes(client, profile, app)) return false;
    // ConnectDdeQuotes has just turned the switch on; this puts back the state the user last
    // stored, or on when none is stored.
    if (app.setChartQuoteActive) app.setChartQuoteActive(app.getInt(dde::kSettings, "Active", 1) ? 1 : 0);
    return true;
}

// The new state is also stored, which is how ReconnectDdeAtStartup finds it at the next start.
int ToggleDdeChartQuote(const CDdeQuoteClient& client, int current, const DDE_APP_SERVICES& app) {
    if (!client.IsConnected()) return -1;
    const int on = current ? 0 : 1;
    if (app.setChartQuoteActive) app.setChartQuoteActive(on);
    if (app.writeInt) app.writeInt(dde::kSettings, "Active", on);
    return on;
}

// ---- the dialog's decisions

void CEditDdeModel::Load(const DDE_APP_SERVICES& app, const std::string& infoPath, int interval) {
    m_user = DDE_PROFILE();
    if (app.loadProfile) app.loadProfile(&m_user, dde::kUserDefined);
    m_providers = LoadDdeInfo(infoPath);
    m_selection = app.getInt ? app.getInt(dde::kSettings, "Selection", 0) : 0;
    // Selection 0 is the user's own profile and n is provider n - 1 of the list. The stored number
    // may exceed a provider file that has become shorter, and then falls back to 0.
    if (m_selection < 0 || m_selection > static_cast<int>(m_providers.size())) m_selection = 0;
    // The interval is kept within 0 to 3600 seconds: -5 becomes 0 and 5000 becomes 3600.
    m_interval = interval < 0 ? 0 : interval > 3600 ? 3600 : interval;
    Show(m_selection == 0 ? m_user : m_providers[static_cast<std::size_t>(m_selection - 1)]);
}

std::vector<std::string> CEditDdeModel::Entries() const {
    std::vector<std::string> entries{"User Defined"};
    for (const DDE_PROFILE& p : m_providers) entries.push_back(p.m_provider);
    return entries;
}

// Fills the controls from a profile and blanks the formula fields of the mode not in use, so no
// text of the entry shown before remains.
void CEditDdeModel::Show(const DDE_PROFILE& p) {
    m_single = p.m_oneFormula != 0;
    m_comma = p.m_format == 1;
    if (m_single) {
        m_formula = p.m_formula;
        m_last.clear(), m_high.clear(), m_low.clear(), m_vol.clear();
    } else {
        m_formula.clear();
        m_last = p.m_lastForm, m_high = p.m_highForm, m_low = p.m_lowForm, m_vol = p.m_volForm;
    }
}

// Copies both formula sets whatever the mode. The provider, topic and item fields and the interval
// are left as they are.
void CEditDdeModel::StoreEdits(DDE_PROFILE* p) const {
    p->m_oneFormula = m_single ? 1 : 0;
    p->m_format = m_comma ? 1 : 0;
    p->m_formula = m_formula;
    p->m_lastForm = m_last;
    p->m_highForm = m_high;
    p->m_lowForm = m_low;
    p->m_volForm = m_vol;
}

void CEditDdeModel::Select(int selection) {
    if (selection < 0 || selection > static_cast<int>(m_providers.size())) return;
    // Must come before the selection changes and Show overwrites the controls, or the user's edits
    // would be lost. A provider's controls are never stored back.
    if (m_selection == 0) StoreEdits(&m_user);
    m_selection = selection;
    Show(selection == 0 ? m_user : m_providers[static_cast<std::size_t>(selection - 1)]);
}

void CEditDdeModel::Ok() {
    // With a provider selected the controls hold that provider's formulas, which must not go into
    // the user's profile; Select has already kept the user's edits.
    if (m_selection != 0) return;
    StoreEdits(&m_user);
    m_user.m_timerInterval = m_interval;
}

bool CEditDdeModel::Chosen(DDE_PROFILE* out) const {
    if (m_selection == 0) {
        *out = m_user;
    } else if (m_selection <= static_cast<int>(m_providers.size())) {
        *out = m_providers[static_cast<std::size_t>(m_selection - 1)];
    } else {
        return false;
    }
    // The dialog's interval applies to a provider too and replaces the 30 that parsing gave it.
    out->m_timerInterval = m_interval;
    return true;
}

// Expects the dialog's Ok() to have run, since Chosen and UserDefined read the stored profile and
// not the controls.
bool ApplyDdeSettings(CDdeQuoteClient& client, const CEditDdeModel& dialog, const DDE_APP_SERVICES& app) {
    if (app.setChartQuoteActive) app.setChartQuoteActive(0);
    DDE_PROFILE chosen;
    bool connected = false;
    if (dialog.Chosen(&chosen)) {
        connected = ConnectDdeQuotes(client, chosen, app);
        // The settings are written after a failed attempt as well: the choice is kept, but
        // "Connected" is 0, so the next start does not try to reconnect.
        if (app.writeInt) {
            app.writeInt(dde::kSettings, "Connected", connected ? 1 : 0);
            app.writeInt(dde::kSettings, "Active", connected ? 1 : 0);
            app.writeInt(dde::kSettings, "Selection", dialog.Selection());
        }
        if (app.saveProfile) {
            app.saveProfile(&chosen, dde::kSettings);
            // The user's own profile is saved in its own section even when a provider was chosen,
            // so edits made before switching survive.
            app.saveProfile(&dialog.UserDefined(), dde::kUserDefined);
        }
    }
    if (connected) {
        if (app.setChartQuoteActive) app.setChartQuoteActive(1);
        return true;
    }
    std::string text = dde::kUnableToConnect;
    if (!client.Why().empty()) text += "\n\n" + client.Why();
    if (app.warn) app.warn(text);
    if (app.refreshProfileAndStatus) app.refreshProfileAndStatus();
    return false;
}
