#include "runs/RunFigures.h"

RunTotals& TheRunTotals() {
    static RunTotals totals;
    return totals;
}

RunStatistics& TheRunStatistics() {
    static RunStatistics statistics;
    return statistics;
}

bool& CountRefused() {
    static bool countRefused = false;
    return countRefused;
}
