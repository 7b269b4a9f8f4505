#include "base/Identity.h"

namespace vantora::C {

std::string supportEmail() { return VANTORA_SUPPORT_EMAIL; }
std::string bundleID() { return VANTORA_BUNDLE_ID; }
std::string webSiteName() { return VANTORA_WEB_SITE; }
std::string updateFeed() { return std::string("https://") + VANTORA_UPDATE_HOST + "/updates/" + std::string(feedFileName); }

}  // namespace vantora::C
