#include "platform/linux/credential_store_linux.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <libsecret/secret.h>
#include <sys/stat.h>

#include "core/system/environment.h"

namespace orvane {
namespace {

const SecretSchema* schema() {
  // The schema name is not matched, so that items written by other tools
  // under the same attributes are found.
  static const SecretSchema value = {"com.orvane.desktop.Credential",
                                     SECRET_SCHEMA_DONT_MATCH_NAME,
                                     {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                     0,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};
  return &value;
}

constexpr const char* LOCKED_TEXT = "Secret Service: the keyring is locked";

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct ObjectFree {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using ServicePtr = std::unique_ptr<SecretService, ObjectFree>;
using CollectionPtr = std::unique_ptr<SecretCollection, ObjectFree>;

struct ValueFree {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueFree>;

// A list of items as libsecret returns it, each item owned.
struct ItemList {
  GList* items = nullptr;
  ItemList() = default;
  explicit ItemList(GList* list) : items(list) {}
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;
  ~ItemList() { g_list_free_full(items, g_object_unref); }
};

CredentialError failure_of(GError* raw) {
  ErrorPtr error(raw);
  return CredentialError::failure(std::string("Secret Service: ") +
                                  (error && error->message ? error->message : "unknown failure"));
}

std::expected<ServicePtr, CredentialError> connect(GCancellable* cancellable = nullptr) {
  GError* error = nullptr;
  ServicePtr service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable, &error));
  if (error != nullptr) return std::unexpected(failure_of(error));
  if (!service) return std::unexpected(CredentialError::failure("Secret Service: unavailable"));
  return service;
}

using AttributesPtr = std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)>;

// The table points into the two texts, which must outlive it.
AttributesPtr attributes_of(const std::string& service, const std::string& user) {
  AttributesPtr attributes(g_hash_table_new(g_str_hash, g_str_equal), &g_hash_table_unref);
  g_hash_table_insert(attributes.get(), const_cast<char*>("service"),
                      const_cast<char*>(service.c_str()));
  g_hash_table_insert(attributes.get(), const_cast<char*>("username"),
                      const_cast<char*>(user.c_str()));
  return attributes;
}

// Every item under the two attributes, locked ones included, never unlocking
// anything (that would wait on the user's answer to a prompt); the secrets of
// the unlocked ones are loaded.
std::expected<GList*, CredentialError> search(SecretService* secrets, GHashTable* attributes,
                                              GCancellable* cancellable = nullptr) {
  GError* error = nullptr;
  GList* items = secret_service_search_sync(
      secrets, schema(), attributes,
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), cancellable,
      &error);
  if (error != nullptr) {
    g_list_free_full(items, g_object_unref);
    return std::unexpected(failure_of(error));
  }
  return items;
}

std::expected<GList*, CredentialError> find_items(SecretService* secrets,
                                                  const std::string& service,
                                                  const std::string& user,
                                                  GCancellable* cancellable) {
  const AttributesPtr attributes = attributes_of(service, user);
  return search(secrets, attributes.get(), cancellable);
}

// Cancels the D-Bus calls made with its cancellable once the limit has
// passed: libsecret's own calls otherwise wait for D-Bus's 25 s default.
class CallDeadline {
 public:
  explicit CallDeadline(std::chrono::milliseconds limit)
      : cancellable_(g_cancellable_new()), watch_([this, limit] {
          std::unique_lock hold(lock_);
          if (!done_.wait_for(hold, limit, [this] { return finished_; }))
            g_cancellable_cancel(cancellable_);
        }) {}
  CallDeadline(const CallDeadline&) = delete;
  CallDeadline& operator=(const CallDeadline&) = delete;
  ~CallDeadline() {
    {
      std::lock_guard hold(lock_);
      finished_ = true;
    }
    done_.notify_one();
    watch_.join();
    g_object_unref(cancellable_);
  }
  GCancellable* cancellable() const { return cancellable_; }
  bool passed() const { return g_cancellable_is_cancelled(cancellable_); }

