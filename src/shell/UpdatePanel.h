#pragma once

#include "lifecycle/UpdateQuestion.h"

#include <memory>
#include <string>

class QDialog;
class QWidget;

namespace vantora {

// The update dialogs: the answer to a check (an offer with "Update" and "Not
// now", or a one-button "up to date" or "could not check"), and the plain
// one-button dialog of the install steps. Each shows its full text in a
// read-only, selectable text box named "Message" that takes the keyboard
// focus, unless a screen reader is in charge, which then starts at the
// default button and reads the dialog itself. Main thread only.
namespace UpdatePanel {

// The sizes of the read-only text box, in pixels.
inline constexpr int askWidth = 520;
inline constexpr int askHeight = 200;
inline constexpr int plainWidth = 460;
inline constexpr int plainHeight = 120;

// The dialogs, made but not shown, so that they can be looked at.
std::unique_ptr<QDialog> makeAsk(const UpdateQuestion& question, bool voiceOverMode, QWidget* parent);
std::unique_ptr<QDialog> makePlain(const std::string& title, const std::string& body, bool voiceOverMode,
                                   QWidget* parent);

// Show a dialog modally and wait for it.
UpdateAnswer ask(const UpdateQuestion& question, bool voiceOverMode, QWidget* parent);
void plain(const std::string& title, const std::string& body, bool voiceOverMode, QWidget* parent);

}  // namespace UpdatePanel
}  // namespace vantora
