/*
 * Filters the speech service's record down to the SSML texts, turns them into plain words, and
 * lets a caller wait until one of them holds a given part.
 */
#include "OrcaSpeech.h"

#include "ProgramProcesses.h"

#include <algorithm>
#include <array>
#include <regex>
#include <utility>

namespace vantora::testing {

namespace {

std::string plainText(const std::string& ssml) {
    static const std::regex markup("<[^>]*>");
    // "&amp;" comes last so that "&amp;lt;" ends as "&lt;", not "<".
    static const std::array<std::pair<std::string, std::string>, 5> entities{
        {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}}};
    // Tags go before entities are decoded, or a spoken "<" could be taken for markup.
    std::string text = std::regex_replace(ssml, markup, "");
    for (const auto& [entity, character] : entities)
        for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += character.size())
            text.replace(at, entity.size(), character);
    return text;
}

}  // namespace

std::vector<std::string> saidByOrca(const PrivateSpeechDispatcher& speech, std::size_t from) {
    const auto said = speech.saidTexts();
    std::vector<std::string> texts;
    // A `from` at or past the end gives an empty list.
    for (std::size_t at = from; at < said.size(); ++at)
        if (said[at].starts_with("<speak>")) texts.push_back(plainText(said[at]));
    return texts;
}

bool orcaSaid(const PrivateSpeechDispatcher& speech, const std::string& part, std::size_t from, int milliseconds) {
    return waitFor([&] {
        // Fetched anew at each check, so texts that arrive during the wait count.
        const auto texts = saidByOrca(speech, from);
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& text) { return text.find(part) != std::string::npos; });
    }, milliseconds);
}

}  // namespace vantora::testing
