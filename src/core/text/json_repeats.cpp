#include "core/text/json_repeats.h"

#include <utility>
#include <vector>

namespace orvane {
namespace {

using Json = nlohmann::ordered_json;

// Builds the document as the library's DOM reader does, but appends every
// object member to the object's member list instead of looking its key up.
class RepeatKeepingBuilder final : public nlohmann::json_sax<Json> {
 public:
  Json root;

  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool v) override { return put(Json(v)); }
  bool number_integer(number_integer_t v) override { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
  bool string(string_t& v) override { return put(Json(std::move(v))); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    auto& members = stack_.back()->get_ref<Json::object_t&>();
    // The member list itself, so that a repeated key is not merged.
    members.Json::object_t::Container::emplace_back(std::move(k), Json());
    slot_ = &members.back().second;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  std::vector<Json*> stack_;  // the open objects and arrays, innermost last
  Json* slot_ = nullptr;      // where the value of the last key goes

  Json* place(Json value) {
    if (stack_.empty()) {
      root = std::move(value);
      return &root;
    }
    if (stack_.back()->is_array()) {
      stack_.back()->push_back(std::move(value));
      return &stack_.back()->back();
    }
    *slot_ = std::move(value);
    return slot_;
  }
  bool put(Json value) {
    place(std::move(value));
    return true;
  }
  bool open(Json container) {
    stack_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
};

}  // namespace

std::optional<nlohmann::ordered_json> parse_json_keeping_repeats(std::string_view text) {
  RepeatKeepingBuilder builder;
  if (!Json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true)) {
    return std::nullopt;
  }
  return std::move(builder.root);
}

}  // namespace orvane
