// The process-wide work-list instance counter.
#include "server/WorkListInstances.h"

#include "server/ResultSet.h"

namespace worklist {

int g_nextInstanceId = 2;

int AllocateInstanceId(const CResultSet* table) {
    int candidate = g_nextInstanceId;
    if (table) {
        const int col = table->FindColumn("instance_id");
        for (int r = 0; col >= 0 && r < table->GetStoredRowCount(); ++r) {
            const int number = ReplyAtoi(table->GetCell(r, col));
            // Ascending rows make the first larger number a gap. With the counter at 2 and rows 1,
            // 2, 3, 5 the candidate climbs to 4, stops at 5, and the counter becomes 5.
            if (number > candidate) break;
            if (number == candidate) ++candidate;
        }
    }
    g_nextInstanceId = candidate + 1;
    return candidate;
}

}  // namespace worklist
