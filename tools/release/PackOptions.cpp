#include "release/PackOptions.h"

#include <algorithm>
#include <functional>
#include <set>

namespace vantora::Release {
namespace {

struct Option {
    const char* name;
    bool required;
    std::function<void(PackOptions&, const std::string&)> set;
};

const std::vector<Option>& options() {
    static const std::vector<Option> all{
        {"--bundle", true, [](PackOptions& o, const std::string& v) { o.request.bundle = v; }},
        {"--version", true, [](PackOptions& o, const std::string& v) { o.request.version = v; }},
        {"--url", true, [](PackOptions& o, const std::string& v) { o.request.url = v; }},
        {"--key", true, [](PackOptions& o, const std::string& v) { o.keyFile = v; }},
        {"--out", true, [](PackOptions& o, const std::string& v) { o.request.outDir = v; }},
        {"--notes", false, [](PackOptions& o, const std::string& v) { o.request.notes = v; }},
        {"--min-os", false, [](PackOptions& o, const std::string& v) { o.request.minOS = v; }},
    };
    return all;
}

const Option* find(const std::string& name) {
    const auto& all = options();
    const auto found = std::find_if(all.begin(), all.end(), [&](const Option& option) { return name == option.name; });
    return found == all.end() ? nullptr : &*found;
}

}  // namespace

std::expected<PackOptions, std::string> readPackOptions(const std::vector<std::string>& arguments) {
    PackOptions read;
    std::set<std::string> given;
    for (std::size_t index = 0; index < arguments.size(); index += 2) {
        const std::string& name = arguments[index];
        const Option* option = find(name);
        if (option == nullptr) return std::unexpected("unknown option " + name);
        if (!given.insert(name).second) return std::unexpected(name + " is given twice");
        if (index + 1 == arguments.size() || find(arguments[index + 1]) != nullptr) {
            return std::unexpected(name + " needs a value");
        }
        option->set(read, arguments[index + 1]);
    }
    for (const Option& option : options()) {
        if (option.required && !given.contains(option.name)) {
            return std::unexpected(std::string(option.name) + " is missing");
        }
    }
    return read;
}

}  // namespace vantora::Release
