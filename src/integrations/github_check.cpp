/*
 * Checks a GitHub token with two requests: the user's record gives the repository count, and the
 * first page of owned repositories gives the star total. A refused user request emits its error
 * text, and a count past 64 bits emits an out-of-range error. Otherwise both totals go out as
 * data. No token, client or user answer emits nothing.
 */
#include "integrations/check_request.h"
#include "integrations/checked_math.h"
#include "integrations/checks.h"
#include "integrations/secret_keys.h"

namespace orvane {
namespace {

std::vector<HttpHeader> github_headers() {
  return {{"Accept", "application/vnd.github+json"}, {"User-Agent", "Orvane"}};
}

// public_repos plus owned_private_repos, or total_private_repos only when
// owned_private_repos is absent; nothing when the sum does not fit.
std::optional<std::int64_t> total_repos(const Json& user) {
  // Example: public_repos 3 and owned_private_repos 2 give 5. A present owned_private_repos that
  // is no integer counts as 0 rather than falling back to total_private_repos.
  const std::int64_t open = int64_member(user, "public_repos").value_or(0);
  const Json* owned = member(user, "owned_private_repos");
  const std::int64_t closed =
      owned ? as_int64(*owned).value_or(0) : int64_member(user, "total_private_repos").value_or(0);
  return checked_add(open, closed);
}

// Nothing when the sum does not fit.
std::optional<std::int64_t> total_stars(const HttpResult& answer) {
  // A refused answer or a list that is no array counts as 0 stars, not as an error.
  if (!succeeded(answer)) return 0;
  const auto repos = parse_json(answer->body);
  if (!repos || !repos->is_array()) return 0;
  std::optional<std::int64_t> stars = 0;
  for (const Json& repo : *repos) {
    const Json* count = member(repo, "stargazers_count");
    if (count) stars = checked_add(*stars, as_int64(*count).value_or(0));
    // Once one sum overflows, the whole total is nothing.
    if (!stars) return std::nullopt;
  }
  return stars;
}

}  // namespace

void check_github(IntegrationContext& context) {
  const auto key = read_secret(context.credentials, "github-token");
  if (!key) return;
  const auto client = check_client(context);
  if (!client) return;
  // One authorization text serves both requests.
  const std::string authorization = "Bearer " + *key;

  const auto user = (*client)->send(
      authorized_request("GET", context.hosts.github + "/user", authorization, github_headers()));
  if (!user) return;
  if (!succeeded(user)) {
    emit_integration(context.shell,
                     {"integration_github", Json::object(),
                      http_error_text(user->status, "Token lacks the needed scope"), std::nullopt});
    return;
  }
  // Emits an error with empty data, the same shape as a refused user request.
  const auto fail_check = [&context](std::string text) {
    emit_integration(context.shell,
                     {"integration_github", Json::object(), std::move(text), std::nullopt});
  };
  const auto repos = total_repos(body_or_empty(user->body));
  if (!repos) return fail_check(out_of_range_text("Repository count"));

  // Only the first page of at most 100 repositories; this request never
  // turns into an error.
  const auto list = (*client)->send(authorized_request(
      "GET", context.hosts.github + "/user/repos?per_page=100&affiliation=owner&sort=pushed",
      authorization, github_headers()));
  const auto stars = total_stars(list);
  if (!stars) return fail_check(out_of_range_text("Star count"));
  Json data = Json::object();
  data["totalRepos"] = *repos;
  data["totalStars"] = *stars;
  emit_integration(context.shell,
                   {"integration_github", std::move(data), std::nullopt, std::nullopt});
}

}  // namespace orvane
