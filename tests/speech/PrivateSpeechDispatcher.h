#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantora::testing {

// A speech-dispatcher of the test's own, started by private-speechd.sh in a
// scratch folder: PulseAudio null sink, own configuration, socket and
// protocol log. SPEECHD_ADDRESS points libspeechd at it while it lives.
class PrivateSpeechDispatcher {
public:
    PrivateSpeechDispatcher();
    ~PrivateSpeechDispatcher();

    bool started() const { return running; }
    const std::string& problem() const { return failure; }

    // Where its PulseAudio listens, for PULSE_SERVER; its null sink is
    // "silent", and what reaches it can be recorded from "silent.monitor".
    std::string pulseServer() const { return "unix:" + folder + "/runtime/pulse-native"; }

    // The protocol log, a "<time> speechd: <fd>:DATA:|<line>" for every line
    // a client sends.
    std::string protocolLog() const { return folder + "/protocol.log"; }

    // A text a client asked it to say, with the name the client gave itself
    // ("user:application:connection"; empty when it gave none) and the rate
    // and pitch that client had last set, if any.
    struct Said {
        std::string client;
        std::string text;
        std::optional<int> rate;
        std::optional<int> pitch;
    };
    // Every text a client has asked it to say since the server started.
    std::vector<Said> said() const;
    std::vector<std::string> saidTexts() const;

    void pause();   // SIGSTOP
    void resume();  // SIGCONT
    void kill();    // SIGKILL, as a crash would
    bool restart();

private:
    bool start();
    void signal(int number);

    int lockFile = -1;
    std::string folder;
    bool running = false;
    std::string failure;
};

}  // namespace vantora::testing
