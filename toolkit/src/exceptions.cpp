// The toolkit's error classes.
#include "toolkit/exceptions.h"

#include <utility>

Exception::Exception(std::string message) : Message(std::move(message)) {}

// The pointer refers into Message, so it lasts only as long as this exception and its Message.
const char* Exception::what() const noexcept {
    return Message.c_str();
}
