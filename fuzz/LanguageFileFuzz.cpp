// The language settings file on arbitrary bytes. A bad directive throws the reader's
// own error; nothing else may go wrong, and every record it keeps is reachable
// through the extension index.
#include "FuzzFiles.h"
#include "FuzzTarget.h"
#include "parse/LanguageFileReader.h"

DYVEX_FUZZ_TARGET(language_file)
{
    const CString input = FuzzPath(L"language-setting.txt");
    WriteFuzzFile(input, data, size);
    CLanguageFileReader reader;
    try {
        reader.ReadFile(input);
    } catch (const CLanguageSettingsError&) {
    }
    for (const auto& [extension, record] : reader.GetExtensionMap()) {
        bool known = false;
        for (const auto& owned : reader.GetRecords())
            known = known || owned.get() == record;
        FuzzCheck(known, "the extension index points at no record");
        FuzzCheck(extension == ToUpperCopy(extension), "an extension key is not upper case");
    }
    reader.Close();
    return 0;
}
