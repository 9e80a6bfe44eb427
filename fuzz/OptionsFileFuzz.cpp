// The options file and the Styles.ini import on arbitrary bytes. The first byte says
// which reader takes the rest.
//
// Check: load, save, load, save gives the same bytes twice, so whatever a file held,
// what the program writes of it reads back to the same settings.
#include <cstdlib>
#include <fstream>
#include <string>

#include "FuzzFiles.h"
#include "FuzzTarget.h"
#include "settings/AppSettings.h"

DYVEX_FUZZ_TARGET(options_file)
{
    if (size == 0)
        return 0;
    const bool importStyles = (data[0] & 1) != 0;
    const CString input = FuzzPath(L"options-input.ini");
    const CString first = FuzzPath(L"options-first.ini");
    const CString second = FuzzPath(L"options-second.ini");
    WriteFuzzFile(input, data + 1, size - 1);

    std::string firstBytes;
    {
        CAppSettings settings(nullptr);
        if (importStyles) {
            settings.SetStylesImportPath(input);
            settings.ImportStyles(nullptr);
        } else {
            settings.SetSettingsFilePath(input);
            settings.Load();
        }
        settings.SetSettingsFilePath(first);
        FuzzCheck(settings.Save(), "the options file cannot be written");
        firstBytes = ReadFuzzFile(first);
    }
    std::string secondBytes;
    {
        CAppSettings settings(nullptr);
        settings.SetSettingsFilePath(first);
        settings.Load();
        settings.SetSettingsFilePath(second);
        FuzzCheck(settings.Save(), "the options file cannot be written again");
        secondBytes = ReadFuzzFile(second);
    }
    if (firstBytes != secondBytes) {
        // For the triage of a failure: DYVEX_FUZZ_DUMP names a folder for both saves.
        if (const char* dump = std::getenv("DYVEX_FUZZ_DUMP")) {
            std::ofstream(std::string(dump) + "/first.ini", std::ios::binary) << firstBytes;
            std::ofstream(std::string(dump) + "/second.ini", std::ios::binary) << secondBytes;
        }
    }
    FuzzCheck(firstBytes == secondBytes, "load, save, load, save is not stable");
    return 0;
}
