/*
 * Checks ReadRegistryString against .reg-format text files placed under XDG config folders.
 * RegistryFolders points XDG_CONFIG_HOME at a scratch "user" folder and the first XDG_CONFIG_DIRS
 * entry at a scratch "machine" folder. Its destructor puts both variables back. The cases cover
 * root order, case-insensitive names, escapes, non-string values and absent keys.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "gametools/Registry.h"
#include "support/TestFiles.h"

using GameTools::ReadRegistryString;

namespace {

// Points both registry roots of the stand-in at files of a scratch folder for one test.
class RegistryFolders {
public:
    RegistryFolders() : m_dir("registry")
    {
        // The old values are saved before setenv overwrites them, so the destructor can restore
        // them, or unset any variable that was not set before.
        Keep("XDG_CONFIG_HOME", m_home);
        Keep("XDG_CONFIG_DIRS", m_dirs);
        setenv("XDG_CONFIG_HOME", (m_dir.Path() / "user").c_str(), 1);
        // The second entry of the search list does not exist. The machine file is still found
        // through the first entry.
        setenv("XDG_CONFIG_DIRS", ((m_dir.Path() / "machine").string() + ":/nowhere").c_str(), 1);
    }
    ~RegistryFolders()
    {
        Restore("XDG_CONFIG_HOME", m_home);
        Restore("XDG_CONFIG_DIRS", m_dirs);
    }

    void Machine(const std::string& text) const { m_dir.Write("machine/lumora/registry.reg", text); }
    void User(const std::string& text) const { m_dir.Write("user/lumora/registry.reg", text); }

private:
    static void Keep(const char* name, std::optional<std::string>& slot)
    {
        if (const char* value = std::getenv(name)) {
            slot = value;
        }
    }
    static void Restore(const char* name, const std::optional<std::string>& slot)
    {
        if (slot) {
            setenv(name, slot->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    LumoraTest::ScratchFolder m_dir;
    std::optional<std::string> m_home;
    std::optional<std::string> m_dirs;
};

} // namespace

TEST(Registry, ReadsStringsFromTheMachineRootFirstThenTheUserRoot)
{
    RegistryFolders folders;
    folders.Machine("\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Game]\r\n"
                    "\"Version\"=\"machine\"\r\n"
                    "\"Number\"=dword:0000002a\r\n");
    // The user file has no root prefix on its section names and uses plain line feeds, where the
    // machine file uses a root prefix and CRLF. Both forms must parse. The doubled escapes decode
    // to single backslashes and quotes in the value.
    folders.User("[SOFTWARE\\Maker\\Game]\n"
                 "\"Version\"=\"user\"\n"
                 "\"InstallPath\"=\"C:\\\\Games\\\\\\\"Gr\xC3\xBC\xC3\x9F\\\"\"\n"
                 "[SOFTWARE\\Maker\\Game\\Sub]\n"
                 "\"Only\"=\"below\"\n");

    const struct {
        const wchar_t* key;
        const wchar_t* value;
        bool found;
        const wchar_t* text;
    } cases[] = {
        {L"SOFTWARE\\Maker\\Game", L"Version", true, L"machine"},
        {L"software\\maker\\game", L"installpath", true, L"C:\\Games\\\"Gr\u00FC\u00DF\""},
        {L"SOFTWARE\\Maker\\Game", L"Number", false, L"default"},
        {L"SOFTWARE\\Maker\\Game", L"Missing", false, L"default"},
        {L"SOFTWARE\\Maker\\Other", L"Version", false, L"default"},
        {L"SOFTWARE\\Maker", L"Version", false, L"default"},
        {L"SOFTWARE\\Maker\\Game\\Sub", L"Only", true, L"below"},
    };
    for (const auto& row : cases) {
        std::wstring text = L"default";
        // A failed lookup must return false and leave the caller's default text unchanged. The
        // dword value counts as a failure because it is not a string.
        EXPECT_EQ(ReadRegistryString(row.key, row.value, text), row.found) << row.key << L" " << row.value;
        EXPECT_EQ(text, row.text);
    }
    std::wstring text;
    // The numbered overload reads a single root. Root 2 gives the user value that the two-argument
    // form hides behind the machine value.
    EXPECT_TRUE(ReadRegistryString(2, L"SOFTWARE\\Maker\\Game", L"Version", text));
    EXPECT_EQ(text, L"user");
    // Roots without a file hold no keys.
    EXPECT_FALSE(ReadRegistryString(0, L"SOFTWARE\\Maker\\Game", L"Version", text));
}

TEST(Registry, NoFilesMeanNoKeys)
{
    RegistryFolders folders;
    std::wstring text = L"kept";
    EXPECT_FALSE(ReadRegistryString(L"SOFTWARE\\Maker\\Game", L"Version", text));
    EXPECT_EQ(text, L"kept");
}
