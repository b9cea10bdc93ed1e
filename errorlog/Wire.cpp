/*
 * Turns calls into frames and back, and fixes their largest size. EncodeCall writes the method
 * byte, then each argument as a type byte and its little-endian value, behind a four-byte payload
 * length. DecodeCall reads a payload into a Call, refusing a cut-off value, an unknown type byte
 * or a Boolean byte other than 0 or 1. MatchesSignature then holds the decoded call to the same
 * per-method tables from which kMaxFrame is computed at compile time.
 */
#include "errorlog/Wire.h"

#include <algorithm>
#include <climits>
#include <span>

#include "errorlog/ErrorSchema.h"
#include "host/com/Error.h"

namespace Wire {

namespace {

// Least significant byte first: 0x01020304 is appended as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Reads bytes at to at+3 unchecked, so the caller must already know they are there.
std::uint32_t GetU32(std::string_view in, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<unsigned char>(in[at + i])} << (8 * i);
  return v;
}

// An argument as the interface declares it, with the most bytes that a
// legal text takes.
struct Argument {
  Type type;
  std::uint32_t mostBytes = 0;
};

constexpr std::uint32_t kBytesPerCharacter = 4;  // the longest UTF-8 sequence

// A text stored in the named field of a table.
template <std::size_t N>
consteval Argument Text(const ErrorSchema::FieldDef (&fields)[N], std::string_view field) {
  // Throwing inside a consteval function stops the compile, so a field name that yields no
  // positive length can never give a zero-byte bound.
  const std::int32_t characters = ErrorSchema::MostCharacters(fields, field);
  if (characters <= 0) throw "a text argument names a field the table does not hold";
  // For example, a field of 255 characters allows 1,020 bytes.
  return {String, kBytesPerCharacter * static_cast<std::uint32_t>(characters)};
}

using ErrorSchema::kErrorsFields;
using ErrorSchema::kMessagesFields;

// Each method's arguments, in the interface's order: a path as long as the
// system takes one; a message longer than its field is kept whole in
// MessageFull.
constexpr Argument kInitialize[] = {{String, PATH_MAX}, {Integer}, {Boolean}};
constexpr Argument kLogError[] = {
    Text(kErrorsFields, "ProductName"),      Text(kErrorsFields, "MessageFull"),
    Text(kErrorsFields, "LastDLLError"),     {Long},
    Text(kErrorsFields, "Source"),           Text(kErrorsFields, "Module"),
    Text(kErrorsFields, "Procedure"),        Text(kErrorsFields, "Line"),
    Text(kErrorsFields, "PropogationTrail"), Text(kErrorsFields, "MainFileVersion"),
    Text(kErrorsFields, "File2Version"),     Text(kErrorsFields, "File3Version"),
    Text(kErrorsFields, "File4Version"),     Text(kErrorsFields, "File5Version"),
    Text(kErrorsFields, "ExtraDiagnostics"),
};
constexpr Argument kLogMessage[] = {
    Text(kMessagesFields, "ProductName"),
    Text(kMessagesFields, "MessageFull"),
    {Boolean},
    Text(kMessagesFields, "MainFileVersion"),
    Text(kMessagesFields, "File2Version"),
    Text(kMessagesFields, "File3Version"),
    Text(kMessagesFields, "File4Version"),
    Text(kMessagesFields, "File5Version"),
    Text(kMessagesFields, "ExtraDiagnostics"),
};

// The payload of a call whose every argument is at its most.
template <std::size_t N>
consteval std::uint32_t MostPayload(const Argument (&arguments)[N]) {
  // For kInitialize this is 1 + (1+4+PATH_MAX) + (1+2) + (1+1), which is 4,107 where PATH_MAX is
  // 4096. An Absent argument costs only its type byte.
  std::uint32_t bytes = 1;  // the method
  for (const auto& a : arguments) {
    bytes += 1;  // the type
    switch (a.type) {
      case String:
        bytes += 4 + a.mostBytes;
        break;
      case Long:
        bytes += 4;
        break;
      case Integer:
        bytes += 2;
        break;
      case Boolean:
        bytes += 1;
        break;
      case Absent:
        break;
    }
  }
  return bytes;
}

// Emptiness is tested first. Any alternative not listed here raises a type mismatch.
Type TypeOf(const com::Variant& v) {
  const auto& value = v.value();
  if (v.IsEmpty()) return Absent;
  if (std::holds_alternative<std::string>(value)) return String;
  if (std::holds_alternative<std::int32_t>(value)) return Long;
  if (std::holds_alternative<std::int16_t>(value)) return Integer;
  if (std::holds_alternative<bool>(value)) return Boolean;
  com::Raise(com::errTypeMismatch);
}

}  // namespace

