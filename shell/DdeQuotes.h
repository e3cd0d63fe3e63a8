#pragma once
// Quotes from a DDE provider: the provider profiles ("DDEINFO.INI" and the
// user's own, [DDE Settings] and [DDE User Defined]), the formula form
// "service|topic!item", the symbol's place in an item, the connection and
// the one-request-per-symbol quote, and what "Edit DDE Settings" decides.
// The conversations go through IDdeTransport. This system has no DDE: the
// program's transport (NoDdeTransport) opens no conversation and says so,
// naming the provider; tests give a transport that answers.
#include "shell/DdeProfile.h"
#include "quotes/QuoteRecords.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One conversation of the transport; 0 is none.
using DdeConversation = std::uintptr_t;

class IDdeTransport {
public:
    virtual ~IDdeTransport() = default;
    // Starts the client instance; false when it cannot.
    virtual bool Initialize() = 0;
    virtual void Uninitialize() = 0;
    // Opens a conversation with a service on a topic; 0 when refused, and
    // then Why() tells why. `provider` names the provider for that text.
    virtual DdeConversation Connect(const std::string& provider, const std::string& service,
                                    const std::string& topic) = 0;
    virtual void Disconnect(DdeConversation conversation) = 0;
    // Asks for an item (in the clipboard format "CSV" when `csv`, else as
    // text) and waits up to `timeoutMs`; nothing on a timeout or no data.
    virtual std::optional<std::string> Request(DdeConversation conversation, const std::string& item, bool csv,
                                               int timeoutMs) = 0;
    virtual std::string Why() const { return std::string(); }
};

// The transport of this system: DDE does not exist here, so every
// conversation is refused with a text that names the provider.
class NoDdeTransport : public IDdeTransport {
public:
    bool Initialize() override { return true; }
    void Uninitialize() override {}
    DdeConversation Connect(const std::string& provider, const std::string& service,
                            const std::string& topic) override;
    void Disconnect(DdeConversation) override {}
    std::optional<std::string> Request(DdeConversation, const std::string&, bool, int) override {
        return std::nullopt;
    }
    std::string Why() const override { return m_why; }

private:
    std::string m_why;
};

namespace dde {
inline constexpr const char* kSettings = "DDE Settings";
inline constexpr const char* kUserDefined = "DDE User Defined";
inline constexpr const char* kInfoFile = "DDEINFO.INI";
inline constexpr const char* kUnableToConnect = "Unable to connect to DDE Server";
inline constexpr int kRequestTimeoutMs = 3000;
inline constexpr std::size_t kReplyMax = 1024;
inline constexpr std::size_t kInfoValueMax = 255;
} // namespace dde

// A formula split at its first "|" and first "!"; the item without the
// apostrophes around it. `valid` when both separators are there, in order.
struct DDE_FORMULA {
    std::string service;
    std::string topic;
    std::string item;
    bool valid = false;
    bool Complete() const { return valid && !service.empty() && !topic.empty() && !item.empty(); }
};
DDE_FORMULA SplitDdeFormula(const std::string& formula);
// The item for a symbol: "SYM" in the template replaced by the symbol, or
// the symbol in front of a template without it.
std::string DdeItem(const std::string& itemTemplate, const std::string& symbol);
// The numbers of a reply: tokens separated by blanks, tabs or commas.
std::vector<float> DdeReplyNumbers(const std::string& reply);

// The providers of a "DDEINFO.INI" text, in file order (sections without
// "Provider" skipped); each starts with one topic and an interval of 30.
std::vector<DDE_PROFILE> ParseDdeInfo(const std::string& text);
// The same from the file; nothing when it cannot be read.
std::vector<DDE_PROFILE> LoadDdeInfo(const std::string& path);

// The client: its instance, up to four conversations and the profile it
// connected.
class CDdeQuoteClient {
public:
    explicit CDdeQuoteClient(std::unique_ptr<IDdeTransport> transport = std::make_unique<NoDdeTransport>());
    ~CDdeQuoteClient();

