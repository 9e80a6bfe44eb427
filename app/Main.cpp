// Dyvex start-up. The compare windows are not built yet: for now the program checks the
// paths it was given and says plainly what it cannot do.
#include <cstdio>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    std::fprintf(stderr, "Dyvex: the compare windows are not built yet (the engine, buffers, editor view and window layer below them are).\n");
    int missing = 0;
    for (int i = 1; i < argc; ++i) {
        struct stat st {};
        if (stat(argv[i], &st) != 0) {
            std::fprintf(stderr, "Dyvex: %s does not exist.\n", argv[i]);
            ++missing;
        } else {
            std::fprintf(stderr, "Dyvex: would compare %s (%s, %lld bytes).\n", argv[i],
                         S_ISDIR(st.st_mode) ? "folder" : "file", static_cast<long long>(st.st_size));
        }
    }
    return missing ? 1 : 0;
}
