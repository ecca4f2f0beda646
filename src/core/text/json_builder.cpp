#include "core/text/json_builder.h"

#include <iterator>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvane {
namespace {

using Json = nlohmann::ordered_json;

// Builds the document as the library's DOM reader does, but places each
// member by the rules' treatment of a repeated key and bounds the nesting.
class Builder final : public nlohmann::json_sax<Json> {
 public:
  explicit Builder(const JsonBuildRules& rules) : rules_(rules) {}

  Json root;
  std::string error;

  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool v) override { return put(Json(v)); }
  bool number_integer(number_integer_t v) override { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
  bool string(string_t& v) override { return put(Json(std::move(v))); }
  bool binary(binary_t&) override { return refuse("binary values are not JSON"); }
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    const RepeatedKey rule = stack_.size() == 1 ? rules_.top_level_repeats : rules_.nested_repeats;
    Open& innermost = stack_.back();
    // The member list itself: the ordered object's own lookup goes member by
    // member, which for every key of a large object is quadratic.
    auto& members = innermost.value->get_ref<Json::object_t&>();
    if (rule == RepeatedKey::LastWins) {
      if (Json* earlier = repeated(innermost, members, k)) {
        slot_ = earlier;
        return true;
      }
    }
    members.Json::object_t::Container::emplace_back(std::move(k), Json());
    slot_ = &members.back().second;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    return refuse(e.what());
  }

 private:
  // An open object or array, and for a large object where each key stands.
  struct Open {
    Json* value;
    std::unordered_map<std::string, std::size_t> index;
  };
  // Below this many members a search is faster than keeping an index.
  static constexpr std::size_t INDEXED_FROM = 16;

  JsonBuildRules rules_;
  std::vector<Open> stack_;  // innermost last
  Json* slot_ = nullptr;     // where the value of the last key goes

  // The earlier member of that key in an object without repeats, if any; the
  // key is noted as the one about to be added otherwise.
  static Json* repeated(Open& object, Json::object_t& members, const std::string& k) {
    if (members.size() < INDEXED_FROM) {
      for (auto& [name, value] : members) {
        if (name == k) return &value;
      }
      return nullptr;
    }
    if (object.index.empty()) {
      for (std::size_t i = 0; i < members.size(); ++i) {
        object.index.emplace(std::next(members.begin(), static_cast<std::ptrdiff_t>(i))->first, i);
      }
    }
    const auto [at, added] = object.index.try_emplace(k, members.size());
    if (added) return nullptr;
    return &std::next(members.begin(), static_cast<std::ptrdiff_t>(at->second))->second;
  }

  bool refuse(std::string text) {
    if (error.empty()) error = std::move(text);
    return false;
  }
  Json* place(Json value) {
    if (stack_.empty()) {
      root = std::move(value);
      return &root;
    }
    Json& container = *stack_.back().value;
    if (container.is_array()) {
      container.push_back(std::move(value));
      return &container.back();
    }
    *slot_ = std::move(value);
    return slot_;
  }
  bool put(Json value) {
    place(std::move(value));
    return true;
  }
  bool open(Json container) {
    if (std::cmp_greater_equal(stack_.size(), rules_.max_depth)) {
      return refuse("recursion limit exceeded");
    }
    stack_.push_back({place(std::move(container)), {}});
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
};

}  // namespace

std::expected<nlohmann::ordered_json, std::string> build_json(std::string_view text,
                                                              const JsonBuildRules& rules) {
  // The JSON reader takes a NUL byte for the end of its input; a NUL is
  // never valid JSON, so text after one would go unread.
  if (text.find('\0') != std::string_view::npos) return std::unexpected("a NUL byte is not JSON");
  Builder builder(rules);
  if (!Json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true)) {
    return std::unexpected(builder.error.empty() ? std::string("invalid JSON") : builder.error);
  }
  return std::move(builder.root);
}

}  // namespace orvane
