/*
 * Turns filter models into the texts of server calls, and reply rows back into models and choice
 * lists. A stored model is built by ModelFromRow, which leaves its parameters empty, then
 * completed by ReadParams, which also notes how many rows the server holds. Store depends on that
 * count to delete the old parameters before adding the model's own, so an existing model has to be
 * read before it is stored. Nothing is kept between calls except in the MODEL or CATALOG passed
 * in, and only Store reaches the server, through its two callbacks.
 */
#include "filters/FilterModel.h"

#include "server/CallBuilder.h"
#include "server/ResultSet.h"
#include "server/SessionText.h"

#include <algorithm>
#include <cstdlib>

namespace filtermodel {

using session_text::EqualNoCase;

// Blanks are trimmed before the replacement, as a blank at the cut would otherwise end up as "_".
// "Small Company Growth" is cut to "Small Company " and gives "Small_Company".
std::string NameFromTitle(const std::string& title) {
    std::string name = title.substr(0, std::min<size_t>(14, title.size()));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

// Any text but "short", an empty one included, counts as long.
int TypeFromText(std::string_view text) { return EqualNoCase(text, "short") ? 1 : 0; }

int CycleFromText(std::string_view text) {
    if (EqualNoCase(text, "weekly")) return 1;
    if (EqualNoCase(text, "monthly")) return 2;
    if (EqualNoCase(text, "quarterly")) return 3;
    return 0;
}

// Unknown or empty text gives 0. StoreCall sends this number itself, while type and cycle go back
// as words.
int AccessFromText(std::string_view text) {
    if (EqualNoCase(text, "shared")) return 1;
    if (EqualNoCase(text, "read_only")) return 2;
    if (EqualNoCase(text, "public")) return 3;
    if (EqualNoCase(text, "shared d&e")) return 4;
    return 0;
}

const char* TypeWord(int type) { return type == 1 ? "SHORT" : "LONG"; }

const char* CycleWord(int cycle) {
    switch (cycle) {
    case 1: return "WEEKLY";
    case 2: return "MONTHLY";
    case 3: return "QUARTERLY";
    default: return "DAILY";
    }
}

// The cap comes before the cast, so a huge count cannot overflow the int: 3 parameters give 8
// rows, 20000 give 10005.
int GridRows(size_t parameters) {
    return static_cast<int>(std::min<size_t>(parameters, 10000)) + kSpareRows;
}

std::string ModelsCall() { return BuildCall("doc_view", "MODEL", 1, "N"); }
std::string ParamsCall(int id) { return BuildCall("filter_model_list", id); }

std::string StoreCall(const MODEL& m) {
    const std::string name = m.name.empty() ? NameFromTitle(m.title) : m.name;
    CallBuilder b("filter_model_set_properties");
    // An id of -1 asks the server to create the model; Store then takes the new id from the
    // answer.
    b.Int(m.id >= 1 ? m.id : -1)
        .Str(name)
        .Str(m.title)
        .Str(TypeWord(m.type))
        .Null()
        .Str(CycleWord(m.cycle))
        .Float(m.stopLoss, 0)
        .Int(m.access);
    return b.Text();
}

std::string DeleteParamCall(int id, int number) { return BuildCall("filter_model_delete_param", id, number); }

std::string AddCall(int id, const ADDITION& a) {
    CallBuilder b("filter_model_add_param");
    b.Int(id).Null().Int(a.filterId);
    // A list id of 0 stands for no source list and goes out as NULL, not as the number 0.
    if (a.listId != 0)
        b.Int(a.listId);
    else
        b.Null();
    b.Str(a.passAny ? "Y" : "N").Str("ADD").Null();
    return b.Text();
}

// Adds a parameter that removes stocks; it does not delete a parameter, which is DeleteParamCall's
// work. The arguments must keep AddCall's order, with NULL in place of the source list and
// "DELETE" in place of "ADD".
std::string DeleteCall(int id, const DELETION& d) {
    return BuildCall("filter_model_add_param", id, kSqlNull, d.filterId, kSqlNull, d.passAny ? "Y" : "N", "DELETE",
                     kSqlNull);
}

std::string FilterCatalogCall(int set) { return BuildCall("doc_view", "FILTER", set, "Y"); }
std::string ListCatalogCall(int set) { return BuildCall("doc_view", "LIST", set, "Y"); }

// The old parameters are cleared before the reply is checked, so a null reply leaves the model
// without any.
bool ReadParams(const CResultSet* set, MODEL* m) {
    m->additions.clear();
    m->deletions.clear();
    m->readParams = 0;
    if (!set) return false;
    const int rows = set->GetStoredRowCount();
    for (int r = 0; r < rows; ++r) {
        const std::string_view action = set->GetFieldView(r, "Action");
        const int filter = ReplyAtoi(set->GetField(r, "filter_user_id"));
        const bool any = EqualNoCase(set->GetFieldView(r, "pass_any"), "y");
        if (EqualNoCase(action, "add"))
            m->additions.push_back({filter, ReplyAtoi(set->GetField(r, "source_list_id")), any});
        else if (EqualNoCase(action, "delete"))
            m->deletions.push_back({filter, any});
    }
    // Counts all rows, also those whose action is neither "add" nor "delete", because Store
    // deletes by row number. Five rows with one unknown action give four entries but a count of 5.
    m->readParams = rows;
    return true;
}

std::string CATALOG::NameOf(int id) const {
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id) return names[i];
    return std::string();
}

int CATALOG::IdOf(const std::string& name) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return ids[i];
    return 0;
}

