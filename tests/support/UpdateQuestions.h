#pragma once

#include "lifecycle/UpdateQuestion.h"

#include <string>

// The questions the update dialog tests ask about Vantora 2.1.0.
namespace vantora::testing {

inline UpdateQuestion upToDate() {
    UpdateQuestion question;
    question.product = "Vantora";
    question.current = "2.1.0";
    return question;
}

inline UpdateQuestion problem(std::string text) {
    UpdateQuestion question = upToDate();
    question.problem = std::move(text);
    return question;
}

// An offer of 2.2.0 with the given release notes.
inline UpdateQuestion offer(std::string notes) {
    UpdateQuestion question = upToDate();
    question.newVersion = "2.2.0";
    question.notes = std::move(notes);
    return question;
}

}  // namespace vantora::testing
