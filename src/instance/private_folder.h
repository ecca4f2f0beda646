#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace orvane {

// Where one user's claim may be made, from the user alone (never from the
// environment): the runtime folder the system makes for the user
// (/run/user/{uid}) and the user's home folder from the password database.
struct ClaimPlaces {
  std::filesystem::path runtime;
  std::filesystem::path home;  // empty when the user has none
  std::string host;            // this machine's name: a home may be shared by machines
};

// The places of the user this program runs as. In a test build
// ORVANE_TEST_USER_ROOT, when set, stands for the system's root: the places
// are {root}/run/user/{uid} and {root}/home.
ClaimPlaces claim_places();

// The folder of the running instance's lock and socket: the runtime folder
// when it is a folder of this user's that nobody else may enter; else
// {home}/.local/state/Orvane/{host}, made with mode 0700 where missing, when
// the home folder is this user's. Every start of one user on one machine
// meets the same folder, whatever its environment, and no other user can
// make it first.
std::expected<std::string, std::string> private_instance_folder(const ClaimPlaces& places);

}  // namespace orvane
