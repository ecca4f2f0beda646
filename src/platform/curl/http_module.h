#pragma once

#include "core/ports/http_client.h"

namespace orvane {

// The HTTP client is built as a module of its own, loaded at the first
// request: libcurl and the TLS, name and directory libraries it brings cost
// tens of milliseconds to load, which no start needs to wait for.
inline constexpr const char* HTTP_MODULE_FILE = "liborvane-http.so";
inline constexpr const char* HTTP_MODULE_ENTRY = "orvane_http_client_factory";

// The module's one entry: a new factory, owned by the caller. trusted_roots
// is the PEM file that replaces the system's roots, or null.
using HttpModuleEntry = HttpClientFactory* (*)(const char* trusted_roots);

}  // namespace orvane
