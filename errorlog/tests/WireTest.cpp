/*
 * Tests the framing of calls between client and server. EncodeCall turns a method and its
 * com::Args into a frame, DecodeCall parses the frame's payload back into a method and typed
 * arguments, and MatchesSignature checks those arguments against what the method takes. The tests
 * cover round trips that keep each argument's type, payloads that are refused at decoding or at
 * the signature check, and the size limit Wire::kMaxFrame.
 */
#include <gtest/gtest.h>

#include "errorlog/ErrorSchema.h"
#include "errorlog/Wire.h"
#include "host/com/Error.h"
#include "host/com/ErrorNumberOf.h"

namespace {

std::string Payload(const std::string& frame) {
  return frame.substr(4);
}

TEST(WireTest, CallsRoundTripWithTheirTypes) {
  // A string, a 16-bit integer and an empty Variant, so the round trip must keep three different
  // argument types apart.
  const com::Args args = {std::string("C:/Logs/PLHERRORS.MDB"), std::int16_t{-2}, com::Variant()};
  const std::string frame = Wire::EncodeCall(Wire::Initialize, args);
  EXPECT_EQ(Wire::FrameLength(frame), frame.size() - 4);
  // Pins the first ten bytes exactly, so any change to the frame layout fails here even if
  // encoding and decoding still agree with each other.
  EXPECT_EQ(frame.substr(0, 10), std::string("\x1F\x00\x00\x00\x01\x01\x15\x00\x00\x00", 10));
  const auto call = Wire::DecodeCall(Payload(frame));
  ASSERT_TRUE(call);
  EXPECT_EQ(call->method, Wire::Initialize);
  ASSERT_EQ(call->args.size(), 3u);
  EXPECT_EQ(call->args[0].AsString(), "C:/Logs/PLHERRORS.MDB");
  EXPECT_EQ(call->args[1].AsInteger(), -2);
  EXPECT_TRUE(call->args[2].IsEmpty());
  EXPECT_TRUE(Wire::MatchesSignature(*call));
  EXPECT_EQ(Wire::EncodeAnswer(), std::string("\x01\x00\x00\x00\x00", 5));

  // LogMessage takes nine arguments with a Boolean third; the text with a non-ASCII letter and CR
  // LF must come back byte for byte.
  com::Args message = {"PLH3", "é\r\n", true, "v", "", "", "", "", ""};
  const auto back = Wire::DecodeCall(Payload(Wire::EncodeCall(Wire::LogMessage, message)));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->args[1].AsString(), "é\r\n");
  EXPECT_TRUE(back->args[2].AsBool());
  EXPECT_TRUE(Wire::MatchesSignature(*back));
  com::Args error(15, com::Variant(std::string("x")));
  // The lowest 32-bit value, written as -2147483647 - 1 because 2147483648 does not fit an int; it
  // checks that the Long keeps its sign and full range.
  error[3] = std::int32_t{-2147483647 - 1};
  const auto err = Wire::DecodeCall(Payload(Wire::EncodeCall(Wire::LogError, error)));
  ASSERT_TRUE(err);
  EXPECT_EQ(err->args[3].AsLong(), -2147483647 - 1);
  EXPECT_TRUE(Wire::MatchesSignature(*err));
}

// Each row says whether DecodeCall accepts the payload. An unknown method and wrong argument lists
// still decode, so only MatchesSignature refuses them; decoding checks just the encoding.
TEST(WireTest, MalformedPayloadsAndWrongSignaturesAreRefused) {
  struct Row {
    const char* name;
    std::string payload;
    bool decodes;
  } rows[] = {
      {"empty", "", false},
      {"unknown type", std::string("\x01\x07", 2), false},
      {"string longer than the frame",
       std::string("\x01\x01\x09\x00\x00\x00"
                   "abc",
                   9),
       false},
      {"cut integer", std::string("\x01\x03\x05", 3), false},
      {"cut long", std::string("\x02\x02\x05\x00", 4), false},
      {"Boolean of 2", std::string("\x01\x04\x02", 3), false},
      {"unknown method", std::string("\x09", 1), true},
      {"Initialize without arguments", std::string("\x01", 1), true},
      {"Initialize with a long for the size",
       std::string("\x01\x01\x00\x00\x00\x00\x02\x01\x00\x00\x00\x04\x01", 13), true},
      {"Initialize with the path absent", std::string("\x01\x00\x03\x01\x00\x00", 6), true},
      {"Initialize with one argument too many",
       std::string("\x01\x01\x00\x00\x00\x00\x03\x01\x00\x04\x01\x04\x01", 13), true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const auto call = Wire::DecodeCall(r.payload);
    EXPECT_EQ(call.has_value(), r.decodes);
    // Only decoded calls can be checked; every accepted row is one whose signature is wrong.
    if (call) {
      EXPECT_FALSE(Wire::MatchesSignature(*call));
    }
  }
  // A Long where LogMessage expects a Boolean in third place fails the signature check even though
  // it decodes.
  com::Args message = {"PLH3", "m", std::int32_t{1}, "v", "", "", "", "", ""};
  EXPECT_FALSE(
      Wire::MatchesSignature(*Wire::DecodeCall(Payload(Wire::EncodeCall(Wire::LogMessage, message)))));
  // Initialize with two arguments where it takes three.
  com::Args twoArgs = {"p", std::int16_t{0}};
  EXPECT_FALSE(
      Wire::MatchesSignature(*Wire::DecodeCall(Payload(Wire::EncodeCall(Wire::Initialize, twoArgs)))));
}

// The largest frame is a call of LogError whose every text is as long as
// its field keeps (a message as its memo keeps it, a Long field's as the
// longest number in decimal), in characters of four bytes each.
TEST(WireTest, TheLargestFrameIsTheLargestLegalRecord) {
  // Builds the longest text the schema allows for the named errors field, using one four-byte
  // character per allowed character so the byte count is as large as possible.
  auto most = [](const char* field) {
    std::string text;
    for (int i = 0; i < ErrorSchema::MostCharacters(ErrorSchema::kErrorsFields, field); ++i)
      text += "\xF0\x9D\x84\x9E";
    return com::Variant(text);
  };
  com::Args error = {most("ProductName"),     most("MessageFull"),  most("LastDLLError"),
                     std::int32_t{5},         most("Source"),       most("Module"),
                     most("Procedure"),       most("Line"),         most("PropogationTrail"),
                     most("MainFileVersion"), most("File2Version"), most("File3Version"),
                     most("File4Version"),    most("File5Version"), most("ExtraDiagnostics")};
  // The longest legal LogError frame fills exactly kMaxFrame bytes of payload after the four-byte
  // prefix.
  EXPECT_EQ(Wire::EncodeCall(Wire::LogError, error).size(), 4 + std::size_t{Wire::kMaxFrame});
  // One more character in the last field crosses the limit, so EncodeCall must raise errOverflow
  // instead of building the frame.
  error.back() = error.back().AsString() + "x";
  EXPECT_EQ(com::ErrorNumberOf([&] { Wire::EncodeCall(Wire::LogError, error); }), com::errOverflow)
      << "the client sends no frame the server would refuse";
}

}  // namespace
