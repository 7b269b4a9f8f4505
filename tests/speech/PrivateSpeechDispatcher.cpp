#include "PrivateSpeechDispatcher.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <strings.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vantora::testing {

namespace {

int runScript(const std::string& action, const std::string& folder) {
    const std::string command = std::string("'") + VANTORA_PRIVATE_SPEECHD + "' " + action + " '" + folder + "'";
    return std::system(command.c_str());
}

}  // namespace

PrivateSpeechDispatcher::PrivateSpeechDispatcher() {
    // Two private servers at once lose lines now and then (each with its own
    // PulseAudio on a busy machine): the tests of all programs take turns.
    lockFile = ::open("/tmp/vantora-private-speechd.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lockFile >= 0) ::flock(lockFile, LOCK_EX);
    char pattern[] = "/tmp/vantora-speechd-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        failure = "no scratch folder";
        return;
    }
    folder = pattern;
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + folder + "/speechd.sock").c_str(), 1);
    start();
}

PrivateSpeechDispatcher::~PrivateSpeechDispatcher() {
    if (folder.empty()) return;
    runScript("stop", folder);
    unsetenv("SPEECHD_ADDRESS");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (lockFile >= 0) ::close(lockFile);
}

bool PrivateSpeechDispatcher::start() {
    running = runScript("start", folder) == 0;
    if (!running) failure = "speech-dispatcher or PulseAudio did not start (see " + folder + "/logs)";
    return running;
}

bool PrivateSpeechDispatcher::restart() {
    runScript("stop", folder);
    return start();
}

std::vector<PrivateSpeechDispatcher::Said> PrivateSpeechDispatcher::said() const {
    // The protocol log has a "<time> speechd: <fd>:DATA:|<line>" for every
    // line a client sends; a text to say comes between "speak" (in any case)
    // and ".", and each client's lines are told apart by its descriptor.
    std::vector<Said> texts;
    std::ifstream log(protocolLog());
    const std::string marker = ":DATA:|";
    const std::string naming = "set self client_name ";
    const auto setting = [](const std::string& data, const std::string& name) -> std::optional<int> {
        if (data.size() <= name.size() || strncasecmp(data.c_str(), name.c_str(), name.size()) != 0) return {};
        return std::atoi(data.c_str() + name.size());
    };
    std::map<std::string, std::string> names;
    std::map<std::string, std::optional<int>> rates;
    std::map<std::string, std::optional<int>> pitches;
    std::map<std::string, std::string> open;
    for (std::string line; std::getline(log, line);) {
        const auto at = line.find(marker);
        if (at == std::string::npos) continue;
        const auto clientStart = line.rfind(' ', at) + 1;
        const std::string client = line.substr(clientStart, at - clientStart);
        std::string data = line.substr(at + marker.size());
        if (!data.empty() && data.back() == '\r') data.pop_back();
        const auto text = open.find(client);
        if (text == open.end()) {
            if (strcasecmp(data.c_str(), "speak") == 0) {
                open[client];
            } else if (data.size() > naming.size() && strncasecmp(data.c_str(), naming.c_str(), naming.size()) == 0) {
                std::string name = data.substr(naming.size());
                if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
                names[client] = name;
            } else if (const auto rate = setting(data, "set self rate ")) {
                rates[client] = rate;
            } else if (const auto pitch = setting(data, "set self pitch ")) {
                pitches[client] = pitch;
            }
        } else if (data == ".") {
            texts.push_back({names[client], text->second, rates[client], pitches[client]});
            open.erase(text);
        } else {
            text->second += text->second.empty() ? data : "\n" + data;
        }
    }
    return texts;
}

std::vector<std::string> PrivateSpeechDispatcher::saidTexts() const {
    std::vector<std::string> texts;
    for (Said& one : said()) texts.push_back(std::move(one.text));
    return texts;
}

void PrivateSpeechDispatcher::signal(int number) {
    std::ifstream file(folder + "/speechd.pid");
    pid_t pid = 0;
    if (file >> pid && pid > 0) ::kill(pid, number);
}

void PrivateSpeechDispatcher::pause() { signal(SIGSTOP); }
void PrivateSpeechDispatcher::resume() { signal(SIGCONT); }
void PrivateSpeechDispatcher::kill() {
    signal(SIGKILL);
    running = false;
}

}  // namespace vantora::testing
