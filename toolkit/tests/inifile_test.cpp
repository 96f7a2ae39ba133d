// Tests of the ini-file class over the simulated profile-file functions.
#include <toolkit.h>

#include "sim_fixture.h"

#include <cp1251.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test writes the file's text with PutFile and then opens a TIniFile on this same path.
class IniFileTest : public SimMachineTest {
protected:
    std::string path = Prog("config.ini");
};

// Copies the list into a vector, so gtest can compare it with the expected sequence in one check
// and print it when they differ.
std::vector<std::string> Lines(const TStringList& list) {
    return std::vector<std::string>(list.begin(), list.end());
}

TEST_F(IniFileTest, ReadStringAndDefaults) {
    PutFile(path, "[Interface]\r\nlanguage=Rus\r\nempty=\r\n");
    const TIniFile ini(path);
    EXPECT_EQ(ini.FileName(), path);
    EXPECT_EQ(ini.ReadString("Interface", "language", "x"), "Rus");
    // Section and key names are matched without regard to case.
    EXPECT_EQ(ini.ReadString("interface", "LANGUAGE", "x"), "Rus");
    // An empty value is returned as "", not replaced by the default. Only a missing key, a missing
    // section or a missing file gives the default.
    EXPECT_EQ(ini.ReadString("Interface", "empty", "x"), "");
    EXPECT_EQ(ini.ReadString("Interface", "missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("Nope", "language", "def"), "def");
    EXPECT_EQ(TIniFile(Prog("none.ini")).ReadString("Interface", "language", "def"), "def");
}

TEST_F(IniFileTest, ReadStringCutsAt2047Characters) {
    const std::string longValue(3000, 'v');
    PutFile(path, "[Msg]\r\nlong=" + longValue + "\r\nexact=" + std::string(2047, 'e') + "\r\n");
    const TIniFile ini(path);
    // A longer value is cut to its first 2047 characters. A value of exactly 2047 characters comes
    // back whole.
    EXPECT_EQ(ini.ReadString("Msg", "long", ""), std::string(2047, 'v'));
    EXPECT_EQ(ini.ReadString("Msg", "exact", ""), std::string(2047, 'e'));
}

TEST_F(IniFileTest, ReadInteger) {
    PutFile(path, "[Tuning]\r\nhex=0x1F\r\nHEX2=0X10\r\ndollar=$10\r\ndec=42\r\nneg=-5\r\n"
                  "bad=abc\r\nempty=\r\nfloat=1.5\r\nhuge=99999999999\r\nbare=0x\r\n");
    const TIniFile ini(path);
    struct Case {
        const char* key;
        int value;
    };
    // The prefixes 0x, 0X and $ mean hexadecimal, so 0x1F gives 31 and $10 gives 16. "hex2" finds
    // the key written as HEX2. Any value that is not a whole number within int range gives the
    // default -1. That covers 1.5, an empty value, a bare 0x, and 99999999999, which is above
    // 2147483647.
    const Case cases[] = {{"hex", 31},  {"hex2", 16}, {"dollar", 16}, {"dec", 42},
                          {"neg", -5},  {"bad", -1},  {"empty", -1},  {"float", -1},
                          {"huge", -1}, {"bare", -1}, {"missing", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.ReadInteger("Tuning", c.key, -1), c.value);
    }
}

TEST_F(IniFileTest, ReadBool) {
    PutFile(path, "[Interface]\r\none=1\r\nzero=0\r\ntwo=2\r\nabc=abc\r\nempty=\r\n");
    const TIniFile ini(path);
    struct Case {
        const char* key;
        bool whenDefaultFalse;
        bool whenDefaultTrue;
    };
    // Any number other than 0 reads as true, "2" included. Text, an empty value and a missing key
    // all give the default, so only those cases differ between the two default columns.
    const Case cases[] = {{"one", true, true},  {"zero", false, false}, {"two", true, true},
                          {"abc", false, true}, {"empty", false, true}, {"missing", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.ReadBool("Interface", c.key, false), c.whenDefaultFalse);
        EXPECT_EQ(ini.ReadBool("Interface", c.key, true), c.whenDefaultTrue);
    }
}

TEST_F(IniFileTest, ReadFloatFollowsTheLocale) {
    PutFile(path, "[Interface]\r\npoint=0.3\r\ncomma=0,3\r\nbad=x\r\nempty=\r\n");
    const TIniFile ini(path);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Interface", "point", 9.0), 0.3);
    // With '.' as the decimal separator, "0,3" does not parse and gives the default.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Interface", "comma", 9.0), 9.0);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Interface", "bad", 9.0), 9.0);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Interface", "empty", 9.0), 9.0);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Interface", "missing", 9.0), 9.0);

    // After the separator becomes ',', the same TIniFile object parses the other form and rejects
    // "0.3".
    win32sim::SetDecimalSeparator(',');
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Interface", "comma", 9.0), 0.3);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Interface", "point", 9.0), 9.0);
}

