// Tests of the string list: editing, text form, name=value lines and files.
#include <toolkit.h>

#include "sim_fixture.h"

#include <cp1251.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the string list: indexed editing and its bounds errors, lookup that ignores case, the
// text form with CR LF endings, name=value lines, and loading and saving files on the simulated
// machine of SimMachineTest. Lines copies a list into a std::vector through begin and end, so
// whole contents compare in one EXPECT_EQ, and ListOf builds a list by Add in the given order. The
// file tests write bytes with PutFile under Prog paths, then load them, or save a list and read it
// back with GetFile.
std::vector<std::string> Lines(const TStringList& list) {
    return std::vector<std::string>(list.begin(), list.end());
}

TStringList ListOf(std::initializer_list<const char*> lines) {
    TStringList list;
    for (const char* line : lines)
        list.Add(line);
    return list;
}

TEST(StringList, EditingKeepsOrder) {
    TStringList list;
    EXPECT_EQ(list.Count(), 0);
    // Add appends and returns the index of the new line.
    EXPECT_EQ(list.Add("b"), 0);
    EXPECT_EQ(list.Add("d"), 1);
    list.Insert(0, "a");
    list.Insert(2, "c");
    // Insert accepts Count as an index and appends there.
    list.Insert(4, "e");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    // Trace: Delete(1) leaves a, c, d, e, and Exchange(0, 3) swaps the ends to give e, c, d, a.
    list.Delete(1);
    list.Exchange(0, 3);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"e", "c", "d", "a"}));
    // Move takes the line out and puts it in at the new index: e leaves index 0 and lands last,
    // giving c, d, a, e.
    list.Move(0, 3);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"c", "d", "a", "e"}));
    list.Move(3, 0);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"e", "c", "d", "a"}));
    list[1] = "x";
    // Strings returns a reference, so += changes the stored line.
    list.Strings(2) += "y";
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"e", "x", "dy", "a"}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, IndexOutOfBoundsThrows) {
    TStringList list = ListOf({"a", "b"});
    const TStringList& constList = list;
    try {
        (void)list[2];
        FAIL() << "no error";
    } catch (const EStringListError& e) {
        // The message names the offending index.
        EXPECT_EQ(e.Message, "List index out of bounds (2)");
    }
    EXPECT_THROW((void)list[-1], EStringListError);
    EXPECT_THROW((void)constList[2], EStringListError);
    EXPECT_THROW((void)list.Strings(5), EStringListError);
    // Insert allows indices from 0 to Count, so 3 is past the end of a two-line list. Move needs
    // both of its indices below Count.
    EXPECT_THROW(list.Insert(3, "x"), EStringListError);
    EXPECT_THROW(list.Insert(-1, "x"), EStringListError);
    EXPECT_THROW(list.Delete(2), EStringListError);
    EXPECT_THROW(list.Exchange(0, 2), EStringListError);
    EXPECT_THROW(list.Move(2, 0), EStringListError);
    EXPECT_THROW(list.Move(0, 2), EStringListError);
    EXPECT_THROW(list.Move(2, 2), EStringListError);
    EXPECT_THROW((void)list.Names(2), EStringListError);
    EXPECT_THROW((void)list.ValueFromIndex(-1), EStringListError);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b"})) << "list unchanged";
}

TEST(StringList, IndexOfIgnoresCase) {
    constexpr auto upper = cp1251::Literal("Избранное");
    constexpr auto lower = cp1251::Literal("избранное");
    TStringList list = ListOf({"Alpha", "beta"});
    list.Add(std::string(upper.view()));
    // Matching ignores case, Cyrillic letters of code page 1251 included, but compares whole
    // lines: a prefix finds nothing, and so does an empty string when no line is empty.
    EXPECT_EQ(list.IndexOf("ALPHA"), 0);
    EXPECT_EQ(list.IndexOf("Beta"), 1);
    EXPECT_EQ(list.IndexOf(std::string(lower.view())), 2);
    EXPECT_EQ(list.IndexOf("alph"), -1);
    EXPECT_EQ(list.IndexOf(""), -1);
}

