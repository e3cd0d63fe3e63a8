#pragma once
// What the industry configuration and security set-up dialogs use of the
// program: the data server's queries, updates on a server kind, the desktop
// browser and the messages the user sees. The program's own by default
// (ProgramPeerDialogServices); a test may replace them.
#include <functional>
#include <string>

class CResultSet;

struct PEER_DIALOG_SERVICES {
    std::function<CResultSet*(const std::string& call)> queryData;        // data server (kind 0)
    std::function<int(const std::string& call, int kind)> update;          // -1 refused or failed
    std::function<void(const std::string& address)> openAddress;           // the desktop browser
    std::function<void(const std::string& text)> message;                  // a refusal the user sees
    std::function<bool(const std::string& question)> ask;                  // Yes / No
};
PEER_DIALOG_SERVICES ProgramPeerDialogServices();