// Bounds the payload only: a whole frame may be four bytes longer, for its length field.
const std::uint32_t kMaxFrame =
    std::max({MostPayload(kInitialize), MostPayload(kLogError), MostPayload(kLogMessage)});

std::string EncodeCall(std::uint8_t method, const com::Args& args) {
  std::string payload(1, static_cast<char>(method));
  for (const auto& a : args) {
    const Type t = TypeOf(a);
    payload += static_cast<char>(t);
    const auto& value = a.value();
    switch (t) {
      case String: {
        const auto& s = std::get<std::string>(value);
        PutU32(payload, static_cast<std::uint32_t>(s.size()));
        payload += s;
        break;
      }
      case Long:
        PutU32(payload, static_cast<std::uint32_t>(std::get<std::int32_t>(value)));
        break;
      case Integer: {
        const auto v = static_cast<std::uint16_t>(std::get<std::int16_t>(value));
        payload += static_cast<char>(v & 0xFF);
        payload += static_cast<char>(v >> 8);
        break;
      }
      case Boolean:
        payload += static_cast<char>(std::get<bool>(value) ? 1 : 0);
        break;
      case Absent:
        break;
    }
  }
  // Checked before the length is written, so an oversized call produces no frame at all.
  if (payload.size() > kMaxFrame) com::Raise(com::errOverflow);
  std::string frame;
  PutU32(frame, static_cast<std::uint32_t>(payload.size()));
  return frame + payload;
}

// The header must hold at least four bytes, because GetU32 does not check.
std::uint32_t FrameLength(std::string_view header) {
  return GetU32(header, 0);
}

std::optional<Call> DecodeCall(std::string_view payload) {
  if (payload.empty()) return std::nullopt;
  Call call;
  call.method = static_cast<std::uint8_t>(payload[0]);
  std::size_t at = 1;
  // Each pass reads one type byte. Since at < size here, at stays within size after the increment.
  while (at < payload.size()) {
    const auto type = static_cast<std::uint8_t>(payload[at++]);
    switch (type) {
      case Absent:
        // An absent argument still takes its place in args, so later arguments keep their
        // positions.
        call.args.emplace_back();
        break;
      case String: {
        // Comparing the remaining size - at, rather than at + n, cannot wrap even when n is close
        // to 2^32.
        if (payload.size() - at < 4) return std::nullopt;
        const std::uint32_t n = GetU32(payload, at);
        at += 4;
        if (payload.size() - at < n) return std::nullopt;
        call.args.emplace_back(std::string(payload.substr(at, n)));
        at += n;
        break;
      }
      case Long:
        if (payload.size() - at < 4) return std::nullopt;
        call.args.emplace_back(static_cast<std::int32_t>(GetU32(payload, at)));
        at += 4;
        break;
      case Integer: {
        if (payload.size() - at < 2) return std::nullopt;
        // Low byte first: FF 7F gives 32767, and 00 80 gives 0x8000, which the cast below makes
        // -32768.
        const auto v = static_cast<std::uint16_t>(static_cast<unsigned char>(payload[at]) |
                                                  (static_cast<unsigned char>(payload[at + 1]) << 8));
        call.args.emplace_back(static_cast<std::int16_t>(v));
        at += 2;
        break;
      }
      case Boolean: {
        if (payload.size() - at < 1) return std::nullopt;
        const auto b = static_cast<unsigned char>(payload[at++]);
        // Any byte above 1 refuses the whole payload rather than reading as true.
        if (b > 1) return std::nullopt;
        call.args.emplace_back(b == 1);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  // A payload of just the method byte decodes to a call with no arguments. MatchesSignature then
  // rejects it, because every method's table has at least one argument.
  return call;
}

bool MatchesSignature(const Call& call) {
  std::span<const Argument> arguments;
  switch (call.method) {
    case Initialize:
      arguments = kInitialize;
      break;
    case LogError:
      arguments = kLogError;
      break;
    case LogMessage:
      arguments = kLogMessage;
      break;
    default:
      return false;
  }
  // The count must match exactly, so an Initialize without its flag must still send the flag as
  // type 0.
  if (call.args.size() != arguments.size()) return false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const Type t = TypeOf(call.args[i]);
    // Only Initialize's last argument is optional.
    const bool optional = call.method == Initialize && i == 2;
    // Only types are compared here. How long a text may be is bounded only by kMaxFrame.
    if (t != arguments[i].type && !(optional && t == Absent)) return false;
  }
  return true;
}

std::string EncodeAnswer() {
  std::string frame;
  // A length of 1 and a single zero byte: five bytes in all, as kAnswerSize states.
  PutU32(frame, 1);
  frame += '\0';
  return frame;
}

}  // namespace Wire
