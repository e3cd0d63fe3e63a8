#pragma once
// SHA-256 of a file or of bytes, as 64 lower-case hex digits; the program
// update checks received files against the digest the file list gives.
#include <string>
#include <string_view>

// Empty when the file cannot be read.
std::string Sha256OfFile(const std::string& path);
std::string Sha256OfBytes(std::string_view bytes);
