#include "data/LoadError.h"

#include "base/Identity.h"

namespace vantora {

LoadError LoadError::missing() {
    return {std::string(C::appName), missingCode, "states.json is missing from the app"};
}

LoadError LoadError::undecodable(std::string detail) {
    return {decodingDomain, undecodableCode,
            "The data couldn't be read because it isn't in the correct format. " + std::move(detail)};
}

}  // namespace vantora