// Appends without clearing, so several sets can be gathered in one catalog. Names and ids are
// pushed in pairs, as NameOf and IdOf rely on equal indexes.
void CATALOG::Add(const CResultSet* set, const char* nameColumn, const char* titleColumn) {
    if (!set) return;
    for (int r = 0; r < set->GetStoredRowCount(); ++r) {
        std::string name = set->GetField(r, nameColumn);
        if (name.empty()) name = set->GetField(r, titleColumn);
        if (name.empty() || EqualNoCase(name, "(untitled)")) continue;
        names.push_back(name);
        ids.push_back(ReplyAtoi(set->GetField(r, "ID")));
    }
}

MODEL ModelFromRow(const CResultSet* set, int row) {
    MODEL m;
    if (!set) return m;
    m.id = ReplyAtoi(set->GetField(row, "ID"));
    m.title = set->GetField(row, "Title");
    m.cycle = CycleFromText(set->GetFieldView(row, "Cycle"));
    m.type = TypeFromText(set->GetFieldView(row, "Type"));
    m.access = AccessFromText(set->GetFieldView(row, "Rights"));
    m.name = set->GetField(row, "Name");
    // The column is looked up first, so a reply without it leaves the stop loss at 0.
    if (set->FindColumn("Stop Loss %") >= 0) m.stopLoss = static_cast<float>(std::atof(set->GetField(row, "Stop Loss %").c_str()));
    return m;
}

bool Store(MODEL* m, const Update& update, const Send& send) {
    // The derived name is written into the model as well, so the caller's copy matches what was
    // sent.
    if (m->name.empty()) m->name = NameFromTitle(m->title);
    std::string call = StoreCall(*m);
    if (m->id >= 1) {
        update(call);
    } else {
        const int id = update(call);
        if (id < 1) return false;
        m->id = id;
        // A model just created has no parameters on the server, so a count left from an earlier
        // read must not start the deletions below.
        m->readParams = 0;
    }
    for (int n = 1; n <= m->readParams; ++n) {
        std::string del = DeleteParamCall(m->id, n);
        send(del);
    }
    for (const ADDITION& a : m->additions) {
        std::string add = AddCall(m->id, a);
        send(add);
    }
    for (const DELETION& d : m->deletions) {
        std::string add = DeleteCall(m->id, d);
        send(add);
    }
    // The count now describes what was just sent, so storing the same object again replaces these
    // rows: 2 additions and 1 deletion make 3.
    m->readParams = static_cast<int>(m->additions.size() + m->deletions.size());
    return true;
}

} // namespace filtermodel
