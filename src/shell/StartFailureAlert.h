#pragma once

#include <memory>
#include <string>

class QMessageBox;

namespace vantora {

class Settings;
class SystemContrast;

// The alert that says the program could not start and why, shown before the
// window exists, in the look the window would have had: the user's text size
// and contrast, the desktop's contrast preference as it arrives, and the
// screen's text scale. Made but not shown, so that it can be looked at; the
// settings and the desktop's preference must outlive it. Main thread only.
std::unique_ptr<QMessageBox> makeStartFailureAlert(const std::string& why, const Settings& settings,
                                                   SystemContrast& desktop);

}  // namespace vantora
