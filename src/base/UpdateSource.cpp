#include "base/Identity.h"

namespace vantora::C {

std::string updateFeed() { return std::string("https://") + VANTORA_UPDATE_HOST + "/updates/vantora-mac.json"; }
std::string updateCertificates() { return {}; }

}  // namespace vantora::C
