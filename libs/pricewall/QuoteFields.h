#pragma once
// The monitor's quote fields: the catalogue of the 26 fields (names,
// headings, width samples), the 31 presets and the number formatters.
#include "quotes/QuoteRecords.h"

#include <cstddef>
#include <string>
#include <vector>

class CQuoteCell;

constexpr int kQuoteFieldCount = 26;
constexpr int kQuotePresetCount = 31;

// Long name ("% Change"), heading ("% Chg") and width sample of a field; an
// unknown field gives empty texts and the sample "WWWWA".
const char* QuoteFieldName(int field);
const char* QuoteFieldHeading(int field);
const char* QuoteFieldSample(int field);
bool IsDecimalField(int field);
// The sample of the digits after the decimal point ("88% " or "888 ").
const char* GetFracExtStr(int field);
// Name of a preset, and its field ids (empty for an unknown preset; preset 0
// gives `user`).
const char* QuotePresetName(int preset);
std::vector<unsigned short> QuotePresetFields(int preset, const std::vector<unsigned short>& user);

// The formatters. Output buffers hold at least kFormatBufferSize characters;
// nothing is written past that.
constexpr std::size_t kFormatBufferSize = 80;
void FormatFraction(double v, char* out);
int FormatPrice(float v, char* out);
std::string FormatPrice(float v);
void Abbrevnum(float v, std::string& text, bool oneDecimal);
int FormatVolume(long v, char* out);
// Inserts src into dest (a buffer of destSize bytes) at pos, or appends it;
// null when src is null or empty. The result is cut to fit the buffer.
char* insertstr(char* dest, std::size_t destSize, const char* src, int pos);

// The text of one field of a cell from a copy of its quote; `gainerPct` and
// `loserPct` name the percent alarm sources.
void GetQuoteFieldStr(const CQuoteCell* cell, const RTQUOTE& quote, int field, std::string& text, int gainerPct,
                      int loserPct);
