#pragma once

#include "base/Identity.h"

#include <memory>
#include <optional>
#include <string>

class QDialog;
class QWidget;

namespace vantora {

// How an update dialog ended.
enum class UpdateAnswer { update, later, closed };

// The update dialogs: the answer to a check (an offer with "Update" and "Not
// now", or a one-button "up to date" or "could not check"), and the plain
// one-button dialog of the install steps. Each shows its full text in a
// read-only, selectable text box named "Message" that takes the keyboard
// focus, unless a screen reader is in charge, which then starts at the
// default button and reads the dialog itself. Main thread only, apart from
// the pure text functions.
namespace UpdatePanel {

struct Question {
    std::string product{C::appName};
    std::string current{C::appVersion};
    std::optional<std::string> newVersion;
    std::string notes;
    std::string problem;

    // A new version and no problem: the dialog offers to install it.
    bool isOffer() const { return newVersion.has_value() && problem.empty(); }
};

// The full text of an update dialog, release notes included.
std::string message(const Question& question);
// The dialog's short message: the full text up to the release notes, each
// paragraph break made a space.
std::string messageText(const std::string& body);

// The sizes of the read-only text box, in pixels.
inline constexpr int askWidth = 520;
inline constexpr int askHeight = 200;
inline constexpr int plainWidth = 460;
inline constexpr int plainHeight = 120;

// The dialogs, made but not shown, so that they can be looked at.
std::unique_ptr<QDialog> makeAsk(const Question& question, bool voiceOverMode, QWidget* parent);
std::unique_ptr<QDialog> makePlain(const std::string& title, const std::string& body, bool voiceOverMode,
                                   QWidget* parent);

// Show a dialog modally and wait for it.
UpdateAnswer ask(const Question& question, bool voiceOverMode, QWidget* parent);
void plain(const std::string& title, const std::string& body, bool voiceOverMode, QWidget* parent);

}  // namespace UpdatePanel
}  // namespace vantora
