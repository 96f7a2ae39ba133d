// The fake receiver of the library's tests.
#include "fake_receiver.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace {
// The one length byte caps a code at 255 stored bytes. The extra 8 let an 8-byte read that starts
// at any Value up to 255 stay inside the vector: 255 + 8 = 263, which fits in 266.
constexpr std::size_t kCodeArea = 3 + 255 + 8; // header, the longest code, one chunk beyond
}

// File holds a reference to its owner, so the FakeReceiver must outlive every File it hands out;
// requests and closes go straight back to it.
class FakeReceiver::File : public win32sim::DeviceFile {
public:
    explicit File(FakeReceiver& owner) : owner_(owner) {}
    BOOL Control(DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength,
                 DWORD* bytesReturned, DWORD* error) override {
        return owner_.Control(code, in, inLength, out, outLength, bytesReturned, error);
    }
    void Close() override { owner_.CloseFile(); }

private:
    FakeReceiver& owner_;
};

// A zero-filled area has length byte 0, so no code is held at the start.
FakeReceiver::FakeReceiver() : codeArea_(kCodeArea, 0) {}

FakeReceiver::~FakeReceiver() {
    // The unmapped length must equal the 4096 bytes mapped in ShareOverlapCounter.
    if (shared_ != nullptr)
        ::munmap(shared_, 4096);
}

void FakeReceiver::HoldCode(const std::vector<BYTE>& stored, BYTE sequence, BYTE ringStart) {
    std::lock_guard guard(lock_);
    // The whole area is cleared first so bytes of a longer earlier code do not remain. Example:
    // HoldCode({10, 20}, 5, 0) gives [2, 5, 0, 10, 20, 0, ...].
    std::fill(codeArea_.begin(), codeArea_.end(), 0);
    codeArea_[0] = static_cast<BYTE>(stored.size());
    codeArea_[1] = sequence;
    codeArea_[2] = ringStart;
    std::copy(stored.begin(), stored.end(), codeArea_.begin() + 3);
}

// The data bytes are left as they are, so the length can claim more bytes than the area holds.
void FakeReceiver::SetCodeHeader(BYTE length, BYTE sequence, BYTE ringStart) {
    std::lock_guard guard(lock_);
    codeArea_[0] = length;
    codeArea_[1] = sequence;
    codeArea_[2] = ringStart;
}

void FakeReceiver::SetReply(BYTE command, std::vector<BYTE> reply) {
    std::lock_guard guard(lock_);
    replies_[command] = std::move(reply);
}

void FakeReceiver::ShortenReplies(BYTE command, int value, DWORD length) {
    std::lock_guard guard(lock_);
    // A value of -1 makes a key that matches every Value of the command, next to any exact key.
    shortened_[{command, value}] = length;
}

void FakeReceiver::SilenceTries(int count) {
    std::lock_guard guard(lock_);
    silentTries_ = count;
}

void FakeReceiver::RefuseOpens(bool refuse) {
    std::lock_guard guard(lock_);
    refuseOpens_ = refuse;
}

void FakeReceiver::FailRequests(bool fail) {
    std::lock_guard guard(lock_);
    failRequests_ = fail;
}

void FakeReceiver::SetDwell(std::chrono::microseconds dwell) {
    std::lock_guard guard(lock_);
    dwell_ = dwell;
}

void FakeReceiver::ShareOverlapCounter(const std::string& hostPath) {
    // On any failure shared_ stays null and overlaps are counted in this process only. The
    // descriptor can be closed after mmap because the mapping stays valid without it.
    const int fd = ::open(hostPath.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0)
        return;
    if (::ftruncate(fd, 4096) == 0) {
        void* memory = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory != MAP_FAILED)
            shared_ = static_cast<int*>(memory);
    }
    ::close(fd);
}

int FakeReceiver::Opens() const {
    std::lock_guard guard(lock_);
    return opens_;
}

int FakeReceiver::Closes() const {
    std::lock_guard guard(lock_);
    return closes_;
}

std::vector<FakeReceiver::Request> FakeReceiver::Requests() const {
    std::lock_guard guard(lock_);
    return requests_;
}

