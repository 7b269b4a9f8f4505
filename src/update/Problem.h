#pragma once

#include <expected>
#include <string>

// How every step of an update reports a failure: what kind of failure it was,
// for the code that decides what comes next, and the sentence a person hears
// or reads. Code decides by the kind, never by the words.
namespace vantora::AppUpdate {

struct Problem {
    enum class Kind {
        // The feed.
        unreadable,
        wrongKey,
        notPublished,
        unreachable,
        // The download.
        notAnAddress,
        downloadFailed,
        checksumMismatch,
        notSaved,
        // Unpacking: the sentence is a lower-case phrase that fits
        // "The download was fine but …".
        unpackFailed,
        noBundle,
        badSignature,
        tooLarge,
        fileSystem,
        // Swapping the new copy in and starting it.
        notMovedAside,
        notWritten,
        notStartable,
    };

    Kind kind;
    std::string sentence;

    bool operator==(const Problem&) const = default;
};

template <typename Value>
using Result = std::expected<Value, Problem>;

}  // namespace vantora::AppUpdate
