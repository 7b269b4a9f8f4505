// Preloaded into a program under test: kills the process with SIGKILL right
// after the Nth successful rename whose destination ends with one of the
// given endings, as a power cut would stop it there.
//   VANTORA_TEST_KILL_AFTER_RENAME   N
//   VANTORA_TEST_KILL_RENAME_ENDINGS endings separated by ':'
// The programs it starts do not inherit it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int killAfter = 0;
static int counted = 0;
static char endings[4096];

__attribute__((constructor)) static void readSettings(void) {
    const char* after = getenv("VANTORA_TEST_KILL_AFTER_RENAME");
    const char* given = getenv("VANTORA_TEST_KILL_RENAME_ENDINGS");
    if (after != NULL) killAfter = atoi(after);
    if (given != NULL) snprintf(endings, sizeof endings, "%s", given);
    unsetenv("LD_PRELOAD");
    unsetenv("VANTORA_TEST_KILL_AFTER_RENAME");
    unsetenv("VANTORA_TEST_KILL_RENAME_ENDINGS");
}

static int endsWithOneOf(const char* path) {
    const size_t length = strlen(path);
    const char* ending = endings;
    while (*ending != '\0') {
        const char* stop = strchr(ending, ':');
        const size_t size = stop != NULL ? (size_t)(stop - ending) : strlen(ending);
        if (size > 0 && size <= length && memcmp(path + length - size, ending, size) == 0) return 1;
        if (stop == NULL) break;
        ending = stop + 1;
    }
    return 0;
}

static void afterRename(int result, const char* destination) {
    if (result != 0 || killAfter <= 0 || !endsWithOneOf(destination)) return;
    if (++counted == killAfter) kill(getpid(), SIGKILL);
}

int rename(const char* from, const char* to) {
    int (*real)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    const int result = real(from, to);
    afterRename(result, to);
    return result;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    int (*real)(int, const char*, int, const char*) =
        (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    const int result = real(fromFolder, from, toFolder, to);
    afterRename(result, to);
    return result;
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
    int (*real)(int, const char*, int, const char*, unsigned int) =
        (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
    const int result = real(fromFolder, from, toFolder, to, flags);
    afterRename(result, to);
    return result;
}
