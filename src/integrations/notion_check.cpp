/*
 * Asks Notion's search for the most recently edited items and maps each to a page record of id,
 * title, emoji, edit time and url. check_notion hands the request and notion_data to
 * run_service_check. notion_data maps the results list through notion_page, which takes its title
 * from page_title and first_plain_text.
 */
#include "integrations/check_request.h"
#include "integrations/checks.h"

namespace orvane {
namespace {

// The plain_text of a title list's first element, when it is a non-empty text.
std::optional<std::string> first_plain_text(const Json& holder) {
  const Json* titles = list_member(holder, "title");
  if (!titles || titles->empty() || !titles->front().is_object()) return std::nullopt;
  auto text = text_member(titles->front(), "plain_text");
  if (!text || text->empty()) return std::nullopt;
  return text;
}

std::string page_title(const Json& result) {
  // A database holds its title list at its top level, while a page holds it inside whichever
  // property has type "title", so the two are read differently.
  if (text_member(result, "object") == "database") {
    return first_plain_text(result).value_or("Untitled");
  }
  if (const Json* properties = object_member(result, "properties")) {
    for (const auto& [name, property] : properties->items()) {
      // Properties that are not objects or not of type "title" are skipped.
      if (!property.is_object() || text_member(property, "type") != "title") continue;
      // A title property that gives nothing does not end the walk.
      if (auto title = first_plain_text(property)) return *title;
    }
  }
  return "Untitled";
}

}  // namespace

std::optional<Json> notion_page(const Json& result) {
  if (!result.is_object()) return std::nullopt;
  const auto id = text_member(result, "id");
  const auto edited = text_member(result, "last_edited_time");
  // A result without an id or a last_edited_time text yields nothing.
  if (!id || !edited) return std::nullopt;
  std::optional<std::string> emoji;
  if (const Json* icon = object_member(result, "icon");
      icon && text_member(*icon, "type") == "emoji") {
    // Only an emoji icon gives a value; a missing icon or any other icon type leaves emoji without
    // one.
    emoji = text_member(*icon, "emoji");
  }
  Json page = Json::object();
  page["id"] = *id;
  page["title"] = page_title(result);
  page["emoji"] = text_or_null(emoji);
  page["lastEditedAt"] = *edited;
  // A result without a url text takes NOTION_SITE instead.
  page["url"] = text_member(result, "url").value_or(std::string(NOTION_SITE));
  return page;
}

Json notion_data(const Json& body) {
  Json data = Json::object();
  data["pages"] = mapped_list(body, "results", notion_page);
  return data;
}

void check_notion(IntegrationContext& context) {
  // The body sorts by last_edited_time, newest first, and asks for three results.
  run_service_check(context,
                    {"integration_notion",
                     "notion-api-key",
                     "POST",
                     context.hosts.notion + "/v1/search",
                     {{"Notion-Version", "2022-06-28"}, {"Content-Type", "application/json"}},
                     R"({"sort":{"direction":"descending","timestamp":"last_edited_time"},)"
                     R"("page_size":3})",
                     "Integration lacks access",
                     notion_data});
}

}  // namespace orvane
