#include "base/Identity.h"

namespace vantora::C {

std::string updateFeed() { return std::string("https://") + VANTORA_UPDATE_HOST + "/updates/" + std::string(feedFileName); }
std::string updateCertificates() { return {}; }

}  // namespace vantora::C