    // Disconnects, then opens the profile's conversations. True when the
    // first one is open. `Why()` then or afterwards tells what failed.
    bool Connect(const DDE_PROFILE& profile);
    void Disconnect();
    bool HasInstance() const { return m_instance; }
    bool IsConnected() const { return m_conversations[0] != 0; }
    // Fills last, high, low and volume of `quote` for the symbol (the caller
    // zeroes it and translates the symbol); 1 when the first request answered.
    int Request(const std::string& symbol, RTQUOTE* quote);
    const DDE_PROFILE& Profile() const { return m_profile; }
    std::string Why() const { return m_why; }
    IDdeTransport& Transport() { return *m_transport; }
    // Conversations open (0 to 4).
    int OpenConversations() const;

private:
    DdeConversation Open(const DDE_FORMULA& formula);

    std::unique_ptr<IDdeTransport> m_transport;
    bool m_instance = false;
    DdeConversation m_conversations[4] = {};  // last, high, low, volume
    bool m_shared = false;                     // one conversation serves all four
    DDE_PROFILE m_profile;
    std::string m_why;
};

// What the settings command and the start-up ask of the program.
struct DDE_APP_SERVICES {
    std::function<int(const std::string& section, const std::string& key, int defaultValue)> getInt;
    std::function<bool(const std::string& section, const std::string& key, int value)> writeInt;
    std::function<void(DDE_PROFILE* profile, const std::string& section)> loadProfile;
    std::function<bool(const DDE_PROFILE* profile, const std::string& section)> saveProfile;
    std::function<void()> loadDdeSymbols;
    std::function<void(int seconds)> setRefreshTimer;
    // The chart-quote switch and the connected flag of the application.
    std::function<void(int on)> setChartQuoteActive;
    std::function<void(int on)> setQuotesOn;
    std::function<void(const std::string& text)> warn;        // exclamation box
    std::function<void()> refreshProfileAndStatus;
};

// Connects and, when connected, loads the DDE symbols, starts the refresh
// timer and sets the switches (the settings command's and start-up's step).
bool ConnectDdeQuotes(CDdeQuoteClient& client, const DDE_PROFILE& profile, const DDE_APP_SERVICES& app);
// Start-up: reconnects when [DDE Settings] "Connected" is not 0.
bool ReconnectDdeAtStartup(CDdeQuoteClient& client, const DDE_APP_SERVICES& app);
// "Chart Quote Active": while a conversation is open the chart-quote switch
// turns over (from `current`) and is written as [DDE Settings] "Active".
// The new switch, or -1 when no conversation is open and nothing changed.
int ToggleDdeChartQuote(const CDdeQuoteClient& client, int current, const DDE_APP_SERVICES& app);

// "Edit DDE Settings", without its window.
class CEditDdeModel {
public:
    // Reads the user-defined profile, the selection and the providers.
    void Load(const DDE_APP_SERVICES& app, const std::string& infoPath, int interval);

    // The combo's entries: "User Defined", then the providers.
    std::vector<std::string> Entries() const;
    int Selection() const { return m_selection; }
    // Shows entry `selection`: first the edits go into the user-defined
    // profile when it was the one shown.
    void Select(int selection);
    // The radio buttons changed (enabled states follow).
    void SetSingle(bool single) { m_single = single; }

    // What the controls show and hold.
    bool m_single = true;   // "Single Formula (for Last, High, Low && Vol)"
    bool m_comma = false;   // "Comma" (else "Tab")
    std::string m_formula, m_last, m_high, m_low, m_vol;
    int m_interval = 30;

    // Enabled states: only "User Defined" can be edited.
    bool RadiosEnabled() const { return m_selection == 0; }
    bool FormulaEnabled() const { return m_selection == 0 && m_single; }
    bool FourEnabled() const { return m_selection == 0 && !m_single; }

    // OK: stores the interval and, with "User Defined" selected, the edits.
    void Ok();
    const DDE_PROFILE& UserDefined() const { return m_user; }
    const std::vector<DDE_PROFILE>& Providers() const { return m_providers; }
    // The chosen profile (false when the selection lies beyond the providers).
    bool Chosen(DDE_PROFILE* out) const;

private:
    void Show(const DDE_PROFILE& profile);
    void StoreEdits(DDE_PROFILE* profile) const;

    DDE_PROFILE m_user;
    std::vector<DDE_PROFILE> m_providers;
    int m_selection = 0;
};

// The settings command after the dialog's OK: connects the chosen profile
// and writes the settings; the warning when it cannot connect. True when
// connected.
bool ApplyDdeSettings(CDdeQuoteClient& client, const CEditDdeModel& dialog, const DDE_APP_SERVICES& app);