 private:
  GCancellable* cancellable_;
  std::mutex lock_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread watch_;
};

// Whether a session bus is there to ask. Without one GLib would start a bus
// of its own through the X display (dbus-launch), which takes seconds and
// cannot be cancelled; its address is looked for where GLib looks first.
bool has_session_bus() {
  if (const auto address = env_var("DBUS_SESSION_BUS_ADDRESS"); address && !address->empty())
    return true;
  const auto runtime = env_var("XDG_RUNTIME_DIR");
  struct stat info {};
  return runtime && !runtime->empty() && ::stat((*runtime + "/bus").c_str(), &info) == 0 &&
         S_ISSOCK(info.st_mode);
}

// The one text of a call that got no answer in time.
CredentialError no_answer(std::chrono::milliseconds limit) {
  return CredentialError::timed_out("Secret Service: no answer within " +
                                    std::to_string(limit.count()) + " ms");
}

// Runs one operation of the store with every call it makes bounded by one
// deadline: its failure once the deadline has passed is the time-out. Without
// a session bus it fails at once.
template <typename Operation>
auto bounded(std::chrono::milliseconds limit, Operation operation)
    -> decltype(operation(static_cast<GCancellable*>(nullptr))) {
  if (!has_session_bus())
    return std::unexpected(CredentialError::failure("Secret Service: no session bus"));
  const CallDeadline deadline(limit);
  auto result = operation(deadline.cancellable());
  if (!result && (deadline.passed() || result.error().kind == CredentialError::Kind::TimedOut))
    return std::unexpected(no_answer(limit));
  return result;
}

// Whether the Secret Service holds any item under the service attribute, from
// one SearchItems call on the bus. Most starts find none, and then libsecret's
// own set-up (its service proxy and an encrypted session) is not needed.
std::expected<bool, CredentialError> holds_items(const std::string& service,
                                                 std::chrono::milliseconds limit,
                                                 GCancellable* cancellable) {
  GError* error = nullptr;
  const std::unique_ptr<GDBusConnection, ObjectFree> bus(
      g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, &error));
  if (error != nullptr) return std::unexpected(failure_of(error));
  GVariantBuilder attributes;
  g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
  g_variant_builder_add(&attributes, "{ss}", "service", service.c_str());
  const std::unique_ptr<GVariant, decltype(&g_variant_unref)> found(
      g_dbus_connection_call_sync(bus.get(), "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                  "org.freedesktop.Secret.Service", "SearchItems",
                                  g_variant_new("(a{ss})", &attributes), G_VARIANT_TYPE("(aoao)"),
                                  G_DBUS_CALL_FLAGS_NONE, static_cast<gint>(limit.count()),
                                  cancellable, &error),
      &g_variant_unref);
  if (error != nullptr) {
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
      g_error_free(error);
      return std::unexpected(no_answer(limit));
    }
    return std::unexpected(failure_of(error));
  }
  GVariant* unlocked = nullptr;
  GVariant* locked = nullptr;
  g_variant_get(found.get(), "(@ao@ao)", &unlocked, &locked);
  const bool any = g_variant_n_children(unlocked) + g_variant_n_children(locked) > 0;
  g_variant_unref(unlocked);
  g_variant_unref(locked);
  return any;
}

// The readable secret of an item, if it has one.
std::optional<std::string> secret_of(SecretItem* item) {
  if (secret_item_get_locked(item)) return std::nullopt;
  const ValuePtr value(secret_item_get_secret(item));
  if (!value) return std::nullopt;
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  return std::string(bytes, length);
}

// Asks the desktop to unlock the objects without waiting for the answer: the
// prompt and its wait run on a thread of their own, one request at a time,
// and the store answers at once meanwhile.
void request_unlock(SecretService* secrets, GList* objects) {
  static std::atomic<bool> asking{false};
  if (objects == nullptr || asking.exchange(true)) return;
  GList* owned = g_list_copy_deep(
      objects,
      [](gconstpointer o, gpointer) {
        return static_cast<gpointer>(g_object_ref(const_cast<gpointer>(o)));
      },
      nullptr);
  g_object_ref(secrets);
  std::thread([secrets, owned] {
    secret_service_unlock_sync(secrets, owned, nullptr, nullptr, nullptr);
    g_list_free_full(owned, g_object_unref);
    g_object_unref(secrets);
    asking = false;
  }).detach();
}

// Items under the same attributes that another tool made (another schema) are
// not replaced by a store; once ours is stored they are deleted, so that a
// later read cannot find the old value. Failures and locked items leave them.
void drop_foreign_items(SecretService* secrets, const std::string& service, const std::string& user,
                        GCancellable* cancellable) {
  auto found = find_items(secrets, service, user, cancellable);
  if (!found) return;
  const ItemList items(*found);
  for (GList* entry = items.items; entry != nullptr; entry = entry->next) {
    auto* item = static_cast<SecretItem*>(entry->data);
    if (secret_item_get_locked(item)) continue;
    std::unique_ptr<gchar, decltype(&g_free)> name(secret_item_get_schema_name(item), &g_free);
    if (!name || std::string(name.get()) != schema()->name)
      secret_item_delete_sync(item, cancellable, nullptr);
  }
}

// The locked ones among the items, or none.
GList* locked_items(const ItemList& items) {
  GList* locked = nullptr;
  for (GList* entry = items.items; entry != nullptr; entry = entry->next) {
    if (secret_item_get_locked(static_cast<SecretItem*>(entry->data))) {
      locked = g_list_append(locked, entry->data);
    }
  }
  return locked;
}

}  // namespace

std::expected<std::string, CredentialError> SecretServiceStore::read(std::string_view service,
                                                                     std::string_view user) {
  const std::string s(service), u(user);
  return bounded(CREDENTIAL_WAIT,
                 [&](GCancellable* cancellable) -> std::expected<std::string, CredentialError> {
                   auto secrets = connect(cancellable);
                   if (!secrets) return std::unexpected(secrets.error());
                   auto found = find_items(secrets->get(), s, u, cancellable);
                   if (!found) return std::unexpected(found.error());
                   const ItemList items(*found);
                   for (GList* entry = items.items; entry != nullptr; entry = entry->next) {
                     if (auto secret = secret_of(static_cast<SecretItem*>(entry->data)))
                       return std::move(*secret);
                   }
                   if (GList* locked = locked_items(items)) {
                     request_unlock(secrets->get(), locked);
                     g_list_free(locked);
                     return std::unexpected(CredentialError::failure(LOCKED_TEXT));
                   }
                   return std::unexpected(CredentialError::no_entry());
                 });
}

