#pragma once

#include <optional>
#include <string>

// Where every file the program reads or writes lives. The support folder is
// the one folder the program writes to; resources are read-only and sit next
// to the program (in the build tree and inside an installed Vantora.app/).
namespace vantora::Paths {

// The support folder, or empty when there is none: no home folder to put it
// in, or ensureDataDir() found it unusable. Every file below is then empty too.
std::string dataDir();
std::string settingsFile();
std::string crashLog();
std::string runningMarker();
std::string userSounds();
std::string lastCheckFile();
std::string windowFrameFile();

// The user's home folder: $HOME when it is an absolute path, else the one
// the user database gives when that is absolute; empty without either.
std::string homeFolder();

// The folder the running program's file is in.
std::string programDir();
std::string resourceDir();
std::string bundledSounds();
// The path of a file among the program's resources, or nothing.
std::optional<std::string> resource(const std::string& name);

// Creates the support folder (private to this user) and its parents. False
// when there is no support folder to use: no home folder, or it could not be
// made, or it is not a folder of this user's (a link, or owned by someone
// else); it is then left alone and treated as missing for the rest of the
// run. A folder of this user's that others can reach is made private.
bool ensureDataDir();

// A real folder (not a link) owned by this user that no one else can reach.
bool isPrivateFolder(const std::string& path);

// When set (not empty), the support folder is this path instead.
const std::string& dataDirOverride();
void setDataDirOverride(std::string path);

// When set (not empty), resources are looked up here instead of next to the
// program; tests point it at the source tree.
void setResourceDirOverride(std::string path);

// Joins path components with exactly one separator between them.
std::string join(const std::string& base, const std::string& component);

}  // namespace vantora::Paths
