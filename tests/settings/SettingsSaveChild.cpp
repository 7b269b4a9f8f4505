// Saves the settings file over and over with changing values, writing one
// byte to standard output after each save, so that a test can kill it at a
// random moment of a save.
#include "settings/Settings.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    vantora::Settings settings(argv[1], false);
    const long saves = std::strtol(argv[2], nullptr, 10);
    for (long i = 0; i < saves; ++i) {
        settings.musicVolume = static_cast<double>(i % 101) / 100;
        settings.textSize = static_cast<int>(i % 4);
        settings.speechMode = i % 2 == 0 ? std::optional<std::string>("system") : std::nullopt;
        settings.speechRate = static_cast<int>(1 + i % 10);
        if (!settings.save() || !settings.flush()) return 1;
        if (::write(STDOUT_FILENO, "s", 1) != 1) return 1;
    }
    return 0;
}