std::expected<void, CredentialError> SecretServiceStore::write(std::string_view service,
                                                               std::string_view user,
                                                               std::string_view secret) {
  const std::string s(service), u(user);
  const std::string label = u + "." + s;
  return bounded(
      CREDENTIAL_WAIT, [&](GCancellable* cancellable) -> std::expected<void, CredentialError> {
        auto secrets = connect(cancellable);
        if (!secrets) return std::unexpected(secrets.error());
        GError* error = nullptr;
        const CollectionPtr collection(
            secret_collection_for_alias_sync(secrets->get(), SECRET_COLLECTION_DEFAULT,
                                             SECRET_COLLECTION_NONE, cancellable, &error));
        if (error != nullptr) return std::unexpected(failure_of(error));
        if (collection && secret_collection_get_locked(collection.get())) {
          GList only{collection.get(), nullptr, nullptr};
          request_unlock(secrets->get(), &only);
          return std::unexpected(CredentialError::failure(LOCKED_TEXT));
        }
        // The exact bytes, a NUL among them included.
        const ValuePtr value(
            secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
        const AttributesPtr attributes = attributes_of(s, u);
        const gboolean stored = secret_service_store_sync(
            secrets->get(), schema(), attributes.get(), SECRET_COLLECTION_DEFAULT, label.c_str(),
            value.get(), cancellable, &error);
        if (error != nullptr) return std::unexpected(failure_of(error));
        if (!stored)
          return std::unexpected(
              CredentialError::failure("Secret Service: the item was not stored"));
        drop_foreign_items(secrets->get(), s, u, cancellable);
        return {};
      });
}

std::expected<void, CredentialError> SecretServiceStore::remove(std::string_view service,
                                                                std::string_view user) {
  const std::string s(service), u(user);
  return bounded(
      CREDENTIAL_WAIT, [&](GCancellable* cancellable) -> std::expected<void, CredentialError> {
        auto secrets = connect(cancellable);
        if (!secrets) return std::unexpected(secrets.error());
        auto found = find_items(secrets->get(), s, u, cancellable);
        if (!found) return std::unexpected(found.error());
        const ItemList items(*found);
        if (items.items == nullptr) return std::unexpected(CredentialError::no_entry());
        if (GList* locked = locked_items(items)) {
          request_unlock(secrets->get(), locked);
          g_list_free(locked);
          return std::unexpected(CredentialError::failure(LOCKED_TEXT));
        }
        for (GList* entry = items.items; entry != nullptr; entry = entry->next) {
          GError* error = nullptr;
          secret_item_delete_sync(static_cast<SecretItem*>(entry->data), cancellable, &error);
          if (error != nullptr) return std::unexpected(failure_of(error));
        }
        return {};
      });
}

std::expected<std::map<std::string, std::string>, CredentialError> SecretServiceStore::read_many(
    std::string_view service, std::span<const std::string_view> users,
    std::chrono::milliseconds limit) {
  const std::string s(service);
  using Found = std::map<std::string, std::string>;
  return bounded(limit, [&](GCancellable* cancellable) -> std::expected<Found, CredentialError> {
    const auto any = holds_items(s, limit, cancellable);
    if (!any) return std::unexpected(any.error());
    if (!*any) return Found{};
    auto secrets = connect(cancellable);
    if (!secrets) return std::unexpected(secrets.error());
    AttributesPtr attributes(g_hash_table_new(g_str_hash, g_str_equal), &g_hash_table_unref);
    g_hash_table_insert(attributes.get(), const_cast<char*>("service"),
                        const_cast<char*>(s.c_str()));
    auto found = search(secrets->get(), attributes.get(), cancellable);
    if (!found) return std::unexpected(found.error());
    const ItemList items(*found);
    Found secrets_by_user;
    GList* locked = nullptr;
    for (GList* entry = items.items; entry != nullptr; entry = entry->next) {
      auto* item = static_cast<SecretItem*>(entry->data);
      const AttributesPtr item_attributes(secret_item_get_attributes(item), &g_hash_table_unref);
      const auto* user =
          static_cast<const char*>(g_hash_table_lookup(item_attributes.get(), "username"));
      if (user == nullptr || std::ranges::find(users, std::string_view(user)) == users.end() ||
          secrets_by_user.contains(user))
        continue;
      if (auto secret = secret_of(item)) {
        secrets_by_user.emplace(user, std::move(*secret));
      } else if (secret_item_get_locked(item)) {
        locked = g_list_append(locked, item);
      }
    }
    if (locked != nullptr) {
      request_unlock(secrets->get(), locked);
      g_list_free(locked);
    }
    return secrets_by_user;
  });
}

}  // namespace orvane
