#pragma once
// The main frame's part of the web: the "HTML Doc" template's opener, Edit >
// Web Links, Edit > User Profile, Help > Send Feedback and View Feedback
// Status.
class CMainFrame;

void WireWeb(CMainFrame& frame);

// The command ids of this area.
namespace webids {
inline constexpr int kHtmlTemplate = 148;
inline constexpr int kUserProfile = 34595;
inline constexpr int kSendFeedback = 34437;
inline constexpr int kViewFeedback = 34438;
inline constexpr int kWebLinks = 36947;
} // namespace webids
