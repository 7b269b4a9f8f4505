/*
 * Looks up OpenAL's functions by name at run time and keeps them in one table. The first call to
 * get() runs open(), which fills the core functions and then the extensions; a missing core
 * function drops the whole table, while a missing extension only leaves its entry nullptr. Later
 * calls give the same table, or the same nullptr, so a failed load is not tried again.
 */
#include "sound/openal/OpenAlLibrary.h"

#include "base/RuntimeLibrary.h"

#include <optional>

namespace vantora {

namespace {

// The chain stops at the first name not found and leaves the rest nullptr. open() then discards
// the partly filled table, so whoever gets a table can call these entries without checking them.
bool findCore(const RuntimeLibrary& library, OpenAlLibrary& entries) {
    return library.find("alcOpenDevice", entries.openDevice) && library.find("alcCloseDevice", entries.closeDevice) &&
           library.find("alcCreateContext", entries.createContext) &&
           library.find("alcDestroyContext", entries.destroyContext) &&
           library.find("alcMakeContextCurrent", entries.makeContextCurrent) &&
           library.find("alcGetIntegerv", entries.getDeviceIntegerv) && library.find("alGetError", entries.getError) &&
           library.find("alIsExtensionPresent", entries.isExtensionPresent) &&
           library.find("alDistanceModel", entries.distanceModel) &&
           library.find("alGenSources", entries.genSources) && library.find("alDeleteSources", entries.deleteSources) &&
           library.find("alSourcei", entries.sourcei) && library.find("alSourcef", entries.sourcef) &&
           library.find("alGetSourcei", entries.getSourcei) && library.find("alGetSourcef", entries.getSourcef) &&
           library.find("alSourcePlay", entries.sourcePlay) && library.find("alSourceStop", entries.sourceStop) &&
           library.find("alSourceQueueBuffers", entries.sourceQueueBuffers) &&
           library.find("alSourceUnqueueBuffers", entries.sourceUnqueueBuffers) &&
           library.find("alGenBuffers", entries.genBuffers) && library.find("alDeleteBuffers", entries.deleteBuffers) &&
           library.find("alBufferData", entries.bufferData);
}

// The extensions are asked of the library as OpenAL prescribes; one it lacks
// stays nullptr and only what needs it goes without.
bool findExtensions(const RuntimeLibrary& library, OpenAlLibrary& entries) {
    // Needed only while looking up the extensions, so neither goes into the table; without both of
    // them the whole library is refused.
    decltype(&::alcGetProcAddress) procAddress = nullptr;
    decltype(&::alcIsExtensionPresent) hasExtension = nullptr;
    if (!library.find("alcGetProcAddress", procAddress) || !library.find("alcIsExtensionPresent", hasExtension)) {
        return false;
    }
    // No device is open yet, so the lookups pass nullptr as the device. A name the library does
    // not know comes back as nullptr.
    entries.loopbackOpenDevice =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(procAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    entries.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(procAddress(nullptr, "alcRenderSamplesSOFT"));
    if (hasExtension(nullptr, "ALC_EXT_thread_local_context") != ALC_FALSE) {
        entries.setThreadContext =
            reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(procAddress(nullptr, "alcSetThreadContext"));
    }
    return true;
}

std::optional<OpenAlLibrary> open() {
    // Never closed: devices opened through it live as long as their owners.
    const auto library = RuntimeLibrary::open("libopenal.so.1");
    OpenAlLibrary entries;
    if (!findCore(library, entries) || !findExtensions(library, entries)) return std::nullopt;
    return entries;
}

}  // namespace

const OpenAlLibrary* OpenAlLibrary::get() {
    // A function-local static is initialised once even when several threads arrive together; the
    // others wait for the result.
    static const std::optional<OpenAlLibrary> opened = open();
    return opened ? &*opened : nullptr;
}

}  // namespace vantora
