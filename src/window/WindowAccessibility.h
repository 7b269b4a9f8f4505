#pragma once

#include <QString>

// What screen readers see of the window beyond Qt's defaults: the panels are
// unnamed containers listing only their shown children and never the
// captions of the information panel, the footer is a status bar, a label
// named for the reader still gives its text, and the list's cells open their
// rows when pressed. Installed once per process.
namespace vantora::WindowAccessibility {

// The object names that make a label's text readable under its own
// accessible name (an information value, or any other such label); set
// before the label gets a parent.
inline const QString valueName = QStringLiteral("value");
inline const QString textLabelName = QStringLiteral("readable");
// The object name of the footer, which screen readers see as a status bar.
inline const QString statusBarName = QStringLiteral("statusBar");

void install();

}  // namespace vantora::WindowAccessibility
