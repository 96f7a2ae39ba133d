// The object base, the string list and the component base class.
#include "toolkit/classes.h"

#include "toolkit/exceptions.h"
#include "toolkit/sysutils.h"

#include "file_bytes.h"

#include <cp1251.h>
#include <windows.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

using toolkit_detail::FileHandle;
using toolkit_detail::kChunk;

namespace {

// Used by every index check in this file; the message carries the bad index, e.g. "List index out
// of bounds (5)".
[[noreturn]] void ThrowListIndex(int index) {
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace

const char* TObject::ClassName() const {
    return "TObject";
}

// ---- TStringList ----

const char* TStringList::ClassName() const {
    return "TStringList";
}

// Changing and Changed bracket every mutation below. OnChanging fires while lines_ still holds the
// old contents, and OnChange fires after the new ones are in place.
void TStringList::Changing() {
    if (OnChanging)
        OnChanging(this);
}

void TStringList::Changed() {
    if (OnChange)
        OnChange(this);
}

int TStringList::Count() const {
    return static_cast<int>(lines_.size());
}

void TStringList::CheckIndex(int index) const {
    // Valid indexes are 0 to Count()-1; anything else throws EStringListError.
    if (index < 0 || index >= Count())
        ThrowListIndex(index);
}

std::string& TStringList::operator[](int index) {
    CheckIndex(index);
    return lines_[static_cast<std::size_t>(index)];
}

const std::string& TStringList::operator[](int index) const {
    CheckIndex(index);
    return lines_[static_cast<std::size_t>(index)];
}

std::string& TStringList::Strings(int index) {
    return (*this)[index];
}

const std::string& TStringList::Strings(int index) const {
    return (*this)[index];
}

int TStringList::Add(std::string s) {
    Changing();
    lines_.push_back(std::move(s));
    Changed();
    // The new line was pushed to the end, so its index is Count()-1.
    return Count() - 1;
}

void TStringList::Insert(int index, std::string s) {
    // Unlike CheckIndex, this allows index == Count(), which appends.
    if (index < 0 || index > Count())
        ThrowListIndex(index);
    Changing();
    lines_.insert(lines_.begin() + index, std::move(s));
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    Changing();
    lines_.erase(lines_.begin() + index);
    Changed();
}

void TStringList::Put(int index, std::string s) {
    CheckIndex(index);
    Changing();
    lines_[static_cast<std::size_t>(index)] = std::move(s);
    Changed();
}

void TStringList::Clear() {
    Changing();
    lines_.clear();
    Changed();
}

void TStringList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(lines_[static_cast<std::size_t>(index1)], lines_[static_cast<std::size_t>(index2)]);
    Changed();
}

// Both indexes must already be valid. After the erase, newIndex refers to the shortened list, so
// the line ends up at newIndex in the final list. Example: ["a","b","c"] with Move(0,2) gives
// ["b","c"] after the erase and ["b","c","a"] after the insert. An equal pair fires no events.
void TStringList::Move(int curIndex, int newIndex) {
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    if (curIndex == newIndex)
        return;
    Changing();
    std::string s = std::move(lines_[static_cast<std::size_t>(curIndex)]);
    lines_.erase(lines_.begin() + curIndex);
    lines_.insert(lines_.begin() + newIndex, std::move(s));
    Changed();
}

int TStringList::IndexOf(const std::string& s) const {
    // Compares without regard to case and returns the first match.
    for (int i = 0; i < Count(); ++i)
        if (AnsiSameText(lines_[static_cast<std::size_t>(i)], s))
            return i;
    return -1;
}

std::string TStringList::Text() const {
    // Every line, the last one included, is followed by CRLF, and the size is added up first to
    // reserve once. Example: {"a","bc"} gives "a\r\nbc\r\n", 7 bytes.
    std::size_t size = 0;
    for (const auto& line : lines_)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void TStringList::SetText(const std::string& text) {
    // CR, LF and a CR LF pair each end one line, so "a\r\n\r\nb" gives "a", "", "b". A final
    // terminator adds no empty line, and "\n\r" counts as two breaks. The lines are built in a
    // local vector, so a failure while splitting leaves lines_ unchanged and fires no events.
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text, start, i - start);
            ++i;
            if (c == '\r' && i < text.size() && text[i] == '\n')
                ++i;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        lines.emplace_back(text, start, text.size() - start);
    Changing();
    lines_ = std::move(lines);
    Changed();
}

void TStringList::Assign(const TStringList& source) {
    // Assigning a list to itself returns early without firing OnChanging or OnChange.
    if (this == &source)
        return;
    Changing();
    lines_ = source.lines_;
    Changed();
}

std::string TStringList::Names(int index) const {
    const std::string& line = (*this)[index];
    // Names and ValueFromIndex split at the first '=', so "a=b=c" gives the name "a" and the value
    // "b=c". A line with no '=' gives empty strings for both.
    const std::size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int index) const {
    const std::string& line = (*this)[index];
    const std::size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

std::string TStringList::Values(const std::string& name) const {
    const int index = IndexOfName(name);
    return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStringList::SetValue(const std::string& name, const std::string& value) {
    const int index = IndexOfName(name);
    // An empty value deletes the pair, and an unknown name appends "name=value". A known name has
    // its line rewritten in place, using the caller's spelling of the name.
    if (value.empty()) {
        if (index >= 0)
            Delete(index);
    } else if (index < 0) {
        Add(name + "=" + value);
    } else {
        Changing();
        lines_[static_cast<std::size_t>(index)] = name + "=" + value;
        Changed();
    }
}

int TStringList::IndexOfName(const std::string& name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string& line = lines_[static_cast<std::size_t>(i)];
        const std::size_t eq = line.find('=');
        // Only the text before the first '=' is compared, without regard to case, by cp1251 rules;
        // lines with no '=' never match.
        if (eq != std::string::npos &&
            cp1251::EqualNoCase(std::string_view(line).substr(0, eq), name))
            return i;
    }
    return -1;
}

void TStringList::LoadFromFile(const std::string& windowsPath) {
    const std::string text = toolkit_detail::ReadFileBytes(windowsPath);
    // A memory failure while splitting becomes EOutOfMemory; errors from ReadFileBytes pass
    // through unchanged.
    try {
        SetText(text);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory");
    }
}

void TStringList::SaveToFile(const std::string& windowsPath) const {
    const std::string text = Text();
    // CREATE_ALWAYS replaces any existing file, and share mode 0 keeps others from opening it
    // while it is written.
    FileHandle file(CreateFileA(windowsPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        throw EFCreateError("Cannot create file \"" + windowsPath + "\"");
    std::size_t done = 0;
    // WriteFile may write less than asked, so the loop advances by what was written, in pieces of
    // at most kChunk. A write of zero bytes is treated as an error so the loop cannot spin.
    while (done < text.size()) {
        const std::size_t want = std::min(kChunk, text.size() - done);
        DWORD written = 0;
        if (!WriteFile(file.Get(), text.data() + done, static_cast<DWORD>(want), &written,
                       nullptr) ||
            written == 0)
            throw EWriteError("Stream write error");
        done += written;
    }
}

// ---- TComponent ----

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    // Registers with the owner so the owner's destructor will delete this component.
    if (owner_)
        owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    // Owned components are deleted from the last one back. Each child's owner_ is cleared first,
    // so its own destructor does not search this list. BeforeDestruction runs before each delete,
    // as it does in Free.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        c->owner_ = nullptr;
        c->BeforeDestruction();
        delete c;
    }
    // Then this component leaves its own owner's list, so the owner does not delete it a second
    // time.
    if (owner_) {
        auto& list = owner_->components_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

TComponent* TComponent::Owner() const {
    return owner_;
}

int TComponent::ComponentCount() const {
    return static_cast<int>(components_.size());
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        ThrowListIndex(index);
    return components_[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    // An empty name never matches. Only directly owned components are searched, without regard to
    // case.
    if (name.empty())
        return nullptr;
    for (TComponent* c : components_)
        if (AnsiSameText(c->Name, name))
            return c;
    return nullptr;
}

const char* TComponent::ClassName() const {
    return "TComponent";
}

void TComponent::Free() {
    // Runs the BeforeDestruction hook while the object is still whole, then deletes it, so it only
    // suits heap objects.
    BeforeDestruction();
    delete this;
}
