#include <limits>
#include <tuple>

#include <gtest/gtest.h>

#include "integrations/check_fixture.h"
#include "integrations/check_request.h"
#include "integrations/checked_math.h"
#include "integrations/checks.h"
#include "integrations/poll_tasks.h"

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;

// What the four single-request services ask and answer when refused or
// given no JSON.
struct SingleRequestService {
  std::string name;
  IntegrationCheck check;
  std::string key;
  std::string url;
  std::string forbidden;
  std::string empty_record;
};

const std::vector<SingleRequestService>& single_request_services() {
  static const std::vector<SingleRequestService> services = {
      {"calcom", &check_calcom, "calcom-api-key", "https://api.cal.com/v2/bookings?status=upcoming",
       "Key lacks access", R"({"bookings":[]})"},
      {"notion", &check_notion, "notion-api-key", "https://api.notion.com/v1/search",
       "Integration lacks access", R"({"pages":[]})"},
      {"resend", &check_resend, "resend-api-key", "https://api.resend.com/emails?limit=100",
       "Key lacks access", R"({"emails":[],"total":null})"},
      {"vercel", &check_vercel, "vercel-token", "https://api.vercel.com/v6/deployments?limit=5",
       "Token lacks access", R"({"deployments":[]})"},
  };
  return services;
}

class SingleRequestChecks : public CheckFixture,
                            public ::testing::WithParamInterface<SingleRequestService> {};

TEST_P(SingleRequestChecks, WithoutAKeyNothingIsSentOrEmitted) {
  GetParam().check(context);
  EXPECT_TRUE(http.sent().empty());
  EXPECT_TRUE(http.clients().empty());
  EXPECT_TRUE(payloads().empty());
}

TEST_P(SingleRequestChecks, AFailedConnectionEmitsNothing) {
  store(GetParam().key, "k");
  http.answer(GetParam().url, FakeHttp::no_connection("timed out"));
  GetParam().check(context);
  EXPECT_EQ(http.sent_urls(), std::vector<std::string>{GetParam().url});
  EXPECT_TRUE(payloads().empty());
}

TEST_P(SingleRequestChecks, ARefusalIsTheErrorWithEmptyData) {
  const auto& service = GetParam();
  store(service.key, "k");
  const std::string id = "integration_" + service.name;
  for (const auto& [status, text] :
       std::vector<std::pair<std::uint16_t, std::string>>{{401, "Invalid API key (401)"},
                                                          {403, service.forbidden},
                                                          {404, "API error 404"},
                                                          {500, "API error 500"}}) {
    shell.events.clear();
    http.answer(service.url, FakeHttp::reply(status, R"({"data":[]})"));
    service.check(context);
    ASSERT_EQ(payloads().size(), 1u);
    EXPECT_EQ(payloads()[0], R"({"id":")" + id + R"(","data":{},"error":)" + Json(text).dump() +
                                 R"(,"event":null})");
  }
}

TEST_P(SingleRequestChecks, AnAnswerThatIsNoJsonGivesTheEmptyRecord) {
  const auto& service = GetParam();
  store(service.key, "k");
  for (const std::string body : {"<html>oops</html>", "", "[1,2]", "null"}) {
    shell.events.clear();
    http.answer(service.url, FakeHttp::reply(200, body));
    service.check(context);
    ASSERT_EQ(payloads().size(), 1u) << body;
    EXPECT_EQ(payloads()[0], R"({"id":"integration_)" + service.name + R"(","data":)" +
                                 service.empty_record + R"(,"error":null,"event":null})")
        << body;
  }
}

TEST_P(SingleRequestChecks, OneClientWithTheTimeLimitAndTheUsualRedirects) {
  store(GetParam().key, "k");
  GetParam().check(context);
  ASSERT_EQ(http.clients().size(), 1u);
  EXPECT_EQ(http.clients()[0].timeout, std::chrono::milliseconds(10s));
  EXPECT_EQ(http.clients()[0].max_redirects, 10);
  EXPECT_FALSE(http.clients()[0].user_agent.has_value());
}

