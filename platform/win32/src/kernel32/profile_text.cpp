// The parser and editor of profile (ini) texts: one pass over the lines, edits by byte ranges.
#include "profile_text.h"

#include "cp1251.h"

namespace win32sim::detail {
namespace {

// Only space and tab count as blanks; CR and LF never reach here because the constructor splits
// lines on them.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Strips one pair of quotes only when the value starts and ends with the same quote character,
// double or single; a single quote character alone, or a value opened with one kind and closed
// with the other, stays as it is.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == '"' || value.front() == '\''))
        return value.substr(1, value.size() - 2);
    return value;
}

// Classifies the content of one line, without its break; begin is the line's offset in the whole
// text, so begin and end come out as absolute offsets, while next is left 0 for the constructor to
// fill in.
ProfileLine ParseLine(std::string_view content, std::size_t begin) {
    ProfileLine line{ProfileLine::Kind::Blank, begin, begin + content.size(), 0, {}, {}};
    std::size_t i = 0;
    while (i < content.size() && IsBlank(content[i]))
        ++i;
    if (i == content.size())
        return line;
    // A header needs a ']' somewhere after the '['; blanks before the '[' are allowed, and text
    // after the ']' is dropped, so "[ a ]x" names section "a".
    if (content[i] == '[') {
        const std::size_t close = content.find(']', i + 1);
        if (close != std::string_view::npos) {
            line.kind = ProfileLine::Kind::Section;
            line.name = Trim(content.substr(i + 1, close - i - 1));
            return line;
        }
        // Without its ']' the line is no header; like any other line it may be a key.
    }
    // The first '=' splits the name from the value, so later ones stay in the value: "k=a=b" gives
    // name k and value a=b. A line starting with ';' that holds an '=' is still a Key; only
    // KeyNames leaves it out.
    const std::size_t eq = content.find('=');
    if (eq == std::string_view::npos) {
        line.kind = ProfileLine::Kind::Other;
        return line;
    }
    line.kind = ProfileLine::Kind::Key;
    line.name = Trim(content.substr(0, eq));
    line.value = Trim(content.substr(eq + 1));
    return line;
}

} // namespace

// Breaks are CR LF, a lone CR or a lone LF, each counted as one break: "a\r\nb" gives lines begin
// 0, end 1, next 3 and begin 3, end 4, next 4. A final break adds no empty line, and an empty text
// gives no lines at all.
ProfileText::ProfileText(std::string_view text) : text_(text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        ProfileLine line = ParseLine(text.substr(pos, end - pos), pos);
        std::size_t next = end;
        if (end < text.size())
            next = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? end + 2
                                                                                         : end + 1;
        line.next = next;
        lines_.push_back(line);
        pos = next;
    }
}

// A linear scan from index from; WithoutSection passes the end of a section to reach later headers
// of the same name.
std::size_t ProfileText::FindSection(std::string_view section, std::size_t from) const {
    for (std::size_t i = from; i < lines_.size(); ++i)
        if (lines_[i].kind == ProfileLine::Kind::Section &&
            cp1251::EqualNoCase(lines_[i].name, section))
            return i;
    return kNone;
}

// Stops at the next header or at the line count; lines before the first header belong to no
// section and are never searched.
std::size_t ProfileText::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != ProfileLine::Kind::Section)
        ++i;
    return i;
}

std::size_t ProfileText::FindKey(std::string_view key, std::size_t from, std::size_t to) const {
    for (std::size_t i = from; i < to; ++i)
        if (lines_[i].kind == ProfileLine::Kind::Key && cp1251::EqualNoCase(lines_[i].name, key))
            return i;
    return kNone;
}

// A name whose header occurs twice is listed twice, once per header.
std::vector<std::string_view> ProfileText::SectionNames() const {
    std::vector<std::string_view> names;
    for (const auto& line : lines_)
        if (line.kind == ProfileLine::Kind::Section && !line.name.empty())
            names.push_back(line.name);
    return names;
}

// Only the first section of the name is listed; keys of a later section with the same name are
// not.
std::vector<std::string_view> ProfileText::KeyNames(std::string_view section) const {
    std::vector<std::string_view> names;
    const std::size_t header = FindSection(section);
    if (header == kNone)
        return names;
    for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
        if (lines_[i].kind == ProfileLine::Kind::Key && !lines_[i].name.empty() &&
            lines_[i].name.front() != ';')
            names.push_back(lines_[i].name);
    return names;
}

