// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapters/terminal/terminal_keys.h"

namespace orbitals {

namespace {

// What the decoder makes of bursts of input, each followed by a pause.
std::vector<PcKeystroke> decode(const std::vector<std::string>& bursts) {
  // One decoder serves all the bursts, so whatever a pause fails to clear would spoil the next
  // burst.
  TerminalKeyDecoder decoder;
  std::vector<PcKeystroke> keys;
  for (const std::string& burst : bursts) {
    for (char byte : burst) {
      if (auto key = decoder.feed(static_cast<std::uint8_t>(byte))) keys.push_back(*key);
    }
    // A pause settles what is still open. For two ESCs, the second byte yields the first Esc key
    // and the pause yields the second.
    if (auto key = decoder.inputPaused()) keys.push_back(*key);
  }
  return keys;
}

struct DecoderCase {
  const char* name;
  // Strings rather than C literals, so that a burst can hold the zero byte of Ctrl+2. Bytes within
  // one burst come without a pause between them.
  std::vector<std::string> bursts;
  // Empty where the input must be swallowed without a trace.
  std::vector<PcKeystroke> expected;
};

// A keystroke is a character code and a scan code; keys without a character have 00h or E0h in
// first place.
const PcKeystroke kEsc{0x1B, 0x01};
const PcKeystroke kUp{0xE0, 0x48};

// The modifier parameter is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl: 5 is Ctrl, 6 is
// Ctrl+Shift, which counts as Ctrl, and 9 is out of range. Many rejected sequences are followed by
// a letter, which must come out as itself: this shows that the decoder dropped the whole sequence
// and nothing after it. ESC [ cut off by a pause is Alt+[, but once parameters have begun the
// fragment is dropped. The split literals keep a following hex digit out of the \x escape.
const DecoderCase kDecoderCases[] = {
    {"Letter", {"a"}, {{'a', 0x1E}}},
    {"CapitalLetter", {"A"}, {{'A', 0x1E}}},
    {"Word", {"Hi!"}, {{'H', 0x23}, {'i', 0x17}, {'!', 0x02}}},
    {"Tilde", {"~"}, {{'~', 0x29}}},
    {"Space", {" "}, {{' ', 0x39}}},
    {"Enter", {"\r"}, {{0x0D, 0x1C}}},
    {"CtrlJ", {"\n"}, {{0x0A, 0x24}}},
    {"CtrlC", {"\x03"}, {{0x03, 0x2E}}},
    {"CtrlZ", {"\x1a"}, {{0x1A, 0x2C}}},
    {"CtrlBackslash", {"\x1c"}, {{0x1C, 0x2B}}},
    {"CtrlTwo", {std::string(1, '\0')}, {{0x00, 0x03}}},
    {"Tab", {"\t"}, {{0x09, 0x0F}}},
    {"DeleteIsBackspace", {"\x7f"}, {{0x08, 0x0E}}},
    {"LoneEsc", {"\x1b"}, {kEsc}},
    {"TwoEscs", {"\x1b\x1b"}, {kEsc, kEsc}},
    {"EscThenKeyAfterAPause", {"\x1b", "a"}, {kEsc, {'a', 0x1E}}},
    {"AltLetter", {"\x1bx"}, {{0x00, 0x2D}}},
    {"AltShiftLetter", {"\x1bX"}, {{0x00, 0x2D}}},
    {"AltDigit",
     {"\x1b"
      "1"},
     {{0x00, 0x78}}},
    {"AltEnter", {"\x1b\r"}, {{0x00, 0x1C}}},
    {"AltBracketAlone", {"\x1b["}, {{0x00, 0x1A}}},
    {"AltShiftOAlone", {"\x1bO"}, {{0x00, 0x18}}},
    {"Up", {"\x1b[A"}, {kUp}},
    {"Down", {"\x1b[B"}, {{0xE0, 0x50}}},
    {"UpApplicationMode", {"\x1bOA"}, {kUp}},
    {"CtrlUp", {"\x1b[1;5A"}, {{0xE0, 0x8D}}},
    {"ShiftUp", {"\x1b[1;2A"}, {kUp}},
    {"AltLeft", {"\x1b[1;3D"}, {{0x00, 0x9B}}},
    {"CtrlShiftRight", {"\x1b[1;6C"}, {{0xE0, 0x74}}},
    {"Home", {"\x1b[H"}, {{0xE0, 0x47}}},
    {"CtrlEnd", {"\x1b[1;5F"}, {{0xE0, 0x75}}},
    {"HomeTilde", {"\x1b[1~"}, {{0xE0, 0x47}}},
    {"Insert", {"\x1b[2~"}, {{0xE0, 0x52}}},
    {"CtrlDelete", {"\x1b[3;5~"}, {{0xE0, 0x93}}},
    {"PgUp", {"\x1b[5~"}, {{0xE0, 0x49}}},
    {"CtrlPgDn", {"\x1b[6;5~"}, {{0xE0, 0x76}}},
    {"F1", {"\x1bOP"}, {{0x00, 0x3B}}},
    {"F4", {"\x1bOS"}, {{0x00, 0x3E}}},
    {"ShiftF1", {"\x1b[1;2P"}, {{0x00, 0x54}}},
    {"F1Tilde", {"\x1b[11~"}, {{0x00, 0x3B}}},
    {"F5", {"\x1b[15~"}, {{0x00, 0x3F}}},
    {"F10", {"\x1b[21~"}, {{0x00, 0x44}}},
    {"F11", {"\x1b[23~"}, {{0x00, 0x85}}},
    {"ShiftF11", {"\x1b[23;2~"}, {{0x00, 0x87}}},
    {"CtrlF12", {"\x1b[24;5~"}, {{0x00, 0x8A}}},
    {"AltF12", {"\x1b[24;3~"}, {{0x00, 0x8C}}},
    {"ConsoleF1", {"\x1b[[A"}, {{0x00, 0x3B}}},
    {"ConsoleF5", {"\x1b[[E"}, {{0x00, 0x3F}}},
    {"ShiftTab", {"\x1b[Z"}, {{0x00, 0x0F}}},
    {"TwoSequencesInOneBurst", {"\x1b[A\x1bOPq"}, {kUp, {0x00, 0x3B}, {'q', 0x10}}},
    {"Cp437Letter", {"\xc3\xa9"}, {{0x82, 0x00}}},
    {"Cp437Shade", {"\xe2\x96\x91"}, {{0xB0, 0x00}}},
    {"Cp437NoBreakSpace", {"\xc2\xa0"}, {{0xFF, 0x00}}},
    {"EuroSignIsNotInCp437", {"\xe2\x82\xac"}, {}},
    {"Emoji", {"\xf0\x9f\x98\x80"}, {}},
    {"AltWithNonUsCharacter", {"\x1b\xc3\xa9x"}, {{'x', 0x2D}}},
    {"UnknownTildeCode", {"\x1b[99~x"}, {{'x', 0x2D}}},
    {"ModifierOutOfRange", {"\x1b[1;9A"}, {}},
    {"ThreeParameters", {"\x1b[1;2;3A"}, {}},
    {"LetterWithoutModifier", {"\x1b[2A"}, {}},
    {"PrivateParameters", {"\x1b[?1;2c"}, {}},
    {"MouseReport", {"\x1b[<0;10;20M"}, {}},
    {"PasteStart", {"\x1b[200~"}, {}},
    {"FocusIn", {"\x1b[I"}, {}},
    {"IntermediateByte", {"\x1b[ qz"}, {{'z', 0x2C}}},
    {"OverlongParameters", {"\x1b[123456789012;5Ax"}, {{'x', 0x2D}}},
    {"SingleShiftWithParameter", {"\x1bO2Px"}, {{'x', 0x2D}}},
    {"UnknownSingleShift", {"\x1bOzx"}, {{'x', 0x2D}}},
    {"UnknownConsoleFunction", {"\x1b[[Zx"}, {{'x', 0x2D}}},
    {"SequenceBrokenOffByEsc", {"\x1b[1;5\x1b[A"}, {kUp}},
    {"SequenceBrokenOffByAPause", {"\x1b[1;5", "A"}, {{'A', 0x1E}}},
    {"ConsoleFunctionBrokenOffByAPause", {"\x1b[[", "A"}, {{'A', 0x1E}}},
    {"Utf8BrokenOffByAscii", {"\xc3x"}, {{'x', 0x2D}}},
    {"Utf8BrokenOffByAPause", {"\xe2\x96", "\x91x"}, {{'x', 0x2D}}},
    {"StrayContinuationByte", {"\xa9x"}, {{'x', 0x2D}}},
    {"OverlongEncoding",
     {"\xe0\x82\xa0"
      "\xc1\xa9"},
     {}},
    {"NeverUtf8", {"\xff\xfe\xf5"}, {}},
};

class TerminalKeys : public testing::TestWithParam<DecoderCase> {};

TEST_P(TerminalKeys, DecodeToTheirKeystrokes) { EXPECT_EQ(decode(GetParam().bursts), GetParam().expected); }

// The case's name becomes part of the test's name, so names must be unique and made of characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Sequences, TerminalKeys, testing::ValuesIn(kDecoderCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Without a call to inputPaused() the decoder keeps the unfinished sequence however its bytes are
// divided; only the final A yields a key, Ctrl+Up.
TEST(TerminalKeyDecoder, SequenceSplitAcrossReadsWaitsForItsEnd) {
  TerminalKeyDecoder decoder;
  EXPECT_EQ(decoder.feed(0x1B), std::nullopt);
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(decoder.feed('['), std::nullopt);
  EXPECT_EQ(decoder.feed('1'), std::nullopt);
  EXPECT_EQ(decoder.feed(';'), std::nullopt);
  EXPECT_EQ(decoder.feed('5'), std::nullopt);
  EXPECT_EQ(decoder.feed('A'), (PcKeystroke{0xE0, 0x8D}));
  EXPECT_FALSE(decoder.pending());
}

// The two states need different handling by the reader: terminal_input_test.cpp expects the Esc
// key at once for a lone ESC, but a wait for the rest after ESC [.
TEST(TerminalKeyDecoder, EscAloneIsToldApartFromASequenceBegun) {
  TerminalKeyDecoder decoder;
  EXPECT_EQ(decoder.feed(0x1B), std::nullopt);
  EXPECT_TRUE(decoder.escapeAlone());
  EXPECT_EQ(decoder.feed('['), std::nullopt);
  EXPECT_FALSE(decoder.escapeAlone());
  EXPECT_TRUE(decoder.pending());
}

}  // namespace

}  // namespace orbitals