TEST_P(SingleRequestChecks, AClientWithoutTheTimeLimitWhenNoneWithItCanBeMade) {
  store(GetParam().key, "k");
  http.fail_next_clients(1);
  GetParam().check(context);
  ASSERT_EQ(http.clients().size(), 1u);
  EXPECT_FALSE(http.clients()[0].timeout.has_value());
  EXPECT_EQ(http.sent().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Services, SingleRequestChecks,
                         ::testing::ValuesIn(single_request_services()),
                         [](const auto& info) { return info.param.name; });

// The exact requests, byte for byte.
TEST_F(CheckFixture, TheRequestsOfTheSingleRequestServices) {
  for (const auto& service : single_request_services()) store(service.key, "key-" + service.name);
  for (const auto& service : single_request_services()) service.check(context);
  const auto sent = http.sent();
  ASSERT_EQ(sent.size(), 4u);
  const HttpHeader calcom_key{"Authorization", "Bearer key-calcom", true};
  EXPECT_EQ(sent[0].request, (HttpRequest{"GET",
                                          "https://api.cal.com/v2/bookings?status=upcoming",
                                          {calcom_key, {"cal-api-version", "2024-08-13"}},
                                          ""}));
  EXPECT_EQ(sent[1].request,
            (HttpRequest{"POST",
                         "https://api.notion.com/v1/search",
                         {{"Authorization", "Bearer key-notion", true},
                          {"Notion-Version", "2022-06-28"},
                          {"Content-Type", "application/json"}},
                         R"({"sort":{"direction":"descending","timestamp":"last_edited_time"},)"
                         R"("page_size":3})"}));
  EXPECT_EQ(
      sent[2].request,
      (HttpRequest{"GET",
                   "https://api.resend.com/emails?limit=100",
                   {{"Authorization", "Bearer key-resend", true}, {"Accept", "application/json"}},
                   ""}));
  EXPECT_EQ(
      sent[3].request,
      (HttpRequest{"GET",
                   "https://api.vercel.com/v6/deployments?limit=5",
                   {{"Authorization", "Bearer key-vercel", true}, {"Accept", "application/json"}},
                   ""}));
}

TEST_F(CheckFixture, TheHostsCanBeMovedAsAWhole) {
  context.hosts = ServiceHosts::all_at("https://127.0.0.1:4443");
  store("vercel-token", "k");
  check_vercel(context);
  EXPECT_EQ(http.sent_urls(),
            std::vector<std::string>{"https://127.0.0.1:4443/v6/deployments?limit=5"});
}

// Mapping tables: one element of an answer's list and the item it gives
// (empty: skipped).
struct MappingCase {
  std::string element;
  std::string item;
};

void expect_mapping(std::optional<Json> (*map)(const Json&),
                    const std::vector<MappingCase>& cases) {
  for (const auto& [element, item] : cases) {
    const auto mapped = map(Json::parse(element));
    EXPECT_EQ(mapped ? mapped->dump() : std::string(), item) << element;
  }
}

TEST(CalcomBooking, Mapping) {
  const std::string none = R"("attendeeName":null,"attendeeEmail":null,"attendeeNotes":null})";
  expect_mapping(
      calcom_booking,
      {
          {R"({"id":42,"start":"2024-05-01T10:00:00Z"})",
           R"({"id":"42","title":"Meeting","start":"2024-05-01T10:00:00Z","status":"accepted",)" +
               none},
          {R"({"id":"b-1","title":"","start":"s","status":"cancelled"})",
           R"({"id":"\"b-1\"","title":"","start":"s","status":"cancelled",)" + none},
          {R"({"title":7,"startTime":"t","status":null})",
           R"({"id":"","title":"Meeting","start":"t","status":"accepted",)" + none},
          // start is present, so startTime is not looked at.
          {R"({"id":1,"start":null,"startTime":"t"})", ""},
          {R"({"id":1,"start":5})", ""},
          {R"({"id":1})", ""},
          {R"("booking")", ""},
          {R"({"id":{"a":[1,true]},"start":"s","attendees":[{"name":"Ann","email":"a@x.io"}],)"
           R"("responses":{"notes":{"value":"Bring slides"}},"description":"D"})",
           R"({"id":"{\"a\":[1,true]}","title":"Meeting","start":"s","status":"accepted",)"
           R"("attendeeName":"Ann","attendeeEmail":"a@x.io","attendeeNotes":"Bring slides"})"},
          // An empty note does not fall back to the description.
          {R"({"id":1,"start":"s","responses":{"notes":{"value":""}},"description":"D"})",
           R"({"id":"1","title":"Meeting","start":"s","status":"accepted","attendeeName":null,)"
           R"("attendeeEmail":null,"attendeeNotes":null})"},
          {R"({"id":1,"start":"s","attendees":["Ann"],"responses":{"notes":5},"description":"D"})",
           R"({"id":"1","title":"Meeting","start":"s","status":"accepted","attendeeName":null,)"
           R"("attendeeEmail":null,"attendeeNotes":"D"})"},
          {R"({"id":1,"start":"s","attendees":[{"name":5,"email":"e"}]})",
           R"({"id":"1","title":"Meeting","start":"s","status":"accepted","attendeeName":null,)"
           R"("attendeeEmail":"e","attendeeNotes":null})"},
      });
}

TEST(CalcomData, KeepsEveryMappedBookingInOrder) {
  EXPECT_EQ(
      calcom_data(Json::parse(R"({"data":[{"id":2,"start":"b"},1,{"id":1,"start":"a"}]})")).dump(),
      R"({"bookings":[{"id":"2","title":"Meeting","start":"b","status":"accepted",)"
      R"("attendeeName":null,"attendeeEmail":null,"attendeeNotes":null},)"
      R"({"id":"1","title":"Meeting","start":"a","status":"accepted",)"
      R"("attendeeName":null,"attendeeEmail":null,"attendeeNotes":null}]})");
  EXPECT_EQ(calcom_data(Json::parse(R"({"data":{"id":1}})")).dump(), R"({"bookings":[]})");
}

TEST(NotionPage, Mapping) {
  const std::string tail = R"("lastEditedAt":"2024-01-01","url":"https://n.so/p"})";
  expect_mapping(
      notion_page,
      {
          // The first title property that gives a text wins; an empty one
          // does not end the walk.
          {R"({"id":"p1","last_edited_time":"2024-01-01","url":"https://n.so/p",)"
           R"("icon":{"type":"emoji","emoji":"📝"},"properties":{)"
           R"("Name":{"type":"title","title":[]},"Tag":{"type":"select"},)"
           R"("Other":{"type":"title","title":[{"plain_text":"Plan"}]}}})",
           R"({"id":"p1","title":"Plan","emoji":"📝",)" + tail},
          {R"({"id":"p2","last_edited_time":"2024-01-01","url":"https://n.so/p",)"
           R"("icon":{"type":"external","emoji":"x"},)"
           R"("properties":{"Name":{"type":"title","title":[{"plain_text":""}]}}})",
           R"({"id":"p2","title":"Untitled","emoji":null,)" + tail},
          {R"({"object":"database","id":"d","last_edited_time":"2024-01-01","url":"https://n.so/p",)"
           R"("title":[{"plain_text":"Roadmap"}],)"
           R"("properties":{"N":{"type":"title","title":[{"plain_text":"No"}]}}})",
           R"({"id":"d","title":"Roadmap","emoji":null,)" + tail},
          {R"({"object":"database","id":"d","last_edited_time":"2024-01-01","url":"https://n.so/p",)"
           R"("title":[],"properties":{"N":{"type":"title","title":[{"plain_text":"No"}]}}})",
           R"({"id":"d","title":"Untitled","emoji":null,)" + tail},
          {R"({"id":"p3","last_edited_time":"2024-01-01","url":null})",
           R"({"id":"p3","title":"Untitled","emoji":null,"lastEditedAt":"2024-01-01",)"
           R"("url":"https://www.notion.so"})"},
          {R"({"id":"p4","last_edited_time":"2024-01-01","url":""})",
           R"({"id":"p4","title":"Untitled","emoji":null,"lastEditedAt":"2024-01-01","url":""})"},
          {R"({"id":"p5"})", ""},
          {R"({"id":5,"last_edited_time":"2024-01-01"})", ""},
          {R"([])", ""},
      });
}

TEST(ResendEmail, Mapping) {
  expect_mapping(
      resend_email,
      {
          {R"({"id":"e1","to":["a@x.io",5],"subject":"Hi","created_at":"c","last_event":"delivered"})",
           R"({"id":"e1","to":["a@x.io",5],"subject":"Hi","createdAt":"c","lastEvent":"delivered"})"},
          {R"({"id":"e2","to":"b@x.io"})",
           R"({"id":"e2","to":["b@x.io"],"subject":"","createdAt":"","lastEvent":""})"},
          {R"({"id":"e3","to":5,"subject":null})",
           R"({"id":"e3","to":[],"subject":"","createdAt":"","lastEvent":""})"},
          {R"({"to":["a"]})", ""},
      });
}

TEST(ResendData, FirstFiveElementsAndTheTotal) {
  const std::string five_without_id = R"({"x":1},{"x":2},{"x":3},{"x":4},{"x":5})";
  const std::string sixth = R"({"id":"six"})";
  struct Case {
    std::string body;
    std::string record;
  };
  for (const auto& [body, record] : std::vector<Case>{
           {R"({"data":[)" + five_without_id + "," + sixth + R"(],"total":7,"count":9})",
            R"({"emails":[],"total":7})"},
           {R"({"total":null,"count":9})", R"({"emails":[],"total":null})"},
           {R"({"count":9})", R"({"emails":[],"total":9})"},
           {R"({"total":7.5})", R"({"emails":[],"total":null})"},
           {R"({"total":"7"})", R"({"emails":[],"total":null})"},
           {R"({"total":18446744073709551615})", R"({"emails":[],"total":null})"},
           {R"({"data":[{"id":"a"},{"id":"b"},{"id":"c"},{"id":"d"},{"id":"e"},{"id":"f"}]})",
            R"({"emails":[)"
            R"({"id":"a","to":[],"subject":"","createdAt":"","lastEvent":""},)"
            R"({"id":"b","to":[],"subject":"","createdAt":"","lastEvent":""},)"
            R"({"id":"c","to":[],"subject":"","createdAt":"","lastEvent":""},)"
            R"({"id":"d","to":[],"subject":"","createdAt":"","lastEvent":""},)"
            R"({"id":"e","to":[],"subject":"","createdAt":"","lastEvent":""}],"total":null})"},
           {R"([1])", R"({"emails":[],"total":null})"},
       }) {
    EXPECT_EQ(resend_data(Json::parse(body)).dump(), record) << body;
  }
}

TEST(VercelDeployment, Mapping) {
  expect_mapping(
      vercel_deployment,
      {
          {R"({"uid":"d1","name":"web","url":"web-1.app","state":"READY","createdAt":1700000000000,)"
           R"("meta":{"githubCommitMessage":"Fix","gitlabCommitRef":"main","githubCommitRef":5}})",
           R"({"id":"d1","projectName":"web","url":"web-1.app","state":"READY",)"
           R"("createdAt":1700000000000.0,"commitMessage":"Fix","branch":"main"})"},
          {R"({"uid":"d2","name":"api","state":"CANCELED","createdAt":"x",)"
           R"("meta":{"bitbucketCommitMessage":"M","bitbucketBranch":"dev"}})",
           R"({"id":"d2","projectName":"api","url":"","state":"CANCELED","createdAt":0.0,)"
           R"("commitMessage":"M","branch":"dev"})"},
          {R"({"uid":"d3","name":"api","state":"ERROR","createdAt":12.5,"meta":"x"})",
           R"({"id":"d3","projectName":"api","url":"","state":"ERROR","createdAt":12.5,)"
           R"("commitMessage":null,"branch":null})"},
          {R"({"uid":"d4","name":"api","state":"ready"})", ""},
          {R"({"uid":"d5","name":"api","state":"BUILDING"})", ""},
          {R"({"uid":"d6","state":"READY"})", ""},
          {R"({"name":"api","state":"READY"})", ""},
      });
}

TEST_F(CheckFixture, VercelAnnouncesANewNewestFinishedDeploymentOnce) {
  store("vercel-token", "k");
  const auto answer_newest = [this](const std::string& uid, const std::string& state) {
    http.answer("https://api.vercel.com/v6/deployments?limit=5",
                FakeHttp::reply(200, R"({"deployments":[)"
                                     R"({"uid":"building","name":"web","state":"BUILDING"},)"
                                     R"({"uid":")" +
                                         uid + R"(","name":"web","state":")" + state +
                                         R"("},{"uid":"old","name":"web","state":"READY"}]})"));
    check_vercel(context);
  };
  answer_newest("A", "READY");
  answer_newest("A", "READY");
  answer_newest("B", "ERROR");
  answer_newest("A", "READY");
  const auto all = events();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0]["event"], nullptr);
  EXPECT_EQ(all[1]["event"], nullptr);
  EXPECT_EQ(all[2]["event"].dump(), R"({"success":false,"label":"web","detail":null})");
  EXPECT_EQ(all[3]["event"].dump(), R"({"success":true,"label":"web","detail":null})");
  // The unfinished deployment is left out of the list.
  EXPECT_EQ(all[0]["data"]["deployments"].size(), 2u);
  EXPECT_EQ(all[0]["data"]["deployments"][0]["id"], "A");
}

