/*
 * Checks a Stripe account with the stored secret key and emits at most one integration_stripe
 * event per run. The balance answer is summed over its entries, and its first entry gives the
 * currency. A second request fetches three charges, which become payments. A failed client, a
 * refused status or an out-of-range number turns the event into an error text with empty data. An
 * outcome is attached only when the newest payment's id is a change for last_seen under "stripe".
 */
#include <expected>

#include "core/text/base64.h"
#include "integrations/check_request.h"
#include "integrations/checked_math.h"
#include "integrations/checks.h"
#include "integrations/secret_keys.h"

namespace orvane {
namespace {

constexpr std::string_view STRIPE_FORBIDDEN =
    "Use a secret key (sk_live_…), not a publishable key (pk_live_…)";

// The amount in the currency's smallest unit as units with two decimals:
// 1250 gives 12.50, 5 gives 0.05, -300 gives -3.00.
std::string hundredths(std::int64_t amount) {
  const bool negative = amount < 0;
  // Negation is done in unsigned arithmetic, so even the smallest int64 has a magnitude: -300
  // gives 300, which splits into 3 units and 0 cents.
  const std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(amount) + 1 : static_cast<std::uint64_t>(amount);
  const std::uint64_t cents = magnitude % 100;
  // Cents below ten get a leading zero: for 5, this builds "0" + ".0" + "5", that is 0.05.
  return (negative ? "-" : "") + std::to_string(magnitude / 100) + (cents < 10 ? ".0" : ".") +
         std::to_string(cents);
}

// The "available" and then the "pending" elements of a balance answer.
std::vector<const Json*> balance_entries(const Json& balance) {
  std::vector<const Json*> entries;
  // Both lists are summed later, so the order only decides which entry names the currency.
  for (const std::string_view list_key : {"available", "pending"}) {
    if (const Json* list = list_member(balance, list_key)) {
      for (const Json& entry : *list) entries.push_back(&entry);
    }
  }
  return entries;
}

// A payment, nothing for an element that is none, or the error of a time
// that does not fit in milliseconds.
std::expected<std::optional<Json>, std::string> read_payment(const Json& charge) {
  if (!charge.is_object()) return std::nullopt;
  const auto id = text_member(charge, "id");
  const auto amount = int64_member(charge, "amount");
  const auto currency = text_member(charge, "currency");
  // An element without an id, an integer amount or a currency is skipped rather than treated as an
  // error; only an out-of-range time stops the run.
  if (!id || !amount || !currency) return std::nullopt;
  // Seconds become milliseconds.
  const auto created_at = checked_multiply(int64_member(charge, "created").value_or(0), 1000);
  // A missing created counts as 0; a value above the int64 maximum divided by 1000 cannot become
  // milliseconds and is reported as an error.
  if (!created_at) return std::unexpected(out_of_range_text("Payment time"));
  auto description = text_member(charge, "description");
  // Without a description, the payer's billing name stands in; when both are missing, the
  // description is null.
  if (!description) {
    if (const Json* billing = object_member(charge, "billing_details")) {
      description = text_member(*billing, "name");
    }
  }
  Json payment = Json::object();
  payment["id"] = *id;
  payment["amount"] = *amount;
  payment["currency"] = *currency;
  payment["description"] = text_or_null(description);
  payment["createdAt"] = *created_at;
  payment["status"] = text_member(charge, "status").value_or("succeeded");
  return payment;
}

}  // namespace

std::optional<Json> stripe_payment(const Json& charge) {
  // The time error is folded into nothing, so this mapping only keeps or drops a charge.
  return read_payment(charge).value_or(std::nullopt);
}

void check_stripe(IntegrationContext& context) {
  const auto key = read_secret(context.credentials, "stripe-api-key");
  if (!key) return;
  // Basic authentication with the key as user name and no password.
  const std::string authorization = "Basic " + base64_encode(*key + ":");
  const auto no_connection = [&context](const std::string& why) {
    emit_integration(context.shell,
                     {"integration_stripe", Json::object(), "No connection: " + why, std::nullopt});
  };
  auto client = check_client(context);
  // Without a client, no request was sent, and the reason goes out as a connection error.
  if (!client) return no_connection(client.error());

  const auto balance_answer = (*client)->send(
      authorized_request("GET", context.hosts.stripe + "/v1/balance", authorization));
  if (!balance_answer) return no_connection(balance_answer.error());
  // An answer with an error status reports that status as text; STRIPE_FORBIDDEN is the hint
  // handed to http_error_text along with it.
  if (!succeeded(balance_answer)) {
    emit_integration(context.shell,
                     {"integration_stripe", Json::object(),
                      http_error_text(balance_answer->status, STRIPE_FORBIDDEN), std::nullopt});
    return;
  }
  const Json balance_body = body_or_empty(balance_answer->body);
  const auto entries = balance_entries(balance_body);
  // "eur" is only the fallback for when the balance lists no entries or the first entry has no
  // currency text.
  std::string currency = "eur";
  if (!entries.empty()) {
    if (auto first = text_member(*entries.front(), "currency")) currency = std::move(*first);
  }
  const auto fail_check = [&context](std::string text) {
    emit_integration(context.shell,
                     {"integration_stripe", Json::object(), std::move(text), std::nullopt});
  };
  // Every currency's amounts added together.
  std::optional<std::int64_t> balance = 0;
  for (const Json* entry : entries) {
    const Json* amount = member(*entry, "amount");
    // An entry without an amount adds nothing, and a non-integer amount adds 0: available 1000 and
    // pending 250 give 1250. An overflowing sum ends the run with an error event.
    if (amount) balance = checked_add(*balance, as_int64(*amount).value_or(0));
    if (!balance) return fail_check(out_of_range_text("Balance"));
  }

  // Without the charges nothing of this run is reported, not even the balance.
  const auto charges_answer = (*client)->send(
      authorized_request("GET", context.hosts.stripe + "/v1/charges?limit=3", authorization));
  // A transport failure and an error status both end the run here without any event.
  if (!succeeded(charges_answer)) return;
  const Json charges_body = body_or_empty(charges_answer->body);
  Json payments = Json::array();
  if (const Json* list = list_member(charges_body, "data")) {
    for (const Json& charge : *list) {
      auto payment = read_payment(charge);
      // One charge whose time overflows fails the whole run, unlike malformed charges, which are
      // only skipped.
      if (!payment) return fail_check(std::move(payment.error()));
      if (*payment) payments.push_back(std::move(**payment));
    }
  }

  std::optional<IntegrationOutcome> outcome;
  if (!payments.empty()) {
    // The first payment kept from the answer is taken as the newest, and an outcome is built only
    // when note_change reports its id as a change.
    const Json& newest = payments.front();
    if (context.last_seen.note_change("stripe", newest["id"].get<std::string>())) {
      const Json& description = newest["description"];
      // The outcome text is the description, or else the amount in units: an amount of 1250
      // becomes 12.50.
      outcome = IntegrationOutcome{true,
                                   description.is_string()
                                       ? description.get<std::string>()
                                       : hundredths(newest["amount"].get<std::int64_t>()),
                                   std::nullopt};
    }
  }
  Json data = Json::object();
  data["balance"] = *balance;
  data["currency"] = std::move(currency);
  data["payments"] = std::move(payments);
  emit_integration(context.shell,
                   {"integration_stripe", std::move(data), std::nullopt, std::move(outcome)});
}

}  // namespace orvane