int FakeReceiver::Overlaps() const {
    // Both counters are atomics, so no lock is taken; the shared count is added only while the
    // mapping exists.
    int seen = overlaps_.load();
    if (shared_ != nullptr)
        seen += std::atomic_ref<int>(shared_[1]).load();
    return seen;
}

bool FakeReceiver::ContractKept() const {
    std::lock_guard guard(lock_);
    return contractKept_;
}

std::unique_ptr<win32sim::DeviceFile> FakeReceiver::Open(const std::string& dosName, DWORD* error) {
    std::lock_guard guard(lock_);
    // Refused opens are counted as well.
    ++opens_;
    if (refuseOpens_ || dosName != "VarnPlugUSB_0") {
        *error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    return std::make_unique<File>(*this);
}

void FakeReceiver::CloseFile() {
    std::lock_guard guard(lock_);
    ++closes_;
}

BOOL FakeReceiver::Control(DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength,
                           DWORD* bytesReturned, DWORD* error) {
    // fetch_add returns the previous count, so a nonzero value means another request was already
    // running. The dwell is read under the lock but slept without it, so requests can actually
    // overlap.
    if (inFlight_.fetch_add(1) != 0)
        ++overlaps_;
    if (shared_ != nullptr && std::atomic_ref<int>(shared_[0]).fetch_add(1) != 0)
        std::atomic_ref<int>(shared_[1]).fetch_add(1);
    std::chrono::microseconds dwell;
    {
        std::lock_guard guard(lock_);
        dwell = dwell_;
    }
    if (dwell.count() > 0)
        std::this_thread::sleep_for(dwell);

    BOOL result = TRUE;
    {
        std::lock_guard guard(lock_);
        // Any request outside the contract clears contractKept_, and nothing here sets it back to
        // true.
        if (code != IOCTL_RECEIVER_COMMAND || inLength != sizeof(TReceiverRequest) ||
            outLength != sizeof(TReceiverReply) || in == nullptr || out == nullptr) {
            contractKept_ = false;
            *error = ERROR_INVALID_PARAMETER;
            result = FALSE;
        } else {
            TReceiverRequest request;
            std::memcpy(&request, in, sizeof request);
            // The request is recorded before any fault is applied, so silenced and failed requests
            // still show up in Requests().
            requests_.push_back({request.Command, request.Value, request.Index});
            std::vector<BYTE> reply;
            if (request.Command == rcReadCodeBuffer) {
                // Example: Value 3 reads bytes 3 to 10, the first eight data bytes; Value 0 reads
                // the header and the first five.
                reply.assign(codeArea_.begin() + request.Value,
                             codeArea_.begin() + request.Value + 8);
            } else if (request.Command == rcAckCode) {
                // Only the length byte is cleared; the data bytes stay.
                codeArea_[0] = 0; // the code is dropped; the next one has a new number
                reply = {0};
            } else {
                const auto it = replies_.find(request.Command);
                // A command with no reply set answers one zero byte.
                reply = it != replies_.end() ? it->second : std::vector<BYTE>{0};
            }
            // The exact key and the -1 key are both applied in turn and can only shorten the
            // reply, so the smaller length wins.
            for (const auto& key : {std::make_pair(int{request.Command}, int{request.Value}),
                                    std::make_pair(int{request.Command}, -1)}) {
                const auto it = shortened_.find(key);
                if (it != shortened_.end() && it->second < reply.size())
                    reply.resize(it->second);
            }
            // A silenced try still returns TRUE, with zero bytes returned.
            if (silentTries_ != 0) {
                if (silentTries_ > 0)
                    --silentTries_;
                reply.clear();
            }
            // Failure comes after silence and overrides it: FALSE, ERROR_GEN_FAILURE and no bytes.
            if (failRequests_) {
                *error = ERROR_GEN_FAILURE;
                result = FALSE;
                reply.clear();
            }
            // No more than outLength bytes are copied, but *bytesReturned reports the full reply
            // size.
            std::memcpy(out, reply.data(), std::min<std::size_t>(reply.size(), outLength));
            *bytesReturned = static_cast<DWORD>(reply.size());
        }
    }
    // Both in-flight counts are lowered on every path, including broken-contract requests, so
    // later overlap checks start from the right count.
    if (shared_ != nullptr)
        std::atomic_ref<int>(shared_[0]).fetch_sub(1);
    inFlight_.fetch_sub(1);
    return result;
}
