#include "base/Identity.h"

namespace vantora::C {

constinit const std::string_view appVersion = VANTORA_VERSION;
std::string supportEmail() { return VANTORA_SUPPORT_EMAIL; }
std::string bundleID() { return VANTORA_BUNDLE_ID; }
std::string webSiteName() { return VANTORA_WEB_SITE; }

}  // namespace vantora::C
