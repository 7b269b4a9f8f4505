#pragma once

#include <memory>
#include <utility>

namespace vantora {

// Lets work that may run after its owner is gone (a timer, a posted call, a
// completion handed to someone else) find out whether the owner still
// exists. The owner keeps a Lifetime as a member; the work carries a Witness,
// or is wrapped with guard(). A witness may be copied on any thread, but it is
// asked only on the thread that destroys the owner.
class Lifetime {
public:
    class Witness {
    public:
        explicit operator bool() const { return !token.expired(); }

    private:
        friend class Lifetime;
        explicit Witness(std::weak_ptr<const char> token) : token(std::move(token)) {}
        std::weak_ptr<const char> token;
    };

    Lifetime() = default;
    // A copy belongs to another owner, so it starts a lifetime of its own.
    Lifetime(const Lifetime&) : Lifetime() {}
    Lifetime& operator=(const Lifetime&) { return *this; }

    Witness witness() const { return Witness(token); }

    // Wraps work so that it does nothing once the owner is gone.
    template <typename Work>
    auto guard(Work work) const {
        return [alive = witness(), work = std::move(work)](auto&&... arguments) mutable {
            if (alive) work(std::forward<decltype(arguments)>(arguments)...);
        };
    }

private:
    std::shared_ptr<const char> token = std::make_shared<const char>();
};

}  // namespace vantora
