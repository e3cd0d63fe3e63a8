#include "chart/ChartSettings.h"

ChartSettings g_chartSettings;

ChartSettings::ChartSettings() {
    const int first[11] = {1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 11; ++i) chartOptions[i + 1] = first[i];
    chartOptions[16] = 1;  // "Show EPS Annotations"
    chartOptions[18] = 1;  // "Gradient Chart Background"
}
