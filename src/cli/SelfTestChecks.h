#pragma once

#include "data/LoadError.h"
#include "data/StateData.h"

#include <expected>
#include <string>

// The self-test's checks of the program's own parts. Each names what it saw;
// none writes outside the scratch folder it is given.
namespace vantora::SelfTest {

struct Outcome {
    bool passed = false;
    std::string detail;  // what was seen, or what went wrong, as a phrase
};

using LoadedEntries = std::expected<StateData, LoadError>;

// The entries file loaded, and its sentences match known examples.
Outcome entriesFile(const LoadedEntries& entries);
// A navigator walk through every screen with a recording host.
Outcome navigatorWalk(const LoadedEntries& entries, const std::string& scratch);
// The settings file written and read back in the scratch folder.
Outcome settingsFile(const std::string& scratch);
// Every command has one menu title, a binding has a menu key, and the keys
// help names every binding's keys.
Outcome keyTables();
// Every sound among the resources decodes, and every sound the program plays is there.
Outcome shippedSounds();
// The built-in keys are valid, and the signature code accepts a bundle signed
// here with a throwaway key and refuses it tampered with or against the
// built-in keys.
Outcome updateSignatures(const std::string& scratch);
// When the running bundle carries a signed listing (an installed release), it
// matches the bundle and a built-in key signed it.
Outcome bundleListing();

}  // namespace vantora::SelfTest
