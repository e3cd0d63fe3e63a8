#pragma once
// The program's own switches on its command line, and whether this start
// should look for a running copy to hand its command line to.
//
// The command line is one text (the arguments after the program name,
// joined by blanks). Each switch is sought anywhere in the text, in its
// capital spelling and, only when that is absent, in its lower-case one;
// mixed case is not recognised. A switch is matched as a prefix ("/EODX" is
// "/EOD"), also inside a quoted argument ("/PASSWORD=my secret") or a path
// ("/home/x/eod/list.lst" sets the end-of-day flag).
//
// A value (user, password, server) starts right after the '='; one leading
// apostrophe is skipped; it ends at the end of the text or at the first
// blank, apostrophe or slash.
#include <string>
#include <vector>

struct CommandLine {
    std::string m_text;     // the whole command line as scanned
    std::string m_user;     // "/USER="
    std::string m_password; // "/PASSWORD=" (a secret: never print it)
    std::string m_server;   // "/SERVER="
    // Cleared by "/USER=", "/PASSWORD=", "/SERVER=", "/EOD" and "/HTTP".
    bool m_identity = true;
    bool m_endOfDay = false;    // "/EOD": the settings object's end-of-day flag = 1
    bool m_noTimeout = false;   // "/NOTIMEOUT": the server session's request time-outs off
    bool m_postLogin = false;   // "/POSTLOGIN": the full logon tries POST first
    bool m_outsideFeed = false; // "/DTN": the outside quote feed
    bool m_logonSeen = false;   // "/logon", "/LOGON", "/login" or "/LOGIN"
    // The text is not empty, the identity flag is still set and no logon
    // spelling was seen: look for a running copy. A text with a user or a
    // password switch clears the identity flag, so it is never handed over.
    bool m_searchRunningCopy = false;

    static CommandLine Scan(const std::string& text);

    // The arguments (without the program name) as one text: each is
    // separated by one blank; an argument that is empty or holds a blank is
    // put between double quotes, as the running copy expects a path.
    static std::string Join(const std::vector<std::string>& args);
};

// The symbols of the program's "--chart=" option: a list separated by commas
// or blanks, as the symbol entry takes it. Each symbol passes the rule for
// typed symbols (IsValidSymbol) or goes to *refused, in order, and is never
// sent.
std::vector<std::string> ChartSymbolsOfOption(const std::string& text, std::vector<std::string>* refused);
