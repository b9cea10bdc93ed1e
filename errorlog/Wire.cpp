#include "errorlog/Wire.h"

#include "host/com/Error.h"

namespace Wire {

namespace {

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t GetU32(std::string_view in, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<unsigned char>(in[at + i])} << (8 * i);
  return v;
}

// The declared types of each method's arguments, in the interface's order.
constexpr Type kInitialize[] = {String, Integer, Boolean};
constexpr Type kLogError[] = {String, String, String, Long,   String, String, String, String,
                              String, String, String, String, String, String, String};
constexpr Type kLogMessage[] = {String, String, Boolean, String, String, String, String, String, String};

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
  if (payload.size() > kMaxFrame) com::Raise(com::errOverflow);
  std::string frame;
  PutU32(frame, static_cast<std::uint32_t>(payload.size()));
  return frame + payload;
}

std::uint32_t FrameLength(std::string_view header) {
  return GetU32(header, 0);
}

std::optional<Call> DecodeCall(std::string_view payload) {
  if (payload.empty()) return std::nullopt;
  Call call;
  call.method = static_cast<std::uint8_t>(payload[0]);
  std::size_t at = 1;
  while (at < payload.size()) {
    const auto type = static_cast<std::uint8_t>(payload[at++]);
    switch (type) {
      case Absent:
        call.args.emplace_back();
        break;
      case String: {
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
        const auto v = static_cast<std::uint16_t>(static_cast<unsigned char>(payload[at]) |
                                                  (static_cast<unsigned char>(payload[at + 1]) << 8));
        call.args.emplace_back(static_cast<std::int16_t>(v));
        at += 2;
        break;
      }
      case Boolean: {
        if (payload.size() - at < 1) return std::nullopt;
        const auto b = static_cast<unsigned char>(payload[at++]);
        if (b > 1) return std::nullopt;
        call.args.emplace_back(b == 1);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return call;
}

bool MatchesSignature(const Call& call) {
  const Type* types = nullptr;
  std::size_t count = 0;
  switch (call.method) {
    case Initialize:
      types = kInitialize;
      count = std::size(kInitialize);
      break;
    case LogError:
      types = kLogError;
      count = std::size(kLogError);
      break;
    case LogMessage:
      types = kLogMessage;
      count = std::size(kLogMessage);
      break;
    default:
      return false;
  }
  if (call.args.size() != count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const Type t = TypeOf(call.args[i]);
    // Only Initialize's last argument is optional.
    const bool optional = call.method == Initialize && i == 2;
    if (t != types[i] && !(optional && t == Absent)) return false;
  }
  return true;
}

std::string EncodeAnswer() {
  std::string frame;
  PutU32(frame, 1);
  frame += '\0';
  return frame;
}

}  // namespace Wire