TEST_F(CheckFixture, VercelWithNoFinishedDeploymentRecordsNothing) {
  store("vercel-token", "k");
  http.answer("https://api.vercel.com/v6/deployments?limit=5",
              FakeHttp::reply(200, R"({"deployments":[{"uid":"x","name":"w","state":"QUEUED"}]})"));
  check_vercel(context);
  EXPECT_EQ(only_event()["data"].dump(), R"({"deployments":[]})");
  EXPECT_FALSE(last_seen.note_change("vercel", "first"));  // nothing was recorded before
}

// GitHub: two requests through one client.
class GithubCheck : public CheckFixture {
 protected:
  static constexpr const char* USER = "https://api.github.com/user";
  static constexpr const char* REPOS =
      "https://api.github.com/user/repos?per_page=100&affiliation=owner&sort=pushed";
  void SetUp() override { store("github-token", "ghp_k"); }
};

TEST_F(GithubCheck, CountsRepositoriesAndStarsThroughOneClient) {
  http.answer(USER, FakeHttp::reply(200, R"({"public_repos":3,"owned_private_repos":2,)"
                                         R"("total_private_repos":10})"));
  http.answer(REPOS, FakeHttp::reply(200, R"([{"stargazers_count":1200},{"stargazers_count":3},)"
                                          R"({"name":"x"},{"stargazers_count":"9"},5])"));
  check_github(context);
  EXPECT_EQ(payloads(), std::vector<std::string>{R"({"id":"integration_github","data":)"
                                                 R"({"totalRepos":5,"totalStars":1203},)"
                                                 R"("error":null,"event":null})"});
  const auto sent = http.sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].client, sent[1].client);
  const std::vector<HttpHeader> headers{{"Authorization", "Bearer ghp_k", true},
                                        {"Accept", "application/vnd.github+json"},
                                        {"User-Agent", "Orvane"}};
  EXPECT_EQ(sent[0].request, (HttpRequest{"GET", USER, headers, ""}));
  EXPECT_EQ(sent[1].request, (HttpRequest{"GET", REPOS, headers, ""}));
}