TEST_F(IniFileTest, WritesAndReadsBack) {
    PutFile(path, "[Interface]\r\nother=keep\r\n");
    TIniFile ini(path);
    ini.WriteString("Interface", "language", "Rus");
    ini.WriteInteger("Interface", "Alphavalue", -200);
    ini.WriteBool("Interface", "Regions", true);
    ini.WriteBool("Interface", "Animation", false);
    // double(0.3f) is not exactly 0.3. It is written with 15 significant digits, which is enough
    // to read back and narrow to 0.3f exactly.
    ini.WriteFloat("Interface", "mouspeedstep", double(0.3f));

    // A second TIniFile reads the values back, so the checks cover what reached the file. The key
    // "other", which was already there, must be kept.
    const TIniFile again(path);
    EXPECT_EQ(again.ReadString("Interface", "language", ""), "Rus");
    EXPECT_EQ(again.ReadString("Interface", "Alphavalue", ""), "-200");
    EXPECT_EQ(again.ReadInteger("Interface", "Alphavalue", 0), -200);
    EXPECT_EQ(again.ReadString("Interface", "Regions", ""), "1");
    EXPECT_EQ(again.ReadString("Interface", "Animation", ""), "0");
    EXPECT_EQ(again.ReadString("Interface", "mouspeedstep", ""), "0.300000011920929");
    EXPECT_EQ(static_cast<float>(again.ReadFloat("Interface", "mouspeedstep", 0.0)), 0.3f);
    EXPECT_EQ(again.ReadString("Interface", "other", ""), "keep");
}

TEST_F(IniFileTest, WriteFloatUsesTheLocaleSeparator) {
    win32sim::SetDecimalSeparator(',');
    TIniFile ini(path);
    ini.WriteFloat("Interface", "mouspeedstep", double(0.3f));
    EXPECT_EQ(ini.ReadString("Interface", "mouspeedstep", ""), "0,300000011920929");
    // The comma form is what lands in the raw file text, not just what ReadString returns.
    EXPECT_NE(GetFile(path).find("mouspeedstep=0,300000011920929"), std::string::npos);
    EXPECT_EQ(static_cast<float>(ini.ReadFloat("Interface", "mouspeedstep", 0.0)), 0.3f);
}

TEST_F(IniFileTest, WriteFailureThrows) {
    // Writing fails both on drive Q: and in a folder that does not exist.
    for (const char* file : {"Q:\\config.ini", "C:\\nofolder\\config.ini"}) {
        SCOPED_TRACE(file);
        TIniFile ini(file);
        try {
            ini.WriteString("Interface", "language", "Rus");
            FAIL() << "no error";
        } catch (const EIniFileException& e) {
            // The message names the file path as it was passed in.
            EXPECT_EQ(e.Message, std::string("Unable to write to ") + file);
        }
        EXPECT_THROW(ini.WriteInteger("Interface", "Alpha", 1), EIniFileException);
        EXPECT_THROW(ini.WriteBool("Interface", "Alpha", true), EIniFileException);
        EXPECT_THROW(ini.WriteFloat("Interface", "Alpha", 1.5), EIniFileException);
    }
}

