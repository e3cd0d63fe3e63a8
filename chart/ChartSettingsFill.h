#pragma once
// The chart engine's settings record filled from the settings object: the one
// place of the engine that reads the shell's settings. The program calls it
// once the settings are loaded (and again whenever they change).
class CKestroConfig;
struct ChartSettings;

void FillChartSettings(const CKestroConfig& config, ChartSettings& settings);
