/*
 * Checks how command templates become argument vectors and how they are loaded from and saved to
 * the registry. A template's text and two paths go through BuildTemplateArguments, which yields
 * the program and its arguments, or an empty vector when there is no usable command. LoadTemplates
 * prefers stored values and otherwise builds defaults from the main program's "App" value. The
 * second test works on one registry state step by step, so its order matters.
 */
#include <gtest/gtest.h>

#include "explorer_ext/ShellExt.h"
#include "plugins/PluginTestSupport.h"
#include "vs_addin/CommandTemplates.h"

namespace {

using V = std::vector<CString>;

TEST(CommandTemplates, BecomeArgumentVectorsWithThePathsIntact)
{
    const CString a = L"/src/my \"file\".c";
    const CString b = L"-it's $HOME ü.c";
    const struct {
        const wchar_t* name;
        const wchar_t* text;
        V expected;
    } cases[] = {
        {L"default", L"\"/opt/my dyvex/Dyvex\" /H %1 %2", V{L"/opt/my dyvex/Dyvex", L"/H", a, b}},
        {L"reversed", L"\"/d/Dyvex\" /H %2 %1", V{L"/d/Dyvex", L"/H", b, a}},
        {L"blanks in placeholder", L"\"/d/Dyvex\" %  1 % 2", V{L"/d/Dyvex", a, b}},
        {L"quoted placeholder stays", L"\"/d/Dyvex\" \"%1\" %2", V{L"/d/Dyvex", L"%1", b}},
        {L"third placeholder stays", L"\"/d/Dyvex\" %1 %2 %1", V{L"/d/Dyvex", a, b, L"%1"}},
        {L"inside a token", L"/usr/bin/tool --left=%1", V{L"/usr/bin/tool", L"--left=" + a}},
        {L"leading blanks", L"   'x y' /C", V{L"x y", L"/C"}},
        {L"bare program", L"Dyvex", V{}},
        {L"open quote", L"\"/d/Dyvex /H %1", V{}},
        {L"empty", L"", V{}},
    };
    // Quoting decides what is a placeholder: in \"%1\" %2 the first stays as the text %1 and only
    // the second is replaced, giving {"/d/Dyvex", "%1", b}.
    for (const auto& c : cases) {
        SCOPED_TRACE(plugtest::Utf8(c.name));
        EXPECT_EQ(BuildTemplateArguments(c.text, a, b), c.expected);
    }
    // An empty folder still arrives as one empty argument.
    EXPECT_EQ(BuildTemplateArguments(L"\"/d/Dyvex\" /H %1 %2", L"", b), (V{L"/d/Dyvex", L"/H", L"", b}));
}

TEST(CommandTemplates, DefaultsComeFromTheInstalledProgramPath)
{
    CommandTemplates t;
    LoadTemplates(t);
    // Neither templates nor a program path exist yet, so there is nothing to build a default from.
    EXPECT_TRUE(t.file.IsEmpty());
    EXPECT_TRUE(t.clipboard.IsEmpty());

    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, kMainProgramKey, L"App", L"/opt/my dyvex/Dyvex"));
    LoadTemplates(t);
    EXPECT_EQ(plugtest::Utf8(t.file), "\"/opt/my dyvex/Dyvex\" /H %1 %2");
    EXPECT_EQ(t.folder, t.file);
    EXPECT_EQ(plugtest::Utf8(t.clipboard), "\"/opt/my dyvex/Dyvex\" /C");
    // Loading defaults writes nothing of the add-in's own.
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, kAddInKey, 0, KEY_READ, &key), ERROR_SUCCESS);

    // A stored empty template stays empty; a missing value gets its default.
    t.file = L"";
    ASSERT_TRUE(SaveTemplates(t));
    RegOpenKeyExW(HKEY_CURRENT_USER, kAddInKey, 0, KEY_WRITE, &key);
    // Removes one value from the saved set, which leaves file stored as empty, folder stored with
    // text and clipboard missing.
    RegDeleteValueW(key, L"ClipboardCompare");
    RegCloseKey(key);
    CommandTemplates loaded;
    LoadTemplates(loaded);
    EXPECT_TRUE(loaded.file.IsEmpty());
    EXPECT_EQ(loaded.folder, t.folder);
    EXPECT_EQ(plugtest::Utf8(loaded.clipboard), "\"/opt/my dyvex/Dyvex\" /C");
}

} // namespace
