#include "shell/StartFailureAlert.h"

#include "base/Identity.h"
#include "shell/ShellTexts.h"
#include "shell/SystemContrast.h"
#include "window/DialogLook.h"
#include "window/Theme.h"

#include <QMessageBox>

namespace vantora {

std::unique_ptr<QMessageBox> makeStartFailureAlert(const std::string& why, const Settings& settings,
                                                   SystemContrast& desktop) {
    auto alert = std::make_unique<QMessageBox>();
    dressDialog(*alert, Theme::ofWindow(settings, desktop.increased()));
    alert->setIcon(QMessageBox::Critical);
    alert->setWindowTitle(QString::fromStdString(std::string(C::appName)));
    alert->setText(QString::fromStdString(ShellTexts::couldNotStart()));
    alert->setInformativeText(QString::fromStdString(why));
    alert->setStandardButtons(QMessageBox::Ok);
    // The desktop's preference arrives from the portal while the alert is up.
    QMessageBox* dressed = alert.get();
    QObject::connect(&desktop, &SystemContrast::changed, dressed, [dressed, &settings](bool increased) {
        dressDialog(*dressed, Theme::ofWindow(settings, increased));
    });
    return alert;
}

}  // namespace vantora
