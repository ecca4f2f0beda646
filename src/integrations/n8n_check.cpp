#include <algorithm>
#include <array>

#include "core/system/log.h"
#include "core/text/http_status.h"
#include "core/text/json_text.h"
#include "core/text/utf8.h"
#include "integrations/check_request.h"
#include "integrations/checks.h"
#include "integrations/n8n_address.h"
#include "integrations/n8n_output.h"
#include "integrations/secret_keys.h"

namespace orvane {
namespace {

// The execution statuses worth announcing; only "success" is a success.
constexpr std::array<std::string_view, 5> N8N_FINISHED_STATUSES = {"success", "error", "crashed",
                                                                   "canceled", "failed"};
constexpr std::string_view DEFAULT_WORKFLOW = "Workflow";

// The n8n API asks for its key in a header of its own and no Authorization.
HttpRequest n8n_request(std::string url, const std::string& key) {
  return {
      "GET", std::move(url), {{"X-N8N-API-KEY", key, true}, {"Accept", "application/json"}}, ""};
}

// The list of the newest execution from the first of the two API paths that
// gives one (a list, or an object whose data is a list).
std::optional<Json> newest_executions(HttpClient& client, const std::string& base,
                                      const std::string& key) {
  for (const char* path : {"/api/v1/executions?limit=1&includeData=false",
                           "/rest/executions?limit=1&includeData=false"}) {
    const auto answer = client.send(n8n_request(base + path, key));
    if (!answer) continue;
    if (!succeeded(answer)) {
      write_log("n8n list HTTP " + http_status_text(answer->status));
      continue;
    }
    auto body = parse_json(answer->body);
    if (!body) continue;
    if (body->is_array()) return body;
    if (const Json* data = list_member(*body, "data")) return *data;
  }
  return std::nullopt;
}

// The first detail address that answers 2xx with JSON.
std::optional<Json> execution_details(HttpClient& client, const std::string& base,
                                      const std::string& key, const std::string& id) {
  const std::string segment = n8n_path_segment(id);
  for (const std::string& path :
       {"/api/v1/executions/" + segment + "?includeData=true", "/api/v1/executions/" + segment,
        "/rest/executions/" + segment + "?includeData=true", "/rest/executions/" + segment}) {
    const auto answer = client.send(n8n_request(base + path, key));
    if (!succeeded(answer)) continue;
    if (auto body = parse_json(answer->body)) return body;
  }
  return std::nullopt;
}

std::string workflow_name(const Json& details) {
  if (const Json* workflow = object_member(details, "workflowData")) {
    if (auto name = text_member(*workflow, "name")) return *name;
  }
  return text_member(details, "name").value_or(std::string(DEFAULT_WORKFLOW));
}

// "→ {node} · {n} item(s)" and the first output item's lines.
std::optional<std::string> success_detail(const Json& result) {
  const auto node = text_member(result, "lastNodeExecuted");
  const Json* runs = object_member(result, "runData");
  const Json* entry = node && runs ? list_member(*runs, *node) : nullptr;
  if (!entry || entry->empty() || !entry->front().is_object()) return std::nullopt;
  const Json* data = object_member(entry->front(), "data");
  const Json* main = data ? list_member(*data, "main") : nullptr;
  if (!main || main->empty() || !main->front().is_array()) return std::nullopt;
  const Json& output = main->front();

  const std::size_t count = output.size();
  std::string detail =
      "→ " + *node + " · " + std::to_string(count) + " item" + (count == 1 ? "" : "s");
  std::optional<std::string> lines;
  if (!output.empty()) {
    if (const Json* json = object_member(output.front(), "json")) lines = n8n_output_lines(json);
  }
  if (lines && !lines->empty()) detail += "\n" + *lines;
  return detail;
}

// "{node}\n{message}" or the message alone, from the error of the result or
// else from the first node run that holds one.
std::optional<std::string> failure_detail(const Json& result) {
  if (const Json* error = member(result, "error")) {
    const std::string message = text_member(*error, "message").value_or("");
    std::optional<std::string> node;
    if (const Json* node_object = object_member(*error, "node")) {
      node = text_member(*node_object, "name");
      if (node && node->empty()) node.reset();
    }
    return node ? *node + "\n" + message : message;
  }
  if (const Json* runs = object_member(result, "runData")) {
    for (const auto& [name, run] : runs->items()) {
      if (!run.is_array() || run.empty()) continue;
      const Json* error = object_member(run.front(), "error");
      if (auto message = error ? text_member(*error, "message") : std::nullopt) {
        return name + "\n" + *message;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

void check_n8n(IntegrationContext& context) {
  const auto key = read_secret(context.credentials, "n8n-api-key");
  const auto stored = read_secret(context.credentials, "n8n-url");
  if (!key || !stored) return;
  const std::string base = n8n_base(*stored);
  // Every address is noted, so that a refused one is logged when it first
  // comes, not at every poll; only in memory, since it may hold a password.
  const bool new_address = context.last_seen.note_new("n8n address", base);
  if (auto refusal = n8n_address_refusal(base)) {
    if (new_address) write_log(std::move(*refusal));
    return;
  }
  auto client = check_client(context);
  if (!client) return;
  HttpClient& http = **client;

  // The newest execution, once it has finished and is not the one seen last.
  const auto executions = newest_executions(http, base, *key);
  if (!executions || executions->empty() || !executions->front().is_object()) return;
  const Json& newest = executions->front();
  const Json* id_value = member(newest, "id");
  std::string id;
  if (id_value && id_value->is_string()) {
    id = id_value->get<std::string>();
  } else if (id_value && id_value->is_number()) {
    id = json_text(*id_value);
  } else {
    return;
  }
  const std::string status = text_member(newest, "status").value_or("");
  if (std::ranges::find(N8N_FINISHED_STATUSES, status) == N8N_FINISHED_STATUSES.end()) return;
  if (!context.last_seen.note_change("n8n", id)) return;
  const bool succeeded = status == "success";

  // Its details; without them the run is still announced.
  std::string workflow(DEFAULT_WORKFLOW);
  std::optional<std::string> detail;
  if (const auto details = execution_details(http, base, *key, id);
      details && details->is_object()) {
    workflow = workflow_name(*details);
    const Json* data = object_member(*details, "data");
    if (const Json* result = data ? object_member(*data, "resultData") : nullptr) {
      detail = succeeded ? success_detail(*result) : failure_detail(*result);
    }
  }

  write_log("n8n execution " + id + " " + status + " · " + workflow);
  Json data = Json::object();
  data["workflow"] = workflow;
  data["status"] = status;
  emit_integration(context.shell, {"integration_n8n", std::move(data), std::nullopt,
                                   IntegrationOutcome{succeeded, workflow, std::move(detail)}});
}

}  // namespace orvane
