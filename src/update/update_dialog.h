#pragma once

#include <string>
#include <string_view>

#include "core/ports/launcher.h"
#include "core/ports/shell.h"

namespace orvane {

inline constexpr std::string_view UPDATE_DIALOG_TITLE = "Orvane 업데이트";

// The version sentence, the trimmed notes as a block of their own when there
// are any, and the closing sentence.
std::string update_dialog_message(std::string_view new_version, std::string_view notes);

// The dialog offering the version: accept "받기", decline "나중에".
MessageDialog update_dialog(std::string_view new_version, std::string_view notes);

// The dialog's answer: on accept, opens the download address worked out when
// the dialog was built. Runs where the shell delivers the answer.
void on_update_answer(Launcher& launcher, bool accepted, const std::string& address);

}  // namespace orvane