TEST_F(GithubCheck, PrivateCountRules) {
  for (const auto& [user, repos] : std::vector<std::pair<std::string, int>>{
           {R"({"public_repos":3,"owned_private_repos":2,"total_private_repos":10})", 5},
           {R"({"public_repos":3,"total_private_repos":10})", 13},
           {R"({"public_repos":3,"owned_private_repos":null,"total_private_repos":10})", 3},
           {R"({"public_repos":1.5,"owned_private_repos":2})", 2},
           {"not json", 0},
       }) {
    shell.events.clear();
    http.answer(USER, FakeHttp::reply(200, user));
    http.answer(REPOS, FakeHttp::reply(200, "[]"));
    check_github(context);
    EXPECT_EQ(only_event()["data"]["totalRepos"], repos) << user;
  }
}

TEST_F(GithubCheck, ABrokenRepositoryListGivesNoStarsButNoError) {
  http.answer(USER, FakeHttp::reply(200, R"({"public_repos":1})"));
  for (const HttpResult& list : {FakeHttp::reply(403, "[]"), FakeHttp::no_connection(),
                                 FakeHttp::reply(200, "{}"), FakeHttp::reply(200, "nope")}) {
    shell.events.clear();
    http.answer(REPOS, list);
    check_github(context);
    EXPECT_EQ(only_event().dump(), R"({"id":"integration_github","data":{"totalRepos":1,)"
                                   R"("totalStars":0},"error":null,"event":null})");
  }
}