TEST(StringList, TextEndsEveryLineWithCrLf) {
    // Every line, the last one included, ends with CR LF. Empty and blank lines are kept as they
    // are.
    EXPECT_EQ(ListOf({"a", "", " b "}).Text(), "a\r\n\r\n b \r\n");
    EXPECT_EQ(TStringList().Text(), "");
}

TEST(StringList, SetTextLineEndings) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"one line without ending", "a", {"a"}},
        {"one line with ending", "a\r\n", {"a"}},
        {"CR LF", "a\r\nb", {"a", "b"}},
        {"LF alone", "a\nb\n", {"a", "b"}},
        {"CR alone", "a\rb\r", {"a", "b"}},
        {"empty line between", "a\r\n\r\nb", {"a", "", "b"}},
        {"only an ending", "\r\n", {""}},
        {"LF then CR", "a\n\rb", {"a", "", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"blanks kept", "  x \t\r\n", {"  x \t"}},
        {"NUL kept", std::string("a\0b", 3), {std::string("a\0b", 3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list = ListOf({"old"});
        // SetText replaces the old line. CR, LF and CR LF each end a line, so "a\n\rb" ends two
        // lines before b. A final ending does not add an empty line.
        list.SetText(c.text);
        EXPECT_EQ(Lines(list), c.lines);
    }
}

TEST(StringList, AssignCopies) {
    TStringList source = ListOf({"a", "b"});
    TStringList target = ListOf({"x"});
    target.Assign(source);
    // The later Add to source does not reach target, because Assign copied the lines.
    source.Add("c");
    EXPECT_EQ(Lines(target), (std::vector<std::string>{"a", "b"}));
    // Assigning a list to itself keeps its two lines.
    target.Assign(target);
    EXPECT_EQ(target.Count(), 2);
}

TEST(StringList, NamesAndValues) {
    const TStringList list = ListOf({"a=1", "B=2", "noeq", "c=x=y", "=empty", "b=second"});
    EXPECT_EQ(list.Names(0), "a");
    // A line without '=' has an empty name and an empty value.
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.Names(3), "c");
    EXPECT_EQ(list.Names(4), "");
    EXPECT_EQ(list.ValueFromIndex(0), "1");
    EXPECT_EQ(list.ValueFromIndex(2), "");
    // Only the first '=' splits the line: c=x=y gives the name c and the value x=y.
    EXPECT_EQ(list.ValueFromIndex(3), "x=y");
    EXPECT_EQ(list.ValueFromIndex(4), "empty");
    EXPECT_EQ(list.Values("b"), "2") << "first match, without regard to case";
    EXPECT_EQ(list.Values("missing"), "");
    EXPECT_EQ(list.Values("noeq"), "");
    EXPECT_EQ(list.IndexOfName("C"), 3);
    EXPECT_EQ(list.IndexOfName("noeq"), -1);
    // An empty name matches the line that starts with '=', at index 4.
    EXPECT_EQ(list.IndexOfName(""), 4);
}

TEST(StringList, SetValue) {
    TStringList list = ListOf({"a=1", "B=2", "c=3"});
    // The matching line is rewritten with the name as passed, so B=2 becomes b=20.
    list.SetValue("b", "20");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a=1", "b=20", "c=3"})) << "in place";
    list.SetValue("new", "v");
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list[3], "new=v");
    // An empty value deletes the matching line; for a name that is absent it does nothing.
    list.SetValue("A", "");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"b=20", "c=3", "new=v"})) << "deleted";
    list.SetValue("absent", "");
    EXPECT_EQ(list.Count(), 3);
}

class StringListFileTest : public SimMachineTest {};

