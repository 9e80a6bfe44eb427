// Every file of each fuzz target's corpus, run through the target's checks: the seeds
// and each input that once broke something, so a regression shows in seconds.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "platform/base/Responder.h"

namespace {

std::map<std::string, FuzzFunction>& Targets()
{
    static std::map<std::string, FuzzFunction> targets;
    return targets;
}

std::vector<std::string> CorpusFiles(const std::string& folder)
{
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.')
                files.push_back(folder + "/" + entry->d_name);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(FuzzReplay, EveryTargetHasSeeds)
{
    const char* expected[] = {"language_file", "options_file", "registry_store", "text_file", "xml_reader"};
    for (const char* name : expected) {
        EXPECT_EQ(Targets().count(name), 1u) << name;
        EXPECT_FALSE(CorpusFiles(std::string(DYVEX_FUZZ_CORPUS) + "/" + name).empty()) << name;
    }
}

TEST(FuzzReplay, CorporaPassTheChecks)
{
    // A reader that has something to say is answered, never waited for.
    dyvex::StrictResponder boxes;
    for (const auto& [name, function] : Targets()) {
        for (const std::string& path : CorpusFiles(std::string(DYVEX_FUZZ_CORPUS) + "/" + name)) {
            SCOPED_TRACE(path);
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            function(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        }
    }
}

} // namespace

bool RegisterFuzzTarget(const char* name, FuzzFunction function)
{
    Targets()[name] = function;
    return true;
}

void FuzzCheck(bool condition, const char* what)
{
    if (!condition)
        ADD_FAILURE() << "invariant broken: " << what;
}
