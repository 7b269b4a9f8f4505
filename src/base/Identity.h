#pragma once

#include <string>
#include <string_view>

// Who the program is: its name, version, support address, bundle identifier,
// web site and where its updates come from. All but the name are build
// settings, set at link time: Identity.cpp and UpdateSource.cpp are units of
// their own so that the update tests' programs can stand in their own.
namespace vantora::C {

inline constexpr std::string_view appName = "Vantora";
// The project's version.
extern const std::string_view appVersion;
std::string supportEmail();
std::string bundleID();
// The name of this platform's signed feed, both on the update host and as the
// release tool writes it; a Linux program never reads another platform's feed.
inline constexpr std::string_view feedFileName = "vantora-linux.json";
std::string webSiteName();

// The signed feed's address on the publisher's update host (UpdateSource.cpp).
std::string updateFeed();
// A file of the certificates trusted for the update host, or empty for the
// system's store, which the program always uses (UpdateSource.cpp).
std::string updateCertificates();

// Set in the environment of a copy started by the update installer: it waits for the old copy's lock.
inline constexpr std::string_view relaunchedVariable = "VANTORA_RELAUNCHED";

}  // namespace vantora::C