TEST_F(GithubCheck, CountsThatDoNotFitFailTheCheck) {
  const std::string max = std::to_string(std::numeric_limits<std::int64_t>::max());
  for (const auto& [user, repos, error] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {R"({"public_repos":)" + max + R"(,"owned_private_repos":1})", "[]",
            "Repository count out of range"},
           {R"({"public_repos":)" + max + R"(,"total_private_repos":1})", "[]",
            "Repository count out of range"},
           {R"({"public_repos":1})",
            R"([{"stargazers_count":)" + max + R"(},{"stargazers_count":1}])",
            "Star count out of range"},
       }) {
    shell.events.clear();
    http.answer(USER, FakeHttp::reply(200, user));
    http.answer(REPOS, FakeHttp::reply(200, repos));
    check_github(context);
    EXPECT_EQ(only_event().dump(), R"({"id":"integration_github","data":{},"error":)" +
                                       Json(error).dump() + R"(,"event":null})")
        << user << repos;
  }
  shell.events.clear();
  http.answer(USER, FakeHttp::reply(200, R"({"public_repos":)" + max + "}"));
  http.answer(REPOS, FakeHttp::reply(200, R"([{"stargazers_count":)" + max + "}]"));
  check_github(context);
  EXPECT_EQ(only_event()["data"]["totalRepos"], std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(only_event()["data"]["totalStars"], std::numeric_limits<std::int64_t>::max());
}