TEST_F(IniFileTest, SectionAndValueExistWithoutRegardToCase) {
    constexpr auto section = cp1251::Literal("Меню");
    constexpr auto sectionLower = cp1251::Literal("меню");
    PutFile(path, "[Interface]\r\nRegions=1\r\n[Empty]\r\n[" + std::string(section.view()) +
                      "]\r\nNExit=x\r\n");
    const TIniFile ini(path);
    EXPECT_TRUE(ini.SectionExists("interface"));
    EXPECT_TRUE(ini.SectionExists(std::string(sectionLower.view())));
    // [Empty] has no key under it, so it does not count as an existing section.
    EXPECT_FALSE(ini.SectionExists("Empty")) << "a section needs a key";
    EXPECT_FALSE(ini.SectionExists("Tuning"));
    EXPECT_TRUE(ini.ValueExists("INTERFACE", "regions"));
    // The cp1251 section name matches its lower-case form. Case folding therefore covers those
    // letters as well as ASCII.
    EXPECT_TRUE(ini.ValueExists(std::string(sectionLower.view()), "nexit"));
    EXPECT_FALSE(ini.ValueExists("Interface", "Animation"));
    EXPECT_FALSE(ini.ValueExists("Tuning", "Regions"));
    EXPECT_FALSE(TIniFile(Prog("none.ini")).SectionExists("Interface"));
}

TEST_F(IniFileTest, ReadSectionAndSections) {
    PutFile(path, "[First]\r\nb=1\r\na=2\r\n[Second]\r\nx=3\r\n[Third]\r\n");
    const TIniFile ini(path);
    TStringList keys;
    keys.Add("stale");
    // ReadSection replaces the list's contents, so "stale" is gone. Keys keep their file order, b
    // then a, and the section name is matched without regard to case.
    ini.ReadSection("first", keys);
    EXPECT_EQ(Lines(keys), (std::vector<std::string>{"b", "a"}));
    // A missing section leaves the list empty rather than unchanged.
    ini.ReadSection("Missing", keys);
    EXPECT_EQ(keys.Count(), 0);

    TStringList sections;
    sections.Add("stale");
    // ReadSections lists [Third] even though it has no keys, unlike SectionExists.
    ini.ReadSections(sections);
    EXPECT_EQ(Lines(sections), (std::vector<std::string>{"First", "Second", "Third"}));
}

TEST_F(IniFileTest, LongSectionsLoseNoKey) {
    std::string text = "[Big]\r\n";
    std::vector<std::string> expected;
    // The 3000 key names and 1000 section names add up to more than 60,000 characters, far beyond
    // the 2047-character cut that ReadString applies. Both lists must still come back whole and in
    // file order.
    for (int i = 0; i < 3000; ++i) {
        expected.push_back("key_with_a_long_name_" + std::to_string(i));
        text += expected.back() + "=v\r\n";
    }
    std::vector<std::string> expectedSections;
    for (int i = 0; i < 1000; ++i) {
        expectedSections.push_back("Section_with_a_long_name_" + std::to_string(i));
        text += "[" + expectedSections.back() + "]\r\nk=v\r\n";
    }
    PutFile(path, text);
    const TIniFile ini(path);
    TStringList keys;
    ini.ReadSection("Big", keys);
    EXPECT_EQ(Lines(keys), expected);
    EXPECT_TRUE(ini.ValueExists("Big", "key_with_a_long_name_2999"));

    TStringList sections;
    ini.ReadSections(sections);
    // [Big] comes first in the file, so it heads the list of sections.
    expectedSections.insert(expectedSections.begin(), "Big");
    EXPECT_EQ(Lines(sections), expectedSections);
}

} // namespace
