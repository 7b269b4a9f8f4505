#include "lifecycle/UpdateQuestion.h"

#include "lifecycle/UpdateTexts.h"
#include "text/Unicode.h"

#include <string_view>

namespace vantora {
namespace {

constexpr std::string_view paragraph = "\n\n";

}  // namespace

std::string updateMessage(const UpdateQuestion& question) {
    const std::string sep(paragraph);
    if (!question.problem.empty()) return UpdateTexts::couldNotCheck(question.product) + sep + question.problem;
    if (question.newVersion) {
        std::string text = UpdateTexts::hasUpdate(question.product) + sep +
                           UpdateTexts::versionAvailable(*question.newVersion, question.current) + sep +
                           std::string(UpdateTexts::chooseUpdateButton);
        const std::string notes = Unicode::trim(question.notes);
        if (!notes.empty()) text += sep + std::string(UpdateTexts::whatIsNew) + sep + notes;
        return text;
    }
    return UpdateTexts::upToDate(question.product) + sep + UpdateTexts::newestOne(question.current);
}

std::string updateMessageText(const std::string& body) {
    std::string text = body.substr(0, body.find(std::string(paragraph) + std::string(UpdateTexts::whatIsNew)));
    for (auto at = text.find(paragraph); at != std::string::npos; at = text.find(paragraph, at + 1)) {
        text.replace(at, paragraph.size(), " ");
    }
    return text;
}

}  // namespace vantora
