#pragma once
// Filter models, without windows: a server document naming the filters that
// add stocks to a trading model (each over a source list, all or any of its
// items) and those that remove them, with its type, rebalance cycle, stop
// loss and access. The client reads a model's parameters, lets the user edit
// them ("Filter Model", filterwnd/FilterModelDlg.h) and stores the model with
// its parameters replaced as a whole.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CResultSet;

namespace filtermodel {

struct ADDITION {
    int filterId = 0;
    int listId = 0;  // 0: no source list
    bool passAny = false;
};
struct DELETION {
    int filterId = 0;
    bool passAny = false;
};

struct MODEL {
    int id = 0;  // 1 or more: stored on the server
    std::string name, title;
    int type = 0;   // 0 long, 1 short
    int cycle = 0;  // 0 daily, 1 weekly, 2 monthly, 3 quarterly
    float stopLoss = 0;
    int access = 0;
    std::vector<ADDITION> additions;
    std::vector<DELETION> deletions;
    int readParams = 0;  // rows "filter_model_list" returned (replaced on store)
};

// The name made from a title: its first 14 characters, trailing blanks
// removed, every blank "_".
std::string NameFromTitle(const std::string& title);
int TypeFromText(std::string_view text);
int CycleFromText(std::string_view text);
int AccessFromText(std::string_view text);
const char* TypeWord(int type);
const char* CycleWord(int cycle);

// Rows the dialog's grids show: one per parameter plus spare rows, at least
// the five of an empty model.
inline constexpr int kSpareRows = 5;
int GridRows(size_t parameters);

// ----- calls
std::string ModelsCall();
std::string ParamsCall(int id);
std::string StoreCall(const MODEL& m);  // id 1 or more, else the create form
std::string DeleteParamCall(int id, int number);
std::string AddCall(int id, const ADDITION& a);
std::string DeleteCall(int id, const DELETION& d);
std::string FilterCatalogCall(int set);
std::string ListCatalogCall(int set);

// Reads "filter_model_list" into the model; false without a reply.
bool ReadParams(const CResultSet* set, MODEL* m);

// Names and ids of the dialog's choice lists: "doc_view" rows by name (or
// title when the name is empty), "(untitled)" and nameless rows skipped.
struct CATALOG {
    std::vector<std::string> names;
    std::vector<int> ids;
    // The first entry of this id / name; empty / 0 when none.
    std::string NameOf(int id) const;
    int IdOf(const std::string& name) const;
    void Add(const CResultSet* set, const char* nameColumn, const char* titleColumn);
};

// A row of "doc_view('MODEL',1,'N')" as the model it describes.
MODEL ModelFromRow(const CResultSet* set, int row);

// The server's update call (its answer: a new id, or below 1) and a call
// whose result is not looked at.
using Update = std::function<int(std::string& call)>;
using Send = std::function<void(std::string& call)>;

// Stores the model: its properties (creating it when new; its id is then
// set), the parameters read before deleted, the model's own added in order.
// False when a new model got no id (nothing more sent).
bool Store(MODEL* m, const Update& update, const Send& send);

} // namespace filtermodel
