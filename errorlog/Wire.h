// The frames between the logging client and the error-log server.
//
// A request is a frame: a 32-bit little-endian length of what follows, one
// byte for the method (1 Initialize, 2 LogError, 3 LogMessage), then the
// arguments in the interface's order, each a type byte and its value:
// 0 absent (an optional argument not given), 1 string (32-bit little-endian
// byte length, then UTF-8 bytes), 2 32-bit signed integer, 3 16-bit signed
// integer (both little-endian), 4 Boolean (one byte, 0 or 1). The answer,
// sent when the work is done, is a frame of one byte, 0. A malformed frame
// gets no answer: the server closes that connection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/com/Variant.h"

namespace Wire {

enum Method : std::uint8_t { Initialize = 1, LogError = 2, LogMessage = 3 };
enum Type : std::uint8_t { Absent = 0, String = 1, Long = 2, Integer = 3, Boolean = 4 };

// The largest frame either side accepts: the largest call whose every
// argument is at its most, a text as many characters as the field that
// stores it keeps (a message as its memo keeps it whole), each character
// at most four bytes. A call may spend that room as it likes (a text longer
// than its field is cut when stored), but a connection never holds more
// than the largest legal record needs.
extern const std::uint32_t kMaxFrame;

struct Call {
  std::uint8_t method = 0;
  com::Args args;  // Empty for an absent argument
};

// The whole frame, length included. Arguments must be Empty, string, Long,
// Integer or Boolean; anything else raises a type mismatch.
std::string EncodeCall(std::uint8_t method, const com::Args& args);

// The length field of a frame's first four bytes.
std::uint32_t FrameLength(std::string_view header);

// Decodes what follows the length; nothing when the payload is malformed.
std::optional<Call> DecodeCall(std::string_view payload);

// Whether a call has the method's arguments: count and types as the
// interface declares them.
bool MatchesSignature(const Call& call);

// The answer frame.
std::string EncodeAnswer();
inline constexpr std::size_t kAnswerSize = 5;

}  // namespace Wire
