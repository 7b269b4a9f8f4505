#pragma once

// What screen readers see of the window beyond Qt's defaults: the panels list
// only their shown children and never the captions of the information panel,
// and an information value is a static text whose text is the value and
// whose name is its caption. Installed once per process.
namespace vantora::WindowAccessibility {

void install();

}  // namespace vantora::WindowAccessibility
