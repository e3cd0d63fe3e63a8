/*
 * Turns one selected grid row into the server call and title of a holdings table, or into nothing
 * when the selection or its key does not qualify.
 */
#include "profile/InstHoldings.h"

#include "server/CallBuilder.h"

namespace profile {

std::optional<MANAGER_HOLDINGS> ManagerHoldings(const std::vector<int>& rows,
                                                const std::function<std::string(int row, int col)>& cell) {
    if (rows.size() != 1 || !cell) return std::nullopt;
    const std::string key = cell(rows[0], kHoldingsKeyColumn);
    // The key stands unquoted in the call, so it has to pass this check before the call is built.
    if (!CallBuilder::IsCode(key)) return std::nullopt;
    MANAGER_HOLDINGS out;
    out.call = CallBuilder("view_institutional_holdings").Code(key).Null().Null().Text();
    const std::string name = cell(rows[0], kHoldingsNameColumn);
    if (!name.empty()) out.title = name + " Holdings";
    return out;
}

} // namespace profile