TEST_F(StringListFileTest, LoadFromFileSplitsLines) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"LF", "one\ntwo\n", {"one", "two"}},
        {"CR", "one\rtwo\r", {"one", "two"}},
        {"last line unterminated", "one\r\ntwo", {"one", "two"}},
        {"empty file", "", {}},
        {"empty line kept", "a\r\n\r\nb", {"a", "", "b"}},
        {"code page 1251 bytes", "\xC8\xE7\xE1\xF0\r\n", {"\xC8\xE7\xE1\xF0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rewrites the same file and loads it into a list holding "stale", which must be
        // replaced.
        PutFile(Prog("Bin\\favoritAudio.bin"), c.bytes);
        TStringList list = ListOf({"stale"});
        list.LoadFromFile(Prog("Bin\\favoritAudio.bin"));
        EXPECT_EQ(Lines(list), c.lines);
    }
}

TEST_F(StringListFileTest, LoadFromFileFindsThePathWithoutRegardToCase) {
    PutFile(Prog("PL\\playlists.aud"), "x\r\n");
    TStringList list;
    // This path differs in case from the stored one in every part and still names the same file.
    list.LoadFromFile("c:\\TAVRIN RC\\pl\\PLAYLISTS.AUD");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"x"}));
}

TEST_F(StringListFileTest, LargeFileReadWhole) {
    std::string bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    PutFile(Prog("big.txt"), bytes);
    TStringList list;
    list.LoadFromFile(Prog("big.txt"));
    ASSERT_EQ(list.Count(), 200000);
    EXPECT_EQ(list[199999], "line 199999");
}

TEST_F(StringListFileTest, MissingFileThrowsAndKeepsTheList) {
    TStringList list = ListOf({"kept"});
    for (const char* path : {"C:\\Tavrin RC\\missing.txt", "C:\\nofolder\\x.txt", "Q:\\x.txt"}) {
        SCOPED_TRACE(path);
        try {
            // The three paths fail for different reasons (missing file, missing folder, missing
            // drive), and each raises EFOpenError naming the path.
            list.LoadFromFile(path);
            FAIL() << "no error";
        } catch (const EFOpenError& e) {
            EXPECT_NE(e.Message.find(path), std::string::npos) << e.Message;
        }
        // A failed load leaves the list as it was.
        EXPECT_EQ(Lines(list), (std::vector<std::string>{"kept"}));
    }
}

TEST_F(StringListFileTest, FolderCannotBeLoaded) {
    MakeDir(Prog("Bin"));
    TStringList list;
    // A folder path fails like a missing file.
    EXPECT_THROW(list.LoadFromFile(Prog("Bin")), EFOpenError);
}

TEST_F(StringListFileTest, SaveToFileWritesCrLfAndReplaces) {
    PutFile(Prog("Bin\\favoritVideo.bin"), "old contents that are longer\r\n");
    const TStringList list = ListOf({"a", "", "\xC1\xE2"});
    // Saving truncates the file, so the longer old contents are gone, and every line ends with CR
    // LF.
    list.SaveToFile(Prog("Bin\\favoritVideo.bin"));
    EXPECT_EQ(GetFile(Prog("Bin\\favoritVideo.bin")), "a\r\n\r\n\xC1\xE2\r\n");

    TStringList back;
    back.LoadFromFile(Prog("Bin\\favoritVideo.bin"));
    EXPECT_EQ(Lines(back), Lines(list));
}

TEST_F(StringListFileTest, EmptyListSavesEmptyFile) {
    TStringList().SaveToFile(Prog("empty.txt"));
    // Saving an empty list still creates the file.
    ASSERT_TRUE(Exists(Prog("empty.txt")));
    EXPECT_EQ(GetFile(Prog("empty.txt")), "");
}

TEST_F(StringListFileTest, SaveToFileThatCannotBeCreatedThrows) {
    const TStringList list = ListOf({"a"});
    for (const char* path : {"C:\\nofolder\\x.txt", "Q:\\x.txt"}) {
        SCOPED_TRACE(path);
        try {
            list.SaveToFile(path);
            FAIL() << "no error";
        } catch (const EFCreateError& e) {
            EXPECT_NE(e.Message.find(path), std::string::npos) << e.Message;
        }
    }
    MakeDir(Prog("Bin"));
    // A path that is a folder cannot be created as a file.
    EXPECT_THROW(list.SaveToFile(Prog("Bin")), EFCreateError);
}

} // namespace