TEST_F(GithubCheck, ARefusedUserRequestIsTheErrorAndEndsTheRun) {
  http.answer(USER, FakeHttp::reply(403));
  check_github(context);
  EXPECT_EQ(only_event()["error"], "Token lacks the needed scope");
  EXPECT_EQ(http.sent().size(), 1u);
  http.answer(USER, FakeHttp::no_connection());
  shell.events.clear();
  check_github(context);
  EXPECT_TRUE(payloads().empty());
}

// Stripe: Basic credentials, two requests, the balance and the payments.
class StripeCheck : public CheckFixture {
 protected:
  static constexpr const char* BALANCE = "https://api.stripe.com/v1/balance";
  static constexpr const char* CHARGES = "https://api.stripe.com/v1/charges?limit=3";
  void SetUp() override { store("stripe-api-key", "sk_test_4eC39H"); }
  void answer(const std::string& balance, const std::string& charges) {
    http.answer(BALANCE, FakeHttp::reply(200, balance));
    http.answer(CHARGES, FakeHttp::reply(200, charges));
  }
};

TEST_F(StripeCheck, SendsBasicCredentialsThroughOneClient) {
  answer("{}", R"({"data":[]})");
  check_stripe(context);
  const auto sent = http.sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].client, sent[1].client);
  // "sk_test_4eC39H:" in base64.
  const std::vector<HttpHeader> headers{{"Authorization", "Basic c2tfdGVzdF80ZUMzOUg6", true}};
  EXPECT_EQ(sent[0].request, (HttpRequest{"GET", BALANCE, headers, ""}));
  EXPECT_EQ(sent[1].request, (HttpRequest{"GET", CHARGES, headers, ""}));
  EXPECT_EQ(only_event().dump(), R"({"id":"integration_stripe","data":{"balance":0,)"
                                 R"("currency":"eur","payments":[]},"error":null,"event":null})");
}