// A key that sits only in a second section of the same name is not found. A value written as ""
// reads as empty.
std::optional<std::string_view> ProfileText::Value(std::string_view section,
                                                   std::string_view key) const {
    const std::size_t header = FindSection(section);
    if (header == kNone)
        return std::nullopt;
    const std::size_t k = FindKey(key, header + 1, SectionEnd(header));
    if (k == kNone)
        return std::nullopt;
    return Unquote(lines_[k].value);
}

std::string ProfileText::WithValue(std::string_view section, std::string_view key,
                                   std::string_view value) const {
    std::string out;
    const std::size_t header = FindSection(section);
    // With no such section, a new one is appended at the end. A break is added first if the last
    // line lacks one, and a blank line separates it from a last line that is not blank:
    // "[a]\r\nx=1" becomes "[a]\r\nx=1\r\n\r\n[s]\r\nk=v\r\n".
    if (header == kNone) {
        out = text_;
        if (!lines_.empty()) {
            const ProfileLine& last = lines_.back();
            if (last.next == last.end)
                out += "\r\n";
            if (last.kind != ProfileLine::Kind::Blank)
                out += "\r\n";
        }
        out.append("[").append(section).append("]\r\n");
        out.append(key).append("=").append(value).append("\r\n");
        return out;
    }

    const std::size_t end = SectionEnd(header);
    const std::size_t k = FindKey(key, header + 1, end);
    // The whole line of an existing key, break included, is replaced. The stored name keeps its
    // spelling and case, but the blanks around '=' and any quotes are lost, and the break becomes
    // CR LF.
    if (k != kNone) {
        const ProfileLine& line = lines_[k];
        out.append(text_.substr(0, line.begin));
        out.append(line.name).append("=").append(value).append("\r\n");
        out.append(text_.substr(line.next));
        return out;
    }

    // A new key goes after the last key line, ahead of trailing blank and comment lines.
    std::size_t after = header;
    // after starts at the header, so in a section without keys the new key goes right after the
    // header.
    for (std::size_t i = header + 1; i < end; ++i)
        if (lines_[i].kind == ProfileLine::Kind::Key)
            after = i;
    // If the chosen line is the last of the text and has no break, one is added so that the new
    // line does not join it.
    const ProfileLine& line = lines_[after];
    out.append(text_.substr(0, line.next));
    if (line.next == line.end)
        out += "\r\n";
    out.append(key).append("=").append(value).append("\r\n");
    out.append(text_.substr(line.next));
    return out;
}

// Deleting removes every line of the key in its section (and every section of the name), so
// that an occurrence hidden behind the first one does not come to light afterwards.
std::optional<std::string> ProfileText::WithoutKey(std::string_view section,
                                                   std::string_view key) const {
    // Only the first section of the name is searched. Each matching line is cut together with its
    // break, and the bytes between cuts are copied: lines spanning [10,16) and [20,26) leave
    // text[0,10), text[16,20) and text[26,...).
    const std::size_t header = FindSection(section);
    if (header == kNone)
        return std::nullopt;
    std::string out;
    std::size_t copied = 0;
    bool found = false;
    for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
        if (lines_[i].kind != ProfileLine::Kind::Key || !cp1251::EqualNoCase(lines_[i].name, key))
            continue;
        out.append(text_.substr(copied, lines_[i].begin - copied));
        copied = lines_[i].next;
        found = true;
    }
    // Nothing matched, so the caller leaves the file unwritten.
    if (!found)
        return std::nullopt;
    out.append(text_.substr(copied));
    return out;
}

std::optional<std::string> ProfileText::WithoutSection(std::string_view section) const {
    std::string out;
    std::size_t copied = 0;
    bool found = false;
    // Each header of the name is cut with every line up to the next header. end - 1 is the
    // section's last line (the header itself in an empty section), so copied moves to the start of
    // what follows the section.
    for (std::size_t header = FindSection(section); header != kNone;) {
        const std::size_t end = SectionEnd(header);
        out.append(text_.substr(copied, lines_[header].begin - copied));
        copied = lines_[end - 1].next;
        found = true;
        header = FindSection(section, end);
    }
    if (!found)
        return std::nullopt;
    out.append(text_.substr(copied));
    return out;
}

} // namespace win32sim::detail
