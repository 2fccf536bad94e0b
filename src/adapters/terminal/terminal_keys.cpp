// SPDX-License-Identifier: MIT
#include "adapters/terminal/terminal_keys.h"

#include "machine/cp437.h"
#include "machine/pc_keyboard.h"

namespace orbitals {

namespace {

constexpr std::uint8_t kEscape = 0x1B;

// A key of the US keyboard and the modifiers held with it; the keystroke it stores comes
// from the same table as the window's.
struct KeyPress {
  PcKey key;
  KeyModifiers modifiers;
};

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{.shift = true};
constexpr KeyModifiers kCtrl{.ctrl = true};

std::optional<PcKeystroke> keystrokeOf(KeyPress press) { return biosKeystroke(press.key, press.modifiers); }

// The punctuation keys of the US layout, with the character each types alone and with Shift.
struct PunctuationKey {
  PcKey key;
  char normal;
  char shifted;
};

constexpr PunctuationKey kPunctuation[] = {
    {PcKey::kGrave, '`', '~'},      {PcKey::k1, '1', '!'},           {PcKey::k2, '2', '@'},
    {PcKey::k3, '3', '#'},          {PcKey::k4, '4', '$'},           {PcKey::k5, '5', '%'},
    {PcKey::k6, '6', '^'},          {PcKey::k7, '7', '&'},           {PcKey::k8, '8', '*'},
    {PcKey::k9, '9', '('},          {PcKey::k0, '0', ')'},           {PcKey::kMinus, '-', '_'},
    {PcKey::kEquals, '=', '+'},     {PcKey::kLeftBracket, '[', '{'}, {PcKey::kRightBracket, ']', '}'},
    {PcKey::kBackslash, '\\', '|'}, {PcKey::kSemicolon, ';', ':'},   {PcKey::kApostrophe, '\'', '"'},
    {PcKey::kComma, ',', '<'},      {PcKey::kPeriod, '.', '>'},      {PcKey::kSlash, '/', '?'},
    {PcKey::kSpace, ' ', ' '},
};

// The key a byte below 80h is typed with.
KeyPress keyOfAsciiByte(std::uint8_t byte) {
  switch (byte) {
    case 0x00: return {PcKey::k2, kCtrl};
    case 0x08: return {PcKey::kBackspace, kNone};  // some terminals' Backspace
    case 0x09: return {PcKey::kTab, kNone};
    case 0x0D: return {PcKey::kEnter, kNone};
    case 0x1B: return {PcKey::kEscape, kNone};
    case 0x1C: return {PcKey::kBackslash, kCtrl};
    case 0x1D: return {PcKey::kRightBracket, kCtrl};
    case 0x1E: return {PcKey::k6, kCtrl};
    case 0x1F: return {PcKey::kMinus, kCtrl};
    case 0x7F: return {PcKey::kBackspace, kNone};  // most terminals' Backspace
    default: break;
  }
  if (byte < 0x20) return {letterKey(static_cast<char>(byte - 1 + 'a')), kCtrl};
  if (byte >= 'a' && byte <= 'z') return {letterKey(static_cast<char>(byte)), kNone};
  if (byte >= 'A' && byte <= 'Z') {
    return {letterKey(static_cast<char>(byte - 'A' + 'a')), kShift};
  }
  for (const PunctuationKey& punctuation : kPunctuation) {
    if (byte == static_cast<std::uint8_t>(punctuation.normal)) return {punctuation.key, kNone};
    if (byte == static_cast<std::uint8_t>(punctuation.shifted)) {
      return {punctuation.key, kShift};
    }
  }
  return {PcKey{}, kNone};  // no key, which stores nothing; not reached: every byte below 80h has its key
}

// A character typed that the PC has in its upper half (80h to FFh), as typed with Alt on the keypad.
std::optional<PcKeystroke> cp437Keystroke(std::uint32_t codePoint) {
  for (int code = 0x80; code <= 0xFF; ++code) {
    if (kCp437ToUnicode[code] == codePoint) return PcKeystroke{static_cast<std::uint8_t>(code), 0x00};
  }
  return std::nullopt;
}

// The modifier parameter of xterm's sequences: 1 plus Shift 1, Alt 2, Ctrl 4.
std::optional<KeyModifiers> modifiersOfParameter(int parameter) {
  if (parameter < 1 || parameter > 8) return std::nullopt;
  const int bits = parameter - 1;
  return KeyModifiers{.shift = (bits & 1) != 0, .ctrl = (bits & 4) != 0, .alt = (bits & 2) != 0};
}

// The key of a sequence that ends in a letter: ESC [ 1 ; m A, ESC O A and the like.
std::optional<PcKey> keyOfFinalLetter(std::uint8_t finalByte) {
  switch (finalByte) {
    case 'A': return PcKey::kUp;
    case 'B': return PcKey::kDown;
    case 'C': return PcKey::kRight;
    case 'D': return PcKey::kLeft;
    case 'H': return PcKey::kHome;
    case 'F': return PcKey::kEnd;
    case 'P': return PcKey::kF1;
    case 'Q': return PcKey::kF2;
    case 'R': return PcKey::kF3;
    case 'S': return PcKey::kF4;
    default: return std::nullopt;
  }
}

// The key of a sequence ESC [ n ~ (or ESC [ n ; m ~).
std::optional<PcKey> keyOfTildeCode(int code) {
  switch (code) {
    case 1:
    case 7: return PcKey::kHome;
    case 2: return PcKey::kInsert;
    case 3: return PcKey::kDelete;
    case 4:
    case 8: return PcKey::kEnd;
    case 5: return PcKey::kPageUp;
    case 6: return PcKey::kPageDown;
    case 11: return PcKey::kF1;
    case 12: return PcKey::kF2;
    case 13: return PcKey::kF3;
    case 14: return PcKey::kF4;
    case 15: return PcKey::kF5;
    case 17: return PcKey::kF6;
    case 18: return PcKey::kF7;
    case 19: return PcKey::kF8;
    case 20: return PcKey::kF9;
    case 21: return PcKey::kF10;
    case 23: return PcKey::kF11;
    case 24: return PcKey::kF12;
    default: return std::nullopt;
  }
}

// Up to two numeric parameters separated by ';', each empty (meaning 1) or decimal digits.
struct Parameters {
  int count = 0;
  int values[2] = {1, 1};
};

std::optional<Parameters> parseParameters(const char* text, int length) {
  Parameters parsed;
  if (length == 0) return parsed;
  parsed.count = 1;
  int digits = 0;
  for (int i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == ';') {
      if (parsed.count == 2) return std::nullopt;
      ++parsed.count;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      int& value = parsed.values[parsed.count - 1];
      value = (digits == 0 ? 0 : value * 10) + (c - '0');
      ++digits;
    } else {
      return std::nullopt;  // private parameters ('?', '<', ...) and sub-parameters
    }
  }
  return parsed;
}

bool isFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool isParameterByte(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool isIntermediateByte(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }

}  // namespace

std::optional<PcKeystroke> TerminalKeyDecoder::feed(std::uint8_t byte) {
  switch (state_) {
    case State::kGround: return feedGround(byte);
    case State::kEscape: return feedEscape(byte);
    case State::kControlSequence: return feedControlSequence(byte);
    case State::kSkipSequence:
      if (isFinalByte(byte)) {
        state_ = State::kGround;
        return std::nullopt;
      }
      if (isParameterByte(byte) || isIntermediateByte(byte)) return std::nullopt;
      return restart(byte);
    case State::kSingleShift:
      if (isParameterByte(byte) || isIntermediateByte(byte)) {
        state_ = State::kSkipSequence;
        return std::nullopt;
      }
      if (!isFinalByte(byte)) return restart(byte);
      state_ = State::kGround;
      if (const std::optional<PcKey> key = keyOfFinalLetter(byte)) return keystrokeOf({*key, kNone});
      return std::nullopt;
    case State::kConsoleFunction:
      state_ = State::kGround;
      if (byte >= 'A' && byte <= 'E') {
        return keystrokeOf({static_cast<PcKey>(static_cast<int>(PcKey::kF1) + (byte - 'A')), kNone});
      }
      if (byte < 0x20 || byte >= 0x7F) return restart(byte);
      return std::nullopt;
    case State::kUtf8: return feedUtf8(byte);
  }
  return std::nullopt;
}

// A byte that cannot continue the sequence begun: the sequence is dropped and the byte
// starts afresh.
std::optional<PcKeystroke> TerminalKeyDecoder::restart(std::uint8_t byte) {
  state_ = State::kGround;
  return feedGround(byte);
}

std::optional<PcKeystroke> TerminalKeyDecoder::feedGround(std::uint8_t byte) {
  if (byte == kEscape) {
    state_ = State::kEscape;
    return std::nullopt;
  }
  if (byte < 0x80) return keystrokeOf(keyOfAsciiByte(byte));
  dropCharacter_ = false;
  if (byte >= 0xC2 && byte <= 0xDF) {
    codePoint_ = byte & 0x1Fu;
    continuationBytes_ = 1;
    minimumCodePoint_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    codePoint_ = byte & 0x0Fu;
    continuationBytes_ = 2;
    minimumCodePoint_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    codePoint_ = byte & 0x07u;
    continuationBytes_ = 3;
    minimumCodePoint_ = 0x10000;
  } else {
    return std::nullopt;  // a continuation byte out of place, or never valid in UTF-8
  }
  state_ = State::kUtf8;
  return std::nullopt;
}

std::optional<PcKeystroke> TerminalKeyDecoder::feedEscape(std::uint8_t byte) {
  state_ = State::kGround;
  if (byte == kEscape) {
    // The first ESC stood alone; the second may begin a sequence.
    state_ = State::kEscape;
    return keystrokeOf({PcKey::kEscape, kNone});
  }
  if (byte == '[') {
    state_ = State::kControlSequence;
    parameterCount_ = 0;
    return std::nullopt;
  }
  if (byte == 'O') {
    state_ = State::kSingleShift;
    return std::nullopt;
  }
  if (byte < 0x80) {
    KeyPress press = keyOfAsciiByte(byte);
    press.modifiers.alt = true;
    return keystrokeOf(press);
  }
  // Alt with a character the US keyboard does not have: read it to its end and drop it.
  feedGround(byte);
  dropCharacter_ = true;
  return std::nullopt;
}

std::optional<PcKeystroke> TerminalKeyDecoder::feedControlSequence(std::uint8_t byte) {
  if (isParameterByte(byte)) {
    if (parameterCount_ == kMaxParameterBytes) {
      state_ = State::kSkipSequence;
      return std::nullopt;
    }
    parameters_[parameterCount_++] = static_cast<char>(byte);
    return std::nullopt;
  }
  if (isIntermediateByte(byte)) {
    state_ = State::kSkipSequence;
    return std::nullopt;
  }
  if (!isFinalByte(byte)) return restart(byte);
  state_ = State::kGround;
  if (byte == '[' && parameterCount_ == 0) {
    state_ = State::kConsoleFunction;
    return std::nullopt;
  }
  return finishControlSequence(byte);
}

std::optional<PcKeystroke> TerminalKeyDecoder::finishControlSequence(std::uint8_t finalByte) const {
  const std::optional<Parameters> parameters = parseParameters(parameters_, parameterCount_);
  if (!parameters) return std::nullopt;
  if (finalByte == 'Z') {
    if (parameters->count != 0) return std::nullopt;
    return keystrokeOf({PcKey::kTab, kShift});
  }
  std::optional<PcKey> key;
  if (finalByte == '~') {
    if (parameters->count == 0) return std::nullopt;
    key = keyOfTildeCode(parameters->values[0]);
  } else {
    // ESC [ A, or ESC [ 1 ; m A with modifiers.
    if (parameters->count == 1 || (parameters->count == 2 && parameters->values[0] != 1)) {
      return std::nullopt;
    }
    key = keyOfFinalLetter(finalByte);
  }
  if (!key) return std::nullopt;
  const int modifierParameter = parameters->count == 2 ? parameters->values[1] : 1;
  const std::optional<KeyModifiers> modifiers = modifiersOfParameter(modifierParameter);
  if (!modifiers) return std::nullopt;
  return keystrokeOf({*key, *modifiers});
}

std::optional<PcKeystroke> TerminalKeyDecoder::feedUtf8(std::uint8_t byte) {
  if ((byte & 0xC0) != 0x80) return restart(byte);
  codePoint_ = (codePoint_ << 6) | (byte & 0x3Fu);
  if (--continuationBytes_ > 0) return std::nullopt;
  state_ = State::kGround;
  if (dropCharacter_ || codePoint_ < minimumCodePoint_) return std::nullopt;
  return cp437Keystroke(codePoint_);
}

std::optional<PcKeystroke> TerminalKeyDecoder::inputPaused() {
  const State was = state_;
  state_ = State::kGround;
  switch (was) {
    case State::kEscape: return keystrokeOf({PcKey::kEscape, kNone});
    // ESC [ and ESC O alone are what Alt+[ and Alt+Shift+O type.
    case State::kControlSequence:
      if (parameterCount_ != 0) return std::nullopt;
      return keystrokeOf({PcKey::kLeftBracket, {.alt = true}});
    case State::kSingleShift: return keystrokeOf({PcKey::kO, {.shift = true, .alt = true}});
    default: return std::nullopt;
  }
}

}  // namespace orbitals