TEST_F(StripeCheck, BalanceAndCurrency) {
  for (const auto& [balance, sum, currency] :
       std::vector<std::tuple<std::string, int, std::string>>{
           {R"({"available":[{"amount":1000,"currency":"eur"},{"amount":-200,"currency":"eur"}],)"
            R"("pending":[{"amount":500,"currency":"usd"}]})",
            1300, "eur"},
           {R"({"available":[],"pending":[{"amount":5,"currency":"usd"}]})", 5, "usd"},
           {R"({"available":[{"amount":5,"currency":""}]})", 5, ""},
           {R"({"available":[{"amount":5.5,"currency":7},{"currency":"usd"},"x"]})", 0, "eur"},
           {R"({"available":{"amount":5},"pending":[{"amount":2,"currency":"gbp"}]})", 2, "gbp"},
           {"not json", 0, "eur"},
       }) {
    shell.events.clear();
    answer(balance, R"({"data":[]})");
    check_stripe(context);
    const Json event = only_event();
    EXPECT_EQ(event["data"]["balance"], sum) << balance;
    EXPECT_EQ(event["data"]["currency"], currency) << balance;
  }
}

TEST(CheckedMath, EdgeValues) {
  constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();
  using Result = std::optional<std::int64_t>;
  const struct {
    std::int64_t a, b;
    Result sum, product;
  } cases[] = {
      {0, 0, 0, 0},
      {MAX, 0, MAX, 0},
      {MAX, 1, std::nullopt, MAX},
      {MAX, -1, MAX - 1, -MAX},
      {MIN, -1, std::nullopt, std::nullopt},
      {MIN, 1, MIN + 1, MIN},
      {MAX, MIN, -1, std::nullopt},
      {MAX / 1000, 1000, MAX / 1000 + 1000, MAX / 1000 * 1000},
      {MAX / 1000 + 1, 1000, MAX / 1000 + 1001, std::nullopt},
      {MIN / 1000, 1000, MIN / 1000 + 1000, MIN / 1000 * 1000},
      {MIN / 1000 - 1, 1000, MIN / 1000 + 999, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(checked_add(c.a, c.b), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(checked_multiply(c.a, c.b), c.product) << c.a << " * " << c.b;
  }
}

TEST_F(StripeCheck, FiguresThatDoNotFitFailTheCheck) {
  const std::string max = std::to_string(std::numeric_limits<std::int64_t>::max());
  const std::string min = std::to_string(std::numeric_limits<std::int64_t>::min());
  const std::string charge_at = R"({"id":"ch_1","amount":1,"currency":"eur","created":)";
  for (const auto& [balance, charges, error] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {R"({"available":[{"amount":)" + max + R"(},{"amount":1}]})", R"({"data":[]})",
            "Balance out of range"},
           {R"({"available":[{"amount":)" + min + R"(}],"pending":[{"amount":-1}]})",
            R"({"data":[]})", "Balance out of range"},
           {"{}", R"({"data":[)" + charge_at + "9223372036854776}]}", "Payment time out of range"},
           {"{}", R"({"data":[)" + charge_at + "-9223372036854776}]}", "Payment time out of range"},
       }) {
    shell.events.clear();
    answer(balance, charges);
    check_stripe(context);
    EXPECT_EQ(only_event().dump(), R"({"id":"integration_stripe","data":{},"error":)" +
                                       Json(error).dump() + R"(,"event":null})")
        << balance << charges;
  }
  // At the edge it still fits.
  shell.events.clear();
  answer(R"({"available":[{"amount":)" + max + R"(},{"amount":-1},{"amount":1}]})",
         R"({"data":[)" + charge_at + "9223372036854775}]}");
  check_stripe(context);
  EXPECT_EQ(only_event()["data"]["balance"], std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(only_event()["data"]["payments"][0]["createdAt"], 9223372036854775000);
}

TEST(StripePayment, Mapping) {
  expect_mapping(
      stripe_payment,
      {
          {R"({"id":"ch_1","amount":1999,"currency":"eur","description":"Pro plan",)"
           R"("created":1700000000,"status":"pending"})",
           R"({"id":"ch_1","amount":1999,"currency":"eur","description":"Pro plan",)"
           R"("createdAt":1700000000000,"status":"pending"})"},
          {R"({"id":"ch_2","amount":5,"currency":"usd","billing_details":{"name":"Ann"},)"
           R"("created":"x"})",
           R"({"id":"ch_2","amount":5,"currency":"usd","description":"Ann","createdAt":0,)"
           R"("status":"succeeded"})"},
          {R"({"id":"ch_3","amount":5,"currency":"usd","description":null,"billing_details":[]})",
           R"({"id":"ch_3","amount":5,"currency":"usd","description":null,"createdAt":0,)"
           R"("status":"succeeded"})"},
          {R"({"id":"ch_4","amount":5.5,"currency":"usd"})", ""},
          {R"({"id":"ch_5","amount":5})", ""},
          {R"({"amount":5,"currency":"usd"})", ""},
      });
}

TEST_F(StripeCheck, ANewNewestChargeIsAnnouncedWithItsDescriptionOrAmount) {
  const auto charges = [](const std::string& first) {
    return R"({"data":[)" + first + R"(,{"id":"ch_old","amount":1,"currency":"eur"}]})";
  };
  answer("{}", charges(R"({"id":"ch_a","amount":100,"currency":"eur"})"));
  check_stripe(context);
  EXPECT_EQ(only_event()["event"], nullptr);
  for (const auto& [first, label] : std::vector<std::pair<std::string, std::string>>{
           {R"({"id":"ch_b","amount":1999,"currency":"eur"})", "19.99"},
           {R"({"id":"ch_c","amount":5,"currency":"eur"})", "0.05"},
           {R"({"id":"ch_d","amount":-300,"currency":"eur"})", "-3.00"},
           {R"({"id":"ch_e","amount":1250,"currency":"eur","billing_details":{"name":"Ann"}})",
            "Ann"},
       }) {
    shell.events.clear();
    answer("{}", charges(first));
    check_stripe(context);
    EXPECT_EQ(only_event()["event"].dump(),
              R"({"success":true,"label":)" + Json(label).dump() + R"(,"detail":null})");
  }
}

TEST_F(StripeCheck, FailuresOfEitherRequest) {
  http.answer(BALANCE, FakeHttp::no_connection("Could not resolve host: api.stripe.com"));
  check_stripe(context);
  EXPECT_EQ(payloads(),
            std::vector<std::string>{R"({"id":"integration_stripe","data":{},)"
                                     R"("error":"No connection: Could not resolve host: )"
                                     R"(api.stripe.com","event":null})"});
  EXPECT_EQ(http.sent().size(), 1u);

  shell.events.clear();
  http.answer(BALANCE, FakeHttp::reply(403));
  check_stripe(context);
  EXPECT_EQ(only_event()["error"],
            "Use a secret key (sk_live_…), not a publishable key (pk_live_…)");

  // A broken charges request suppresses the whole run, balance included.
  for (const HttpResult& charges : {FakeHttp::reply(500), FakeHttp::no_connection()}) {
    shell.events.clear();
    http.answer(BALANCE, FakeHttp::reply(200, R"({"available":[{"amount":1,"currency":"eur"}]})"));
    http.answer(CHARGES, charges);
    check_stripe(context);
    EXPECT_TRUE(payloads().empty());
  }
}

TEST(CheckClient, ReportsTheFactorysErrorWhenNoClientCanBeMade) {
  FakeShell shell;
  FakeCredentialStore credentials;
  FakeHttp http;
  LastSeen seen;
  IntegrationContext context{shell, credentials, http, ServiceHosts{}, seen, nullptr};
  http.fail_next_clients(2);
  EXPECT_FALSE(check_client(context).has_value());
}

}  // namespace
}  // namespace orvane::testing
