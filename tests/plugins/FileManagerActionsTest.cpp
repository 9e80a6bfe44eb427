// The file-manager action files: their Exec lines hand the host exactly its own path
// and the selection, and removing them takes away exactly what installing added.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "explorer_ext/ShellExt.h"
#include "platform/hosts/FileManagerActions.h"
#include "platform/hosts/ShellExtHost.h"
#include "plugins/PluginTestSupport.h"

using namespace plugtest;

namespace {

// The Exec key of a desktop entry's given group, read as a file manager reads it: the
// string-value escapes first, then the quoting rules, "%%" as "%", field codes kept.
std::vector<std::string> ExecArguments(const std::string& entry, const std::string& group)
{
    // The result is empty when the group or its Exec key is missing, so a comparison with the
    // expected arguments fails instead of reading past the end.
    std::size_t at = entry.find("[" + group + "]");
    if (at == std::string::npos)
        return {};
    // The line break in front makes sure that a key named exactly Exec is found, not one that
    // merely ends in it. It counts in the 6 characters skipped below.
    at = entry.find("\nExec=", at);
    if (at == std::string::npos)
        return {};
    at += 6;
    std::string raw = entry.substr(at, entry.find('\n', at) - at);
    std::string value;
    // First pass: string-value escapes. This has to come before the quotes are read, because a
    // backslash inside a quoted argument is escaped twice: four in the file become two here and
    // one in the second pass.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            char e = raw[++i];
            value += e == 's' ? ' ' : e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
        } else {
            value += raw[i];
        }
    }
    std::vector<std::string> args;
    std::string current;
    // Tells an empty quoted argument, which counts, from a run of blanks, which does not.
    bool inArg = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '"') {
            inArg = true;
            // Reads up to the closing quote. A backslash makes the next character literal, and of
            // a doubled percent sign one is skipped and the other kept.
            for (++i; i < value.size() && value[i] != '"'; ++i) {
                if (value[i] == '\\' && i + 1 < value.size())
                    ++i;
                else if (value[i] == '%' && i + 1 < value.size() && value[i + 1] == '%')
                    ++i;
                current += value[i];
            }
        } else if (c == ' ') {
            if (inArg)
                args.push_back(current);
            current.clear();
            inArg = false;
        } else if (c == '%' && i + 1 < value.size() && value[i + 1] == '%') {
            // Outside quotes "%%" also becomes "%", while the percent sign of "%F" has no second
            // one after it and falls through to the last branch, so the field code is kept.
            current += '%';
            inArg = true;
            ++i;
        } else {
            current += c;
            inArg = true;
        }
    }
    // The last argument has no blank after it to end it.
    if (inArg)
        args.push_back(current);
    return args;
}

// Lists the path and permission bits of the folder and everything below it. Two equal listings
// mean that no file or folder was added, removed or given another mode; contents are not compared.
std::string Listing(const std::string& folder)
{
    std::string out;
    RunProgram({"/usr/bin/find", folder, "-printf", "%p %m\n"}, &out);
    return out;
}

class FileManagerActionsTest : public ::testing::Test {
protected:
    void SetUp() override { paths = dyvex::GetFileManagerActionPaths(); }
    dyvex::FileManagerActionPaths paths;
};

TEST_F(FileManagerActionsTest, ExecLinesNameTheHostExactly)
{
    // From plain to hard: the last path has quotes, a dollar sign, backquotes, a backslash and a
    // percent sign, the characters that need escaping in an Exec line.
    const std::string programs[] = {
        "/usr/lib/dyvex/dyvex-shell-menu",
        "/opt/my tools/dyvex-shell-menu",
        "/opt/\"q\" $HOME `id` back\\slash 100%/ü/dyvex-shell-menu",
    };
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        ASSERT_TRUE(dyvex::InstallFileManagerActions(Wide(program)));
        // "%F" has to arrive as an argument of its own, because the file manager replaces it with
        // the list of selected files.
        const std::vector<std::string> expected{program, "%F"};
        EXPECT_EQ(ExecArguments(ReadFile(Utf8(paths.freedesktopAction)), "X-Action-Profile dyvex"), expected);
        EXPECT_EQ(ExecArguments(ReadFile(Utf8(paths.dolphinServiceMenu)), "Desktop Action dyvexMenu"), expected);
        // Removed within the loop, so each program path is installed from a clean start and not
        // over the previous one.
        ASSERT_TRUE(dyvex::RemoveFileManagerActions());
    }
}

