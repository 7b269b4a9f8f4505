#pragma once

#include "base/Identity.h"

#include <optional>
#include <string>

namespace vantora {

// How an update dialog ended.
enum class UpdateAnswer { update, later, closed };

// What an update dialog asks or tells after a check: an offer of a new
// version, that this copy is up to date, or why the check failed.
struct UpdateQuestion {
    std::string product{C::appName};
    std::string current{C::appVersion};
    std::optional<std::string> newVersion;
    std::string notes;
    std::string problem;

    // A new version and no problem: the dialog offers to install it.
    bool isOffer() const { return newVersion.has_value() && problem.empty(); }
};

// The full text of an update dialog, release notes included.
std::string updateMessage(const UpdateQuestion& question);
// The dialog's short message: the full text up to the release notes, each
// paragraph break made a space.
std::string updateMessageText(const std::string& body);

}  // namespace vantora
