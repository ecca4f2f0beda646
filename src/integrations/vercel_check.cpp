/*
 * Turns the Vercel deployments answer into a list of finished deployments. It hands
 * run_service_check the token's key name, the request, a refusal text and two callbacks:
 * vercel_data builds the event data, and the lambda picks an outcome. Non-objects and deployments
 * missing a uid, name or listed state are dropped. An outcome is built only when the first kept
 * deployment's id is new to last_seen.
 */
#include <algorithm>
#include <array>

#include "integrations/check_request.h"
#include "integrations/checks.h"

namespace orvane {
namespace {

// The deployment states worth listing; only "READY" is a success.
constexpr std::array<std::string_view, 3> VERCEL_FINISHED_STATES = {"READY", "ERROR", "CANCELED"};

// The first of the keys of meta (an object) whose value is a text.
std::optional<std::string> first_meta_text(const Json& deployment,
                                           std::initializer_list<std::string_view> keys) {
  // Without a meta object nothing is found; the keys are tried in the order given, so a GitHub
  // value wins over GitLab and Bitbucket ones.
  const Json* meta = object_member(deployment, "meta");
  if (!meta) return std::nullopt;
  for (const std::string_view key : keys) {
    if (auto text = text_member(*meta, key)) return text;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Json> vercel_deployment(const Json& deployment) {
  if (!deployment.is_object()) return std::nullopt;
  const auto uid = text_member(deployment, "uid");
  const auto name = text_member(deployment, "name");
  const auto state = text_member(deployment, "state");
  if (!uid || !name || !state ||
      std::ranges::find(VERCEL_FINISHED_STATES, *state) == VERCEL_FINISHED_STATES.end()) {
    return std::nullopt;
  }
  const Json* created = member(deployment, "createdAt");
  Json item = Json::object();
  item["id"] = *uid;
  item["projectName"] = *name;
  // A missing url becomes empty text, unlike the commit message and branch, which become null.
  item["url"] = text_member(deployment, "url").value_or("");
  item["state"] = *state;
  // Any JSON number is kept as a double; without a number, createdAt is 0.
  item["createdAt"] = created && created->is_number() ? created->get<double>() : 0.0;
  item["commitMessage"] = text_or_null(first_meta_text(
      deployment, {"githubCommitMessage", "gitlabCommitMessage", "bitbucketCommitMessage"}));
  item["branch"] = text_or_null(
      first_meta_text(deployment, {"githubCommitRef", "gitlabCommitRef", "bitbucketBranch"}));
  return item;
}

Json vercel_data(const Json& body) {
  Json data = Json::object();
  // No limit is passed here, so every listed element is looked at; the request itself asks for
  // five.
  data["deployments"] = mapped_list(body, "deployments", vercel_deployment);
  return data;
}

void check_vercel(IntegrationContext& context) {
  LastSeen& last_seen = context.last_seen;
  run_service_check(context,
                    {"integration_vercel",
                     "vercel-token",
                     "GET",
                     context.hosts.vercel + "/v6/deployments?limit=5",
                     {{"Accept", "application/json"}},
                     "",
                     "Token lacks access",
                     vercel_data,
                     [&last_seen](const Json& data) {
                       std::optional<IntegrationOutcome> outcome;
                       const Json* deployments = list_member(data, "deployments");
                       // The first deployment of the answer is the newest.
                       if (deployments && !deployments->empty()) {
                         const Json& newest = deployments->front();
                         if (last_seen.note_change("vercel", newest["id"].get<std::string>())) {
                           // READY gives a successful outcome, ERROR and CANCELED a failed one,
                           // each titled with the project name.
                           outcome = IntegrationOutcome{newest["state"] == "READY",
                                                        newest["projectName"].get<std::string>(),
                                                        std::nullopt};
                         }
                       }
                       return outcome;
                     }});
}

}  // namespace orvane
