#include <gtest/gtest.h>

#include "integrations/check_fixture.h"
#include "integrations/checks.h"
#include "integrations/n8n_address.h"
#include "integrations/n8n_output.h"

namespace orvane::testing {
namespace {

const std::string BASE = "http://127.0.0.1:5678";
const std::string LIST_V1 = BASE + "/api/v1/executions?limit=1&includeData=false";
const std::string LIST_REST = BASE + "/rest/executions?limit=1&includeData=false";

std::vector<std::string> detail_urls(const std::string& segment) {
  return {BASE + "/api/v1/executions/" + segment + "?includeData=true",
          BASE + "/api/v1/executions/" + segment,
          BASE + "/rest/executions/" + segment + "?includeData=true",
          BASE + "/rest/executions/" + segment};
}

class N8nCheck : public CheckFixture {
 protected:
  void SetUp() override {
    store("n8n-api-key", "n8n_k");
    store("n8n-url", BASE);
  }
  // The newest execution in the list; the first run only records it.
  void newest(const std::string& execution) {
    http.answer(LIST_V1, FakeHttp::reply(200, R"({"data":[)" + execution + "]}"));
  }
  void seen_before(const std::string& id) { (void)last_seen.note_change("n8n", id); }
  void details(const std::string& body) {
    http.answer(detail_urls("77")[0], FakeHttp::reply(200, body));
  }
  std::optional<std::string> detail_of(const std::string& result, const std::string& status) {
    shell.events.clear();
    seen_before("1");
    newest(R"({"id":77,"status":")" + status + R"("})");
    details(R"({"workflowData":{"name":"Sync"},"data":{"resultData":)" + result + "}}");
    check_n8n(context);
    const Json event = only_event();
    if (event.is_null() || event["event"]["detail"].is_null()) return std::nullopt;
    return event["event"]["detail"].get<std::string>();
  }
};

TEST_F(N8nCheck, AnnouncesANewlyFinishedExecutionOnce) {
  seen_before("76");
  newest(R"({"id":"77","status":"success","workflowId":"w"})");
  details(R"({"workflowData":{"name":"Nightly sync"},"data":{"resultData":{}}})");
  check_n8n(context);
  EXPECT_EQ(payloads(),
            std::vector<std::string>{R"({"id":"integration_n8n","data":{"workflow":"Nightly sync",)"
                                     R"("status":"success"},"error":null,"event":{"success":true,)"
                                     R"("label":"Nightly sync","detail":null}})"});
  EXPECT_NE(log_text().find("n8n execution 77 success · Nightly sync\n"), std::string::npos);

  // The same execution again: nothing more.
  shell.events.clear();
  check_n8n(context);
  EXPECT_TRUE(payloads().empty());

  // Every request: the key header (marked) and Accept, no Authorization.
  for (const auto& sent : http.sent()) {
    EXPECT_EQ(sent.request.method, "GET");
    EXPECT_EQ(sent.request.headers, (std::vector<HttpHeader>{{"X-N8N-API-KEY", "n8n_k", true},
                                                             {"Accept", "application/json"}}));
  }
}

TEST_F(N8nCheck, TheFirstFinishedExecutionAfterStartIsOnlyRecorded) {
  newest(R"({"id":"77","status":"error"})");
  check_n8n(context);
  EXPECT_TRUE(payloads().empty());
  EXPECT_EQ(http.sent_urls(), std::vector<std::string>{LIST_V1});
}

TEST_F(N8nCheck, AnUnfinishedExecutionIsNotRecordedUntilItFinishes) {
  seen_before("76");
  newest(R"({"id":77,"status":"running"})");
  check_n8n(context);
  EXPECT_TRUE(payloads().empty());
  newest(R"({"id":77,"status":"success"})");
  check_n8n(context);
  ASSERT_EQ(payloads().size(), 1u);
  EXPECT_EQ(only_event()["event"]["label"], "Workflow");  // no detail address answered
  for (const std::string status : {"Success", "", "waiting"}) {
    shell.events.clear();
    newest(R"({"id":78,"status":")" + status + R"("})");
    check_n8n(context);
    EXPECT_TRUE(payloads().empty()) << status;
  }
}

TEST_F(N8nCheck, TheListComesFromTheFirstPathThatGivesOne) {
  seen_before("1");
  // The first answers 404 (logged), the second gives a bare list.
  http.answer(LIST_V1, FakeHttp::reply(404));
  http.answer(LIST_REST, FakeHttp::reply(200, R"([{"id":"2","status":"failed"}])"));
  check_n8n(context);
  EXPECT_NE(log_text().find("n8n list HTTP 404 Not Found\n"), std::string::npos);
  EXPECT_EQ(only_event()["data"].dump(), R"({"workflow":"Workflow","status":"failed"})");
  const auto urls = http.sent_urls();
  ASSERT_GE(urls.size(), 2u);
  EXPECT_EQ(urls[1], LIST_REST);
}

TEST_F(N8nCheck, AnEmptyListEndsTheRunWithoutTheSecondPath) {
  seen_before("1");
  http.answer(LIST_V1, FakeHttp::reply(200, R"({"data":[]})"));
  http.answer(LIST_REST, FakeHttp::reply(200, R"([{"id":"2","status":"success"}])"));
  check_n8n(context);
  EXPECT_TRUE(payloads().empty());
  EXPECT_EQ(http.sent_urls(), std::vector<std::string>{LIST_V1});
}

TEST_F(N8nCheck, UnusableListsFallThroughToTheSecondPathAndThenEnd) {
  seen_before("1");
  for (const HttpResult& first : {FakeHttp::no_connection(), FakeHttp::reply(200, "not json"),
                                  FakeHttp::reply(200, R"({"data":{}})")}) {
    http.answer(LIST_V1, first);
    http.answer(LIST_REST, FakeHttp::reply(599));
    check_n8n(context);
  }
  EXPECT_TRUE(payloads().empty());
  EXPECT_EQ(http.sent().size(), 6u);
  EXPECT_NE(log_text().find("n8n list HTTP 599 <unknown status code>\n"), std::string::npos);
  // A newest element that is no object, or an id of another type, ends it.
  for (const std::string list :
       {R"([5])", R"([{"id":null,"status":"success"}])", R"([{"id":[1],"status":"success"}])"}) {
    http.answer(LIST_V1, FakeHttp::reply(200, list));
    check_n8n(context);
  }
  EXPECT_TRUE(payloads().empty());
}

TEST_F(N8nCheck, TheAddressLosesItsTrailingSlashesAndKeepsItsPath) {
  store("n8n-url", "https://n8n.example.com/base///");
  check_n8n(context);
  EXPECT_EQ(http.sent_urls(),
            (std::vector<std::string>{
                "https://n8n.example.com/base/api/v1/executions?limit=1&includeData=false",
                "https://n8n.example.com/base/rest/executions?limit=1&includeData=false"}));
}

TEST_F(N8nCheck, WithoutBothKeysNothingIsSent) {
  credentials.items.erase({"com.orvane.desktop", "n8n-url"});
  check_n8n(context);
  store("n8n-url", BASE);
  credentials.items.erase({"com.orvane.desktop", "n8n-api-key"});
  check_n8n(context);
  EXPECT_TRUE(http.sent().empty());
}

TEST_F(N8nCheck, APlainHttpAddressOutsideTheLocalNetworkIsNotUsed) {
  store("n8n-url", "http://n8n.example.com:5678/");
  check_n8n(context);
  EXPECT_TRUE(http.sent().empty());
  EXPECT_TRUE(http.clients().empty());
  const std::string log = log_text();
  EXPECT_NE(log.find("n8n: the address is plain http"), std::string::npos);
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
  EXPECT_EQ(log.find("example"), std::string::npos);
  EXPECT_EQ(log.find("n8n_k"), std::string::npos);
}

TEST_F(N8nCheck, ARefusedAddressIsLoggedWhenItComesNotAtEveryPoll) {
  const auto refusals = [&] {
    const std::string log = log_text();
    std::size_t count = 0;
    for (auto at = log.find("n8n: the address is plain http"); at != std::string::npos;
         at = log.find("n8n: the address is plain http", at + 1)) {
      ++count;
    }
    return count;
  };
  store("n8n-url", "http://n8n.example.com:5678");
  for (int poll = 0; poll < 5; ++poll) check_n8n(context);
  EXPECT_EQ(refusals(), 1u);
  // Another refused address, then an accepted one and the first again.
  store("n8n-url", "http://other.example.com");
  check_n8n(context);
  check_n8n(context);
  EXPECT_EQ(refusals(), 2u);
  store("n8n-url", BASE);
  check_n8n(context);
  store("n8n-url", "http://n8n.example.com:5678");
  check_n8n(context);
  check_n8n(context);
  EXPECT_EQ(refusals(), 3u);
}

TEST(N8nAddress, WhereAPlainHttpKeyMayGo) {
  for (const std::string_view sent :
       {"https://n8n.example.com", "HTTPS://n8n.example.com:8443/x", "http://localhost:5678",
        "http://LOCALHOST", "http://127.0.0.1", "http://127.8.9.10:80/n8n", "http://10.1.2.3",
        "http://172.16.0.1", "http://172.31.255.254", "http://192.168.1.20:5678",
        "http://169.254.3.4", "http://[::1]:5678", "http://[fd12:3456::1]", "http://[fe80::1]",
        "http://[::ffff:192.168.1.2]", "http://user:pass@192.168.1.2:5678/api",
        "http://n8n.example.com@10.0.0.1"}) {
    EXPECT_FALSE(n8n_address_refusal(sent).has_value()) << sent;
  }
  for (const std::string_view refused :
       {"http://n8n.example.com", "http://8.8.8.8", "http://172.32.0.1", "http://192.169.0.1",
        "http://[2001:db8::1]", "http://0.0.0.0", "http://10.0.0.1@n8n.example.com",
        "http://10.0.0.1:80@n8n.example.com/", "http://10.0.0.1\\@n8n.example.com",
        "http://localhost.example.com", "http://127.1", "http:/n8n.example.com",
        "http:///n8n.example.com", "n8n.example.com:5678", "ftp://10.0.0.1", " http://10.0.0.1",
        "http://[::1", "http://[::1]x"}) {
    EXPECT_TRUE(n8n_address_refusal(refused).has_value()) << refused;
  }
}

TEST(N8nAddress, BaseAndPathSegment) {
  EXPECT_EQ(n8n_base("https://x.io///"), "https://x.io");
  EXPECT_EQ(n8n_base("https://x.io/n8n/"), "https://x.io/n8n");
  EXPECT_EQ(n8n_base("///"), "");
  EXPECT_EQ(n8n_path_segment("1234"), "1234");
  EXPECT_EQ(n8n_path_segment("a-b_c~D"), "a-b_c~D");
  EXPECT_EQ(n8n_path_segment("../x?y#z/é"), "%2E%2E%2Fx%3Fy%23z%2F%C3%A9");
}

TEST_F(N8nCheck, TheExecutionIdIsOnePathSegmentOfTheDetailAddresses) {
  seen_before("1");
  newest(R"({"id":"../../users?x=1","status":"success"})");
  check_n8n(context);
  const auto urls = http.sent_urls();
  ASSERT_EQ(urls.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(urls.begin() + 1, urls.end()),
            detail_urls("%2E%2E%2F%2E%2E%2Fusers%3Fx%3D1"));
}

TEST_F(N8nCheck, TheFirstDetailAddressThatAnswersIsUsed) {
  seen_before("1");
  newest(R"({"id":77,"status":"success"})");
  const auto urls = detail_urls("77");
  http.answer(urls[0], FakeHttp::reply(404));
  http.answer(urls[1], FakeHttp::reply(200, "not json"));
  http.answer(urls[2], FakeHttp::reply(200, R"({"name":"From rest"})"));
  http.answer(urls[3], FakeHttp::reply(200, R"({"name":"Never asked"})"));
  check_n8n(context);
  EXPECT_EQ(only_event()["data"]["workflow"], "From rest");
  EXPECT_EQ(http.sent().size(), 4u);
}

TEST_F(N8nCheck, AllDetailAddressesRefusedStillAnnounces) {
  seen_before("1");
  newest(R"({"id":77,"status":"success"})");
  for (const auto& url : detail_urls("77")) http.answer(url, FakeHttp::reply(401));
  check_n8n(context);
  EXPECT_EQ(only_event()["event"].dump(), R"({"success":true,"label":"Workflow","detail":null})");
  EXPECT_EQ(log_text().find("n8n list HTTP"), std::string::npos);  // detail refusals are not logged
}

TEST_F(N8nCheck, WorkflowNameRules) {
  for (const auto& [body, name] : std::vector<std::pair<std::string, std::string>>{
           {R"({"workflowData":{"name":"A"},"name":"B"})", "A"},
           {R"({"workflowData":{"name":5},"name":"B"})", "B"},
           {R"({"workflowData":"x","name":""})", ""},
           {R"({"name":null})", "Workflow"},
           {R"([{"name":"list"}])", "Workflow"},
       }) {
    shell.events.clear();
    seen_before("1");
    newest(R"({"id":77,"status":"crashed"})");
    details(body);
    check_n8n(context);
    EXPECT_EQ(only_event()["event"]["label"], name) << body;
  }
}

TEST_F(N8nCheck, SuccessDetailIsTheLastNodeAndItsFirstOutputItem) {
  EXPECT_EQ(detail_of(R"({"lastNodeExecuted":"Set","runData":{"Set":[{"data":{"main":[[)"
                      R"({"json":{"a":"x","b":[1,2],"c":{},"d":null,"e":5}}]]}}]}})",
                      "success"),
            "→ Set · 1 item\na: x\nb: [2]\nc: {…}\nd: null");
  EXPECT_EQ(detail_of(R"({"lastNodeExecuted":"Set","runData":{"Set":[{"data":{"main":[[)"
                      R"({"json":{}},{"json":{"z":1}}]]}}]}})",
                      "success"),
            "→ Set · 2 items");
  EXPECT_EQ(detail_of(R"({"lastNodeExecuted":"Set","runData":{"Set":[{"data":{"main":[[]]}}]}})",
                      "success"),
            "→ Set · 0 items");
  EXPECT_EQ(detail_of(R"({"lastNodeExecuted":"Set","runData":{"Set":[{"data":{"main":[[)"
                      R"({"binary":{}}]]}}]}})",
                      "success"),
            "→ Set · 1 item");
  // A break anywhere in the chain leaves no detail.
  for (const std::string result :
       {R"({"runData":{"Set":[]}})", R"({"lastNodeExecuted":"Set","runData":{"Set":[]}})",
        R"({"lastNodeExecuted":"Set","runData":{"Other":[{}]}})",
        R"({"lastNodeExecuted":"Set","runData":{"Set":[{"data":{"main":[]}}]}})",
        R"({"lastNodeExecuted":"Set","runData":{"Set":[{"data":{"main":[{"json":{}}]}}]}})"}) {
    shell.events.clear();
    EXPECT_EQ(detail_of(result, "success"), std::nullopt) << result;
  }
}

TEST_F(N8nCheck, FailureDetailIsTheNodeAndTheMessage) {
  EXPECT_EQ(detail_of(R"({"error":{"message":"Timeout","node":{"name":"Fetch"}}})", "error"),
            "Fetch\nTimeout");
  EXPECT_EQ(detail_of(R"({"error":{"message":"Timeout","node":{"name":""}}})", "error"), "Timeout");
  EXPECT_EQ(detail_of(R"({"error":{"message":"Timeout"}})", "failed"), "Timeout");
  EXPECT_EQ(detail_of(R"({"error":"boom"})", "error"), "");
  EXPECT_EQ(detail_of(R"({"runData":{"Start":[{}],"Call":[{"error":{"message":"403"}}],)"
                      R"("Late":[{"error":{"message":"later"}}]}})",
                      "error"),
            "Call\n403");
  EXPECT_EQ(detail_of(R"({"runData":{"Call":[{"error":{"message":5}}]}})", "canceled"),
            std::nullopt);
}

TEST(N8nOutput, Lines) {
  const std::string sixty(60, 'x');
  EXPECT_EQ(n8n_output_line("t", Json(sixty)), "t: " + std::string(50, 'x'));
  // Characters, not bytes.
  std::string wide;
  for (int i = 0; i < 55; ++i) wide += "é";
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += "é";
  EXPECT_EQ(n8n_output_line("w", Json(wide)), "w: " + fifty);
  EXPECT_EQ(n8n_output_line("n", Json(2.5)), "n: 2.5");
  EXPECT_EQ(n8n_output_line("b", Json(true)), "b: true");
  EXPECT_EQ(n8n_output_line("s", Json("a\"b")), "s: a\"b");
  EXPECT_EQ(n8n_output_lines(nullptr), std::nullopt);
  const Json list = Json::array();
  EXPECT_EQ(n8n_output_lines(&list), std::nullopt);
  const Json empty = Json::object();
  EXPECT_EQ(n8n_output_lines(&empty), "");
}

}  // namespace
}  // namespace orvane::testing