// The validator knows no service menus, so their Exec line is checked inside an
// application entry that carries it unchanged.
TEST_F(FileManagerActionsTest, TheExecLinePassesTheDesktopEntryValidator)
{
    if (!Exists("/usr/bin/desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate is not installed";
    ASSERT_TRUE(dyvex::InstallFileManagerActions(L"/opt/my \"tools\" $x 5%/back\\slash/dyvex-shell-menu"));
    const std::string menu = ReadFile(Utf8(paths.dolphinServiceMenu));
    // The + 1 steps over the line break, so the text taken starts at "Exec=" and ends before the
    // next line break.
    std::size_t at = menu.find("\nExec=") + 1;
    const std::string exec = menu.substr(at, menu.find('\n', at) - at);
    const std::string entry = TestBin() + "/dyvex-check.desktop";
    WriteFile(entry, "[Desktop Entry]\nType=Application\nName=Dyvex\n" + exec + "\n");
    std::string report;
    EXPECT_EQ(RunProgram({"/usr/bin/desktop-file-validate", entry}, &report), 0) << exec << "\n" << report;
    EXPECT_TRUE(dyvex::RemoveFileManagerActions());
}

TEST_F(FileManagerActionsTest, TheNautilusScriptPassesTheSelectionIntact)
{
    const std::string folder = TestBin() + "/it's a \"host\"";
    MakeFolder(folder);
    PlantFakeProgram(folder, "dyvex-shell-menu");
    ASSERT_TRUE(dyvex::InstallFileManagerActions(Wide(folder + "/dyvex-shell-menu")));
    // Names that would be changed or misread if the script did not quote them: an option-like one,
    // a blank, an apostrophe and a command substitution.
    const std::vector<std::string> selection{"-rf", "a b", "it's", "$(id)", "ü"};
    std::vector<std::string> run{"/bin/sh", Utf8(paths.nautilusScript)};
    run.insert(run.end(), selection.begin(), selection.end());
    ASSERT_EQ(RunProgram(run), 0);
    // The script puts "--" before the selection, so a file called "-rf" is not taken for an
    // option.
    std::vector<std::string> expected{"--"};
    expected.insert(expected.end(), selection.begin(), selection.end());
    EXPECT_EQ(TakeRecordedArguments(folder), expected);
    EXPECT_TRUE(dyvex::RemoveFileManagerActions());
}

// Thunar splits its command the way a shell does, after putting the quoted selection
// where %F stands; so does a shell here.
TEST_F(FileManagerActionsTest, TheThunarCommandRunsTheHostWithTheSelection)
{
    const std::string folder = TestBin() + "/a \"b\" $c `d` 5% e&f";
    MakeFolder(folder);
    PlantFakeProgram(folder, "dyvex-shell-menu");
    ASSERT_TRUE(dyvex::InstallFileManagerActions(Wide(folder + "/dyvex-shell-menu")));
    const std::string xml = ReadFile(Utf8(paths.thunarActions));
    // 9 is the length of "<command>".
    std::size_t at = xml.find("<command>") + 9;
    std::string command = xml.substr(at, xml.find("</command>") - at);
    // Undoes the encoding from the outside in. "&amp;" comes after the other entities, so an
    // ampersand it produces cannot form a new entity with the text behind it; the percent signs
    // come last.
    const std::pair<std::string, std::string> unescape[] = {
        {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"%%", "%"}};
    for (const auto& [from, to] : unescape) {
        // The search goes on behind the replacement, so a character just inserted is not matched
        // again: "%%%%" becomes "%%", not "%".
        for (std::size_t i = command.find(from); i != std::string::npos; i = command.find(from, i + to.size()))
            command.replace(i, from.size(), to);
    }
    ASSERT_EQ(command.substr(command.size() - 3), " %F");
    // Puts a shell-quoted path where %F stood. The shell reads '/x/it'\\''s here' as the single
    // argument /x/it's here.
    command = command.substr(0, command.size() - 3) + " '/x/it'\\''s here'";
    ASSERT_EQ(RunProgram({"/bin/sh", "-c", command}), 0) << command;
    EXPECT_EQ(TakeRecordedArguments(folder), std::vector<std::string>{"/x/it's here"});
    EXPECT_TRUE(dyvex::RemoveFileManagerActions());
}

TEST_F(FileManagerActionsTest, RemovingTakesAwayExactlyWhatInstallingAdded)
{
    // The test environment has to set both variables, since a std::string cannot be made from a
    // null pointer.
    const std::string data = std::getenv("XDG_DATA_HOME");
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    // The user's own Thunar actions and a service menu of someone else's.
    MakeFolder(config + "/Thunar");
    const std::string userActions = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n"
                                    "\t<name>Open Terminal Here</name>\n\t<unique-id>1</unique-id>\n"
                                    "\t<command>exo-open --launch TerminalEmulator %f</command>\n</action>\n</actions>\n";
    WriteFile(Utf8(paths.thunarActions), userActions);
    MakeFolder(data + "/kio");
    MakeFolder(data + "/kio/servicemenus");
    WriteFile(data + "/kio/servicemenus/other.desktop", "[Desktop Entry]\nType=Service\n");
    // Taken after the user's own files are in place, so these must survive the removal along with
    // their folders.
    const std::string dataBefore = Listing(data);
    const std::string configBefore = Listing(config);

    ASSERT_TRUE(dyvex::InstallFileManagerActions(L"/opt/dyvex/dyvex-shell-menu"));
    for (const CString& file : {paths.freedesktopAction, paths.dolphinServiceMenu, paths.nautilusScript})
        EXPECT_TRUE(Exists(Utf8(file))) << Utf8(file);
    const std::string thunar = ReadFile(Utf8(paths.thunarActions));
    EXPECT_NE(thunar.find("Open Terminal Here"), std::string::npos);
    // The host's action is added to the user's file, and the existing action stays beside it.
    EXPECT_NE(thunar.find("<command>'/opt/dyvex/dyvex-shell-menu' %F</command>"), std::string::npos) << thunar;
    // Installing again changes nothing that removing cannot undo.
    ASSERT_TRUE(dyvex::InstallFileManagerActions(L"/opt/dyvex/dyvex-shell-menu"));

    ASSERT_TRUE(dyvex::RemoveFileManagerActions());
    // The listings do not cover contents, so the shared Thunar file is compared here byte for
    // byte.
    EXPECT_EQ(ReadFile(Utf8(paths.thunarActions)), userActions);
    // Folders are listed too, so those that installing created must be gone again.
    EXPECT_EQ(Listing(data), dataBefore);
    EXPECT_EQ(Listing(config), configBefore);
}

TEST_F(FileManagerActionsTest, AFileOfTheSameNameThatIsNotOursIsLeftAlone)
{
    const std::string data = std::getenv("XDG_DATA_HOME");
    MakeFolder(data + "/nautilus");
    MakeFolder(data + "/nautilus/scripts");
    // The user's script is there before the install, under the very name the install would use.
    WriteFile(Utf8(paths.nautilusScript), "#!/bin/sh\necho mine\n", 0755);
    // Finding a foreign file does not make the installation fail; it is passed over.
    ASSERT_TRUE(dyvex::InstallFileManagerActions(L"/opt/dyvex/dyvex-shell-menu"));
    EXPECT_EQ(ReadFile(Utf8(paths.nautilusScript)), "#!/bin/sh\necho mine\n");
    ASSERT_TRUE(dyvex::RemoveFileManagerActions());
    EXPECT_EQ(ReadFile(Utf8(paths.nautilusScript)), "#!/bin/sh\necho mine\n");
}

TEST_F(FileManagerActionsTest, AProgramPathWithALineBreakIsRefused)
{
    // A line break in the path would end the Exec line and turn the rest into a second key, so the
    // whole installation is refused. A path that is not absolute is refused as well.
    EXPECT_FALSE(dyvex::InstallFileManagerActions(L"/opt/x\nExec=evil"));
    EXPECT_FALSE(dyvex::InstallFileManagerActions(L"relative/dyvex-shell-menu"));
    EXPECT_FALSE(Exists(Utf8(paths.dolphinServiceMenu)));
}

TEST(ShellMenuProgram, RegistersListsInvokesAndUnregisters)
{
    const std::string program = DYVEX_SHELL_MENU;
    const std::string before = DumpRegistry(HKEY_CLASSES_ROOT);
    const std::string data = std::getenv("XDG_DATA_HOME");
    const std::string dataBefore = Listing(data);
    const std::string file = TestBin() + "/-x ü.txt";
    WriteFile(file, "x\n");
    // Before the extension is registered, the program says what is missing.
    std::string errors;
    // Exit code 1 stands for a failed run, here because the extension is not registered; the
    // unusable index "zero" further down gives 2.
    EXPECT_EQ(RunProgram({program, "--list", "--", file}, nullptr, &errors), 1);
    EXPECT_NE(errors.find("not registered"), std::string::npos) << errors;
    ASSERT_EQ(RunProgram({program, "--register"}), 0);
    // Registering also installs the file-manager actions, with the program's own path in them.
    const auto paths = dyvex::GetFileManagerActionPaths();
    EXPECT_EQ(ExecArguments(ReadFile(Utf8(paths.dolphinServiceMenu)), "Desktop Action dyvexMenu"),
              (std::vector<std::string>{program, "%F"}));

    std::string listed;
    EXPECT_EQ(RunProgram({program, "--list", "--", file}, &listed), 0);
    // One line per menu item: the number that --invoke takes, a tab and the item's text.
    EXPECT_EQ(listed, "0\tSelect as Left File\n");
    EXPECT_EQ(RunProgram({program, "--invoke", "0", "--", file}), 0);
    CString left;
    // The effect of the command is seen in the registry: the file's path is kept as the left side
    // for a later comparison.
    EXPECT_TRUE(GetRegistryString(HKEY_CURRENT_USER, L"Software\\Ostrel Software\\Dyvex", L"Left Path of Compare",
                                  left));
    EXPECT_EQ(Utf8(left), file);
    EXPECT_EQ(RunProgram({program, "--invoke", "zero", file}), 2);

    ASSERT_EQ(RunProgram({program, "--unregister"}), 0);
    // Only the classes root and the data folder are compared; the left path written by the invoked
    // command lies under HKEY_CURRENT_USER.
    EXPECT_EQ(DumpRegistry(HKEY_CLASSES_ROOT), before);
    EXPECT_EQ(Listing(data), dataBefore);
}

} // namespace
