#pragma once

#include <string>

#include "agents/ai.h"
#include "core/ports/process_runner.h"
#include "core/result.h"

namespace orvane {

// Installs the agent's program unless it is found already: the system's
// install run (up to 600 s), then PATH refreshed. Only finding the program
// afterwards counts, never the install's exit code. Fails with the run's text
// or "{label} 설치를 마치지 못했어요.\n{snippet}" of what the installer said.
// Blocks its thread for the whole install.
Status setup_install(ProcessRunner& runner, Ai ai);

// Asks the agent one test question in the "chat" folder (created first). Any
// answer that is not blank passes; nothing of the run is kept. Fails with
// "채팅 폴더를 만들 수 없어요: {error}", the runner's message, or
// "{label}의 답을 받지 못했어요. 다시 확인해 주세요.". Blocks its thread.
Status setup_test(ProcessRunner& runner, Ai ai, const std::string& model);

}  // namespace orvane
