#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace vantora {

// A news item with any number of listeners (the window and the application
// around it both follow the screen reader, the status line and the sound
// output). Main thread only.
template <typename... Args>
class Listeners {
public:
    using Listener = std::function<void(Args...)>;
    using Id = std::uint64_t;

    // Returns the number that remove() takes.
    Id add(Listener listener) {
        entries.emplace_back(++lastId, std::move(listener));
        return lastId;
    }

    void remove(Id id) {
        std::erase_if(entries, [id](const auto& entry) { return entry.first == id; });
    }

    bool empty() const { return entries.empty(); }

    // Calls each listener in the order they were added. A listener may add or
    // remove listeners while it runs: one removed is not called, one added is
    // called from the next time on.
    void operator()(const Args&... arguments) const {
        std::vector<Id> ids;
        for (const auto& entry : entries) ids.push_back(entry.first);
        for (const Id id : ids) {
            const auto found = std::find_if(entries.begin(), entries.end(),
                                            [id](const auto& entry) { return entry.first == id; });
            if (found == entries.end()) continue;
            const Listener listener = found->second;
            listener(arguments...);
        }
    }

private:
    std::vector<std::pair<Id, Listener>> entries;
    Id lastId = 0;
};

}  // namespace vantora
