#pragma once
// Message and question boxes through an injected prompt: the window layer
// installs one that shows real boxes, tests install one that answers. No
// window toolkit here.
#include <string>

namespace pv {

// Buttons and icons (the classic values).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned kMbButtonMask = 0xF;
inline constexpr unsigned kMbIconMask = 0xF0;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

class Prompt {
public:
    virtual ~Prompt() = default;
    // Shows `text` (Windows-1252) with the buttons and icon of `type` and
    // returns the answer.
    virtual int Show(const std::string& text, const std::string& caption, unsigned type) = 0;
};

// Installs the prompt (null: none) and returns the previous one. Without a
// prompt, boxes answer with their first button (IDOK or IDYES).
Prompt* SetPrompt(Prompt* prompt);
Prompt* GetPrompt();

// Shows a box through the installed prompt with the program's caption.
int MessageBox(const std::string& text, unsigned type = MB_OK,
               const std::string& caption = "KESTRO");

} // namespace pv
