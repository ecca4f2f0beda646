/*
 * Writes a chat reply as a JSON object with its one text member.
 */
#include "agents/chat/chat_records.h"

namespace orvane {

void to_json(nlohmann::ordered_json& out, const ChatReply& reply) {
  out = nlohmann::ordered_json{{"text", reply.text}};
}

}  // namespace orvane
